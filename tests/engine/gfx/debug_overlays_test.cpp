/*
 * Tests of the frame-rate counter and its on-screen digits, and of the dump that writes the
 * engine's sprites and textures to a log and to image files. The rate is followed in three parts:
 * frame times go into a shared counter, a character becomes a mask of segments, and the mask
 * becomes pixels in a small headless frame. The counter is global and outlives a test, so it is
 * put back to its start values before and after. The dump test follows known pixels from a PNG
 * file into a texture and back out of a TGA file.
 */
#include "engine/gfx/debug_overlays.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/image_file.h"
#include "engine/gfx/sprites.h"
#include "engine/gfx/textures.h"
#include "tests/engine/gfx/gfx_fixtures.h"
#include "tests/engine/gfx/image_fixtures.h"
#include "tests/support/test_support.h"

namespace {

constexpr uint32_t kMagenta = 0xFFFF00FFu;

class OverlayTest : public gfxtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        grInstallSpriteHooks();
        grFpsCounter() = sFpsCounter();
        StartDevice(128, 64);
    }
    void TearDown() override {
        grDeleteAllSprites();
        iniUnloadAll();
        grFpsCounter() = sFpsCounter();
        GfxTest::TearDown();
    }
};

TEST_F(OverlayTest, FrameRateEveryHundredAndOneFrames) {
    // A steady 40 frames per second: the first value after 101 frame times.
    float now = 1000.0f;
    // The first call has no earlier time to measure from, so after the loop there are 101 calls
    // but 100 frame times, and the rate is still untouched. The next call completes 101 times of
    // 25 ms, and 1000 / 25 gives 40.
    grFpsMeasure(now);
    for (int i = 0; i < 100; ++i)
        grFpsMeasure(now += 25.0f);
    EXPECT_EQ(grFpsCounter().rate, 0.0f);
    grFpsMeasure(now += 25.0f);
    EXPECT_FLOAT_EQ(grFpsCounter().rate, 40.0f);
    EXPECT_EQ(grFpsCounter().frames, 0);
    // Refreshed every 101 frames: 50 per second now.
    for (int i = 0; i < 100; ++i)
        grFpsMeasure(now += 20.0f);
    // The old rate stands until the whole group is complete; a running average would already have
    // moved towards 50.
    EXPECT_FLOAT_EQ(grFpsCounter().rate, 40.0f);
    grFpsMeasure(now += 20.0f);
    EXPECT_FLOAT_EQ(grFpsCounter().rate, 50.0f);
}

TEST_F(OverlayTest, SegmentTable) {
    // The masks can be read by subtraction: '8' lights seven segments (127), '0' lacks the middle
    // one (127 - 8 = 119) and '9' the lower left (127 - 16 = 111). Bit 128 is the dot, shared by
    // '.' and ','. A space gives no bits, while '-' and 'x' both give 255, every bit set.
    const struct {
        char c;
        int bits;
    } cases[] = {{' ', 0},  {'.', 128}, {',', 128}, {'0', 119}, {'1', 36},
                 {'4', 46}, {'8', 127}, {'9', 111}, {'-', 255}, {'x', 255}};
    for (const auto &c : cases)
        EXPECT_EQ(grFpsSegments(c.c), c.bits) << c.c;
}

TEST_F(OverlayTest, DrawsDigitsOnTheHeadlessDevice) {
    // Nothing before a rate exists.
    grBeginScene();
    grFillRect(0, 0, 128, 64, 0xFFFFFFFFu);
    grFpsDraw();
    grEndScene(nullptr, nullptr);
    EXPECT_EQ(Pixel(10, 15), 0xFFFFFFFFu);

    grFpsCounter().rate = 40.0f;
    grBeginScene();
    grFillRect(0, 0, 128, 64, 0xFFFFFFFFu);
    grFpsDraw();
    grEndScene(nullptr, nullptr);
    // "40.0": each character on a dark box from (x - 2, y - 2) to (x + 12, y + 22).
    const uint32_t box = Pixel(8, 8);
    // The box colour is read from the frame and reused below, so the checks ask for a dark box
    // over white without fixing its exact shade.
    EXPECT_NE(box, 0xFFFFFFFFu);
    EXPECT_LT(box & 0xFF, 0x60u);
    EXPECT_EQ(Pixel(7, 8), 0xFFFFFFFFu);
    // '4' at x 10: upper left, upper right, middle, lower right; no top.
    EXPECT_EQ(Pixel(10, 15), kMagenta);
    EXPECT_EQ(Pixel(19, 15), kMagenta);
    EXPECT_EQ(Pixel(15, 20), kMagenta);
    EXPECT_EQ(Pixel(19, 25), kMagenta);
    // The next character's box covers column x + 10; the last one keeps it.
    EXPECT_NE(Pixel(20, 15), kMagenta);
    // Characters advance by 12, so the fourth starts at 10 + 3 * 12 = 46 and its right-hand
    // segments reach column 56.
    EXPECT_EQ(Pixel(56, 15), kMagenta);
    EXPECT_EQ(Pixel(15, 10), box);
    EXPECT_EQ(Pixel(10, 25), box);
    // '0' at x 22: top and lower left, no middle.
    EXPECT_EQ(Pixel(26, 10), kMagenta);
    EXPECT_EQ(Pixel(22, 25), kMagenta);
    EXPECT_EQ(Pixel(26, 20), box);
    // '.' at x 34: only the dot.
    EXPECT_EQ(Pixel(43, 30), kMagenta);
    EXPECT_EQ(Pixel(38, 30), box);
    EXPECT_TRUE(gfxtest::MatchesReference(Frame(), FrameWidth(), FrameHeight(), "fps_overlay"));
}

