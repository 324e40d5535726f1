// The dragon battle: three idle workers are needed, the cost is owned but not
// spent, the battle runs from the third arrival, the workers cheer while the
// trees cross-fade (event 84), and the workers go home with event 129 when
// the cheering ends, also when the level gives no cheering time.

#include <gtest/gtest.h>

#include "game/objects/finale/dragon_battle.h"
#include "tests/game/objects/finale/finale_fixture.h"

namespace finaletest {
namespace {

// Indexes both the cost row of the battle and the counts of the store, so both sides must use the
// same slot.
constexpr int kWeapons = 18;

class DragonBattleTest : public FinaleTest {
protected:
    // Fills in names, cost and animations before OnLoaded, and starts the recorder last, so events
    // posted during loading are not recorded. Workers and store counts are left to each test.
    Map::cDragonBattle *AddBattle() {
        battle = Place<Map::cDragonBattle>("bonus", "cDragonBattle", 600, 400);
        battle->SetName("Dragon");
        battle->supportsAmount = 3;
        battle->SetSupportPoint(0, sPoint{-40, 30});
        battle->SetSupportPoint(1, sPoint{0, 40});
        battle->SetSupportPoint(2, sPoint{40, 30});
        // Two weapons are required: a store count of 2 lets the battle start and 1 does not.
        battle->params.cost[2][kWeapons] = 2;
        battle->battleSound.FromText("Battle");
        GiveAnim(battle, 0, 500, false);
        GiveAnim(battle, 1, 500, false);
        // The waits in the tests are built on these 3000 ms; change them together.
        GiveAnim(battle, 2, 3000, false);
        battle->OnLoaded();
        recorder.Listen(hub, {84, 122, 129});
        return battle;
    }
    Map::cDragonBattle *battle = nullptr;
};

TEST_F(DragonBattleTest, FewerThanThreeIdleWorkersOrNoWeaponsAreRefused) {
    AddBarn();
    AddWorker();
    AddWorker();
    // The third worker is busy elsewhere.
    AddWorker()->MakeIll();
    AddBattle();
    store.counts[kWeapons] = 2;
    EXPECT_FALSE(Click(battle));
    battle->ShowClickInfo(true);
    EXPECT_STREQ(battle->GetHint(), "#OBJECT_HINT_YOUNEEDFREEWORKERS3");
    // Makes the third worker idle again, so the second refusal can come only from the single
    // weapon in the store.
    controller->GetWorker(2)->state = Map::kPersonIdle;
    store.counts[kWeapons] = 1;
    EXPECT_FALSE(Click(battle));
    // Two clicks were refused, yet event 122 was posted only once.
    EXPECT_EQ(recorder.Ids(), std::vector<int>{122});
    // Calls that do not come from the player are ignored.
    EXPECT_EQ(battle->OnStartOperation(false), Map::kStartIgnore);
    EXPECT_EQ(battle->operation.state, kOpIdle);
}

TEST_F(DragonBattleTest, TheBattleEndsInCheersAndTheWeaponsAreKept) {
    AddBarn();
    for (int i = 0; i < 3; ++i) {
        AddWorker();
    }
    AddBattle();
    store.counts[kWeapons] = 2;
    ASSERT_TRUE(Click(battle));
    EXPECT_EQ(store.counts[kWeapons], 2);
    // With two of the three workers in place the battle must still be idle; the third arrival
    // starts it.
    ASSERT_TRUE(StepUntil([&] { return battle->operation.arrived == 2; }));
    EXPECT_EQ(battle->state, Map::cDragonBattle::kIdle);
    ASSERT_TRUE(StepUntil([&] { return battle->state == Map::cDragonBattle::kBattle; }));
    EXPECT_EQ(battle->currentAnimation, 2);
    EXPECT_EQ(Played("Battle"), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(controller->GetWorker(i)->action, Map::kActDragonStrike);
    }
    // The work ends 1300 ms before the battle animation: the fighters cheer.
    StepFor(1700);
    // 3000 - 1300 = 1700 ms, the wait just made.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(controller->GetWorker(i)->state, Map::kPersonRejoicing) << i;
    }
    // The workers already cheer, but event 84 waits until the battle itself enters kCheering at
    // the end of its animation.
    EXPECT_TRUE(recorder.events.empty());
    ASSERT_TRUE(StepUntil([&] { return battle->state == Map::cDragonBattle::kCheering; }, 2000));
    ASSERT_EQ(recorder.Ids(), std::vector<int>{84});
    EXPECT_EQ(recorder.events[0].objectId, battle->id);
    EXPECT_EQ(recorder.events[0].typeHash, battle->typeHash);
    EXPECT_EQ(recorder.events[0].subTypeHash, battle->subTypeHash);
    // The trees cross-fade over alphaShowTime (1500 ms).
    StepFor(750);
    // 750 of 1500 ms is half. The tolerance of 0.02 is worth 30 ms, slightly more than one step.
    EXPECT_NEAR(battle->crossFade, 0.5f, 0.02f);
    // Now 750 + 2200 = 2950 ms into the cheering, and the single step that follows ends it, so the
    // two state checks pin its length to one step.
    StepFor(2200);
    EXPECT_EQ(battle->state, Map::cDragonBattle::kCheering);
    Step();
    EXPECT_EQ(battle->state, Map::cDragonBattle::kDone);
    EXPECT_FLOAT_EQ(battle->crossFade, 1.0f);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{84, 129}));
    EXPECT_TRUE(battle->IsDisabled());
    EXPECT_EQ(store.counts[kWeapons], 2);
    // The workers are released at event 129 but become idle later, so the test has to keep
    // stepping.
    ASSERT_TRUE(StepUntil([&] { return controller->CountIdleWorkers(true) == 3; }));
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(DragonBattleTest, NoCheeringOrFadeTimeStillReleasesTheWorkersAtOnce) {
    AddBarn();
    for (int i = 0; i < 3; ++i) {
        AddWorker();
    }
    AddBattle();
    // Set after AddBattle has called OnLoaded, so the battle has to read both times later than
    // loading.
    battle->timeHappy = 0;
    battle->alphaShowTime = 0;
    store.counts[kWeapons] = 2;
    ASSERT_TRUE(Click(battle));
    ASSERT_TRUE(StepUntil([&] { return battle->state == Map::cDragonBattle::kBattle; }));
    // The limit equals the battle animation, so cheering for its usual length would overrun it.
    ASSERT_TRUE(StepUntil([&] { return battle->state == Map::cDragonBattle::kDone; }, 3000));
    // Without a fade time the cross-fade must still end at its full value, not stay at its start.
    EXPECT_FLOAT_EQ(battle->crossFade, 1.0f);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{84, 129}));
    EXPECT_EQ(battle->operation.workers.Count(), 0);
}

TEST_F(DragonBattleTest, AboutOneIdleCycleInFiveIsTheVariantWithItsSound) {
    AddBattle();
    int variants = 0;
    for (int cycle = 0; cycle < 200; ++cycle) {
        // Both idle animations last 500 ms, so each pass samples exactly one cycle.
        StepFor(500);
        variants += battle->currentAnimation == 1 ? 1 : 0;
    }
    // One in five of 200 cycles is 40; the bounds leave 20 either way for chance.
    EXPECT_GT(variants, 20);
    EXPECT_LT(variants, 60);
    EXPECT_EQ(Played("DragonIdle"), variants);
}

} // namespace
} // namespace finaletest
