#include "engine/gfx/graph_font.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "tests/engine/data/file_fixtures.h"
#include "tests/engine/gfx/gfx_fixtures.h"
#include "tests/engine/gfx/image_fixtures.h"
#include "tests/support/test_support.h"

namespace {

bool Write(const std::string &path, const std::string &bytes) {
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    return qvtest::WriteFile(path, bytes);
}

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;

// A 64 x 32 glyph sheet: A red at x 0..7, B green at 8..15 (rows 0..9), and
// the glyph of code 200 blue at (10, 20).
uint32_t SheetColour(int x, int y) {
    if (y >= 20 && y < 30 && x >= 10 && x < 22)
        return kBlue;
    if (y < 10 && x < 8)
        return kRed;
    if (y < 10 && x < 16)
        return kGreen;
    return 0x00000000u;
}

const char *kMetrics = "64 10 4\n"
                       "65 0 0 8\n"
                       "66 8 0 2 6 1\n"
                       "200 10 20 1.5 12 0.5\n"
                       "67 60 0 8\n"; // beyond the sheet width: left empty

std::string SheetPng() {
    std::vector<uint16_t> samples;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = SheetColour(x, y);
            samples.push_back(static_cast<uint16_t>((p >> 16) & 255));
            samples.push_back(static_cast<uint16_t>((p >> 8) & 255));
            samples.push_back(static_cast<uint16_t>(p & 255));
            samples.push_back(static_cast<uint16_t>(p >> 24));
        }
    return imgfix::MakePng(64, 32, 6, 8, samples);
}

class FontTest : public gfxtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        grInstallSpriteHooks();
        StartDevice(128, 64);
        ASSERT_TRUE(Write("fonts/test.png", SheetPng()));
        ASSERT_TRUE(Write("fonts/test.fh", kMetrics));
        font = grLoadFont("fonts/test.png");
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override {
        grReleaseFont(font);
        grDeleteAllSprites();
        iniUnloadAll();
        logSetLevel(kLogLevelUnread);
        GfxTest::TearDown();
    }
    // Draws the text in the font's colours and presents the frame.
    void Draw(float x, int y, const char16_t *text, float scale = 1.0f, int alignX = -1,
              int alignY = -1, int style = 0) {
        grBeginScene();
        grDrawTextAt(kDrawStateStandard, 15, scale, scale, font, x, y, text, style, alignX, alignY,
                     0xFFFFFFFFu);
        grEndScene(nullptr, nullptr);
    }
    // The columns of a row that are not black.
    std::vector<int> LitColumns(int y) const {
        std::vector<int> out;
        for (int x = 0; x < FrameWidth(); ++x)
            if (Pixel(x, y) != kBlack)
                out.push_back(x);
        return out;
    }

    CGraphFont *font = nullptr;
};

TEST_F(FontTest, MetricsAndMeasuring) {
    EXPECT_TRUE(font->IsFont());
    EXPECT_EQ(grGetFontHeight(font), 10);
    EXPECT_EQ(font->period, 1) << "one style variant: 32 / (10 + 20)";
    // No glyph 32: half the line height.
    EXPECT_EQ(grGetFontSpaceWidth(font), 5);
    struct Case {
        const char16_t *text;
        int maxChars;
        int width;
    } cases[] = {
        {u"A", -1, 8},
        {u"AB", -1, 17},          // 8 + (2 + 6 + 1)
        {u"A\u00adB", -1, 17},    // the soft hyphen is absent
        {u"A B", -1, 22},         // space-like: the default space width
        {u"A\tB", -1, 22},        // control codes too
        {u"\u00c8", -1, 14},      // 1.5 + 12 + 0.5
        {u"\u0418", -1, 14},      // the Windows-1251 letter at its Unicode code
        {u"\u00c8\u00c8", 1, 14}, // the count limits
        {u"C", -1, 0},            // cleared: beyond the sheet
        {u"Z", -1, 0},            // beyond the table
    };
    for (const Case &c : cases)
        EXPECT_EQ(grGetTextWidth(font, c.text, c.maxChars), c.width)
            << std::u16string(c.text).size();
    EXPECT_EQ(grGetTextWidth(nullptr, u"A"), 0);
    EXPECT_EQ(grGetFontSpaceWidth(nullptr), 0);
}

