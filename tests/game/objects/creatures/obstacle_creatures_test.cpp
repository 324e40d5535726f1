// Obstacle creatures and the wasp flock driven off by workers, and the
// creature to catch carried to the pen.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/person.h"
#include "game/objects/creatures/moving_creature.h"
#include "game/objects/creatures/obstacle_creature.h"
#include "tests/game/objects/creatures/creatures_fixture.h"

namespace creaturestest {
namespace {

using ObstacleTest = CreaturesTest;

const char *const kBoar =
    "[Boar]\ntype=bonus\nsubType=boar\nx=400\ny=300\nboundXS=30\n"
    "boundYS=20\nsupportX=0\nsupportY=20\nanim0=idle\nanim1=cr_act\n"
    "anim3=cr_once\nidlePeriodMin=500\nidlePeriodMax=900\n"
    "actionPeriodMin=400\nactionPeriodMax=400\nPerson_Get_Resource_Time=1000\n";

// Event 118 marks the end of the worker's job. Without the final animation the creature is gone by
// the time that event is seen. With it, the 300 ms of "cr_once" keep it alive for 300 / 25 = 12
// more steps.
TEST_F(ObstacleTest, DrivenOffCreatureLeavesAtOnceOrAfterItsFinalAnimation) {
    struct sCase {
        bool showFinal;
        int stepsAfterCollect; // from the step of event 118 to the removal
    };
    for (const sCase c : {sCase{false, 0}, sCase{true, 12}}) {
        SCOPED_TRACE(c.showFinal);
        // Events of the first case would satisfy the wait for event 118 at once and spoil the
        // count of event 15.
        recorder.events.clear();
        auto *boar = LoadAs<Map::cObstacleCreature>(
            std::string(kBoar) + "showFinalAnim=" + (c.showFinal ? "1" : "0") + "\n");
        ASSERT_NE(boar, nullptr);
        // The id is kept because the object goes away during the test, and Alive must be asked
        // without touching it.
        const int id = boar->id;
        ASSERT_TRUE(Click(boar));
        ASSERT_TRUE(StepUntil([&] { return CountEvents(118) > 0; }));
        const sEventData collected = LastEvent(118);
        EXPECT_EQ(collected.id, 118);
        EXPECT_EQ(collected.subTypeHash, int32_t(HashString("boar")));
        int steps = 0;
        // The bound of 100 steps turns a creature that never leaves into a failed count instead of
        // an endless loop.
        while (Alive(id) && steps < 100) {
            if (c.showFinal) {
                // The figure's spells stop while the final animation plays.
                ASSERT_EQ(boar->figure.currentAnimation, 3);
            }
            Step();
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsAfterCollect);
        EXPECT_EQ(CountEvents(15), 1);
        StepFor(3000); // the worker goes home
    }
}

std::string Wasps(int amount) {
    return "[Wasps]\ntype=creature\nsubType=wasps\nx=500\ny=200\nboundXS=40\nboundYS=25\n"
           "supportX=0\nsupportY=30\nanim0=cr_act\nPerson_Get_Resource_Time=500\namount=" +
           std::to_string(amount) + "\n";
}

// A fixed number of draws keeps the logic stream in the same place after loading, so the amount of
// wasps cannot change later random choices in the level.
TEST_F(ObstacleTest, WaspFlockLoadTakesSixtyLogicDrawsWhateverItsAmount) {
    for (int amount : {0, 7, 50}) {
        SCOPED_TRACE(amount);
        Random::Init(99);
        auto *flock = LoadAs<Map::cWaspFlock>(Wasps(amount));
        ASSERT_NE(flock, nullptr);
        const uint32_t after = Random::GetState(0);
        Random::Init(99);
        // Draws are counted by comparing states: from the same seed, 60 plain draws must leave the
        // stream where the load left it.
        for (int i = 0; i < 60; ++i) {
            Random::get(2);
        }
        EXPECT_EQ(after, Random::GetState(0));
        // At most 30 wasps are shown: amounts of 0, 7 and 50 give 0, 7 and 30.
        EXPECT_EQ(flock->ShownWasps(), amount > 30 ? 30 : amount);
        registry->RemoveById(flock->id);
    }
}

TEST_F(ObstacleTest, WaspsBuzzInsideTheirBoundThenFlyApartAndFade) {
    auto *flock = LoadAs<Map::cWaspFlock>(Wasps(50));
    const int id = flock->id;
    const uint32_t logic = Random::GetState(0);
    // Watches 10 seconds of buzzing. Offsets are measured from the flock's own point and must stay
    // within the boundXS of 40 and boundYS of 25 from the ini text.
    for (int i = 0; i < 400; ++i) {
        Step();
        for (int w = 0; w < 30; ++w) {
            ASSERT_LE(std::fabs(flock->offsets[w].x), 40.0f);
            ASSERT_LE(std::fabs(flock->offsets[w].y), 25.0f);
        }
    }
    EXPECT_EQ(logic, Random::GetState(0)); // buzzing draws from the visual stream
    ASSERT_TRUE(Click(flock));
    ASSERT_TRUE(StepUntil([&] { return flock->IsLeaving(); }));
    EXPECT_EQ(CountEvents(118), 1);
    // One wasp stands for the flock: once leaving, it moves 2 px per step. A wasp exactly in the
    // middle has no direction to fly apart in, so the distance is not checked for it.
    const sPointF before = flock->offsets[3];
    Step();
    const sPointF after = flock->offsets[3];
    const float moved = std::hypot(after.x - before.x, after.y - before.y);
    if (std::hypot(before.x, before.y) > 0.0f) {
        EXPECT_NEAR(moved, 2.0f, 0.001f);
    }
    // Starts at 1 for the step already taken to measure the movement. A fade of 500 ms is 20
    // steps, and the drive-off step was the first of them, which leaves 19.
    int steps = 1;
    while (Alive(id) && steps < 100) {
        Step();
        ++steps;
    }
    // The step of the drive-off advances the fade too: 500 ms in all.
    EXPECT_EQ(steps, 19);
}

// The rabbit's section comes first, so Load returns the rabbit. The pen follows it but already
// exists when the rabbit's load hook runs.
std::string Catch(bool withPen) {
    std::string text =
        "[Rabbit]\ntype=creatureToCatch\nx=500\ny=400\nboundXS=20\nboundYS=15\nsupportX=0\n"
        "supportY=20\nanim0=idle\nanim4=cr_walk\nanim9=cr_once\narealXS=30\narealYS=20\n"
        "idlePeriodMin=300\nidlePeriodMax=600\nactivityFactor=4\nPerson_Get_Resource_Time=500\n";
    if (withPen) {
        text += "[Pen]\ntype=simple\nsubType=pen\nx=200\ny=600\nboundXS=60\nboundYS=30\n";
    }
    return text;
}

// Follows one catch through its events: 127 when the worker has caught the creature, 128 when it
// has been delivered. With a pen the creature reappears there and wanders; without one it stays
// hidden, and event 128 reports the place of the catch.
TEST_F(ObstacleTest, CaughtCreatureIsCarriedToTheBarnAndReleasedInThePen) {
    for (bool withPen : {true, false}) {
        SCOPED_TRACE(withPen);
        recorder.events.clear();
        sounds.clear();
        auto *rabbit = LoadAs<Map::cCreatureToCatch>(Catch(withPen));
        ASSERT_NE(rabbit, nullptr);
        StepFor(2000); // it wanders in its area
        ASSERT_TRUE(Click(rabbit));
        EXPECT_EQ(rabbit->creature.activityFactor, 0); // stopped for the catcher
        ASSERT_TRUE(StepUntil([&] { return CountEvents(127) > 0; }));
        // Taken now because event 128 must repeat this point when there is no pen.
        const sPoint caughtAt = rabbit->creature.GetPositionInt();
        EXPECT_TRUE(rabbit->IsDisabled());
        EXPECT_EQ(rabbit->creature.currentAnimation, Map::cMovingCreature::kCaught);
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0].name, "LogSink");
        Map::cPerson *carrier = Map::FindPerson(rabbit->carrierId);
        ASSERT_NE(carrier, nullptr);
        // The carrier takes up the carrying action only in the step after the catch is reported.
        Step();
        EXPECT_EQ(carrier->action, Map::kActMoveWithRabbit);
        // 300 ms is the full length of "cr_once", after which the creature must no longer be seen
        // on the ground.
        StepFor(300);
        EXPECT_TRUE(rabbit->creature.IsHidden());
        ASSERT_TRUE(StepUntil([&] { return CountEvents(128) > 0; }));
        const sEventData saved = LastEvent(128);
        EXPECT_EQ(rabbit->carrierId, -1);
        EXPECT_FALSE(rabbit->deliveryPending);
        if (withPen) {
            EXPECT_EQ((sPoint{saved.x, saved.y}), (sPoint{200, 600}));
            EXPECT_FALSE(rabbit->creature.IsHidden());
            // The pen's boundXS of 60 takes the place of the 30 px area the creature had in the
            // wild.
            EXPECT_EQ(rabbit->creature.arealXS, 60);
            // Invisible at first, it fades in over 1500 ms.
            // (at most one step of it gone by in the step of the arrival)
            EXPECT_LE(rabbit->creature.fade.current, 0.17f * 25.0f);
            // At 0.17 per ms the fade reaches 0.17 * 1500 = 255, fully visible.
            StepFor(1500);
            EXPECT_FLOAT_EQ(rabbit->creature.fade.current, 255.0f);
            // Leaves time for walks in the new area: it must stay within 60 px of x = 200 and 30
            // px of y = 600.
            StepFor(3000);
            const sPoint at = rabbit->creature.GetPositionInt();
            EXPECT_LE(std::abs(at.x - 200), 60);
            EXPECT_LE(std::abs(at.y - 600), 30);
            EXPECT_EQ(rabbit->GetPositionInt(), at); // the holder follows
        } else {
            EXPECT_EQ((sPoint{saved.x, saved.y}), caughtAt);
            EXPECT_TRUE(rabbit->creature.IsHidden());
        }
        EXPECT_EQ(CountEvents(128), 1);
        registry->RemoveById(rabbit->id);
        // A pen left over from the first case would still be there for the second, which needs a
        // level without one.
        if (Map::cObject *pen = registry->FindByName("Pen")) {
            registry->RemoveById(pen->id);
        }
    }
}

// Goes through the answers in order: four Wood against a cost of five is refused, and a call with
// false is ignored. The following call with true is accepted and takes all five, which shows that
// the ignored call took nothing. Once accepted, a further start is refused.
TEST_F(ObstacleTest, CreatureToCatchRefusesWhileBusyOrUnpaid) {
    auto *rabbit = LoadAs<Map::cCreatureToCatch>(Catch(true));
    rabbit->params.cost[1][2] = 5; // five Wood
    store.counts[2] = 4;
    EXPECT_EQ(rabbit->OnStartOperation(true), Map::kStartRefuse);
    store.counts[2] = 5;
    EXPECT_EQ(rabbit->OnStartOperation(false), Map::kStartIgnore);
    EXPECT_EQ(rabbit->OnStartOperation(true), Map::kStartAccept);
    EXPECT_EQ(store.counts[2], 0);
    EXPECT_EQ(rabbit->OnStartOperation(true), Map::kStartRefuse);
}

} // namespace
} // namespace creaturestest
