#pragma once

#include <cstdint>

#include "game/level/workers_controller.h"
#include "game/objects/buildings/building.h"

namespace Map {

// The workers' home: every worker sets out from it and comes back to it.
// Its only operation is the upgrade, which brings one more worker. A new
// worker greets at its door ("workerX", "workerY" from its position).
class cBarn : public cBuilding, public IWorkersHome {
public:
    cBarn();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnLoaded() override;
    bool OnClick(bool byPlayer) override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool OnWorkerArrived(int workerId) override;
    int GetResourceAmount(int) override { return 1; }
    int GetResourceKind() override { return 0; }
    bool IsIdle() override { return false; }
    void OnUpgraded(bool loading) override;

    // The door point in map coordinates.
    sPoint GetDoorPoint() const;
    sPoint GetWorkerOffset() const override { return sPoint{workerX, workerY}; }

    int32_t iconsX = 0;
    int32_t iconsY = 0;
    int32_t workerX = 0;
    int32_t workerY = 0;
};

} // namespace Map
