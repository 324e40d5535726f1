#pragma once

#include <string>
#include <vector>

#include "game/level/map_object.h"
#include "tests/game/level/workers_fixture.h"

namespace creaturestest {

struct sPlayedSound {
    std::string name;
    int x = 0;
};

// The workers' level with the creature classes bound, a barn at (100, 100)
// with one worker, and the animations the creatures use: "cr_act" (400 ms,
// looping), "cr_walk" (400 ms, looping) and "cr_once" (300 ms, played once).
// Played sounds are recorded.
class CreaturesTest : public workerstest::WorkersTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the sections of an ini text through the factory (type and
    // sub-type pick the class), each object's load hook called; the object
    // of the first section.
    Map::cObject *Load(const std::string &text);
    template <class T> T *LoadAs(const std::string &text) { return dynamic_cast<T *>(Load(text)); }
    // One level step: the objects, the creatures' sound cool-down, the
    // workers and the queue.
    void LevelStep();
    bool Alive(int id) const { return registry->FindById(id) != nullptr; }
    int CountEvents(int id) const;
    // The last recorded event of the id (a blank one when none).
    sEventData LastEvent(int id) const;

    static std::vector<sPlayedSound> sounds;
    int loadCount = 0;
};

} // namespace creaturestest
