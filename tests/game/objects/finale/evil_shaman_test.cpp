// The evil shaman and his rods, and the crystal slots that break them: the
// attack timing without a building to strike, the workers who fall ill near
// him, the count of destroyed rods with its last event, the defeat, and the
// slot's way from the crystals to event 87.

#include <gtest/gtest.h>

#include <string>

#include "game/core/name_hash.h"
#include "game/objects/finale/evil_shaman.h"
#include "tests/game/objects/finale/finale_fixture.h"

namespace finaletest {
namespace {

// Indexes both the store's counts and a slot's cost row, so the price set in AddSlot is taken from
// the stock the test fills.
constexpr int kCrystals = 8; // "MagicCrystals"

class EvilShamanTest : public FinaleTest {
protected:
    // Timeout and periods have to be set before LoadAll, since the attack timer's period is
    // already drawn from them once loading is done. Slot 0 loops and the others run once; slot 3
    // is the defeat, and its 600 ms decide where that animation is expected to stop.
    Map::cEvilShaman *AddShaman(float x = 600, float y = 300) {
        shaman = PlaceNamed<Map::cEvilShaman>("cEvilShaman", "EvilShaman", x, y);
        shaman->radius = 100;
        shaman->attackTimeout = 5000;
        shaman->attackPeriodMin = 10000;
        shaman->attackPeriodMax = 20000;
        GiveAnim(shaman, 0, 800, true);
        GiveAnim(shaman, 1, 800, false);
        GiveAnim(shaman, 2, 1000, false);
        GiveAnim(shaman, 3, 600, false);
        return shaman;
    }
    // The name is what a hit is matched against. Slot 3 lasts 500 ms, the length of the break that
    // the tests step through before they expect the rod's events.
    Map::cEvilRod *AddRod(const char *name, float x, float y) {
        auto *rod = PlaceNamed<Map::cEvilRod>("cEvilRod", name, x, y);
        GiveAnim(rod, 0, 800, true);
        GiveAnim(rod, 1, 400, false);
        GiveAnim(rod, 2, 200, false);
        GiveAnim(rod, 3, 500, false);
        return rod;
    }
    // Comes after the placing of the objects and after their fields and animations are set,
    // because loading reads them. The count is read again on each turn, so an object registered
    // during the loop is loaded too.
    void LoadAll() {
        for (int i = 0; i < registry->GetCount(); ++i) {
            registry->GetAt(i)->OnLoaded();
        }
    }
    // Stands in for a filled crystal slot by sending the same id and name hash. Delivery happens
    // inside SendEvent, which is why tests can check the rod's state right after the call.
    static void SendRodHit(cEventDispatcher &hub, const char *name) {
        sEventData e(87);
        e.tag = int32_t(HashString(name));
        hub.SendEvent(&e);
    }

