/*
 * Drives the level's controllers for sounds, the end sequence, snow drifts, score bonuses and
 * thunder by hand. Events go straight into OnEvent and time passes in Update calls of 25 ms, so
 * the number of calls times 25 gives the elapsed time. Results are read from getters, from the
 * objects that appear in the registry, or from callbacks that record what was asked for. The
 * fixtures set up a whole level first, because the controllers work on its current registry, model
 * and hooks. Most tests use a controller of their own instead of the level's.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/level_controllers.h"
#include "game/level/level_model.h"
#include "tests/game/level/level_model_fixtures.h"
#include "tests/game/level/workers_fixture.h"

namespace {

// Global because the sound callback is a plain function with no object to keep state in. It has to
// be cleared wherever a test starts counting anew.
std::vector<std::string> gPlayed;

// Records "LevelStart" for a sound without a position and "PutOutFire at 40" for one at x 40, so
// one string checks both name and place. The last argument is ignored.
void RecordSound(const char *name, int x, float) {
    gPlayed.push_back(std::string(name) +
                      (x == Map::kNoSoundPosition ? "" : " at " + std::to_string(x)));
}

class LevelSounds : public leveltest::LevelModelTest {
protected:
    void SetUp() override {
        LevelModelTest::SetUp();
        gPlayed.clear();
        // Installed after the base set-up, so sounds played while the level is being built do not
        // reach the list.
        Map::SetPlayLevelSound(RecordSound);
    }
    void TearDown() override {
        // The recorder is taken out before the level is torn down, so nothing can call it during
        // the release.
        Map::SetPlayLevelSound(nullptr);
        LevelModelTest::TearDown();
    }
};

TEST_F(LevelSounds, EventsPlayTheirSounds) {
    struct sCase {
        int id;
        int value0;
        const char *sound; // null: silent
    };
    // For some ids value0 decides: 20 sounds only with 0, 104 only with 1. The meteor start is
    // heard at x2 (90), the other placed sounds at x (40).
    const sCase cases[] = {
        {2, 0, "TaskCompleted"},
        {115, 0, "TaskCompleted"},
        {6, 0, "AllTasksCompleted"},
        {8, 0, "LevelClock"},
        {9, 0, "GameOver"},
        {17, 0, "PutOutFire at 40"},
        {20, 0, "ObjectUpgraded at 40"},
        {20, 1, nullptr},
        {23, 1, nullptr},
        {49, 0, "MeteorStart at 90"},
        {104, 0, nullptr},
        {104, 1, "WorkerOut at 40"},
        {107, 0, "LevelStart"},
        {113, 0, "PickBonus at 40"},
        {116, 0, "ShopBuild"},
        {16, 0, nullptr},
    };
    Game::cSoundsController *sounds = Game::GetSoundsController();
    ASSERT_NE(sounds, nullptr);
    for (const sCase &c : cases) {
        gPlayed.clear();
        sEventData e(c.id);
        e.x = 40;
        e.x2 = 90;
        e.value0 = c.value0;
        sounds->OnEvent(&e);
        // The whole list is compared, so an extra sound fails a case just as a missing one does.
        const std::vector<std::string> expected =
            c.sound != nullptr ? std::vector<std::string>{c.sound} : std::vector<std::string>{};
        EXPECT_EQ(gPlayed, expected) << "event " << c.id << " value " << c.value0;
    }
    gPlayed.clear();
    // A meteor hit with value0 1 plays two sounds in a fixed order, which the one-sound table
    // above cannot express.
    sEventData hit(50);
    hit.x = 7;
    hit.value0 = 1;
    sounds->OnEvent(&hit);
    EXPECT_EQ(gPlayed, (std::vector<std::string>{"MeteorHit at 7", "BuildingFire at 7"}));
}

TEST_F(LevelSounds, AmbientSoundsPlayAtTheirPeriods) {
    leveltest::WriteLevelFile("amb.ini", "[Birds]\nsound=birds\nperiodMin=100\nperiodMax=100\n"
                                         "[Wind]\nsound=wind\n");
    Game::cSoundsController sounds;
    sounds.LoadAmbientSounds("amb.ini");
    ASSERT_EQ(sounds.GetAmbientCount(), 2);
    EXPECT_STREQ(sounds.GetAmbient(0).section.text, "Birds");
    // 8 updates of 25 ms make 200 ms, so a period of 100 ms expires twice.
    for (int i = 0; i < 8; ++i) {
        sounds.Update(25);
    }
    int birds = 0;
    int wind = 0;
    for (const std::string &s : gPlayed) {
        // The comparison adds 0 or 1. It matches the bare name, so an ambient sound recorded with
        // a position would not be counted.
        birds += s == "birds";
        wind += s == "wind";
    }
    EXPECT_EQ(birds, 2); // every 100 ms
    EXPECT_EQ(wind, 8);  // both periods 0: every tick
}

TEST_F(LevelSounds, AllTasksControllerWaitsForTheCaveExit) {
    // The cave exit exists: the sequence is done when every worker is inside
    // it, or after 20000 ms; without workers that is at once.
    Map::cObject *exit = Add("simple", "caveExit", 500.0f, 500.0f);
    exit->SetName("CaveExit");
    Game::cAllTaskCompletedController controller;
    sEventData cave(78);
    // The event selects the mode and duration; Begin then starts the sequence, so the event has to
    // come first.
    controller.OnEvent(&cave);
    EXPECT_EQ(controller.GetMode(), Game::kEndCaveExit);
    EXPECT_EQ(controller.GetDuration(), 5000);
    controller.Begin();
    EXPECT_TRUE(controller.IsActive());
    EXPECT_TRUE(controller.IsDone()); // the level has no worker outside
    EXPECT_FALSE(model->IsInputEnabled());
}

class LevelSnowDrifts : public leveltest::LevelModelTest {
protected:
    // Places stand 100 apart from x 100 on, so 5 of them reach x 500. Each call starts at x 100
    // again: places from a later call share those spots but still count as places of their own.
    void AddPlaces(const char *subType, int n) {
        for (int i = 0; i < n; ++i) {
            Map::cObject *place = Add("simple", subType, 100.0f + 100.0f * float(i), 300.0f);
            place->boundXS = 10;
            place->boundYS = 10;
        }
    }
    // Counts over the whole registry, including objects left by earlier steps of the same test, so
    // a caller may need the difference from an earlier count.
    int CountSubType(const char *subType) {
        int n = 0;
        for (int i = 0; i < registry->GetCount(); ++i) {
            n += registry->GetAt(i)->subType == gFixedStr<Map::kObjectNameSize>(subType);
        }
        return n;
    }
};

TEST_F(LevelSnowDrifts, SnowfallSpreadsItsDriftsOverItsDuration) {
    leveltest::WriteLevelFile("data/bonus/bonuses.ini",
                              "[SnowDrift2]\ntype=bonus\nsubType=drift\n"
                              "[SnowDrift3]\ntype=bonus\nsubType=drift\n");
    struct sCase {
        int maxDrifts;
        int places; // added to those of the cases before
        int period;
    };
    // 3 of 5 places: a drift every 60000 / 4 ms; 8 allowed on 7 places: 7 of
    // them, every 60000 / 8 ms; none allowed: no snowfall.
    const sCase cases[] = {{3, 5, 15000}, {8, 2, 7500}, {0, 0, -1}};
    for (const sCase &c : cases) {
        // A new controller for each case starts with no place used, while the places themselves
        // stay in the registry and add up.
        Game::cSnowDriftController drifts;
        drifts.Configure(c.maxDrifts);
        // The places must exist before the snowfall event, since the number of drifts and the
        // period are worked out from them when it arrives.
        AddPlaces("snowDriftPlace", c.places);
        sEventData snow(45);
        snow.value0 = 60000;
        drifts.OnEvent(&snow);
        if (c.period < 0) {
            EXPECT_FALSE(drifts.IsRunning());
            continue;
        }
        ASSERT_TRUE(drifts.IsRunning());
        // The divisor is one more than the number of drifts, so the last one is due a full period
        // before the snowfall ends: 3 * 15000 = 45000 of 60000 ms.
        EXPECT_EQ(drifts.GetTimer().period, c.period) << c.maxDrifts << " of " << c.places;
    }

    // One drift per expiry on a place not used yet; a pause stops the timer.
    Game::cSnowDriftController drifts;
    drifts.Configure(3);
    sEventData snow(45);
    // With 3 drifts the period is 4000 / 4 = 1000 ms, so the 40 updates below bring exactly one
    // expiry.
    snow.value0 = 4000;
    drifts.OnEvent(&snow);
    const int before = CountSubType("drift");
    recorder.events.clear();
    g_eventDispatcher->Subscribe(79, &recorder);
    for (int i = 0; i < 40; ++i) {
        drifts.Update(25);
    }
    EXPECT_EQ(CountSubType("drift"), before + 1);
    EXPECT_EQ(drifts.GetUsedCount(), 1);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{79});
    sEventData pause(46);
    drifts.OnEvent(&pause);
    // 5000 ms would be enough for the two remaining drifts if the timer still ran.
    for (int i = 0; i < 200; ++i) {
        drifts.Update(25);
    }
    EXPECT_EQ(drifts.GetUsedCount(), 1);
}

TEST_F(LevelSnowDrifts, ScoreBonusesNeedAPeriod) {
    std::string sections;
    for (const char *name : {"Diamond1", "Diamond2", "Diamond3", "Diamond4", "DiamondSmall2",
                             "DiamondSmall3", "DiamondSmall4", "BonusChest"}) {
        // Every section gets the same subtype, so one count finds the bonus whichever section the
        // spawner picks.
        sections += std::string("[") + name + "]\ntype=bonus\nsubType=diamond\n";
    }
    leveltest::WriteLevelFile("data/bonus/bonuses.ini", sections);
    AddPlaces("bonusScorePlace", 2);
    Game::sScoreBonusSpawner idle;
    // No period has been set, so even 25 seconds of updates must not create a bonus.
    idle.Restart();
    for (int i = 0; i < 1000; ++i) {
        idle.Update(25);
    }
    EXPECT_EQ(CountSubType("diamond"), 0);

    Game::sScoreBonusSpawner spawner;
    spawner.periodMin = 1000;
    spawner.periodMax = 1000;
    spawner.Restart();
    for (int i = 0; i < 80; ++i) {
        spawner.Update(25);
    }
    EXPECT_EQ(CountSubType("diamond"), 2); // every 1000 ms
}

TEST(LevelThunderPick, WeightedPickCountsTheRunningSum) {
    // With weights 80 and 20 for one and two strikes: r (1..100) below 80
    // gives 1, below 100 gives 2, and r = 100 exceeds no running sum: 0.
    const Game::cThunderController::sStrikeRow table[6] = {{1, 80}, {2, 20}, {3, 0},
                                                           {4, 0},  {5, 0},  {0, 0}};
    bool seen[3] = {};
    // Tries seeds until each of the three results has come up; the result 0 needs r = 100, one
    // roll in a hundred.
    for (int seed = 0; seed < 20000 && !(seen[0] && seen[1] && seen[2]); ++seed) {
        // Seeding twice with the same number lets the test see the roll that WeightedPick will
        // make itself. This holds as long as the pick uses its first random number for it.
        Random::Init(seed);
        const int r = Random::get(100) + 1;
        Random::Init(seed);
        const int count = Game::cThunderController::WeightedPick(table);
        // The borders are strict: 79 gives 1, 80 and 99 give 2, 100 gives 0.
        const int expected = r < 80 ? 1 : (r < 100 ? 2 : 0);
        ASSERT_EQ(count, expected) << "seed " << seed << " r " << r;
        seen[expected] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

class LevelThunder : public leveltest::LevelModelTest {};

TEST_F(LevelThunder, HitsBreakBuildingsUntilTheLevelsMaximum) {
    // Static so that the hook lambda can use it without a capture. It survives the test, hence the
    // clear.
    static std::vector<std::string> broken;
    broken.clear();
    // Starts from the fake hooks, since SetLevelHooks installs a whole set and the other fakes
    // should stay in place.
    Game::sLevelHooks h = leveltest::FakeHooks();
    h.canBuildingBreak = [](Map::cObject *o) { return o->subType == gFixedStr<52>("school"); };
    h.breakBuilding = [](Map::cObject *o, bool fire, bool meteor) {
        broken.push_back(std::string(o->subType.text) + (fire ? " fire" : "") +
                         (meteor ? " meteor" : ""));
    };
    Game::SetLevelHooks(h);
    Map::cObject *school = Add("building", "school", 100.0f, 100.0f);
    Map::cObject *tower = Add("building", "waterTower", 300.0f, 100.0f);
    Game::cThunderController thunder;
    // A weight of 101 is above every roll from 1 to 100, so the first row always wins and the test
    // does not depend on the seed.
    const Game::cThunderController::sStrikeRow table[6] = {{1, 101}, {2, 0}, {3, 0},
                                                           {4, 0},   {5, 0}, {0, 0}};
    thunder.Configure(table, 2);
    sEventData lightning(48);
    lightning.objectId = school->id;
    lightning.value0 = 1;
    thunder.OnEvent(&lightning);
    sEventData meteor(50);
    meteor.objectId = tower->id; // cannot break: only the shock wave
    thunder.OnEvent(&meteor);
    meteor.objectId = school->id;
    meteor.value0 = 0;
    thunder.OnEvent(&meteor);
    // The tower is absent because its hook answer is false. The fake hook leaves the school as it
    // is, so the same building can be hit twice and counts twice.
    EXPECT_EQ(broken, (std::vector<std::string>{"school fire", "school meteor"}));
    EXPECT_EQ(thunder.GetBroken(), 2);
    // Two broken of two: a storm starts no series.
    thunder.OnEvent(std::make_unique<sEventData>(43).get());
    EXPECT_EQ(thunder.GetStrikesInSeries(), 0);
    EXPECT_TRUE(thunder.GetStrikeTimer().IsStopped());
}

TEST_F(LevelThunder, SeriesWithoutTargetKeepsWaiting) {
    Game::cThunderController thunder;
    const Game::cThunderController::sStrikeRow table[6] = {{2, 101}, {1, 0}, {3, 0},
                                                           {4, 0},   {5, 0}, {0, 0}};
    thunder.Configure(table, 3);
    sEventData storm(43);
    thunder.OnEvent(&storm);
    EXPECT_EQ(thunder.GetStrikesInSeries(), 2);
    ASSERT_FALSE(thunder.GetStrikeTimer().IsStopped());
    EXPECT_GE(thunder.GetStrikeTimer().period, 5000);
    EXPECT_LE(thunder.GetStrikeTimer().period, 20000);
    // The first wait lasts at most 20000 ms, so it surely runs out within this time.
    for (int i = 0; i < 2000; ++i) { // 50 s: nothing to strike
        thunder.Update(25);
    }
    // An expiry without a target does not count as a strike, and the timer keeps running for the
    // rest of the series.
    EXPECT_EQ(thunder.GetStrikesDone(), 0);
    EXPECT_FALSE(thunder.GetStrikeTimer().IsStopped());
}

// A snowfall with a worker out on the map: a drift never goes where it would
// cut the worker off from the barn, only where every path stays open.
class SnowDriftsAndWorkers : public workerstest::WorkersTest {};

TEST_F(SnowDriftsAndWorkers, DriftGoesOnlyWhereNoWorkerIsCutOff) {
    leveltest::WriteLevelFile("data/bonus/bonuses.ini",
                              "[SnowDrift2]\ntype=bonus\nsubType=drift\n"
                              "[SnowDrift3]\ntype=bonus\nsubType=drift\n");
    AddBarn();
    Map::cPerson *worker = AddWorker();
    worker->atHome = 0;
    worker->SetPositionInt(sPoint{600, 500});
    // A band across the whole map between the worker and the barn, and a
    // small heap in a corner that is in nobody's way.
    Map::cObject *band = Add("simple", "snowDriftPlace", 600.0f, 300.0f);
    band->boundXS = 10;
    band->boundYS = 10;
    // Both places have the same bounds; only the obstacle size makes the band a barrier and the
    // heap harmless.
    band->obstacleXS = 600;
    band->obstacleYS = 10;
    Map::cObject *heap = Add("simple", "snowDriftPlace", 900.0f, 700.0f);
    heap->boundXS = 10;
    heap->boundYS = 10;
    heap->obstacleXS = 5;
    heap->obstacleYS = 5;
    const sPoint bandCell{600, 300};
    const sPoint heapCell{900, 700};

    Game::cSnowDriftController drifts;
    drifts.Configure(2);
    sEventData snow(45);
    // Two drifts are allowed on two places, so the period is 3000 / (2 + 1).
    snow.value0 = 3000; // a drift every 1000 ms
    drifts.OnEvent(&snow);
    ASSERT_TRUE(drifts.IsRunning());
    // 2500 ms hold two expiries, one for each place, yet only one drift may come of them.
    for (int i = 0; i < 100; ++i) {
        drifts.Update(25);
    }
    EXPECT_EQ(drifts.GetUsedCount(), 1) << "the band is never taken";
    EXPECT_TRUE(finder->IsPassable(bandCell, 3));
    EXPECT_FALSE(finder->IsPassable(heapCell, 3));
}

} // namespace
