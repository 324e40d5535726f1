/*
 * Checks the engine's number helpers against hand-worked values: float to integer conversion,
 * colour packing, vectors, piecewise linear curves, the fixed-point sine table and the Mersenne
 * Twister generator. The sine table must be built before it is read. The generator is one global
 * state that Draw advances, so each comparison seeds first, draws, then seeds again for the second
 * run. The hash seed also depends on a call counter that lasts for the whole process, which its
 * test works out from the first result.
 */
#include "engine/util/math.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Rounding sends ties to the even neighbour, so 0.5 gives 0 and 1.5 gives 2. NaN and values
// outside the int range give INT_MIN from both functions. 2147483520 is the largest float below
// 2^31, so it still converts exactly.
TEST(MathConvert, TruncAndRoundStayDefinedOutOfRange) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in;
        int trunc;
        int round;
    } cases[] = {
        {2.9f, 2, 3},
        {-2.9f, -2, -3},
        {0.5f, 0, 0},
        {1.5f, 1, 2},
        {-2.5f, -2, -2},
        {2147483520.0f, 2147483520, 2147483520},
        {-2147483648.0f, INT_MIN, INT_MIN},
        {2147483648.0f, INT_MIN, INT_MIN},
        {-3e9f, INT_MIN, INT_MIN},
        {nan, INT_MIN, INT_MIN},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(mathTruncToInt(c.in), c.trunc) << c.in;
        EXPECT_EQ(mathRoundToInt(c.in), c.round) << c.in;
    }
}

TEST(MathPoint, FromFloatsRoundsTiesToEven) {
    EXPECT_EQ(sPoint::FromFloats(0.5f, 1.5f), (sPoint{0, 2}));
    EXPECT_EQ(sPoint::FromFloats(2.5f, -2.5f), (sPoint{2, -2}));
    EXPECT_EQ(sPoint::FromPointF(sPointF{-0.6f, 2.4f}), (sPoint{-1, 2}));
    sPointZ z;
    EXPECT_EQ(z, (sPoint{0, 0}));
}

// Values above 255 become 255, but a negative one is not raised to 0: its low byte is used, so -1
// gives 255 and -256 gives 0.
TEST(MathColor, ConstructorClampsOnlyAbove255) {
    EXPECT_EQ(sColor(300, 0, 0, 255).argb, 0xFFFF0000u);
    EXPECT_EQ(sColor(-1, 0, 0, 255).argb, 0xFFFF0000u); // low byte of -1
    EXPECT_EQ(sColor(0, -256, 0, 1000).argb, 0xFF000000u);

    sColor c(0x12, 0x34, 0x56, 0x78);
    EXPECT_EQ(c.argb, 0x78123456u);
    EXPECT_EQ(c.A(), 0x78);
    EXPECT_EQ(c.R(), 0x12);
    EXPECT_EQ(c.G(), 0x34);
    EXPECT_EQ(c.B(), 0x56);
    unsigned char bytes[4];
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 0x56); // B, G, R, A in memory
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_EQ(bytes[3], 0x78);
}

// Each channel is multiplied by 255, truncated, and cut to its low byte: 0.999 gives 254.7, so
// 0xFE, and 0.25 gives 63.75, so 0x3F. NaN and huge values convert to INT_MIN, whose low byte is
// 0.
TEST(MathColor, ToARGBTruncatesAndTakesTheLowByte) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        sColorF in;
        uint32_t out;
    } cases[] = {
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFFu},
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00u}, // 127.5 truncates to 127
        {{0.999f, 0.004f, 0.0f, 0.25f}, 0x3FFE0100u},
        {{2.0f, 0.0f, 0.0f, 1.0f}, 0xFFFE0000u},  // 510 -> 0xFE
        {{-0.5f, 0.0f, 0.0f, 1.0f}, 0xFF810000u}, // -127 -> 0x81
        {{nan, 1e20f, -1e20f, 1.0f}, 0xFF000000u},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.in.ToARGB().argb, c.out) << std::hex << c.out;
    }
}

