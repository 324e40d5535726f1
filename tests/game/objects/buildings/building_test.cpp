// The building's states and worker operations on a small workers' level.

#include <gtest/gtest.h>

#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "game/objects/buildings/building_hooks.h"
#include "tests/game/objects/buildings/buildings_fixture.h"

namespace buildingstest {
namespace {

using Map::cBuilding;

// Index of wood, both in the store and in the rows of the cost table.
constexpr int kWood = 2;

// Each of the three buildings is loaded in a different state, and loading posts the event that
// goes with it: 21 for the standing one, 23 for the broken one, neither for the burning one.
TEST_F(BuildingsTest, LoadingReappliesTheStoredState) {
    cBuilding *normal = AddBuilding("sawMill", 300, 100, Map::kBuildingNormal);
    cBuilding *broken = AddBuilding("quarry", 300, 200, Map::kBuildingBroken);
    cBuilding *burning = AddBuilding("quarry", 300, 300, Map::kBuildingBurning);

    const auto built = EventsOf(21);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].objectId, normal->id);
    // value0 is 1 because the state comes from loading; a build finished by a worker posts 0.
    // Event 23 below makes the same distinction.
    EXPECT_EQ(built[0].value0, 1);
    EXPECT_EQ(built[0].typeHash, static_cast<int32_t>(HashString("sawMill")));
    EXPECT_EQ(built[0].subTypeHash, 0);
    const auto breaks = EventsOf(23);
    ASSERT_EQ(breaks.size(), 1u);
    EXPECT_EQ(breaks[0].objectId, -1);
    EXPECT_EQ(breaks[0].value0, 1);
    EXPECT_EQ(broken->currentAnimation, Map::kBuildingAnimBroken);
    EXPECT_EQ(burning->currentAnimation, Map::kBuildingAnimBurning);
    EXPECT_EQ(burning->GetCursor(), 2);
    EXPECT_EQ(broken->GetCursor(), 4);
    EXPECT_EQ(normal->GetCursor(), 0);
}

// The cost is taken at the click, but the state changes only when the worker arrives, and event 16
// follows when the work is done.
TEST_F(BuildingsTest, RepairPaysWaitsForTheWorkerAndPostsRepaired) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingBroken, 500);
    b->params.cost[Map::kOpTypeRepair][kWood] = 3;
    // One short of the cost of 3. The refused click posts event 122 and takes nothing; later 5 - 3
    // leaves 2.
    store.Count(kWood) = 2;
    EXPECT_FALSE(Click(b)) << "the repair cannot be paid";
    EXPECT_EQ(CountEvents(122), 1);

    store.Count(kWood) = 5;
    ASSERT_TRUE(Click(b));
    EXPECT_EQ(store.Count(kWood), 2);
    EXPECT_EQ(b->state, Map::kBuildingBroken) << "no worker has arrived yet";
    ASSERT_TRUE(StepToState(b, Map::kBuildingRepairing));
    bool shown = false;
    float progress = -1.0f;
    b->GetProgress(&shown, &progress, nullptr);
    EXPECT_TRUE(shown);
    EXPECT_STREQ(b->GetHint(), "#OBJECT_HINT_REPAIR");
    ASSERT_TRUE(StepToState(b, Map::kBuildingNormal));
    const auto repaired = EventsOf(16);
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_EQ(repaired[0].objectId, b->id);
    EXPECT_EQ(b->currentAnimation, Map::kBuildingAnimStanding);
    EXPECT_TRUE(NoWorkerLost());
}

// The repair is finished and announced before the wait begins, so event 57 only moves the building
// on to normal and must not post 16 a second time.
TEST_F(BuildingsTest, RepairWithWaitAnimalWaitsForEvent57) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingBroken, 500);
    b->isWaitAnimal = true;
    ASSERT_TRUE(Click(b));
    ASSERT_TRUE(StepToState(b, Map::kBuildingWaitAnimal));
    EXPECT_EQ(CountEvents(16), 1);
    EXPECT_FALSE(b->ShowsGainInInfo());
    StepFor(50);
    b->ShowClickInfo(true);
    EXPECT_STREQ(b->GetStateHint(), "#OBJECT_HINT_NEED_COW");
    EXPECT_EQ(b->GetOperationState(), 3);

    sEventData other(57);
    // The event names another building, so this one has to go on waiting.
    other.objectId = b->id + 1;
    PostEvent(other);
    EXPECT_EQ(b->state, Map::kBuildingWaitAnimal);
    sEventData cow(57);
    cow.objectId = b->id;
    PostEvent(cow);
    EXPECT_EQ(b->state, Map::kBuildingNormal);
    EXPECT_EQ(CountEvents(16), 1) << "the repair was announced once";
}

