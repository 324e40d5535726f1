#include "engine/gfx/sprites.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/textures.h"
#include "tests/engine/gfx/gfx_fixtures.h"
#include "tests/engine/gfx/image_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Writes a file, making its folders first.
bool Write(const std::string &path, const std::string &bytes) {
    const std::filesystem::path p(path);
    if (p.has_parent_path())
        std::filesystem::create_directories(p.parent_path());
    return qvtest::WriteFile(path, bytes);
}

// An RGBA PNG of a function of (x, y) giving ARGB.
template <class F> std::string Png(int w, int h, F f) {
    std::vector<uint16_t> samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = f(x, y);
            samples.push_back(static_cast<uint16_t>((p >> 16) & 255));
            samples.push_back(static_cast<uint16_t>((p >> 8) & 255));
            samples.push_back(static_cast<uint16_t>(p & 255));
            samples.push_back(static_cast<uint16_t>(p >> 24));
        }
    return imgfix::MakePng(w, h, 6, 8, samples);
}

// Opaque; green holds the image row, blue the column.
uint32_t RowColour(int x, int y) {
    return 0xFF000000u | (static_cast<uint32_t>(y & 255) << 8) | static_cast<uint32_t>(x & 255);
}

int LiveSprites() {
    int n = 0;
    for (int i = 0; i < grSprites().Count(); ++i)
        n += grSprites().At(i) != nullptr;
    return n;
}

class SpriteTest : public gfxtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        grInstallSpriteHooks();
        StartDevice(256, 256);
    }
    void TearDown() override {
        grDeleteAllSprites();
        iniUnloadAll();
        GfxTest::TearDown();
    }
    void WriteImage(const std::string &path, int w, int h) {
        ASSERT_TRUE(Write(path, Png(w, h, RowColour)));
    }
    // The frame drawn at (0, 0) at a time, then the presented pixel.
    uint32_t DrawnPixel(CBaseSprite *s, int time, int x, int y) {
        grBeginScene();
        grDrawSprite(kDrawStateStandard, 0, 0, s, 0xFFFFFFFF, time);
        grEndScene(nullptr, nullptr);
        return Pixel(x, y);
    }
    bool HasBox(const std::string &text) const {
        for (const std::string &b : backend->MessageBoxes())
            if (b == text)
                return true;
        return false;
    }
};

TEST_F(SpriteTest, SharedByNameInAnyCaseAndSlash) {
    WriteImage("data/hero.png", 32, 16);
    CBaseSprite *a = grLoadSprite("Data/Hero.PNG");
    ASSERT_NE(a, nullptr);
    CBaseSprite *b = grLoadSprite("data\\hero.png");
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_STREQ(a->file.c_str(), "data/hero.png");
    EXPECT_EQ(a->width, 32);
    EXPECT_EQ(a->height, 16);
    EXPECT_EQ(grGetSpriteName(a), a->file.c_str());

    grReleaseSprite(b);
    EXPECT_EQ(LiveSprites(), 1);
    grReleaseSprite(a);
    EXPECT_EQ(LiveSprites(), 0);
    // Releasing what is not registered does nothing.
    grReleaseSprite(a == b ? nullptr : a);
}

TEST_F(SpriteTest, ImageLookupAndMissingFiles) {
    WriteImage("data/tree.png", 8, 8);
    // Another extension finds the PNG.
    CBaseSprite *s = grLoadSprite("data/tree.tga");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 8);

    EXPECT_EQ(grLoadSprite(nullptr), nullptr);
    EXPECT_EQ(grLoadSprite(""), nullptr);
    EXPECT_EQ(grLoadSprite("data/none.png"), nullptr);
    EXPECT_TRUE(HasBox("file not found: data/none.png"));
    // An image that exists but does not decode is reported the same way.
    ASSERT_TRUE(Write("data/broken.png", "\x89PNG\r\n\x1a\n truncated"));
    EXPECT_EQ(grLoadSprite("data/broken.png"), nullptr);
    EXPECT_TRUE(HasBox("file not found: data/broken.png"));
    EXPECT_EQ(grLoadFont("data/none.png"), nullptr);
    EXPECT_EQ(LiveSprites(), 1);
    grReleaseSprite(s);
}

TEST_F(SpriteTest, AlphaImageOfAnotherSizeIsDropped) {
    // A 24-bit colour image with its derived alpha image "_name.tga".
    std::vector<uint8_t> bgr(4 * 4 * 3, 200);
    ASSERT_TRUE(Write("data/box.tga", imgfix::MakeTga(2, 4, 4, 24, true, bgr)));
    std::vector<uint8_t> grey(2 * 2, 128);
    ASSERT_TRUE(Write("data/_box.tga", imgfix::MakeTga(3, 2, 2, 8, true, grey)));
    CBaseSprite *s = grLoadSprite("data/box.tga");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(HasBox("size of texture != size of alpha: data/box.tga"));
    EXPECT_EQ(s->frames[0].pieces[0].texture->format.alphaBits, 0) << "loads without the alpha";
    grReleaseSprite(s);

    // A matching alpha image gives an alpha texture whose alpha is the grey.
    std::vector<uint8_t> grey4(4 * 4, 128);
    ASSERT_TRUE(Write("data/_box2.tga", imgfix::MakeTga(3, 4, 4, 8, true, grey4)));
    ASSERT_TRUE(Write("data/box2.tga", imgfix::MakeTga(2, 4, 4, 24, true, bgr)));
    CBaseSprite *t = grLoadSprite("data/box2.tga");
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->frames[0].pieces[0].texture->format.alphaBits, 0);
    grReleaseSprite(t);
}