TEST(MathVector, LengthAndDistance) {
    EXPECT_EQ(mathDistanceI(sPoint{1, 1}, sPoint{4, 5}), 5.0f);
    EXPECT_EQ(mathDistanceF(sPointF{-1.0f, 0.5f}, sPointF{2.0f, 4.5f}), 5.0f);
    // Each difference is 4294967295, too large for an int, so the subtraction has to happen in a
    // wider type. Floats of this size lie 512 apart, hence the loose tolerance.
    float far = mathDistanceI(sPoint{INT_MIN, INT_MIN}, sPoint{INT_MAX, INT_MAX});
    EXPECT_NEAR(far, 4294967295.0f * std::sqrt(2.0f), 1e4f);
    EXPECT_EQ(mathSqrt(2.25f), 1.5f);
    EXPECT_EQ(mathCeil(-1.5f), -1.0f);

    sPointF v{3.0f, 4.0f};
    mathVecNormalize(v);
    EXPECT_EQ(v, (sPointF{0.6f, 0.8f}));
    sPointF zero{0.0f, 0.0f};
    // A zero vector has no direction; it comes back unchanged instead of as NaN.
    EXPECT_EQ(mathVecNormalize(zero), (sPointF{0.0f, 0.0f}));

    sPointF w{-3.0f, 4.0f};
    // The length is 5, so both parts scale by 10 / 5 = 2.
    EXPECT_EQ(mathVecSetLength(w, 10.0f), (sPointF{-6.0f, 8.0f}));
    sPointF z2{0.0f, 0.0f};
    EXPECT_EQ(mathVecSetLength(z2, 10.0f), (sPointF{0.0f, 0.0f}));
}

TEST(MathVector, DivUsesTinyFactorForZeroAndMayAlias) {
    sPointF dest{9.0f, 9.0f};
    sPointF &r = mathVecDiv(dest, sPointF{2.0f, -4.0f}, 4.0f);
    EXPECT_EQ(&r, &dest);
    EXPECT_EQ(dest, (sPointF{0.5f, -1.0f}));

    sPointF same{2.0f, 4.0f};
    // A zero divisor multiplies by 0.0001 instead of dividing. Source and destination are the same
    // object here.
    mathVecDiv(same, same, 0.0f);
    EXPECT_EQ(same, (sPointF{2.0f * 0.0001f, 4.0f * 0.0001f}));
}

// step has two keys at x = 0, and the first bracketing segment wins, giving 7. shortKeys ends at
// 0.6: x = 0.8 lies past its last key and gives 0, while 1.5 gives the last value, 4.
TEST(MathCurve, EvaluatesTheFirstBracketingSegment) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const sCurve3 tent{{0.0f, 0.5f, 1.0f}, {0.0f, 10.0f, 0.0f}};
    const sCurve3 step{{0.0f, 0.0f, 1.0f}, {7.0f, 3.0f, 1.0f}};
    const sCurve3 shortKeys{{0.0f, 0.5f, 0.6f}, {1.0f, 2.0f, 4.0f}};
    struct Case {
        const sCurve3 *curve;
        float x;
        float y;
    } cases[] = {
        {&tent, 0.25f, 5.0f},  {&tent, 0.5f, 10.0f},     {&tent, 1.0f, 0.0f},
        {&tent, 2.0f, 0.0f},   {&tent, -0.1f, 0.0f},     {&tent, nan, 0.0f},
        {&step, 0.0f, 7.0f},   {&step, 0.5f, 2.0f},      {&shortKeys, 0.55f, 3.0f},
        {&shortKeys, 0.8f, 0}, {&shortKeys, 1.5f, 4.0f},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(mathEvalCurve3(*c.curve, c.x), c.y) << "x = " << c.x;
    }

    const sCurve4 crown{{0.0f, 0.25f, 0.5f, 1.0f}, {0.0f, 1.0f, 1.0f, 3.0f}};
    // Halfway from 0 to 0.25, so halfway from 0 to 1. At 0.75 the last segment is half done: 1 +
    // (3 - 1) / 2 = 2.
    EXPECT_FLOAT_EQ(mathEvalCurve4(crown, 0.125f), 0.5f);
    EXPECT_FLOAT_EQ(mathEvalCurve4(crown, 0.4f), 1.0f);
    EXPECT_FLOAT_EQ(mathEvalCurve4(crown, 0.75f), 2.0f);
    EXPECT_FLOAT_EQ(mathEvalCurve4(crown, 1.0f), 3.0f);
    EXPECT_FLOAT_EQ(mathEvalCurve4(crown, 7.0f), 3.0f);
    // A fresh all-zero curve must not produce NaN.
    const sCurve4 blank{};
    // All four keys sit at 0, so the segments have no width and a plain interpolation would
    // compute 0 / 0.
    EXPECT_EQ(mathEvalCurve4(blank, 0.0f), 0.0f);
}

