// The shaman's talk, quest, payment and leaving, his chained successor, his
// bridge, and the switchman's pointer at the marked object.

#include <gtest/gtest.h>

#include <string>

#include "game/core/name_hash.h"
#include "game/level/level_seams.h"
#include "game/objects/creatures/shaman.h"
#include "tests/game/objects/creatures/creatures_fixture.h"

namespace creaturestest {
namespace {

// Writes shaman sections that differ in name, payment mode and extra keys, and runs one whole
// operation on a shaman.
class ShamanTest : public CreaturesTest {
protected:
    // The extra text goes right after isPayment, so it can add keys to this section. It must end
    // in a line break when another section is to follow, as in the First and Second pair below.
    std::string ShamanText(const char *name, int isPayment, const std::string &extra = "") {
        return std::string("[") + name +
               "]\ntype=bonus\nsubType=shaman\nx=400\ny=300\nboundXS=20\nboundYS=30\n"
               "supportX=0\nsupportY=30\nisObstacle=1\nobstacleXS=10\nobstacleYS=10\n"
               "anim0=idle\nanim1=cr_act\nidlePeriodMin=500\nidlePeriodMax=500\n"
               "actionPeriodMin=400\nactionPeriodMax=400\nPerson_Get_Resource_Time=1000\n"
               "quest=7\ndisappearSound=Vanish\nisPayment=" +
               std::to_string(isPayment) + "\n" + extra;
    }
    // Clicks and steps until the operation has finished.
    void Operate(Map::cShaman *shaman) {
        // A failed assert leaves only this helper, not the test that called it.
        ASSERT_TRUE(Click(shaman));
        ASSERT_TRUE(StepUntil([&] { return shaman->operation.state == kOpFinished; }));
        // One step more, so that what follows the finished operation has run before the caller
        // looks. Tests that count steps must include it.
        Step();
    }
};

// Follows payment mode 1 through its states: kTalk, then kPayment, then kLeaving, with one click
// for the talk and one for the payment.
TEST_F(ShamanTest, TalkIsFreeAndOpensTheQuestHalfWayThenPaymentMakesHimLeave) {
    auto *shaman = LoadAs<Map::cShaman>(ShamanText("Shaman", 1));
    ASSERT_NE(shaman, nullptr);
    // The section sets no price, so it is put in after loading: five of kind 2, exactly what the
    // store holds.
    shaman->params.cost[1][2] = 5;
    store.counts[2] = 5;
    EXPECT_STREQ(shaman->GetHint(), "");

    ASSERT_TRUE(Click(shaman));
    EXPECT_EQ(store.counts[2], 5); // talking costs nothing
    ASSERT_TRUE(StepUntil([&] { return shaman->operation.state == kOpWorking; }));
    int steps = 0;
    while (CountEvents(12) == 0 && steps < 200) {
        Step();
        ++steps;
    }
    // Half of the 1000 ms talk after the arrival, whose step counts.
    EXPECT_EQ(steps, 19);
    const sEventData quest = LastEvent(12);
    EXPECT_EQ(quest.value0, 7);
    EXPECT_EQ(quest.resourceKind, 25);
    EXPECT_EQ(quest.objectId, -1);
    ASSERT_TRUE(StepUntil([&] { return shaman->state == Map::cShaman::kPayment; }));
    // Event 118 goes with the payment, not with the talk: it is still missing here and is counted
    // once after the second operation.
    EXPECT_EQ(CountEvents(118), 0);
    StepFor(2000);

    ASSERT_TRUE(Click(shaman));
    // The price is taken by the click itself, before any step has run.
    EXPECT_EQ(store.counts[2], 0);
    ASSERT_TRUE(StepUntil([&] { return shaman->operation.state == kOpWorking; }));
    EXPECT_STREQ(shaman->GetHint(), "#SHAMAN_HINT_PAY");
    // The id is kept because the shaman is freed once he has left, and the loop below must not
    // touch the pointer by then.
    const int id = shaman->id;
    ASSERT_TRUE(StepUntil([&] { return CountEvents(32) > 0; }));
    EXPECT_EQ(CountEvents(118), 1);
    EXPECT_EQ(LastEvent(32).tag, shaman->nameHash);
    EXPECT_EQ(shaman->state, Map::cShaman::kLeaving);
    EXPECT_EQ(shaman->figure.currentAnimation, 1); // he casts
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back().name, "Vanish");
    // While he fades he still blocks the way.
    EXPECT_TRUE(shaman->IsObstacle());
    steps = 0;
    // The cap ends the loop if he never goes; the count then reads 200 and the check fails.
    while (Alive(id) && steps < 200) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 80); // 2000 ms
}

