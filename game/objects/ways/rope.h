#pragma once

#include "game/core/timers.h"
#include "game/level/person.h"
#include "game/level/subject_object.h"

namespace Map {

// A gap that workers cross on a rope once it has been thrown across. It can
// be thrown once two reports of the quest items "Rope1" or "Hook1" (event 80)
// came in, or when the map says so. Thrown, the rope stops blocking the path
// and its bound becomes the crossing region that walkers use.
class cRope : public cSubjectObject, public IPersonRope {
public:
    static constexpr int kThrowMs = 1400;

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool IsOperationAllowed() override { return isCanThrow; }
    const char *GetStateHint() override { return nullptr; }
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    sPoint regionDelta = {0, 0};
    sPoint regionSize = {0, 0};
    int itemsFound = 0;
    bool isCanThrow = false;
    sTimer throwTimer;
};

} // namespace Map
