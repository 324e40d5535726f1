// The comics pages: a page typed out text by text and closed into the next
// one, clicks that hurry it, Escape that skips the row, the row of "Play"
// walked to level 1, and the animated pieces.

#include <filesystem>
#include <string>

#include "engine/data/ini_file.h"
#include "engine/platform/sys_codes.h"
#include "game/app/level_flow.h"
#include "game/core/random_streams.h"
#include "game/core/widgets/game_root.h"
#include "game/core/widgets/widget_factory.h"
#include "game/ui/story/comics.h"
#include "tests/game/ui/story/story_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kEscape = 27;
constexpr int kFadeSteps = 40; // 1000 ms

// Page 1 types "AB" and then "CD"; page 2 has one text.
const char *const kTwoPages = "[Main]\nx=0\ny=0\nxs=1024\nys=768\n"
                              "[Text1]\ntype=typingText\nx=100\ny=600\nxs=800\nys=40\n"
                              "period=25\ntimeout=100\nfont=data/fonts/main18.png\n"
                              "name=AB\nname1=CD\n"
                              "[Back1]\ntype=sprite\nignore=data/menu/background.png\n"
                              "[Text2]\ntype=typingText\nx=100\ny=600\nxs=800\nys=40\n"
                              "period=25\ntimeout=100\nfont=data/fonts/main18.png\nname=EF\n"
                              "[Back2]\ntype=sprite\nignore=data/menu/background.png\n";

class ComicsTest : public storytest::StoryTest {
protected:
    // The comics lead into level 1, which the game holds.
    void SetUp() override {
        StoryTest::SetUp();
        std::filesystem::create_directories("data/maps/1");
        ASSERT_TRUE(qvtest::WriteFile("data/maps/1/map.bin", std::string(16, '\0')));
        ASSERT_TRUE(qvtest::WriteFile("data/maps/1/task.ini", "[Main]\n"));
    }
    static Menu::UIComics *Comics() { return dynamic_cast<Menu::UIComics *>(Screen()); }
    static std::string Caption() {
        return Comics() != nullptr ? Text(Comics()->Caption()) : std::string("<no page>");
    }
    // Opens page `page` as the current screen.
    static void Open(int page) {
        SwitchRootScreen(Menu::CreateComics(page), 0);
        Steps(1);
        ASSERT_NE(Comics(), nullptr);
        ASSERT_EQ(Comics()->page, page);
    }
    // Steps through the opening fade; the caption starts typing at the next step.
    static void UntilShown() {
        int n = 0;
        while (Comics() != nullptr && Comics()->menuState == Menu::UIComics::kOpening && n < 50) {
            Steps(1);
            ++n;
        }
        ASSERT_GE(n, kFadeSteps - 2);
        ASSERT_LE(n, kFadeSteps);
    }
    // Steps until the screen is no longer `page` (at most `limit` steps).
    static int StepsUntilLeft(const UIWnd *page, int limit) {
        int n = 0;
        while (Screen() == page && n < limit) {
            Steps(1);
            ++n;
        }
        return n;
    }
};

TEST_F(ComicsTest, APageTypesEachTextWaitsAndFadesIntoTheNextPage) {
    WriteData("data/menu/comics.ini", kTwoPages);
    Open(1);
    Menu::UIComics *page = Comics();
    EXPECT_STREQ(page->name, "Comics");
    // Children: the fade first, the caption, the picture last.
    ASSERT_EQ(page->GetChildCount(), 3);
    EXPECT_STREQ(page->GetChild(0)->name, "Fade");
    EXPECT_EQ(page->GetChild(1), page->Caption());
    EXPECT_STREQ(page->GetChild(2)->name, "Back1");

    UntilShown();
    Steps(2);
    EXPECT_EQ(Caption(), "AB");
    // Complete, then reported after the timeout: 1500 ms later the next text.
    Steps(5);
    EXPECT_FALSE(page->nextTextDelay.IsStopped());
    Steps(58);
    EXPECT_EQ(Caption(), "AB");
    Steps(2);
    EXPECT_EQ(page->textNumber, 2);
    Steps(2);
    EXPECT_EQ(Caption(), "CD");
    // The last text: 7000 ms of auto-close, then the closing fade.
    Steps(5);
    EXPECT_FALSE(page->autoClose.IsStopped());
    EXPECT_FALSE(page->HasNextText());
    Steps(270);
    EXPECT_EQ(page->menuState, Menu::UIComics::kOpen);
    Steps(12);
    EXPECT_EQ(page->menuState, Menu::UIComics::kClosing);
    StepsUntilLeft(page, kFadeSteps + 5);
    ASSERT_NE(Comics(), nullptr);
    EXPECT_EQ(Comics()->page, 2);
    EXPECT_STREQ(Comics()->Caption()->section.c_str(), "Text2");
}

