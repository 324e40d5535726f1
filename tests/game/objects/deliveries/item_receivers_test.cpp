/*
 * Runs item receivers and touch items through clicks, a worker's visits and the events they send.
 * A receiver takes its items one after the other, each with its own order, and reports every
 * delivery and then the end of the list. A touch item goes once from untouched through touching to
 * touched. The last tests look at the random choice of animations and at the references an item
 * holds on them.
 */
#include <gtest/gtest.h>

#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/objects/deliveries/item_receivers.h"
#include "tests/game/objects/deliveries/deliveries_fixture.h"

namespace deliveriestest {
namespace {

using Map::cItemReceiver;
using Map::cTouchItem;

// Writes one source for all tests here. Each section stands for a case: Empty has no items, Odd
// asks for a kind that does not exist, and the touch item named Stone has no touch animation.
class ReceiverTest : public DeliveriesTest {
protected:
    void SetUp() override {
        DeliveriesTest::SetUp();
        Source("[Chief]\ntype=itemReceiver\nx=400\ny=300\nreveiveItem0=Wood\nreveiveItem1=Stone\n"
               "reveiveCost0=5\nreveiveCost1=3\ntime=500\n"
               "[Empty]\ntype=itemReceiver\nx=400\ny=400\n"
               "[Odd]\ntype=itemReceiver\nx=400\ny=400\nreveiveItem0=Moonstone\nreveiveCost0=4\n"
               "[Greedy]\ntype=cCustomItemReciever\nx=500\ny=300\nreveiveItem0=Wood\n"
               "reveiveItem1=Stone\nreveiveCost0=2\nreveiveCost1=1\n"
               "[Totem]\ntype=touchItem\nx=300\ny=300\nanim_untouched0=idle\n"
               "anim_touch=spin\nanim_touched0=walk\nflyAnim=spin\n"
               "[Stone]\ntype=touchItem\nx=300\ny=300\nanim_untouched0=idle\n");
    }
};

// Chief wants five Wood and then three Stone. The store starts with 10 and 5, so the two orders
// leave 5 and 2.
TEST_F(ReceiverTest, GoodsAreDeliveredInSequenceAndTheLastDeliveryPostsTheCustomEventOnce) {
    store.Count(kWood) = 10;
    store.Count(kStone) = 5;
    cItemReceiver *chief = Load<cItemReceiver>("Chief");
    ASSERT_NE(chief, nullptr);
    sResourceAmounts gain;
    sResourceAmounts cost;
    EXPECT_TRUE(chief->GetOperationOffer(&gain, &cost));
    EXPECT_EQ(cost[kWood], 5);
    // The price is written into the parameters as well as into the offer, and both must agree.
    EXPECT_EQ(GetOperationCost(chief->params, Map::kOpTypeDeliver, kWood), 5);

    ASSERT_TRUE(Click(chief));
    EXPECT_EQ(store.Count(kWood), 5); // paid when the order is taken
    EXPECT_EQ(chief->operation.duration, 500);
    ASSERT_TRUE(StepUntil([&] { return CountEvents(86) == 1; }));
    // The value is the number of the delivery, counted from 1. The receiver is known by the tag,
    // as objectId is -1.
    EXPECT_EQ(EventsOf(86)[0].value0, 1);
    EXPECT_EQ(EventsOf(86)[0].tag, chief->nameHash);
    EXPECT_EQ(EventsOf(86)[0].objectId, -1);
    EXPECT_EQ(CountEvents(129), 0);
    EXPECT_EQ(chief->offer[kWood], 0);
    // Once the Wood is delivered, the offer moves on to the next item with its own amount.
    EXPECT_EQ(chief->offer[kStone], 3);

    ASSERT_TRUE(StepUntil([&] { return chief->operation.state == kOpIdle; }));
    // The only worker has to be back before the second order can be given.
    ASSERT_TRUE(UntilWorkersHome());
    ASSERT_TRUE(ClickAndFinish(chief));
    EXPECT_EQ(store.Count(kStone), 2);
    ASSERT_EQ(CountEvents(86), 2);
    EXPECT_EQ(EventsOf(86)[1].value0, 2);
    // The last delivery sends event 129 as well, and this one does carry the receiver's id.
    ASSERT_EQ(CountEvents(129), 1);
    EXPECT_EQ(EventsOf(129)[0].objectId, chief->id);
    EXPECT_EQ(EventsOf(129)[0].value0, 1);

    // Nothing is left to bring: clicks are refused, hovering shows nothing.
    UntilWorkersHome();
    EXPECT_FALSE(Click(chief));
    StepFor(3000);
    EXPECT_EQ(CountEvents(129), 1);
    // A finished receiver still accepts the pointer and gives its hint, although it refuses
    // clicks.
    EXPECT_TRUE(chief->OnMouseEnter(sPoint{400, 300}));
    EXPECT_STREQ(chief->GetStateHint(), "#OBJECT_HINT_RECEIVER");
}

TEST_F(ReceiverTest, AReceiverWithoutItemsRefusesAndAnUnknownKindIsDeliveredForNothing) {
    cItemReceiver *empty = Load<cItemReceiver>("Empty");
    EXPECT_FALSE(Click(empty));
    StepFor(2000);
    EXPECT_EQ(CountEvents(86), 0);
    EXPECT_EQ(CountEvents(129), 0);

    cItemReceiver *odd = Load<cItemReceiver>("Odd");
    // The unknown Moonstone becomes kResourceNone but keeps its amount of 4. The order can
    // therefore be given with an empty store, and as it is both first and last, it sends both
    // events.
    EXPECT_EQ(odd->offer[kResourceNone], 4);
    ASSERT_TRUE(ClickAndFinish(odd));
    EXPECT_EQ(CountEvents(86), 1);
    EXPECT_EQ(CountEvents(129), 1);
    for (int kind = kWater; kind < kResourceKinds; ++kind) { // 0 counts the workers
        EXPECT_EQ(store.Count(kind), 0) << kind;
    }
}

TEST_F(ReceiverTest, ADeliveryCancelledAfterItsWorkerArrivedCanBeOrderedAgain) {
    // Ten Wood covers the price of five twice, so the second order does not depend on a refund.
    store.Count(kWood) = 10;
    cItemReceiver *chief = Load<cItemReceiver>("Chief");
    ASSERT_TRUE(Click(chief));
    ASSERT_TRUE(StepUntil([&] { return chief->arrived; }));
    // The worker is lost at the receiver (event 97): the order is cancelled.
    sEventData lost(97);
    // The receiver recognises its own worker by this id, which it holds in its operation record.
    lost.objectId = chief->operation.workers[0];
    hub.SendEvent(&lost);
    EXPECT_EQ(chief->operation.state, kOpIdle);
    EXPECT_FALSE(chief->arrived);
    EXPECT_EQ(chief->nextItem, 0);
    UntilWorkersHome();
    ASSERT_TRUE(ClickAndFinish(chief));
    ASSERT_EQ(CountEvents(86), 1);
    // The lost delivery was not counted: nextItem stayed at 0, so the repeated one is again number
    // 1.
    EXPECT_EQ(EventsOf(86)[0].value0, 1);
}

// Each event 80 counts as one opened treasure. The first two give nothing, and from the third on
// each puts the amount of the current delivery into the store: 2 Wood, then 4.
TEST_F(ReceiverTest, ACustomReceiverHandsItsDeliveryOverFromTheThirdOpenedTreasureOn) {
    auto *greedy = Load<Map::cCustomItemReceiver>("Greedy");
    ASSERT_NE(greedy, nullptr);
    auto opened = [&] {
        sEventData e(80);
        hub.SendEvent(&e);
    };
    opened();
    opened();
    EXPECT_EQ(store.Count(kWood), 0);
    opened();
    EXPECT_EQ(store.Count(kWood), 2);
    opened();
    EXPECT_EQ(store.Count(kWood), 4);
    // Delivered to the end, it has nothing more to give.
    store.Count(kStone) = 1;
    ASSERT_TRUE(ClickAndFinish(greedy));
    UntilWorkersHome();
    ASSERT_TRUE(ClickAndFinish(greedy));
    // Read after both deliveries are paid for, so any change below can only come from the event.
    const int wood = store.Count(kWood);
    const int stone = store.Count(kStone);
    opened();
    EXPECT_EQ(store.Count(kWood), wood);
    EXPECT_EQ(store.Count(kStone), stone);
}

TEST_F(ReceiverTest, ATouchItemIsTouchedOnceThroughItsTouchAnimation) {
    cTouchItem *totem = Load<cTouchItem>("Totem");
    ASSERT_NE(totem, nullptr);
    EXPECT_EQ(totem->touchState, cTouchItem::kUntouched);
    EXPECT_EQ(totem->extra.instance.idHash, HashString("idle"));
    EXPECT_STREQ(totem->GetStateHint(), "#OBJECT_HINT_SIMPLE_UNTOUCHED");
    ASSERT_TRUE(Click(totem));
    ASSERT_TRUE(StepUntil([&] { return totem->touchState == cTouchItem::kTouching; }));
    EXPECT_EQ(totem->extra.instance.idHash, HashString("spin"));
    // The event is sent when the touch begins, not when the animation has ended, and the final
    // count shows that it is not sent again.
    ASSERT_EQ(CountEvents(59), 1);
    EXPECT_EQ(EventsOf(59)[0].tag, totem->nameHash);
    EXPECT_EQ(EventsOf(59)[0].value0, 1);
    EXPECT_STREQ(totem->GetHint(), "#OBJECT_HINT_SIMPLE_TOUCH");
    ASSERT_TRUE(StepUntil([&] { return totem->touchState == cTouchItem::kTouched; }));
    EXPECT_EQ(totem->extra.instance.idHash, HashString("walk"));
    EXPECT_FALSE(totem->OnMouseEnter(sPoint{300, 300}));
    UntilWorkersHome();
    EXPECT_FALSE(Click(totem));
    StepFor(3000);
    EXPECT_EQ(CountEvents(59), 1);

    // Without a touch animation the item is touched at once.
    cTouchItem *stone = Load<cTouchItem>("Stone");
    // Set directly, without a worker: the state passes through kTouching to kTouched within the
    // one call and still sends its event, the second in this test.
    stone->SetTouchState(cTouchItem::kTouching);
    EXPECT_EQ(stone->touchState, cTouchItem::kTouched);
    EXPECT_EQ(CountEvents(59), 2);
}

TEST(TouchItemPick, TheFactorChoosesBetweenTheFirstEntryAndItsAlternatives) {
    sAnimInstance a;
    sAnimInstance b;
    sAnimInstance c;
    gArray<sAnimRef> three;
    for (sAnimInstance *anim : {&a, &b, &c}) {
        sAnimRef ref;
        ref.anim = anim;
        three.PushBack(ref);
    }
    gArray<sAnimRef> one;
    one.PushBack(three[0]);
    const struct {
        const gArray<sAnimRef> *list;
        float factor;
        bool alternative;
    } cases[] = {{&three, 0.0f, false}, {&three, 1.0f, true}, {&one, 1.0f, false}};
    // The pick is an index: 0 is the first entry, anything above is an alternative. Factor 0 keeps
    // to the first and factor 1 takes an alternative, but a list of one has none and gives 0.
    for (const auto &c : cases) {
        // The choice is random, so one draw would prove little.
        for (int i = 0; i < 50; ++i) {
            const int pick = Map::PickRandomAnim(*c.list, c.factor);
            EXPECT_EQ(pick > 0, c.alternative) << c.factor << " " << c.list->Count();
            EXPECT_LT(pick, c.list->Count());
        }
    }
    // An empty list has no index to give, hence -1.
    EXPECT_EQ(Map::PickRandomAnim(gArray<sAnimRef>(), 1.0f), -1);
}

} // namespace
} // namespace deliveriestest