// The pixels of a sprite image: opaque, red from x, green from y.
uint32_t Colour(int x, int y) {
    // Steps of 16 stay inside a byte for coordinates up to 15. The 8 x 4 images used here reach
    // 112 and 48, and no two of their pixels are alike.
    return 0xFF000000u | (static_cast<uint32_t>(x * 16) << 16) |
           (static_cast<uint32_t>(y * 16) << 8);
}

std::string Png(int w, int h) {
    std::vector<uint16_t> samples;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Colour packs alpha, red, green and blue from the top byte down, while the samples go
            // out as red, green, blue, alpha.
            const uint32_t p = Colour(x, y);
            samples.push_back(static_cast<uint16_t>((p >> 16) & 255));
            samples.push_back(static_cast<uint16_t>((p >> 8) & 255));
            samples.push_back(static_cast<uint16_t>(p & 255));
            samples.push_back(255);
        }
    return imgfix::MakePng(w, h, 6, 8, samples);
}

TEST_F(OverlayTest, DumpListsSpritesAndTexturesAndSavesTextures) {
    std::vector<CBaseSprite *> sprites;
    for (const char *name : {"a.png", "b.png", "c.png"}) {
        ASSERT_TRUE(qvtest::WriteFile(name, Png(8, 4)));
        sprites.push_back(grLoadSprite(name));
        ASSERT_NE(sprites.back(), nullptr);
    }
    // Two frames stacked in an image 4 pixels high are 2 high each, so the log must show 8x2x2
    // rather than 8x4x1.
    grSetSpriteFrames(sprites[2], 100, 2);
    errLogReset();
    grDBGOut();
    errLogReset();
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("gerr.log", &log));
    EXPECT_EQ(log.find("Sprite[0]"), std::string::npos) << "slot 0 is not listed";
    EXPECT_NE(log.find("Sprite[1]: 8x4x1   b.png"), std::string::npos) << log;
    EXPECT_NE(log.find("Sprite[2]: 8x2x2   c.png"), std::string::npos) << log;
    EXPECT_NE(log.find("STATISTICS:"), std::string::npos);
    for (const char *line :
         {"SetMaterial = ", "SetTexture = ", "SetRenderState = ", "SetTextureStageState = ",
          "SetVertexShader = ", "DrawPrimitive = ", "NumberPolygon = ", "NumberVertex = "})
        EXPECT_NE(log.find(line), std::string::npos) << line;

    // Every texture from slot 1 on is listed and saved, in its own pixels.
    CBaseCounterManager<CBaseTexture> &textures = grTextures();
    int saved = 0;
    for (int i = 0; i < textures.Count(); ++i) {
        CBaseTexture *t = textures.At(i);
        char name[16];
        std::snprintf(name, sizeof name, "%03d.tga", i);
        if (i == 0 || !t) {
            EXPECT_FALSE(std::filesystem::exists(name)) << name;
            continue;
        }
        char line[64];
        std::snprintf(line, sizeof line, "TextureLib[%d]: %dx%dx   RGBA", i, t->width, t->height);
        EXPECT_NE(log.find(line), std::string::npos) << line;
        cTGAImage image;
        ASSERT_EQ(image.Load(name), 0) << name;
        ASSERT_EQ(image.Width(), t->width);
        std::vector<uint32_t> argb(static_cast<size_t>(t->width) * t->height);
        ASSERT_EQ(imgCopyToArgb(image, argb.data()), 0);
        // The sprite's image starts at (uL, vT) within its texture, so its pixel (5, 3) is looked
        // up from there. It must be 0xFF503000, which shows that the saved file kept both position
        // and channel order.
        if (t == sprites[1]->frames[0].pieces[0].texture) {
            const sSpritePiece &p = sprites[1]->frames[0].pieces[0];
            EXPECT_EQ(argb[static_cast<size_t>(p.vT + 3) * t->width + p.uL + 5], Colour(5, 3));
        }
        ++saved;
    }
    // Without this the loop could find no texture at all and still pass.
    EXPECT_GE(saved, 1);
    for (CBaseSprite *s : sprites)
        grReleaseSprite(s);
}

} // namespace
