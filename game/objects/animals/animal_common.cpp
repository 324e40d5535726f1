/*
 * Small helpers for the quest animals and captives: they wrap the registry, the path finder and
 * the workers controller, and do nothing or return null when these do not exist. The rest deal
 * with animation players, timers and path walkers, and keep no state of their own.
 */
#include "game/objects/animals/animal_common.h"

#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/worker_operations.h"
#include "game/level/workers_controller.h"

namespace Map {

cPathFinder *AnimalPathFinder() {
    cObjectManager *registry = GetObjectManager();
    return registry != nullptr ? registry->GetPathFinder() : nullptr;
}

void WaitUntilReachable(cObject &object) {
    if (cPathFinder *finder = AnimalPathFinder()) {
        finder->AddUnreachedBuilding(&object);
    }
}

void PlayAtObject(const cObject &object, const char *sound) {
    if (sound != nullptr && sound[0] != 0) {
        PlayLevelSound(sound, mathRoundToInt(object.x), 1.0f);
    }
}

void SetHintShown(cSubjectObject &object, bool shown) {
    if (cObject *hint = object.FindChild(object.GetHintChildName())) {
        // Equal values mean the hint is in the wrong state, so SetHidden is called only on a real
        // change.
        if (hint->IsHidden() == shown) {
            hint->SetHidden(!shown);
        }
    }
}

int AnimPeriod(const cObject &object, int slot) {
    return object.GetAnimPlayer(slot).timer.period;
}

bool CurrentAnimFinished(const cObject &object) {
    return object.GetAnimPlayer(object.currentAnimation).timer.IsStopped();
}

sPointF WalkerPlace(const sPathWalker &walker, sPointF fallback) {
    const int n = walker.path.Count();
    if (n == 0) {
        return fallback;
    }
    // A segment needs a next point. With three points, index 0 or 1 is interpolated, while index 2
    // gives the last point.
    if (walker.finished != 0 || walker.index < 0 || walker.index + 1 >= n) {
        const sPoint &last = *walker.path.At(n - 1);
        return sPointF{float(last.x), float(last.y)};
    }
    float px = 0.0f;
    float py = 0.0f;
    walker.GetPosition(&px, &py);
    return sPointF{px, py};
}

void RunOnce(sTimer &timer, int periodMs) {
    timer.period = periodMs;
    // Flags left from an earlier use are cleared, so the timer neither repeats nor stays paused.
    timer.flags &= uint8_t(~(sTimer::kCyclic | sTimer::kPaused | sTimer::kCountDown));
    timer.Restart();
}

void SendWorkerToBarn(int workerId) {
    Game::cWorkersController *controller = Game::GetWorkersController();
    cObjectManager *registry = GetObjectManager();
    if (controller == nullptr || registry == nullptr) {
        return;
    }
    if (const cObject *barn = registry->FindByType("barn", "building")) {
        // This is a plain order to the barn as target, so unlike SendWorkerHome it posts no event
        // 93.
        controller->SendWorker(workerId, barn->id, kActMove, -1, 0.0f);
    }
}

cPerson *CreateFreedWorker(int kind, sPoint point, bool joining, int joyMs) {
    Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller == nullptr) {
        return nullptr;
    }
    cPerson *person = controller->CreateWorker(kind, point, joining);
    if (person != nullptr) {
        person->Rejoice(0, joyMs);
    }
    return person;
}

} // namespace Map
