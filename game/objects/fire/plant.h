#pragma once

#include <cstdint>

#include "game/level/worker_operations.h"
#include "game/objects/buildings/building.h"

namespace Map {

// The factory in which the workers build a vehicle (a balloon or a ship) in
// up to four stages. After the last stage every worker comes to it; once all
// of them are in, event 95 makes the vehicle appear.
class cPlant : public cBuilding {
public:
    static constexpr int kStageType = 2; // "Person_Repair_Time"

    cPlant();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void OnMouseLeave() override;
    bool NeedsWorkersFromHome() override { return true; }
    bool ShowsGainInInfo() override { return clickInfoShown; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;
    int GetResourceAmount(int) override { return 0; }
    int GetResourceKind() override { return kResourceNone; }

    // The cost and time of stage s become those of the stage operation; a
    // stage past the four costed ones is free and takes no time.
    void ApplyStage(int s);

    int32_t stage = 0;
    int32_t stageMax = 0;
    bool loaded = false;
    bool boarded = false;
    int32_t arrivals = 0;
    bool isBaloon = false;
    bool isShip = false;
    sStageCosts stageCosts;
};

} // namespace Map
