// The particle emitter: the parameter block, emission and its clock, motion
// and death of particles, copies, and the seeded generator.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "engine/util/math.h"
#include "game/objects/effects/emitter_params.h"
#include "game/objects/effects/particle_emitter.h"
#include "tests/game/objects/effects/fx_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using fxtest::FxTest;

// Builds an emitter by encoding the parameters and loading the block from memory, so the tests
// below also pass through the decoder. The actor is null, which is enough while nothing is drawn.
std::unique_ptr<sParticleEmitter> Emitter(const sEmitterParams &params) {
    auto e = std::make_unique<sParticleEmitter>();
    uint8_t block[kEmitterParamsSize];
    EncodeEmitterParams(params, block);
    LoadEmitterParamsFromMemory(e.get(), block, kEmitterParamsSize, nullptr);
    return e;
}

// Emission at a fixed rate with particles that live for 10 s, far longer than the tests run, so
// changes in the particle count come from emission or from what the test does. Fields not named
// keep their defaults.
sEmitterParams Steady(int emission, float lifetime) {
    sEmitterParams p;
    p.emission = emission;
    p.lifetime = lifetime;
    p.particleLifeMin = 10.0f;
    p.particleLifeMax = 10.0f;
    return p;
}

TEST(EmitterParams, EveryFieldSitsAtItsOffset) {
    // Each field gets a distinct value; the block must hold it, little-endian,
    // at the offset of the file layout, and decode back to the same record.
    int count = 0;
    const sEmitterParamField *fields = EmitterParamFields(&count);
    ASSERT_EQ(count, 31);
    sEmitterParams p;
    for (int i = 0; i < count; ++i) {
        // The values depend on the index, so two swapped fields would show up. Halves are exact in
        // a float, which allows comparing raw bits below.
        if (fields[i].kind == eParamKind::Float) {
            SetEmitterParamFloat(&p, fields[i], 0.5f + float(i));
        } else {
            SetEmitterParamInt(&p, fields[i], 100 + i);
        }
    }
    uint8_t block[kEmitterParamsSize];
    EncodeEmitterParams(p, block);
    // The number in a value is the field's index: field 0 holds 100, field 1 holds 1.5 and field
    // 30 holds 30.5. The last field begins at 124 and so ends the block at 128 bytes.
    const struct {
        int offset;
        uint32_t raw;
    } expected[] = {
        {0, 0},                                // actor slot
        {4, 100},                              // emission
        {8, 0x3FC00000u},                      // lifetime 1.5
        {28, 106},                             // relative, then three zero bytes
        {32, std::bit_cast<uint32_t>(7.5f)},   // speedMin
        {88, std::bit_cast<uint32_t>(21.5f)},  // colourStart r
        {116, std::bit_cast<uint32_t>(28.5f)}, // colourEnd a
        {124, std::bit_cast<uint32_t>(30.5f)}, // alphaVar
    };
    for (const auto &e : expected) {
        // The bytes are put together by hand, lowest first, so the check does not depend on the
        // byte order of the machine.
        const uint32_t got = uint32_t(block[e.offset]) | uint32_t(block[e.offset + 1]) << 8 |
                             uint32_t(block[e.offset + 2]) << 16 |
                             uint32_t(block[e.offset + 3]) << 24;
        EXPECT_EQ(got, e.raw) << "offset " << e.offset;
    }
    sEmitterParams back;
    ASSERT_TRUE(DecodeEmitterParams(block, kEmitterParamsSize, &back));
    EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
    // Bytes in the actor slot and the padding are ignored.
    block[0] = block[1] = block[29] = block[31] = 0xAB;
    ASSERT_TRUE(DecodeEmitterParams(block, kEmitterParamsSize, &back));
    EXPECT_EQ(std::memcmp(&back, &p, sizeof p), 0);
}

