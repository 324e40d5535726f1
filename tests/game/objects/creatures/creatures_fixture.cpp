/*
 * Sets up the workers' level for creature tests and drives it in 25 ms steps. Load writes ini text
 * to a file and creates its objects through the registry, LevelStep then moves them on, and the
 * results are read from the recorded events and sounds. The sound hook and the sound cool-down are
 * shared by all tests, so SetUp resets them and TearDown unhooks the recorder.
 */
#include "tests/game/objects/creatures/creatures_fixture.h"

#include <set>

#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/level/object_manager.h"
#include "game/objects/creatures/creatures_classes.h"
#include "game/objects/creatures/simple_creature.h"
#include "game/objects/effects/effect_links.h"

namespace creaturestest {

// Static because the sound hook set in SetUp is a lambda without captures, which cannot reach a
// fixture object.
std::vector<sPlayedSound> CreaturesTest::sounds;

namespace {

void AddAnimation(const char *id, int period, bool loop) {
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    sAnimInstance &anim = anims.GetDef(anims.AddDef(id, "")).anim;
    anim.timer.period = period;
    if (!loop) {
        anim.flags &= uint8_t(~kAnimLoop);
    }
}

} // namespace

void CreaturesTest::SetUp() {
    WorkersTest::SetUp();
    AddAnimation("cr_act", 400, true);
    AddAnimation("cr_walk", 400, true);
    AddAnimation("cr_once", 300, false);
    Core::cAnimationManager::Instance().Sort();
    Map::RegisterCreatureClasses();
    Map::cSimpleCreature::ResetSoundCooldown();
    sounds.clear();
    FxManager::SetPlaySoundAt([](const char *name, int x, float) {
        sounds.push_back(sPlayedSound{name, x});
    });
    AddBarn();
    AddWorker();
    recorder.Listen(hub, {12, 15, 32, 118, 127, 128});
}

void CreaturesTest::TearDown() {
    FxManager::SetPlaySoundAt(nullptr);
    WorkersTest::TearDown();
}

// Works in two passes: every section is created before the first OnLoaded runs, so a load hook can
// find objects from later sections. The result is null when the text has no sections or the first
// one made no object.
Map::cObject *CreaturesTest::Load(const std::string &text) {
    const std::string file = "creatures_" + std::to_string(loadCount++) + ".ini";
    leveltest::WriteIni(file, text);
    char names[4096] = {};
    const int n = iniGetSectionNames(file.c_str(), names, sizeof(names));
    std::vector<std::string> sections;
    // The names lie one after another, each ended by a zero character, and an empty name ends the
    // list.
    for (const char *p = names; p < names + n && *p != 0; p += std::string(p).size() + 1) {
        sections.emplace_back(p);
    }
    std::vector<Map::cObject *> made;
    for (const std::string &section : sections) {
        registry->LoadFromIni(section.c_str(), file.c_str());
        made.push_back(registry->FindByName(section.c_str()));
    }
    for (Map::cObject *o : made) {
        if (o != nullptr) {
            o->OnLoaded();
        }
    }
    return made.empty() ? nullptr : made.front();
}

void CreaturesTest::LevelStep() {
    registry->AnimateObjects(25);
    registry->TickObjects(25);
    // Comes after the objects, so that actions starting in the same step all meet the same
    // cool-down.
    Map::cSimpleCreature::TickSoundCooldown(25);
    controller->Update(25);
    queue->Update();
}

int CreaturesTest::CountEvents(int id) const {
    int count = 0;
    for (const sEventData &e : recorder.events) {
        count += e.id == id ? 1 : 0;
    }
    return count;
}

sEventData CreaturesTest::LastEvent(int id) const {
    for (auto it = recorder.events.rbegin(); it != recorder.events.rend(); ++it) {
        if (it->id == id) {
            return *it;
        }
    }
    return sEventData(0);
}

} // namespace creaturestest
