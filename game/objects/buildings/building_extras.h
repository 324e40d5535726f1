#pragma once

#include <cstdint>

#include "game/core/anim_script.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/menu_map_walker.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"
#include "game/objects/buildings/building.h"

namespace Map {

// One fire source burning on a building: workers put it out one by one,
// each telling its building (event 18 with the building's id).
class cBuildingFire : public cSubjectObject {
public:
    cBuildingFire();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    sTimer dyingTimer = {0, 0, sTimer::kStopped};
    bool isWithoutDying = false;

private:
    void FixScale();
};

// A sign board of two animation layers naming a resource kind.
class cBuildingTable : public cObject {
public:
    cBuildingTable();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    bool OnClick(bool) override { return false; }

    int32_t resource = kResourceNone;
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
};

// A building on the main menu's map, with its idle script and the look of
// an episode.
class cBuildingForMenuMap : public cObject, public IMenuMapBuilding {
public:
    cBuildingForMenuMap();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnMouseEnter(sPoint) override { return false; }

    // A menu figure working here: the operation script plays for the time
    // given, then the idle script again.
    void StartWorkerOperation(int ms) override;
    bool IsActiveForWalkers() const override { return (active & 1) != 0; }
    bool IsWorking() const;

    int32_t episode = 0;
    cAnimScript idleScript;
    cAnimScript operationScript;
    // Read by the menu-map walker; nothing clears it.
    uint8_t active = 1;

private:
    void LoadScripts();
};

// The building of a boat or rail station: no operation while it stands
// normal, and a station script that loops a random idle sequence.
class cBoatStation : public cBuilding {
public:
    cBoatStation();

    int GetOperationState() override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void LoadAnimScripts(bool reload) override;
    int GetResourceAmount(int) override { return 1; }
    int GetResourceKind() override { return kResourceNone; }
    void StopWork() override;
    void OnRepaired() override;
    void OnUpgradeStarted() override;
    void OnUpgradeDone() override;

    cAnimScript stationScript;
    sTimer pauseTimer = {0, 0, sTimer::kStopped};
    int32_t loopCount = 0;
    int32_t loopTarget = 0;

private:
    void RandomPick();
};

} // namespace Map
