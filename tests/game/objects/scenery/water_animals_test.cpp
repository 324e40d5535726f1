// Fish and crabs: their ways, fades and pauses, all from the visual stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/core/random_streams.h"
#include "game/objects/scenery/water_animals.h"
#include "tests/game/objects/scenery/scenery_fixture.h"

namespace scenerytest {
namespace {

using WaterAnimalsTest = SceneryTest;

// 100 pixels at 0.1 pixel per ms: one second on the way, half a second
// waiting.
const char *const kFish = "startX=100\nstartY=300\nfinX=200\nfinY=300\nvel=0.1\n"
                          "timeoutMin=500\ntimeoutMax=500\n";

// Follows one full cycle at 25 ms a step: 20 steps of waiting, then 40 steps of 2.5 pixels each.
// The alpha rises over the first half of the way and falls over the second.
TEST_F(WaterAnimalsTest, FishWaitsHiddenThenFadesInAndOutOnItsWay) {
    auto *fish = Make<Map::cFish>("fish", "", kFish);
    ASSERT_NE(fish, nullptr);
    EXPECT_TRUE(fish->IsHidden());
    EXPECT_TRUE(fish->waiting);
    EXPECT_EQ(fish->GetPosition(), (sPointF{100.0f, 300.0f}));
    // 19 steps, one short of the 500 ms wait, so the next single step must be the one that shows
    // the fish.
    Step(475);
    EXPECT_TRUE(fish->IsHidden());
    Step(25);
    EXPECT_FALSE(fish->IsHidden());
    EXPECT_FALSE(fish->waiting);
    EXPECT_EQ(fish->FadeAlpha(), 0) << "invisible at the start of its way";
    Step(500);
    EXPECT_NEAR(fish->x, 150.0f, 0.01f);
    EXPECT_EQ(fish->FadeAlpha(), 255) << "opaque half-way";
    Step(250);
    // After 750 of 1000 ms half of the fade-out is done: 255 x 0.5 is 127.5, hence the tolerance
    // of 1.
    EXPECT_NEAR(fish->FadeAlpha(), 128, 1);
    Step(225);
    // After 975 ms a twentieth of the fade-out is left: 255 x 0.05 is 12.75.
    EXPECT_LE(fish->FadeAlpha(), 13) << "nearly gone at the end";
    EXPECT_FALSE(fish->IsHidden());
    // The end of the way (float steps may need one more step to reach it).
    int steps = 0;
    // Bounded, so a fish that never ends its way fails the check below instead of hanging the
    // test.
    while (!fish->IsHidden() && steps < 3) {
        Step(25);
        ++steps;
    }
    EXPECT_TRUE(fish->waiting);
    EXPECT_LE(steps, 2);
    // The same wait again, exactly.
    Step(475);
    EXPECT_TRUE(fish->IsHidden());
    Step(25);
    EXPECT_FALSE(fish->IsHidden());
}

// With no vel key the wait still ends, but the fish makes no progress along its way, so it stays
// at the start, where its alpha is 0.
TEST_F(WaterAnimalsTest, FishWithoutSpeedNeverShows) {
    auto *fish =
        Make<Map::cFish>("fish", "", "startX=100\nstartY=300\nfinX=200\nfinY=300\nisFlip=1\n");
    EXPECT_TRUE(fish->isFlipX);
    Step(5000);
    EXPECT_FALSE(fish->waiting);
    EXPECT_EQ(fish->FadeAlpha(), 0);
    EXPECT_EQ(fish->GetPosition(), (sPointF{100.0f, 300.0f}));
}

// A crab on 200 pixels right of x 100, 10 pixels per step.
const char *const kCrab = "scale=1.5\nvel=0.05\nstartX=100\nstartY=400\nlen=200\n";

TEST_F(WaterAnimalsTest, CrabScuttlesRightFirstAtItsPaceAndRestsBetweenMoves) {
    auto *crab = Make<Map::cCrab>("creature", "crab", kCrab);
    ASSERT_NE(crab, nullptr);
    EXPECT_FALSE(crab->flags & Map::kObjClickable);
    EXPECT_EQ(crab->GetPosition(), (sPointF{100.0f, 400.0f}));
    GiveAnimation(crab, 0, "idle");
    GiveAnimation(crab, 1, "walk");
    int moves = 0;
    bool left = false;
    // Six moves are expected well within the limit of 4000 steps, or 100 seconds; it keeps a stuck
    // crab from looping forever.
    for (int step = 0; step < 4000 && moves < 6; ++step) {
        // The state before the step is kept to tell a move that starts, one that goes on and one
        // that ends in this step.
        const bool was = crab->moving;
        Step(25);
        if (!was && crab->moving) {
            ++moves;
            const int d = crab->moveTo.x - crab->moveFrom.x;
            EXPECT_EQ(crab->leftward != 0, left) << "the moves alternate";
            EXPECT_EQ(crab->currentAnimation, 1);
            if (left) {
                // A move to the left aims the full 200 pixels back, cut at the left end: from 180
                // it would reach -20 and becomes 100.
                EXPECT_EQ(crab->moveTo.x, std::max(crab->moveFrom.x - 200, 100));
                EXPECT_TRUE(d <= -30 || crab->moveTo.x == 100) << d;
            } else {
                // A move to the right covers at least 30 pixels unless the right end at 300 cuts
                // it short.
                EXPECT_TRUE(d >= 30 || crab->moveTo.x == 300) << d;
                EXPECT_LE(crab->moveTo.x, 300);
            }
            left = !left;
        } else if (was && crab->moving) {
            // |len| x vel pixels a step, whatever the length of the move;
            // a move cut at an end of the stretch runs slower.
            const int d = crab->moveTo.x - crab->moveFrom.x;
            EXPECT_NEAR(crab->x, float(crab->moveFrom.x) + float(d) * crab->progress, 0.01f);
            const bool cut = crab->moveTo.x == 100 || crab->moveTo.x == 300;
            if (cut) {
                EXPECT_LE(std::abs(float(d) * crab->step), 10.01f);
            } else {
                // The step is a fraction of the move, so a move of 50 pixels needs 0.2 to cover 10
                // pixels.
                EXPECT_NEAR(std::abs(float(d) * crab->step), 10.0f, 0.01f);
            }
        } else if (was && !crab->moving) {
            EXPECT_EQ(crab->currentAnimation, 0);
            EXPECT_GE(crab->waitTimer.period, 1000);
            EXPECT_LE(crab->waitTimer.period, 6000);
        }
    }
    EXPECT_EQ(moves, 6);
}

TEST_F(WaterAnimalsTest, CrabAtItsLeftEndDueLeftScuttlesOnTheSpot) {
    auto *crab = Make<Map::cCrab>("creature", "crab", kCrab);
    // The flag holds the direction of the last move and flips when the next one starts, so 0 here
    // makes the coming move go left.
    crab->leftward = 0;
    // Shortens the rest to one step, so that the move starts at once.
    crab->waitTimer.period = 25;
    crab->waitTimer.Restart();
    Step(25);
    EXPECT_TRUE(crab->moving);
    EXPECT_TRUE(crab->leftward);
    // From 100 to 100 the move has no length, yet it runs with the walk picture like any other.
    EXPECT_EQ(crab->moveTo.x, 100);
    EXPECT_EQ(crab->currentAnimation, 1);
    Step(500);
    EXPECT_FLOAT_EQ(crab->x, 100.0f);
}

TEST_F(WaterAnimalsTest, CrabWithoutAStretchStaysResting) {
    auto *crab = Make<Map::cCrab>("creature", "crab", "vel=1\nstartX=100\nstartY=400\n");
    // 20 seconds outlast the longest rest of 6000 ms, so a move would have had time to start.
    Step(20000);
    EXPECT_FALSE(crab->moving);
    EXPECT_FLOAT_EQ(crab->x, 100.0f);
}

TEST_F(WaterAnimalsTest, CrabStretchAtTheEndsOfTheIntRangeIsKeptInIt) {
    auto *far = Make<Map::cCrab>("creature", "crab",
                                 "vel=1\nstartX=2147483000\nstartY=10\nlen=2147483647\n");
    // The plain sum of start and len would be 4294966647, so the end point is held at the largest
    // int.
    EXPECT_EQ(far->endPoint.x, 2147483647);
    auto *back = Make<Map::cCrab>("creature", "crab", "vel=1\nstartX=-100\nlen=-2147483648\n");
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(back->endPoint.x, -2147483647 - 1);
    // Their moves run without overflowing (the sanitizer build checks).
    Step(20000);
    EXPECT_TRUE(far->moving || far->waitTimer.period >= 1000);
}

TEST_F(WaterAnimalsTest, FishAndCrabsNeverDrawFromTheLogicStream) {
    const uint32_t logic = Random::GetState(0);
    const uint32_t visual = Random::GetState(1);
    Make<Map::cFish>("fish", "", kFish);
    Make<Map::cCrab>("creature", "crab", kCrab);
    Step(30000);
    EXPECT_EQ(Random::GetState(0), logic);
    // Shows that the animals did draw numbers during the run; without it the check on the logic
    // stream could pass with nothing drawn.
    EXPECT_NE(Random::GetState(1), visual);
}

} // namespace
} // namespace scenerytest