    // Null until AddShaman is called; a test that works without the shaman must not touch it.
    Map::cEvilShaman *shaman = nullptr;
};

// No barn is added here, which leaves him without a target.
TEST_F(EvilShamanTest, WithoutABuildingToStrikeHeRetriesEveryTwoSecondsWithoutAttacking) {
    AddShaman();
    Map::cEvilRod *rod = AddRod("Rod1", 650, 300);
    LoadAll();
    // Kept in a local because the timer's own period is replaced by the retry time once the first
    // attack finds nothing to strike.
    const int period = shaman->attackPeriodTimer.period;
    EXPECT_GE(period, 10000);
    EXPECT_LE(period, 20000);
    // The first attack is due attackTimeout plus one period after loading.
    StepFor(5000);
    EXPECT_FALSE(shaman->attackPeriodTimer.IsStopped());
    StepFor(period);
    EXPECT_EQ(shaman->attackPeriodTimer.period, Map::cEvilShaman::kRetryMs);
    // Three more retries pass, so the checks below cover repeated failures and not just the first
    // one.
    StepFor(3 * Map::cEvilShaman::kRetryMs);
    EXPECT_EQ(shaman->state, Map::cEvilShaman::kWaiting);
    EXPECT_NE(shaman->currentAnimation, 2);
    EXPECT_EQ(rod->state, Map::cEvilRod::kIdle);
    EXPECT_EQ(Played("EvilShamanStartAttack"), 0);
}

// The worker is sent to the shaman by an ordinary click and has to cross the radius of 100 on the
// way to his access point.
TEST_F(EvilShamanTest, AWorkerWithinHisRadiusFallsIllAndTheOrderIsCancelled) {
    AddBarn();
    Map::cPerson *worker = AddWorker();
    AddShaman();
    Map::cEvilRod *rod = AddRod("Rod1", 650, 300);
    LoadAll();
    recorder.Listen(hub, {97});
    ASSERT_TRUE(Click(shaman));
    float closest = 1e9f;
    ASSERT_TRUE(StepUntil([&] {
        if (worker->state != Map::kPersonIll) {
            // Overwritten at each check while the worker is still well, so it ends as the distance
            // at the last step before the illness.
            closest = mathDistanceI(worker->GetPositionInt(), shaman->GetPositionInt());
        }
        return worker->state == Map::kPersonIll;
    }));
    // Ill at the first step closer than the radius, never before.
    EXPECT_GE(closest, 100.0f);
    EXPECT_LT(mathDistanceI(worker->GetPositionInt(), shaman->GetPositionInt()), 100.0f);
    EXPECT_EQ(shaman->operation.state, kOpIdle);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{97});
    // The rods flare, without their effect.
    EXPECT_EQ(rod->state, Map::cEvilRod::kFlaring);
    // ActivateRods(true) is the other case, used in the next test; here the flare is for show.
    EXPECT_FALSE(rod->effectOnEnd);
    EXPECT_EQ(Played("EvilShamanStartAttack"), 1);
}

TEST_F(EvilShamanTest, FourDestroyedRodsDisableHimAndTheLastCountSaysSo) {
    AddBarn();
    AddWorker();
    AddShaman();
    const char *names[] = {"Rod1", "Rod2", "Rod3", "Rod4"};
    Map::cEvilRod *rods[4];
    for (int i = 0; i < 4; ++i) {
        // The rods stand at x = 500, 550, 600 and 650. The first one's place, 500 and 350, is
        // looked for again in event 89.
        rods[i] = AddRod(names[i], 500.0f + 50.0f * float(i), 350);
    }
    LoadAll();
    recorder.Listen(hub, {88, 89});

    // Another rod's name leaves a rod alone.
    SendRodHit(hub, "Rod9");
    EXPECT_EQ(rods[0]->state, Map::cEvilRod::kIdle);
    SendRodHit(hub, "Rod1");
    EXPECT_EQ(rods[0]->state, Map::cEvilRod::kDestroyed);
    // A rod being destroyed ignores the shaman's flare.
    shaman->ActivateRods(true);
    EXPECT_EQ(rods[0]->state, Map::cEvilRod::kDestroyed);
    EXPECT_EQ(rods[1]->state, Map::cEvilRod::kFlaring);
    // The id is saved while the rod exists, because the pointer must not be followed after the rod
    // has been removed.
    const int firstRod = rods[0]->id;
    StepFor(500);
    EXPECT_TRUE(Gone(firstRod));
    // The shaman counts the rod while its event 88 is being delivered.
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{89, 88}));
    EXPECT_EQ(recorder.events[0].x, 500);
    EXPECT_EQ(recorder.events[0].y, 350);
    EXPECT_EQ(recorder.events[0].value0, 0);
    EXPECT_EQ(shaman->rodsLeft, 3);

    // The three remaining rods are hit at the same moment and break side by side, so one wait a
    // step longer than 500 ms covers them all.
    for (int i = 1; i < 4; ++i) {
        SendRodHit(hub, names[i]);
    }
    StepFor(525);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{89, 88, 89, 88, 89, 88, 89, 88}));
    // The events come in pairs, so index 6 is the fourth 89. Its value0 is 1 for the last rod,
    // where the first rod's was 0.
    EXPECT_EQ(recorder.events[6].value0, 1);
    EXPECT_EQ(shaman->state, Map::cEvilShaman::kRodsGone);
    EXPECT_TRUE(shaman->IsDisabled());
    EXPECT_EQ(Played("EvilRodDestroyed"), 4);
    // No more attacks and no more orders.
    StepFor(30000);
    EXPECT_EQ(shaman->state, Map::cEvilShaman::kRodsGone);
    EXPECT_FALSE(Click(shaman));
}

TEST_F(EvilShamanTest, ASecondHitRestartsTheBreakAndAGoneRodHearsNoMore) {
    AddShaman();
    Map::cEvilRod *rod = AddRod("Rod1", 650, 300);
    const int rodId = rod->id;
    LoadAll();
    recorder.Listen(hub, {88});
    SendRodHit(hub, "Rod1");
    // Still inside the 500 ms break, so the second hit finds the rod breaking but present.
    StepFor(400);
    SendRodHit(hub, "Rod1");
    EXPECT_EQ(Played("EvilRodDestroyed"), 2);
    // The break runs its whole 500 ms again from the second hit.
    StepFor(475);
    EXPECT_TRUE(recorder.events.empty());
    Step();
    EXPECT_EQ(recorder.Ids(), std::vector<int>{88});
    Step();
    EXPECT_EQ(registry->FindById(rodId), nullptr);
    SendRodHit(hub, "Rod1");
    StepFor(1000);
    EXPECT_EQ(Played("EvilRodDestroyed"), 2);
    EXPECT_EQ(recorder.events.size(), 1u);
    // Two hits on one rod count once. The count goes from four to three although one rod was
    // placed, so it doesn't depend on how many rods stand in the level.
    EXPECT_EQ(shaman->rodsLeft, 3);
}