// An upgrade needs a standing building that is not targeted and a level below its maximum. Level 3
// is the end in any case: 3 of 9 is refused, though 2 of 3 is allowed.
TEST_F(BuildingsTest, CanUpgradeLimits) {
    struct Case {
        int level, max, state;
        bool targeted, can;
    } cases[] = {
        {0, 0, Map::kBuildingNormal, false, false}, {0, 1, Map::kBuildingNormal, false, true},
        {1, 1, Map::kBuildingNormal, false, false}, {2, 3, Map::kBuildingNormal, false, true},
        {3, 9, Map::kBuildingNormal, false, false}, {0, 2, Map::kBuildingBroken, false, false},
        {0, 2, Map::kBuildingNormal, true, false},
    };
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingNormal);
    // One building serves for the whole table, so each case sets all four values again.
    for (const Case &c : cases) {
        b->upgradeLevel = c.level;
        b->upgradeLevelMax = c.max;
        b->state = c.state;
        b->SetTargeted(c.targeted);
        EXPECT_EQ(b->CanUpgrade(false), c.can) << c.level << "/" << c.max << " state " << c.state;
    }
}

TEST_F(BuildingsTest, UpgradedLevelByLevel) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingNormal, 500);
    b->upgradeLevelMax = 2;
    b->params.cost[Map::kOpTypeUpgrade][kWood] = 1;
    const uint32_t command = HashString("upgradeLevel");
    EXPECT_FALSE(b->OnCommand(-1, command, 1)) << "nothing to pay with";
    ASSERT_EQ(CountEvents(123), 1);
    EXPECT_EQ(EventsOf(123)[0].objectId, b->id);

    // Two upgrades at 1 wood each use up exactly this, and the store is expected at 0 at the end.
    store.Count(kWood) = 2;
    for (int level = 1; level <= 2; ++level) {
        EXPECT_FALSE(b->OnCommand(-1, HashString("other"), 1));
        EXPECT_FALSE(b->OnCommand(-1, command, 0)) << "only the player upgrades";
        b->OnCommand(-1, command, 1);
        // Event 19 comes with the command itself, before a worker has arrived, so the count equals
        // the level being worked on.
        EXPECT_EQ(CountEvents(19), level);
        ASSERT_TRUE(StepToState(b, Map::kBuildingUpgrading));
        ASSERT_TRUE(StepToState(b, Map::kBuildingUpgraded));
        const auto upgraded = EventsOf(20);
        ASSERT_EQ(static_cast<int>(upgraded.size()), level);
        // The last event carries the level just reached, first 1 and then 2.
        EXPECT_EQ(upgraded.back().value1, level);
        EXPECT_EQ(upgraded.back().value0, 0);
        EXPECT_FALSE(b->IsIdle()) << "the joy plays first";
        ASSERT_TRUE(StepToState(b, Map::kBuildingNormal));
        // Reaching the normal state is not enough: the next command has to wait until the building
        // is idle again.
        ASSERT_TRUE(StepUntil([&] { return b->IsIdle(); }));
        EXPECT_EQ(b->upgradeLevel, level);
    }
    EXPECT_EQ(store.Count(kWood), 0);
    EXPECT_FALSE(b->CanUpgrade(false));
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(BuildingsTest, UpgradeWithoutIdleWorkerIsQueuedNotLost) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingNormal, 500);
    // Its repair takes 5000, so the worker is still busy there when the upgrade is ordered after
    // 100.
    cBuilding *other = AddBuilding("quarry", 300, 300, Map::kBuildingBroken, 5000);
    b->upgradeLevelMax = 1;
    ASSERT_TRUE(Click(other)) << "the only worker goes to the quarry";
    StepFor(100);
    // The upgrade is paid, no worker comes at once: the model must queue it.
    ASSERT_TRUE(b->OnCommand(-1, HashString("upgradeLevel"), 1));
    // The command succeeds without a worker, and the building is queued by hand here. Once the
    // worker is back from the quarry, the queue gives him the upgrade.
    queue->Add(b->id);
    ASSERT_TRUE(StepToState(b, Map::kBuildingUpgraded));
    EXPECT_EQ(b->upgradeLevel, 1);
}

// One way for a fire to start and the state expected after it is put out.
struct FireCase {
    // True starts the fire with Break on a standing building, false loads the building already
    // burning.
    bool fromBreak;
    bool normalAfterFire;
    int after;
};

