/*
 * Tests cFog, a grid of vertices ten pixels apart whose texels hold the fog's opacity in the top
 * byte and its noise colour in the lower three. Reveals and events lower the alphas, Tick moves
 * timed reveals on and rebuilds a dark level, and Animate recolours the grid and fades it once
 * clearing is wanted. A row holds two texels for each column: the even one is the row's own
 * vertex, the odd one the vertex a row further down. The colour code is checked against a plain
 * second implementation that must agree in every bit, and the drawing against a reference picture.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/gfx/draw_batch.h"
#include "game/core/binary_stream.h"
#include "game/core/event_hub.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/fog.h"
#include "game/level/level_context.h"
#include "game/level/level_seams.h"
#include "tests/game/level/fog_draw_fixture.h"
#include "tests/game/level/level_fixtures.h"

namespace {

using Map::cFog;
using Map::kFogRows;
using Map::kFogRowTexels;

// Every vertex closed (fraction 1) unless the caller changes it.
gArray<float> ClosedValues() {
    gArray<float> values;
    for (int i = 0; i < Map::kFogValues; ++i) {
        values.PushBack(1.0f);
    }
    return values;
}

class FogTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The seed has to be set before Init, which draws the noise lattice from the random
        // stream. The noise test rebuilds the same lattice from seed 3.
        Random::Init(3);
        fog.Init(1024, 768);
        fog.LoadFromValues(ClosedValues());
    }
    void TearDown() override {
        // The calls are global, so one test's callback would otherwise still be installed when the
        // next test runs.
        Map::SetTotemFireCalls(nullptr, nullptr);
        LevelTest::TearDown();
    }
    // Flattens the grid row by row, so entry r * kFogRowTexels + t is texel t of row r and two
    // fogs can be compared with one check.
    std::vector<int> Alphas(const cFog &f) const {
        std::vector<int> out;
        for (int r = 0; r < kFogRows; ++r) {
            for (int t = 0; t < kFogRowTexels; ++t) {
                out.push_back(f.AlphaAt(r, t));
            }
        }
        return out;
    }
    cFog fog;
};

TEST_F(FogTest, GridAndOpacityFollowTheScreenAndTheDarkFlag) {
    EXPECT_EQ(fog.width, 104);
    EXPECT_EQ(fog.height, 78);
    EXPECT_EQ(fog.maxAlpha, 241.0f);
    EXPECT_EQ(fog.layer, 90);
    EXPECT_EQ(fog.id, 10000);
    EXPECT_EQ(fog.flags & (Map::kObjHeap | Map::kObjDestroyOnly | Map::kObjPickable), 0u);
    leveltest::WriteIniMakingFolders("data/balance.ini", "[Main]\ndarkOpacity=200\n");
    // The flag has to be set before SetupOpacity, which looks at it to choose the dark opacity
    // from the file over the normal 241.
    fog.isDark = true;
    fog.SetupOpacity();
    EXPECT_EQ(fog.maxAlpha, 200.0f);
    EXPECT_EQ(fog.lightnessMax, 20);
}

TEST_F(FogTest, FoggedQueryAtTheEdgesAndNearMaxAlpha) {
    // With a maximum of 245 the fractions below load as alphas 236 and 235, the two sides of the
    // limit from which a point counts as fogged.
    fog.maxAlpha = 245.0f;
    gArray<float> values = ClosedValues();
    // Vertex (0, 0) at 236, vertex (1, 0) at 235, vertex (2, 0) clear.
    values[0] = 236.0f / 245.0f;
    values[2] = 235.0f / 245.0f;
    values[4] = 0.0f;
    fog.LoadFromValues(values);
    // A point is judged by the vertex up and left of it: (15, 5) falls to vertex (1, 0) with 235
    // and is open, (5, 5) to vertex (0, 0) with 236 and is fogged. (1040, 5) is column 104 and (5,
    // 780) is row 78, both just past the grid, and outside always counts as fogged.
    struct {
        sPoint p;
        bool fogged;
    } cases[] = {
        {{-10, 5}, true}, {{-5, 5}, true},   {{5, 5}, true},   {{15, 5}, false},
        {{25, 5}, false}, {{1040, 5}, true}, {{5, 780}, true}, {{35, 5}, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(fog.IsFogged(c.p), c.fogged) << c.p.x << "," << c.p.y;
    }
    // The switch wins over everything, even over points outside the grid.
    SetTestSwitch(Game_Map_Hide_Fog, 1);
    EXPECT_FALSE(fog.IsFogged(sPoint{-10, 5}));
    EXPECT_FALSE(fog.IsFogged(sPoint{5, 5}));
}

TEST_F(FogTest, RevealClearsTheInsideAndSoftensTheRimOnly) {
    // Texel 101 of row 26, checked below, is the odd texel of column 50 and so stands for row 27.
    // From the snapped centre (505, 305) it is 35 pixels up and 5 to the left, which gives 0.49 +
    // 0.0025 = 0.4925. Less 0.2, times 1.25 and 0.9, that is about 0.329, or an alpha of 79.
    fog.RevealEllipse(500, 300, 100, 50, false);
    // Snapped centre (505, 305): vertex (50, 30) lies 5, 5 from it.
    EXPECT_EQ(fog.AlphaAt(30, 100), 0);
    // Straight up at 40 of 50 pixels: t = 0.64 gives 241 x 0.495.
    EXPECT_EQ(fog.AlphaAt(26, 101),
              int(241.0f * ((35.0f * 35.0f / 2500.0f + 25.0f / 10000.0f - 0.2f) * 1.25f * 0.9f)));
    EXPECT_EQ(fog.AlphaAt(30, 2 * 62), 241); // 115 pixels right: outside
    EXPECT_EQ(fog.AlphaAt(23, 100), 241);    // 75 pixels up: outside
    // A second, smaller reveal never thickens what the first opened.
    const std::vector<int> before = Alphas(fog);
    fog.RevealEllipse(500, 300, 40, 0, false);
    const std::vector<int> after = Alphas(fog);
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_LE(after[i], before[i]) << i;
    }
    // A radius of 0 opens nothing (and divides by nothing).
    fog.RevealEllipse(100, 100, 0, 0, false);
    EXPECT_EQ(fog.AlphaAt(10, 20), 241);
}

TEST_F(FogTest, AreaEventOpensAtOnceOrGrowsAfterItsDelay) {
    sEventData now(26);
    now.x = 300;
    now.y = 200;
    // value0 and value1 are the two radii. With value2 left alone there is no growing time, so the
    // area opens within OnEvent and no record is kept.
    now.value0 = 60;
    now.value1 = 40;
    fog.OnEvent(&now);
    EXPECT_EQ(fog.AlphaAt(20, 60), 0);
    EXPECT_EQ(fog.RevealCount(), 0);

    cFog grown;
    grown.Init(1024, 768);
    grown.LoadFromValues(ClosedValues());
    sEventData slow = now;
    // Here value2 is the growing time of 1000 ms, value3 the delay of 50 ms and value4 marks the
    // opening as lasting.
    slow.value2 = 1000;
    slow.value3 = 50;
    slow.value4 = 1;
    grown.OnEvent(&slow);
    grown.Tick(25);
    grown.Tick(25); // the delay ends here
    EXPECT_EQ(grown.AlphaAt(20, 60), 241);
    // Forty ticks fill the 1000 ms of growth. The grown area must end texel for texel like the one
    // opened at once.
    for (int t = 0; t < 1000; t += 25) {
        grown.Tick(25);
    }
    EXPECT_EQ(Alphas(grown), Alphas(fog));
    EXPECT_EQ(grown.RevealCount(), 0); // lasting records go when done
}

TEST_F(FogTest, DarkLevelKeepsLastingOpeningsAndLosesTheOthers) {
    leveltest::WriteIniMakingFolders("data/balance.ini", "[Main]\ndarkOpacity=230\n");
    fog.isDark = true;
    fog.SetupOpacity();
    // Loaded again because a fraction of 1 now means the new maximum of 230, no longer 241.
    fog.LoadFromValues(ClosedValues());
    fog.RevealEllipse(200, 200, 50, 50, false); // a worker's light
    fog.RevealEllipse(600, 200, 50, 50, true);  // a lasting area
    EXPECT_EQ(fog.AlphaAt(20, 40), 0);
    // On a dark level each tick sets the alphas back to the lasting layer, so a light that is to
    // stay has to be revealed again after every tick.
    fog.Tick(25);
    EXPECT_EQ(fog.AlphaAt(20, 40), 230);
    EXPECT_EQ(fog.AlphaAt(20, 120), 0);

    // A fire's record stays until the fire goes out (event 27), then shrinks
    // back and is dropped; the opening goes with it.
    sEventData fire(26);
    fire.x = 400;
    fire.y = 400;
    fire.value0 = 60;
    fire.value1 = 60;
    // Growing takes 100 ms, or four ticks, so after the ten ticks below the fire is fully open.
    // value4 is not set, which is why its record stays after the growth ends.
    fire.value2 = 100;
    fire.objectId = 77;
    fog.OnEvent(&fire);
    for (int i = 0; i < 10; ++i) {
        fog.Tick(25);
    }
    EXPECT_EQ(fog.AlphaAt(40, 80), 0);
    EXPECT_EQ(fog.RevealCount(), 1);
    // Event 27 ends only the record with the same objectId, so number 5 must leave fire 77
    // burning.
    sEventData other(27);
    other.objectId = 5;
    fog.OnEvent(&other);
    fog.Tick(25);
    EXPECT_EQ(fog.RevealCount(), 1);
    sEventData out(27);
    out.objectId = 77;
    fog.OnEvent(&out);
    // Six ticks are 150 ms, more than the 100 ms the opening needs to shrink.
    for (int i = 0; i < 6; ++i) {
        fog.Tick(25);
    }
    EXPECT_EQ(fog.RevealCount(), 0);
    // With the record gone, one more tick takes the alphas from the lasting layer and closes the
    // place again.
    fog.Tick(25);
    EXPECT_EQ(fog.AlphaAt(40, 80), 230);
}

// The callback captures nothing and reports through these two globals, so the test sets the
// counter back to 0 before it starts.
int g_fireStarts = 0;
sPointF g_firePoint;

TEST_F(FogTest, RepairedTotemsStartTheWalkingFireAndTheFogFades) {
    g_fireStarts = 0;
    Map::SetTotemFireCalls(
        [](float x, float y) {
            ++g_fireStarts;
            g_firePoint = sPointF{x, y};
        },
        nullptr);
    // Two totems need two repair events: the first must leave clearWanted off, and the second sets
    // it and starts the fire once.
    fog.totemCount = 2;
    sEventData repaired(31);
    fog.OnEvent(&repaired);
    EXPECT_FALSE(fog.clearWanted);
    fog.OnEvent(&repaired);
    EXPECT_TRUE(fog.clearWanted);
    EXPECT_EQ(g_fireStarts, 1);
    EXPECT_EQ(g_firePoint.y, -1000.0f);
    // Animate turns the wish into isClearing and takes the first fading step in the same call: 241
    // * 0.95 = 228.95, cut to 228. A second step would give 216, which is how the check further
    // down would notice one.
    fog.Animate(25);
    EXPECT_TRUE(fog.isClearing);
    EXPECT_EQ(fog.AlphaAt(10, 10), int(241 * 0.95f));
    // No new noise (and no fading step) until a frame was drawn.
    fog.Animate(25);
    EXPECT_EQ(fog.AlphaAt(10, 10), int(241 * 0.95f));
}

TEST_F(FogTest, AllTasksDoneClearsAFogWithoutTotems) {
    // Sets the wish directly, with no repair event, to show that Animate alone is enough to begin
    // the clearing.
    fog.clearWanted = true;
    fog.Animate(25);
    EXPECT_TRUE(fog.isClearing);
}

TEST_F(FogTest, MapPartRoundTripsThroughWriteBin) {
    gArray<float> values = ClosedValues();
    // Every seventh value becomes 0, 0.25, 0.5, 0.75 or 1, so alphas between open and closed, such
    // as 0.25 * 241 = 60.25, also have to survive the trip.
    for (int i = 0; i < values.Count(); i += 7) {
        values[i] = float(i % 5) / 4.0f;
    }
    fog.LoadFromValues(values);
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("fog.bin"));
    fog.WriteBin(out);
    // Closed before the file is opened for reading, so that everything written is in it.
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("fog.bin"));
    // The part is one four-byte float for each value, with no header.
    EXPECT_EQ(in.GetSize(), Map::kFogValues * 4);
    cFog copy;
    copy.Init(1024, 768);
    copy.LoadFromMap(in);
    EXPECT_EQ(Alphas(copy), Alphas(fog));
    // Broken values (out of range, not a number) stay inside the alpha range.
    values[0] = 7.0f;
    values[2] = -3.0f;
    fog.LoadFromValues(values);
    EXPECT_EQ(fog.AlphaAt(0, 0), 241);
    EXPECT_EQ(fog.AlphaAt(0, 2), 0);
}

TEST_F(FogTest, WorkersRevealThroughTheLevelCall) {
    Map::FogInit(1024, 768);
    Map::cFog *shared = Map::GetFog();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(Map::GetFogObject(), shared);
    shared->LoadFromValues(ClosedValues());
    Map::RevealFog(sPoint{150, 150}, 75);
    EXPECT_FALSE(shared->IsFogged(sPoint{150, 150}));
    // This point is 100 pixels below the centre, beyond the radius of 75.
    EXPECT_TRUE(shared->IsFogged(sPoint{150, 250}));
    Map::ReleaseFog();
    EXPECT_EQ(Map::GetFog(), nullptr);
    Map::RevealFog(sPoint{150, 150}, 75); // nothing left to reveal
}

TEST(FogColour, HslToRgb) {
    // All inputs run from 0 to 255. Without saturation the three channels equal the lightness; hue
    // 85 is a third of the way round and gives green, 170 is two thirds and gives blue.
    struct {
        int h, s, l;
        int r, g, b;
    } cases[] = {
        {0, 0, 200, 200, 200, 200}, {100, 0, 20, 20, 20, 20},  {0, 255, 128, 255, 1, 1},
        {85, 255, 128, 3, 255, 1},  {170, 255, 64, 1, 3, 127}, {0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        Map::HslToRgb(c.h, c.s, c.l, &r, &g, &b);
        EXPECT_EQ(int(r), c.r) << c.h << " " << c.s << " " << c.l;
        EXPECT_EQ(int(g), c.g) << c.h << " " << c.s << " " << c.l;
        EXPECT_EQ(int(b), c.b) << c.h << " " << c.s << " " << c.l;
    }
}

// The noise pass written the straightforward way, one vertex at a time, on
// its own copy of the lattice (drawn from the visual stream as Init draws
// it): the fog must give the same texels, byte for byte.
class ReferenceNoise {
public:
    // Reseeds the shared stream, so build it after the fog under test has drawn its own lattice.
    // Values are drawn one by one in storage order: plane, then row, then column.
    explicit ReferenceNoise(int seed) {
        Random::Init(seed);
        lattice.resize(size_t(kLattice) * kLattice * kLattice);
        for (float &value : lattice) {
            value = float(Random::get(32768, 1)) / 32768.0f;
        }
    }

    // The texels after the pass, from the texels before it and the fog's
    // settings (its maxima already cut to 255).
    std::vector<uint32_t> Apply(const cFog &fog, std::vector<uint32_t> texels) const {
        std::vector<float> sums(size_t(kFogRows) * kColumns, 0.0f);
        // Adds five octaves, from the coarsest with weight 16 down to the finest with weight 1.
        // Float sums can change in the last bit with their order, so the order is part of the
        // exact result.
        for (int k = 4; k >= 0; --k) {
            const float a = float(1 << k);
            const float s = fog.noiseTime / a;
            const float n = std::floor(s);
            const float f = s - n;
            const float g = 1.0f - f;
            // Time picks two neighbouring planes. At time 1.5 the finest octave has n = 1 and f =
            // 0.5, so planes 1 and 0 count half each.
            const float *t0 = &lattice[size_t(Mod64(int(n))) * kLattice * kLattice];
            const float *t1 = &lattice[size_t(Mod64(int(n) - 1)) * kLattice * kLattice];
            for (int r = 0; r < kFogRows; ++r) {
                const Entry re = Octave(r, k);
                for (int c = 0; c < kColumns; ++c) {
                    const Entry ce = Octave(c, k);
                    auto plane = [&](const float *p) {
                        const float *y0 = p + re.n * kLattice;
                        const float *y1 = p + re.n1 * kLattice;
                        const float top = y0[ce.n] * ce.f + y0[ce.n1] * ce.g;
                        const float bottom = y1[ce.n] * ce.f + y1[ce.n1] * ce.g;
                        return top * re.f + bottom * re.g;
                    };
                    sums[size_t(r * kColumns + c)] += a * (plane(t0) * f + plane(t1) * g);
                }
            }
        }
        for (int r = 0; r < kFogRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                // The weights add up to 31 but the sum is divided by 29, so v can pass 1 and the
                // clamps are needed. In the range 125 to 255, v = 0.5 gives a lightness of 190,
                // while v = 31 / 29 would give 264 and is cut to 255.
                const float v = sums[size_t(r * kColumns + c)] / 29.0f;
                const int h = std::clamp(
                    fog.hueMin + int(std::lround(v * float(fog.hueMax - fog.hueMin))), 0, 255);
                const int sat = std::clamp(
                    fog.saturationMin +
                        int(std::lround(v * float(fog.saturationMax - fog.saturationMin))),
                    0, 255);
                const int l =
                    std::clamp(fog.lightnessMin +
                                   int(std::lround(v * float(fog.lightnessMax - fog.lightnessMin))),
                               0, 255);
                uint8_t red = 0;
                uint8_t green = 0;
                uint8_t blue = 0;
                Map::HslToRgb(h, sat, l, &red, &green, &blue);
                uint32_t &texel = texels[size_t(r * kFogRowTexels + 2 * c)];
                texel = (texel & 0xFF000000u) | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
            }
        }
        // Runs after all even texels are coloured, since each odd texel is a copy of the even one
        // a row below. The copy takes the alpha as well. The last row has no row below it, so its
        // odd texels keep what they had.
        for (int r = 0; r + 1 < kFogRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                texels[size_t(r * kFogRowTexels + 2 * c + 1)] =
                    texels[size_t((r + 1) * kFogRowTexels + 2 * c)];
            }
        }
        return texels;
    }

private:
    static constexpr int kLattice = 64;
    static constexpr int kColumns = Map::kFogColumns;
    struct Entry {
        float f, g;
        int n, n1;
    };
    // The % operator keeps the sign of a negative number, so 64 is added before the second one: -1
    // becomes 63 and the lattice repeats in both directions.
    static int Mod64(int n) { return ((n % kLattice) + kLattice) % kLattice; }
    // Splits grid index i for octave k into two lattice points and their weights. For i = 5 and k
    // = 2, u is 1.25: point 1 weighs 0.25 and the point before it, 0, weighs 0.75. For i = 0 the
    // point before wraps round to 63 and has the full weight.
    static Entry Octave(int i, int k) {
        const float u = float(i) / float(1 << k);
        const float n = std::floor(u);
        return {u - n, 1.0f - (u - n), Mod64(int(n)), Mod64(int(n) - 1)};
    }
    std::vector<float> lattice;
};

std::vector<uint32_t> Texels(const cFog &f) {
    std::vector<uint32_t> out;
    for (int r = 0; r < kFogRows; ++r) {
        for (int t = 0; t < kFogRowTexels; ++t) {
            out.push_back(f.TexelAt(r, t));
        }
    }
    return out;
}

// The first texel where two layers differ, or -1.
int FirstDifference(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
    // If one layer is shorter and they agree up to its end, the shorter length is returned, so a
    // difference in size never passes as equal.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (a[i] != b[i]) {
            return int(i);
        }
    }
    return a.size() == b.size() ? -1 : int(std::min(a.size(), b.size()));
}

TEST_F(FogTest, NoiseColoursMatchTheVertexByVertexPass) {
    const ReferenceNoise reference(3); // the seed SetUp gave Init
    // Alphas that differ from texel to texel, so that a texel copied from
    // the wrong place shows.
    gArray<float> values = ClosedValues();
    for (int i = 0; i < values.Count(); ++i) {
        values[i] = float((i * 37) % 101) / 100.0f;
    }
    fog.LoadFromValues(values);
    // Keeps Animate from moving noiseTime on, so the reference reads the same time the pass used.
    fog.noiseSpeed = 0.0f;
    struct Ranges {
        int hueMin, hueMax, saturationMin, saturationMax, lightnessMin, lightnessMax;
    };
    const Ranges ranges[] = {
        {0, 0, 0, 0, 125, 255},                // daylight fog
        {0, 0, 0, 0, 0, 20},                   // dark level
        {0, 255, 0, 255, 0, 255},              // every channel
        {10, 200, 255, 255, 128, 128},         // hue only, lightness at the switch
        {255, 0, 200, 30, 255, 0},             // falling ranges
        {100, 400, 50, 300, 200, 1000},        // maxima past 255, sums past 29
        {-100, 255, -50, 100, -300, 255},      // minima below zero
        {-4000000, 255, 0, 4000000, 100, 200}, // large products, still wide
        {-1000000000, 255, 0, 0, 0, 255},      // too large for the wide code
        {INT_MIN + 300, INT_MIN + 555, 5000000, -5000000, 0, 0}, // likewise
    };
    // The times lie on and beside the steps between planes. At 64 the finest octave wraps to plane
    // 0, at 1024 the coarsest does, and -2.5 has a floor of -3, which takes planes 61 and 60.
    const float times[] = {0.0f,  0.0625f, 0.5f,     1.5f,    15.999f, 16.0f,    31.75f, 63.5f,
                           64.0f, 100.3f,  1023.96f, 1024.0f, 4097.3f, 9999.99f, -2.5f};
    // Both settings of the switch have to give the same texels as the reference.
    for (bool narrow : {false, true}) {
        Map::SetFogNoiseNarrow(narrow);
        for (const Ranges &q : ranges) {
            for (float time : times) {
                for (bool clearing : {false, true}) {
                    // Set anew for every pass, because Animate writes the cut maxima back into the
                    // fog and the next pass would start from those.
                    fog.hueMin = q.hueMin;
                    fog.hueMax = q.hueMax;
                    fog.saturationMin = q.saturationMin;
                    fog.saturationMax = q.saturationMax;
                    fog.lightnessMin = q.lightnessMin;
                    fog.lightnessMax = q.lightnessMax;
                    fog.noiseTime = time;
                    fog.isClearing = clearing;
                    // Takes the place of a drawn frame; without it Animate would skip the noise.
                    fog.needsNoise = true;
                    const std::vector<uint32_t> before = Texels(fog);
                    fog.Animate(0);
                    // The maxima are cut to 255 for good.
                    ASSERT_EQ(fog.hueMax, std::min(q.hueMax, 255));
                    ASSERT_EQ(fog.saturationMax, std::min(q.saturationMax, 255));
                    ASSERT_EQ(fog.lightnessMax, std::min(q.lightnessMax, 255));
                    std::vector<uint32_t> expected = reference.Apply(fog, before);
                    if (clearing) {
                        // The fade comes after the colours and the row copies, so it is applied to
                        // the finished texels, and it cuts the product to a whole number.
                        for (uint32_t &texel : expected) {
                            const int alpha = int(float(texel >> 24) * 0.95f);
                            texel = (texel & 0x00FFFFFFu) | uint32_t(alpha) << 24;
                        }
                    }
                    const std::vector<uint32_t> got = Texels(fog);
                    const int at = FirstDifference(got, expected);
                    // The message is put together only when the check fails, so at is never used
                    // as an index while it is -1.
                    ASSERT_EQ(at, -1)
                        << "narrow " << narrow << " time " << time << " hue " << q.hueMin << ".."
                        << q.hueMax << " clearing " << clearing << ": texel " << at << " is "
                        << std::hex << got[size_t(at)] << ", not " << expected[size_t(at)];
                    // Restore the alphas the fade took.
                    fog.LoadFromValues(values);
                }
            }
        }
    }
    Map::SetFogNoiseNarrow(false);
    // A new lattice (Init again, from another seed) at the time of the last
    // pass.
    fog.noiseTime = times[0];
    fog.needsNoise = true;
    fog.Animate(0);
    Random::Init(8);
    // Init must drop whatever a pass has kept from the old lattice, even though the time is the
    // same. The loop also left isClearing on, and the comparison below expects no fade, so it
    // relies on Init switching that off too.
    fog.Init(1024, 768);
    fog.LoadFromValues(values);
    fog.noiseSpeed = 0.0f;
    fog.noiseTime = times[0];
    fog.needsNoise = true;
    const std::vector<uint32_t> before = Texels(fog);
    fog.Animate(0);
    EXPECT_EQ(FirstDifference(Texels(fog), ReferenceNoise(8).Apply(fog, before)), -1);
}

TEST_F(FogTest, DarkTickTakesEveryAlphaFromTheLastingLayer) {
    leveltest::WriteIniMakingFolders("data/balance.ini", "[Main]\ndarkOpacity=230\n");
    fog.isDark = true;
    fog.SetupOpacity();
    gArray<float> values = ClosedValues();
    // Gives 29 different fractions from 0 to 1, so neighbouring texels differ and one taken from
    // the wrong place shows.
    for (int i = 0; i < values.Count(); ++i) {
        values[i] = float((i * 13) % 29) / 28.0f;
    }
    fog.LoadFromValues(values);
    fog.RevealEllipse(300, 300, 200, 120, false); // current only
    fog.RevealEllipse(700, 500, 90, 0, true);     // the lasting layer
    fog.needsNoise = true;
    fog.Animate(40); // colours in the low bytes
    const std::vector<uint32_t> before = Texels(fog);
    fog.Tick(25);
    const std::vector<uint32_t> after = Texels(fog);
    for (int r = 0; r < kFogRows; ++r) {
        for (int t = 0; t < kFogRowTexels; ++t) {
            const size_t i = size_t(r * kFogRowTexels + t);
            // Only the top byte may change. It comes from the lasting layer, so the first reveal
            // is gone and the second remains, while the noise colour below it stays as it was.
            ASSERT_EQ(after[i], (before[i] & 0x00FFFFFFu) | uint32_t(fog.BaseAlphaAt(r, t)) << 24)
                << r << "," << t;
        }
    }
}

TEST(FogColour, HslToRgbTexelsMatchesHslToRgbForEveryColour) {
    const int count = 256 * 256;
    std::vector<int32_t> h(count);
    std::vector<int32_t> s(count);
    std::vector<int32_t> l(count);
    std::vector<uint32_t> out(count);
    for (int hue = 0; hue < 256; ++hue) {
        // The index carries both other inputs: i = 0x1234 means saturation 0x12 and lightness
        // 0x34.
        for (int i = 0; i < count; ++i) {
            h[size_t(i)] = hue;
            s[size_t(i)] = i >> 8;
            l[size_t(i)] = i & 255;
        }
        // An odd count: the last ones take the one-at-a-time code.
        Map::HslToRgbTexels(h.data(), s.data(), l.data(), count - 3, out.data());
        for (int i = 0; i < count - 3; ++i) {
            uint8_t r = 0;
            uint8_t g = 0;
            uint8_t b = 0;
            Map::HslToRgb(hue, s[size_t(i)], l[size_t(i)], &r, &g, &b);
            // The top byte is 0 here, so the function must leave no alpha in its output.
            const uint32_t want = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
            ASSERT_EQ(out[size_t(i)], want) << hue << " " << s[size_t(i)] << " " << l[size_t(i)];
        }
    }
}

class FogDrawTest : public leveltest::DrawLevelTest {};

TEST_F(FogDrawTest, HalfUncoveredFog) {
    StartDevice(320, 240);
    Random::Init(11);
    cFog fog;
    fog.Init(1024, 768);
    fog.LoadFromValues(ClosedValues());
    // The centres are 40 pixels apart and the vertical radius is 70, so the ellipses overlap into
    // one open band down the left side, ending near x = 175.
    for (int y = 0; y <= 240; y += 40) {
        fog.RevealEllipse(60, y, 110, 70, false);
    }
    fog.Animate(400);
    BeginFrame();
    // Stripes 20 pixels wide start every 40 pixels. Columns 50 and 290, checked below, both lie on
    // a stripe, one in the open band and one under the fog.
    for (int i = 0; i < 8; ++i) {
        grFillRect(float(i * 40), 0.0f, float(i * 40 + 20), 240.0f, 0xFF2060C0u);
    }
    fog.Draw(nullptr);
    const std::vector<uint32_t> frame = EndFrame();
    EXPECT_TRUE(leveltest::MatchesLevelReference(frame, 320, 240, "fog_half_uncovered.png"));
    // The stripes show through on the left and not on the right.
    EXPECT_EQ(frame[size_t(120 * 320 + 50)] & 0xFFFFFF, 0x2060C0u);
    EXPECT_NE(frame[size_t(120 * 320 + 290)] & 0xFFFFFF, 0x2060C0u);
    // The second frame has no stripes, so with the fog hidden nothing is drawn and the pixel stays
    // black.
    SetTestSwitch(Game_Map_Hide_Fog, 1);
    BeginFrame();
    fog.Draw(nullptr);
    const std::vector<uint32_t> hidden = EndFrame();
    EXPECT_EQ(hidden[size_t(120 * 320 + 290)] & 0xFFFFFF, 0u);
}

} // namespace
