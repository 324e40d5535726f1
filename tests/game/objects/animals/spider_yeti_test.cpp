// The spider that flees its lit fire and the yeti fed to sleep.

#include <gtest/gtest.h>

#include "game/core/name_hash.h"
#include "game/level/resources.h"
#include "game/objects/animals/spider.h"
#include "game/objects/animals/yeti.h"
#include "tests/game/objects/animals/animals_fixture.h"

namespace animalstest {
namespace {

using Map::cSpider;
using Map::cYety;

// AddSpider places a spider bound to the fire called spiderFire, and Light sends the event that
// says a named fire was lit. Tests can therefore light the right fire or a wrong one without
// having a fire object on the map.
class SpiderTest : public AnimalsTest {
protected:
    cSpider *AddSpider(float y) {
        cSpider *s = Make<cSpider>("cSpider", 500.0f, y, "spider");
        s->fire.FromText("spiderFire");
        GiveAllAnims(s, 300);
        // Called last, so the spider starts with its fire name and animations in place.
        s->OnLoaded();
        return s;
    }
    void Light(const char *fireName) {
        sEventData e(34);
        // The event carries the hash of the name, not the text. The cast to int32_t keeps the same
        // 32 bits, so the hash can still be matched.
        e.tag2 = int32_t(HashString(fireName));
        hub.SendEvent(&e);
    }
};

TEST_F(SpiderTest, OnlyItsOwnFireDrivesItOff) {
    cSpider *s = AddSpider(500.0f);
    EXPECT_TRUE(s->IsDisabled());
    EXPECT_FALSE(Click(s)) << "a click on the resting spider is ignored";
    // The wrong fire comes first as a control: after 1000 ms the spider must still rest at its old
    // height.
    Light("otherFire");
    StepFor(1000);
    EXPECT_EQ(s->state, cSpider::kResting);
    EXPECT_FLOAT_EQ(s->y, 500.0f);

    Light("spiderFire");
    EXPECT_EQ(s->state, cSpider::kLeaving);
    EXPECT_EQ(CountSounds("SpiderGoAway"), 1);
    EXPECT_EQ(s->layer, cSpider::kClimbLayer);
    int steps = 0;
    // Counts steps until the spider reports that it has left; the limit of 1000 keeps a spider
    // that never does so from hanging the test. 160 steps for 4000 ms makes a step 25 ms, and the
    // climb from 500 to 52 averages 2.8 per step.
    while (CountEvents(64) == 0 && steps < 1000) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 160) << "4000 ms";
    EXPECT_NEAR(s->y, 52.0f, 0.01f);
    EXPECT_EQ(EventsOf(64)[0].value0, 1);
    // The count runs on from the first loop, so 215 is the total: the spider lives 55 steps, or
    // 1375 ms, after its event. IsAlive is asked before each step because the object goes away
    // during this loop.
    while (IsAlive(s) && steps < 1000) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 215);
    EXPECT_EQ(CountEvents(64), 1);
}

TEST_F(SpiderTest, ASpiderInTheWayFreesItWhenItClimbsAway) {
    cSpider *s = AddSpider(500.0f);
    s->obstacleXS = s->obstacleYS = 10;
    s->SetObstacle(true);
    Light("otherFire");
    StepFor(1000);
    EXPECT_TRUE(s->IsObstacle()) << "another fire leaves it hanging in the way";
    Light("spiderFire");
    EXPECT_FALSE(s->IsObstacle()) << "the way is open as it starts to climb";
}

TEST_F(SpiderTest, ASpiderOutOfSightBeforeItsTimerStillCounts) {
    // Starts 300 higher than in the first test, so the spider is gone before the 4000 ms have
    // passed. The event must then come from its leaving, and the further 4000 ms show that it is
    // not sent a second time.
    cSpider *s = AddSpider(200.0f);
    Light("spiderFire");
    ASSERT_TRUE(StepUntil([&] { return !IsAlive(s); }, 4000));
    EXPECT_EQ(CountEvents(64), 1);
    StepFor(4000);
    EXPECT_EQ(CountEvents(64), 1);
}