TEST_F(FontTest, GlyphsAndAlignment) {
    // Left, top: A at 20..27, B after its pre-advance at 30..35.
    Draw(20, 5, u"AB");
    EXPECT_EQ(Pixel(20, 5), kRed);
    EXPECT_EQ(Pixel(27, 14), kRed);
    EXPECT_EQ(Pixel(28, 5), kBlack);
    EXPECT_EQ(Pixel(30, 5), kGreen);
    EXPECT_EQ(Pixel(35, 5), kGreen);
    EXPECT_EQ(Pixel(36, 5), kBlack);
    EXPECT_EQ(Pixel(20, 15), kBlack);

    // Right alignment at scale 2 ends the text (post-advance included) at x.
    Draw(100, 0, u"AB", 2.0f, 1, -1);
    const std::vector<int> lit = LitColumns(3);
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(lit.front(), 100 - 34);
    EXPECT_EQ(lit.back(), 100 - 2 - 1);
    EXPECT_EQ(Pixel(70, 17), kRed) << "scale 2 doubles the height";
    EXPECT_EQ(Pixel(70, 21), kBlack);

    // Centred both ways around (64, 32): width 17, height 10.
    Draw(64, 32, u"AB", 1.0f, 0, 0);
    const std::vector<int> centred = LitColumns(30);
    ASSERT_FALSE(centred.empty());
    EXPECT_EQ(centred.front(), 56); // 64 - 8.5, rounded
    EXPECT_EQ(Pixel(57, 27), kRed);
    EXPECT_EQ(Pixel(57, 26), kBlack);
    EXPECT_EQ(Pixel(57, 36), kRed);
    EXPECT_EQ(Pixel(57, 37), kBlack);

    // Bottom alignment puts the text above y; style 3 moves it down a pixel.
    Draw(0, 40, u"A", 1.0f, -1, 1, 3);
    EXPECT_EQ(Pixel(0, 30), kBlack);
    EXPECT_EQ(Pixel(0, 31), kRed);
    EXPECT_EQ(Pixel(0, 40), kRed);

    // The glyph of code 200 and of И.
    Draw(0, 0, u"\u0418");
    EXPECT_EQ(Pixel(1, 0), kBlack);
    EXPECT_EQ(Pixel(2, 0), kBlue);
    EXPECT_EQ(Pixel(13, 9), kBlue);
    EXPECT_EQ(Pixel(14, 0), kBlack);

    // A soft hyphen draws as absent.
    Draw(20, 5, u"\u00adA\u00adB");
    EXPECT_EQ(Pixel(20, 5), kRed);
    EXPECT_EQ(Pixel(30, 5), kGreen);
}

TEST_F(FontTest, MissingGlyphsAreReported) {
    logSetLevel(2);
    errLogReset();
    unlink("gerr.log");
    Draw(0, 0, u"ACZ");
    std::string out; // the error log
    qvtest::ReadFile("gerr.log", &out);
    EXPECT_NE(out.find("Glyph was not found for code 67"), std::string::npos) << out;
    EXPECT_NE(out.find("Glyph was not found for code 90"), std::string::npos) << out;
    EXPECT_EQ(out.find("code 65"), std::string::npos) << out;
    EXPECT_EQ(LitColumns(0).size(), 8u) << "only A is drawn";
}

