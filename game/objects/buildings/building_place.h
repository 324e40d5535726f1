#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"

namespace Map {

class cBuilding;

constexpr const char *kPlaceIni = "data/buildings/place.ini";
constexpr int kPlaceOptionSections = 100;
constexpr int kOptionIdSize = 100;

// One building that a building place offers.
struct sBuildingOption {
    gFixedStr<kOptionIdSize> id;
    sOperationParams params;
    int32_t order = 0;
    int32_t upgradeLevel = 0;
    int32_t upgradeLevelMax = 0;
    sLevelAmounts levelAmounts;
    bool enabled = true;
    bool limitReached = false;
    bool affordable = true;
    bool isPreferable = false;
    bool isUpgradeAfterSchool = false;
    bool canBeBroken = false;
    int32_t brokePeriodMin = 0;
    int32_t brokePeriodMax = 0;
    int32_t placeResourcePeriod1 = 0;
    int32_t placeResourcePeriod2 = 0;
};

void ReadBuildingOptionBin(sBuildingOption &option, cBinaryStream &stream);
void WriteBuildingOptionBin(const sBuildingOption &option, cBinaryStream &stream);
void ReadBuildingOptionIni(sBuildingOption &option, sFilePath file, const char *section);
void WriteBuildingOptionIni(const sBuildingOption &option, sFilePath file, const char *section);

// The building names a place can build, in their order; null outside 0..16.
const char *GetPlaceBuildingName(int index);
constexpr int kPlaceBuildingNames = 17;

// An empty plot on which the player builds one building from its options.
class cBuildingPlace : public cSubjectObject {
public:
    cBuildingPlace();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    bool ReadAnimsBin(cBinaryStream &stream) override;
    bool ReadAnimsIni(sFilePath file, const char *section) override;
    void WriteAnimsBin(cBinaryStream &stream) const override;
    void WriteAnimsIni(sFilePath file, const char *section) const override;
    void GetSpriteSize(sObjectSpriteSize &out) const override;
    int OnStartOperation(bool byPlayer) override;

    // Builds the option whose id hashes to nameHash; the new building's id,
    // or -1 when none was made or its build could not be ordered.
    int BuildBuilding(uint32_t nameHash);

    int GetOptionCount() const { return options.Count(); }
    // Option i; a shared default record outside the list.
    sBuildingOption &GetOption(int i);
    int GetBuiltId() const { return builtId; }

    gSmallArray<sBuildingOption, 20> options;
    int32_t builtId = -1;

private:
    void RefreshOptions();
    void ApplyOption(cBuilding &building, const sBuildingOption &option);
};

} // namespace Map
