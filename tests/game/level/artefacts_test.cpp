/*
 * Checks the artefact list, the controller that places an artefact on the map and the showing of
 * artefacts the player has not found. Tests set up the controller, step it by hand and read the
 * events it sends from the recorder. Its artefactState is 0 while it waits for the fog to clear or
 * rests, 1 during the appear delay and 2 once that has run out. The fog starts closed, so a test
 * that wants an artefact placed has to uncover the places first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/artefacts.h"
#include "game/level/fog.h"
#include "game/level/level_tasks.h"
#include "game/level/object_factory.h"
#include "game/level/task_kinds.h"
#include "game/players/player_profile.h"
#include "tests/game/level/fog_draw_fixture.h"
#include "tests/game/level/level_fixtures.h"

namespace {

// The lookups and object hashes here are signed, while the player profile takes an unsigned hash,
// so calls to AddArtefact() cast the result back.
int32_t H(const char *text) {
    return int32_t(HashString(text));
}

class ArtefactTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // A fixed seed makes the random choices the same in each run.
        Random::Init(5);
        // The artefact kind lives with the map objects: a plain object of
        // type "artefact" stands in for it here.
        Map::BindObjectClass("Map::cArtefact", Map::MakeObjectClass<Map::cObject>());
        leveltest::WriteIniMakingFolders(
            "data/artefacts/artefacts.ini",
            "[Amulet]\ntype=artefact\nsubType=amulet\nname=Amulet\ngroup=3\norder=2\n"
            "isSimple=1\nanim0=spin\n"
            "[Crown]\ntype=artefact\nsubType=crown\ngroup=1\nisBig=1\n"
            "[Pebble]\ntype=simple\nsubType=stone\n");
        // Reads the file written just above, so it has to come second. The Pebble section is
        // loaded as well, although its type is not artefact.
        LoadArtefactList();
        Map::FogInit(1024, 768);
        gArray<float> closed;
        // The value 1 in each cell closes the fog over the whole map.
        for (int i = 0; i < Map::kFogValues; ++i) {
            closed.PushBack(1.0f);
        }
        Map::GetFog()->LoadFromValues(closed);
        controller.SubscribeEvents(&hub);
        // 65 is sent when an artefact is placed, 115 when one is found.
        recorder.Listen(hub, {65, 115});
    }
    void TearDown() override {
        hub.UnsubscribeAll(&controller);
        Map::ReleaseFog();
        ReleaseArtefactList();
        Map::BindObjectClass("Map::cArtefact", Map::sObjectClass());
        LevelTest::TearDown();
    }
    // Ticks the controller alone. The registry stands still, so a placed object does not age or
    // vanish during a run.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 25) {
            controller.Update(25);
        }
    }
    // Gives the first match in registry order, or null while nothing is placed.
    Map::cObject *FindArtefact() const {
        for (int i = 0; i < registry->GetCount(); ++i) {
            if (registry->GetAt(i)->typeHash == H("artefact")) {
                return registry->GetAt(i);
            }
        }
        return nullptr;
    }
    Game::cArtefactController controller;
};

TEST_F(ArtefactTest, ListAndLookups) {
    ASSERT_EQ(GetArtefactCount(), 3);
    EXPECT_EQ(FindArtefactIndex(H("Crown")), 1);
    EXPECT_EQ(FindArtefactIndex(H("Sword")), -1);
    const sArtefactInfo &amulet = GetArtefactInfo(H("Amulet"));
    EXPECT_EQ(amulet.group, 3);
    EXPECT_EQ(amulet.order, 2);
    EXPECT_TRUE(amulet.isSimple);
    EXPECT_TRUE(GetArtefactInfo(H("Crown")).isBig);
    // An unknown hash still gives a usable entry with an empty name, and the group key falls back
    // to group 0. FindArtefactIndex() with its -1 tells the cases apart.
    EXPECT_TRUE(GetArtefactInfo(H("Sword")).name.Empty());
    EXPECT_STREQ(GetArtefactAnimName(H("Amulet")), "spin");
    EXPECT_STREQ(GetArtefactAnimName(H("Sword")), "");
    EXPECT_STREQ(GetArtefactGroupKey(H("Amulet")), "ArtefactGroup3");
    EXPECT_STREQ(GetArtefactGroupKey(H("Sword")), "ArtefactGroup0");
}

TEST_F(ArtefactTest, PlacedOnceThePlacesAreUncoveredAndFoundThroughARestoredObject) {
    Map::cObject *first = Add("simple", "artefactPlace", 200.0f, 200.0f);
    Map::cObject *second = Add("simple", "artefactPlace", 600.0f, 400.0f);
    // With 2000 given twice the appear delay is exactly 2000 ms, which the step counts below rely
    // on.
    controller.Setup(4, 2000, 2000, 30000, "Amulet");
    controller.Start();
    Run(5000);
    EXPECT_EQ(controller.artefactState, 0); // both places are fogged
    Map::GetFog()->RevealEllipse(200, 200, 60, 60, true);
    Run(3000);
    EXPECT_EQ(controller.artefactState, 0); // the second one still is
    Map::GetFog()->RevealEllipse(600, 400, 60, 60, true);
    Run(1000);
    EXPECT_EQ(controller.artefactState, 1);
    // The appear delay runs from the step of the check on.
    Run(1950);
    EXPECT_TRUE(recorder.events.empty());
    // The 25 ms of the step that passed the fog check, the 1950 ms above and this step add up to
    // the 2000 ms of delay.
    Run(25);
    EXPECT_EQ(controller.artefactState, 2);
    ASSERT_EQ(recorder.Ids(), std::vector<int>{65});
    const Map::cObject *artefact = FindArtefact();
    ASSERT_NE(artefact, nullptr);
    const sPoint at = artefact->GetPositionInt();
    // Either place will do, so the check does not depend on which one the random stream picks.
    EXPECT_TRUE(at == first->GetPositionInt() || at == second->GetPositionInt());
    EXPECT_EQ(recorder.events[0].x, at.x);
    EXPECT_EQ(recorder.events[0].tag, artefact->nameHash);
    // The visible time from Setup() is handed to the placed object as its timer's period.
    EXPECT_EQ(artefact->objectTimer.period, 30000);
    // The visible time over, the controller rests and places nothing more.
    Run(30000);
    EXPECT_EQ(controller.artefactState, 0);
    Run(10000);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{65});

    // A restored object with the artefact built in: found, and a
    // findArtefact task for it completes.
    leveltest::WriteIni("task.ini", "[Find]\ntype=findArtefact\nobjectTag=Amulet\n");
    std::unique_ptr<Task::cLevelTask> task(Task::CreateLevelTask("task.ini", "Find"));
    // The task has to be listening before event 67 goes out, because it completes on what follows
    // from that event.
    Task::SubscribeLevelTask(task.get());
    sEventData restored(67);
    restored.tag = H("Amulet");
    restored.x = 11;
    hub.SendEvent(&restored);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{65, 115}));
    EXPECT_EQ(recorder.events[1].x, 11);
    EXPECT_TRUE(task->isCompleted);
    // The task is deleted at the end of the test body, before TearDown(), so it must leave the hub
    // here.
    hub.UnsubscribeAll(task.get());
}

TEST_F(ArtefactTest, NothingIsPlacedWithoutANameAnOwnedArtefactOrPlaces) {
    Add("simple", "artefactPlace", 100.0f, 100.0f);
    // The single place is uncovered, which leaves the empty name or the ownership as the reason
    // that nothing appears.
    Map::GetFog()->RevealEllipse(100, 100, 60, 60, true);
    cPlayerProfile profile;
    profile.AddArtefact(uint32_t(H("Amulet")), 2);
    controller.SetProfile(&profile);
    struct {
        const char *name;
        int always;
    } cases[] = {{"", 0}, {"Amulet", 0}};
    for (const auto &c : cases) {
        SetTestSwitch(Game_Map_Show_Artefact_Always, c.always);
        controller.Setup(2, 100, 100, 1000, c.name);
        controller.Start();
        Run(5000);
        EXPECT_EQ(controller.artefactState, 0) << c.name;
    }
    // An owned artefact built into a restored object is not found twice...
    sEventData restored(67);
    restored.tag = H("Amulet");
    hub.SendEvent(&restored);
    EXPECT_TRUE(recorder.events.empty());
    // ...unless the switch shows artefacts always.
    SetTestSwitch(Game_Map_Show_Artefact_Always, 1);
    hub.SendEvent(&restored);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{115});
    // The switch is still on, so Setup() accepts the owned artefact, as its kept name shows.
    controller.Setup(2, 100, 100, 1000, "Amulet");
    EXPECT_FALSE(controller.artefactName.Empty());
    // The profile is local to this test while the controller belongs to the fixture, so the
    // pointer is taken back before the profile goes.
    controller.SetProfile(nullptr);
}

TEST_F(ArtefactTest, AtOnceSwitchAndASectionThatIsNoArtefact) {
    SetTestSwitch(Game_Map_Show_Artefact_At_Once, 1);
    // No places: the fog check passes, but nothing can be placed.
    controller.Setup(3, 50000, 60000, 1000, "Amulet");
    controller.Start();
    Run(1000);
    EXPECT_EQ(controller.artefactState, 1);
    // Two seconds in total, against the 50000 and 60000 ms handed to Setup(): the switch overrides
    // the delay.
    Run(1000);
    EXPECT_EQ(controller.artefactState, 2);
    EXPECT_TRUE(recorder.events.empty());

    Add("simple", "artefactPlace", 100.0f, 100.0f);
    Map::GetFog()->RevealEllipse(100, 100, 60, 60, true);
    // Counted after the place is added, so an object made from Pebble and left behind would show
    // as a difference.
    const int before = registry->GetCount();
    controller.Setup(3, 0, 0, 1000, "Pebble");
    controller.Start();
    Run(2000);
    EXPECT_EQ(registry->GetCount(), before);
    EXPECT_NE(leveltest::ErrorLogText().find("\"Pebble\""), std::string::npos);
}

TEST_F(ArtefactTest, ShowUnfoundArtefacts) {
    Map::cObject *owned = Add("artefact", "amulet", 10.0f, 10.0f);
    owned->SetName("Amulet");
    Map::cObject *other = Add("artefact", "crown", 20.0f, 10.0f);
    other->SetName("Crown");
    owned->SetHidden(true);
    other->SetHidden(true);
    cPlayerProfile profile;
    profile.AddArtefact(uint32_t(H("Amulet")), 1);
    // The profile holds the hash of Amulet, so that object stays hidden and just Crown is shown.
    // With the switch on, the second call ignores the profile.
    Map::ShowUnfoundArtefacts(&profile);
    EXPECT_TRUE(owned->IsHidden());
    EXPECT_FALSE(other->IsHidden());
    SetTestSwitch(Game_Map_Show_Artefact_Always, 1);
    Map::ShowUnfoundArtefacts(&profile);
    EXPECT_FALSE(owned->IsHidden());
}

} // namespace
