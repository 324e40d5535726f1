/*
 * Builds the level that the ways' tests run in and turns ini text into live objects on its map.
 * SetUp binds the classes before a test loads anything, since the factory picks a class by the
 * section's type and subType. Loading then goes from text to registry, obstacle grid and OnLoaded,
 * in that order.
 */
#include "tests/game/objects/ways/ways_fixture.h"

#include "game/core/animation_manager.h"
#include "game/objects/ways/ways_classes.h"
#include "tests/game/level/level_fixtures.h"

namespace waystest {

namespace {

void AddAnim(const char *id, int period, uint8_t flags) {
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    sAnimInstance &anim = anims.GetDef(anims.AddDef(id, "")).anim;
    anim.timer.period = period;
    anim.flags = flags;
}

} // namespace

void WaysTest::SetUp() {
    WorkersTest::SetUp();
    Map::RegisterWayClasses();
    AddAnim("WayStill", 1000, kAnimLoop | kAnimCentre);
    AddAnim("WayOnce", 400, kAnimCentre);
    AddAnim("WayHold", 400, kAnimCentre | kAnimHoldLastFrame);
    Core::cAnimationManager::Instance().Sort();
    AddBarn();
}

Map::cObject *WaysTest::LoadObject(const std::string &section, const std::string &keys) {
    leveltest::WriteIni("map.ini", "[" + section + "]\n" + keys);
    gArray<Map::cObject *> made;
    factory->CreateFromIni("map.ini", section.c_str(), made, -1, sPoint{0, 0});
    Map::cObject *object = made.Empty() ? nullptr : made[0];
    // A section that makes nothing ends as null here and stays null through the cast in Load, so a
    // test can assert on the pointer it gets.
    if (object == nullptr) {
        return nullptr;
    }
    registry->AddObject(object);
    if (object->IsObstacle()) {
        registry->SetObstacleOnGrid(object->id, true);
    }
    object->OnLoaded();
    return object;
}

std::vector<sEventData> WaysTest::EventsOf(int id) const {
    std::vector<sEventData> out;
    for (const sEventData &e : recorder.events) {
        if (e.id == id) {
            out.push_back(e);
        }
    }
    return out;
}

bool WaysTest::Passable(int px, int py) const {
    return finder->IsPassable(sPoint{px, py}, 0x03);
}

} // namespace waystest