TEST_F(FxTest, ParticleFilesOfAnotherSizeGiveZeroParameters) {
    const sEmitterParams good = fxtest::BurstParams();
    fxtest::WriteParticleFile("good.bin", good);
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile("good.bin", &bytes));
    // A valid file has 128 bytes. One byte less and one byte more are both refused, so an
    // oversized file is not simply read up to its expected length.
    ASSERT_TRUE(qvtest::WriteFile("short.bin", bytes.substr(0, 127)));
    ASSERT_TRUE(qvtest::WriteFile("long.bin", bytes + "x"));
    sFxActor actor;
    struct Case {
        const char *path;
        int emission;
        const char *logged; // in the error log, or null
    } cases[] = {
        {"good.bin", 200, nullptr},
        {"short.bin", 0, "'short.bin': 127 bytes"},
        {"long.bin", 0, "'long.bin': 129 bytes"},
        {"missing.bin", 0, "'missing.bin' cannot be read"},
    };
    for (const Case &c : cases) {
        auto e = std::make_unique<sParticleEmitter>();
        // Leftover state from an earlier run. Loading must clear it whether or not the file is
        // good, or old particles would be drawn with new parameters.
        e->alive = 5;
        e->age = 3.0f;
        LoadEmitterParams(e.get(), c.path, &actor);
        EXPECT_EQ(e->params.emission, c.emission) << c.path;
        // The actor is attached even when the file fails, so a failed load leaves a usable emitter
        // that emits nothing.
        EXPECT_EQ(e->actor, &actor) << c.path;
        EXPECT_EQ(e->alive, 0);
        EXPECT_EQ(e->age, kEmitterAgeStopped);
        EXPECT_EQ(e->maxY, 1000.0f);
        if (c.logged != nullptr) {
            EXPECT_NE(fxtest::ErrorLogText().find(c.logged), std::string::npos) << c.path;
        }
    }
}

TEST(Emitter, EmissionCarriesItsResidue) {
    // 10 per second in 25 ms steps: one particle every fourth step.
    auto e = Emitter(Steady(10, -1.0f));
    FireEmitter(e.get());
    EXPECT_EQ(e->age, kEmitterAgeEndless);
    // Each step is worth 10 * 0.025 = 0.25 of a particle. The fraction is kept between updates and
    // makes a whole one in the fourth step; dropping it would mean that slow emitters never emit.
    const int expected[8] = {0, 0, 0, 1, 1, 1, 1, 2};
    for (int step = 0; step < 8; ++step) {
        EXPECT_EQ(UpdateEmitter(e.get(), 0.025f), 0) << "an endless emission never ends";
        EXPECT_EQ(e->alive, expected[step]) << "step " << step;
    }
}

TEST(Emitter, PoolStopsAtAThousandAndLosesTheRest) {
    auto e = Emitter(Steady(100000, -1.0f));
    FireEmitter(e.get());
    UpdateEmitter(e.get(), 0.01505f); // 1505 wanted
    EXPECT_EQ(e->alive, kEmitterPoolSize);
    // 505 of the 1505 particles find no room. Carrying them over would refill the pool in a sudden
    // burst as soon as older particles died.
    EXPECT_LT(e->residue, 1.0f) << "the particles beyond the pool are not carried";
    UpdateEmitter(e.get(), 0.025f);
    EXPECT_EQ(e->alive, kEmitterPoolSize);
}

TEST(Emitter, RunningOutReturnsOneWithoutMovingParticles) {
    sEmitterParams p = Steady(40, 0.1f);
    p.speedMin = p.speedMax = 100.0f;
    auto e = Emitter(p);
    FireEmitter(e.get());
    EXPECT_EQ(UpdateEmitter(e.get(), 0.05f), 0);
    EXPECT_EQ(e->alive, 2);
    const float y = e->particles[0].y;
    // The call in which the age reaches 0.1 s returns before it emits or moves anything, so the
    // two particles from the first call, 40 * 0.05, stay as they were.
    EXPECT_EQ(UpdateEmitter(e.get(), 0.05f), 1) << "the emission time is reached";
    EXPECT_EQ(e->particles[0].y, y) << "not advanced in that call";
    EXPECT_EQ(e->alive, 2);
    // A stopped emitter goes on moving its living particles and keeps returning 1, so callers can
    // go on updating it until the last one is gone. Up the screen means a smaller y.
    EXPECT_EQ(UpdateEmitter(e.get(), 0.05f), 1) << "stopped";
    EXPECT_LT(e->particles[0].y, y) << "moving up afterwards";
    EXPECT_EQ(e->alive, 2) << "no new particles";
}

