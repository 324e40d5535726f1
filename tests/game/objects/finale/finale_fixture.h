#pragma once

#include <string>
#include <vector>

#include "game/level/level_context.h"
#include "tests/game/level/workers_fixture.h"

namespace finaletest {

// The workers' level of the level fixtures, with the finale's classes bound,
// every level sound played recorded by name, and helpers that give objects
// animation players of a chosen length.
class FinaleTest : public workerstest::WorkersTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Slot i of the object plays an animation without a picture of the given
    // period; looping or running once.
    static void GiveAnim(Map::cObject *object, int slot, int periodMs, bool loop);
    // An object of the class, named, placed with one access point 20 px
    // below it.
    template <class T> T *PlaceNamed(const char *type, const char *name, float x, float y) {
        T *object = Place<T>(type, "", x, y);
        object->SetName(name);
        object->SetSupportPoint(0, sPoint{0, 20});
        return object;
    }
    // How many times the sound was played.
    static int Played(const std::string &name);

    static std::vector<std::string> sounds;

private:
    Map::tPlayLevelSoundFn m_savedSound = nullptr;
};

} // namespace finaletest
