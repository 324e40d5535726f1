/*
 * Drives a task container from ini text through to the win event. Load writes a level's task.ini,
 * lets the container read it and subscribes the resulting tasks to the hub; Post then plays the
 * part of the game by sending events. The recorder keeps the events that come back, and Count
 * tallies them by id. Completing a task and revealing a hidden one happen while an event is being
 * sent, but the win, event 6, comes only from a later call to Update.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/level/level_tasks.h"
#include "game/level/task_kinds.h"
#include "tests/game/level/fog_draw_fixture.h"
#include "tests/game/level/level_fixtures.h"

namespace {

class TaskListTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        recorder.Listen(hub, {2, 4, 5, 6});
    }
    void Load(const std::string &text) {
        leveltest::WriteIniMakingFolders("data/maps/3/task.ini", text);
        list.LoadTasks(Task::LevelTaskPath(3).c_str());
        // Subscribing needs the finished list, so it comes after LoadTasks; it is what lets the
        // events sent by Post reach the tasks.
        for (int i = 0; i < list.GetCount(); ++i) {
            Task::SubscribeLevelTask(list.GetAt(i));
        }
    }
    void Post(int id, const char *tag = nullptr) {
        sEventData e(id);
        // No tag is sent as hash 0, the same value a task holds for a name key that its section
        // leaves out.
        e.tag = tag != nullptr ? int32_t(HashString(tag)) : 0;
        hub.SendEvent(&e);
    }
    // Gives 0 for an id outside the list in SetUp even if that event was sent, so a test on
    // another id must first add it there.
    int Count(int id) const {
        int n = 0;
        for (const sEventData &e : recorder.events) {
            n += e.id == id ? 1 : 0;
        }
        return n;
    }
    Task::cLevelTaskContainer list;
};

TEST_F(TaskListTest, LoadsInOrderWithTheKeysOfEachSection) {
    // The orders 5, -1 and 2 differ from the file order, so sorting must give First, Third, Later;
    // a negative order is valid.
    Load("[Later]\ntype=customTask\norder=5\nobjectsName=#TASK_LATER\n"
         "[First]\ntype=fire\norder=-1\nobjectsMax=2\nparts=2\nisHidden=1\n"
         "[Third]\ntype=REPAIR\norder=2\nobjectTag=hut\nappearTag=well\nappearTask=First\n");
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_STREQ(list.GetAt(0)->name.c_str(), "First");
    EXPECT_STREQ(list.GetAt(1)->name.c_str(), "Third");
    EXPECT_STREQ(list.GetAt(2)->name.c_str(), "Later");
    const Task::cLevelTask *first = list.GetAt(0);
    EXPECT_EQ(first->id, int32_t(HashString("First")));
    EXPECT_TRUE(first->isHidden);
    EXPECT_EQ(first->objectsMax, 2);
    EXPECT_EQ(first->parts, 2);
    const Task::cLevelTask *third = list.GetAt(1);
    // The section says REPAIR in capitals, so this also shows that the type is matched without
    // regard to case.
    EXPECT_NE(dynamic_cast<const Task::cRepairObject *>(third), nullptr);
    EXPECT_EQ(third->objectTagHash, int32_t(HashString("hut")));
    EXPECT_EQ(third->objectTypeHash, 0);
    EXPECT_STREQ(third->appearTask.c_str(), "First");
    EXPECT_STREQ(list.GetAt(2)->objectsName.c_str(), "#TASK_LATER");
    EXPECT_EQ(list.FindTask(int32_t(HashString("Third"))), third);
    EXPECT_EQ(list.FindTask(12345), nullptr);
    // The folder depends on the level number: level 3 is read from data, level 104 from dataTest.
    EXPECT_STREQ(Task::LevelTaskPath(104).c_str(), "dataTest/maps/104/task.ini");
}

TEST_F(TaskListTest, BrokenSectionsAreReportedAndTheOthersLoad) {
    // Only a missing or unknown type drops a section. Of the seven, Good, Count, Wood, Mill and
    // Fix remain, the last four with a bad or missing key that is merely logged.
    Load("[Good]\ntype=customTask\n"
         "[Odd]\ntype=flyToMoon\n"
         "[NoType]\norder=2\n"
         "[Count]\ntype=fire\nobjectsMax=three\n"
         "[Wood]\ntype=collectResource\nresource=Wod\nresourceValue=10\n"
         "[Mill]\ntype=build\nobjectsMax=1\n"
         "[Fix]\ntype=repair\n");
    const std::string log = leveltest::ErrorLogText();
    for (const char *line : {"[Odd] \"type\"", "[NoType] \"type\"", "[Count] \"objectsMax\"",
                             "[Wood] \"resource\"", "[Mill] \"building\"", "[Fix] \"objectTag\""}) {
        EXPECT_NE(log.find(std::string("\"data/maps/3/task.ini\" ") + line), std::string::npos)
            << line << "\n"
            << log;
    }
    EXPECT_EQ(log.find("[Good]"), std::string::npos);
    ASSERT_EQ(list.GetCount(), 5); // Odd and NoType are skipped
    EXPECT_EQ(list.GetAt(0)->objectsMax, 0);
    // The good task still completes the level's list... but the others hold
    // event 6 back.
    Post(129);
    list.Update(25);
    EXPECT_EQ(Count(6), 0);
}

TEST_F(TaskListTest, MissingFileOrEmptyPathGivesNoTasks) {
    list.LoadTasks("");
    list.LoadTasks("data/maps/99/task.ini");
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(Task::CreateLevelTask("data/maps/99/task.ini", "A"), nullptr);
    list.Update(25);
    EXPECT_EQ(Count(6), 0); // a level without tasks is not won from here
}

TEST_F(TaskListTest, HiddenTasksAppearAndHoldTheWinBack) {
    Load("[A]\ntype=customTask\n"
         "[B]\ntype=fire\nisHidden=1\nappearTask=A\n"
         "[C]\ntype=lightSignalFire\nisHidden=1\nappearTag=well\n");
    Task::cLevelTask *b = list.FindTask(int32_t(HashString("B")));
    Task::cLevelTask *c = list.FindTask(int32_t(HashString("C")));
    Post(129);
    // Completing A reveals B within the same send; no Update is needed in between.
    EXPECT_FALSE(b->isHidden);
    EXPECT_EQ(Count(5), 1);
    Post(16, "hut");
    EXPECT_TRUE(c->isHidden);
    Post(16, "well");
    EXPECT_FALSE(c->isHidden);
    EXPECT_EQ(Count(5), 2);
    // B has no objectsMax, so a single event 34 completes it.
    Post(34);
    list.Update(25);
    EXPECT_EQ(Count(6), 0); // C is open
    // A hidden task may be completed before it appears.
    Post(36);
    // C was the last open task, yet the win waits for the next Update.
    EXPECT_EQ(Count(6), 0);
    list.Update(25);
    EXPECT_EQ(Count(6), 1);
    EXPECT_TRUE(list.isAllCompleted);
    list.Update(25);
    EXPECT_EQ(Count(6), 1);
}

TEST_F(TaskListTest, AnUnnamedObjectRevealsTasksWithoutAppearTag) {
    Load("[A]\ntype=customTask\nisHidden=1\n");
    Post(112);
    EXPECT_FALSE(list.GetAt(0)->isHidden);
    EXPECT_EQ(Count(5), 1);
}

TEST_F(TaskListTest, ReleasedTasksHearNoMoreEvents) {
    // Made on the heap so that it can be deleted while the hub lives on. The hub holds plain
    // pointers to the container and its task, so both must be unsubscribed by the delete, or the
    // two posts below would call freed objects.
    auto *own = new Task::cLevelTaskContainer();
    leveltest::WriteIniMakingFolders("data/maps/3/task.ini", "[F]\ntype=fire\nobjectsMax=5\n");
    own->LoadTasks("data/maps/3/task.ini");
    Task::SubscribeLevelTask(own->GetAt(0));
    hub.Subscribe(10, own);
    delete own;
    Post(34);
    Post(10);
    EXPECT_EQ(Count(4), 0);
}

TEST_F(TaskListTest, ProgressAndCompletionWithoutAHub) {
    Load("[F]\ntype=fire\nobjectsMax=2\n");
    Task::cLevelTask *f = list.GetAt(0);
    // With no dispatcher the task cannot post, but it must still count: two direct events take
    // partsDone to 2, which equals objectsMax.
    g_eventDispatcher = nullptr;
    sEventData e(34);
    f->OnEvent(&e);
    f->OnEvent(&e);
    EXPECT_TRUE(f->isCompleted);
    EXPECT_EQ(f->partsDone, 2);
    list.Update(25);
    EXPECT_TRUE(list.isAllCompleted);
    // The pointer is global, so it is set back to this fixture's hub before the test ends.
    g_eventDispatcher = &hub;
    EXPECT_TRUE(recorder.events.empty());
}

} // namespace