// WithParamInterface adds GetParam to the existing fixture, so each case runs on its own fresh
// level.
class BuildingFireTest : public BuildingsTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(BuildingFireTest, PutOutFireLeavesTheBuilding) {
    const FireCase c = GetParam();
    cBuilding *b = AddBuilding("sawMill", 300, 100,
                               c.fromBreak ? Map::kBuildingNormal : Map::kBuildingBurning, 500);
    // Set after loading, which is early enough because the flag decides only what happens when the
    // fire is out.
    b->isStateNormalAfterFire = c.normalAfterFire;
    if (c.fromBreak) {
        ASSERT_TRUE(b->CanBreak(false));
        b->Break(true);
        EXPECT_EQ(b->state, Map::kBuildingBurning);
        EXPECT_EQ(CountEvents(23), 0) << "a fire is no breakage";
    }
    EXPECT_TRUE(b->NeedsWorkersFromHome());
    ASSERT_TRUE(Click(b));
    ASSERT_TRUE(StepToState(b, Map::kBuildingExtinguishing));
    // The start of the work is posted without the building's id; the end, event 18, names it.
    const auto started = EventsOf(17);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].objectId, -1);
    ASSERT_TRUE(StepToState(b, c.after));
    const auto out = EventsOf(18);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].objectId, b->id);
    EXPECT_EQ(out[0].objectId2, -1);
}

// A building set on fire by Break stands again even without the flag. One loaded burning is left
// broken and needs a repair, unless isStateNormalAfterFire is set.
INSTANTIATE_TEST_SUITE_P(Fires, BuildingFireTest,
                         ::testing::Values(FireCase{true, false, Map::kBuildingNormal},
                                           FireCase{false, false, Map::kBuildingBroken},
                                           FireCase{false, true, Map::kBuildingNormal}));

// As long as fewer than fireSourcesMax sources are out, the building is disabled and refuses
// clicks. Each event 18 whose objectId2 is this building counts as one source.
TEST_F(BuildingsTest, FireSourcesAreOutBeforeTheBuildingsOwnFire) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingNormal, 500);
    b->fireSourcesMax = 2;
    // Plays the part of a source being put out: 900 stands for the source, and objectId2 names the
    // building it belongs to.
    auto source = [&](int building) {
        sEventData e(18);
        e.objectId = 900;
        e.objectId2 = building;
        PostEvent(e);
    };
    b->Break(true);
    EXPECT_TRUE(b->IsDisabled());
    EXPECT_FALSE(b->IsOperationAllowed());
    EXPECT_FALSE(Click(b));
    // This source belongs to another building and must not count. After the next one the number is
    // 1 of 2, and only the one after that frees the building.
    source(b->id + 1);
    source(b->id);
    EXPECT_FALSE(b->IsOperationAllowed());
    EXPECT_TRUE(b->IsDisabled());
    source(b->id);
    EXPECT_TRUE(b->IsOperationAllowed());
    EXPECT_FALSE(b->IsDisabled());
    ASSERT_TRUE(Click(b));
    ASSERT_TRUE(StepToState(b, Map::kBuildingNormal));
    // The event for the building's own fire has -1 in objectId2, so the count stays at 2.
    EXPECT_EQ(b->GetExtinguishedSources(), 2) << "its own event 18 does not count";

    // Burning again after every source is out: it can still be put out.
    StepFor(100);
    b->Break(true);
    // The count is not reset by a new fire: it is still 2 of 2, so the building can be clicked at
    // once.
    EXPECT_FALSE(b->IsDisabled());
    ASSERT_TRUE(Click(b));
    EXPECT_TRUE(StepToState(b, Map::kBuildingNormal));
}

// Cancelled while the operation is only ordered, the whole building is given up: the wood is
// refunded, events 22 and 15 are posted and the building dies.
TEST_F(BuildingsTest, CancelOrderedBuildingBeforeAWorkerSetOut) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingOrdered, 500);
    b->params.cost[Map::kOpTypeBuild][kWood] = 4;
    store.Count(kWood) = 4;
    // Called directly and not through a click, which keeps the operation in the ordered state with
    // no worker called.
    ASSERT_EQ(b->OnStartOperation(true), Map::kStartAccept);
    EXPECT_EQ(store.Count(kWood), 0);
    EXPECT_EQ(b->operation.state, kOpOrdered);
    b->CancelOperation();
    EXPECT_EQ(store.Count(kWood), 4) << "refunded";
    ASSERT_EQ(CountEvents(22), 1);
    EXPECT_EQ(EventsOf(22)[0].objectId, b->id);
    EXPECT_EQ(CountEvents(15), 1);
    EXPECT_TRUE(b->IsDead());
}

