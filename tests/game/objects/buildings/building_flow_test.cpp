// A small level where a building is bought on its place, built, upgraded,
// produces, its goods are carried home, and it burns: the whole run is
// compared with a golden game log (QV_UPDATE_REFERENCES=1 rewrites it).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/core/game_clock.h"
#include "game/core/game_log.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/bonuses.h"
#include "game/level/level_balance.h"
#include "game/level/level_context.h"
#include "game/level/level_parts.h"
#include "game/level/level_setup.h"
#include "game/objects/buildings/building_place.h"
#include "game/objects/buildings/resource_building.h"
#include "tests/game/objects/buildings/buildings_fixture.h"
#include "tests/support/test_support.h"

namespace buildingstest {
namespace {

using Map::cBuilding;

// Index of wood in the store and in the cost tables. It is the resource the ini texts below call
// Wood, since a harvest of the mill raises this count.
constexpr int kWood = 2;

// Adds the steps of a building's life to the shared fixture: SawMill describes what may be built,
// AddPlace puts a place offering it on the map, and Harvest drives one round from the spawned
// bonus to the stock.
class BuildingFlow : public BuildingsTest {
protected:
    void SetUp() override {
        BuildingsTest::SetUp();
        leveltest::WriteIni(Map::kPlaceIni, "[Place]\n");
        // The deltas shift the bonus away from the mill: 300 + 40 and 200 + 30 give the 340, 230
        // that Harvest expects. The school section is there for BuildBuildingRefusals, where an
        // object is made that is not of a building class.
        leveltest::WriteIni(Map::kBuildingsIni, "[sawMill]\ntype=building\nsubType=sawMill\n"
                                                "resource=Wood\nresourceDeltaX=40\n"
                                                "resourceDeltaY=30\nisBreak=1\n"
                                                "[barn]\ntype=building\nsubType=barn\n"
                                                "[school]\ntype=building\nsubType=school\n");
        leveltest::WriteIni(Map::kBonusesIni, "[Wood]\ntype=bonus\nsubType=resource\n"
                                              "resource=Wood\nPerson_Get_Resource_Time=300\n");
        // Event 119 is counted by the supply test, which starts listening to 37 on its own.
        recorder.Listen(hub, {38, 41, 119});
    }

    // Name, position, support point and option are set before the place enters the registry, is
    // registered for events and last gets OnLoaded. More options may be pushed through the
    // returned pointer before the place is used. The pointer must not be kept past the completion
    // of the building, because the place then leaves the registry.
    Map::cBuildingPlace *AddPlace(float x, float y, const Map::sBuildingOption &option) {
        auto *place = static_cast<Map::cBuildingPlace *>(factory->Create("buildingPlace", ""));
        place->SetName("plot");
        place->SetPosition(sPointF{x, y});
        place->SetSupportPoint(0, sPoint{0, 20});
        place->options.PushBack(option);
        registry->AddObject(place);
        factory->RegisterEvents(place);
        place->OnLoaded();
        return place;
    }

    // The numbers here are what the tests calculate with, so a change to a cost, an amount or a
    // period also changes their expected values.
    static Map::sBuildingOption SawMill() {
        Map::sBuildingOption o;
        o.id.FromText("sawMill");
        // The same time for each kind of operation, so building, upgrading and putting out a fire
        // each take 400.
        for (int type = 0; type < kOperationTypes; ++type) {
            o.params.time[type] = 400;
        }
        // Taken from the store when the build is ordered: with 10 wood in stock, 6 are left.
        o.params.cost[Map::kOpTypeBuild][kWood] = 4;
        o.params.cost[Map::kOpTypeUpgrade][kWood] = 1;
        o.upgradeLevelMax = 1;
        // Amounts are indexed by upgrade level: the mill yields 2 at level 0 and 3 at level 1, the
        // highest level this option allows.
        o.levelAmounts.amounts[0] = 2;
        o.levelAmounts.amounts[1] = 3;
        // The new mill takes this value as the period of its production timer.
        o.placeResourcePeriod1 = 3000;
        o.placeResourcePeriod2 = 100000;
        o.canBeBroken = true;
        return o;
    }

    // Gives null when the id is no longer in the registry or belongs to something other than a
    // bonus. A mill with no bonus lying about holds -1.
    Map::cBonus *SpawnedBonus(Map::cResourceBuilding *mill) {
        return dynamic_cast<Map::cBonus *>(registry->FindById(mill->spawnedBonusId));
    }

