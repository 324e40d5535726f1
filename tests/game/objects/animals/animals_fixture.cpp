/*
 * Replaces the level's fire-lighting and sound calls with recorders, so a test can check what an
 * object asked for. SetUp builds the workers' level first, then empties the static records,
 * installs both hooks and adds the barn, the workers and the goods; TearDown removes the hooks
 * before the level goes. From there a test clicks an object, steps the level and reads back the
 * recorded events, fires and sounds.
 */
#include "tests/game/objects/animals/animals_fixture.h"

#include "game/level/level_context.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/operations_queue.h"
#include "game/objects/animals/animals_classes.h"

namespace animalstest {

// Static because the hooks are free functions with no fixture to reach; they outlive each test,
// hence the clearing in SetUp.
std::vector<AnimalsTest::sKindle> AnimalsTest::kindled;
std::vector<sPlayedSound> AnimalsTest::sounds;

namespace {

bool KindleAnyFire(Map::cObject *fire, int fireType, int periodMs) {
    // Returning false for another type leaves no record, so an empty kindled means no fire was
    // lit.
    if (std::string(fire->type.c_str()) != "fire") {
        return false;
    }
    AnimalsTest::kindled.push_back({fire->id, fireType, periodMs});
    return true;
}

void RecordSound(const char *name, int x, float) {
    AnimalsTest::sounds.push_back({name, x});
}

} // namespace

void AnimalsTest::SetUp() {
    WorkersTest::SetUp();
    Map::RegisterQuestAnimalClasses();
    kindled.clear();
    sounds.clear();
    Map::SetKindleFire(KindleAnyFire);
    Map::SetPlayLevelSound(RecordSound);
    AddBarn();
    AddWorker();
    AddWorker();
    // A test that counts another event id has to add it here first.
    recorder.Listen(hub, {15, 33, 57, 58, 62, 63, 64, 75, 85, 100, 101, 102, 103, 105, 129});
    store.counts[1] = 20; // "Water"
    store.counts[2] = 20; // "Wood"
}

void AnimalsTest::TearDown() {
    Map::SetKindleFire(nullptr);
    Map::SetPlayLevelSound(nullptr);
    WorkersTest::TearDown();
}

Map::cObject *AnimalsTest::Named(const char *type, const char *name, float x, float y) {
    Map::cObject *object = Add(type, "", x, y);
    object->SetName(name);
    object->SetSupportPoint(0, sPoint{0, 30});
    return object;
}

void AnimalsTest::GiveAnim(Map::cObject *object, int slot, int periodMs, bool loop) {
    sAnimInstance &player = object->GetAnimPlayer(slot);
    player.timer.period = periodMs;
    player.frames = 4;
    player.flags = loop ? uint8_t(kAnimLoop | kAnimCentre) : uint8_t(kAnimCentre);
}

void AnimalsTest::GiveAllAnims(Map::cObject *object, int periodMs) {
    for (int i = 0; i < Map::kObjectAnimSlots; ++i) {
        GiveAnim(object, i, periodMs, false);
    }
}

std::vector<sEventData> AnimalsTest::EventsOf(int id) const {
    std::vector<sEventData> out;
    for (const sEventData &e : recorder.events) {
        if (e.id == id) {
            out.push_back(e);
        }
    }
    return out;
}

int AnimalsTest::CountSounds(const char *name) const {
    int n = 0;
    for (const sPlayedSound &s : sounds) {
        n += s.name == name ? 1 : 0;
    }
    return n;
}

bool AnimalsTest::ClickAndWork(Map::cSubjectObject *object, int limitMs) {
    if (!Click(object)) {
        return false;
    }
    // IsAlive comes first: a step may free the object, and its operation must not be read then.
    return StepUntil([&] { return !IsAlive(object) || object->operation.state == kOpIdle; },
                     limitMs);
}

// Compares addresses and reads the object only once the registry has yielded it, so a pointer to a
// freed object may be passed.
bool AnimalsTest::IsAlive(const Map::cObject *object) const {
    for (int i = 0; i < registry->GetCount(); ++i) {
        if (registry->GetAt(i) == object) {
            return !object->IsDead();
        }
    }
    return false;
}

} // namespace animalstest