// Mode 0 talks again and again and opens the quest each time, mode 2 leaves after one talk, and
// mode 3 starts at the payment without any talk.
TEST_F(ShamanTest, PaymentModesDecideWhatFollowsTheTalk) {
    struct sCase {
        int isPayment;
        int stateAfterTalk;
        int questsAfterTwoTalks;
    };
    for (const sCase c : {sCase{0, Map::cShaman::kTalk, 2}, sCase{2, Map::cShaman::kLeaving, 1}}) {
        SCOPED_TRACE(c.isPayment);
        // Events are counted per case, so those of the case before must go.
        recorder.events.clear();
        auto *shaman = LoadAs<Map::cShaman>(ShamanText("Shaman", c.isPayment));
        const int shamanId = shaman->id;
        Operate(shaman);
        EXPECT_EQ(shaman->state, c.stateAfterTalk);
        StepFor(8000); // the worker is home again
        if (c.stateAfterTalk == Map::cShaman::kTalk) {
            Operate(shaman);
        }
        EXPECT_EQ(CountEvents(12), c.questsAfterTwoTalks);
        EXPECT_EQ(CountEvents(118), 0);
        StepFor(3000);
        // The shaman who leaves is freed by then; the one who talks on stays.
        registry->RemoveById(shamanId);
    }
    auto *payer = LoadAs<Map::cShaman>(ShamanText("Payer", 3));
    EXPECT_EQ(payer->state, Map::cShaman::kPayment);
    StepFor(8000);
    Operate(payer);
    EXPECT_EQ(payer->state, Map::cShaman::kLeaving);
    // The recorder is not cleared before the payer, so this 1 is the quest left from the mode 2
    // case, and the payer has added none.
    EXPECT_EQ(CountEvents(12), 1); // the payer never talked
}

TEST_F(ShamanTest, InvisibleShamanAppearsWhenTheNamedOneLeavesAndUncoversHisBonus) {
    // The bonus key takes the hash of the object's name as a signed number. The text holds three
    // objects: LoadAs gives back First, and the other two are looked up by name.
    auto *first = LoadAs<Map::cShaman>(
        ShamanText("First", 3, "bonus=" + std::to_string(int32_t(HashString("Chest"))) + "\n") +
        ShamanText("Second", 1, "isInvisible=1\nobjectToVisibleName=First\n") +
        "[Chest]\ntype=simple\nsubType=stone\nx=600\ny=300\n");
    auto *second = dynamic_cast<Map::cShaman *>(registry->FindByName("Second"));
    Map::cObject *chest = registry->FindByName("Chest");
    ASSERT_NE(second, nullptr);
    ASSERT_NE(chest, nullptr);
    // Loading already hides the object named as bonus; it stays hidden until First is gone.
    EXPECT_TRUE(chest->IsHidden());
    EXPECT_EQ(second->state, Map::cShaman::kInvisible);
    EXPECT_FALSE(second->OnClick(true)); // not clickable while invisible
    EXPECT_EQ(second->flags & Map::kObjClickable, 0u);

    Operate(first);
    ASSERT_EQ(first->state, Map::cShaman::kLeaving);
    // Second begins to appear as soon as First begins to leave, but he can be clicked only when
    // First has gone.
    EXPECT_EQ(second->state, Map::cShaman::kAppearing);
    const int firstId = first->id;
    // The fade starts after the collect step: 80 steps to 2000 ms, one of
    // them in Operate.
    for (int i = 0; i < 78; ++i) {
        Step();
    }
    // The 78 steps and the one in Operate make 79, or 1975 ms, so First is still there. The next
    // step reaches 2000 ms.
    EXPECT_TRUE(Alive(firstId));
    EXPECT_TRUE(chest->IsHidden());
    Step();
    EXPECT_FALSE(Alive(firstId));
    EXPECT_FALSE(chest->IsHidden());
    EXPECT_NE(second->flags & Map::kObjClickable, 0u);
    EXPECT_EQ(second->state, Map::cShaman::kTalk);
}

// With no mend installed the leaving shaman opens the way himself: a brokenPath loses its
// obstacle, is disabled and can no longer be clicked. Another type named as bridge stays as it
// was, though event 32 is sent in both cases.
TEST_F(ShamanTest, LeavingShamanRaisesOnlyABrokenPathPatch) {
    struct sCase {
        const char *type;
        bool mended;
    };
    for (const sCase c : {sCase{"brokenPath", true}, sCase{"simple", false}}) {
        SCOPED_TRACE(c.type);
        recorder.events.clear();
        auto *bridge = Place<workerstest::cTestResource>(c.type, "", 700.0f, 300.0f);
        bridge->SetName("Bridge");
        bridge->obstacleXS = bridge->obstacleYS = 10;
        bridge->SetObstacle(true);
        auto *shaman = LoadAs<Map::cShaman>(
            ShamanText("Shaman", 3, "bridge=" + std::to_string(int32_t(HashString("Bridge")))));
        Operate(shaman);
        EXPECT_EQ(CountEvents(32), 1);
        EXPECT_EQ(bridge->IsObstacle(), !c.mended);
        EXPECT_EQ(bridge->IsDisabled(), c.mended);
        EXPECT_EQ((bridge->flags & Map::kObjClickable) == 0, c.mended);
        EXPECT_EQ(CountEvents(16), 0);
        StepFor(3000);
        // The bridge goes before the next case places another object under the same name.
        registry->RemoveById(bridge->id);
    }
}

