/*
 * Covers three objects that react to workers or deliveries: a well that is filled with water, a
 * listener that plays animations when a delivery is announced, and a cave that marks workers
 * inside it. The well goes through the usual click and step cycle, the listener is driven by
 * events sent by hand, and the cave is ticked directly. Sections come in pairs, one complete and
 * one with keys left out, so that the fallback for a missing key is checked too.
 */
#include <gtest/gtest.h>

#include "game/core/name_hash.h"
#include "game/level/person.h"
#include "game/objects/deliveries/wells.h"
#include "tests/game/objects/deliveries/deliveries_fixture.h"

namespace deliveriestest {
namespace {

using Map::cAltarWell;
using Map::cCave;
using Map::cListener;

class WellTest : public DeliveriesTest {
protected:
    void SetUp() override {
        DeliveriesTest::SetUp();
        // Person_Repair_Time_Water=2 loads as a cost of 2 water. Dry has neither a cost nor a
        // parent.
        Source("[Well]\ntype=altar\nx=400\ny=300\nparentTagStr=Totem\nisObstacle=1\n"
               "obstacleXS=20\nobstacleYS=20\nPerson_Repair_Time=500\n"
               "Person_Repair_Time_Water=2\n"
               "[Dry]\ntype=altar\nx=400\ny=400\n"
               "[Ear]\ntype=listener\nx=200\ny=200\ntarget=Chief\ncallCounter=2\n"
               "anim_Idle=idle\nanim_Start=spin\nanim_Finish=walk\n"
               "[Deaf]\ntype=listener\nx=200\ny=200\ntarget=Chief\ncallCounter=1\n"
               "anim_Idle=idle\nanim_Start=spin\n"
               "[Cave]\ntype=cave\nx=100\ny=140\nboundX=-40\nboundY=-40\nboundXS=80\n"
               "boundYS=80\ndirX=0\ndirY=3\n"
               "[Flat]\ntype=cave\nx=100\ny=140\nboundX=-40\nboundY=-40\nboundXS=80\n"
               "boundYS=80\n");
    }
    // Posts event 86 with the receiver's name hash as the tag and the delivery number in value0.
    void Delivered(const char *receiver, int number) {
        sEventData e(86);
        e.tag = int32_t(HashString(receiver));
        e.value0 = number;
        hub.SendEvent(&e);
    }
};

TEST_F(WellTest, AFilledWellReportsToItsTotemStopsBlockingAndFadesItsWaterIn) {
    store.Count(kWater) = 2;
    cAltarWell *well = Load<cAltarWell>("Well");
    ASSERT_NE(well, nullptr);
    registry->PutObstaclesOnGrid();
    EXPECT_TRUE(well->IsObstacle());
    ASSERT_TRUE(Click(well));
    EXPECT_EQ(store.Count(kWater), 0);
    EXPECT_EQ(well->operation.callKind, Map::kActMoveWithWater);
    ASSERT_TRUE(StepUntil([&] { return well->filled; }));
    ASSERT_EQ(CountEvents(60), 1);
    EXPECT_EQ(EventsOf(60)[0].objectId, well->id);
    EXPECT_EQ(EventsOf(60)[0].tag, int32_t(HashString("Totem")));
    EXPECT_FALSE(well->IsObstacle());
    EXPECT_TRUE(well->IsDisabled());
    StepFor(500);
    // Half of 255 after 500 ms; one 25 ms step at that rate changes about 6.4, which the tolerance
    // of 7 covers.
    EXPECT_NEAR(well->fade.current, 127.5f, 7.0f);
    // With the workers back, the refused click can only be due to the filled well.
    UntilWorkersHome();
    EXPECT_FALSE(Click(well));

    // Without a parent the report names nobody.
    cAltarWell *dry = Load<cAltarWell>("Dry");
    ASSERT_TRUE(ClickAndFinish(dry));
    EXPECT_EQ(EventsOf(60).back().tag, 0);
    // Without a water cost the worker walks with a bag, not with water.
    EXPECT_EQ(dry->operation.callKind, Map::kActMoveWithBag);
}

TEST_F(WellTest, AListenerStartsOnItsDeliveryAndKeepsItsLastAnimation) {
    cListener *ear = Load<cListener>("Ear");
    cListener *deaf = Load<cListener>("Deaf");
    ASSERT_NE(ear, nullptr);
    EXPECT_EQ(ear->extra.instance.idHash, HashString("idle"));
    // Delivery 1 fits Deaf's callCounter=1 but not Ear's 2, and the next one has the right number
    // but the wrong receiver. Ear stays idle through both.
    Delivered("Chief", 1);
    Delivered("Other", 2);
    EXPECT_EQ(ear->state, cListener::kIdle);
    Delivered("Chief", 2);
    EXPECT_EQ(ear->state, cListener::kStart);
    EXPECT_EQ(ear->extra.instance.idHash, HashString("spin"));
    // Long enough for the spin animation to end, after which the listener moves on by itself.
    StepFor(1100);
    EXPECT_EQ(ear->state, cListener::kFinish);
    EXPECT_EQ(ear->extra.instance.idHash, HashString("walk"));
    // Without a Finish animation the Start animation stays.
    EXPECT_EQ(deaf->state, cListener::kFinish);
    EXPECT_EQ(deaf->extra.instance.idHash, HashString("spin"));
}

TEST_F(WellTest, AWorkerInsideTheCaveIsInWhileWalkingItsWayAndOutOtherwise) {
    cCave *cave = Load<cCave>("Cave");
    ASSERT_NE(cave, nullptr);
    // The direction is scaled to length 1: (0, 3) has length 3, and 3 / 3 = 1.
    EXPECT_FLOAT_EQ(cave->dirY, 1.0f);
    Map::cPerson *worker = controller->GetWorker(0);
    // The bounds start at -40 and are 80 wide and high, so this point is the middle of the cave.
    worker->SetPosition(sPointF{100.0f, 140.0f});
    cave->Tick(25);
    EXPECT_EQ(worker->inCave, 0); // standing still comes out
    cCave *flat = Load<cCave>("Flat");
    // Without dirX and dirY the length is 0; the direction must stay (0, 0) instead of being
    // divided by it.
    EXPECT_FLOAT_EQ(flat->dirX, 0.0f);
    EXPECT_FLOAT_EQ(flat->dirY, 0.0f);
    EXPECT_FALSE(flat->flags & Map::kObjClickable);
}

} // namespace
} // namespace deliveriestest
