/*
 * Runs the two actors of the end scene as small state machines: outside calls start them, and
 * timers counted in Tick move them on. The level hooks find each actor by object name and call its
 * start method. The good shaman fades in, plays his spell animation once and sends event 90. The
 * princess's cage opens for the length of one animation, then a real woman worker takes her place.
 * The cage object stays on, hidden, until event 98 for that worker, sends her to the object
 * PrincessFinish and removes itself.
 */
#include "game/objects/finale/end_scene.h"

#include "engine/util/math.h"
#include "game/level/level_context.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/workers_controller.h"
#include "game/objects/finale/finale_common.h"

namespace Map {

namespace {

// The cast gives null for an object of another class, so callers need only one test for no
// registry, no such name and wrong type.
template <class T> T *FindNamed(const char *name) {
    cObjectManager *registry = GetObjectManager();
    return registry != nullptr ? dynamic_cast<T *>(registry->FindByName(name)) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Good shaman
// ---------------------------------------------------------------------------

cGoodShaman::~cGoodShaman() {
    delete effect;
}

// He stays hidden until StartTeleport. The null test keeps a repeated load from replacing the
// effect that the destructor deletes.
void cGoodShaman::OnLoaded() {
    cObject::OnLoaded();
    SetHidden(true);
    if (effect == nullptr) {
        effect = CreatePlaceEffect("RabbitUncharmed");
    }
}

void cGoodShaman::StartTeleport() {
    // The fade and sceneTimer share kAppearMs but advance separately, the fade in Animate and the
    // timer in Tick; a change to one length must reach the other, or he leaves kAppearing at the
    // wrong alpha.
    fade.Set(kAppearMs, 0.0f, 255.0f);
    fade.Restart();
    SetHidden(false);
    sceneTimer.period = kAppearMs;
    sceneTimer.Restart();
    if (effect != nullptr) {
        const sPoint at = GetPositionInt();
        effect->Start(sPointF{float(at.x), float(at.y)});
    }
    PlayFinaleSound("GoodShamanTeleport", x);
    state = kAppearing;
}

void cGoodShaman::Animate(int ms) {
    cObject::Animate(ms);
    fade.Update(ms);
    if (effect != nullptr) {
        effect->Update(float(ms) / 1000.0f);
    }
}

// The else-if allows one state change per tick, so the timer restarted for the cast does not also
// lose the time of the tick that ended the fade.
bool cGoodShaman::Tick(int ms) {
    if (state == kAppearing && sceneTimer.Update(ms)) {
        SetAnimation(1, false);
        // Read after the switch to animation 1, so that kCasting lasts as long as that animation,
        // whatever its length.
        sceneTimer.period = GetAnimPlayer(1).timer.period;
        sceneTimer.Restart();
        state = kCasting;
    } else if (state == kCasting && sceneTimer.Update(ms)) {
        sEventData e(90);
        if (g_eventDispatcher != nullptr) {
            g_eventDispatcher->SendEvent(&e);
        }
        SetAnimation(0, false);
        state = kDone;
    }
    return cObject::Tick(ms);
}

void cGoodShaman::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    // The caller's context is const, so the alpha changes in a copy; outside kAppearing the copy
    // keeps the caller's alpha.
    sObjectDrawContext faded = *ctx;
    if (state == kAppearing) {
        faded.alpha = mathRoundToInt(fade.current);
    }
    cObject::Draw(&faded);
    if (effect != nullptr) {
        effect->Draw(&faded);
    }
}

// ---------------------------------------------------------------------------
// Princess in cage
// ---------------------------------------------------------------------------

void cPrincessInCage::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(98, this);
    }
}

void cPrincessInCage::StartFinish() {
    cageFade.Set(kCageFadeMs, 255.0f, 0.0f);
    cageFade.Restart();
    GetAnimPlayer(2).Start(0);
    // The worker appears when animation 2 ends, not when the fade does: with an animation of 1500
    // ms the cage is gone after 1000 ms and she steps out 500 ms later.
    finishTimer.period = GetAnimPlayer(2).timer.period;
    finishTimer.Restart();
    state = kOpening;
}

void cPrincessInCage::Animate(int ms) {
    cObject::Animate(ms);
    cageFade.Update(ms);
    // Player 2 was started directly and not through SetAnimation, so it is stepped by hand here.
    GetAnimPlayer(2).Update(ms);
}

bool cPrincessInCage::Tick(int ms) {
    Game::cWorkersController *controller = Game::GetWorkersController();
    if (finishTimer.Update(ms) && controller != nullptr) {
        const sPoint at = GetSupportPointWorld(0);
        cPerson *princess = controller->CreateWorker(Game::kWorkerWoman, at, true);
        if (princess != nullptr) {
            princess->Rejoice(0, kCheerMs);
            // Keeps the id and not the pointer; OnEvent matches it against event 98 and looks her
            // up again through the controller.
            princessId = princess->id;
        }
        SetHidden(true);
        state = kFreed;
    }
    objectTimer.Update(ms);
    return false;
}

void cPrincessInCage::OnEvent(const sEventData *event) {
    Game::cObserver::OnEvent(event);
    // The test for -1 comes first so that an event without an object id cannot match before the
    // worker exists.
    if (event->id != 98 || princessId == -1 || event->objectId != princessId) {
        return;
    }
    Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller != nullptr && GetObjectManager() != nullptr) {
        if (const cObject *finish = GetObjectManager()->FindByName("PrincessFinish")) {
            controller->SendWorker(princessId, finish->id, kActMove, -1, 0.0f);
        }
    }
    Kill();
}

void cPrincessInCage::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    DrawAnimPlayer(GetAnimPlayer(0), ctx, GetAnimOffset(0));
    if (state == kCaged) {
        DrawAnimPlayer(GetAnimPlayer(1), ctx, GetAnimOffset(1));
    } else if (state == kOpening) {
        sObjectDrawContext faded = *ctx;
        faded.alpha = mathRoundToInt(cageFade.current);
        DrawAnimPlayer(GetAnimPlayer(1), &faded, GetAnimOffset(1));
        // The copy is used again, so the cage's fading alpha must be put back to opaque before
        // layer 2 is drawn.
        faded.alpha = 255;
        DrawAnimPlayer(GetAnimPlayer(2), &faded, GetAnimOffset(2));
    }
}

// ---------------------------------------------------------------------------
// Level hooks
// ---------------------------------------------------------------------------

void StartPrincessFinish() {
    if (auto *princess = FindNamed<cPrincessInCage>("PrincessInCage")) {
        princess->StartFinish();
    }
}

void StartGoodShamanTeleport() {
    if (auto *shaman = FindNamed<cGoodShaman>("GoodShaman")) {
        shaman->StartTeleport();
    }
}

void FillFinaleHooks(Game::sLevelHooks &hooks) {
    hooks.startPrincessFinish = StartPrincessFinish;
    hooks.startGoodShamanTeleport = StartGoodShamanTeleport;
}

} // namespace Map