// 1,024 entries make one full turn and 4,096 stands for 1.0. Entry 1 is 4096 * sin(2 * pi / 1024),
// about 25.13, stored as 25.
TEST(MathSine, TableRoundsToFloatAtEachStep) {
    mathBuildSineTable();
    const int *table = mathGetSineTable();
    struct Case {
        int index;
        int value;
    } cases[] = {{0, 0}, {1, 25}, {256, 4096}, {512, 0}, {768, -4096}, {1023, -25}};
    for (const Case &c : cases) {
        EXPECT_EQ(table[c.index], c.value) << "entry " << c.index;
    }
    // Angles wrap around the table: -1 reads entry 1023.
    EXPECT_EQ(mathSinFixed(-1), -25);
    EXPECT_EQ(mathSinFixed(1024 + 256), 4096);
    EXPECT_EQ(mathCosFixed(0), 4096);
    // Cosine is sine a quarter turn, 256 entries, further on. The addition is unsigned, as INT_MAX
    // + 256 would overflow an int.
    EXPECT_EQ(mathCosFixed(INT_MAX), table[(INT_MAX + 256u) & 1023]);
}

// Takes the next values from the global generator, so two calls in a row give different stretches
// of one sequence.
std::vector<uint32_t> Draw(int count) {
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(mathMTRand());
    }
    return out;
}

TEST(MathMT, MatchesTheReferenceOutputs) {
    mathMTInit(5489);
    std::vector<uint32_t> outputs = Draw(10000);
    EXPECT_EQ(outputs[0], 3499211612u);
    EXPECT_EQ(outputs[9999], 4123659995u);
    // Across many reloads it stays the standard generator.
    std::mt19937 reference(5489);
    for (int i = 0; i < 10000; ++i) {
        ASSERT_EQ(outputs[i], reference()) << "draw " << i;
    }

    const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    mathMTInitByArray(key, 4);
    EXPECT_EQ(Draw(5), (std::vector<uint32_t>{1067595299u, 955945823u, 477289528u, 4107218783u,
                                              4228976476u}));
}

// Seeding leaves the first reload to the first draw, so doing it by hand must give the same
// numbers. 700 draws also run past the 624-word state into the next reload.
TEST(MathMT, ExplicitReloadAfterInitChangesNothing) {
    mathMTInit(77);
    std::vector<uint32_t> implicit = Draw(700);
    mathMTInit(77);
    mathMTReload();
    EXPECT_EQ(Draw(700), implicit);
}

TEST(MathMT, SeedsFromAFileOfWholeWordsOnly) {
    std::string bytes;
    std::vector<uint32_t> key;
    for (uint32_t i = 0; i < 624; ++i) {
        uint32_t word = i * 2654435761u + 1;
        key.push_back(word);
        for (int b = 0; b < 4; ++b) {
            // Low byte first, so the file's words match the key array on a little-endian machine.
            bytes.push_back(static_cast<char>((word >> (8 * b)) & 0xFF));
        }
    }
    ASSERT_TRUE(qvtest::WriteFile("full.bin", bytes));
    // 2,495 bytes, one short of the 624 whole words that seeding needs.
    ASSERT_TRUE(qvtest::WriteFile("short.bin", bytes.substr(0, bytes.size() - 1)));

    mathMTInitByArray(key.data(), 624);
    std::vector<uint32_t> expected = Draw(10);
    ASSERT_TRUE(mathMTSeedFromFile("full.bin"));
    EXPECT_EQ(Draw(10), expected);

    // A short or missing file leaves the generator where it was.
    mathMTInit(1);
    std::vector<uint32_t> untouched = Draw(3);
    mathMTInit(1);
    EXPECT_FALSE(mathMTSeedFromFile("short.bin"));
    EXPECT_FALSE(mathMTSeedFromFile("missing.bin"));
    EXPECT_EQ(Draw(3), untouched);

    mathMTSeed(); // whichever source it takes, the generator draws
    EXPECT_NE(Draw(4), Draw(4));
}

TEST(MathMT, HashSeedFoldsBytesAndCountsCalls) {
    const uint64_t time = 0x0102030405060708ull;
    // h1 over 08 07 06 05 04 03 02 01; with a zero clock the seed is h1 + n.
    uint32_t a = mathMTHashSeed(time, 0);
    uint32_t b = mathMTHashSeed(time, 0);
    EXPECT_EQ(b, a + 1);
    // Recovers the counter value of the first call; the second used n + 1 and the third, below,
    // uses n + 2.
    uint32_t n = a - 0xF97AA824u;
    // Keeps the check meaningful: with a wrong h1, the unsigned subtraction would almost surely
    // give a huge n.
    EXPECT_LT(n, 1000u);
    // h2 over 04 03 02 01, mixed in by XOR.
    EXPECT_EQ(mathMTHashSeed(0, 0x01020304u) ^ (n + 2), 0x040F140Au);
}

} // namespace
