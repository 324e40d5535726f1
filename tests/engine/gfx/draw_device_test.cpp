/*
 * Tests of the drawing device's life, from its start through rebuild, loss and recovery, and of
 * how a fixed game area is mapped onto a desktop of another shape. A test runs scenes and then
 * checks the shared device state and the finished frame, bars included. The scene state is -1
 * until a first scene has ended, and before that a repeated start is not skipped. Test sprites
 * count their loads, which shows when a rebuild or a lost device made them supply their pixels
 * again.
 */
#include <gtest/gtest.h>

#include "engine/app/app_frame.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/textures.h"
#include "engine/platform/draw/draw_device.h"
#include "tests/engine/gfx/gfx_fixtures.h"

namespace {

using gfxtest::CPixelSprite;
using gfxtest::GfxTest;
using gfxtest::MakeImage;

using DrawDeviceTest = GfxTest;

void EmptyFrame() {
    grBeginScene();
    grEndScene(nullptr, nullptr);
}

TEST_F(DrawDeviceTest, WindowedDeviceState) {
    StartDevice(1024, 768);
    const sGrDeviceState &s = grState();
    EXPECT_EQ(grIsInited(), 1);
    EXPECT_EQ(s.scaleX, 1.0f);
    EXPECT_EQ(s.offsetX, 0);
    EXPECT_EQ(s.offsetY, 0);
    EXPECT_EQ(s.atlasPageSize, 512);
    EXPECT_EQ(s.atlasRowShift, 3);
    EXPECT_EQ(s.fmtColor.format, kFmtX8R8G8B8);
    EXPECT_EQ(s.fmtAlpha.format, kFmtA8R8G8B8);
    EXPECT_EQ(s.fmtMask.format, kFmtA8R8G8B8);
    // The second argument asks for alpha: 1 gives the format with an alpha channel, 0 the one
    // without.
    EXPECT_EQ(grGetTextureFormat(0, 1).format, kFmtA8R8G8B8);
    EXPECT_EQ(grGetTextureFormat(0, 0).format, kFmtX8R8G8B8);
    EXPECT_EQ(s.sceneState, -1);
    EXPECT_TRUE(backend->WindowVisible());
    int cw = 0, ch = 0;
    backend->GetClientSize(&cw, &ch);
    EXPECT_EQ(cw, 1024);
    EXPECT_EQ(ch, 768);

    // No bars: a frame is all black and drawing is clipped to the game area.
    grBeginScene();
    grFillRect(-10, -10, 2000, 2000, 0xFF00FF00);
    grEndScene(nullptr, nullptr);
    EXPECT_EQ(FrameWidth(), 1024);
    EXPECT_EQ(Pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(Pixel(1023, 767), 0xFF00FF00u);
    EXPECT_EQ(grState().sceneState, 0);
}

TEST_F(DrawDeviceTest, SixteenBitDesktopFormats) {
    StartDevice(256, 256, false, 1024, 768, true);
    const sGrDeviceState &s = grState();
    // On a 16-bit desktop the formats differ in their alpha: none leaves 5-6-5, a single bit at
    // position 15 gives 1-5-5-5, and four bits give 4-4-4-4.
    EXPECT_EQ(s.fmtColor.format, kFmtR5G6B5);
    EXPECT_EQ(s.fmtMask.format, kFmtA1R5G5B5);
    EXPECT_EQ(s.fmtAlpha.format, kFmtA4R4G4B4);
    EXPECT_EQ(s.fmtColor.greenBits, 6);
    EXPECT_EQ(s.fmtMask.alphaShift, 15);
}

TEST_F(DrawDeviceTest, SameArgumentsDoNothingToggleRebuilds) {
    StartDevice(1024, 768);
    CPixelSprite sprite(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    // The sprite is made while the device exists and loads its pixels at once.
    EXPECT_EQ(sprite.loads, 1);
    // Before the first frame the call is never skipped.
    EXPECT_EQ(grInit(1024, 768, 32, 0, 0, nullptr), 0);
    EXPECT_EQ(sprite.loads, 2);
    EmptyFrame();
    CDrawDevice *device = grGetDevice();
    EXPECT_EQ(grInit(1024, 768, 32, 0, -1, nullptr), 0);
    // The same device pointer and an unchanged load count together show that the call was skipped.
    EXPECT_EQ(grGetDevice(), device);
    EXPECT_EQ(sprite.loads, 2);
    // Toggling full screen rebuilds the device and reloads every sprite.
    EXPECT_EQ(grInit(1024, 768, 32, 1, -1, nullptr), 0);
    EXPECT_EQ(sprite.loads, 3);
    EXPECT_TRUE(sprite.loaded);
    EXPECT_EQ(grState().fullScreen, 1);
}

TEST_F(DrawDeviceTest, LetterboxScaleAndScreenToLogical) {
    // The smaller ratio sets both scales and the rest is split into two bars. For 1920 x 1080 the
    // ratios are 1.875 and 1.40625; the area is then 1024 * 1.40625 = 1440 wide, leaving (1920 -
    // 1440) / 2 = 240. These scales are exact in binary, so plain equality holds.
    struct Case {
        int desktopW, desktopH;
        float scale;
        int offX, offY;
    } cases[] = {{1280, 1024, 1.25f, 0, 32}, {1920, 1080, 1.40625f, 240, 0}, {1024, 768, 1, 0, 0}};
    for (const Case &c : cases) {
        StartDevice(1024, 768, true, c.desktopW, c.desktopH);
        const sGrDeviceState &s = grState();
        EXPECT_EQ(s.scaleX, c.scale) << c.desktopW;
        EXPECT_EQ(s.scaleY, c.scale);
        EXPECT_EQ(s.offsetX, c.offX);
        EXPECT_EQ(s.offsetY, c.offY);
        EXPECT_EQ(s.present.BackBufferWidth, static_cast<uint32_t>(c.desktopW));
        grDone(0);
        platDestroyWindow();
    }
    StartDevice(1024, 768, true, 1920, 1080);
    // Window pixels in a side bar map outside 0..1023.
    EXPECT_EQ(grScreenToLogicalX(240), 0);
    // (0 - 240) / 1.40625 is -170.67, which rounds to the nearest whole number, -171; likewise
    // (1919 - 240) / 1.40625 is 1193.96 and gives 1194.
    EXPECT_EQ(grScreenToLogicalX(0), -171);
    EXPECT_EQ(grScreenToLogicalX(1919), 1194);
    EXPECT_EQ(grScreenToLogicalX(960), 512);
    EXPECT_EQ(grScreenToLogicalY(1079), 767);
    EXPECT_EQ(grScreenToLogicalY(1), 1);
    // The frame converts mouse positions through the same functions.
    EXPECT_EQ(sysScreenToLogicalX(0), -171);
    EXPECT_EQ(sysGetEngineHooks().grIsInited(), 1);
}

TEST_F(DrawDeviceTest, SideBarsWithBorderPicture) {
    StartDevice(1024, 768, true, 1920, 1080);
    // A 100-pixel picture: red on its left half, blue on its right half.
    CPixelSprite border(
        100, 8, MakeImage(100, 8, [](int x, int) { return x < 50 ? 0xFFFF0000u : 0xFF0000FFu; }));
    grBeginScene();
    grFillRect(0, 0, 1024, 768, 0xFF00FF00);
    // The picture scales with the game to about 141 pixels, so on the left it covers roughly
    // columns 99 to 240. Its two colours tell which half lies against the game and so reveal the
    // mirroring.
    grEndScene(&border, nullptr);
    ASSERT_EQ(FrameWidth(), 1920);
    // The picture touches the game area at both sides, mirrored on the right.
    // (The bar viewport starts at a truncated pixel, so the left picture
    // ends one pixel early.)
    EXPECT_EQ(Pixel(238, 500), 0xFF0000FFu);
    EXPECT_EQ(Pixel(240, 500), 0xFF00FF00u);
    EXPECT_EQ(Pixel(1678, 500), 0xFF00FF00u);
    EXPECT_EQ(Pixel(1680, 500), 0xFF0000FFu);
    EXPECT_EQ(Pixel(150, 500), 0xFFFF0000u);
    EXPECT_EQ(Pixel(1770, 500), 0xFFFF0000u);
    // The rest of each bar is black.
    EXPECT_EQ(Pixel(20, 500), 0xFF000000u);
    EXPECT_EQ(Pixel(1900, 500), 0xFF000000u);
    EXPECT_TRUE(gfxtest::MatchesReference(Frame(), FrameWidth(), FrameHeight(), "side_bars"));

    // Without pictures the bars are black.
    grBeginScene();
    grFillRect(0, 0, 1024, 768, 0xFF00FF00);
    grEndScene(nullptr, nullptr);
    EXPECT_EQ(Pixel(200, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(1700, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(960, 10), 0xFF00FF00u);
}

TEST_F(DrawDeviceTest, TopAndBottomBarsStayBlack) {
    StartDevice(1024, 768, true, 1280, 1024);
    CPixelSprite border(100, 8, std::vector<uint32_t>(800, 0xFFFF0000u));
    grBeginScene();
    grFillRect(-50, -50, 1100, 900, 0xFF00FF00);
    grEndScene(&border, nullptr);
    // The area is 768 * 1.25 = 960 rows high and starts at row 32, so row 992 is the first below
    // it. Unclipped, the fill from -50 would cover the top bar.
    EXPECT_EQ(Pixel(640, 31), 0xFF000000u);
    EXPECT_EQ(Pixel(640, 32), 0xFF00FF00u);
    EXPECT_EQ(Pixel(640, 991), 0xFF00FF00u);
    EXPECT_EQ(Pixel(640, 992), 0xFF000000u);
    EXPECT_EQ(Pixel(0, 500), 0xFF00FF00u);
}

TEST_F(DrawDeviceTest, DeviceLossRedrawsEverySprite) {
    StartDevice(64, 64);
    CPixelSprite a(16, 16, MakeImage(16, 16, [](int x, int y) {
                       return 0xFF000000u | static_cast<uint32_t>(x * 16) << 16 |
                              static_cast<uint32_t>(y * 16);
                   }));
    CPixelSprite b(
        20, 12, MakeImage(20, 12, [](int x, int) { return (x & 1) ? 0xFFFFFF00u : 0x80FF00FFu; }),
        1, false);
    auto scene = [&] {
        grBeginScene();
        grFillRect(0, 0, 64, 64, 0xFF203040);
        grDrawSpriteAt(4, 4, &a);
        grDrawSpriteAt(30, 40, &b);
        grEndScene(nullptr, nullptr);
    };
    scene();
    const std::vector<uint32_t> before = Frame();

    grGetDevice()->ForceLost();
    scene(); // skipped: the last frame stays
    EXPECT_EQ(Frame(), before);
    EXPECT_EQ(grState().sceneState, 0);

    grGetDevice()->AllowReset();
    grGetDevice()->SetResetFails(true);
    scene(); // the reset fails: still nothing
    // The sprites are unloaded before the reset is tried, so a failed reset leaves them that way
    // until a later scene succeeds.
    EXPECT_EQ(a.loaded, 0);
    grGetDevice()->SetResetFails(false);
    scene();
    EXPECT_EQ(a.loaded, 1);
    EXPECT_EQ(b.loaded, 1);
    EXPECT_GE(a.loads, 2);
    // Sprite b has half transparent columns, so an equal frame also means that blending works as
    // before after the reset.
    EXPECT_EQ(Frame(), before);
    EXPECT_NE(grState().backBuffer, nullptr);
    EXPECT_TRUE(gfxtest::MatchesReference(Frame(), FrameWidth(), FrameHeight(), "device_loss"));

    // The debug reload runs the same two halves.
    grKillFocus();
    EXPECT_EQ(a.loaded, 0);
    grRestore();
    scene();
    EXPECT_EQ(Frame(), before);
}

TEST_F(DrawDeviceTest, DrawingOutsideASceneDoesNothing) {
    StartDevice(32, 32);
    CPixelSprite a(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    // If these two draws were kept for later, they would show as white in the empty scene that
    // follows.
    grFillRect(0, 0, 32, 32, 0xFFFFFFFF);
    grDrawSpriteAt(0, 0, &a);
    grBeginScene();
    grEndScene(nullptr, nullptr);
    EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(grBatchStats().flushes, 0);
}

using DrawDeviceDeathTest = GfxTest;

TEST_F(DrawDeviceDeathTest, NoWindowShowsMessageAndFails) {
    // StartDevice is not called, so there is no window. The threadsafe style runs the test program
    // anew for the child process, which must exit with code 1 and print the message on standard
    // error.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(grInit(1024, 768, 32, 0, 0, nullptr), ::testing::ExitedWithCode(1),
                "Window not created");
}

} // namespace
