// The mammoth: warmed at its fire stage by stage, then rejoicing, stamping
// and walking off the screen; or fed stage by stage with a reject between.

#include <gtest/gtest.h>

#include "game/level/person.h"
#include "game/objects/animals/mammoth.h"
#include "tests/game/objects/animals/animals_fixture.h"

namespace animalstest {
namespace {

using Map::cMammoth;

// The test plays the part of the fire: lighting is merely recorded, so a warming stage ends when
// FireGoesOut is called and not after firePeriod.
class MammothTest : public AnimalsTest {
protected:
    // Type 0 is warmed and type 1 is fed, with stageMax stages in either case. The fire stands 30
    // px below the mammoth, and only two stages have costs, so stageMax should not go above 2.
    cMammoth *AddMammoth(int type, int stageMax) {
        fire = Named("fire", "campFire", 300.0f, 330.0f);
        cMammoth *m = Make<cMammoth>("cMammoth", 300.0f, 300.0f, "mammoth");
        m->mammothType = type;
        m->stageMax = stageMax;
        m->fire.FromText("campFire");
        m->firePeriod = 3000;
        m->stageCosts.stage[0] = {2, 2}; // wood
        m->stageCosts.stage[1] = {1, 1}; // water
        m->stageCosts.time[0] = 500;
        m->stageCosts.time[1] = 500;
        m->targetX = 600;
        m->targetY = 300;
        GiveAllAnims(m, 400);
        for (int d = 0; d < 8; ++d) {
            // The walk loops in all eight directions, set after GiveAllAnims has made each slot a
            // one-shot.
            GiveAnim(m, cMammoth::kAnimWalk + d, 800, true);
        }
        m->OnLoaded();
        // Needed after OnLoaded: this recheck lets the mammoth learn that the barn reaches it, and
        // a click works only once it is enabled.
        finder->RecheckUnreachedBuildings();
        return m;
    }
    // Names the fire by both id and name hash, as the mammoth knows its fire by name.
    void FireGoesOut() {
        sEventData e(33);
        e.objectId = fire->id;
        e.tag = fire->nameHash;
        hub.SendEvent(&e);
    }
    Map::cObject *fire = nullptr;
};

TEST_F(MammothTest, AWarmingMammothNeedsItsFireLitOncePerStage) {
    cMammoth *m = AddMammoth(0, 2);
    EXPECT_TRUE(fire->IsHidden()) << "the fire waits hidden for the first fuel";
    EXPECT_FALSE(m->IsDisabled()) << "the barn reaches it";

    ASSERT_TRUE(ClickAndWork(m));
    EXPECT_EQ(m->operation.callKind, Map::kActMoveWithBag);
    // Stage 0 takes two units of item 2, so 20 becomes 18.
    EXPECT_EQ(store.counts[2], 18);
    ASSERT_EQ(kindled.size(), 1u);
    EXPECT_EQ(kindled[0].objectId, fire->id);
    EXPECT_EQ(kindled[0].fireType, 3) << "the first fire stays to be lit again";
    EXPECT_EQ(kindled[0].periodMs, 3000);
    EXPECT_FALSE(fire->IsHidden());
    EXPECT_TRUE(m->IsDisabled());
    // The mammoth is enabled again only by the event below, which also moves it on to the next
    // stage.
    EXPECT_FALSE(Click(m)) << "no click while the fire burns";

    FireGoesOut();
    ASSERT_EQ(CountEvents(62), 1);
    EXPECT_EQ(EventsOf(62)[0].value0, 0);
    // While stages remain, value0 is 0; after the last one it is 1. The 1 in value1 sets these
    // events apart from the arrival event, which uses the same id.
    EXPECT_EQ(EventsOf(62)[0].value1, 1);
    EXPECT_FALSE(m->IsDisabled());

    ASSERT_TRUE(ClickAndWork(m));
    EXPECT_EQ(m->operation.callKind, Map::kActMoveWithWater) << "stage 1 costs water";
    ASSERT_EQ(kindled.size(), 2u);
    EXPECT_EQ(kindled[1].fireType, 1) << "the last fire removes itself";

    FireGoesOut();
    ASSERT_EQ(CountEvents(62), 2);
    EXPECT_EQ(EventsOf(62)[1].value0, 1);
    EXPECT_EQ(m->state, cMammoth::kJoy);
    EXPECT_EQ(CountSounds("MammothJoy"), 1);
}

TEST_F(MammothTest, TheWarmedMammothStampsOnceThenWalksOffTheScreen) {
    cMammoth *m = AddMammoth(0, 1);
    ASSERT_TRUE(ClickAndWork(m));
    FireGoesOut();
    ASSERT_EQ(m->state, cMammoth::kJoy);
    // The stomp comes at 0.8 of the 400 ms joy, before the walk.
    StepFor(300);
    EXPECT_EQ(CountSounds("MammothHit"), 0);
    StepFor(50);
    EXPECT_EQ(CountSounds("MammothHit"), 1);
    ASSERT_TRUE(StepUntil([&] { return m->state == cMammoth::kWalking; }));
    // Checked again once the walk has begun, as a stomp repeated at the end of the joy would make
    // it 2.
    EXPECT_EQ(CountSounds("MammothHit"), 1);

    ASSERT_TRUE(StepUntil([&] { return m->state == cMammoth::kGone; }, 60000));
    std::vector<sEventData> arrivals;
    // Event 62 has already been posted for the finished stage, so the arrival is picked out by its
    // value1 of 0.
    for (const sEventData &e : EventsOf(62)) {
        if (e.value1 == 0) {
            arrivals.push_back(e);
        }
    }
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].value0, 1);
    EXPECT_NEAR(arrivals[0].x, 600, 10) << "posted as it passes its target";
    // The target at x 600 is only passed on the way; the walk itself ends at 1124.
    EXPECT_FLOAT_EQ(m->x, 1124.0f);
    StepFor(500);
    EXPECT_FLOAT_EQ(m->x, 1124.0f) << "it stops off the screen";
    EXPECT_TRUE(IsAlive(m));
}

