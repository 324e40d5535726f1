// Animations drawn through the real sprite layer on the headless drawing
// device: a table compiled from a source, its sprites loaded on demand and
// cut into frames, and the variants of drawing compared with a reference
// image (QV_UPDATE_REFERENCES=1 rewrites it).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/animation_table.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 128;

// Four 16 x 16 frames one under another: red, green, blue and white squares,
// each with a dark mark in its top-left corner so that flips show.
std::vector<uint32_t> FramesImage() {
    const uint32_t colours[4] = {0xFFE02020u, 0xFF20C020u, 0xFF2040E0u, 0xFFF0F0F0u};
    std::vector<uint32_t> px(16 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool mark = (y % 16) < 5 && x < 5;
            px[size_t(y * 16 + x)] = mark ? 0xFF101010u : colours[y / 16];
        }
    }
    return px;
}

// A soft orange disc that fades to black and to transparency: additive
// pictures add their colour whatever their alpha.
std::vector<uint32_t> GlowImage() {
    std::vector<uint32_t> px(24 * 24);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) {
            const float d = std::hypot(float(x) - 11.5f, float(y) - 11.5f);
            const float k = d >= 12.0f ? 0.0f : 1.0f - d / 12.0f;
            const uint32_t a = uint32_t(255.0f * k);
            const uint32_t r = uint32_t(255.0f * k);
            const uint32_t g = uint32_t(160.0f * k);
            const uint32_t b = uint32_t(64.0f * k);
            px[size_t(y * 24 + x)] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return px;
}

const char *const kSource = "[frames]\n"
                            "path=frames.png\n"
                            "period=400\n"
                            "frames=4\n"
                            "centre=0\n"
                            "[frames_flip]\n"
                            "path=frames.png\n"
                            "period=400\n"
                            "frames=4\n"
                            "centre=0\n"
                            "flipX=1\n"
                            "flipY=1\n"
                            "[glow]\n"
                            "path=glow.png\n"
                            "add=1\n";

::testing::AssertionResult MatchesReference(const std::vector<uint32_t> &frame, int width,
                                            int height, const char *name) {
    return qvtest::MatchesReferenceImage(
        frame, width, height, qvtest::SourcePath(std::string("tests/game/core/ref/") + name));
}

class AnimDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        animSetEngineCalls(sAnimEngineCalls());
        Core::cAnimationManager::Instance().Clear();
        backend = qvtest::OpenHeadlessScreen(kWidth, kHeight, u"anim");
        ASSERT_NE(backend, nullptr);
    }
    void TearDown() override {
        Core::cAnimationManager::Instance().Clear();
        grDone(0);
        platShutdown();
    }

    CHeadlessBackend *backend = nullptr;
};

TEST_F(AnimDrawTest, TableAnimationsDrawInTheirVariants) {
    const std::vector<uint32_t> frames = FramesImage();
    const std::vector<uint32_t> glow = GlowImage();
    ASSERT_TRUE(drawWritePng("frames.png", frames.data(), 16, 64, 16, true));
    ASSERT_TRUE(drawWritePng("glow.png", glow.data(), 24, 24, 24, true));
    ASSERT_TRUE(qvtest::WriteFile("draw_anims.ini", kSource));
    ASSERT_EQ(CompileAnimationTable("draw_anims.ini", "draw_anims.bin"), 3);
    Core::cAnimationManager &m = Core::cAnimationManager::Instance();
    ASSERT_TRUE(m.BeginLoad("draw_anims.bin"));
    EXPECT_TRUE(m.LoadStage());

    sAnimInstance plain;
    plain.Assign(*m.Get("frames"));
    ASSERT_NE(plain.sprite, nullptr) << "the sprite loads on demand";
    EXPECT_EQ(plain.sprite->width, 16);
    EXPECT_EQ(plain.sprite->height, 16) << "cut into four frames";
    sAnimInstance flipped;
    flipped.Assign(*m.Get("frames_flip"));
    sAnimInstance light;
    light.Assign(*m.Get("glow"));

    grBeginScene();
    grFillRect(0, 64, float(kWidth), float(kHeight), 0xFF404060u);
    // Row 1: the four frames by number, a running instance at 250 ms (frame
    // 2), the flipped copy at frame 1, and a scaled frame 3.
    for (int f = 0; f < 4; ++f) {
        plain.DrawFrame(sPoint{8 + 20 * f, 8}, f);
    }
    plain.Start(250);
    plain.Draw(sPoint{96, 8});
    flipped.DrawFrame(sPoint{120, 8}, 1);
    plain.DrawFrameScaled(sPointF{2.0f, 1.5f}, sPoint{144, 8}, 3);
    plain.DrawRotated(sPointF{200.0f, 20.0f}, float(M_PI / 4.0), 1.0f, 1.0f);
    // Row 2, over the dark band: additive glows, faded and tinted draws.
    light.Draw(sPoint{24, 96});
    light.Draw(sPoint{32, 96});
    light.DrawScaledAlpha(sPoint{72, 96}, 128, 1.0f, 1.0f);
    light.DrawScaled(sPoint{112, 96}, 255, 2.0f);
    plain.DrawScaledAlpha(sPoint{160, 88}, 128, 1.0f, 1.0f);
    plain.DrawEx(sPoint{200, 88}, kAnimModeBlendedFaded, 15, 0xFF80FF80u, 0, 1.0f, 1.0f);
    grEndScene(nullptr, nullptr);

    EXPECT_TRUE(MatchesReference(backend->LastFrame(), backend->LastFrameWidth(),
                                 backend->LastFrameHeight(), "anim_draws.png"));
    plain.Release();
    flipped.Release();
    light.Release();
    EXPECT_EQ(m.FindDefByName("frames")->anim.sprite, nullptr) << "released with the last copy";
}

} // namespace
