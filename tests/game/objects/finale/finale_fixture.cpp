/*
 * Swaps the level's sound function for one that notes names, and gives objects animation players
 * of known length. SetUp saves the old function and TearDown puts it back before the base class
 * cleans up. The names go to a static list because the replacement is a plain function pointer and
 * can't reach the fixture object.
 */
#include "tests/game/objects/finale/finale_fixture.h"

#include <algorithm>

#include "game/core/animation_manager.h"
#include "game/objects/finale/finale_classes.h"

namespace finaletest {

std::vector<std::string> FinaleTest::sounds;

void FinaleTest::SetUp() {
    WorkersTest::SetUp();
    Map::RegisterFinaleClasses();
    sounds.clear();
    m_savedSound = Map::GetPlayLevelSound();
    Map::SetPlayLevelSound(
        [](const char *name, int, float) { sounds.emplace_back(name != nullptr ? name : ""); });
}

void FinaleTest::TearDown() {
    Map::SetPlayLevelSound(m_savedSound);
    WorkersTest::TearDown();
}

void FinaleTest::GiveAnim(Map::cObject *object, int slot, int periodMs, bool loop) {
    if (sAnimInstance *anim = Core::cAnimationManager::Instance().Get("idle")) {
        object->SetAnimPlayer(slot, *anim);
    }
    // A reference into the object, so the changes below act on its own player and not on the
    // manager's.
    sAnimInstance &player = object->GetAnimPlayer(slot);
    player.timer.period = periodMs;
    if (loop) {
        player.flags |= kAnimLoop;
    } else {
        player.flags &= uint8_t(~kAnimLoop);
    }
}

int FinaleTest::Played(const std::string &name) {
    return int(std::count(sounds.begin(), sounds.end(), name));
}

} // namespace finaletest
