/*
 * Runs the task kinds against a table of events and expected answers. Each row becomes a
 * one-section ini, from which a task is created and subscribed; the row's steps go through the
 * hub, and the ids the recorder caught are compared with the row. The rows share one hub, store
 * and recorder, so the loop resets the last two before a row and unsubscribes the task after it. A
 * separate test changes the store through the resource functions instead of hand-made events.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "game/level/level_tasks.h"
#include "game/level/resources.h"
#include "game/level/task_kinds.h"
#include "tests/game/level/level_fixtures.h"

namespace {

// Events and tasks keep name hashes as signed 32-bit values, so expected values need the same cast
// before they are compared.
int32_t H(const char *text) {
    return int32_t(HashString(text));
}

// One event of a row: the id and the words that the kinds look at. `object`
// names one of the fixture's map objects whose id goes into objectId; `wood`
// (when not negative) is the store's Wood count before the event.
struct sStep {
    int id;
    // Its meaning depends on the kind. An offering with parts=3 takes 1 and 2 as progress and
    // completes at 3, while restorate ignores 0 and reports progress for 1.
    int value0 = 0;
    const char *tag = nullptr;
    const char *type = nullptr;
    const char *subType = nullptr;
    // Null sends objectId -1, while a name the fixture does not know, such as "gone", sends an id
    // that no object has.
    const char *object = nullptr;
    // A negative value leaves the store as the step before left it.
    int wood = -1;
};

struct sKindCase {
    const char *type;
    const char *keys;
    std::vector<sStep> steps;
    // 2 reports completion, 4 progress and 3 a goal that was reached and lost again. The step that
    // completes a task posts 2 in place of 4: warmPersons with objectsMax=4 gives 4, 4, 4, 2, and
    // its fifth event gives nothing. For collectResource with a goal of 10, the Wood counts 9, 10,
    // 9, 12 give nothing, 2, 3, 2.
    std::vector<int> posted; // the ids of the events 2, 3 and 4 posted, in order
    // The state after the last step, so a goal that was lost and reached again counts as
    // completed.
    bool completed;
};

// Every kind: the events that count, what each posts, and where it ends; the
// rows marked "never" are tasks whose objects are missing from the level.
const sKindCase kCases[] = {
    {"collectResource",
     "resource=Wood\nresourceValue=10\n",
     {{108, 0, nullptr, nullptr, nullptr, nullptr, 9},
      {108, 0, nullptr, nullptr, nullptr, nullptr, 10},
      {108, 0, nullptr, nullptr, nullptr, nullptr, 9},
      {108, 0, nullptr, nullptr, nullptr, nullptr, 12}},
     {2, 3, 2},
     true},
    // The type in another case; the goal is not reached.
    {"CollectResource",
     "resource=Wood\nresourceValue=10\n",
     {{108, 0, nullptr, nullptr, nullptr, nullptr, 9}},
     {},
     false},
    {"repair", "objectTag=hut\n", {{16, 0, "well"}, {16, 0, "hut"}, {16, 0, "hut"}}, {2}, true},
    {"repair",
     "objectType=tree\nobjectsMax=3\n",
     {{16, 0, nullptr, "tree"},
      {16, 0, nullptr, "stone"},
      {16, 0, nullptr, nullptr, "tree"},
      {16, 0, nullptr, "tree"},
      {16, 0, nullptr, "tree"}},
     {4, 4, 2},
     true},
    {"build",
     "building=sawMill\n",
     {{21, 0, nullptr, nullptr, nullptr, "barn"}, {21, 0, nullptr, nullptr, nullptr, "mill"}},
     {2},
     true},
    {"build",
     "building=sawMill\nobjectsMax=2\n",
     {{21, 0, nullptr, nullptr, nullptr, "gone"}, {21, 0, nullptr, nullptr, nullptr, "mill"}},
     {4},
     false}, // never: the second mill does not exist
    {"pick",
     "objectType=stone\nobjectsMax=3\n",
     {{112, 0, nullptr, "stone"},
      {117, 0, nullptr, "stone"},
      {118, 0, nullptr, "stone"},
      {112, 0, nullptr, "stone"},
      {80, 1, nullptr, nullptr, "stone"}},
     {4, 4, 2, 4},
     true},
    {"pick",
     "objectType=gold\nisAny=1\n",
     {{112, 0, nullptr, "gold"},
      {80, 0, nullptr, nullptr, "gold"},
      {80, 1, nullptr, nullptr, "silver"},
      {80, 1, nullptr, nullptr, "gold"}},
     {2},
     true},
    {"fire", "", {{34}, {34}}, {2}, true},
    {"lightSignalFire", "", {{35}, {36}, {36}}, {2}, true},
    {"baloon", "", {{30}, {30, 1}, {52}}, {4, 4, 2}, true},
    {"sledge", "", {{30}, {52}, {54}}, {4, 2}, true},
    {"ship", "", {{30}, {30, 1}, {55}}, {4, 2}, true},
    {"warmPersons", "objectsMax=4\n", {{101}, {101}, {101}, {101}, {101}}, {4, 4, 4, 2}, true},
    {"restorate",
     "objectTag=dam\n",
     {{72, 1, "bridge"}, {72, 0, "dam"}, {72, 1, "dam"}},
     {4, 2},
     true},
    {"restorate", "objectTag=dam\n", {{72, 1}, {72, 1, "bridge"}}, {}, false}, // never
    {"offering",
     "objectTag=altar\nparts=3\n",
     {{86, 1, "altar"}, {86, 2, "altar"}, {86, 3, "well"}, {86, 3, "altar"}},
     {4, 4, 2},
     true},
    {"saveCreatures", "objectsMax=2\n", {{128}, {128}}, {4, 2}, true},
    {"growPlant", "objectsMax=2\n", {{83}, {84}, {83}}, {4, 2}, true},
    {"altar", "objectsMax=2\n", {{60}, {60}}, {4, 2}, true},
    {"putOutFire",
     "objectsMax=2\n",
     {{18, 0, nullptr, "buildingFire"}, {18, 0, nullptr, "fire"}, {18, 0, nullptr, "buildingFire"}},
     {4, 2},
     true},
    {"uncharmWorkers", "objectsMax=1\n", {{103}}, {2}, true},
    {"findArtefact",
     "objectTag=amulet\n",
     {{68, 0, "amulet"}, {115, 0, "rune"}, {115, 0, "amulet"}},
     {4, 2},
     true},
    {"cargoBaloon", "", {{61}, {61}, {61, 1}}, {4, 4, 2}, true},
    {"cargoShip", "", {{70}, {70, 3}}, {4, 2}, true},
    {"collectEggs", "objectsMax=3\n", {{85}, {85}, {85}}, {4, 4, 2}, true},
    {"warmMammoth", "", {{62, 1}}, {2}, true},
    {"feedMammoth", "", {{63}, {63, 1}}, {4, 2}, true},
    {"findArchitector", "", {{59, 1}}, {2}, true},
    {"findCow", "", {{58}, {58, 1}}, {4, 2}, true},
    {"findScheme", "", {{74, 2}}, {2}, true},
    {"removeCrocodile", "", {{75}, {75, 1}}, {4, 2}, true},
    {"openGate", "", {{78, 1}}, {2}, true},
    {"releaseFromCocoon", "objectsMax=2\n", {{102}, {102}}, {4, 2}, true},
    {"defeatEvilShaman", "", {{89}, {89, 1}}, {4, 2}, true},
    {"removeSpider", "", {{64, 1}}, {2}, true},
    {"customTask", "", {{128}, {129}}, {2}, true},
};

class TaskKindsTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // A collectResource task reads its amount from the player's store, not from the event, so
        // the store must be registered before any step is sent.
        Map::SetPlayerStore(&store);
        // The fractions are deliberate: the completion event carries whole numbers, and the barn
        // test expects them cut to 120 and 340.
        barn = Add("building", "barn", 120.7f, 340.2f);
        mill = Add("building", "sawMill", 300.0f, 200.0f);
        recorder.Listen(hub, {2, 3, 4});
    }
    void TearDown() override {
        // The store is a member of this fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        Map::SetPlayerStore(nullptr);
        LevelTest::TearDown();
    }
    // The table is built before any fixture exists and cannot hold object ids, so its rows use
    // names that are turned into ids here.
    int ObjectId(const char *name) const {
        if (std::string(name) == "barn") {
            return barn->id;
        }
        if (std::string(name) == "mill") {
            return mill->id;
        }
        return 9999; // not in the registry
    }
    sResourceStore store;
    Map::cObject *barn = nullptr;
    Map::cObject *mill = nullptr;
};

TEST_F(TaskKindsTest, EveryKindCountsItsEventsReportsAndCompletes) {
    const int wood = FindResourceKind(&GetResourceKinds(), "Wood");
    // The value is used as an index into the store below, so the test stops here if the resource
    // is unknown.
    ASSERT_NE(wood, kResourceNone);
    // Keyed by the spelling in the row. "CollectResource" therefore gets an entry of its own, and
    // the kind is covered by the row that spells it as GetTaskKindName does.
    std::map<std::string, int> seen;
    for (const sKindCase &c : kCases) {
        // Names the row in a failure message, since all rows run inside one test.
        SCOPED_TRACE(std::string(c.type) + " " + c.keys);
        seen[c.type] = 1;
        leveltest::WriteIni("task.ini", std::string("[T]\ntype=") + c.type + "\n" + c.keys);
        std::unique_ptr<Task::cLevelTask> task(Task::CreateLevelTask("task.ini", "T"));
        ASSERT_NE(task, nullptr);
        Task::SubscribeLevelTask(task.get());
        // Without the reset, the 12 Wood left by the first row would already meet the goal of 10
        // in the next one.
        store = sResourceStore();
        recorder.events.clear();
        for (const sStep &s : c.steps) {
            if (s.wood >= 0) {
                store.Count(wood) = s.wood;
            }
            sEventData e(s.id);
            e.value0 = s.value0;
            e.tag = s.tag != nullptr ? H(s.tag) : 0;
            e.typeHash = s.type != nullptr ? H(s.type) : 0;
            e.subTypeHash = s.subType != nullptr ? H(s.subType) : 0;
            e.objectId = s.object != nullptr ? ObjectId(s.object) : -1;
            e.x = 7;
            e.y = 8;
            hub.SendEvent(&e);
        }
        EXPECT_EQ(recorder.Ids(), c.posted);
        EXPECT_EQ(task->isCompleted, c.completed);
        for (const sEventData &e : recorder.events) {
            // Progress, loss and completion all carry the task's id in value0; only completion is
            // checked for the section name and the type as well.
            EXPECT_EQ(e.value0, task->id);
            if (e.id == 2) {
                EXPECT_EQ(e.value1, H("T"));
                EXPECT_EQ(e.value2, task->typeHash);
            }
        }
        // The hub outlives the task, which is freed at the end of this pass, so it must be
        // unsubscribed first or the next row's events would reach a freed object.
        hub.UnsubscribeAll(task.get());
    }
    // Every one of the 32 kinds has its row.
    for (int i = 0; i < Task::GetTaskKindCount(); ++i) {
        // A kind added to the game without a row in the table fails here, and the message gives
        // its name.
        EXPECT_EQ(seen.count(Task::GetTaskKindName(i)), 1u) << Task::GetTaskKindName(i);
    }
}

TEST_F(TaskKindsTest, CollectResourceCompletesAtTheBarnAndFollowsTheStore) {
    const int wood = FindResourceKind(&GetResourceKinds(), "Wood");
    leveltest::WriteIni("task.ini",
                        "[Wood]\ntype=collectResource\nresource=Wood\nresourceValue=10\n");
    std::unique_ptr<Task::cLevelTask> task(Task::CreateLevelTask("task.ini", "Wood"));
    auto *collect = dynamic_cast<Task::cCollectResource *>(task.get());
    ASSERT_NE(collect, nullptr);
    Task::SubscribeLevelTask(task.get());
    // No event is sent by hand in this test: the resource functions themselves must lead to the
    // task's check. 6 of 10 leaves 4 to go and posts nothing.
    AddResource(store, wood, 6, 0, sPoint{0, 0});
    EXPECT_EQ(collect->GetRemaining(), 4);
    EXPECT_TRUE(recorder.events.empty());
    AddResource(store, wood, 4, 0, sPoint{0, 0});
    ASSERT_EQ(recorder.Ids(), std::vector<int>{2});
    // The completion is placed at the barn, which stands at 120.7, 340.2.
    EXPECT_EQ(recorder.events[0].x, 120);
    EXPECT_EQ(recorder.events[0].y, 340);
    EXPECT_TRUE(collect->IsReached());
    // Spending takes the count from 10 to 9 and posts 3; adding one back reaches 10 again and
    // posts a second 2.
    SpendResource(store, wood, 1);
    AddResource(store, wood, 1, 0, sPoint{0, 0});
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{2, 3, 2}));
    // The report of the lost goal, unlike the completion, does not carry the barn's position.
    EXPECT_EQ(recorder.events[1].x, 0);
    Map::SetPlayerStore(nullptr);
    // Without a store nothing remains to collect, yet the goal is not reached either, so a
    // remaining amount of 0 alone must not be read as completion.
    EXPECT_EQ(collect->GetRemaining(), 0);
    EXPECT_FALSE(collect->IsReached());
    // Must come before the end of the scope, where the unique_ptr frees the task that the hub
    // still points to.
    hub.UnsubscribeAll(task.get());
}

} // namespace