namespace deliveriestest {
namespace {

// The table frees a picture when its last reference goes: an object that
// plays animations from references holds one on each while it lives, so
// switching between them never frees a picture it will show again.
TEST_F(ReceiverTest, AnItemHoldsTheAnimationsItPlaysForItsWholeLife) {
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    const char *const names[] = {"idle", "spin", "walk"};
    int before[3];
    for (int i = 0; i < 3; ++i) {
        // Others may hold these animations too, so the counts are compared with their values
        // before loading and not with zero.
        before[i] = anims.FindDefByName(names[i])->refCount;
    }
    cTouchItem *totem = Load<cTouchItem>("Totem");
    // The states run forward, and the last is set twice to show that a repeat drops no reference.
    // After each one all three animations must be held, not just the one playing.
    for (int state : {cTouchItem::kTouching, cTouchItem::kTouched, cTouchItem::kTouched}) {
        totem->SetTouchState(state);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GT(anims.FindDefByName(names[i])->refCount, before[i]) << names[i];
        }
    }
    // Loading put the item into the registry, so it is taken out of the lists before it is
    // destroyed; otherwise they would keep a pointer to a freed object.
    registry->RemoveFromLists(totem);
    factory->DestroyObject(totem);
    for (int i = 0; i < 3; ++i) {
        // Exactly the old counts: every reference taken has been given back, and none twice.
        EXPECT_EQ(anims.FindDefByName(names[i])->refCount, before[i]) << names[i];
    }
}

} // namespace
} // namespace deliveriestest
