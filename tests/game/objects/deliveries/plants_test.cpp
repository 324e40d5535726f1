/*
 * Checks growing plants, which take two paid clicks before they grow, and oasis grass, which fades
 * in when plants report that they have grown. The two halves meet in event 83: a real plant posts
 * it with its name hash as the tag, and the grass tests send the same event by hand. Growth and
 * fade are both timers advanced by stepping the game, so the expected values are elapsed time
 * divided by the period.
 */
#include <gtest/gtest.h>

#include "game/core/name_hash.h"
#include "game/objects/deliveries/item_receivers.h"
#include "game/objects/deliveries/plants.h"
#include "tests/game/objects/deliveries/deliveries_fixture.h"

namespace deliveriestest {
namespace {

using Map::cGrowingPlant;
using Map::cOasisGrass;

class PlantTest : public DeliveriesTest {
protected:
    void SetUp() override {
        DeliveriesTest::SetUp();
        leveltest::WriteIni(Map::kGameSoundsIni, "[PlantGrown]\ndelay=300\n");
        // Costs count from 1 and times from 0: planting uses resourceType1 with time0=600,
        // watering resourceType2. AnyGrass names no target plants.
        Source("[Palm]\ntype=growingPlant\nx=400\ny=300\nresourceType1=Wood\nresourceValue1=1\n"
               "resourceType2=Water\nresourceValue2=2\ntime0=600\ntime1=100\n"
               "[Reed]\ntype=growingPlant\nx=450\ny=300\ngrowPeriod=-1500\n"
               "[Fig]\ntype=growingPlant\nx=450\ny=300\n"
               "[Grass]\ntype=oasisGrass\nx=420\ny=320\nTargetObject0=Palm\n"
               "TargetObject1=Reed\nshowTime=2000\nanim_idle0=idle\n"
               "[AnyGrass]\ntype=oasisGrass\nx=420\ny=320\n");
    }
    // Posts the event a grown plant would post, so a grass test needs no plant of that name to be
    // loaded.
    void Grown(const char *name) {
        sEventData e(83);
        e.tag = int32_t(HashString(name));
        hub.SendEvent(&e);
    }
};

TEST_F(PlantTest, APlantIsPlantedThenWateredFor4500MsWithWaterCarriedAndThenGrows) {
    store.Count(kWood) = 1;
    store.Count(kWater) = 2;
    cGrowingPlant *palm = Load<cGrowingPlant>("Palm");
    ASSERT_NE(palm, nullptr);
    ASSERT_TRUE(Click(palm));
    EXPECT_EQ(palm->operation.workAction, Map::kActGather);
    EXPECT_EQ(palm->operation.callKind, Map::kActMoveWithBag);
    EXPECT_EQ(palm->operation.duration, 600);
    ASSERT_TRUE(UntilIdle(palm));
    EXPECT_EQ(palm->stage, cGrowingPlant::kToWater);
    EXPECT_EQ(palm->currentAnimation, 1);
    UntilWorkersHome();
    ASSERT_TRUE(Click(palm));
    EXPECT_EQ(store.Count(kWater), 0);
    EXPECT_EQ(palm->operation.workAction, Map::kActPour);
    EXPECT_EQ(palm->operation.callKind, Map::kActMoveWithWater);
    EXPECT_EQ(palm->operation.duration, cGrowingPlant::kWateringMs); // not time1
    ASSERT_TRUE(UntilIdle(palm));
    EXPECT_EQ(palm->stage, cGrowingPlant::kGrowing);
    ASSERT_EQ(CountEvents(83), 1);
    EXPECT_EQ(EventsOf(83)[0].tag, palm->nameHash);
    EXPECT_TRUE(palm->IsDisabled());
    // Grows over the default 800 ms and holds at full size.
    StepFor(400);
    // 400 of 800 ms is 0.5; one 25 ms step is about 0.031, so the tolerance allows for a single
    // step.
    EXPECT_NEAR(palm->stemScale.current, 0.5f, 0.04f);
    StepFor(1000);
    EXPECT_FLOAT_EQ(palm->stemScale.current, 1.0f);
    EXPECT_EQ(palm->crownRise.timer.value, palm->crownRise.timer.period);
}

TEST_F(PlantTest, ANegativeGrowPeriodShrinksThePlant) {
    cGrowingPlant *reed = Load<cGrowingPlant>("Reed");
    reed->Grow();
    // The sign only selects the direction: the timer runs for 1500 ms, and the scale goes from 1
    // down to 0.
    EXPECT_EQ(reed->stemScale.timer.period, 1500);
    EXPECT_FLOAT_EQ(reed->stemScale.current, 1.0f);
    StepFor(1500);
    EXPECT_NEAR(reed->stemScale.current, 0.0f, 1e-5f);
    EXPECT_EQ(Load<cGrowingPlant>("Fig")->growPeriod, cGrowingPlant::kDefaultGrowMs);
}

TEST_F(PlantTest, GrassFadesInOnceEveryNamedPlantHasGrown) {
    cOasisGrass *grass = Load<cOasisGrass>("Grass");
    ASSERT_NE(grass, nullptr);
    EXPECT_TRUE(grass->extra.playing);
    Grown("Palm");
    Grown("Olive"); // not one of its plants
    StepFor(500);
    // Reed is still missing, and Olive does not stand in for it.
    EXPECT_FALSE(grass->revealing);
    EXPECT_EQ(grass->reveal, 0.0f);
    Grown("Reed");
    EXPECT_TRUE(grass->revealing);
    StepFor(1000);
    // 1000 of the 2000 ms of showTime gives 0.5.
    EXPECT_FLOAT_EQ(grass->reveal, 0.5f);
    Grown("Palm"); // ignored once the fade-in has started
    StepFor(1500);
    // 1000 + 1500 ms passes the 2000 ms, and the value holds at 1. A fade restarted by the second
    // Palm would only stand at 1500 / 2000 = 0.75.
    EXPECT_FLOAT_EQ(grass->reveal, 1.0f);
    EXPECT_FALSE(grass->revealing);

    // With no names the first plant of any name starts it; a time of 0 is 1 ms.
    cOasisGrass *any = Load<cOasisGrass>("AnyGrass");
    EXPECT_EQ(any->showTime, 1);
    Grown("Olive");
    StepFor(25);
    EXPECT_FLOAT_EQ(any->reveal, 1.0f);
}

} // namespace
} // namespace deliveriestest
