#pragma once

#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/subject_object.h"

namespace Map {

// A pressure button a worker stands on: pressed while he stays (event 76
// once the press has gone down), released when he walks off (event 77 when
// the press had gone down). Once the gate opens it stays down for good.
class cGateButton : public cSubjectObject {
public:
    enum : int { kPressed = 0, kUp = 1 };
    static constexpr int kSinkPixels = 5;
    static constexpr int kQuickStandMs = 50;
    static constexpr int kQueuedStandMs = 3000;
    static constexpr int kStayOnButtonMs = 10000000;

    void OnEvent(const sEventData *event) override;
    const char *GetStateHint() override { return nullptr; }
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool GetOperationOffer(sResourceAmounts *, sResourceAmounts *) override { return true; }
    bool OnWorkerArrived(int workerId) override;
    int OnStartOperation(bool byPlayer) override;

    void Press();
    void Release();

    int state = kUp;
    sTimer pressTimer;
    int workerId = -1;
    bool gateOpened = false;
};

// The gate the buttons open: it counts pressed buttons (events 76 and 77)
// and at two plays its opening, then frees its path cells and posts event 78.
class cGate : public cObject {
public:
    enum : int { kClosed = 0, kOpening = 1, kOpen = 2 };

    void OnEvent(const sEventData *event) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;

    int state = kClosed;
    sTimer openTimer;
    int buttonsPressed = 0;
};

} // namespace Map
