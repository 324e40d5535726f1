// The widgets that run on the fixed 25 ms step: the typing text, the hint,
// the fade and the screens that open from black.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/core/widgets/core_widgets.h"
#include "game/core/widgets/widget_factory.h"
#include "tests/game/core/widgets/widget_fixture.h"
#include "tests/support/test_support.h"

namespace {

using Core::UIFade;
using Core::UIHint;
using Core::UITypingText;
using uitest::cRecorder;
using widgettest::WidgetTest;

constexpr uint32_t kBackground = 0xFF202830u;

// Copies the shown text into a string object, so that EXPECT_EQ compares characters and not the
// addresses of two buffers.
std::u16string Text(const UIWnd *w) {
    return w->text.c_str();
}

// Widgets are created under parent, a recorder whose commands list collects the names of the
// children that notify it. That list is how the tests see the end of a typing or a fade.
class TimedWidgetsTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        file = GameLayout("timed.ini");
    }
    void TearDown() override {
        // parent is a member and outlives TearDown(), so its children have to go here, before the
        // base class takes down what they draw with.
        RemoveChildren(&parent);
        WidgetTest::TearDown();
    }
    // The cast gives null when the section yields a widget of another class. EXPECT_NE marks the
    // test failed but does not stop it, so each caller asserts on the pointer before using it.
    template <typename T> T *Child(const char *section) {
        auto *w = dynamic_cast<T *>(CreateChildWidget(section, &parent, file.c_str(), 0));
        EXPECT_NE(w, nullptr) << section;
        return w;
    }
    std::string file;
    cRecorder parent;
};

TEST_F(TimedWidgetsTest, TypingTextTypesOneCharacterPerPeriodThenNotifies) {
    UITypingText *typing = Child<UITypingText>("Intro");
    ASSERT_NE(typing, nullptr);
    EXPECT_EQ(Text(typing), u"");
    EXPECT_EQ(std::u16string(typing->FullText()), u"abc");
    typing->Start();
    Steps(&parent, 2);
    EXPECT_EQ(Text(typing), u"a"); // 50 ms
    Steps(&parent, 4);
    EXPECT_EQ(Text(typing), u"abc"); // 150 ms
    // The next period finds no character left and starts the 100 ms timeout.
    int notifiedAt = 0;
    // 150 ms have already run, so the first step here ends at 175. The limit of 400 ends the loop
    // with a failed check if the notification never comes.
    for (int ms = 175; ms <= 400 && parent.commands.empty(); ms += 25) {
        Steps(&parent, 1);
        notifiedAt = ms;
    }
    // The empty period ends at 200 ms and the timeout counts that same step: the steps ending at
    // 200, 225, 250 and 275 make 4 * 25 = 100 ms.
    EXPECT_EQ(notifiedAt, 275);
    EXPECT_EQ(parent.commands, std::vector<std::string>{"Intro"});
    // Another 500 ms, several times the period and the timeout, to show that the notification is
    // sent once and not repeated.
    Steps(&parent, 20);
    EXPECT_EQ(parent.commands.size(), 1u);

    DrawFrame(&parent);
    EXPECT_EQ(Pixel(10, 12), 0xFFFFFFFFu); // the first block glyph
}

TEST_F(TimedWidgetsTest, PlayShowsTheWholeTextAtOnceAndStopsTyping) {
    UITypingText *typing = Child<UITypingText>("Intro");
    ASSERT_NE(typing, nullptr);
    typing->Start();
    Steps(&parent, 2);
    ASSERT_EQ(Text(typing), u"a");
    // Hidden first, so that the check below shows Play() making the widget visible again.
    typing->SetHidden(true);
    typing->Play(0, 0, 0);
    EXPECT_EQ(Text(typing), u"abc");
    EXPECT_FALSE(typing->IsHidden());
    // One second is far beyond the 275 ms at which an undisturbed text notifies, so Play() must
    // have dropped the notification along with the typing.
    Steps(&parent, 40);
    EXPECT_EQ(Text(typing), u"abc");
    EXPECT_TRUE(parent.commands.empty());
}

TEST_F(TimedWidgetsTest, TypingTextShowsTheNextTranslatedText) {
    // The table has to lie under data in the current folder before the widget asks for its next
    // text.
    std::filesystem::create_directories("data");
    std::string table;
    ASSERT_TRUE(qvtest::ReadFile(
        qvtest::SourcePath("tests/game/core/widgets/layouts/translation.ini"), &table));
    ASSERT_TRUE(qvtest::WriteFile("data/translation.ini", table));
    UITypingText *typing = Child<UITypingText>("Intro");
    ASSERT_NE(typing, nullptr);
    typing->Start();
    Steps(&parent, 2);
    typing->ShowNextText();
    EXPECT_EQ(typing->counter, 1);
    EXPECT_EQ(std::u16string(typing->FullText()), u"Next line");
    EXPECT_EQ(Text(typing), u"");
    // 100 ms are two periods of 50 ms, hence two characters. Typing goes on with the new text
    // without another Start().
    Steps(&parent, 4);
    EXPECT_EQ(Text(typing), u"Ne");
}