    // Waits for the next bonus and has a worker carry it home.
    void Harvest(Map::cResourceBuilding *mill, int expectedAmount) {
        // An ASSERT that fails in here only returns from Harvest. The failure is recorded, but the
        // calling test goes on with its next line.
        ASSERT_TRUE(Until([&] { return mill->spawnedBonusId != -1; }));
        Map::cBonus *bonus = SpawnedBonus(mill);
        ASSERT_NE(bonus, nullptr);
        EXPECT_EQ(bonus->sourceId, mill->id);
        EXPECT_EQ(bonus->resource.amount, expectedAmount);
        // These coordinates hold only for a mill at 300, 200 with the deltas from SetUp, so a
        // place used with Harvest has to stand there.
        const sPoint at = bonus->GetPositionInt();
        EXPECT_EQ(at.x, 340);
        EXPECT_EQ(at.y, 230);
        // Fails only when both hold at once: the mill is idle and its production timer runs. While
        // a bonus waits, either the mill is busy or the timer is stopped.
        EXPECT_FALSE(mill->IsIdle() && !mill->productionTimer.IsStopped());
        // Read before the click, so the check is on the gain and works for any stock left over
        // from earlier steps.
        const int before = store.Count(kWood);
        ASSERT_TRUE(Click(bonus));
        // The stock and the mill's bonus id are waited for separately, so the two need not change
        // in the same step. Only after the id is back at -1 is the timer expected to run again.
        ASSERT_TRUE(Until([&] { return store.Count(kWood) == before + expectedAmount; }));
        ASSERT_TRUE(Until([&] { return mill->spawnedBonusId == -1; }));
        EXPECT_FALSE(mill->productionTimer.IsStopped()) << "production goes on";
    }
};

TEST_F(BuildingFlow, BuiltOnItsPlaceProducesIsUpgradedAndBurns) {
    OpenLog("buildings_flow.log");
    EnableLog();
    SetTestSwitch(Game_Log_On_Playback, 1);
    // The fixed seed repeats the same random draws in each run, and the comparison with a stored
    // log depends on that.
    Random::Init(1234);
    store.Count(kWood) = 10;
    Map::cBuildingPlace *place = AddPlace(300, 200, SawMill());
    // Kept because the place is gone once the mill stands. From then on it can only be looked up
    // by id, not through the pointer.
    const int placeId = place->id;

    // The buy action: the place builds, the build is paid and queued.
    const int millId = place->BuildBuilding(HashString("sawMill"));
    ASSERT_NE(millId, -1);
    // BuildBuilding pays and orders the build but leaves the queueing to its caller, who gets the
    // id for this purpose.
    queue->Add(millId);
    auto *mill = dynamic_cast<Map::cResourceBuilding *>(registry->FindById(millId));
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(store.Count(kWood), 6);
    // The place is hidden, not removed, as long as the mill is unfinished, so that a cancelled
    // order can bring it back.
    EXPECT_TRUE(place->IsHidden());
    EXPECT_EQ(mill->state, Map::kBuildingOrdered);
    EXPECT_EQ(mill->productionTimer.period, 3000);
    EXPECT_TRUE(mill->isBreak);
    EXPECT_EQ(std::strncmp(mill->name.c_str(), "sawMill", 7), 0);
    // The seven letters of sawMill and fifteen digits make 22 characters. Only the first seven can
    // be compared with a fixed text.
    EXPECT_EQ(mill->name.Length(), 7 + 15) << "renamed with fifteen digits";

    ASSERT_TRUE(StepToState(mill, Map::kBuildingNormal));
    EXPECT_EQ(registry->FindById(placeId), nullptr) << "the place goes once its building stands";
    EXPECT_EQ(mill->currentAmount, 2);

    Harvest(mill, 2);

    // Upgraded between two harvests: it produces more.
    ASSERT_TRUE(Until([&] { return mill->operation.state == kOpIdle && mill->CanUpgrade(true); }));
    // The last argument, 1, marks a command of the player. With 0 the building ignores the
    // upgrade.
    mill->OnCommand(-1, HashString("upgradeLevel"), 1);
    ASSERT_TRUE(StepToState(mill, Map::kBuildingUpgraded));
    ASSERT_TRUE(StepToState(mill, Map::kBuildingNormal));
    EXPECT_EQ(mill->upgradeLevel, 1);
    // Level 1 now selects the second entry of the option's amounts, 3 instead of 2, and the next
    // harvest has to bring exactly that.
    EXPECT_EQ(mill->currentAmount, 3);
    Harvest(mill, 3);

    // Thunder sets it on fire; put out, it stands again and goes on.
    ASSERT_TRUE(Until([&] { return mill->CanBreak(false); }));
    // True means a fire, so the mill burns and does not become broken. A fire started this way
    // leads back to the normal state once it is put out, without a repair in between.
    mill->Break(true);
    ASSERT_TRUE(Click(mill));
    ASSERT_TRUE(StepToState(mill, Map::kBuildingNormal));
    Harvest(mill, 3);
    EXPECT_TRUE(NoWorkerLost());
    // The log is closed before it is read back below, and the playback switch returns to 0 for the
    // tests that follow.
    CloseLog();
    SetTestSwitch(Game_Log_On_Playback, 0);

    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("buildings_flow.log", &log));
    const std::string golden =
        qvtest::SourcePath("tests/game/objects/buildings/ref/build_produce_burn.log");
    const char *update = std::getenv("QV_UPDATE_REFERENCES");
    // Only the exact value 1 rewrites the golden file; with the variable unset or set to something
    // else it is just read. After a rewrite the new file is read again, so such a run compares the
    // log with itself.
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        ASSERT_TRUE(qvtest::WriteFile(golden, log));
    }
    std::string expected;
    ASSERT_TRUE(qvtest::ReadFile(golden, &expected)) << golden;
    EXPECT_EQ(log, expected);
}