TEST_F(ComicsTest, ClicksCompleteTheTextShowTheNextAndCloseThePage) {
    WriteData("data/menu/comics.ini", kTwoPages);
    Open(1);
    Menu::UIComics *page = Comics();
    // Ignored while the page fades in.
    ClickAt(500, 400);
    UntilShown();
    EXPECT_EQ(Caption(), "");
    EXPECT_FALSE(page->textsFinished);
    Steps(1);
    EXPECT_EQ(Caption(), "A");
    ClickAt(500, 400); // the current text in full, the delay starts
    EXPECT_EQ(Caption(), "AB");
    EXPECT_FALSE(page->nextTextDelay.IsStopped());
    ClickAt(500, 400); // the delay runs: the next text at once
    EXPECT_EQ(page->textNumber, 2);
    EXPECT_TRUE(page->nextTextDelay.IsStopped());
    ClickAt(500, 400); // the last text in full
    EXPECT_EQ(Caption(), "CD");
    EXPECT_TRUE(page->textsFinished);
    EXPECT_EQ(page->menuState, Menu::UIComics::kOpen);
    ClickAt(500, 400); // after the last text: the page fades out
    EXPECT_EQ(page->menuState, Menu::UIComics::kClosing);
    EXPECT_FALSE(page->skip);
    StepsUntilLeft(page, kFadeSteps + 5);
    ASSERT_NE(Comics(), nullptr);
    EXPECT_EQ(Comics()->page, 2);
}

TEST_F(ComicsTest, EscapeEndsTheRowWithItsEndAction) {
    struct sCase {
        int page;
        const char *next;
        int level;
    };
    const sCase cases[] = {
        {10, storytest::kMapScreen, 0},    // after level 10 was won
        {3, storytest::kLoadingScreen, 1}, // the row of "Play" at level 1
        {13, storytest::kLoadingScreen, 1},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.page);
        Open(c.page);
        Menu::UIComics *page = Comics();
        Key(kEscape); // fading in: ignored
        EXPECT_FALSE(page->skip);
        UntilShown();
        Key(kEscape);
        EXPECT_TRUE(page->skip);
        EXPECT_EQ(page->menuState, Menu::UIComics::kClosing);
        Key(kEscape); // once skipping, keys are left alone
        StepsUntilLeft(page, kFadeSteps + 5);
        EXPECT_TRUE(ScreenIs(c.next));
        EXPECT_EQ(LoadingLevel(), c.level);
    }
}

TEST_F(ComicsTest, PlayAtLevelOneShowsTheEightPagesThenLoadsTheLevel) {
    OnPlay();
    Steps(1);
    std::string pages;
    for (int guard = 0; guard < 8 * 700 && Comics() != nullptr; ++guard) {
        const std::string number = std::to_string(Comics()->page);
        if (pages.empty() || pages.substr(pages.rfind(' ') + 1) != number) {
            pages += " " + number;
        }
        Steps(1);
    }
    EXPECT_EQ(pages, " 1 2 3 4 5 6 7 8");
    EXPECT_TRUE(ScreenIs(storytest::kLoadingScreen));
    EXPECT_EQ(LoadingLevel(), 1);
}

TEST_F(ComicsTest, APageOfTheContentLooksAsItsReference) {
    Open(1);
    UntilShown();
    Steps(1);
    Key(VK_LBUTTON);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("comics_page"));
}

// ---------------------------------------------------------------------------
// The animated pieces
// ---------------------------------------------------------------------------

const char *const kPieces = "[Glide]\ntype=anim\nx=0\ny=0\nxs=10\nys=10\n"
                            "startPosX=100\nstartPosY=200\ndestPosX=400\ndestPosY=600\n"
                            "startEffectTime=100\nstartOpacityEffectTime=200\n"
                            "wholeEffectTime=1000\nopacityBegin=0\nopacityEnd=1\n"
                            "[Fade]\ntype=anim\nx=0\ny=0\nxs=10\nys=10\n"
                            "startPosX=50\nstartPosY=60\ndestPosX=50\ndestPosY=60\n"
                            "startEffectTime=0\nstartOpacityEffectTime=0\n"
                            "wholeEffectTime=500\nopacityBegin=0\nopacityEnd=1\n"
                            "[Glow]\nsoundPeriod=0\n"
                            "[Glow1]\ntype=anim\nperiod=1000\n"
                            "alphaPoint1=0\nalphaValue1=0\nalphaPoint2=0.5\nalphaValue2=1\n"
                            "alphaPoint3=0.75\nalphaValue3=1\nalphaPoint4=1\nalphaValue4=0.2\n"
                            "scalePoint1=0\nscaleValue1=1\nscalePoint2=1\nscaleValue2=2\n"
                            "scalePoint3=1\nscaleValue3=2\nscalePoint4=1\nscaleValue4=2\n"
                            "[Glow2]\ntype=anim\n[Glow3]\ntype=anim\n[Glow4]\ntype=anim\n"
                            "[Fire]\ntype=comicsFire\nx=300\ny=300\n";

