#pragma once

#include "game/core/timers.h"
#include "game/level/subject_object.h"

namespace Map {

// A burning lump of lava that blocks the way until workers put it out with
// water: steam rises, the blob fades away under it and removes itself.
class cLavaBlob : public cSubjectObject {
public:
    static constexpr int kSteamLeadMs = 300;
    static constexpr int kSteamPlayer = 1;

    cLavaBlob();

    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    bool NeedsWorkersFromHome() override { return true; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    bool IsSteaming() const { return !GetAnimPlayer(kSteamPlayer).timer.IsStopped(); }

    void StartSteam();

    bool burning = true;
    sTimer putOutTimer;
    sTimer fadeTimer;
};

} // namespace Map
