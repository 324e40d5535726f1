/*
 * Builds the level the fire family's tests run in, with its classes bound and its events recorded,
 * and drives a clicked object through its operation by stepping the game.
 */
#include "tests/game/objects/fire/fire_fixture.h"

#include <filesystem>

#include "game/core/game_clock.h"
#include "game/level/level_context.h"
#include "game/level/resources.h"
#include "game/objects/fire/fire_classes.h"

namespace firetest {

void FireTest::SetUp() {
    std::filesystem::create_directories("data/buildings");
    WorkersTest::SetUp();
    Game::SetGameClock(0);
    Map::RegisterFireClasses();
    AddBarn();
    AddWorker();
    for (int kind = 0; kind < kResourceKinds; ++kind) {
        store.Count(kind) = 20;
    }
    recorder.Listen(
        hub, {15, 16, 17, 18, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36, 55, 56, 61, 69, 70, 95, 126});
}

std::vector<sEventData> FireTest::EventsOf(int id) const {
    std::vector<sEventData> out;
    for (const sEventData &e : recorder.events) {
        if (e.id == id) {
            out.push_back(e);
        }
    }
    return out;
}

// A refused click returns false at once, without stepping.
bool FireTest::Operate(Map::cSubjectObject *object, int limitMs) {
    if (!Click(object)) {
        return false;
    }
    bool started = false;
    return StepUntil(
        [&] {
            // The object is also idle before its work begins, so idle counts as done only after
            // another state has been seen.
            started = started || object->operation.state != kOpIdle;
            return started && object->operation.state == kOpIdle;
        },
        limitMs);
}

int FireTest::Kind(const char *name) const {
    return FindResourceKind(&GetResourceKinds(), name);
}

} // namespace firetest
