/*
 * Checks small value helpers against tables of hand-worked results: curve points, segment hits,
 * ini colours and points, number and word text, translated strings and random digits. The ini
 * tests write a fixture, read it through the helpers and, for colours and points, write values and
 * read them back through the ini layer. That layer keeps what it loaded or was given in memory, so
 * tests that use it unload it at the end. The random test depends on seeding the shared generator
 * again before each of its two runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "game/core/random_streams.h"
#include "game/core/text_helpers.h"
#include "game/core/value_helpers.h"
#include "tests/support/test_support.h"

namespace {

// Writes a fixture under the data folder of the working folder.
bool WriteDataFile(const std::string &path, const std::string &text) {
    // The error_code overload reports through ec instead of throwing, so the caller judges success
    // by WriteFile's result alone.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return qvtest::WriteFile(path, text);
}

TEST(Bezier, EndsAndMiddle) {
    const sPointF p0{0.0f, 0.0f}, p1{10.0f, 20.0f}, p2{30.0f, 0.0f}, p3{40.0f, 40.0f};
    struct sCase {
        float t;
        sPointF quad;
        sPointF cubic;
    };
    // At t = 0.5 the quadratic weights are 1, 2, 1 over 4, giving x = (0 + 2 * 10 + 30) / 4 =
    // 12.5. The cubic weights are 1, 3, 3, 1 over 8, giving x = (0 + 3 * 10 + 3 * 30 + 40) / 8 =
    // 20.
    const sCase cases[] = {
        {0.0f, p0, p0},
        {1.0f, p2, p3},
        {0.5f,
         {(0.0f + 20.0f + 30.0f) / 4.0f, (0.0f + 40.0f + 0.0f) / 4.0f},
         {(0.0f + 30.0f + 90.0f + 40.0f) / 8.0f, (0.0f + 60.0f + 0.0f + 40.0f) / 8.0f}},
    };
    for (const sCase &c : cases) {
        // No expected coordinate is -1, so an output that is left unwritten fails the comparison.
        sPointF q{-1.0f, -1.0f}, k{-1.0f, -1.0f};
        // Both helpers take the control points last to first, yet t = 0 still gives p0.
        GetQuadBezierPoint(&q, p2, p1, p0, c.t);
        EXPECT_EQ(GetCubicBezierPoint(p3, p2, p1, p0, &k, c.t), &k);
        EXPECT_FLOAT_EQ(q.x, c.quad.x) << c.t;
        EXPECT_FLOAT_EQ(q.y, c.quad.y) << c.t;
        EXPECT_FLOAT_EQ(k.x, c.cubic.x) << c.t;
        EXPECT_FLOAT_EQ(k.y, c.cubic.y) << c.t;
    }
}

TEST(Segments, IntersectionCases) {
    struct sCase {
        const char *what;
        int a[4];
        int b[4];
        bool hit;
    };
    // A shared end point counts as a hit, while parallel, collinear and zero-length pairs do not.
    // In the "beyond B's end" case the lines meet at (10, 10), but B stops at (11, 9).
    const sCase cases[] = {
        {"crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, true},
        {"touching at an end point", {0, 0, 10, 0}, {10, 0, 10, 10}, true},
        {"apart", {0, 0, 10, 0}, {0, 5, 10, 5}, false},
        {"overlapping collinear", {0, 0, 10, 0}, {5, 0, 15, 0}, false},
        {"would cross beyond B's end", {0, 0, 10, 10}, {20, 0, 11, 9}, false},
        {"zero-length segment", {3, 3, 3, 3}, {0, 0, 10, 10}, false},
    };
    for (const sCase &c : cases) {
        EXPECT_EQ(SegmentsIntersect(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]),
                  c.hit)
            << c.what;
        // The answer must not depend on which segment is passed first.
        EXPECT_EQ(SegmentsIntersect(c.b[0], c.b[1], c.b[2], c.b[3], c.a[0], c.a[1], c.a[2], c.a[3]),
                  c.hit)
            << c.what << " (swapped)";
    }
    // Rectangle centre (50, 50), half sizes (10, 5).
    EXPECT_TRUE(SegmentIntersectsRect(50, 50, 10, 5, 0, 50, 100, 50));  // through both sides
    EXPECT_TRUE(SegmentIntersectsRect(50, 50, 10, 5, 50, 50, 50, 100)); // out through the bottom
    // The rectangle covers x 40 to 60 and y 45 to 55. Only crossing its border counts, so a
    // segment that stays within it gives false.
    EXPECT_FALSE(SegmentIntersectsRect(50, 50, 10, 5, 45, 49, 55, 51)); // wholly inside
    EXPECT_FALSE(SegmentIntersectsRect(50, 50, 10, 5, 0, 0, 100, 20));  // passes above
}

class IniValues : public ::testing::Test {
protected:
    // Values set by a test live in memory, so they are dropped here before another test reads the
    // same file name.
    void TearDown() override { iniUnloadAll(); }
};

TEST_F(IniValues, ColourPointAndPrefixedKeys) {
    ASSERT_TRUE(qvtest::WriteFile("v.ini", "[Red]\nr=255\n[Full]\nr=1\ng=2\nb=3\na=4\n"
                                           "[Obj]\nanimDelta_idlex=-5\nanimDelta_idley=7\n"
                                           "posX=11\nposY=12\nscale_k=2.5\n"));
    // Absent channels read as 0, alpha included. The bytes pack as a, r, g, b from the top, so 4,
    // 1, 2, 3 becomes 0x04010203.
    EXPECT_EQ(ReadIniColor("v.ini", "Red").argb, 0x00FF0000u);
    EXPECT_EQ(ReadIniColor("v.ini", "Full").argb, 0x04010203u);
    EXPECT_EQ(ReadIniColor("v.ini", "Missing").argb, 0u);

    sPoint p{99, 99};
    ReadIniPoint("posX", "v.ini", &p, "Obj", "posY");
    EXPECT_EQ(p, (sPoint{11, 12}));
    // The key is the prefix followed by the axis name: "animDelta_idle" + "x" finds
    // animDelta_idlex.
    ReadIniPrefixedPoint("y", "Obj", &p, "animDelta_idle", "v.ini", "x");
    EXPECT_EQ(p, (sPoint{-5, 7}));
    EXPECT_EQ(ReadIniPrefixedInt("animDelta_", "v.ini", "Obj", "idlex"), -5);
    EXPECT_FLOAT_EQ(ReadIniPrefixedFloat("scale_", "v.ini", "Obj", "k"), 2.5f);
    EXPECT_EQ(ReadIniPrefixedInt("nothing_", "v.ini", "Obj", "here"), 0);

    WriteIniColor("Out", "v.ini", sColor(0x80402010u));
    EXPECT_EQ(ReadIniColor("v.ini", "Out").argb, 0x80402010u);
    // The top byte 0x80 is stored under "a" as 128; the default of -1 would show a missing key.
    EXPECT_EQ(iniGetInt("v.ini", "Out", "a", -1), 128);
    WriteIniPoint("px", "v.ini", sPoint{-3, 4}, "Out", "py");
    WriteIniPrefixedPoint("off_", "v.ini", "Out", "x", "y", sPoint{8, 9});
    WriteIniPrefixedFloat("f_", "v.ini", "Out", "v", 0.25f);
    ReadIniPoint("px", "v.ini", &p, "Out", "py");
    EXPECT_EQ(p, (sPoint{-3, 4}));
    EXPECT_EQ(iniGetInt("v.ini", "Out", "off_y", 0), 9);
    EXPECT_FLOAT_EQ(iniGetFloat("v.ini", "Out", "f_v", 0.0f), 0.25f);
    // Writes are not saved.
    std::string text;
    ASSERT_TRUE(qvtest::ReadFile("v.ini", &text));
    EXPECT_EQ(text.find("Out"), std::string::npos);
}

TEST(TextHelpers, IntToTextAndCountWords) {
    struct sCase {
        int32_t value;
        const char *text;
    };
    const sCase cases[] = {
        {0, "0"}, {7, "7"}, {-42, "-42"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
    for (const sCase &c : cases) {
        // The longest result, "-2147483648", has 11 characters and needs the twelfth byte for its
        // terminator.
        char buffer[12];
        // With no zero byte in the buffer beforehand, the string comparison also proves that
        // IntToText writes the terminator.
        memset(buffer, 'x', sizeof(buffer));
        EXPECT_EQ(IntToText(c.value, buffer), int(strlen(c.text)));
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(CountWords(nullptr), 0);
    EXPECT_EQ(CountWords(u""), 1);
    EXPECT_EQ(CountWords(u"one two"), 2);
    EXPECT_EQ(CountWords(u"a  b"), 3); // two blanks in a row count an empty word
}

TEST(TextHelpers, TranslateCaseFallsBackToTheKey) {
    // The "_CASE" entry wins when it has text. An absent or empty one falls back to the plain key,
    // and an unknown key gives an empty string.
    ASSERT_TRUE(WriteDataFile("data/translation.ini",
                              "[T]\n#WOOD=Wood\n#WOOD_CASE=wood's\n#STONE=Stone\n"
                              "#WATER=Water\n#WATER_CASE=\n"));
    EXPECT_EQ(std::u16string(TranslateCase("#WOOD")), u"wood's");
    EXPECT_EQ(std::u16string(TranslateCase("#STONE")), u"Stone");
    EXPECT_EQ(std::u16string(TranslateCase("#WATER")), u"Water");
    EXPECT_EQ(std::u16string(TranslateCase("#NONE")), u"");
    iniUnloadAll();
}

TEST(TextHelpers, RandomDigitsDrawGet10FromTheLogicStream) {
    Random::Init(1);
    std::string expected;
    for (int i = 0; i < 15; i++) {
        expected += char('0' + Random::get(10));
    }
    // Seeding again replays the same sequence, so the strings match only if MakeRandomDigits makes
    // the same 15 draws in the same order.
    Random::Init(1);
    EXPECT_EQ(std::string(MakeRandomDigits()), expected);
    // The digits fit scaling rather than a remainder: 41 * 10 / 32768 is 0, 18467 * 10 / 32768 is
    // 5 and 6334 * 10 / 32768 is 1, where r % 10 would give "174".
    EXPECT_EQ(expected.substr(0, 3), "051"); // r = 41, 18467, 6334
}

} // namespace
