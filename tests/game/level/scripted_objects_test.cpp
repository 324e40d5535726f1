/*
 * Runs scripted level objects through their whole life: waiting for a start event, a start delay,
 * playing or fading, a finish delay and a closing event. Objects are read from a small ini text
 * and put in the registry, events go through the hub, and time passes only in Step. The numeric
 * states are checked between these calls, so the order of sending and stepping is part of each
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/animation_manager.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/level/level_tasks.h"
#include "game/level/scripted_objects.h"
#include "game/level/task_kinds.h"
#include "tests/game/level/level_fixtures.h"

namespace {

class ScriptedTest : public leveltest::LevelTest {
protected:
    // An anim object read from map.ini with slots 1 and 2 playing "idle"
    // (800 ms) once each.
    Map::cAnimObject *AddScene(const std::string &keys, int slots = 2) {
        leveltest::WriteIni("map.ini", "[S]\ntype=cAnimObject\nname=scene\n" + keys);
        auto *scene = dynamic_cast<Map::cAnimObject *>(factory->Create("cAnimObject", ""));
        EXPECT_NE(scene, nullptr);
        scene->ReadIni("map.ini", "S");
        sAnimInstance *idle = Core::cAnimationManager::Instance().Get("idle");
        for (int i = 1; i <= slots; ++i) {
            scene->SetAnimPlayer(i, *idle);
            // The loop flag is cleared on the slot after the player is set, so that each slot
            // plays to an end and the scene can move on.
            scene->GetAnimPlayer(i).flags &= uint8_t(~kAnimLoop);
        }
        registry->AddObject(scene);
        scene->OnLoaded();
        return scene;
    }
    // The sender travels as the hash of its name in the tag; a null sender sends tag 0.
    void Send(int id, const char *sender) {
        sEventData e(id);
        e.tag = sender != nullptr ? int32_t(HashString(sender)) : 0;
        hub.SendEvent(&e);
    }
    // Time passes in whole ticks of 25 ms, animations before object logic, so a length that is no
    // multiple of 25 is rounded up.
    void Step(int ms) {
        for (int t = 0; t < ms; t += 25) {
            registry->AnimateObjects(25);
            registry->TickObjects(25);
        }
    }
};

TEST_F(ScriptedTest, SceneStartsOnTheNthEventOfItsSenderAndDrivesACustomTask) {
    leveltest::WriteIni("task.ini", "[Scene]\ntype=customTask\n");
    std::unique_ptr<Task::cLevelTask> task(Task::CreateLevelTask("task.ini", "Scene"));
    // The task has to listen before the recorder: it then completes while 129 is still being
    // delivered, and the recorder notes its event 2 ahead of 129.
    Task::SubscribeLevelTask(task.get());
    recorder.Listen(hub, {2, 129});
    Map::cAnimObject *scene =
        AddScene("startEvent=16\neventCounter=3\neventSenderName=bell\nstartTimer=100\n"
                 "isGenCustomEvent=1\nisInvisibleAfter=1\n");
    // The id is kept because the scene leaves the registry when it ends, and its pointer is not
    // used after that.
    const int id = scene->id;
    Send(16, "bell");
    Send(16, "drum");
    Send(16, nullptr);
    Send(16, "bell");
    // Only two of the four events so far came from "bell"; the others do not count towards the
    // three.
    EXPECT_EQ(scene->sceneState, 0);
    Send(16, "bell");
    EXPECT_EQ(scene->sceneState, 1);
    Step(100);
    EXPECT_EQ(scene->sceneState, 2);
    EXPECT_EQ(scene->currentAnimation, 1);
    Step(800);
    EXPECT_EQ(scene->currentAnimation, 2);
    EXPECT_TRUE(recorder.events.empty());
    Step(850);
    // Both slots played: event 129 (value 1), which the task (listening
    // first) turns into its completion at once; the scene is gone.
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{2, 129}));
    EXPECT_EQ(recorder.events[1].value0, 1);
    EXPECT_EQ(recorder.events[1].objectId, id);
    EXPECT_TRUE(task->isCompleted);
    EXPECT_EQ(registry->FindById(id), nullptr);
    // The task is destroyed with this test, so it is first taken out of the hub's lists.
    hub.UnsubscribeAll(task.get());
}

// With no slot to play, a single tick after the event leads to the finish. No sender name is set,
// so an event from "fire" counts. State 3 is the wait for finishTimer, state 4 the end.
TEST_F(ScriptedTest, SceneWithoutItsFirstSlotFinishesAtOnce) {
    recorder.Listen(hub, {77});
    Map::cAnimObject *scene =
        AddScene("startEvent=34\nisGenCustomEvent=1\nfinishEvent=77\nfinishTimer=0\n", 0);
    Send(34, "fire");
    Step(25);
    EXPECT_EQ(scene->sceneState, 4);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{77});
    // With a finish delay the event waits for it.
    Map::cAnimObject *late = AddScene("startEvent=34\nisGenCustomEvent=1\nfinishEvent=77\n"
                                      "finishTimer=500\neventCounter=1\n",
                                      0);
    Send(34, "fire");
    Step(25);
    EXPECT_EQ(late->sceneState, 3);
    Step(500);
    EXPECT_EQ(late->sceneState, 4);
}

TEST_F(ScriptedTest, StartEventOutsideTheHubIsRefused) {
    Map::cAnimObject *scene = AddScene("startEvent=200\n");
    EXPECT_NE(leveltest::ErrorLogText().find("200"), std::string::npos);
    // All the hub's lists are searched, so the scene must not have been subscribed under some
    // other id either.
    for (int id = 0; id < kEventIdCount; ++id) {
        for (Game::cObserver *o : hub.GetObserverList(id)) {
            EXPECT_NE(o, scene) << id;
        }
    }
}

TEST_F(ScriptedTest, AlphaObjectFadesInOnce) {
    leveltest::WriteIni("map.ini", "[A]\ntype=cAlphaObject\nstartEvent=21\neventCounter=2\n"
                                   "startTimer=50\nshowTime=0\n");
    auto *fade = dynamic_cast<Map::cAlphaObject *>(factory->Create("cAlphaObject", ""));
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(fade->ReadIni("map.ini", "A"));
    registry->AddObject(fade);
    fade->OnLoaded();
    // A showTime of 0 is read as 1 ms, so a single 25 ms tick takes alpha from 0 to 1.
    EXPECT_EQ(fade->showTime, 1);
    Send(21, nullptr);
    EXPECT_EQ(fade->fadeState, 0);
    Send(21, nullptr);
    EXPECT_EQ(fade->fadeState, 1);
    Step(50);
    EXPECT_EQ(fade->fadeState, 2);
    EXPECT_EQ(fade->alpha, 0.0f);
    Step(25);
    EXPECT_EQ(fade->fadeState, 3);
    EXPECT_EQ(fade->alpha, 1.0f);
    // Two more events would be enough for another start, but the finished fade keeps its state and
    // its counter stays at 0.
    Send(21, nullptr);
    Send(21, nullptr);
    EXPECT_EQ(fade->fadeState, 3);
    EXPECT_EQ(fade->eventCounter, 0);
}

} // namespace