TEST_F(EvilShamanTest, EventNinetyPlaysTheDefeatEvenWithRodsLeft) {
    AddShaman();
    AddRod("Rod1", 650, 300);
    LoadAll();
    sEventData spell(90);
    hub.SendEvent(&spell);
    EXPECT_EQ(shaman->state, Map::cEvilShaman::kDefeated);
    EXPECT_EQ(shaman->currentAnimation, 3);
    EXPECT_EQ(Played("EvilShamanDefeated"), 1);
    StepFor(1000);
    // Held on its last frame.
    const sAnimInstance &defeat = shaman->GetAnimPlayer(3);
    EXPECT_TRUE(defeat.timer.IsPaused());
    // The defeat in slot 3 lasts 600 ms, so the timer is held at 590, just short of its end.
    EXPECT_EQ(defeat.timer.value, defeat.timer.period - 10);
    EXPECT_EQ(shaman->currentAnimation, 3);
}

class CrystalSlotTest : public EvilShamanTest {
protected:
    // The rod is linked by name, not by pointer, so a slot can name one that doesn't exist.
    // Filling costs 3 crystals and 500 ms of work, and slot 2 is the 700 ms lighting.
    Map::cCrystalSlot *AddSlot(const char *rod) {
        auto *slot = PlaceNamed<Map::cCrystalSlot>("cCrystalSlot", "Slot1", 300, 500);
        slot->rod.FromText(rod);
        slot->params.time[1] = 500;
        slot->params.cost[1][kCrystals] = 3;
        GiveAnim(slot, 0, 800, true);
        GiveAnim(slot, 2, 700, false);
        return slot;
    }
};

TEST_F(CrystalSlotTest, FilledSlotBreaksItsRodAndIgnoresFurtherClicks) {
    AddBarn();
    AddWorker();
    AddShaman();
    Map::cEvilRod *rod = AddRod("Rod2", 700, 300);
    Map::cCrystalSlot *slot = AddSlot("Rod2");
    LoadAll();
    recorder.Listen(hub, {87, 88, 89});
    store.counts[kCrystals] = 5;

    ASSERT_TRUE(Click(slot));
    // The price is taken at the click, before the worker arrives: 5 - 3 = 2.
    EXPECT_EQ(store.counts[kCrystals], 2);
    ASSERT_TRUE(StepUntil([&] { return slot->state == Map::cCrystalSlot::kActivating; }));
    EXPECT_TRUE(slot->IsDisabled());
    EXPECT_EQ(Played("CrystalSlotActivated"), 1);
    EXPECT_FALSE(Click(slot));
    ASSERT_TRUE(StepUntil([&] { return !recorder.events.empty(); }, 20000));
    const sEventData &hit = recorder.events[0];
    EXPECT_EQ(hit.id, 87);
    EXPECT_EQ(hit.tag, int32_t(HashString("Rod2")));
    EXPECT_EQ(hit.x, 300);
    EXPECT_EQ(hit.y, 500);
    EXPECT_EQ(rod->state, Map::cEvilRod::kDestroyed);
    // Covers the rod's 500 ms break, after which the shaman's count follows.
    StepFor(600);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{87, 89, 88}));
    EXPECT_EQ(shaman->rodsLeft, 3);
    EXPECT_EQ(slot->state, Map::cCrystalSlot::kHit);
}

TEST_F(CrystalSlotTest, ASlotWithoutItsRodStillPostsThreeSecondsAfterLighting) {
    for (const char *rod : {"NoSuchRod", ""}) {
        SCOPED_TRACE(rod);
        recorder.events.clear();
        Map::cCrystalSlot *slot = AddSlot(rod);
        // Loads just the new slot, as the one from the first pass is still in the level.
        slot->OnLoaded();
        recorder.Listen(hub, {87});
        // Called directly, so the lighting starts without a barn, a worker or crystals.
        slot->OnOperationComplete();
        // One step short of the 700 ms lighting.
        StepFor(675);
        EXPECT_EQ(slot->state, Map::cCrystalSlot::kActivating);
        // No spark flies: the hit is pending from the step the light ends.
        Step();
        EXPECT_EQ(slot->state, Map::cCrystalSlot::kHit);
        // With steps of 25 ms, the step that ended the light already counts towards the wait: 25 +
        // 2950 + 25 = 3000.
        StepFor(2950);
        EXPECT_TRUE(recorder.events.empty());
        Step();
        ASSERT_EQ(recorder.events.size(), 1u);
        EXPECT_EQ(recorder.events[0].tag, rod[0] == 0 ? 0 : int32_t(HashString(rod)));
        // The next pass subscribes the recorder anew, so this subscription is dropped first.
        hub.UnsubscribeAll(&recorder);
        StepFor(5000);
        EXPECT_EQ(recorder.events.size(), 1u);
    }
}

} // namespace
} // namespace finaletest
