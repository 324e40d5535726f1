/*
 * Drives money changers, loaded from ini sections, through complete trades. The fixture writes the
 * sections before each test; a test then loads one by name, fills the store, clicks it and steps
 * the game until a state or an event count is reached. The cost leaves the store on the click, a
 * worker walks out with it, and the gain returns as that worker's cargo. Clicks and steps
 * therefore have to stay in this order, because each check reads what the previous steps left
 * behind.
 */
#include <gtest/gtest.h>

#include "game/level/person.h"
#include "game/objects/deliveries/item_receivers.h"
#include "game/objects/deliveries/money_changer.h"
#include "tests/game/objects/deliveries/deliveries_fixture.h"

namespace deliveriestest {
namespace {

using Map::cMoneyChanger;

class MoneyChangerTest : public DeliveriesTest {
protected:
    void SetUp() override {
        DeliveriesTest::SetUp();
        Source("[Trader]\ntype=moneyChanger\nx=400\ny=300\nresource=Stone\nresourceValue=5\n"
               "Person_Get_Resource_Time_Wood=10\nquest=15\n"
               "isPlayAnimOnAction=1\n"
               "[Seller]\ntype=moneyChanger\nx=400\ny=300\nisOnlyOneExchange=1\nquest=3\n"
               "actionSound=Trade\n"
               "[Water]\ntype=moneyChanger\nx=400\ny=300\nresource=Wood\nresourceValue=1\n");
    }
    // The action of the worker now (the first one).
    int WorkerAction() const { return controller->GetWorker(0)->action; }
};

TEST_F(MoneyChangerTest, WorkersCarryTheCostOutTalkAndBringTheGainToTheBarn) {
    cMoneyChanger *trader = Load<cMoneyChanger>("Trader");
    ASSERT_NE(trader, nullptr);
    // The key Person_Get_Resource_Time_Wood=10 loads as a cost of 10 wood, not as a time; the rest
    // of the test depends on that.
    ASSERT_EQ(GetOperationCost(trader->params, Map::kOpTypeCollect, kWood), 10);
    store.Count(kWood) = 10;
    sResourceAmounts gain;
    sResourceAmounts cost;
    EXPECT_TRUE(trader->GetOperationOffer(&gain, &cost));
    EXPECT_EQ(gain[kStone], 5);
    EXPECT_EQ(cost[kWood], 10);
    EXPECT_TRUE(trader->IsExchange());

    ASSERT_TRUE(Click(trader));
    // The whole cost is taken at the click, before a worker has set out: 10 - 10 = 0.
    EXPECT_EQ(store.Count(kWood), 0);
    EXPECT_TRUE(trader->operation.toHomeWhenEmpty);
    ASSERT_TRUE(StepUntil([&] { return WorkerAction() == Map::kActMoveWithBag; }, 2000));
    ASSERT_TRUE(StepUntil([&] { return CountEvents(116) == 1; }));
    EXPECT_EQ(trader->currentAnimation, 3);
    StepFor(50);
    EXPECT_EQ(controller->GetWorker(0)->cargo.kind, kStone);
    // Quest 15 is a step of the scheme: events 12 and 74.
    ASSERT_EQ(CountEvents(12), 1);
    EXPECT_EQ(EventsOf(12)[0].value0, 15);
    ASSERT_EQ(CountEvents(74), 1);
    ASSERT_TRUE(StepUntil([&] { return trader->operation.state == kOpIdle; }));
    EXPECT_EQ(trader->currentAnimation, 0);
    EXPECT_FALSE(trader->actionPlaying);
    // The released worker with cargo delivers it at the barn.
    EXPECT_EQ(store.Count(kStone), 5);
    // The 5 stone already count in the store while the worker is still walking with the bag.
    EXPECT_EQ(controller->GetWorker(0)->action, Map::kActMoveWithBag);
}

TEST_F(MoneyChangerTest, ATraderWithASoundTradesFor3SecondsOnceAndOtherQuestsPostOnlyTheStep) {
    cMoneyChanger *seller = Load<cMoneyChanger>("Seller");
    ASSERT_TRUE(Click(seller));
    EXPECT_EQ(seller->operation.duration, cMoneyChanger::kSoundTradeMs);
    ASSERT_TRUE(StepUntil([&] { return seller->operation.state == kOpIdle; }));
    EXPECT_EQ(CountEvents(12), 1);
    // Quest 3 posts event 12 but not 74, unlike quest 15 above.
    EXPECT_EQ(CountEvents(74), 0);
    EXPECT_TRUE(seller->IsDisabled());
    UntilWorkersHome();
    // The workers are home again, so the refusal comes from isOnlyOneExchange=1 and not from a
    // lack of workers.
    EXPECT_FALSE(Click(seller));
}

TEST_F(MoneyChangerTest, ACostInWaterIsCarriedAsWater) {
    cMoneyChanger *water = Load<cMoneyChanger>("Water");
    // The section gives no cost, so it is set on the loaded params before the click; the store
    // then gets exactly those 2.
    water->params.cost[Map::kOpTypeCollect][kWater] = 2;
    store.Count(kWater) = 2;
    ASSERT_TRUE(Click(water));
    ASSERT_TRUE(StepUntil([&] { return WorkerAction() == Map::kActMoveWithWater; }, 2000));
}

} // namespace
} // namespace deliveriestest
