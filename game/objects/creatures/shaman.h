#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/objects/creatures/obstacle_creature.h"

namespace Map {

// A figure standing in the workers' way: a worker talks to him (free), his
// quest window opens, the player pays his price (the bonus collect
// operation), and paid he casts, may raise a broken bridge at once, announces
// his leaving (event 32) and is gone 2000 ms later, uncovering an object he
// kept hidden. An invisible shaman appears when another named shaman leaves
// or a restorable object is completed.
class cShaman : public cObstacleCreature {
public:
    enum : int32_t { kTalk = 0, kPayment = 1, kLeaving = 2, kInvisible = 3, kAppearing = 4 };
    enum : int32_t { kTalkOnly = 0, kTalkThenPay = 1, kTalkThenLeave = 2, kPayOnly = 3 };
    static constexpr int kLeaveMs = 2000;
    static constexpr int kAppearMs = 2000;

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;
    bool Disappear() override;

    void PostQuest();
    void Leave();
    void Appear();

    int32_t state = kTalk;
    sInterpolator fade;
    sTimer talkTimer;
    bool isInvisible = false;
    int32_t bridge = 0;
    int32_t bonus = 0;
    int32_t visibleHash = 0;
    gFixedStr<100> objectToVisibleName;
    gFixedStr<100> disappearSound;
    int32_t quest = 0;
    int32_t isPayment = kTalkThenPay;

private:
    void RaiseBridge();
};

// A shaman who, clicked while his price cannot be paid, highlights the
// object his markedObjectName names and points the hint arrow at it.
class cShamanSwitchman : public cShaman {
public:
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    bool OnClick(bool byPlayer) override;

    gFixedStr<100> markedObjectName;
    // The marked object, found once by name; kept by id, so an object taken
    // away later is not reached.
    int32_t markedId = -1;
};

} // namespace Map