TEST(Emitter, ParticlesDieByLifeOrBoundingBoxAndTheLastTakesTheirSlot) {
    // No emission, so the three particles set up by hand are the whole population. Their x values
    // serve as names.
    auto e = Emitter(Steady(0, -1.0f));
    e->maxY = 768.0f;
    e->alive = 3;
    for (int i = 0; i < 3; ++i) {
        sParticle &q = e->particles[i];
        // Clears velocities and accelerations, so that a particle moves only by what the test
        // sets.
        std::memset(&q, 0, sizeof q);
        q.life = 5.0f;
        q.x = float(i);
        q.y = 100.0f;
    }
    e->particles[0].life = 0.01f; // dies of age
    // One step adds 100 * 0.025 = 2.5 and takes it to 769.5. The box is tested before the motion,
    // so the particle survives this step and dies in the next.
    e->particles[1].y = 767.0f;   // crosses 768 in this step
    e->particles[1].vy = 100.0f;
    UpdateEmitter(e.get(), 0.025f);
    ASSERT_EQ(e->alive, 2);
    // Filling the gap with the last particle keeps the living ones packed at the front, but it
    // changes their order. Code must not keep an index to a particle across an update, and the
    // moved particle must still get its own update.
    EXPECT_EQ(e->particles[0].x, 2.0f) << "the last particle moved into the dead one's slot";
    EXPECT_GT(e->particles[1].y, 768.0f) << "outside, judged by the position before motion";
    UpdateEmitter(e.get(), 0.025f);
    ASSERT_EQ(e->alive, 1) << "dies on the next step";
    EXPECT_EQ(e->particles[0].x, 2.0f);
}

TEST(Emitter, MotionFollowsGravityAndRadialAcceleration) {
    auto e = Emitter(Steady(0, -1.0f));
    // The radial direction is measured from the emitter's position, so that has to be set first.
    MoveEmitter(e.get(), 100.0f, 100.0f);
    e->alive = 1;
    sParticle &q = e->particles[0];
    std::memset(&q, 0, sizeof q);
    q.life = 10.0f;
    q.x = 110.0f; // right of the emitter: radial is +x, tangential +y
    q.y = 100.0f;
    q.gravity = 10.0f;
    q.radialAccel = 100.0f;
    q.tangentialAccel = 20.0f;
    q.size = 1.0f;
    q.sizeDelta = -0.5f;
    q.a = 1.0f;
    q.da = -0.25f;
    UpdateEmitter(e.get(), 0.5f);
    // Velocity is updated before position. Radial acceleration gives vx = 100 * 0.5 = 50, and x
    // moves by 50 * 0.5 = 25 to 135. With the old velocity of 0 it would have stayed at 110.
    EXPECT_FLOAT_EQ(q.vx, 50.0f);
    // Tangential acceleration gives 20 * 0.5 = 10 and gravity 10 * 0.5 = 5. The sum of 15 then
    // moves y by 7.5.
    EXPECT_FLOAT_EQ(q.vy, 10.0f + 5.0f);
    EXPECT_FLOAT_EQ(q.x, 135.0f);
    EXPECT_FLOAT_EQ(q.y, 107.5f);
    EXPECT_FLOAT_EQ(q.size, 0.75f);
    EXPECT_FLOAT_EQ(q.a, 0.875f);
}

TEST(Emitter, FireAtSpreadsNoStreakFromTheOldPosition) {
    auto e = Emitter(Steady(400, -1.0f));
    FireEmitterAt(e.get(), 10.0f, 10.0f);
    UpdateEmitter(e.get(), 0.025f);
    // With true the living particles are removed as well, so those counted after the restart are
    // all new: 400 * 0.025 = 10.
    StopEmitter(e.get(), true);
    for (int i = 0; i < 40; ++i) {
        UpdateEmitter(e.get(), 0.025f); // a long pause
    }
    // Firing at a point sets the previous position along with the current one. Otherwise the first
    // particles would be spread over the way from (10, 10). The 2 pixels allowed below cover the
    // small scatter at birth.
    FireEmitterAt(e.get(), 500.0f, 300.0f);
    UpdateEmitter(e.get(), 0.025f);
    ASSERT_EQ(e->alive, 10);
    for (int i = 0; i < e->alive; ++i) {
        EXPECT_NEAR(e->particles[i].x, 500.0f, 2.0f);
        EXPECT_NEAR(e->particles[i].y, 300.0f, 2.0f);
    }
    // While running, a move spreads the next particles along the way.
    MoveEmitter(e.get(), 600.0f, 300.0f);
    UpdateEmitter(e.get(), 0.025f);
    float minX = 1e9f;
    float maxX = -1e9f;
    // Starts at 10 to leave out the particles born before the move; none has died, so they still
    // hold the first slots.
    for (int i = 10; i < e->alive; ++i) {
        minX = std::fmin(minX, e->particles[i].x);
        maxX = std::fmax(maxX, e->particles[i].x);
    }
    // The two bounds overlap to leave room for chance. If all were born at the new place, the
    // minimum would be near 600; if all at the old one, the maximum would be near 500.
    EXPECT_LT(minX, 560.0f);
    EXPECT_GT(maxX, 540.0f);
}