// The mill is ordered but not queued, so no worker has set out when the order is cancelled. The 4
// wood come back, 6 + 4 = 10, the mill dies, and the place is visible, enabled and without a built
// id again.
TEST_F(BuildingFlow, PlaceComesBackWhenTheOrderIsCancelled) {
    store.Count(kWood) = 10;
    Map::cBuildingPlace *place = AddPlace(300, 200, SawMill());
    const int millId = place->BuildBuilding(HashString("sawMill"));
    ASSERT_NE(millId, -1);
    auto *mill = static_cast<Map::cBuilding *>(registry->FindById(millId));
    mill->CancelOperation();
    EXPECT_EQ(store.Count(kWood), 10);
    EXPECT_FALSE(place->IsHidden());
    EXPECT_FALSE(place->IsDisabled());
    EXPECT_EQ(place->GetBuiltId(), -1);
    EXPECT_TRUE(mill->IsDead());
}

// A result of -1 does not mean that nothing was made. With 3 wood against a cost of 4 the site
// still appears on the map, and its id has to be taken from GetBuiltId.
TEST_F(BuildingFlow, BuyingWhatCannotBeOrderedLeavesAnUnpaidSite) {
    store.Count(kWood) = 3;
    Map::cBuildingPlace *place = AddPlace(300, 200, SawMill());
    EXPECT_EQ(place->BuildBuilding(HashString("sawMill")), -1) << "nothing to queue";
    const int millId = place->GetBuiltId();
    auto *mill = static_cast<Map::cBuilding *>(registry->FindById(millId));
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(mill->operation.state, kOpIdle) << "not ordered, not paid";
    EXPECT_EQ(mill->state, Map::kBuildingOrdered);
    // Five times the build time of 400, enough for the mill to be finished if a worker had taken
    // it up.
    StepFor(2000);
    EXPECT_EQ(mill->state, Map::kBuildingOrdered) << "no worker builds an unpaid site";
    // With the wood at hand a click on the site orders and pays the build.
    store.Count(kWood) = 10;
    ASSERT_TRUE(Click(mill));
    EXPECT_EQ(store.Count(kWood), 6);
    EXPECT_TRUE(StepToState(mill, Map::kBuildingNormal));
}

// Both refusals return -1, but they differ in what they leave behind. An unknown name still hides
// and disables the place, and a name that leads to the wrong class also leaves an object in the
// registry.
TEST_F(BuildingFlow, BuildBuildingRefusals) {
    Map::cBuildingPlace *place = AddPlace(300, 200, SawMill());
    EXPECT_EQ(place->BuildBuilding(HashString("castle")), -1) << "not a building name";
    EXPECT_TRUE(place->IsHidden());
    EXPECT_TRUE(place->IsDisabled());
    // Counted after the first refusal, so the one extra object comes from the school alone.
    const int before = registry->GetCount();
    EXPECT_EQ(place->BuildBuilding(HashString("school")), -1) << "makes no building class";
    EXPECT_EQ(registry->GetCount(), before + 1) << "the object made stays on the map";
}

