/*
 * Builds the world the scenery tests run in and lets them drive it by hand. An object starts as
 * INI text in map.ini, is created by the factory, reads its section, then joins the registry and
 * the event routing before it hears that the map is loaded. Step then moves the registry on,
 * animating before ticking.
 */
#include "tests/game/objects/scenery/scenery_fixture.h"

#include "game/core/animation_manager.h"
#include "game/core/random_streams.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/scenery/scenery_classes.h"

namespace scenerytest {

void SceneryTest::SetUp() {
    leveltest::LevelTest::SetUp();
    Map::RegisterSceneryClasses();
    Random::Init(1);
}

void SceneryTest::TearDown() {
    FxManager::ReleaseEffects();
    leveltest::LevelTest::TearDown();
}

Map::cObject *SceneryTest::MakeObject(const char *type, const char *subType,
                                      const std::string &keys, bool loaded) {
    // The counter gives each object a section of its own, O0, O1 and so on, which also serves as
    // its name.
    const std::string section = "O" + std::to_string(sectionCount_++);
    leveltest::WriteIni("map.ini", "[" + section + "]\ntype=" + type + "\nsubType=" + subType +
                                       "\nname=" + section + "\n" + keys);
    Map::cObject *object = factory->Create(type, subType);
    EXPECT_TRUE(object->ReadIni("map.ini", section.c_str()));
    registry->AddObject(object);
    factory->RegisterEvents(object);
    if (loaded) {
        object->OnLoaded();
    }
    return object;
}

void SceneryTest::Step(int ms) {
    // Rounds up to whole steps: 30 ms runs two of them, 50 ms in all.
    for (int t = 0; t < ms; t += 25) {
        registry->AnimateObjects(25);
        registry->TickObjects(25);
    }
}

void SceneryTest::LoadSceneryEffects() {
    leveltest::WriteIni("effects.ini", "[Waterfall]\n[Waterfall2]\n[Volcano]\n[Cave]\n"
                                       "[FlowerOpened]\nlifeTime=1\n");
    FxManager::LoadEffects("effects.ini");
}

void SceneryTest::GiveAnimation(Map::cObject *object, int slot, const char *animation, bool loop) {
    object->SetAnimPlayer(slot, *Core::cAnimationManager::Instance().Get(animation));
    sAnimInstance &player = object->GetAnimPlayer(slot);
    if (loop) {
        player.flags |= kAnimLoop;
    } else {
        // The complement is an int, so it is cast back to the width of the flags.
        player.flags &= uint8_t(~kAnimLoop);
    }
}

} // namespace scenerytest
