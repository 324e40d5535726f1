// Decoration objects: trees, flowers, water, waves, simple pictures and the
// clouds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/game_log.h"
#include "game/core/random_streams.h"
#include "game/objects/effects/screen_effects.h"
#include "game/objects/scenery/decorations.h"
#include "tests/game/objects/scenery/scenery_fixture.h"
#include "tests/support/test_support.h"

namespace scenerytest {
namespace {

using DecorationsTest = SceneryTest;

TEST_F(DecorationsTest, TreeSwaysFasterAndWiderWithItsScale) {
    auto *tree = Make<Map::cTree>("simple", "tree", "ampl=4\nperiod=1000\n");
    auto *big = Make<Map::cTree>("simple", "tree", "ampl=4\nperiod=1000\nscale=2\n");
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_FALSE(tree->flags & Map::kObjClickable);
    EXPECT_FLOAT_EQ(tree->scale, 1.0f) << "scale 0 is 1 once loaded";
    // An eighth of the 1000 ms wave is 6.28 / 8 = 0.785. At scale 2 the same 125 ms cover a
    // quarter, 1.57.
    Step(125);
    // Scale 2 runs its wave twice as fast and pushes twice as far.
    EXPECT_NEAR(tree->sway.current, 0.785f, 1e-3f);
    EXPECT_NEAR(big->sway.current, 1.57f, 1e-3f);
    EXPECT_NEAR(tree->SwayOffset(), 4.0f * std::sin(0.785f), 1e-3f);
    // The sine is 1 at a quarter turn, so the offset is the full amplitude of 4 times the scale of
    // 2.
    EXPECT_NEAR(big->SwayOffset(), 8.0f, 1e-3f);
    // The wave starts over at its end.
    Step(1000);
    // One whole period later the phase is back at the same value; the wider tolerance allows for
    // the wrap.
    EXPECT_NEAR(tree->sway.current, 0.785f, 1e-2f);
    EXPECT_FALSE(tree->sway.timer.IsStopped());
}

TEST_F(DecorationsTest, TreeWithoutPeriodOrAmplitudeStands) {
    // The phase of 1.57 puts the sine at almost 1, so a tree that does not move still leans by its
    // full 4 pixels.
    auto *still = Make<Map::cTree>("simple", "tree", "ampl=4\nphase=1.57\n");
    auto *plain = Make<Map::cTree>("simple", "tree", "period=800\n");
    Step(500);
    EXPECT_NEAR(still->SwayOffset(), 4.0f, 1e-3f) << "a period of 0 holds its phase";
    Step(500);
    EXPECT_NEAR(still->SwayOffset(), 4.0f, 1e-3f);
    // With no amplitude the running wave has nothing to push.
    EXPECT_FLOAT_EQ(plain->SwayOffset(), 0.0f);
}

TEST_F(DecorationsTest, FlowerOpensAfterItsWaitShowsItsEffectOnceAndStaysOpen) {
    LoadSceneryEffects();
    // The last argument keeps Make from calling OnLoaded, because the animation has to be in place
    // before it runs. Equal minimum and maximum periods fix the random wait at 3000 ms.
    auto *flower = Make<Map::cFlower>("simple", "flower",
                                      "x=300\ny=200\nperiodMin=3000\n"
                                      "periodMax=3000\n",
                                      false);
    ASSERT_NE(flower, nullptr);
    GiveAnimation(flower, 0, "idle", false); // 800 ms, played once
    flower->OnLoaded();
    ASSERT_NE(flower->Effect(), nullptr);
    EXPECT_TRUE(flower->GetAnimPlayer(0).timer.IsStopped());
    // This is one 25 ms step short of the wait, so that the next step alone must start the
    // opening.
    Step(2975);
    EXPECT_TRUE(flower->GetAnimPlayer(0).timer.IsStopped()) << "still closed";
    Step(25);
    EXPECT_FALSE(flower->GetAnimPlayer(0).timer.IsStopped()) << "opening after 3000 ms";
    EXPECT_FALSE(flower->opened);
    // The opening lasts as long as the animation, 800 ms: after 775 it is not yet done, and the
    // next 25 complete it.
    Step(775);
    EXPECT_FALSE(flower->opened);
    Step(25);
    EXPECT_TRUE(flower->opened);
    EXPECT_EQ(flower->Effect()->GetPosition(), (sPointF{300.0f, 200.0f}));
    Step(5000);
    EXPECT_TRUE(flower->opened);
    // The animation must not start over; a stopped timer long after the opening shows that it
    // played only once.
    EXPECT_TRUE(flower->GetAnimPlayer(0).timer.IsStopped());
}

TEST_F(DecorationsTest, FlowerWaitIsDrawnFromTheLogicStream) {
    LoadSceneryEffects();
    const uint32_t logic = Random::GetState(0);
    auto *flower = Make<Map::cFlower>("simple", "flower", "periodMin=1000\nperiodMax=9000\n");
    // The wait is part of the game's logic, so creating a flower moves the logic stream on. Birds
    // and flies, by contrast, must leave that stream as it is.
    EXPECT_NE(Random::GetState(0), logic);
    EXPECT_GE(flower->openTimer.period, 1000);
    EXPECT_LE(flower->openTimer.period, 9000);
}

// Each picture has one period of 1000 ms: alpha rises from 0 to 255 in the first half and falls
// back in the second. The change to the next picture comes at alpha 0, where it can't be seen.
TEST_F(DecorationsTest, WaterFadesItsPicturesInAndOutInTurn) {
    auto *water = Make<Map::cWater>("simple", "water", "period=1000\n", false);
    GiveAnimation(water, 0, "idle");
    GiveAnimation(water, 1, "walk");
    water->OnLoaded();
    EXPECT_FALSE(water->flags & Map::kObjClickable);
    EXPECT_EQ(water->Alpha(), 0);
    Step(500);
    EXPECT_EQ(water->Alpha(), 255);
    EXPECT_EQ(water->currentAnimation, 0);
    EXPECT_EQ(water->GetAnimPlayer(0).GetTime(), 0) << "the pictures keep their first frame";
    Step(500);
    EXPECT_EQ(water->currentAnimation, 1);
    EXPECT_EQ(water->Alpha(), 0);
    Step(1000);
    EXPECT_EQ(water->currentAnimation, 0) << "back to the first after the last picture";

    // With a single picture the next one is the same one again. The fade still has to restart: 200
    // ms into the second period of 400 it is at its full 255.
    auto *single = Make<Map::cWater>("simple", "water", "period=400\n", false);
    GiveAnimation(single, 0, "idle");
    single->OnLoaded();
    Step(400);
    EXPECT_EQ(single->currentAnimation, 0);
    Step(200);
    EXPECT_EQ(single->Alpha(), 255);
}

TEST_F(DecorationsTest, WaveScalesOfZeroAreOne) {
    // scaleX has no key and would be 0, which would make the wave vanish, so it becomes 1; the 2
    // given for scaleY is kept.
    auto *wave = Make<Map::cWave>("simple", "wave", "angle=0.5\nscaleY=2\n");
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->angle, 0.5f);
    EXPECT_FLOAT_EQ(wave->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(wave->scaleY, 2.0f);
}

TEST_F(DecorationsTest, CloudsDriftFromTheirSideAndRespawnFromTheLogicStream) {
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        auto *clouds =
            Make<Map::cClouds>("cClouds", "",
                               std::string("scaleMin=1\nscaleMax=2\nvelMin=4\nvelMax=8\n") +
                                   (flipped ? "isFlipX=1\n" : ""),
                               false);
        ASSERT_NE(clouds, nullptr);
        clouds->isFlipX = flipped;
        // The state is taken right before OnLoaded, so the change seen after it comes from placing
        // the clouds.
        const uint32_t logic = Random::GetState(0);
        clouds->OnLoaded();
        EXPECT_NE(Random::GetState(0), logic);
        for (const Map::cClouds::sCloud &c : clouds->clouds) {
            EXPECT_EQ(c.velocity < 0.0f, flipped);
            // The speed limits hold for the absolute value, from 4 up to but not including 8. The
            // sign only tells the direction and is negative for flipped clouds.
            EXPECT_GE(std::fabs(c.velocity), 4.0f);
            EXPECT_LT(std::fabs(c.velocity), 8.0f);
            // Spread over the screen at first.
            EXPECT_GE(c.x, 0.0f);
            EXPECT_LT(c.x, 1024.0f);
            EXPECT_GE(c.y, 0.0f);
            EXPECT_LT(c.y, 768.0f);
        }
        // The cloud nearest its far edge leaves first and waits a screen off
        // the side it enters from.
        Map::cClouds::sCloud &first = clouds->clouds[0];
        // Setting position and speed by hand makes the cloud leave within the one step below,
        // whatever was drawn for it.
        first.x = flipped ? 2.0f : 1020.0f;
        first.velocity = flipped ? -4.0f : 4.0f;
        clouds->Animate(25);
        EXPECT_TRUE(flipped ? first.x > 1024.0f : first.x < 0.0f) << first.x;
        // The clouds of this pass are taken out before the other direction is tried.
        registry->RemoveById(clouds->id);
    }
}

// The number of draws matters because the logic stream is a sequence shared with others: one draw
// more or less would shift every number drawn after it. The log is used to count them.
TEST_F(DecorationsTest, EachCloudRespawnTakesFourLoggedDraws) {
    auto *clouds = Make<Map::cClouds>("cClouds", "", "", false);
    OpenLog("clouds_log.txt");
    EnableLog();
    Map::cClouds::sCloud cloud;
    clouds->Respawn(cloud);
    // Closing the log comes before reading it, so that the file is complete.
    CloseLog();
    std::string text;
    ASSERT_TRUE(qvtest::ReadFile("clouds_log.txt", &text));
    int lines = 0;
    for (size_t at = text.find("getPeriodf"); at != std::string::npos;
         at = text.find("getPeriodf", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 4) << text;
    // Both searches must end at the same place, which shows that the first logged draw is a
    // getPeriodf and not some other kind.
    EXPECT_EQ(text.find("[Random - get"), text.find("[Random - getPeriodf")) << text;
}

} // namespace
} // namespace scenerytest
