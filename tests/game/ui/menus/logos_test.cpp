// The start-up logos, the frame names of an animated logo, the closing
// screens and the game logo widget.

#include <string>

#include "engine/platform/sys_codes.h"
#include "game/app/app_flow.h"
#include "game/core/widgets/game_root.h"
#include "game/core/widgets/widget_factory.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/menus/logos.h"
#include "tests/game/ui/menus/menu_fixture.h"

namespace {

class LogoTest : public menutest::MenuTest {
protected:
    void StartLogos(const std::string &logoIni) {
        WriteData("data/logo/logo.ini", logoIni);
        SwitchRootScreen(CreateLogo(), 0);
    }
    // Frames of one 25 ms step and a draw each.
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Steps(1);
            DrawFrame();
        }
    }
    static UILogo *Logo() { return dynamic_cast<UILogo *>(Screen()); }
};

TEST_F(LogoTest, FrameNamesTakeOneIntegerConversion) {
    const struct {
        const char *pattern;
        int frame;
        const char *name;
    } cases[] = {
        {"data/logo/logo%02d.png", 7, "data/logo/logo07.png"},
        {"data/logo/logo%d.png", 10, "data/logo/logo10.png"},
        {"logo%i.png", 3, "logo3.png"},
        {"still.png", 4, "still.png"},
        // Anything else is used as it stands, never handed to the formatter.
        {"logo%s.png", 1, "logo%s.png"},
        {"logo%d%d.png", 1, "logo%d%d.png"},
        {"logo%n.png", 1, "logo%n.png"},
        {"logo%d%.png", 1, "logo%d%.png"},
        {"100%", 1, "100%"},
        {"logo%0999999d.png", 1, "logo%0999999d.png"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatLogoFrameName(c.pattern, c.frame), c.name) << c.pattern;
    }
}

TEST_F(LogoTest, LogosFollowEachOtherThenTheLoading) {
    WritePicture("data/logo/first.png", 64, 48, 0xFF2040A0u);
    WritePicture("data/logo/second.png", 64, 48, 0xFFA04020u);
    StartLogos("[First]\nname=data/logo/first.png\n"
               "[Second]\nname=data/logo/second.png\nshow_time=100\n");
    ASSERT_NE(Logo(), nullptr);
    // No "show_time": 7000 ms, no fade-out before.
    EXPECT_EQ(Logo()->showTime, 7000);
    EXPECT_EQ(Logo()->fadeOutStart, 7000);
    Frame(280);
    EXPECT_EQ(Logo()->logoIndex, 0);
    Frame();
    ASSERT_NE(Logo(), nullptr);
    EXPECT_EQ(Logo()->logoIndex, 1);
    // A key on a logo without "hide_start" ends it at the next step.
    Key(VK_SPACE);
    Steps(1);
    ASSERT_NE(Logo(), nullptr);
    EXPECT_EQ(Logo()->logoIndex, 2);
    // The index past the last section has no picture: its first draw hands
    // over to the application loading.
    DrawFrame();
    EXPECT_NE(dynamic_cast<Menu::UIGameLoading *>(Screen()), nullptr);
}

TEST_F(LogoTest, AKeyDuringTheFadeInJumpsToTheFadeOut) {
    WritePicture("data/logo/only.png", 64, 48, 0xFFFFFFFFu);
    StartLogos("[Only]\nname=data/logo/only.png\nshow_time=6000\nunhide_time=1000\n"
               "hide_start=5000\nbg_r=300\n");
    UILogo *logo = Logo();
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->hasBackground);
    EXPECT_EQ(logo->background, 0xFFFF0000u);
    Frame(4);
    EXPECT_LT(Pixel(10, 10), 0xFFFFFFu) << "fading in";
    Key(VK_LBUTTON);
    EXPECT_EQ(logo->clock, 5000);
    Frame(20);
    const uint32_t half = Pixel(10, 10);
    EXPECT_GT(half, 0x404040u);
    EXPECT_LT(half, 0xC0C0C0u);
    Frame(20);
    EXPECT_EQ(Screen(), logo) << "still shown at exactly the show time";
    Steps(1);
    ASSERT_NE(Logo(), nullptr);
    EXPECT_EQ(Logo()->logoIndex, 1);
}

TEST_F(LogoTest, AnAnimatedLogoStepsItsFramesAndKeepsTheLast) {
    for (int i = 1; i <= 10; ++i) {
        WritePicture("data/logo/anim" + std::to_string(i) + ".png", 8, 8,
                     0xFF000000u | uint32_t(i * 20));
    }
    StartLogos("[Anim]\nname=data/logo/anim%d.png\nlenght=10\nvideo_time=1000\n");
    UILogo *logo = Logo();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->pictureName, "data/logo/anim1.png");
    Frame(4);
    EXPECT_EQ(logo->pictureName, "data/logo/anim2.png");
    Frame(36);
    EXPECT_EQ(logo->pictureName, "data/logo/anim10.png");
    EXPECT_EQ(Pixel(2, 2), 0xC8u);
    Frame(40);
    EXPECT_EQ(logo->pictureName, "data/logo/anim10.png");
    // A video shorter than its frame count steps one frame a millisecond.
    logo->videoTime = 5;
    EXPECT_EQ(logo->FrameAt(3), 4);
}

TEST_F(LogoTest, AnEmptyLogoFileGoesStraightToTheLoading) {
    StartLogos("; no logos\n");
    Frame();
    EXPECT_NE(dynamic_cast<Menu::UIGameLoading *>(Screen()), nullptr);
}

TEST_F(LogoTest, ClosingScreensShowTheirPictureThenEndTheProgram) {
    WritePicture("data/menu/bye.png", 32, 32, 0xFF00FF00u);
    WriteData("data/menu/last2.ini",
              "[Main]\nxs=1024\nys=768\n[Back]\ntype=sprite\nnormal=data/menu/bye.png\n");
    WriteData("data/menu/last.ini", "[Main]\nxs=1024\nys=768\n");
    ShowExitScreen();
    auto *last = dynamic_cast<Menu::UILast *>(Screen());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->kind, 1);
    // A key before the fade-in has ended does nothing.
    Frame(10);
    Key(VK_SPACE);
    EXPECT_EQ(last->menuState, Menu::UILast::kOpening);
    Frame(40);
    EXPECT_EQ(last->menuState, Menu::UILast::kOpen);
    Key(VK_SPACE);
    EXPECT_EQ(last->menuState, Menu::UILast::kClosing);
    int steps = 0;
    while (Screen() == last && steps < 100) {
        Frame();
        ++steps;
    }
    // The fade back to black takes its 1000 ms.
    EXPECT_GE(steps, 40);
    EXPECT_LE(steps, 42);
    // This "last.ini" has no picture: that screen ends at its first update
    // and the root goes with it.
    auto *second = dynamic_cast<Menu::UILast *>(Screen());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->kind, 0);
    Frame();
    EXPECT_EQ(GetRootWindow(), nullptr);
}

TEST_F(LogoTest, TheGameLogoWidgetTakesTheSizeOfItsFront) {
    WriteData("data/menu/layout.ini", "[Logo]\ntype=gameLogo\nx=100\ny=50\n");
    UIWnd *logo = CreateWidget("Logo", "data/menu/layout.ini");
    ASSERT_NE(dynamic_cast<Menu::UIGameLogo *>(logo), nullptr);
    const UIWnd *front = logo->FindChild("Front");
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(logo->xs, front->xs);
    EXPECT_EQ(front->x, 100);
    EXPECT_STREQ(logo->iniFile.c_str(), "data/menu/gameLogo.ini");
    delete logo;
}

} // namespace