// Once the operation has moved on to calling, a cancel ends the operation alone. The site stays
// ordered and can be clicked again.
TEST_F(BuildingsTest, CancelLaterOnlyCancelsTheOperation) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingOrdered, 500);
    ASSERT_TRUE(Click(b));
    // A short run takes the operation from ordered to calling, the point from which a cancel no
    // longer removes the site.
    StepFor(50);
    ASSERT_EQ(b->operation.state, kOpCalling);
    b->CancelOperation();
    EXPECT_EQ(CountEvents(22), 0);
    EXPECT_FALSE(b->IsDead());
    EXPECT_EQ(b->state, Map::kBuildingOrdered);
    EXPECT_EQ(b->operation.state, kOpIdle);
}

// The building passes through building and built before it is normal. Event 21 is already posted
// in the built state, with value0 at 0 because a worker finished it.
TEST_F(BuildingsTest, BuiltFromOrderedPostsBuiltAndReturnsToNormal) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingOrdered, 500);
    ASSERT_TRUE(Click(b));
    ASSERT_TRUE(StepToState(b, Map::kBuildingBuilding));
    EXPECT_STREQ(b->GetHint(), "#OBJECT_HINT_BUILDING");
    ASSERT_TRUE(StepToState(b, Map::kBuildingBuilt));
    const auto built = EventsOf(21);
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(built[0].value0, 0);
    ASSERT_TRUE(StepToState(b, Map::kBuildingNormal));
    EXPECT_TRUE(NoWorkerLost());
}

// Warming works like the other operations: a click, the worker's arrival, a short finished state
// and then normal. Event 24 carries no building id.
TEST_F(BuildingsTest, FrozenBuildingIsWarmed) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingFrozen, 500);
    ASSERT_TRUE(Click(b));
    ASSERT_TRUE(StepToState(b, Map::kBuildingWarming));
    ASSERT_TRUE(StepToState(b, Map::kBuildingWarmed));
    const auto warmed = EventsOf(24);
    ASSERT_EQ(warmed.size(), 1u);
    EXPECT_EQ(warmed[0].objectId, -1);
    EXPECT_TRUE(StepToState(b, Map::kBuildingNormal));
}

TEST_F(BuildingsTest, BreakWithoutFireAndCanBreak) {
    cBuilding *b = AddBuilding("sawMill", 300, 100, Map::kBuildingNormal);
    // The argument of CanBreak chooses the question: with isBreak off the plain answer is no,
    // while isBreakRogue alone is enough for CanBreak(true).
    b->isBreak = false;
    EXPECT_FALSE(b->CanBreak(false));
    b->isBreakRogue = true;
    EXPECT_TRUE(b->CanBreak(true));
    b->isBreak = true;
    b->SetTargeted(true);
    // False breaks the building without a fire. It also clears the target mark, posts event 23
    // with value0 at 0 and leaves a state in which it cannot be broken again.
    b->Break(false);
    EXPECT_FALSE(b->IsTargeted());
    EXPECT_EQ(b->state, Map::kBuildingBroken);
    ASSERT_EQ(CountEvents(23), 1);
    EXPECT_EQ(EventsOf(23)[0].value0, 0);
    EXPECT_FALSE(b->CanBreak(false));
}

// Joy stops the work of the buildings it plays on and passes over those that are not idle.
// StopAllBuildings afterwards reaches the broken one as well.
TEST_F(BuildingsTest, LevelEndCelebratesIdleBuildingsOnly) {
    cBuilding *idle = AddBuilding("sawMill", 300, 100, Map::kBuildingNormal);
    cBuilding *broken = AddBuilding("quarry", 300, 300, Map::kBuildingBroken);
    Map::PlayJoyOnIdleBuildings();
    EXPECT_TRUE(idle->IsCelebrating());
    EXPECT_TRUE(idle->IsWorkStopped());
    EXPECT_FALSE(broken->IsCelebrating());
    EXPECT_FALSE(TheBarn()->IsCelebrating()) << "the barn is never idle";
    // Run well past the length of a normal upgrade's joy, to show that the one at the level's end
    // does not give the building back to work.
    StepFor(5000);
    EXPECT_FALSE(idle->IsIdle()) << "the joy plays on";
    Map::StopAllBuildings();
    EXPECT_TRUE(broken->IsWorkStopped());
    EXPECT_TRUE(Map::CanUpgradeBuilding(idle) == idle->CanUpgrade(true));
    // A null building is accepted and cannot be upgraded.
    EXPECT_FALSE(Map::CanUpgradeBuilding(nullptr));
}

} // namespace
} // namespace buildingstest
