#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/path/path_walker.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"

struct sSound;

namespace Map {

// A large animal helped in up to four stages. The warming kind stands frozen
// beside a camp fire: workers bring fuel, the fire is lit, and each time it
// has burnt out the mammoth is one stage warmer; after the last stage it
// rejoices with a stomp and walks off the right edge of the screen. The
// feeding kind is fed stage after stage and stays. Posts event 62 (warming
// and arrival) and event 63 (fed).
class cMammoth : public cSubjectObject {
public:
    enum : int32_t {
        kWaitFire = 0,
        kJoy = 1,
        kWalking = 2,
        kGone = 3,
        kWaitFood = 4,
        kReject = 5,
    };
    enum : int {
        kAnimIdle = 0,
        kAnimJoy = 1,
        kAnimWalk = 2, // 2..9: the 8 directions
        kAnimCold = 10,
        kAnimReject = 11,
    };
    static constexpr int kStageType = 2; // "Person_Repair_Time"
    static constexpr float kWalkSpeed = 0.08f;
    static constexpr int kOffScreenX = 1124;
    static constexpr int kStompShakeMs = 450;

    cMammoth();
    ~cMammoth() override;

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnReachable() override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool NeedsWorkersFromHome() override { return true; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    void NextStage();
    void Reject();
    void Rejoice();
    void StartWalk();
    void TurnToSegment();
    // The stage's cost and time become those of the stage operation; a stage
    // past the four stage records costs nothing.
    void ApplyStage(int s);

    int32_t mammothType = 0;
    int32_t stage = 0;
    int32_t stageMax = 0;
    int32_t state = kWaitFire;
    sStageCosts stageCosts;
    gFixedStr<100> fire;
    int32_t fireHash = 0;
    int32_t firePeriod = 0;
    sPathWalker walker;
    int32_t walkDirection = 7;
    int32_t targetX = 0;
    int32_t targetY = 0;
    sTimer timerA;
    sTimer timerB;
    sSound *walkSound = nullptr;
};

// The start time of a walk animation that carries on the phase of the old
// one: frame f = elapsed / period x frames; the period minus 10 ms when f is
// the frame count, else f / frames x period (0 without a period or frames).
int CarriedWalkPhase(int elapsedMs, int periodMs, int frames);

} // namespace Map
