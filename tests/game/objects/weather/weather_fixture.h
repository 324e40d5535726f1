#pragma once

#include <vector>

#include "game/core/event_hub.h"
#include "tests/game/level/level_fixtures.h"

namespace weathertest {

// A level of the weather classes: the family's classes bound, a recorder of
// the weather and strike events (43 to 50) and the level's step.
class WeatherTest : public leveltest::LevelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An object of the factory, read from an ini section and loaded.
    Map::cObject *Load(const char *section, const char *text);
    // One 25 ms step: animate, then tick (removing what asks for it).
    void Step(int ms = 25);
    // Steps for ms; the steps in which event id arrived, as step counts.
    std::vector<int> StepsWith(int id, int ms);
    int Count(int id) const;
    // The last recorded event of the id; null when none came.
    const sEventData *Last(int id) const;
};

} // namespace weathertest