TEST_F(TimedWidgetsTest, HintOpensAfterItsDelayAndFadesIn) {
    UIHint *hint = Child<UIHint>("Tip");
    ASSERT_NE(hint, nullptr);
    EXPECT_STREQ(hint->name, "Hint");
    EXPECT_EQ(hint->hintState, UIHint::kHidden);
    hint->Show(u"tip");
    hint->Show(u"other"); // only a hidden hint takes a new text
    EXPECT_EQ(Text(hint), u"tip");
    std::vector<int> alphas;
    for (int i = 0; i < 16; ++i) {
        // The hint is stepped directly and not through its parent, so each pass is exactly one 25
        // ms update of the hint.
        Steps(hint, 1);
        alphas.push_back(hint->color.A());
    }
    // 200 ms of delay, then 200 ms of fade-in; shown at full alpha.
    const std::vector<int> expected = {0, 0, 0, 0, 0, 0, 0, 0, 32, 64, 96, 128, 159, 191, 223, 255};
    // Each fade step adds 255 * 25 / 200 = 31.875, and the sum is rounded to the nearest value:
    // four steps give 127.5, shown as 128, and five give 159.375, shown as 159.
    EXPECT_EQ(alphas, expected);
    EXPECT_EQ(hint->hintState, UIHint::kShown);
    DrawFrame(&parent);
    EXPECT_TRUE(MatchesWidgetReference("hint_shown"));
}

TEST_F(TimedWidgetsTest, HintHiddenHalfwayFadesOutFromFullAlphaOverTheRest) {
    UIHint *hint = Child<UIHint>("Tip");
    ASSERT_NE(hint, nullptr);
    hint->Show(u"tip");
    Steps(hint, 8 + 4); // the delay, then half of the fade-in
    ASSERT_EQ(hint->color.A(), 128);
    hint->Hide();
    EXPECT_EQ(hint->hintState, UIHint::kFadingOut);
    std::vector<int> alphas;
    for (int i = 0; i < 3; ++i) {
        Steps(hint, 1);
        alphas.push_back(hint->color.A());
    }
    // The fade-out starts again from 255 and takes the 100 ms that were left of the fade-in, so
    // alpha first jumps up from 128. After 25 ms it is 255 * 75 / 100 = 191.25, then 127.5 and
    // 63.75, each rounded.
    EXPECT_EQ(alphas, (std::vector<int>{191, 128, 64}));
    Steps(hint, 1);
    EXPECT_EQ(hint->hintState, UIHint::kHidden);
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(11, 42), kBackground);
}

TEST_F(TimedWidgetsTest, HintHiddenDuringItsDelayNeverShows) {
    UIHint *hint = Child<UIHint>("Tip");
    ASSERT_NE(hint, nullptr);
    hint->Show(u"tip");
    Steps(hint, 4);
    // Only 100 of the 200 ms of delay have passed. With nothing on the screen yet, Hide() goes
    // straight to kHidden and skips kFadingOut.
    hint->Hide();
    EXPECT_EQ(hint->hintState, UIHint::kHidden);
    // 500 ms exceed the delay and the fade-in together, so a timer left running would have opened
    // the hint by now.
    Steps(hint, 20);
    EXPECT_EQ(hint->hintState, UIHint::kHidden);
    EXPECT_EQ(hint->color.A(), 0);
    // Hidden again, it takes the next text.
    hint->Show(u"next");
    EXPECT_EQ(Text(hint), u"next");
}

// The fade's black over the background at one alpha, per channel.
uint32_t Faded(int alpha) {
    // Black adds nothing, so a channel is the background's share alone. At alpha 128 the red 0x20
    // gives 32 * 127 / 255 = 15, rounded down.
    auto channel = [&](int shift) {
        const int c = static_cast<int>(kBackground >> shift & 0xFF);
        return static_cast<uint32_t>(c * (255 - alpha) / 255) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

// Compares red, green and blue with a tolerance of 2 levels each, since the drawing may round
// differently from Faded(). The alpha byte is left out.
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
        const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
        if (d < -2 || d > 2)
            return false;
    }
    return true;
}

