/*
 * Exercises cDark, the layer that dims the level up to an alpha of 120 and leaves holes where
 * lights are. The tests build a 1024 by 768 mesh, start a fall and step Tick and Animate together,
 * then read vertices back with AlphaAt for the present value and TargetAt for the value the fall
 * ends on. Both take a row and a texel: pixel (x, y) is at row y / 10 and texel 2 * (x / 10), so a
 * light at (300, 300) is checked at (30, 60). The last test draws real frames instead and compares
 * them with a stored picture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/gfx/draw_batch.h"
#include "game/core/event_hub.h"
#include "game/level/darkness.h"
#include "game/level/level_seams.h"
#include "tests/game/level/fog_draw_fixture.h"
#include "tests/game/level/level_fixtures.h"

namespace {

using Map::cDark;

class DarknessTest : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        dark.BuildMesh(1024, 768);
    }
    // Ticks and animates like the registry, ms at a time.
    void Run(int ms) {
        for (int t = 0; t < ms; t += 25) {
            dark.Tick(25);
            dark.Animate(25);
        }
    }
    cDark dark;
};

TEST_F(DarknessTest, WaitsHiddenUntilAPositiveDuration) {
    EXPECT_TRUE(dark.IsHidden());
    EXPECT_EQ(dark.layer, 91);
    EXPECT_EQ(dark.id, 10001);
    EXPECT_NE(dark.flags & Map::kObjDestroyOnly, 0u);
    // Neither zero nor a negative duration may start a fall, so no division by the duration can
    // follow and the targets stay 0.
    for (int duration : {0, -5}) {
        dark.StartFalling(duration);
        EXPECT_TRUE(dark.IsHidden());
        EXPECT_FALSE(dark.isFalling);
        EXPECT_EQ(dark.TargetAt(10, 10), 0u);
    }
}

TEST_F(DarknessTest, FallsLinearlyToItsTargetAroundALastingTotemLight) {
    // Lit before the fall: queued, then cut in for good.
    sEventData early(28);
    early.x = 300;
    early.y = 300;
    early.value0 = 100;
    dark.OnEvent(&early);
    EXPECT_EQ(dark.PendingCount(), 1);
    dark.StartFalling(1000);
    EXPECT_FALSE(dark.IsHidden());
    EXPECT_EQ(dark.TargetAt(30, 60), 0u);
    EXPECT_EQ(dark.TargetAt(60, 100), 120u);
    // Twenty steps of 25 ms are half of the 1000 ms fall, so a vertex bound for 120 must stand at
    // 60.
    Run(500);
    EXPECT_EQ(dark.AlphaAt(60, 100), 60);
    EXPECT_EQ(dark.AlphaAt(30, 60), 0);
    // The total is now 1025 ms, one step past the end, so the alpha has to stop at 120 and not
    // overshoot.
    Run(525);
    EXPECT_FALSE(dark.isFalling);
    EXPECT_EQ(dark.current, 120);
    EXPECT_EQ(dark.AlphaAt(60, 100), 120);
    EXPECT_EQ(dark.AlphaAt(30, 60), 0);
    // Lit afterwards: cut at once.
    sEventData late(28);
    late.x = 700;
    late.y = 500;
    late.value0 = 100;
    dark.OnEvent(&late);
    EXPECT_EQ(dark.AlphaAt(50, 140), 0);
    EXPECT_EQ(dark.TargetAt(50, 140), 0u);
    // A radius of 0 lights nothing.
    late.x = 100;
    late.value0 = 0;
    dark.OnEvent(&late);
    EXPECT_EQ(dark.AlphaAt(50, 20), 120);
}

TEST_F(DarknessTest, CursorLightMovesAndRestoresBehindIt) {
    dark.StartFalling(100);
    // 150 ms outlasts the fall of 100 ms, so the vertices restored later come back to the full
    // 120.
    Run(150);
    dark.MoveCursorLight(sPoint{200, 200});
    EXPECT_EQ(dark.AlphaAt(20, 40), 0);
    // A second move to the same point must leave the hole open.
    dark.MoveCursorLight(sPoint{200, 200});
    EXPECT_EQ(dark.AlphaAt(20, 40), 0);
    dark.MoveCursorLight(sPoint{600, 400});
    EXPECT_EQ(dark.AlphaAt(20, 40), 120);
    EXPECT_EQ(dark.AlphaAt(40, 120), 0);
    // A light across the grid's corner touches only the vertices inside it.
    dark.MoveCursorLight(sPoint{0, 0});
    EXPECT_EQ(dark.AlphaAt(0, 0), 0);
    EXPECT_EQ(dark.AlphaAt(40, 120), 120);
}

class DarknessDrawTest : public leveltest::DrawLevelTest {};

TEST_F(DarknessDrawTest, ThreeLevelsOfNight) {
    constexpr int kW = 160;
    constexpr int kH = 120;
    StartDevice(kW, kH);
    cDark dark;
    dark.BuildMesh(1024, 768);
    sEventData totem(28);
    totem.x = 60;
    totem.y = 60;
    totem.value0 = 40;
    dark.OnEvent(&totem);
    dark.StartFalling(900);
    // The three frames lie side by side in one picture 480 pixels wide, so frame pixel (x, y) of a
    // level goes to column level * 160 + x.
    std::vector<uint32_t> strip(size_t(kW) * 3 * kH, 0);
    for (int level = 0; level < 3; ++level) {
        // Twelve steps make 300 ms, a third of the 900 ms fall for each panel.
        for (int t = 0; t < 300; t += 25) {
            dark.Tick(25);
            dark.Animate(25);
        }
        BeginFrame();
        grFillRect(0.0f, 0.0f, float(kW), float(kH), 0xFFE0C040u);
        dark.Draw(nullptr);
        const std::vector<uint32_t> &frame = EndFrame();
        ASSERT_EQ(frame.size(), size_t(kW) * kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                strip[size_t(y * kW * 3 + level * kW + x)] = frame[size_t(y * kW + x)];
            }
        }
    }
    EXPECT_TRUE(leveltest::MatchesLevelReference(strip, kW * 3, kH, "darkness_three_levels.png"));
    // Darker from one level to the next away from the light; the light stays.
    const auto red = [&](int level, int x, int y) {
        return int((strip[size_t(y * kW * 3 + level * kW + x)] >> 16) & 0xFF);
    };
    EXPECT_GT(red(0, 140, 100), red(1, 140, 100));
    EXPECT_GT(red(1, 140, 100), red(2, 140, 100));
    // (65, 65) lies inside the totem's radius of 40 around (60, 60), so the red of the fill colour
    // comes through unchanged.
    EXPECT_EQ(red(2, 65, 65), 0xE0);
}

} // namespace