TEST_F(MammothTest, WithNoWayToItsTargetTheWarmedMammothStandsStill) {
    cMammoth *m = AddMammoth(0, 1);
    // Closes in the target at (600, 300) and leaves the mammoth outside. It still enters the
    // walking state, but without a route it keeps its exact place.
    Fence(560, 260, 640, 340);
    ASSERT_TRUE(ClickAndWork(m));
    FireGoesOut();
    StepFor(1000);
    EXPECT_EQ(m->state, cMammoth::kWalking);
    EXPECT_FLOAT_EQ(m->x, 300.0f);
    EXPECT_FLOAT_EQ(m->y, 300.0f);
}

// One meal brings no reject and two bring one, so the last meal leads straight to joy.
TEST_F(MammothTest, AFeedingMammothRejectsEveryMealButTheLast) {
    struct sCase {
        int stageMax;
        int rejects;
    };
    for (const sCase c : {sCase{1, 0}, sCase{2, 1}}) {
        SCOPED_TRACE(c.stageMax);
        // Both rows share one level, so the sounds and events of the first would otherwise be
        // counted in the second.
        sounds.clear();
        recorder.events.clear();
        cMammoth *m = AddMammoth(1, c.stageMax);
        EXPECT_EQ(m->state, cMammoth::kWaitFood);
        for (int meal = 0; meal < c.stageMax; ++meal) {
            // After a rejected meal the mammoth can be disabled for a while, and a click in that
            // time would be refused.
            ASSERT_TRUE(StepUntil([&] { return !m->IsDisabled(); }));
            ASSERT_TRUE(ClickAndWork(m));
        }
        EXPECT_EQ(CountSounds("MammothReject"), c.rejects);
        EXPECT_EQ(m->state, cMammoth::kJoy);
        EXPECT_EQ(CountEvents(63), 0);
        // Longer than the 400 ms joy, whose end posts the event; right after the meal the count
        // was still 0.
        StepFor(500);
        ASSERT_EQ(CountEvents(63), 1);
        EXPECT_EQ(EventsOf(63)[0].value0, 1);
        EXPECT_EQ(m->currentAnimation, cMammoth::kAnimIdle);
        EXPECT_TRUE(kindled.empty());
        registry->RemoveById(m->id);
    }
}

TEST_F(MammothTest, AWarmingMammothWithoutItsFireSaysSo) {
    // Made directly, because AddMammoth would also place a fire. The missing name has to reach the
    // error log, yet the mammoth still ends up waiting for a fire.
    cMammoth *m = Make<cMammoth>("cMammoth", 300.0f, 300.0f, "lonelyMammoth");
    m->fire.FromText("noSuchFire");
    m->stageMax = 1;
    m->OnLoaded();
    EXPECT_NE(leveltest::ErrorLogText().find("noSuchFire"), std::string::npos);
    EXPECT_EQ(m->state, cMammoth::kWaitFire);
}

// Needs no level, since CarriedWalkPhase works on its arguments alone.
TEST(MammothWalkPhase, TheWalkCycleCarriesOverATurn) {
    struct sCase {
        int elapsed, period, frames, start;
    };
    // With 800 ms and 8 frames a frame lasts 100 ms, so 450 falls in frame 4 and is cut back to
    // 400. A full 800 gives 790, which keeps the start inside the cycle. A zero period or frame
    // count has no frame length to work with and gives 0.
    const sCase cases[] = {
        {400, 800, 8, 400},                     // half-way stays half-way
        {450, 800, 8, 400},                     // inside a frame: the frame's start
        {0, 800, 8, 0},     {800, 800, 8, 790}, // at the end: 10 ms before it
        {300, 0, 8, 0},                         // no period
        {300, 800, 0, 0},                       // no frames
    };
    for (const sCase &c : cases) {
        EXPECT_EQ(Map::CarriedWalkPhase(c.elapsed, c.period, c.frames), c.start)
            << c.elapsed << "/" << c.period << " x" << c.frames;
    }
}

} // namespace
} // namespace animalstest
