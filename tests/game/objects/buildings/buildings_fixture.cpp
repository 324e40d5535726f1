/*
 * Builds the level that building tests run in, and lets them add buildings, wait for states and
 * read back events. SetUp extends the workers' level: it binds the building classes, then makes a
 * barn and points the finder at it before the worker is added. AddBuilding takes a new building
 * through the same order as the barn: id, position, state, registry, event subscription and last
 * the load hook.
 */
#include "tests/game/objects/buildings/buildings_fixture.h"

#include <filesystem>

#include "game/core/game_clock.h"
#include "game/level/level_context.h"
#include "game/objects/buildings/building_classes.h"

namespace buildingstest {

void BuildingsTest::SetUp() {
    std::filesystem::create_directories("data/buildings");
    std::filesystem::create_directories("data/bonus");
    WorkersTest::SetUp();
    Game::SetGameClock(0);
    Map::RegisterBuildingClasses();
    // The real barn class stands where the workers' checks put their own.
    auto *home = static_cast<Map::cBarn *>(factory->Create("building", "barn"));
    home->id = nextTestId++;
    home->SetPosition(sPointF{100.0f, 100.0f});
    home->SetSupportPoint(0, sPoint{0, 20});
    home->state = Map::kBuildingNormal;
    registry->AddObject(home);
    home->SubscribeEvents(&hub);
    home->OnLoaded();
    barn = home;
    finder->SetBarn(barn);
    AddWorker();
    recorder.Listen(hub, {15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 57, 121, 122, 123, 125});
}

Map::cBuilding *BuildingsTest::AddBuilding(const char *subType, float x, float y, int state,
                                           int operationTime) {
    auto *b = new Map::cBuilding();
    b->id = nextTestId++;
    b->SetType("building");
    b->SetSubType(subType);
    b->SetName(subType);
    b->SetPosition(sPointF{x, y});
    b->SetSupportPoint(0, sPoint{0, 20});
    // Each operation type gets the same duration, so a test can start whichever it likes and
    // expect the same time.
    for (int type = 0; type < kOperationTypes; ++type) {
        b->params.time[type] = operationTime;
    }
    // Set ahead of OnLoaded, so the load hook already sees the requested state.
    b->state = state;
    registry->AddObject(b);
    b->SubscribeEvents(&hub);
    b->OnLoaded();
    return b;
}

std::vector<sEventData> BuildingsTest::EventsOf(int id) const {
    std::vector<sEventData> out;
    for (const sEventData &e : recorder.events) {
        if (e.id == id) {
            out.push_back(e);
        }
    }
    return out;
}

bool BuildingsTest::StepToState(Map::cBuilding *b, int state, int limitMs) {
    return Until([&] { return b->state == state; }, limitMs);
}

// The 25 ms must match the step of the loop in Until, or its limit would no longer be game clock
// time.
void BuildingsTest::AdvanceClock() {
    Game::AdvanceGameClock(25);
}

} // namespace buildingstest