TEST_F(SpriteTest, SpriteListSectionsAreFoundBySectionName) {
    WriteImage("data/hero.png", 16, 64);
    WriteImage("data/fx.png", 16, 16);
    ASSERT_TRUE(Write("list.ini", "[hero]\r\nname=data/hero.png\r\nlength=4\r\n"
                                  "time=400\r\n"
                                  "[missing]\r\nname=data/nothing.png\r\n"
                                  "[data/fx.png]\r\nfont=2\r\nquality=3\r\n"));
    grLoadSpriteList("list.ini");
    CBaseSprite *hero = grFindSpriteByName("HERO");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->refCount, 1);
    EXPECT_EQ(hero->frameCount, 4);
    EXPECT_EQ(hero->height, 16);
    EXPECT_EQ(hero->period, 400);
    EXPECT_TRUE(HasBox("file not found: data/nothing.png"));
    EXPECT_EQ(grFindSpriteByName("missing"), nullptr);

    // The list's key finds it; the file name is another sprite.
    EXPECT_EQ(grLoadSprite("hero"), hero);
    CBaseSprite *byFile = grLoadSprite("data/hero.png");
    ASSERT_NE(byFile, nullptr);
    EXPECT_NE(byFile, hero);
    grReleaseSprite(byFile);

    // A quality entry applies to the sprite of that name.
    CBaseSprite *fx = grLoadSprite("data/FX.png");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->quality, 3);
    grReleaseSprite(fx);

    // After the list is unloaded, the last holder's release deletes it.
    grUnloadSpriteList("list.ini");
    EXPECT_EQ(hero->refCount, 1);
    grReleaseSprite(hero);
    EXPECT_EQ(LiveSprites(), 0);
}

struct BandCase {
    int width, height, count;
    int band;              // height of one frame
    int lastRowOfLastBand; // image row shown by the last frame's last row
    int frameAt1250;       // (1250 mod 1000) x count / 1000
};

TEST_F(SpriteTest, SetFramesCutsBands) {
    const BandCase cases[] = {
        {64, 256, 4, 64, 255, 1}, // whole texture
        {100, 250, 3, 83, 248, 0} // atlas page with a border; row 249 lies in no band
    };
    for (const BandCase &c : cases) {
        SCOPED_TRACE(c.height);
        const std::string name = "band" + std::to_string(c.height) + ".png";
        WriteImage(name, c.width, c.height);
        CBaseSprite *s = grLoadSprite(name.c_str());
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(grSetSpriteFrames(s, 1000, c.count), 1);
        EXPECT_EQ(s->frameCount, c.count);
        EXPECT_EQ(s->height, c.band);
        EXPECT_EQ(s->width, c.width);
        int rows = 0;
        for (int f = 0; f < s->frameCount; ++f)
            for (int i = 0; i < s->frames[f].pieceCount; ++i)
                rows += s->frames[f].pieces[i].vB - s->frames[f].pieces[i].vT;
        EXPECT_EQ(rows, c.band * c.count > c.height ? c.height : c.band * c.count);
        EXPECT_EQ(grFrameForTime(1250, s->period, s->frameCount), c.frameAt1250);
        EXPECT_EQ(DrawnPixel(s, 1250, 3, 0), RowColour(3, c.frameAt1250 * c.band));
        EXPECT_EQ(DrawnPixel(s, 1000 + 1000 / c.count + 1, 3, 0), RowColour(3, c.band));
        EXPECT_EQ(DrawnPixel(s, 999, 5, c.band - 1), RowColour(5, c.lastRowOfLastBand));
        // Counts of 0 or less, and absurd counts, change nothing.
        s->SetFrames(500, 0);
        s->SetFrames(500, -2);
        s->SetFrames(500, 2000000000); // more frames than rows: refused
        EXPECT_EQ(s->frameCount, c.count);
        EXPECT_EQ(s->period, 1000);
        grReleaseSprite(s);
    }
    EXPECT_EQ(LiveSprites(), 0);
}