TEST_F(FontTest, MissingMetricsAndImages) {
    // Without a metrics file the font loads and reports every glyph missing.
    ASSERT_TRUE(Write("fonts/bare.png", SheetPng()));
    CGraphFont *bare = grLoadFont("fonts/bare.png");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(grGetTextWidth(bare, u"AB"), 0);
    EXPECT_EQ(grGetFontHeight(bare), 0);
    EXPECT_EQ(bare->period, 1);
    grReleaseFont(bare);
    // A missing image gives no font.
    EXPECT_EQ(grLoadFont("fonts/none.png"), nullptr);
    // The same file is shared as a font, not taken from a plain sprite.
    CBaseSprite *plain = grLoadSprite("fonts/bare.png");
    ASSERT_NE(plain, nullptr);
    CGraphFont *again = grLoadFont("fonts/bare.png");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(static_cast<CBaseSprite *>(again), plain);
    EXPECT_EQ(grLoadFont("fonts/bare.png"), again);
    grReleaseFont(again);
    grReleaseFont(again);
    grReleaseSprite(plain);
}

TEST_F(FontTest, LoadsFromThePackArchive) {
    // The image and its metrics exist only in the pack.
    ASSERT_TRUE(Write("fonts.pak", qvtest::BuildPack(2, {{"data/packed.png", SheetPng()},
                                                         {"data/packed.fh", kMetrics}})));
    ASSERT_EQ(filePackOpen("fonts.pak"), 1);
    CGraphFont *packed = grLoadFont("Data/Packed.png");
    ASSERT_NE(packed, nullptr);
    EXPECT_EQ(packed->width, 64);
    EXPECT_EQ(grGetTextWidth(packed, u"AB"), 17);
    grReleaseFont(packed);
    filePackClose();
}

TEST_F(FontTest, MetricsComeBackAfterDeviceLoss) {
    grKillFocus();
    EXPECT_EQ(font->metrics.TableSize(), 0);
    EXPECT_EQ(grGetTextWidth(font, u"AB"), 17) << "measuring loads the font";
    grRestore();
    Draw(20, 5, u"AB");
    EXPECT_EQ(Pixel(30, 5), kGreen);
}

// Text drawn with the baked fonts of the content build, named in the game's
// font list, against a reference image.
class BakedFontTest : public gfxtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        grInstallSpriteHooks();
        StartDevice(320, 96);
    }
    void TearDown() override {
        grDeleteAllSprites();
        iniUnloadAll();
        GfxTest::TearDown();
    }
};

TEST_F(BakedFontTest, TextMatchesReference) {
    for (const char *name : {"fonts.ini", "main18.png", "main18.fh", "small14.png", "small14.fh"}) {
        std::string bytes;
        const std::string from = qvtest::BinaryPath(std::string("game/data/fonts/") + name);
        ASSERT_TRUE(qvtest::ReadFile(from, &bytes)) << from << " (the content build bakes it)";
        ASSERT_TRUE(Write(std::string("data/fonts/") + name, bytes));
    }
    grLoadSpriteList("data/fonts/fonts.ini");
    CGraphFont *main18 = grLoadFont("main18");
    CGraphFont *small14 = grLoadFont("small14");
    ASSERT_NE(main18, nullptr);
    ASSERT_NE(small14, nullptr);
    EXPECT_EQ(main18->period, 1);
    grBeginScene();
    grDrawTextUtf8(main18, 8, 8, "Waystone 0123456789", 0, -1, -1);
    grDrawTextUtf8(main18, 312, 36, "Привет, Ёлка! ÀÉÎÕÜ", 0, 1, -1);
    grDrawTextUtf8(small14, 160, 80, "centred: fjord, quay; ½ ©", 0, 0, 0);
    grEndScene(nullptr, nullptr);
    EXPECT_TRUE(gfxtest::MatchesReference(Frame(), FrameWidth(), FrameHeight(), "font_text_baked"));
    grReleaseFont(main18);
    grReleaseFont(small14);
    grUnloadSpriteList("data/fonts/fonts.ini");
    EXPECT_EQ(grFindSpriteByName("main18"), nullptr);
}

} // namespace
