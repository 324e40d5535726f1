#pragma once

#include <string>
#include <vector>

#include "game/level/map_object.h"
#include "tests/game/level/workers_fixture.h"

namespace waystest {

// The workers' level with the ways' classes bound, a barn at (100, 100) and
// an animation table that adds, to the fixture's own, "WayStill" (looping,
// 1000 ms), "WayOnce" (once, 400 ms) and "WayHold" (once, 400 ms, holding its
// last frame).
class WaysTest : public workerstest::WorkersTest {
protected:
    void SetUp() override;

    // An object made by the factory from one section of a "map.ini" of the
    // test (the section's type and subType pick the class), put on the map,
    // its obstacle cells set and loaded.
    template <class T> T *Load(const std::string &section, const std::string &keys) {
        return dynamic_cast<T *>(LoadObject(section, keys));
    }
    Map::cObject *LoadObject(const std::string &section, const std::string &keys);
    std::vector<sEventData> EventsOf(int id) const;
    // Steps until the predicate holds, at most the limit; true when it held.
    template <class F> bool Until(F done, int limitMs = 60000) { return StepUntil(done, limitMs); }
    // Whether a walker may stand on the cell of a point.
    bool Passable(int px, int py) const;
    void Give(int kind, int amount) { store.counts[kind] = amount; }
};

} // namespace waystest
