#pragma once

#include <vector>

#include "game/objects/buildings/barn.h"
#include "game/objects/buildings/building.h"
#include "tests/game/level/workers_fixture.h"

namespace buildingstest {

using Map::cBuilding;

// The workers' level of the level checks with the building classes bound:
// a barn of class cBarn at (100, 100) and one worker in it.
class BuildingsTest : public workerstest::WorkersTest {
protected:
    void SetUp() override;

    // A building of the given sub-type at a point, with its access point
    // 20 px below it, its events subscribed and loaded in the given state.
    Map::cBuilding *AddBuilding(const char *subType, float x, float y, int state,
                                int operationTime = 1000);
    Map::cBarn *TheBarn() { return static_cast<Map::cBarn *>(barn); }
    // The events recorded so far with that id.
    std::vector<sEventData> EventsOf(int id) const;
    int CountEvents(int id) const { return static_cast<int>(EventsOf(id).size()); }
    // Steps (advancing the game clock with each) until the predicate holds,
    // at most the limit; true when it held.
    template <class F> bool Until(F done, int limitMs = 60000) {
        for (int t = 0; t < limitMs; t += 25) {
            if (done()) {
                return true;
            }
            Step();
            AdvanceClock();
        }
        return done();
    }
    // Steps until the building reaches the state; true when it did.
    bool StepToState(Map::cBuilding *b, int state, int limitMs = 60000);
    void AdvanceClock();
};

} // namespace buildingstest
