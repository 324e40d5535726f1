#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/level/map_object.h"
#include "tests/game/level/level_fixtures.h"

namespace scenerytest {

// A level test with the scenery's classes bound, the random streams seeded
// and effect prototypes of the named sections (no particle files).
class SceneryTest : public leveltest::LevelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An object of the class the names select, read from a "map.ini" section
    // of the given keys, added to the registry and, unless told otherwise,
    // told that the map is loaded.
    template <class T>
    T *Make(const char *type, const char *subType, const std::string &keys, bool loaded = true) {
        return dynamic_cast<T *>(MakeObject(type, subType, keys, loaded));
    }
    Map::cObject *MakeObject(const char *type, const char *subType, const std::string &keys,
                             bool loaded);
    // Animates and ticks the registry in 25 ms steps.
    void Step(int ms);
    // Loads prototypes for the effects the scenery copies.
    void LoadSceneryEffects();
    // Puts the named animation of the test table into slot i of the object.
    void GiveAnimation(Map::cObject *object, int slot, const char *animation, bool loop = true);

    int sectionCount_ = 0;
};

} // namespace scenerytest