int Alpha(const UIWnd *window) {
    return window != nullptr ? window->color.A() : -1;
}

TEST_F(ComicsTest, AGliderWaitsThenMovesAlongItsLineWhileItsOpacityRuns) {
    WriteData("data/menu/pieces.ini", kPieces);
    Menu::UIComicsMover glider;
    glider.Load("data/menu/pieces.ini", "Glide", true);
    ASSERT_EQ(glider.GetChildCount(), 1);
    UIWnd *figure = glider.GetChild(0);
    EXPECT_EQ(glider.x, 100);
    EXPECT_EQ(glider.y, 200);
    EXPECT_EQ(Alpha(figure), 255); // opaque until it starts
    glider.Update(100);
    EXPECT_EQ(glider.phase, Menu::UIComicsMover::kMoving);
    EXPECT_EQ(Alpha(figure), 0); // opacityBegin
    // 500 px in 1000 ms: 0.5 px a ms along (0.6, 0.8); the opacity waits 200 ms.
    glider.Update(100);
    EXPECT_EQ(glider.x, 130);
    EXPECT_EQ(glider.y, 240);
    EXPECT_EQ(Alpha(figure), 0);
    glider.Update(100);
    EXPECT_TRUE(glider.opacityRunning);
    EXPECT_EQ(Alpha(figure), 32); // it runs from the step its delay ends: 100 ms of 800
    glider.Update(100);
    EXPECT_EQ(Alpha(figure), 64);
    for (int i = 0; i < 6; ++i) {
        glider.Update(100);
    }
    EXPECT_EQ(glider.phase, Menu::UIComicsMover::kMoving);
    glider.Update(100);
    EXPECT_EQ(glider.phase, Menu::UIComicsMover::kDone);
    const int doneX = glider.x;
    glider.Update(100);
    EXPECT_EQ(glider.x, doneX);
    EXPECT_EQ(doneX, 100 + 270); // 900 ms moved: it stops where it is
}

TEST_F(ComicsTest, AGliderThatOnlyFadesStaysInPlace) {
    WriteData("data/menu/pieces.ini", kPieces);
    Menu::UIComicsMover glider;
    glider.Load("data/menu/pieces.ini", "Fade", false);
    EXPECT_EQ(Alpha(glider.GetChild(0)), 0);
    for (int i = 0; i < 4; ++i) {
        glider.Update(100);
        EXPECT_EQ(glider.x, 50);
        EXPECT_EQ(glider.y, 60);
    }
    EXPECT_GT(Alpha(glider.GetChild(0)), 0);
}

TEST_F(ComicsTest, ATeleportGlowRunsItsCurvesOnceAndHoldsTheEnd) {
    WriteData("data/menu/pieces.ini", kPieces);
    Menu::UIComicsTeleportation glow;
    glow.Load("data/menu/pieces.ini", "Glow");
    EXPECT_TRUE(glow.IsHidden());
    glow.Start();
    EXPECT_FALSE(glow.IsHidden());
    UIWnd *part = glow.FindChild("Glow1");
    ASSERT_NE(part, nullptr);
    glow.Update(250);
    EXPECT_EQ(Alpha(part), 128); // 0.25 on the rise to 1 at 0.5
    glow.Update(500);
    EXPECT_EQ(Alpha(part), 255);
    glow.Update(500);
    EXPECT_EQ(Alpha(part), 51); // held at the end value 0.2
    glow.Update(500);
    EXPECT_EQ(Alpha(part), 51);
}

TEST_F(ComicsTest, TheFactoryMakesTheFlickeringFire) {
    WriteData("data/menu/pieces.ini", kPieces);
    auto flicker = [](float *scale, float *brightness) {
        UIWnd *made = CreateWidget("Fire", "data/menu/pieces.ini");
        auto *fire = dynamic_cast<Menu::UIComicsFire *>(made);
        ASSERT_NE(fire, nullptr);
        fire->Update(75);
        EXPECT_EQ(fire->brightness, 0.0f); // not yet flickered
        fire->Update(25);
        *scale = fire->scale;
        *brightness = fire->brightness;
        delete made;
    };
    float s1 = 0, b1 = 0, s2 = 0, b2 = 0;
    Random::Init(77);
    flicker(&s1, &b1);
    Random::Init(77);
    flicker(&s2, &b2);
    EXPECT_GE(s1, 0.9f);
    EXPECT_LT(s1, 1.1f);
    EXPECT_GE(b1, 15.3f);
    EXPECT_LT(b1, 40.8f);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(b1, b2);
}

} // namespace
