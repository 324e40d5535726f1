/*
 * Checks the font baker from two sides: a real font is baked, laid out and written as metrics text
 * that the engine's own parser must read back unchanged, and a tiny hand-made font is rendered so
 * single pixels can be checked. In both, fontLayoutSheet comes first, because the metrics text and
 * the rendered sheet depend on the cell positions and sheet size it sets.
 */
#include "tools/fontbake/font_sheet.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/gfx/font_metrics.h"

namespace {

const char *kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontBakeTest, BakedMetricsReadBackAsTheEngineReadsThem) {
    sBakedFont font;
    int missing = -1;
    ASSERT_TRUE(fontBake(kDejaVu, 18, true, font, &missing));
    EXPECT_EQ(missing, 0);
    fontLayoutSheet(font, 512);
    EXPECT_LE(font.sheetWidth, 512);

    const std::string text = fontMetricsText(font);
    sFontMetrics m;
    ASSERT_TRUE(fontParseMetrics(text.data(), text.size(), m));
    EXPECT_EQ(m.imageWidth, font.sheetWidth);
    EXPECT_EQ(m.lineHeight, font.lineHeight);
    EXPECT_EQ(m.glyphCount, static_cast<int>(font.glyphs.size()));
    // One style row: the sheet is exactly line height + largest y tall.
    EXPECT_EQ(fontStyleVariants(m, font.sheetHeight), 1);
    EXPECT_EQ(font.sheetHeight, m.lineHeight + m.maxGlyphY);

    for (const sBakedGlyph &g : font.glyphs) {
        // An assertion, since the code indexes both tables in the lines below.
        ASSERT_LT(g.code, m.TableSize());
        EXPECT_EQ(m.positions[g.code].x, g.x) << g.code;
        EXPECT_EQ(m.positions[g.code].y, g.y) << g.code;
        EXPECT_EQ(m.metrics[g.code].width, g.width) << g.code;
        // The baked value counts 64ths of a pixel, so 96 means 1.5; dividing by 64 is exact in a
        // float, which allows an equality check.
        EXPECT_EQ(m.metrics[g.code].preAdvance, g.preAdvance26_6 / 64.0f) << g.code;
        EXPECT_GT(fontAdvance(m, m.lineHeight / 2, g.code), 0.0f) << g.code;
    }
    // Latin-1 and Cyrillic letters keep their own glyphs: A-grave (192) and
    // the Cyrillic A (1040) are different cells.
    EXPECT_NE(m.positions[192].x + 1000 * m.positions[192].y,
              m.positions[1040].x + 1000 * m.positions[1040].y);
    EXPECT_GT(m.metrics[32].width, 0) << "the space has a glyph of its own";
}

TEST(FontBakeTest, SheetHoldsTheGlyphCoverage) {
    sBakedFont font;
    font.lineHeight = 4;
    sBakedGlyph a;
    a.code = 65;
    a.width = 2;
    a.rows = 2;
    a.top = 1;
    a.coverage = {10, 20, 30, 40};
    font.glyphs = {a, a};
    font.glyphs[1].code = 66;
    // The two widths add up to 4, exactly the limit, and a wrap is still expected.
    fontLayoutSheet(font, 4); // the second cell starts a new row
    EXPECT_EQ(font.glyphs[1].x, 0);
    EXPECT_EQ(font.glyphs[1].y, 4);
    EXPECT_EQ(font.sheetWidth, 2);
    EXPECT_EQ(font.sheetHeight, 8);
    const std::vector<uint8_t> rgba = fontRenderSheet(font);
    auto alphaAt = [&](int x, int y) { return rgba[(y * font.sheetWidth + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(0, 0), 0);
    EXPECT_EQ(alphaAt(0, 1), 10);
    // Glyph row 1 lands at y = top 1 + 1 = 2, so column 1 shows the last coverage value; the
    // second cell repeats it 4 lower.
    EXPECT_EQ(alphaAt(1, 2), 40);
    EXPECT_EQ(alphaAt(1, 6), 40);
    EXPECT_EQ(rgba[0], 255) << "glyphs are white";
    EXPECT_FALSE(fontBake("/nonexistent.ttf", 12, false, font, nullptr));
}

} // namespace