TEST_F(SpriteTest, FramesAreReappliedAfterDeviceLoss) {
    WriteImage("walk.png", 64, 256);
    CBaseSprite *s = grLoadSprite("walk.png");
    ASSERT_NE(s, nullptr);
    grSetSpriteFrames(s, 1000, 4);
    grKillFocus();
    EXPECT_EQ(s->loaded, 0);
    EXPECT_EQ(s->frames, nullptr);
    EXPECT_EQ(grTextures().FindIf([](CBaseTexture *) { return true; }), nullptr)
        << "the sprite gave its texture back";
    grRestore();
    EXPECT_EQ(s->loaded, 1);
    EXPECT_EQ(s->frameCount, 4);
    EXPECT_EQ(s->height, 64);
    EXPECT_EQ(DrawnPixel(s, 750, 7, 10), RowColour(7, 192 + 10));

    // Frames asked for before the sprite is loaded are empty until it loads.
    grKillFocus();
    s->SetFrames(800, 2);
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->loaded, 0);
    grRestore();
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->height, 128);
    grReleaseSprite(s);
}

// Three frames in two sheets: the sprite's own image is missing, so the
// pieces name numbered sheets and a sheet beside the file; one piece has no
// sheet name.
const char *kSidecar =
    "<?xml version=\"1.0\"?>\r\n"
    "<animation name=\"run\" frames=\"3\" time=\"50\">\r\n"
    "<frame i=\"0\">\r\n"
    "<piece sx=\"0\" sy=\"0\" w=\"8\" h=\"8\" r=\"0\" fx=\"0\" fy=\"0\" fw=\"16\" fh=\"8\" "
    "sheet=\"1\"/>\r\n"
    "<piece sx=\"8\" sy=\"0\" w=\"8\" h=\"8\" r=\"0\" fx=\"8\" fy=\"0\" fw=\"16\" fh=\"8\" "
    "sheet=\"1\"/>\r\n"
    "</frame>\r\n"
    "<frame i=\"1\">\r\n"
    "<piece sx=\"16\" sy=\"8\" w=\"-8\" h=\"8\" r=\"0\" fx=\"0\" fy=\"0\" fw=\"16\" fh=\"8\" "
    "sheet=\"1\"/>\r\n"
    "<piece sx=\"0\" sy=\"0\" w=\"8\" h=\"8\" r=\"0\" fx=\"8\" fy=\"0\" fw=\"16\" fh=\"8\"/>\r\n"
    "</frame>\r\n"
    "<frame i=\"2\">\r\n"
    "<piece sx=\"2\" sy=\"2\" w=\"4\" h=\"4\" r=\"0\" fx=\"3\" fy=\"1\" fw=\"16\" fh=\"8\" "
    "sheet=\"@extra\"/>\r\n"
    "</frame>\r\n"
    "</animation>\r\n";

TEST_F(SpriteTest, SidecarBuildsFramesAndPieces) {
    WriteImage("anim/run_01.png", 32, 16);
    ASSERT_TRUE(Write("anim/extra.png",
                      Png(8, 8, [](int x, int y) { return RowColour(x + 100, y + 100); })));
    ASSERT_TRUE(Write("anim/run.xml", kSidecar));
    CBaseSprite *s = grLoadSprite("anim/run.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, 16);
    EXPECT_EQ(s->height, 8);
    ASSERT_EQ(s->frameCount, 3);
    EXPECT_EQ(s->period, 150) << "frame time x frame count";
    EXPECT_EQ(s->frames[0].pieceCount, 2);
    EXPECT_EQ(s->frames[1].pieceCount, 1) << "the piece without a sheet is skipped";
    EXPECT_EQ(s->frames[2].pieceCount, 1);
    // Pieces of one sheet share its texture.
    EXPECT_EQ(s->frames[0].pieces[0].texture, s->frames[1].pieces[0].texture);
    EXPECT_NE(s->frames[0].pieces[0].texture, s->frames[2].pieces[0].texture);
    EXPECT_EQ(s->frames[1].pieces[0].flipX, 1);

    EXPECT_EQ(DrawnPixel(s, 0, 9, 3), RowColour(9, 3));
    // Frame 1: sheet columns 8..15 of rows 8..15, mirrored.
    EXPECT_EQ(DrawnPixel(s, 50, 0, 2), RowColour(15, 10));
    EXPECT_EQ(DrawnPixel(s, 50, 7, 2), RowColour(8, 10));
    // Frame 2: the "@" sheet beside the file.
    EXPECT_EQ(DrawnPixel(s, 100, 3, 1), RowColour(102, 102));

    // The sheet's unused area stays free for other images.
    const sSpritePiece &p = s->frames[0].pieces[0];
    if (!p.texture->slotMap.Empty()) {
        EXPECT_FALSE(p.texture->slotMap.IsBlockTaken(3, 1));
    }
    grReleaseSprite(s);
    EXPECT_EQ(LiveSprites(), 0);
}

TEST_F(SpriteTest, SidecarThatDoesNotParseFallsBackToTheImage) {
    WriteImage("anim/cut.png", 8, 8);
    // Cut inside the first piece's tag.
    const std::string broken = std::string(kSidecar).substr(0, 120);
    ASSERT_TRUE(Write("anim/cut.xml", broken));
    CBaseSprite *s = grLoadSprite("anim/cut.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 1);
    EXPECT_EQ(s->width, 8);
    grReleaseSprite(s);
}

} // namespace
