// The widgets checked by what they draw: number icon, frame, rolling sprite,
// arrows marker, rotating glow, colour text, floating button and animation
// window.

#include <gtest/gtest.h>

#include <string>

#include "engine/gfx/graph_font.h"
#include "engine/gfx/sprites.h"
#include "game/core/animation_manager.h"
#include "game/core/widgets/core_decor.h"
#include "game/core/widgets/core_widgets.h"
#include "game/core/widgets/widget_factory.h"
#include "tests/game/core/widgets/widget_fixture.h"

namespace {

using uitest::cRecorder;
using widgettest::WidgetTest;

constexpr uint32_t kBackground = 0xFF202830u;
constexpr uint32_t kStripBlue = 0x80u;

class DrawnWidgetsTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        file = GameLayout("drawn.ini");
    }
    void TearDown() override {
        RemoveChildren(&parent);
        WidgetTest::TearDown();
    }
    template <typename T = UIWnd> T *Child(const char *section, UIWnd *owner = nullptr) {
        auto *w = dynamic_cast<T *>(
            CreateChildWidget(section, owner != nullptr ? owner : &parent, file.c_str(), 0));
        EXPECT_NE(w, nullptr) << section;
        return w;
    }
    // The strip sprite's column c, as the fixture writes it.
    static uint32_t StripColumn(int c) {
        return 0xFF000000u | static_cast<uint32_t>(c * 6) << 16 |
               static_cast<uint32_t>(255 - c * 6) << 8 | kStripBlue;
    }
    std::string file;
    cRecorder parent;
};

TEST_F(DrawnWidgetsTest, NumberIconDrawsItsNumberRightAlignedAtItsOffset) {
    auto *icon = Child<Core::UIIconWithNumber>("Coins");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->numberX, 40);
    DrawFrame(&parent);
    EXPECT_TRUE(MatchesWidgetReference("icon_number"));
    // The text ends at x + xs / 2 + numberX = 80, centred on y + ys / 2 = 28;
    // the sprite itself carries no text.
    EXPECT_EQ(Pixel(78, 27), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(81, 27), kBackground);
    EXPECT_EQ(Pixel(40, 27), 0xFF3050C0u);
    // Hidden, neither the sprite nor the number shows.
    icon->SetHidden(true);
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(78, 27), kBackground);
    EXPECT_EQ(Pixel(40, 27), kBackground);
}

TEST_F(DrawnWidgetsTest, FrameOfNinePartsAtThreeSizes) {
    for (const char *section : {"FrameSmall", "FrameMid", "FrameWide"}) {
        auto *frame = Child<Core::UIFrame>(section);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->state, kUIStateIgnore);
    }
    DrawFrame(&parent);
    EXPECT_TRUE(MatchesWidgetReference("frame_sizes"));
    // Corners are mirrored outwards: the dark first row and column of the
    // corner sprite lie on the frame's outer edges at every corner.
    const uint32_t cornerDark = 0xFF706010u;
    EXPECT_EQ(Pixel(10, 10), cornerDark);
    EXPECT_EQ(Pixel(39, 39), cornerDark);
    EXPECT_EQ(Pixel(109, 10), cornerDark);
    EXPECT_EQ(Pixel(159, 109), cornerDark);
    EXPECT_EQ(Pixel(15, 15), 0xFFE0C020u); // inside the top-left corner
    EXPECT_EQ(Pixel(80, 30), 0xFF304080u); // the middle
}

TEST_F(DrawnWidgetsTest, FrameWithoutItsSecondCornerDrawsOnlyItsChildren) {
    auto *frame = Child<Core::UIFrame>("FrameHalfSet");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(Child("Inside", frame), nullptr);
    frame->state = kUIStateNormal;
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(15, 15), kBackground); // no corner
    EXPECT_EQ(Pixel(40, 48), kBackground); // no middle
    EXPECT_EQ(Pixel(30, 25), 0xFF3050C0u); // the child
    frame->state = kUIStateIgnore;         // the first set is whole
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(15, 15), 0xFFE0C020u);
    EXPECT_EQ(Pixel(30, 25), 0xFF3050C0u);
    frame->SetHidden(true); // hidden: nothing at all
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(30, 25), kBackground);
}

TEST_F(DrawnWidgetsTest, RollingSpriteWrapsInTwoPiecesThatMeet) {
    auto *left = Child<Core::UIRollingSprite>("RollLeft");
    auto *right = Child<Core::UIRollingSprite>("RollRight");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    Steps(&parent, 8); // 200 ms of 400: offset 20 of the 40-pixel strip
    EXPECT_FLOAT_EQ(left->offset.current, 20.0f);
    DrawFrame(&parent);
    EXPECT_TRUE(MatchesWidgetReference("rolling_wrap"));
    // Moving left: columns 20..39 from x, then 0..9 from x + 20.
    EXPECT_EQ(Pixel(20, 15), StripColumn(20));
    EXPECT_EQ(Pixel(39, 15), StripColumn(39));
    EXPECT_EQ(Pixel(40, 15), StripColumn(0));
    EXPECT_EQ(Pixel(49, 15), StripColumn(9));
    EXPECT_EQ(Pixel(50, 15), kBackground);
    // Moving right (e = 20): columns 30..39 from x, then 0..19 from x + 10.
    EXPECT_EQ(Pixel(20, 45), StripColumn(30));
    EXPECT_EQ(Pixel(29, 45), StripColumn(39));
    EXPECT_EQ(Pixel(30, 45), StripColumn(0));
    EXPECT_EQ(Pixel(49, 45), StripColumn(19));
    // A whole turn later the same picture.
    Steps(&parent, 16);
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(20, 15), StripColumn(20));
}