TEST_F(TimedWidgetsTest, FadeRunsOutOfBlackAndBackIntoIt) {
    UIFade *fade = Child<UIFade>("Curtain");
    ASSERT_NE(fade, nullptr);
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(30, 30), 0xFF000000u);
    EXPECT_EQ(Pixel(10, 10), kBackground); // outside the rectangle
    // The fade runs from loading on, without a Start(). Two of its four steps bring it from 255 to
    // 127.5, rounded to 128.
    Steps(&parent, 2);
    DrawFrame(&parent);
    EXPECT_TRUE(Near(Pixel(30, 30), Faded(128))) << std::hex << Pixel(30, 30);
    Steps(&parent, 2);
    EXPECT_EQ(parent.commands, std::vector<std::string>{"Curtain"});
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(30, 30), kBackground); // no freeze: gone at the end

    // Back to black, held there.
    fade->Play(0, 1, 0);
    // One step of four on the way back to black: 255 * 25 / 100 = 63.75, so alpha is 64.
    Steps(&parent, 1);
    DrawFrame(&parent);
    EXPECT_TRUE(Near(Pixel(30, 30), Faded(64))) << std::hex << Pixel(30, 30);
    Steps(&parent, 3);
    EXPECT_EQ(parent.commands.size(), 2u);
    // The fade stays on the screen after its end, and these steps show that holding it sends no
    // further command.
    Steps(&parent, 4);
    EXPECT_EQ(parent.commands.size(), 2u);
    DrawFrame(&parent);
    EXPECT_EQ(Pixel(30, 30), 0xFF000000u);
}

TEST_F(TimedWidgetsTest, WhatAnEndedFadeLeavesOnTheScreen) {
    struct Case {
        bool freeze;
        bool fadeIn; // 255 to 0, else 0 to 255
        uint32_t pixel;
    } cases[] = {
        {false, true, kBackground},  // no freeze: nothing
        {true, true, kBackground},   // held at alpha 0: not above 5
        {true, false, 0xFF000000u},  // held at 255: black
        {false, false, kBackground}, // no freeze, even at 255
    };
    for (const Case &c : cases) {
        UIFade *fade = Child<UIFade>("Curtain");
        ASSERT_NE(fade, nullptr);
        fade->Start(100, c.freeze, c.fadeIn);
        // Four steps are exactly the 100 ms passed to Start(), so the frame below is drawn with
        // the fade just ended.
        Steps(fade, 4);
        DrawFrame(&parent);
        EXPECT_EQ(Pixel(30, 30), c.pixel) << c.freeze << c.fadeIn;
        // Without this, a curtain held at black would still cover the pixel in the next case.
        parent.RemoveChild(fade);
    }
}

TEST_F(TimedWidgetsTest, FadeWithoutAFileOrSectionStaysNew) {
    struct Case {
        const char *file;
        const char *section;
    } cases[] = {{"", "Curtain"}, {"missing.ini", "Curtain"}, {"timed.ini", ""}};
    for (const Case &c : cases) {
        // A new object for each case, so that values from one Load() cannot hide what the next one
        // does. SetUp() has written timed.ini, so in the last case just the section is lacking.
        UIFade fade;
        fade.Load(c.file, c.section);
        EXPECT_EQ(fade.period, 0) << c.file << "/" << c.section;
        EXPECT_EQ(fade.xs, 0);
        EXPECT_TRUE(fade.alpha.timer.IsStopped());
        EXPECT_EQ(fade.state, kUIStateIgnore);
    }
}

// Counts the ends of both fades. The fade-in is passed on to the base class, while the fade-out
// stops at the counter, so the base class's own handling of it does not run here.
class CountingMenu : public Core::UIMenuWithFade {
public:
    int inDone = 0;
    int outDone = 0;
    void OnFadeInDone() override {
        ++inDone;
        UIMenuWithFade::OnFadeInDone();
    }
    void OnFadeOutDone() override { ++outDone; }
};

TEST_F(TimedWidgetsTest, MenuOpensFromBlackOnceAndClosesToBlack) {
    // Local to the test body, so the menu and its children are gone before TearDown() takes the
    // drawing down.
    CountingMenu menu;
    menu.Load(file.c_str(), "Menu");
    UIWnd *fade = menu.FindChild("Fade");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(menu.FocusedChild(), fade);
    EXPECT_EQ(fade->xs, 1024);
    // 39 steps are 975 ms, one step short of the one second fade. The pair of checks pins the end
    // to step 40, and the closing below is measured the same way.
    Steps(&menu, 39);
    EXPECT_EQ(menu.inDone, 0);
    Steps(&menu, 1);
    EXPECT_EQ(menu.inDone, 1);
    EXPECT_EQ(menu.menuState, CountingMenu::kOpen);
    // Two more seconds, to show that the opening is reported once and that the menu does not start
    // closing by itself.
    Steps(&menu, 80);
    EXPECT_EQ(menu.inDone, 1);
    EXPECT_EQ(menu.outDone, 0);

    menu.StartFadeOut();
    EXPECT_EQ(menu.menuState, CountingMenu::kClosing);
    Steps(&menu, 39);
    EXPECT_EQ(menu.outDone, 0);
    Steps(&menu, 1);
    EXPECT_EQ(menu.outDone, 1);
    DrawFrame(&menu);
    EXPECT_EQ(Pixel(100, 60), 0xFF000000u); // held black
}

} // namespace