class YetiTest : public AnimalsTest {
protected:
    // The third meal is the caller's choice, so a test can end with a food that has a picture or
    // with one that has none.
    cYety *AddYeti(const char *third) {
        const sResourceKinds &kinds = GetResourceKinds();
        cYety *y = Make<cYety>("cYety", 500.0f, 300.0f, "yeti");
        y->food[0] = {FindResourceKind(&kinds, "CowMilk"), 1};
        y->food[1] = {FindResourceKind(&kinds, "Honey"), 1};
        y->food[2] = {FindResourceKind(&kinds, third), 1};
        for (const sResourceAmount &meal : y->food) {
            // Puts one unit in the store for each meal, which matches the amount of 1 each meal
            // asks for. Adding instead of assigning also works if two meals are of the same kind.
            store.counts[meal.kind] += 1;
        }
        y->soundAngry.FromText("YetiAngry");
        y->soundEat.FromText("YetiEat");
        y->params.time[cYety::kFeedType] = 500;
        GiveAllAnims(y, 200);
        // These two calls follow GiveAllAnims so that their 400 replaces the common 200.
        GiveAnim(y, cYety::kAnimAsleep, 400, true);
        GiveAnim(y, cYety::kAnimSleepSign, 400, true);
        y->OnLoaded();
        return y;
    }
};

TEST_F(YetiTest, OnlyTheHungryYetiGrumblesAloud) {
    cYety *y = AddYeti("Meat");
    StepFor(20000);
    const int grumbles = CountSounds("YetiAngry");
    EXPECT_GT(grumbles, 0) << "about one idle spell in five ends in a gesture";
    // A generous upper bound. If an idle spell lasts one 200 ms animation, 20000 ms hold at most
    // 100 of them, and one in five gives about 20.
    EXPECT_LT(grumbles, 40);
    ASSERT_TRUE(ClickAndWork(y));
    EXPECT_EQ(y->foodPicture, cYety::kAnimMilk);
    EXPECT_TRUE(y->IsDisabled()) << "it eats first";
    ASSERT_TRUE(StepUntil([&] { return !y->IsDisabled(); }));
    // Counted again after the meal, because the yeti may have grumbled on while the worker was on
    // his way.
    const int afterMeal = CountSounds("YetiAngry");
    StepFor(20000);
    EXPECT_EQ(CountSounds("YetiAngry"), afterMeal) << "the gestures after a meal are silent";
    EXPECT_EQ(CountSounds("YetiEat"), 1);
}

TEST_F(YetiTest, ThreeMealsPutItToSleepOnce) {
    cYety *y = AddYeti("Wood");
    EXPECT_STREQ(y->GetStateHint(), "#YETY_HINT_HUNGRY");
    for (int meal = 0; meal < 3; ++meal) {
        SCOPED_TRACE(meal);
        // Both conditions have to hold before the next click, so that each meal is given only
        // after the one before it is over.
        ASSERT_TRUE(StepUntil([&] { return !y->IsDisabled() && y->justFed == 0; }));
        ASSERT_TRUE(ClickAndWork(y));
        EXPECT_EQ(y->stage, meal + 1);
    }
    EXPECT_EQ(y->foodPicture, cYety::kNoFood) << "wood is no food picture";
    EXPECT_FALSE(y->IsDisabled()) << "and leaves it clickable while it eats";
    // All three meals are in, but the hint follows what the yeti is doing and not the meal count:
    // it changes only when falling asleep begins. Event 129 comes later still, with the stage
    // kAsleep.
    EXPECT_STREQ(y->GetStateHint(), "#YETY_HINT_HUNGRY");
    ASSERT_TRUE(StepUntil([&] { return y->currentAnimation == cYety::kAnimFallAsleep; }));
    EXPECT_STREQ(y->GetStateHint(), "#YETY_HINT_SLEEP");
    EXPECT_EQ(CountEvents(129), 0);
    ASSERT_TRUE(StepUntil([&] { return y->stage == cYety::kAsleep; }));
    EXPECT_EQ(y->currentAnimation, cYety::kAnimAsleep);
    ASSERT_EQ(CountEvents(129), 1);
    EXPECT_EQ(EventsOf(129)[0].objectId, y->id);
    EXPECT_EQ(EventsOf(129)[0].tag, y->nameHash);
    EXPECT_EQ(EventsOf(129)[0].value0, 1);
    StepFor(5000);
    EXPECT_EQ(CountEvents(129), 1);
}

} // namespace
} // namespace animalstest
