// Caravans on their routes, started by events of named senders, and the
// custom task they complete.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/name_hash.h"
#include "game/level/level_tasks.h"
#include "game/objects/scenery/caravans.h"
#include "tests/game/objects/scenery/scenery_fixture.h"

namespace scenerytest {
namespace {

// Lets a test send hub events in the name of any sender, known to the object or not.
class CaravansTest : public SceneryTest {
protected:
    void Send(int id, const char *sender) {
        sEventData e(id);
        // A null or empty sender gives tag 0, the value an unset sender name is matched against.
        e.tag = sender != nullptr && sender[0] != 0 ? int32_t(HashString(sender)) : 0;
        // The hub delivers inside this call, so a test may check the new state right after it
        // without a step.
        hub.SendEvent(&e);
    }
};

// From (100, 100) to way point 0 100 pixels on, hidden for 500 ms, then
// from way point 1 to 2 and 2 to 3, 100 pixels each, at 0.1 pixel per ms.
const char *const kRoute = "x=100\ny=100\nstartEvent=16\neventSenderName1=bell\n"
                           "eventSenderName2=drum\nmoveHideTimer=500\nspeed=0.1\n"
                           "wayPointX_0=200\nwayPointY_0=100\nwayPointX_1=300\nwayPointY_1=300\n"
                           "wayPointX_2=400\nwayPointY_2=300\nwayPointX_3=400\nwayPointY_3=400\n";

TEST_F(CaravansTest, CaravanWalksItsRouteAndCompletesACustomTask) {
    leveltest::WriteIni("task.ini", "[Caravan]\ntype=customTask\n");
    std::unique_ptr<Task::cLevelTask> task(Task::CreateLevelTask("task.ini", "Caravan"));
    Task::SubscribeLevelTask(task.get());
    // The recorder hears only event 129, the one a caravan posts on finishing.
    recorder.Listen(hub, {129});
    auto *caravan = Make<Map::cCaravan>("cCaravan", "", kRoute);
    ASSERT_NE(caravan, nullptr);
    EXPECT_FALSE(caravan->flags & Map::kObjClickable);
    Step(1000);
    EXPECT_EQ(caravan->state, Map::cCaravan::kWaiting);
    Send(16, "drum"); // the second sender may come early: it is remembered
    // The right sender with the wrong event must not start the caravan.
    Send(15, "bell");
    EXPECT_EQ(caravan->state, Map::cCaravan::kWaiting);
    Send(16, "bell");
    EXPECT_EQ(caravan->state, Map::cCaravan::kToPoint0);
    EXPECT_EQ(caravan->currentAnimation, 2);
    Step(500);
    // 500 ms at 0.1 pixel per ms is 50 pixels on from x = 100.
    EXPECT_NEAR(caravan->x, 150.0f, 0.01f);
    Step(500);
    // The first 100 pixels are done after 1000 ms, and the 500 ms of hiding begin at way point 0.
    EXPECT_EQ(caravan->state, Map::cCaravan::kHidden);
    EXPECT_EQ(caravan->currentAnimation, 4);
    Step(500);
    EXPECT_EQ(caravan->state, Map::cCaravan::kToPoint2);
    EXPECT_EQ(caravan->currentAnimation, 3);
    // The hidden caravan does not walk from way point 0 to way point 1. It comes out standing at
    // (300, 300), after it was last seen at (200, 100).
    EXPECT_EQ(caravan->GetPosition(), (sPointF{300.0f, 300.0f}));
    Step(1000);
    EXPECT_EQ(caravan->state, Map::cCaravan::kAtPoint2);
    // The drum was heard before the start, so the stop at way point 2 lasts a single step.
    Step(25);
    EXPECT_EQ(caravan->state, Map::cCaravan::kToPoint3) << "goes on at once";
    // Neither the start nor the stop at way point 2 reports anything; the task completes only at
    // the end of the route.
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(task->isCompleted);
    Step(1000);
    EXPECT_EQ(caravan->state, Map::cCaravan::kFinished);
    EXPECT_EQ(caravan->currentAnimation, 1);
    ASSERT_EQ(recorder.events.size(), 1u);
    const sEventData &done = recorder.events[0];
    EXPECT_EQ(done.objectId, caravan->id);
    EXPECT_EQ(done.tag, caravan->nameHash);
    EXPECT_EQ(done.value0, 1);
    EXPECT_NEAR(done.x, 400, 1);
    EXPECT_NEAR(done.y, 400, 1);
    EXPECT_TRUE(task->isCompleted);
    // The task belongs to this test and dies with it, so it has to leave the hub first, or the hub
    // would keep a pointer to a deleted object.
    hub.UnsubscribeAll(task.get());
}

TEST_F(CaravansTest, CaravanWaitsAtWayPointTwoForTheSecondSender) {
    auto *caravan = Make<Map::cCaravan>("cCaravan", "", kRoute);
    Send(16, "bell");
    // Walking 1000 ms, hiding 500 and walking 1000 again takes 2500 ms, so after 3000 the caravan
    // has reached way point 2.
    Step(3000);
    EXPECT_EQ(caravan->state, Map::cCaravan::kAtPoint2);
    // The wait has no time limit: another 5000 ms change nothing until the drum is heard.
    Step(5000);
    EXPECT_EQ(caravan->state, Map::cCaravan::kAtPoint2);
    Send(16, "drum");
    Step(25);
    EXPECT_EQ(caravan->state, Map::cCaravan::kToPoint3);
}

TEST_F(CaravansTest, CaravanStartRuleByEventAndSender) {
    struct Case {
        const char *keys;
        int event;
        const char *sender;
        int state;
    };
    // A caravan starts only when both the event id and the sender's hash match. The last two rows
    // send ids next to or near the impossible ones, which must not be taken for them.
    const Case cases[] = {
        {"startEvent=72\neventSenderName1=bell\n", 72, "bell", Map::cCaravan::kToPoint0},
        {"startEvent=72\neventSenderName1=bell\n", 72, "", Map::cCaravan::kWaiting},
        // An empty name is hash 0, matched by an event without a sender.
        {"startEvent=72\n", 72, "", Map::cCaravan::kToPoint0},
        {"startEvent=72\n", 72, "bell", Map::cCaravan::kWaiting},
        // Ids the hub does not have are never joined.
        {"startEvent=133\n", 132, "", Map::cCaravan::kWaiting},
        {"startEvent=-1\n", 0, "", Map::cCaravan::kWaiting},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        auto *caravan = Make<Map::cCaravan>("cCaravan", "", c.keys);
        Send(c.event, c.sender);
        EXPECT_EQ(caravan->state, c.state);
        // Several rows use event 72, so each caravan leaves the hub before the next row sends its
        // own.
        hub.UnsubscribeAll(caravan);
    }
    const std::string log = leveltest::ErrorLogText();
    // An impossible start event is also reported with its number, so a mistake in a level can be
    // found.
    EXPECT_NE(log.find("start event 133"), std::string::npos) << log;
    EXPECT_NE(log.find("start event -1"), std::string::npos) << log;
}

// The support points are offsets from the object's position, so with x = 100 they stand at 150,
// 200 and 250. Each trigger sends the carriers one support on, and those already at the last one
// stay there.
TEST_F(CaravansTest, CaravanTwoStepsItsCarriersAlongTheSupportPoints) {
    recorder.Listen(hub, {129});
    auto *line = Make<Map::cCaravan2>(
        "cCaravan2", "",
        "x=100\ny=100\nsupportsAmount=3\nsupportX=50\nsupportY=0\nsupport1X=100\n"
        "support1Y=0\nsupport2X=150\nsupport2Y=0\nstartEvent=16\neventSenderName1=a\n"
        "eventSenderName2=b\neventSenderName3=c\nspeed=0.1\nisClickable=1\n");
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->flags & Map::kObjClickable);
    auto xs = [&]() {
        std::vector<float> v;
        for (const Map::cCaravan2::sCarrier &c : line->carriers) {
            v.push_back(c.position.x);
        }
        return v;
    };
    EXPECT_EQ(xs(), (std::vector<float>{100.0f, 150.0f, 200.0f}));
    Send(16, "x");
    EXPECT_FALSE(line->carriers[0].moving);
    // The three senders may come in any order; here the third name is the first to be heard.
    Send(16, "c");
    EXPECT_TRUE(line->carriers[0].moving);
    Step(1000);
    // One stretch of 50 pixels takes 500 ms. The remaining 500 ms show that the carriers stop at
    // the next support and do not run on.
    EXPECT_EQ(xs(), (std::vector<float>{150.0f, 200.0f, 250.0f}));
    EXPECT_FALSE(line->carriers[2].moving);
    EXPECT_TRUE(recorder.events.empty());
    Send(16, "a");
    Step(1000);
    EXPECT_EQ(xs(), (std::vector<float>{200.0f, 250.0f, 250.0f}));
    EXPECT_TRUE(recorder.events.empty());
    Send(16, "b");
    // The event is posted when the third trigger arrives, before the carriers have walked their
    // last stretch.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].value0, 1);
    EXPECT_EQ(recorder.events[0].objectId, line->id);
    Step(1000);
    EXPECT_EQ(xs(), (std::vector<float>{250.0f, 250.0f, 250.0f}));
    // Every later trigger posts again and moves nobody.
    Send(16, "a");
    EXPECT_EQ(recorder.events.size(), 2u);
    EXPECT_FALSE(line->carriers[0].moving);
}

} // namespace
} // namespace scenerytest
