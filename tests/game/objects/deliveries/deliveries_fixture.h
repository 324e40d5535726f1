#pragma once

#include <string>
#include <vector>

#include "tests/game/level/workers_fixture.h"

namespace deliveriestest {

constexpr int kWater = 1;
constexpr int kWood = 2;
constexpr int kStone = 3;

// The workers' level with the delivery classes bound: a barn at (100, 100)
// and one worker. Objects come from sections of a map source written by the
// test ("objects.ini"), made by the factory, registered and loaded.
class DeliveriesTest : public workerstest::WorkersTest {
protected:
    void SetUp() override;

    // Writes the map source that Load reads its sections from.
    void Source(const std::string &text);
    // The object of a section (type and sub-type from its keys) at its
    // position, with one access point 20 px below it; null when it is not of
    // class T.
    template <class T> T *Load(const char *section) {
        return dynamic_cast<T *>(LoadObject(section));
    }
    Map::cObject *LoadObject(const char *section);
    std::vector<sEventData> EventsOf(int id) const;
    int CountEvents(int id) const { return static_cast<int>(EventsOf(id).size()); }
    // Clicks the object and steps until its operation record is idle again
    // (at most the limit); true when the click was taken and it finished.
    bool ClickAndFinish(Map::cSubjectObject *object, int limitMs = 60000);
    // Steps until the object's operation record is idle again (it is idle
    // one step after the operation completed).
    bool UntilIdle(Map::cSubjectObject *object, int limitMs = 60000);
    // Steps until the worker is back at home and idle.
    bool UntilWorkersHome(int limitMs = 60000);
};

} // namespace deliveriestest