TEST_F(ShamanTest, MendOfThePatchKindIsUsedWhenInstalled) {
    // Static, so that the lambda below can write to it without a capture.
    static Map::cObject *mended = nullptr;
    Map::SetMendPathPatch([](Map::cObject *patch) {
        mended = patch;
        return true;
    });
    auto *bridge = Place<workerstest::cTestResource>("brokenPath", "", 700.0f, 300.0f);
    bridge->SetName("Bridge");
    bridge->obstacleXS = bridge->obstacleYS = 10;
    bridge->SetObstacle(true);
    auto *shaman = LoadAs<Map::cShaman>(
        ShamanText("Shaman", 3, "bridge=" + std::to_string(int32_t(HashString("Bridge")))));
    Operate(shaman);
    // The hook is shared by all tests in the program, so it is taken out again before the checks.
    Map::SetMendPathPatch(nullptr);
    EXPECT_EQ(mended, bridge);
    // The installed function returns true without touching the obstacle, so it must still be
    // there. Disabling the patch happens in either case.
    EXPECT_TRUE(bridge->IsObstacle()); // the patch kind's mend alone opens the way
    EXPECT_TRUE(bridge->IsDisabled());
}

// State 3 needs all of these together: the shaman waits for payment, his price is of a kind the
// store knows, and that kind is not enabled. The same disabled kind 2 does not matter during the
// talk, which is free.
TEST_F(ShamanTest, PriceOfAKindTheStoreDoesNotTakeIsImpossibleAfterTheTalk) {
    auto *shaman = LoadAs<Map::cShaman>(ShamanText("Shaman", 1));
    struct sCase {
        int state;
        int kind;
        int enabled;
        bool impossible;
    };
    // Kinds outside the store's kinds count as none.
    for (const sCase c :
         {sCase{Map::cShaman::kPayment, 2, 0, true}, sCase{Map::cShaman::kPayment, 2, 1, false},
          sCase{Map::cShaman::kTalk, 2, 0, false}, sCase{Map::cShaman::kPayment, 25, 0, false},
          sCase{Map::cShaman::kPayment, 40, 0, false},
          sCase{Map::cShaman::kPayment, -3, 0, false}}) {
        SCOPED_TRACE(c.kind);
        shaman->state = c.state;
        shaman->resource.kind = c.kind;
        // Only entry 2 is written, whatever the case's kind, because 40 and -3 are no indexes into
        // the store.
        store.enabled[2] = c.enabled;
        EXPECT_EQ(shaman->GetOperationState() == 3, c.impossible);
    }
}

TEST_F(ShamanTest, SwitchmanPointsAtTheMarkedObjectWhileHisPriceCannotBePaid) {
    std::string text = ShamanText("Switch", 3, "markedObjectName=Quarry\n");
    // Turns the shaman section into a switchman's; 14 is the length of "subType=shaman".
    text.replace(text.find("subType=shaman"), 14, "subType=cShamanSwitchman");
    auto *man = LoadAs<Map::cShamanSwitchman>(
        text + "[Quarry]\ntype=simple\nsubType=stone\nx=800\ny=500\n");
    ASSERT_NE(man, nullptr);
    Map::cObject *quarry = registry->FindByName("Quarry");
    man->params.cost[1][3] = 4; // four Stone
    // The mark is given by name, and its id is checked after one step.
    Step();
    EXPECT_EQ(man->markedId, quarry->id);
    // The store has none of the four Stone, so the click is refused, and the refusal highlights
    // the quarry.
    EXPECT_FALSE(man->OnClick(true));
    EXPECT_NE(quarry->flags & Map::kObjHighlighted, 0u);

    // Cleared by hand, so that the last check shows whether the accepted click lights it again.
    quarry->SetHighlight(false);
    store.counts[3] = 4;
    EXPECT_TRUE(man->OnClick(true));
    EXPECT_EQ(quarry->flags & Map::kObjHighlighted, 0u);
}

} // namespace
} // namespace creaturestest