TEST(Emitter, TheSameSeedGivesTheSameParticles) {
    const sEmitterParams p = fxtest::BurstParams();
    auto run = [&](uint32_t seed) {
        // The generator is shared by all emitters, so each run seeds it again. Without that the
        // second run would continue the sequence of the first.
        mathMTInit(seed);
        auto e = Emitter(p);
        FireEmitterAt(e.get(), 50.0f, 60.0f);
        for (int i = 0; i < 30; ++i) {
            UpdateEmitter(e.get(), 0.025f);
        }
        return e;
    };
    auto a = run(99);
    auto b = run(99);
    auto c = run(100);
    // Makes sure that there is something to compare, as a comparison of zero particles would pass.
    // The equal counts asserted next keep the byte comparison to living particles in both
    // emitters.
    ASSERT_GT(a->alive, 50);
    ASSERT_EQ(a->alive, b->alive);
    EXPECT_EQ(std::memcmp(a->particles, b->particles, sizeof(sParticle) * size_t(a->alive)), 0);
    EXPECT_NE(std::memcmp(a->particles, c->particles, sizeof(sParticle) * size_t(a->alive)), 0);
}

TEST(Emitter, BirthDrawsFollowTheirRanges) {
    // Ranges that collapse to one value leave nothing to chance.
    sEmitterParams p = Steady(40, -1.0f);
    p.particleLifeMin = p.particleLifeMax = 2.0f;
    p.direction = 3.14159265f / 2.0f; // to the right
    p.speedMin = p.speedMax = 50.0f;
    p.sizeStart = 2.0f;
    p.sizeEnd = 0.0f;
    p.spinStart = 1.0f;
    p.spinEnd = 5.0f;
    p.colourStart[0] = 0.5f;
    p.colourEnd[0] = 1.0f;
    p.colourStart[3] = 1.0f;
    auto e = Emitter(p);
    FireEmitterAt(e.get(), 0.0f, 0.0f);
    // 40 * 0.025 gives exactly one particle.
    UpdateEmitter(e.get(), 0.025f);
    ASSERT_EQ(e->alive, 1);
    const sParticle &q = e->particles[0];
    EXPECT_FLOAT_EQ(q.life, 2.0f);
    EXPECT_NEAR(q.vx, 50.0f, 1e-3f);
    EXPECT_NEAR(q.vy, 0.0f, 1e-3f);
    // Still the full start size, although the size falls by 1 per second: a particle is not
    // advanced in the update that creates it.
    EXPECT_FLOAT_EQ(q.size, 2.0f) << "sizeVar 0";
    // The rates are the difference of end and start divided by the life of 2 s: (0 - 2) / 2 = -1
    // for the size, (5 - 1) / 2 = 2 for the spin and (1 - 0.5) / 2 = 0.25 for red.
    EXPECT_FLOAT_EQ(q.sizeDelta, -1.0f);
    EXPECT_FLOAT_EQ(q.spinDelta, 2.0f);
    EXPECT_FLOAT_EQ(q.dr, 0.25f);
    EXPECT_FLOAT_EQ(q.da, -0.5f);
    EXPECT_LE(std::fabs(q.x), 2.0f);
}

TEST(Emitter, CopyTakesParticlesStateAndActor) {
    sFxActor actor;
    auto a = Emitter(fxtest::BurstParams());
    a->actor = &actor;
    FireEmitterAt(a.get(), 5.0f, 6.0f);
    // Leaves about 20 living particles, so the copy has more than parameters to take over.
    UpdateEmitter(a.get(), 0.1f);
    auto b = std::make_unique<sParticleEmitter>();
    CopyEmitter(b.get(), *a);
    EXPECT_EQ(b->actor, &actor);
    EXPECT_EQ(b->alive, a->alive);
    EXPECT_EQ(b->age, a->age);
    EXPECT_EQ(std::memcmp(b->particles, a->particles, sizeof(sParticle) * size_t(a->alive)), 0);
    // Only the copy is updated, which brings it to about 40 particles while the source stays at
    // 20.
    UpdateEmitter(b.get(), 0.1f);
    EXPECT_NE(b->alive, a->alive) << "the copy runs on its own";
}

TEST(Emitter, RandomValuesStayBelowOne) {
    mathMTInit(5);
    for (int i = 0; i < 5000; ++i) {
        // Zero is allowed and one is not. The fixed seed makes a failure repeatable.
        const float u = EmitterRandom();
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

} // namespace
