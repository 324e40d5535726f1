/*
 * Plays treasures, chests, ledges and a plain bonus, all loaded from sections of type bonus and
 * told apart by subType. Opened treasures post events that chests count as keys, so the chest test
 * collects real treasures first and clicks the chest between them. Workers are sent home between
 * clicks so that the next one finds them free. Finished treasures are freed by the game, so their
 * ids, not their pointers, are used to check that they are gone.
 */
#include <gtest/gtest.h>

#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/objects/deliveries/treasures.h"
#include "tests/game/objects/deliveries/deliveries_fixture.h"

namespace deliveriestest {
namespace {

using Map::cChest;
using Map::cTreasure;

class TreasureTest : public DeliveriesTest {
protected:
    void SetUp() override {
        DeliveriesTest::SetUp();
        Source("[Rope1]\ntype=bonus\nsubType=treasure\nx=300\ny=300\nquest=7\npit=Pit\n"
               "Person_Get_Resource_Time=200\n"
               "[Hook1]\ntype=bonus\nsubType=treasure\nx=350\ny=300\ndisappearFx=1\n"
               "Person_Get_Resource_Time=200\n"
               "[Coin]\ntype=bonus\nsubType=treasure\nx=380\ny=300\nisHidden=1\n"
               "[Pebble]\ntype=bonus\nsubType=stone\nx=320\ny=350\n"
               "Person_Get_Resource_Time=200\n"
               "[Box]\ntype=bonus\nsubType=chest\nx=500\ny=300\nkeysAmount=2\nquest=4\n"
               "anim1=idle\nanim2=spin\nisObstacle=1\n"
               "[Crate]\ntype=bonus\nsubType=chest\nx=500\ny=300\nanim1=idle\n"
               "[Shelf]\ntype=bonus\nsubType=ledge\nx=450\ny=200\nresource=Stone\n"
               "resourceValue=2\nPerson_Get_Resource_Time=200\n"
               "[Pit]\ntype=simple\nsubType=simpleObject\nx=300\ny=320\n");
    }
    // Posts event 2 with the hash of a task kind in value2, as if such a task had just been
    // completed.
    void TaskDone(const char *kind) {
        sEventData e(2);
        e.value2 = int32_t(HashString(kind));
        hub.SendEvent(&e);
    }
};

TEST_F(TreasureTest, ATreasureOpensWithItsQuestStepUncoversItsPitAndGoesAfter2Seconds) {
    Map::cObject *pit = LoadObject("Pit");
    // Set by hand, with the pit loaded before the treasure: the checks below then show that
    // loading Rope1 hides the pit and clears this flag.
    pit->SetFlag(Map::kObjClickable, true);
    cTreasure *rope = Load<cTreasure>("Rope1");
    ASSERT_NE(rope, nullptr);
    EXPECT_TRUE(pit->IsHidden());
    EXPECT_FALSE(pit->flags & Map::kObjClickable);
    ASSERT_TRUE(Click(rope));
    ASSERT_TRUE(StepUntil([&] { return rope->opened != 0; }));
    // The opening comes last: the quest step (12) and event 118 are already recorded when 80
    // arrives.
    EXPECT_EQ(recorder.Ids().back(), 80);
    ASSERT_EQ(CountEvents(12), 1);
    EXPECT_EQ(EventsOf(12)[0].value0, 7);
    const sEventData opened = EventsOf(80)[0];
    EXPECT_EQ(opened.objectId, rope->id);
    EXPECT_EQ(opened.subTypeHash, int32_t(HashString("treasure")));
    // value0 and value2 are both 1 here and both 0 for Hook1, which has no quest.
    EXPECT_EQ(opened.value0, 1);
    EXPECT_EQ(opened.value2, 1);
    ASSERT_EQ(CountEvents(118), 1);
    EXPECT_EQ(EventsOf(118)[0].value0, 1); // a quest treasure
    EXPECT_FALSE(pit->IsHidden());
    // Uncovering the pit makes it visible but does not give back the clickable flag.
    EXPECT_FALSE(pit->flags & Map::kObjClickable);
    EXPECT_TRUE(rope->IsDisabled());
    // Copied while the treasure still exists, because the pointer cannot be read after it is
    // freed.
    const int ropeId = rope->id;
    StepFor(1000);
    EXPECT_LT(rope->animOffsets[1].y, -20); // the contents jump
    EXPECT_FALSE(Gone(ropeId));
    // 1000 + 1025 ms is one 25 ms step beyond the 2 seconds.
    StepFor(1025);
    EXPECT_TRUE(Gone(ropeId));
}

TEST_F(TreasureTest, ATreasureWithoutQuestPostsOnlyItsOpeningAndAHiddenOneWaitsForAnAltar) {
    cTreasure *hook = Load<cTreasure>("Hook1");
    cTreasure *coin = Load<cTreasure>("Coin");
    EXPECT_FALSE(hook->showOpened);
    ASSERT_TRUE(ClickAndFinish(hook));
    EXPECT_EQ(CountEvents(12), 0);
    ASSERT_EQ(CountEvents(80), 1);
    EXPECT_EQ(EventsOf(80)[0].value0, 0);
    EXPECT_EQ(EventsOf(80)[0].value2, 0);

    EXPECT_TRUE(coin->IsHidden());
    // A finished task of another kind leaves the coin hidden.
    TaskDone("growPlant");
    EXPECT_TRUE(coin->IsHidden());
    TaskDone("altar");
    EXPECT_FALSE(coin->IsHidden());
    EXPECT_FALSE(coin->isHidden);
}

TEST_F(TreasureTest, AChestCountsOnlyTreasuresAsKeysHoldsItsWorkersAndOpens) {
    cChest *box = Load<cChest>("Box");
    ASSERT_NE(box, nullptr);
    registry->PutObstaclesOnGrid();
    EXPECT_TRUE(box->IsObstacle());
    // Refused because keysAmount=2 and no key has been found yet.
    EXPECT_FALSE(Click(box));
    box->clickInfoShown = true;
    EXPECT_STREQ(box->GetHint(), "#OBJECT_HINT_NOKEYS");
    EXPECT_EQ(box->GetOperationState(), 3);

    // Another bonus collected meanwhile is no key (it is gone once taken).
    ASSERT_TRUE(Click(Load<Map::cBonus>("Pebble")));
    // Waits for event 118 rather than for the bonus itself, which no longer exists once it is
    // taken.
    ASSERT_TRUE(StepUntil([&] { return CountEvents(118) == 1; }));
    UntilWorkersHome();
    ASSERT_TRUE(ClickAndFinish(Load<cTreasure>("Rope1")));
    UntilWorkersHome();
    // The stone added nothing and Rope1 added one, so one of two keys is still missing.
    EXPECT_EQ(box->keysFound, 1);
    EXPECT_FALSE(Click(box));
    ASSERT_TRUE(ClickAndFinish(Load<cTreasure>("Hook1")));
    UntilWorkersHome();
    EXPECT_EQ(box->keysFound, 2);

    // Rope1 has already posted a quest step of its own, so the chest's step is counted from this
    // base.
    const int quests = CountEvents(12);
    ASSERT_TRUE(Click(box));
    ASSERT_TRUE(StepUntil([&] { return box->opened != 0; }));
    EXPECT_EQ(box->currentAnimation, 1);
    EXPECT_FALSE(box->IsDead());
    // The worker stays at the chest while the lid opens (800 ms).
    StepFor(700);
    // 700 of the 800 ms have passed: the operation is kept repeating to hold the worker, and the
    // quest step has not been posted.
    EXPECT_EQ(box->operation.state, kOpRepeating);
    EXPECT_EQ(CountEvents(12), quests);
    // The end of the lid animation is the turning point: the quest step is posted, the chest stops
    // blocking, and the worker is released shortly after.
    ASSERT_TRUE(StepUntil([&] { return box->currentAnimation == 2; }, 200));
    ASSERT_EQ(CountEvents(12), quests + 1);
    EXPECT_EQ(EventsOf(12).back().value0, 4);
    EXPECT_FALSE(box->IsObstacle());
    EXPECT_TRUE(box->IsDisabled());
    ASSERT_TRUE(StepUntil([&] { return box->operation.state == kOpIdle; }, 150));
    EXPECT_TRUE(UntilWorkersHome());
    EXPECT_FALSE(box->IsDead());
}

TEST_F(TreasureTest, AChestWithoutKeysOpensAtOnceAndALedgeIsCollectedAgainAndAgain) {
    cChest *crate = Load<cChest>("Crate");
    // The section sets no keysAmount, so the first click is accepted with no treasure collected.
    ASSERT_TRUE(Click(crate));
    ASSERT_TRUE(StepUntil([&] { return crate->opened != 0; }));

    auto *shelf = Load<Map::cLedge>("Shelf");
    ASSERT_NE(shelf, nullptr);
    for (int i = 1; i <= 3; ++i) {
        UntilWorkersHome();
        ASSERT_TRUE(ClickAndFinish(shelf)) << i;
        // Every round posts one more event 112 with the same 2 stone, and the ledge survives it.
        ASSERT_EQ(CountEvents(112), i);
        EXPECT_EQ(EventsOf(112).back().resourceKind, kStone);
        EXPECT_EQ(EventsOf(112).back().amount, 2);
        EXPECT_FALSE(shelf->IsDead());
    }
}

TEST_F(TreasureTest, OnLevel9OneOfTheLastTreasuresGetsTheQuest) {
    // A fixed seed makes the random choice the same on every run.
    Random::Init(3);
    cTreasure *rope = Load<cTreasure>("Rope1");
    cTreasure *hook = Load<cTreasure>("Hook1");
    cTreasure *coin = Load<cTreasure>("Coin");
    // With its quest cleared, Rope1 looks like the other two; it is left out because its id is the
    // one passed to the rule.
    rope->quest = 0;
    Map::Level9TreasureRule(rope->id);
    EXPECT_EQ(rope->quest, 0);
    // Either of the remaining two may be drawn, so the test only requires that exactly one got
    // quest 3.
    const int given = (hook->quest == 3 ? 1 : 0) + (coin->quest == 3 ? 1 : 0);
    EXPECT_EQ(given, 1);
    EXPECT_TRUE(hook->quest == 3 ? hook->showOpened : coin->showOpened);
}

} // namespace
} // namespace deliveriestest
