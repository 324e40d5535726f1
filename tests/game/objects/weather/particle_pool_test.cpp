/*
 * Drives the particle pool tick by tick and checks how many particles are born, how far they move
 * and when they die. A test takes an emitter, starts it with a life, a style, a rate per second, a
 * birth shape and a velocity shape, then calls Update, which emits, moves and ages in ticks of 25
 * ms. Other tests draw from the shapes directly, or ask a style for its curve and frame without a
 * pool. The pool fixture seeds the random streams first, so its draws repeat from run to run.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/gfx/draw_batch.h"
#include "game/core/random_streams.h"
#include "game/objects/weather/particle_pool.h"

namespace {

using Fx::cFxParticlePool;
using Fx::sFxParticleStyle;
using Fx::sFxShape;

// As a birth shape this puts particles at (0, 0); as a velocity shape it leaves them standing
// still.
sFxShape Origin() {
    return sFxShape::Point(sPointF{0.0f, 0.0f});
}

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { Random::Init(7); }
    cFxParticlePool pool;
    // Start takes the style by address, so it lives beside the pool and is still there during
    // later updates.
    sFxParticleStyle style;
};

TEST_F(PoolTest, ARateOf150MakesThreeOrFourParticlesATickAndFifteenInFourTicks) {
    pool.TakeEmitter()->Start(3500, &style, 150.0f, Origin(), Origin());
    std::vector<int> counts;
    for (int tick = 0; tick < 4; ++tick) {
        const int before = pool.CountAlive();
        pool.Update();
        counts.push_back(pool.CountAlive() - before);
    }
    // 150 x 0.025 s is 3.75 a tick and the fraction carries over: 3.75 gives 3, 0.75 + 3.75 = 4.5
    // gives 4, then 4.25 and 4.0 give 4 each. The inner parentheses keep the commas of the list
    // from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{3, 4, 4, 4}), counts);
    EXPECT_EQ(15, pool.CountAlive());
}

TEST_F(PoolTest, AFullPoolLosesTheParticlesWithoutASlotAndNeverMakesThemUp) {
    // 40000 / 40 = 1000 particles a tick into a pool of 500, living 3500 ms.
    Fx::sFxEmitter *emitter = pool.TakeEmitter();
    emitter->Start(3500, &style, 40000.0f, Origin(), Origin());
    pool.Update();
    EXPECT_EQ(cFxParticlePool::kParticles, pool.CountAlive());
    // The 500 particles that found no slot must not end up in the residue, which carries just the
    // fraction of a particle between ticks.
    EXPECT_FLOAT_EQ(0.0f, emitter->residue);
    // With the rate cut, the lost ones do not come back as slots free up.
    emitter->SetRate(0.0f);
    for (int tick = 0; tick < 100; ++tick) {
        pool.Update();
    }
    EXPECT_EQ(0, pool.CountAlive());
}

TEST_F(PoolTest, AParticleOfLife1000LivesTwentyFiveTicksAndDiesInTheTwentySixth) {
    Fx::sFxEmitter *emitter = pool.TakeEmitter();
    emitter->Start(1000, &style, 40.0f, Origin(), sFxShape::Point(sPointF{1.0f, 2.0f}));
    // Without a range the drawn life is exactly the 1000 passed to Start, which the tick count
    // below relies on.
    emitter->lifeRange = 0;
    pool.Update(); // born with age 0
    // 40 x 0.025 s is one particle a tick. Releasing the emitter after the first leaves no
    // newcomer to take over slot 0 when its particle dies.
    emitter->Release();
    // The reference stays bound to the slot, so it can still be asked after the particle's death.
    const Fx::sFxParticle &p = pool.GetParticle(0);
    ASSERT_TRUE(p.IsAlive());
    EXPECT_EQ(1000, p.life);
    for (int tick = 1; tick <= 25; ++tick) {
        pool.Update();
        ASSERT_TRUE(p.IsAlive()) << tick;
    }
    EXPECT_EQ(1000, p.age);
    EXPECT_FLOAT_EQ(25.0f, p.x); // moved once per living tick
    EXPECT_FLOAT_EQ(50.0f, p.y);
    pool.Update();
    EXPECT_FALSE(p.IsAlive());
}

TEST_F(PoolTest, EmittersAreTakenFirstFreeAndClearKillsEverything) {
    Fx::sFxEmitter *first = pool.TakeEmitter();
    first->Start(1000, &style, 400.0f, Origin(), Origin());
    Fx::sFxEmitter *second = pool.TakeEmitter();
    EXPECT_NE(first, second);
    // Marks the remaining emitters active by hand; the first is active from its Start, so no free
    // one is left.
    for (int i = 1; i < cFxParticlePool::kEmitters; ++i) {
        pool.GetEmitter(i).active = 1;
    }
    EXPECT_EQ(first, pool.TakeEmitter()); // all active: the first one
    pool.Update();
    EXPECT_GT(pool.CountAlive(), 0);
    pool.Clear();
    EXPECT_EQ(0, pool.CountAlive());
    for (int i = 0; i < cFxParticlePool::kEmitters; ++i) {
        EXPECT_EQ(0, pool.GetEmitter(i).active);
    }
}

TEST_F(PoolTest, AnEmitterWithALifetimeStopsOnceItsAgeReachesIt) {
    Fx::sFxEmitter *emitter = pool.TakeEmitter();
    emitter->Start(1000, &style, 40.0f, Origin(), Origin());
    emitter->lifetime = 120;
    pool.Update();
    pool.Update();
    EXPECT_EQ(1, emitter->active);
    pool.Update();
    EXPECT_EQ(0, emitter->active);
    // One particle a tick: the update that switches the emitter off still emits its own, and the
    // living ones stay.
    EXPECT_EQ(3, pool.CountAlive());
}

TEST_F(PoolTest, ShapesDrawPointsInsideTheirFigures) {
    const sFxShape triangle =
        sFxShape::Triangle(sPointF{0.0f, 0.0f}, sPointF{1124.0f, 0.0f}, sPointF{1124.0f, 100.0f});
    // The second point is an offset from the first, not an end point: x runs from -2.5 to -2.0 and
    // y from 10 to 30, a slope of 20 / 0.5 = 40.
    const sFxShape segment = sFxShape::Segment(sPointF{-2.5f, 10.0f}, sPointF{0.5f, 20.0f});
    // A corner and two edge vectors: x covers 50 to 150 and y 75 to 125, with the far edges
    // excluded.
    const sFxShape area =
        sFxShape::Parallelogram(sPointF{50.0f, 75.0f}, sPointF{100.0f, 0.0f}, sPointF{0.0f, 50.0f});
    for (int i = 0; i < 500; ++i) {
        const sPointF t = triangle.Draw();
        EXPECT_GE(t.x, 0.0f);
        EXPECT_LE(t.x, 1124.0f);
        EXPECT_GE(t.y, 0.0f);
        EXPECT_LE(t.y, t.x * 100.0f / 1124.0f + 0.01f); // below the long edge
        const sPointF s = segment.Draw();
        EXPECT_GE(s.x, -2.5f);
        EXPECT_LE(s.x, -2.0f);
        EXPECT_NEAR(s.y, 10.0f + (s.x + 2.5f) * 40.0f, 0.01f);
        const sPointF a = area.Draw();
        EXPECT_GE(a.x, 50.0f);
        EXPECT_LT(a.x, 150.0f);
        EXPECT_GE(a.y, 75.0f);
        EXPECT_LT(a.y, 125.0f);
    }
}

TEST_F(PoolTest, ParticlesDrawFromTheVisualStreamOnly) {
    // Stream 0 belongs to the game logic and stream 1 to the visuals. A particle drawing from
    // stream 0 would shift the logic's later results.
    const uint32_t logic = Random::GetState(0);
    const uint32_t visual = Random::GetState(1);
    pool.TakeEmitter()->Start(1000, &style, 150.0f,
                              sFxShape::Triangle(sPointF{0, 0}, sPointF{10, 0}, sPointF{0, 10}),
                              sFxShape::Segment(sPointF{0, 0}, sPointF{1, 1}));
    for (int tick = 0; tick < 10; ++tick) {
        pool.Update();
    }
    EXPECT_EQ(logic, Random::GetState(0));
    EXPECT_NE(visual, Random::GetState(1));
}

TEST(ParticleStyle, TheCurveRunsThroughItsKeysAndNeverDividesByAnEmptySegment) {
    struct sCase {
        float middle;
        float f;
        float alpha;
        float scale;
    };
    sFxParticleStyle style;
    style.alphaBirth = 255.0f;
    style.alphaMiddle = 255.0f;
    style.alphaDeath = 127.0f;
    style.scaleBirth = 0.5f;
    style.scaleMiddle = 1.0f;
    style.scaleDeath = 2.0f;
    // The rain streak's middle key 0: alpha falls from 255 at birth to 127.
    const sCase cases[] = {
        {0.0f, 0.0f, 255.0f, 1.0f},  {0.0f, 0.5f, 191.0f, 1.5f},   {0.0f, 1.0f, 127.0f, 2.0f},
        {0.5f, 0.0f, 255.0f, 0.5f},  {0.5f, 0.25f, 255.0f, 0.75f}, {0.5f, 0.75f, 191.0f, 1.5f},
        {1.0f, 0.5f, 255.0f, 0.75f}, {1.0f, 1.0f, 255.0f, 1.0f},
    };
    for (const sCase &c : cases) {
        style.middleKey = c.middle;
        // The start value -1 is outside the expected results, so an output that CurveAt leaves
        // unwritten shows up.
        float alpha = -1.0f;
        float scale = -1.0f;
        // With the middle at 0.5, f = 0.75 is halfway to death: alpha 255 - 128 / 2 = 191, scale
        // 1.5. A middle of 0 starts at the middle values, and a middle of 1 ends on them, without
        // reaching the death values.
        style.CurveAt(c.f, &alpha, &scale);
        EXPECT_FALSE(std::isnan(alpha));
        EXPECT_FLOAT_EQ(c.alpha, alpha) << c.middle << " " << c.f;
        EXPECT_FLOAT_EQ(c.scale, scale) << c.middle << " " << c.f;
    }
}

TEST(ParticleStyle, TheSplashRunsItsEightFramesOnceAndHoldsTheLast) {
    sFxParticleStyle style;
    style.frameCount = 8;
    style.period = 2500;
    const int ages[] = {0, 312, 313, 1250, 2499, 2500, 3000, 3500};
    // The frame is age x 8 / 2500 rounded down: 312 gives 0.998 and so 0, 313 gives 1.002 and so
    // 1. From 2500 on it is held at 7 instead of wrapping to 0.
    const int frames[] = {0, 0, 1, 4, 7, 7, 7, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(frames[i], style.FrameAt(ages[i])) << ages[i];
        // The time handed to the sprite draw selects that same frame.
        EXPECT_EQ(frames[i], grFrameForTime(style.FrameTimeAt(ages[i]), 2500, 8)) << ages[i];
    }
}

} // namespace