TEST_F(DrawnWidgetsTest, ArrowsMarkerAndGlowTurnTheirSprites) {
    auto *arrows = Child<Core::UIArrowsMarker>("Arrows");
    auto *glow = Child<Core::UIRotatingGlow>("Glow");
    ASSERT_NE(arrows, nullptr);
    ASSERT_NE(glow, nullptr);
    Steps(&parent, 4); // a quarter turn of both
    EXPECT_NEAR(arrows->pulse.GetValue(), 6.0f, 0.01f);
    EXPECT_NEAR(glow->angle.current, 1.57f, 0.001f);
    DrawFrame(&parent);
    EXPECT_TRUE(MatchesWidgetReference("arrows_glow"));
    // The glow's 40 x 16 sprite stands upright about its centre (160, 28).
    EXPECT_NE(Pixel(160, 14), kBackground);
    EXPECT_EQ(Pixel(145, 28), kBackground);
}

TEST_F(DrawnWidgetsTest, GlowAlphaComesFromTheKeyOrThePulse) {
    auto *dark = Child<Core::UIRotatingGlow>("GlowDark");
    ASSERT_NE(dark, nullptr);
    EXPECT_EQ(dark->DrawAlpha(), 0); // no pulse and no "a": transparent
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(160, 28), kBackground);
    parent.RemoveChild(dark);

    auto *pulse = Child<Core::UIRotatingGlow>("GlowPulse");
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->DrawAlpha(), 0); // sin 0
    Steps(&parent, 8);                // half of 400 ms: the top of the pulse
    EXPECT_EQ(pulse->DrawAlpha(), 200);
    pulse->color = sColor(0x80FFFFFFu); // the window alpha caps it
    EXPECT_EQ(pulse->DrawAlpha(), 128);
}

TEST_F(DrawnWidgetsTest, ColourTextIsOpaqueWrapsAndSitsAtTheBottom) {
    auto *caption = Child<Core::UIColorText>("Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->color.argb, 0xFFFF4000u); // "a" 0 is opaque
    DrawFrame(&parent);
    EXPECT_TRUE(MatchesWidgetReference("color_text"));
    // Three lines of 8 ("red words", "here", "next") at the bottom of the
    // 40-pixel box: the first line's glyphs start at y = 10 + 40 - 24 + 1.
    EXPECT_EQ(Pixel(10, 27), 0xFFFF4000u);
    EXPECT_EQ(Pixel(10, 25), kBackground);
    EXPECT_EQ(Pixel(10, 43), 0xFFFF4000u); // "next", after the forced break
}

TEST_F(DrawnWidgetsTest, FloatingButtonBobsItsStateSprite) {
    auto *button = Child<Core::UIFloatingButton>("Bobbing");
    ASSERT_NE(button, nullptr);
    EXPECT_FLOAT_EQ(button->bob.amplitude, 10.0f); // |16 - 26|
    Steps(&parent, 4);                             // a quarter of 400 ms: +10
    DrawFrame(&parent);
    // Drawn at x + the left cap's width, y + 10; no caps drawn.
    EXPECT_EQ(Pixel(126, 70), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(127, 71), 0xFF3050C0u);
    EXPECT_EQ(Pixel(121, 75), kBackground);
    EXPECT_EQ(Pixel(127, 68), kBackground);
    // State 0 stands still, centred: (120 + 20 - 20, 60 + 13 - 8).
    button->state = kUIStateIgnore;
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(126, 65), 0xFF909090u);
    EXPECT_EQ(Pixel(127, 66), 0xFF606060u);
}

TEST_F(DrawnWidgetsTest, AnimationWindowHidesAfterEachPeriodEvenWhenLooping) {
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    const int index = manager.AddDef("flash", "");
    sAnimationDef &def = manager.GetDef(index);
    def.SetPath("n.png");
    def.anim.timer.period = 100;
    def.anim.flags = kAnimLoop;
    manager.Sort();

    auto *anim = Child<Core::UIAnimWnd>("Flash");
    ASSERT_NE(anim, nullptr);
    ASSERT_NE(anim->anim.sprite, nullptr);
    EXPECT_EQ(manager.FindDefByName("flash")->refCount, 1);
    anim->SetScale(2.0f, 1.0f);
    EXPECT_EQ(anim->drawnW, 80);
    EXPECT_EQ(anim->drawnH, 16);
    anim->Start();
    Steps(&parent, 3);
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(60, 60), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(130, 70), 0xFF3050C0u); // stretched to 80 wide
    Steps(&parent, 1);
    EXPECT_TRUE(anim->IsHidden());
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(60, 60), kBackground);
    parent.RemoveChild(anim);
    EXPECT_EQ(manager.FindDefByName("flash")->refCount, 0);
}

} // namespace
