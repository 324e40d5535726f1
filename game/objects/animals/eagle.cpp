/*
 * Lets workers carry eagle eggs to a nest. When the nest becomes reachable it marks the eggs, and
 * only a marked egg accepts a pick-up. The finished pick-up sends the worker on to the nest and
 * removes the egg; event 92 naming the nest then adds one to its count, which it announces with
 * event 85.
 */
#include "game/objects/animals/eagle.h"

#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/level_model.h"
#include "game/level/object_queries.h"
#include "game/level/person.h"
#include "game/level/worker_operations.h"
#include "game/level/workers_controller.h"
#include "game/objects/animals/animal_common.h"

namespace Map {

namespace {

// Returns the first nest the query yields, or null; with several nests the eggs use only that one.
cObject *FirstNest() {
    return sObjectQuery("cEagleNest", nullptr).Next();
}

} // namespace

// ---------------------------------------------------------------------------
// The nest
// ---------------------------------------------------------------------------

void cEagleNest::OnLoaded() {
    cObject::OnLoaded();
    WaitUntilReachable(*this);
    SetAnimation(kAnimIdle, false);
    RunOnce(idleTimer, Random::getPeriod(5000, 9000));
}

void cEagleNest::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event->id == 92 && event->objectId2 == id) {
        AddEgg();
    }
}

void cEagleNest::OnReachable() {
    cObject::OnReachable();
    sObjectQuery query("cEagleEgg", nullptr);
    while (cObject *object = query.Next()) {
        // The query selects by class name, so the cast guards the access to the egg's own field.
        if (auto *egg = dynamic_cast<cEagleEgg *>(object)) {
            egg->nestReachable = 1;
        }
    }
}

void cEagleNest::AddEgg() {
    eggs += 1;
    sEventData e = EventAtObject(*this, 85);
    e.value0 = eggs == kFullNest ? 1 : 0;
    PostEvent(e);
    SetAnimation(kAnimJoy, false);
    PlayAtObject(*this, "CrocoJoy");
}

void cEagleNest::Animate(int ms) {
    cObject::Animate(ms);
    idleTimer.Update(ms);
    if (currentAnimation == kAnimIdle && idleTimer.IsStopped()) {
        SetAnimation(kAnimScene, false);
        // The timer covers the scene and the rest after it. A 2000 ms scene with a random 6000 ms
        // sets 8000 ms, which leaves 6000 ms of idling before the next scene.
        RunOnce(idleTimer, AnimPeriod(*this, kAnimScene) + Random::getPeriod(5000, 9000));
    } else if ((currentAnimation == kAnimScene || currentAnimation == kAnimJoy) &&
               CurrentAnimFinished(*this)) {
        // A full nest never goes back to idle: each finished joy starts another.
        SetAnimation(eggs >= kFullNest ? kAnimJoy : kAnimIdle, false);
    }
}

void cEagleNest::Draw(const sObjectDrawContext *ctx) {
    DrawAnimPlayer(GetAnimPlayer(kAnimBase), ctx, GetAnimOffset(kAnimBase));
    cSubjectObject::Draw(ctx);
    if (eggs >= 1) {
        sAnimInstance &shown = GetAnimPlayer(kAnimEggs);
        // The egg animation serves as a set of still pictures: 3 eggs show frame 2. It is started
        // at that frame on every draw and paused so that it does not run on.
        shown.Start(shown.FrameToTime(eggs - 1));
        shown.timer.flags |= sTimer::kPaused;
        DrawAnimPlayer(shown, ctx, GetAnimOffset(kAnimEggs));
    }
}

// ---------------------------------------------------------------------------
// The egg
// ---------------------------------------------------------------------------

cEagleEgg::cEagleEgg() {
    // The worker stays with the egg when the pick-up ends: the egg sends it
    // on to the nest.
    operation.repeat = true;
}

void cEagleEgg::OnLoaded() {
    cObject::OnLoaded();
}

int cEagleEgg::GetOperationState() {
    return nestReachable == 0 ? 3 : cSubjectObject::GetOperationState();
}

const char *cEagleEgg::GetHint() {
    if (const char *hint = cSubjectObject::GetHint()) {
        return hint;
    }
    return clickInfoShown && nestReachable == 0 ? "#EAGLEEGG_HINT_NO_PATH_TO_NEST" : nullptr;
}

int cEagleEgg::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    // Only a player's click on an idle egg gets this far, so automatic starts never trigger the
    // pointer to the obstacle.
    if (nestReachable == 0) {
        PointToNest();
        return kStartRefuse;
    }
    operation.SetKinds(kActMove, personVisibleState, kActMoveWithEgg);
    StartOperation(kPickType);
    return kStartAccept;
}

void cEagleEgg::PointToNest() {
    // The id is looked up once and kept; while no nest is found it stays -1 and the next click
    // searches again.
    if (nestId == -1) {
        if (const cObject *nest = FirstNest()) {
            nestId = nest->id;
        }
    }
    Game::HintBlockingObstacle(nestId);
}

bool cEagleEgg::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    const cObject *nest = FirstNest();
    // The worker is still listed after the base completion because the constructor set
    // operation.repeat.
    cPerson *worker = FindPerson(operation.workers.Count() > 0 ? operation.workers[0] : -1);
    Game::cWorkersController *controller = Game::GetWorkersController();
    // The egg is removed only once a worker has been sent off with it; if nest, worker or
    // controller is missing, it stays on the map.
    if (nest != nullptr && worker != nullptr && controller != nullptr) {
        worker->EnsureActionAnimations(kActMoveWithEgg);
        controller->SendWorker(worker->id, nest->id, kActMoveWithEgg, -1, 0.0f);
        Kill();
    }
    return true;
}

} // namespace Map
