/*
 * Checks the metrics text parser and the measuring functions that read its tables, with no device
 * and no glyph image. A case parses a short text, whose first line holds image width, line height
 * and glyph count, then looks at the tables or passes them to the advance, text width and style
 * functions. The expected numbers follow from the literals in the text, so change both together.
 */
#include "engine/gfx/font_metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace {

sFontMetrics Parse(const std::string &text) {
    sFontMetrics m;
    fontParseMetrics(text.data(), text.size(), m);
    return m;
}

TEST(FontMetricsTest, GlyphLinesInBothFormsAndTheCyrillicCopies) {
    // Four fields give code, x, y and width; six put the pre-advance before the width and the
    // post-advance after it. Either line end and leading blanks must be accepted.
    const sFontMetrics m = Parse("256 20 4\n"
                                 "65 0 0 9\r\n"
                                 "  200 10 20 1.5 12 0.5\r\n"
                                 "\t168 30 0 -1 5 2\n"
                                 "106 40 0 -1.25 4 0.75\n");
    EXPECT_EQ(m.imageWidth, 256);
    EXPECT_EQ(m.lineHeight, 20);
    EXPECT_EQ(m.glyphCount, 4);
    EXPECT_EQ(m.maxGlyphY, 20);
    ASSERT_EQ(m.TableSize(), 1049) << "highest code stored: 200 + 848";
    EXPECT_EQ(m.metrics[65].width, 9);
    EXPECT_EQ(m.metrics[65].preAdvance, 0.0f);
    for (int code : {200, 1048}) {
        EXPECT_EQ(m.positions[code].x, 10) << code;
        EXPECT_EQ(m.positions[code].y, 20) << code;
        EXPECT_EQ(m.metrics[code].width, 12) << code;
        EXPECT_EQ(fontAdvance(m, 10, code), 14.0f) << code;
    }
    // Code 168 is copied to 1025, not to 168 + 848 = 1016, so the offset seen with 200 does not
    // hold for every code.
    EXPECT_EQ(m.metrics[1025].width, 5);
    EXPECT_EQ(fontAdvance(m, 10, 106), 3.5f);
}

TEST(FontMetricsTest, BrokenAndOutOfRangeLines) {
    // Glyph 66 runs past the image width, so it and its copy are cleared;
    // code 70000 is skipped; the text ends before its fourth line.
    const sFontMetrics m = Parse("100 16 4\n66 95 0 10\n70000 0 0 5\n67 0 0 8\n");
    // 67 is the highest code stored, which gives 67 + 1 entries; the skipped 70000 must not size
    // the table.
    EXPECT_EQ(m.TableSize(), 68);
    EXPECT_EQ(m.metrics[66].width, 0);
    EXPECT_EQ(m.positions[66].x, 0);
    EXPECT_EQ(m.metrics[67].width, 8);

    const sFontMetrics cyr = Parse("100 16 1\n200 95 0 10\n");
    ASSERT_EQ(cyr.TableSize(), 1049);
    EXPECT_EQ(cyr.metrics[1048].width, 0) << "the copy is made after the check";

    for (const char *bad : {"", "12 4", "no numbers here", "-"}) {
        sFontMetrics empty;
        EXPECT_FALSE(fontParseMetrics(bad, std::string(bad).size(), empty)) << bad;
        EXPECT_EQ(empty.TableSize(), 0);
    }
    sFontMetrics none;
    EXPECT_FALSE(fontParseMetrics(nullptr, 0, none));
}

TEST(FontMetricsTest, AdvancesAndTextWidth) {
    const sFontMetrics m = Parse("200 20 3\n65 0 0 0.4 10 0.4\n66 20 0 7\n32 40 0 6\n");
    const sFontMetrics noSpace = Parse("200 20 1\n65 0 0 10\n");
    struct Case {
        const sFontMetrics *font;
        std::u16string text;
        int maxChars;
        int width;
    } cases[] = {
        {&m, u"AB", -1, 18},        // 10.8 + 7 = 17.8 rounds to 18
        {&m, u"A\u00ADB", -1, 18},  // the soft hyphen is absent
        {&m, u"A B", -1, 24},       // the font's own space glyph
        {&noSpace, u"A A", -1, 30}, // no glyph 32: the default space width
        {&m, u"\tA", -1, 21},       // control codes move by the default space
        {&m, u"ABAB", 2, 18},       // the maximum count
        {&m, u"A\u4E00", -1, 11},   // codes beyond the table advance by 0
    };
    // The 10 is the default space width: "A A" without a glyph 32 gives 10 + 10 + 10 = 30, while
    // the font's own space gives 10.8 + 6 + 7 = 23.8, rounded to 24.
    for (const Case &c : cases)
        EXPECT_EQ(fontTextWidth(*c.font, 10, c.text.c_str(), c.maxChars), c.width);
    EXPECT_EQ(fontTextWidth(m, 10, nullptr, -1), 0);
}

TEST(FontMetricsTest, StyleVariantsAndRows) {
    const sFontMetrics m = Parse("64 10 1\n65 0 2 5\n");
    // The glyph row ends at 2 + 10 = 12, so an image 12 high holds one variant and one 36 high
    // holds 36 / 12 = 3.
    EXPECT_EQ(fontStyleVariants(m, 12), 1);
    EXPECT_EQ(fontStyleVariants(m, 36), 3);
    EXPECT_EQ(fontStyleVariants(sFontMetrics(), 50), 1);
    const int rows[5][4] = {
        // style 0, 1, 2, 3
        {0, 0, 0, 0}, // 1 variant
        {0, 0, 1, 1}, // 2 variants: bit 1
        {0, 0, 1, 2}, // 3 variants: s - 1
        {0, 1, 2, 3}, // 4 variants
        {0, 1, 2, 3}, // 5 variants
    };
    // Adding 4 to the style must not change the row: the two low bits choose it.
    for (int v = 1; v <= 5; ++v)
        for (int s = 0; s < 4; ++s)
            EXPECT_EQ(fontStyleRow(s + 4, v), rows[v - 1][s]) << v << " " << s;
}

} // namespace