// An option that starts at level 2 raises the new barn through levels 1 and 2 at once. Each level
// brings one worker and posts its own event 20, while the barn itself is not yet announced as
// built.
TEST_F(BuildingFlow, BarnOptionWithUpgradesBringsWorkers) {
    Map::sBuildingOption o;
    o.id.FromText("BARN"); // matched ignoring case
    o.upgradeLevel = 2;
    o.upgradeLevelMax = 3;
    Map::cBuildingPlace *place = AddPlace(500, 200, o);
    const int workers = controller->GetWorkerCount();
    const int id = place->BuildBuilding(HashString("barn"));
    ASSERT_NE(id, -1);
    EXPECT_EQ(controller->GetWorkerCount(), workers + 2);
    const auto upgraded = EventsOf(20);
    ASSERT_EQ(upgraded.size(), 2u);
    // A level given by the option is posted with value0 at 1, an upgrade done by a worker with 0.
    // value1 carries the level reached.
    EXPECT_EQ(upgraded[0].value0, 1);
    EXPECT_EQ(upgraded[0].value1, 1);
    EXPECT_EQ(upgraded[1].value1, 2);
    EXPECT_EQ(CountEvents(21), 0) << "built only at completion";
}

// With 3 wood the mill cannot be paid, yet the menu is asked for all the same. OnClick returns
// false even so, and the request shows only as event 125 with the place's id.
TEST_F(BuildingFlow, ClickOnThePlaceAsksForTheBuildMenu) {
    Map::cBuildingPlace *place = AddPlace(300, 200, SawMill());
    store.Count(kWood) = 3;
    EXPECT_FALSE(place->OnClick(true));
    const auto menu = EventsOf(125);
    ASSERT_EQ(menu.size(), 1u);
    EXPECT_EQ(menu[0].objectId, place->id);
}

// The mill is made by the factory directly, without a place, so the test itself does what
// AddBuilding or AddPlace does elsewhere: id, settings, registry, events and then OnLoaded.
TEST_F(BuildingFlow, SupplyIsOrderedAndCarriedIn) {
    auto *mill = static_cast<Map::cResourceBuilding *>(factory->Create("building", "sawMill"));
    mill->id = nextTestId++;
    mill->SetPosition(sPointF{300, 200});
    mill->SetSupportPoint(0, sPoint{0, 20});
    mill->resource = kWood;
    mill->levelAmounts.amounts[0] = 1;
    // Far longer than the supply period of 500, so the supply runs out before anything is
    // produced.
    mill->productionTimer.period = 100000;
    mill->supplyTimer.period = 500;
    mill->params.cost[Map::kOpTypeSupply][1] = 2; // Water
    mill->params.time[Map::kOpTypeSupply] = 300;
    // Set before OnLoaded, which applies the stored state. The mill counts as standing and needs
    // no build.
    mill->state = Map::kBuildingNormal;
    registry->AddObject(mill);
    mill->SubscribeEvents(&hub);
    mill->OnLoaded();
    recorder.Listen(hub, {37});
    ASSERT_TRUE(Until([&] { return mill->productionState == Map::kWaitingForSupply; }));
    EXPECT_EQ(CountEvents(37), 1);
    EXPECT_TRUE(mill->productionTimer.IsPaused());
    EXPECT_FALSE(mill->CanUpgrade(false)) << "no upgrade while waiting for supply";
    EXPECT_FALSE(Click(mill)) << "the water cannot be paid";
    // Exactly the cost of one supply, so the store is at 0 after the click has paid for it.
    store.Count(1) = 2;
    ASSERT_TRUE(Click(mill));
    EXPECT_EQ(mill->productionState, Map::kSupplyOrdered);
    // The worker is called to bring water; production resumes only when he has delivered it and
    // the work is done.
    EXPECT_EQ(mill->operation.callKind, Map::kActMoveWithWater);
    ASSERT_TRUE(Until([&] { return mill->productionState == Map::kProducing; }));
    EXPECT_EQ(CountEvents(119), 1);
    EXPECT_EQ(store.Count(1), 0);
    EXPECT_FALSE(mill->productionTimer.IsPaused());
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(BuildingFlow, AProducerUpgradedToItsTopLevelSpawnsItsTopAmount) {
    // The build takes 4 and three upgrades take 1 each, 7 in all, so lack of wood cannot hold up
    // the run.
    store.Count(kWood) = 20;
    Map::sBuildingOption option = SawMill();
    option.upgradeLevelMax = 3;
    // Each level has its own amount, so a mill that kept the amount of the level before would be
    // noticed.
    const int amounts[] = {2, 3, 5, 8};
    for (int level = 0; level <= 3; ++level) {
        option.levelAmounts.amounts[level] = amounts[level];
    }
    Map::cBuildingPlace *place = AddPlace(300, 200, option);
    const int millId = place->BuildBuilding(HashString("sawMill"));
    ASSERT_NE(millId, -1);
    queue->Add(millId);
    auto *mill = dynamic_cast<Map::cResourceBuilding *>(registry->FindById(millId));
    ASSERT_NE(mill, nullptr);
    ASSERT_TRUE(StepToState(mill, Map::kBuildingNormal));
    EXPECT_EQ(mill->currentAmount, amounts[0]);
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        // The mill also has to be free of other work before the command, as an upgrade is itself
        // an operation.
        ASSERT_TRUE(
            Until([&] { return mill->operation.state == kOpIdle && mill->CanUpgrade(true); }));
        mill->OnCommand(-1, HashString("upgradeLevel"), 1);
        ASSERT_TRUE(StepToState(mill, Map::kBuildingUpgraded));
        ASSERT_TRUE(StepToState(mill, Map::kBuildingNormal));
        EXPECT_EQ(mill->upgradeLevel, level);
        EXPECT_EQ(mill->currentAmount, amounts[level]);
    }
    EXPECT_FALSE(mill->CanUpgrade(false)) << "three is the top level";
    Harvest(mill, amounts[3]);
}

