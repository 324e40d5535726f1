/*
 * Lets workers standing on pressure buttons open a gate, with events as the link between the two.
 * A button that has gone all the way down posts 76 and one released after that 77; the gate counts
 * them and starts to open at two. When the opening has run its time, the gate frees its path cells
 * and posts 78, on which the buttons go down and stay down. Event 91 for the remembered worker is
 * what releases a button.
 */
#include "game/objects/ways/gate.h"

#include "game/level/level_context.h"
#include "game/level/operations_queue.h"
#include "game/level/person.h"
#include "game/objects/ways/ways_common.h"

namespace Map {

using namespace ways;

namespace {

// Plays the object's current animation from its start, forwards or
// backwards.
void PlayCurrent(cObject &object, bool backwards) {
    sAnimInstance &player = object.GetAnimPlayer(object.currentAnimation);
    player.flags =
        backwards ? uint8_t(player.flags | kAnimReverse) : uint8_t(player.flags & ~kAnimReverse);
    // OnLoaded and HoldCurrentEnd leave the timer paused, so the pause is lifted before the start.
    player.timer.flags &= uint8_t(~sTimer::kPaused);
    player.Start(0);
}

// Holds the current animation on its end picture.
void HoldCurrentEnd(cObject &object) {
    sAnimInstance &player = object.GetAnimPlayer(object.currentAnimation);
    // Stops 10 short of the end in the direction the timer counts: with a period of 500 that is
    // 490 counting up, or 10 left counting down. Clearing the stopped flag keeps
    // cGateButton::Animate from doing this again on its next call.
    player.timer.value = (player.timer.flags & sTimer::kCountDown) ? 10 : player.timer.period - 10;
    player.timer.flags = uint8_t((player.timer.flags & ~sTimer::kStopped) | sTimer::kPaused);
}

void PauseCurrent(cObject &object) {
    object.GetAnimPlayer(object.currentAnimation).timer.flags |= sTimer::kPaused;
}

} // namespace

// ---------------------------------------------------------------------------
// Button
// ---------------------------------------------------------------------------

void cGateButton::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(91, this);
        hub->Subscribe(78, this);
    }
}

void cGateButton::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event == nullptr) {
        return;
    }
    if (event->id == 91 && workerId != -1 && event->objectId == workerId) {
        // After the gate has opened, the worker is merely forgotten and the button stays down.
        if (!gateOpened) {
            Release();
        }
        workerId = -1;
    } else if (event->id == 78) {
        Press();
        SetDisabled(true);
        gateOpened = true;
    }
}

void cGateButton::OnLoaded() {
    cSubjectObject::OnLoaded();
    // The press lasts as long as its picture runs, so the sinking and event 76 keep in step with
    // it.
    pressTimer.period = GetAnimPlayer(currentAnimation).timer.period;
    PauseCurrent(*this);
}

void cGateButton::Animate(int ms) {
    cSubjectObject::Animate(ms);
    if (GetAnimPlayer(currentAnimation).timer.IsStopped()) {
        HoldCurrentEnd(*this);
    }
}

bool cGateButton::Tick(int ms) {
    if (state == kPressed) {
        if (pressTimer.Update(ms)) {
            PostEvent(sEventData(76));
        }
        cPerson *worker = FindPerson(workerId);
        if (!pressTimer.IsStopped() && worker != nullptr) {
            const sPoint at = GetSupportPointWorld(0);
            // The worker sinks with the button by whole pixels: a fraction of 0.5 gives 5 * 0.5 =
            // 2.5, cut to 2.
            worker->SetPositionInt(
                sPoint{at.x, at.y + mathTruncToInt(float(kSinkPixels) * pressTimer.Fraction())});
        }
    } else if (pressTimer.Update(ms)) {
        // The button comes back to layer 0 only when the release has run its time.
        layer = 0;
    }
    return cSubjectObject::Tick(ms);
}

void cGateButton::Press() {
    if (state != kUp) {
        return;
    }
    pressTimer.Restart();
    PlayCurrent(*this, false);
    layer = -1;
    PlayLevelSound("GateButtonPush", mathTruncToInt(x), 1.0f);
    state = kPressed;
}

void cGateButton::Release() {
    if (state != kPressed) {
        return;
    }
    PlayCurrent(*this, true);
    // Tested before Restart sets the timer going again. A stopped timer means the press ran out
    // and 76 was posted; a worker who leaves earlier causes neither event, so the gate's count
    // stays in balance.
    if (pressTimer.IsStopped()) {
        PostEvent(sEventData(77));
    }
    SetDisabled(false);
    pressTimer.Restart();
    PlayLevelSound("GateButtonPop", mathTruncToInt(x), 1.0f);
    state = kUp;
}

int cGateButton::OnStartOperation(bool byPlayer) {
    const int check = CheckOrderStart(*this, byPlayer, kOpTypeResource);
    if (check != -1) {
        return check;
    }
    const Game::cOperationsQueue *queue = Game::GetOperationsQueue();
    params.time[kOpTypeResource] =
        (queue == nullptr || queue->Count() == 0) ? kQuickStandMs : kQueuedStandMs;
    // The delay is 10000 seconds, over two and a half hours, so in practice the worker does not
    // walk back by himself.
    operation.returnDelay = kStayOnButtonMs;
    operation.SetKinds(kActMove, kActStay, kActMove);
    StartOperation(kOpTypeResource);
    return kStartAccept;
}

bool cGateButton::OnWorkerArrived(int id) {
    if (!cSubjectObject::OnWorkerArrived(id)) {
        return false;
    }
    Press();
    workerId = id;
    SetDisabled(true);
    return true;
}

// ---------------------------------------------------------------------------
// Gate
// ---------------------------------------------------------------------------

void cGate::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(76, this);
        hub->Subscribe(77, this);
    }
}

void cGate::OnLoaded() {
    cObject::OnLoaded();
    sAnimInstance &player = GetAnimPlayer(currentAnimation);
    player.Start(0);
    PauseCurrent(*this);
}

void cGate::OnEvent(const sEventData *event) {
    cObject::OnEvent(event);
    // Once the opening has begun the count no longer matters, and a released button can't stop it.
    // Before that, events 76, 77, 76, 76 give counts of 1, 0, 1, 2, and the last one opens the
    // gate.
    if (event == nullptr || state != kClosed) {
        return;
    }
    if (event->id == 77) {
        buttonsPressed -= 1;
    } else if (event->id == 76) {
        buttonsPressed += 1;
        if (buttonsPressed > 1) {
            PlayCurrent(*this, false);
            openTimer.period = GetAnimPlayer(currentAnimation).timer.period;
            openTimer.Restart();
            PlayLevelSound("GateOpen", mathTruncToInt(x), 1.0f);
            state = kOpening;
        }
    }
}

bool cGate::Tick(int ms) {
    cObject::Tick(ms);
    if (openTimer.Update(ms)) {
        HoldCurrentEnd(*this);
        sEventData e(78);
        e.x = mathTruncToInt(x);
        e.y = mathTruncToInt(y);
        e.value0 = 1;
        // Open, the gate no longer closes its path cells: the workers leave
        // through it.
        ReleaseObstacle(*this);
        PostEvent(e);
        state = kOpen;
    }
    return false;
}

} // namespace Map
