/*
 * Follows a rune through three paid digs until it rises and is found, and artefacts until they are
 * clicked or run out of time. Both end in an event whose tag or values identify the object, so the
 * tests count events 66, 68 and 115 between exact time steps. Objects can be freed by a step once
 * they are finished, which is why a name needed later is copied first.
 */
#include <gtest/gtest.h>

#include "game/objects/deliveries/item_receivers.h"
#include "game/objects/deliveries/runes.h"
#include "tests/game/objects/deliveries/deliveries_fixture.h"

namespace deliveriestest {
namespace {

using Map::cArtefact;
using Map::cRune;

class RuneTest : public DeliveriesTest {
protected:
    void SetUp() override {
        DeliveriesTest::SetUp();
        Source("[RuneA]\ntype=cRune\nsubType=runeA\nx=400\ny=300\nboundYS=12\n"
               "resourceType1=Wood\nresourceValue1=2\nresourceType2=Stone\nresourceValue2=3\n"
               "time0=1000\ntime1=2000\ntime2=3000\n"
               "[Cup]\ntype=artefact\nsubType=cup\nx=300\ny=200\n"
               "[Ring]\ntype=artefact\nsubType=ring\nx=300\ny=200\nlifeTime=1000\nisSimple=1\n");
    }
};

TEST_F(RuneTest, ThreeDigsAtTheirOwnCostsAndTimesLetTheRuneRiseAndBeFound) {
    store.Count(kWood) = 2;
    store.Count(kStone) = 3;
    cRune *rune = Load<cRune>("RuneA");
    ASSERT_NE(rune, nullptr);
    EXPECT_EQ(rune->effectOffsetY, 12.0f);
    // One row for each dig: the resource that must be used up and the expected duration. The
    // section has no third resource, so the last dig is free but takes 3000 ms.
    struct {
        int kind;
        int paid;
        int duration;
    } digs[] = {{kWood, 2, 1000}, {kStone, 3, 2000}, {kResourceNone, 0, 3000}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Click(rune)) << i;
        if (digs[i].kind != kResourceNone) {
            EXPECT_EQ(store.Count(digs[i].kind), 0) << i;
        }
        EXPECT_EQ(rune->operation.duration, digs[i].duration) << i;
        // Busy: a second click is refused.
        EXPECT_FALSE(rune->OnClick(true));
        // The record is idle one step after the dig completed.
        ASSERT_TRUE(StepUntil([&] { return rune->operation.state == kOpIdle; })) << i;
        EXPECT_EQ(rune->digsDone, i + 1);
        // Event 68 follows the first two digs only, so the count runs 1, 2, 2.
        EXPECT_EQ(CountEvents(68), i < 2 ? i + 1 : 2) << i;
        // There is no wait after the last dig: the rune is already rising, and the walk home would
        // use up the 500 ms measured below.
        if (i < 2) {
            UntilWorkersHome();
        }
    }
    EXPECT_EQ(rune->state, cRune::kRising);
    EXPECT_TRUE(rune->IsDisabled());
    EXPECT_EQ(CountEvents(115), 0);
    StepFor(450);
    EXPECT_EQ(CountEvents(115), 0);
    // 450 + 50 ms completes the 500 ms rise, and the find is reported in that last step.
    StepFor(50);
    ASSERT_EQ(CountEvents(115), 1);
    EXPECT_EQ(EventsOf(115)[0].value0, 1);
    EXPECT_EQ(EventsOf(115)[0].tag, rune->nameHash);
    EXPECT_EQ(rune->state, cRune::kFound);
}

TEST_F(RuneTest, ADigTheStoreCannotPayIsRefused) {
    cRune *rune = Load<cRune>("RuneA");
    EXPECT_FALSE(Click(rune));
    EXPECT_EQ(rune->operation.state, kOpIdle);
    // 2000 ms is twice the first dig's time, so a dig started in spite of the refusal would show
    // in digsDone.
    StepFor(2000);
    EXPECT_EQ(rune->digsDone, 0);
}

TEST_F(RuneTest, AnArtefactIsPickedUpByAClickOrVanishesWhenItsTimeRunsOut) {
    cArtefact *cup = Load<cArtefact>("Cup");
    cArtefact *ring = Load<cArtefact>("Ring");
    ASSERT_NE(cup, nullptr);
    EXPECT_FALSE(cup->IsHidden());
    EXPECT_TRUE(ring->IsHidden()); // simple ones wait to be shown
    // The ring vanishes when its time runs out (a step frees it).
    const int32_t ringName = ring->nameHash;
    // The life time runs although the ring is still hidden: nothing at 950 ms, gone at 1000 ms.
    StepFor(950);
    EXPECT_EQ(CountEvents(66), 0);
    StepFor(50);
    ASSERT_EQ(CountEvents(66), 1);
    // Compared with the saved name, since the ring pointer may no longer be used here.
    EXPECT_EQ(EventsOf(66)[0].tag, ringName);

    // Without a life time the artefact stays; a disabled one ignores clicks.
    StepFor(5000);
    EXPECT_FALSE(cup->IsDead());
    cup->SetDisabled(true);
    EXPECT_FALSE(cup->OnClick(true));
    EXPECT_EQ(CountEvents(115), 0);
    cup->SetDisabled(false);
    // Picked up without workers: the click asks for none.
    EXPECT_FALSE(cup->OnClick(true));
    // OnClick returns false for an ignored click as well as for a pick-up; the event and IsDead
    // tell them apart.
    ASSERT_EQ(CountEvents(115), 1);
    EXPECT_EQ(EventsOf(115)[0].value0, 0);
    EXPECT_EQ(EventsOf(115)[0].x, 300);
    EXPECT_TRUE(cup->IsDead());
}

} // namespace
} // namespace deliveriestest