// A click on a place weighs every option against the level's [Buildings]
// count: the option is spent once the level holds that many buildings of its
// kind (those being built count, the dead ones do not).
TEST_F(BuildingFlow, APlaceRefusesOneBuildingMoreThanTheLevelAllows) {
    leveltest::WriteIni("balance.ini", "[Main]\ntBonusTime3=1000\n[Buildings]\nsawMill=2\n");
    // The level's shared parts, the balance among them, for this test only.
    struct sGameData {
        // Set up and released with the scope: a failing ASSERT leaves the test early, and the
        // destructor still releases the shared parts.
        sGameData() { SetupGame(1); }
        ~sGameData() { ReleaseGameData(); }
    } gameData;
    ASSERT_NE(Game::GetLevelBalance(), nullptr);
    LoadBalance(*Game::GetLevelBalance(), "balance.ini");
    ASSERT_EQ(Game::GetLevelBalance()->GetBuildingLimit("sawMill"), 2);
    // A copy of the mill's option under a name that has no line in [Buildings].
    Map::sBuildingOption unlisted = SawMill();
    unlisted.id.FromText("quarry");
    Map::cBuildingPlace *place = AddPlace(300, 200, SawMill());
    place->options.PushBack(unlisted);
    // standing is the total wanted on the map, dead the number added and killed in that case. The
    // second case holds one living and three dead mills: counting the dead would give 4 and pass
    // the limit of 2, so it must still be allowed.
    const struct {
        int standing;
        int dead;
        bool reached;
    } cases[] = {{0, 0, false}, {1, 3, false}, {2, 0, true}, {3, 0, true}};
    float x = 500.0f;
    int standing = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.standing << " standing, " << c.dead << " dead");
        // The counter and x live outside the loop over the cases, so buildings stay on the map and
        // only the missing ones are added, each 60 further right.
        for (; standing < c.standing; ++standing, x += 60.0f) {
            // The first one is left in the ordered state to show that an unfinished building
            // counts towards the limit.
            AddBuilding("sawMill", x, 500,
                        standing == 0 ? Map::kBuildingOrdered : Map::kBuildingNormal);
        }
        for (int i = 0; i < c.dead; ++i, x += 60.0f) {
            AddBuilding("sawMill", x, 500, Map::kBuildingNormal)->Kill();
        }
        // The click brings limitReached up to date, so the flags are read only after it.
        place->OnClick(true);
        EXPECT_EQ(place->options[0].limitReached, c.reached);
        EXPECT_TRUE(place->options[1].limitReached) << "a kind the balance does not list";
    }
}

} // namespace
} // namespace buildingstest
