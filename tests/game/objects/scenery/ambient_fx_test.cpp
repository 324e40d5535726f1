// The ambient map effects: particle fx, the water caustic, birds and flies.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/core/animation_manager.h"
#include "game/core/random_streams.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/screen_effects.h"
#include "game/objects/scenery/ambient_fx.h"
#include "game/objects/scenery/caustic.h"
#include "tests/game/objects/scenery/scenery_fixture.h"

namespace scenerytest {
namespace {

using AmbientFxTest = SceneryTest;

// Covers each valid type from 0 to 3 and the first value outside on either side. The fraction of
// the ini position is dropped, 100.75 becoming 100, and the effect has to sit where its object
// sits, both after loading and after a move.
TEST_F(AmbientFxTest, ParticleFxCopiesItsEffectAndFollowsItsPosition) {
    LoadSceneryEffects();
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        auto *fx = Make<Fx::cParticleFx>("fx", "particle",
                                         "x=100.75\ny=50.5\nfxtype=" + std::to_string(type));
        ASSERT_NE(fx, nullptr);
        ASSERT_NE(fx->Effect(), nullptr);
        // The four types follow each other from kWaterfall on, so type 2 is looked up as
        // kWaterfall + 2. The pointers must differ: each object moves its own copy, and a shared
        // prototype would drag the effects of other objects along.
        EXPECT_NE(fx->Effect(), FxManager::GetEffect(FxManager::kWaterfall + type));
        EXPECT_EQ(fx->Effect()->GetPosition(), (sPointF{100.0f, 50.0f}));
        fx->SetPositionInt(sPoint{300, 200});
        EXPECT_EQ(fx->GetPosition(), (sPointF{300.0f, 200.0f}));
        EXPECT_EQ(fx->Effect()->GetPosition(), (sPointF{300.0f, 200.0f}));
    }
    for (const char *type : {"4", "-1"}) {
        auto *fx = Make<Fx::cParticleFx>("fx", "particle", std::string("fxtype=") + type);
        EXPECT_EQ(fx->Effect(), nullptr) << type;
        // Stepping an object that has no effect must do no harm.
        Step(100);
    }
    // A type out of range is passed over silently, unlike the missing prototype in the next test.
    EXPECT_EQ(leveltest::ErrorLogText().find("particle object"), std::string::npos);
}

TEST_F(AmbientFxTest, ParticleFxWithoutItsPrototypeSaysSoAndStaysInert) {
    // LoadSceneryEffects is left out here, so type 2 is valid but has nothing to copy. The object
    // still comes to life without an effect, and the log names the prototype it missed.
    auto *fx = Make<Fx::cParticleFx>("fx", "particle", "fxtype=2");
    EXPECT_EQ(fx->Effect(), nullptr);
    Step(100);
    EXPECT_NE(leveltest::ErrorLogText().find("\"Volcano\""), std::string::npos);
}

TEST_F(AmbientFxTest, CausticScrollsAndSwellsByItsDirectionAndPeriods) {
    struct Case {
        const char *keys;
        int ms;
        float u, v, scaleU, scaleV;
    };
    // Each row gives the keys, the time to run and the expected offsets and scales. 1250 ms at a
    // period of 1000 is one whole turn and a quarter, so u is 0.25 again. In the last row the
    // negative period runs the wave backwards, so a quarter turn gives 1 - 0.5 = 0.5 where the row
    // above gives 1.5.
    const Case cases[] = {
        // Direction 0: only u scrolls, one texture width per period, looping.
        {"causticPeriod=1000\n", 250, 0.25f, 0.0f, 1.0f, 1.0f},
        {"causticPeriod=1000\n", 1250, 0.25f, 0.0f, 1.0f, 1.0f},
        // A missing period is 10000 ms.
        {"", 2500, 0.25f, 0.0f, 1.0f, 1.0f},
        // Backwards: u runs from 1 down to 0; sin(pi) is all but 0 and
        // negative, its duration is clamped and v stands at its start, 1.
        {"causticPeriod=1000\ncausticDir=3.14159265\n", 250, 0.75f, 1.0f, 1.0f, 1.0f},
        // Straight down: the same for u.
        {"causticPeriod=1000\ncausticDir=1.57079633\n", 500, 1.0f, 0.5f, 1.0f, 1.0f},
        // Swells: a quarter turn of a 1000 ms wave of amplitude 0.5; a
        // period of 0 holds its phase.
        {"causticPeriod=1000\nxScalePeriod=1000\nxScaleAmplitude=0.5\nyScaleAmplitude=0.5\n", 250,
         0.25f, 0.0f, 1.5f, 1.0f},
        {"causticPeriod=1000\nxScalePeriod=-1000\nxScaleAmplitude=0.5\n", 250, 0.25f, 0.0f, 0.5f,
         1.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        auto *caustic = Make<Fx::cCaustic>("fx", "caustic", c.keys);
        ASSERT_NE(caustic, nullptr);
        Step(c.ms);
        EXPECT_NEAR(caustic->OffsetU(), c.u, 1e-3f);
        EXPECT_NEAR(caustic->OffsetV(), c.v, 1e-3f);
        EXPECT_NEAR(caustic->ScaleU(), c.scaleU, 1e-3f);
        EXPECT_NEAR(caustic->ScaleV(), c.scaleV, 1e-3f);
        // The elapsed time does not wrap with the scrolling: after 1250 ms it is 1250 although u
        // has started over.
        EXPECT_EQ(caustic->elapsed, c.ms);
    }
}

TEST_F(AmbientFxTest, CausticAlphaIsZeroWithoutTheIniKey) {
    EXPECT_EQ(Make<Fx::cCaustic>("fx", "caustic", "")->alpha, 0);
    EXPECT_EQ(Make<Fx::cCaustic>("fx", "caustic", "alpha=180\n")->alpha, 180);
    // A newly constructed caustic has alpha 255, but loading without the key overwrites that with
    // 0, so a visible caustic needs the key in its ini section.
    EXPECT_EQ(Fx::cCaustic().alpha, 255);
}

// Birds that take off at once and cross at 4 pixels per 40 ms.
const char *const kBirds = "velMin=4\nvelMax=4\ntimeOutMin=100000\n"
                           "timeOutMax=100000\nsinPeriodMin=1000\nsinPeriodMax=2000\n"
                           "sinAmplMin=5\nsinAmplMax=10\nanimFactorMin=1\nanimFactorMax=1\n";

TEST_F(AmbientFxTest, BirdCrossesTheScreenInTwelveSecondsAndRests) {
    // The side a bird enters from is random, so several runs give both sides a chance to come up.
    for (int run = 0; run < 6; ++run) {
        auto *birds = Make<Fx::cBirds>("fx", "birds", std::string(kBirds) + "amount=1\n");
        ASSERT_NE(birds, nullptr);
        Fx::cBirds::sBird &bird = birds->birds[0];
        // The first call only starts the flight. The bird still stands at its starting point, 100
        // pixels outside the 1024 pixel wide screen on the left or the right.
        birds->Animate(25);
        ASSERT_TRUE(bird.flying);
        const float start = bird.x;
        EXPECT_TRUE(start == 1124.0f || start == -100.0f) << start;
        // 4 pixels per 40 ms is 0.1 pixel per ms; the sign holds the direction.
        EXPECT_FLOAT_EQ(std::fabs(bird.velocity), 0.1f);
        EXPECT_EQ((bird.anim.flags & kAnimFlipX) != 0, start > 0.0f) << "mirrored from the right";
        EXPECT_GE(bird.baseY, 100.0f);
        EXPECT_LE(bird.baseY, 668.0f);
        birds->Animate(25);
        EXPECT_NEAR(std::fabs(bird.x - start), 2.5f, 1e-4f);
        // 1224 pixels at 0.1 pixel per ms: past the far edge in the step
        // that ends after 12240 ms.
        for (int i = 1; i < 489; ++i) {
            birds->Animate(25);
        }
        // 489 moving steps have passed, 12225 ms or 1222.5 pixels, which is just short of 1224.
        // The next step makes it 1225 and ends the flight.
        EXPECT_TRUE(bird.flying);
        birds->Animate(25);
        EXPECT_FALSE(bird.flying);
        // The minimum and maximum rest are equal, which pins the random wait to 100000 ms.
        EXPECT_EQ(bird.idle.period, 100000);
        EXPECT_FALSE(bird.idle.IsStopped());
    }
}

TEST_F(AmbientFxTest, BirdsPickTheirAnimationByProbability) {
    // 100 and 0 leave nothing to chance: with 100 all ten birds must take animation 0, with 0 all
    // must take animation 1.
    for (int probability : {100, 0}) {
        auto *birds = Make<Fx::cBirds>("fx", "birds",
                                       std::string(kBirds) + "amount=10\nfirstBirdProbability=" +
                                           std::to_string(probability) + "\n");
        GiveAnimation(birds, 0, "idle");
        GiveAnimation(birds, 1, "walk");
        birds->Animate(25);
        // The id hash tells which of the two animations a bird has copied.
        const uint32_t expected = birds->GetAnimPlayer(probability == 100 ? 0 : 1).idHash;
        for (const Fx::cBirds::sBird &bird : birds->birds) {
            EXPECT_TRUE(bird.flying);
            EXPECT_EQ(bird.anim.idHash, expected) << probability;
        }
    }
}

TEST_F(AmbientFxTest, AmountsBeyondTheArraysAreCutAndZeroShowsNothing) {
    EXPECT_EQ(Make<Fx::cBirds>("fx", "birds", "amount=30\n")->amount, 10);
    EXPECT_EQ(Make<Fx::cFlies>("fx", "flies", "amount=50\n")->amount, 20);
    EXPECT_EQ(Make<Fx::cFlies>("fx", "flies", "amount=-3\n")->amount, 0);
    // With these keys a bird would take off in the first step, so one that stays down does so
    // because of the amount.
    auto *none = Make<Fx::cBirds>("fx", "birds", std::string(kBirds) + "amount=0\n");
    Step(1000);
    for (const Fx::cBirds::sBird &bird : none->birds) {
        EXPECT_FALSE(bird.flying);
    }
}

// The bounds are half sizes around the object's position: offsets run from -30 to 30 across and
// from -20 to 20 down. An amount of 20 fills the whole array, so the lambda may check every
// offset.
TEST_F(AmbientFxTest, FliesArePushedByTheMouseAndNeverLeaveTheirBox) {
    auto *flies =
        Make<Fx::cFlies>("fx", "flies", "x=500\ny=400\nboundXS=30\nboundYS=20\namount=20\n");
    ASSERT_NE(flies, nullptr);
    EXPECT_TRUE(flies->flags & Map::kObjClickable);
    EXPECT_FALSE(flies->OnClick(true));
    auto inBox = [&]() {
        for (const sPointF &o : flies->offsets) {
            if (std::fabs(o.x) > 30.0f || std::fabs(o.y) > 20.0f) {
                return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(inBox());
    flies->OnMouseMove(sPoint{510, 395});
    EXPECT_EQ(flies->attraction, (sPoint{510, 395}));
    // A mouse move sets the strength to 1, and each 25 ms step keeps 0.7 of it: 0.7, then 0.7 *
    // 0.7 = 0.49, then 0.343.
    const float expected[] = {0.7f, 0.49f, 0.343f};
    for (float strength : expected) {
        Step(25);
        EXPECT_NEAR(flies->strength, strength, 1e-5f);
        EXPECT_TRUE(inBox());
    }
    for (int i = 0; i < 400; ++i) {
        // The mouse jumps about between x 400 and 599 and y 320 and 479, wildly but in the same
        // way on each run. It renews the push before every step, the hardest case for staying
        // inside the box.
        flies->OnMouseMove(sPoint{500 + (i * 37) % 200 - 100, 400 + (i * 53) % 160 - 80});
        Step(25);
        ASSERT_TRUE(inBox()) << i;
    }
    // A new bound scatters the swarm inside it.
    flies->SetBoundSize(sPoint{5, 4});
    // No step lies between, so SetBoundSize itself must bring the offsets inside the smaller box.
    for (const sPointF &o : flies->offsets) {
        EXPECT_LE(std::fabs(o.x), 5.0f);
        EXPECT_LE(std::fabs(o.y), 4.0f);
    }
}

TEST_F(AmbientFxTest, BirdsAndFliesDrawOnlyFromTheVisualStream) {
    // Stream 0 is the logic stream and stream 1 the visual one. Ambient effects must leave the
    // logic stream alone, or their mere presence would change the random numbers the game itself
    // gets.
    const uint32_t logic = Random::GetState(0);
    const uint32_t visual = Random::GetState(1);
    Make<Fx::cBirds>("fx", "birds", std::string(kBirds) + "amount=10\n");
    Make<Fx::cFlies>("fx", "flies", "boundXS=30\nboundYS=20\namount=20\n");
    // 20000 ms covers a full crossing of about 12 seconds, so the draws for landing and resting
    // are included.
    Step(20000);
    EXPECT_EQ(Random::GetState(0), logic);
    EXPECT_NE(Random::GetState(1), visual);
}

} // namespace
} // namespace scenerytest
