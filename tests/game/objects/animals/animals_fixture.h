#pragma once

#include <string>
#include <vector>

#include "game/core/event_hub.h"
#include "game/level/subject_object.h"
#include "tests/game/level/workers_fixture.h"

namespace animalstest {

// One sound the level played: its name and screen x.
struct sPlayedSound {
    std::string name;
    int x = 0;
};

// The workers' level with the quest animals bound: a barn at (100, 100),
// two men in it, the recorder listening to the animals' events, the level's
// sounds recorded and the fire-lighting call answered for any object of type
// "fire" (recorded in kindled).
class AnimalsTest : public workerstest::WorkersTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // An object of a quest-animal class, made by the factory from its type
    // name, placed, subscribed, with one access point 30 px below it.
    template <class T> T *Make(const char *type, float x, float y, const char *name = "") {
        auto *object = dynamic_cast<T *>(factory->Create(type, ""));
        EXPECT_NE(object, nullptr) << type;
        if (object == nullptr) {
            return nullptr;
        }
        object->SetName(name);
        object->SetPosition(sPointF{x, y});
        object->SetSupportPoint(0, sPoint{0, 30});
        registry->AddObject(object);
        object->SubscribeEvents(&hub);
        return object;
    }
    // A plain object with a name at a point (a fire, a cow house).
    Map::cObject *Named(const char *type, const char *name, float x, float y);
    // Gives an animation slot a period (4 frames), looping or played once.
    static void GiveAnim(Map::cObject *object, int slot, int periodMs, bool loop);
    // Every slot 0..14 played once for the period.
    static void GiveAllAnims(Map::cObject *object, int periodMs);
    // Events of that id recorded so far.
    std::vector<sEventData> EventsOf(int id) const;
    int CountEvents(int id) const { return int(EventsOf(id).size()); }
    int CountSounds(const char *name) const;
    // The player's click through the operations queue, then steps until the
    // object's operation is back to idle (or the limit).
    bool ClickAndWork(Map::cSubjectObject *object, int limitMs = 30000);
    bool IsAlive(const Map::cObject *object) const;

public:
    struct sKindle {
        int objectId;
        int fireType;
        int periodMs;
    };
    static std::vector<sKindle> kindled;
    static std::vector<sPlayedSound> sounds;
};

} // namespace animalstest
