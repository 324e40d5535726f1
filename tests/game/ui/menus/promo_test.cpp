// The promotion page: entries up to the first section without a picture,
// the hint under the mouse, links in the safe form, and the way back to the
// main menu.

#include <string>

#include "engine/data/ini_file.h"
#include "game/app/app_flow.h"
#include "game/app/game_hooks.h"
#include "game/players/player_list.h"
#include "game/ui/menus/main_menu.h"
#include "game/ui/menus/menu_popups.h"
#include "game/ui/menus/promo_menu.h"
#include "tests/game/ui/menus/menu_fixture.h"

namespace {

// Checks the promotion page against content that the fixture writes itself: two content files, two
// pictures and three extra texts. The promo number in the application state picks the content
// file, and with 0 the main menu has no promotion button, so each test sets it before building the
// page or the menu. The page is tested once on its own and once as a popup of the main menu, where
// it is opened, hovered, clicked and closed.
class PromoTest : public menutest::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(cPlayerList::Instance().AddPlayer(u"Anna"));
        cPlayerList::Instance().SelectPlayerByName(u"Anna");
        WritePicture("data/menu/promo1.png", 120, 90, 0xFF305080u);
        WritePicture("data/menu/promo2.png", 120, 90, 0xFF803050u);
        // The lines that all sections share; each section adds its own position, picture and
        // texts.
        const std::string entry = "type=sprite\nstage=1\nxs=120\nys=90\n";
        // The third section has no picture but the fourth has one again. A list that merely
        // skipped the gap would hold three entries, not the two expected.
        WriteData("data/menu/UIPromoMenu_content.ini",
                  "[Content1]\n" + entry +
                      "x=100\ny=200\nignore=data/menu/promo1.png\nnormal=data/menu/"
                      "promo1.png\nurl=javascript:alert(1)\n"
                      "title=#PROMO_ONE\ninfo=#PROMO_ONE_INFO\n"
                      "[Content2]\n" +
                      entry +
                      "x=300\ny=200\nignore=data/menu/promo2.png\nnormal=data/menu/"
                      "promo2.png\nurl=\ntitle=#PROMO_TWO\n"
                      "[Content3]\n" +
                      entry + "x=500\ny=200\n[Content4]\n" + entry +
                      "x=700\ny=200\nignore=data/menu/promo1.png\n");
        WriteData("data/menu/UIPromoMenu_content2.ini",
                  "[Content1]\n" + entry + "x=100\ny=200\nignore=data/menu/promo2.png\n");
        std::string translation;
        // The file is written anew as a whole, so its present text is read first and put in front
        // of the new keys; otherwise the menu's own texts would be lost.
        ASSERT_TRUE(ReadTranslation(&translation));
        WriteData("data/translation.ini",
                  translation + "\n#PROMO_ONE=First\n#PROMO_ONE_INFO=About the first\n"
                                "#PROMO_TWO=Second\n");
    }
    static bool ReadTranslation(std::string *text);
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Steps(1);
            DrawFrame();
        }
    }
    static Menu::UIMainMenu *MainMenu() { return dynamic_cast<Menu::UIMainMenu *>(Screen()); }
};

bool PromoTest::ReadTranslation(std::string *text) {
    return menutest::MenuTest::ReadData("data/translation.ini", text);
}

TEST_F(PromoTest, TheSettingChoosesTheContentAndTheListEndsAtTheFirstGap) {
    // Setting 1 reads the first content file, with two entries before the gap; setting 2 reads the
    // second file, with its single entry.
    const struct {
        int promo;
        size_t entries;
    } cases[] = {{1, 2}, {2, 1}};
    for (const auto &c : cases) {
        GetAppState().promo = c.promo;
        auto *page = dynamic_cast<Menu::UIPromoMenu *>(Menu::CreatePromoMenu());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->entries.size(), c.entries) << c.promo;
        EXPECT_STREQ(page->name, "PromoMenu");
        // This page was not opened as a popup, so the test frees it.
        delete page;
    }
}

TEST_F(PromoTest, TheMainMenuHidesWhileThePageIsOpenAndComesBack) {
    // Must come before ShowMainMenu, because the menu is built with or without the button
    // according to this value.
    GetAppState().promo = 1;
    ShowMainMenu();
    Frames(41);
    ASSERT_NE(Find("Promo"), nullptr);
    Click(Find("Promo"));
    auto *page = dynamic_cast<Menu::UIPromoMenu *>(MainMenu()->popup.Popup());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(MainMenu()->IsHidden());
    // During the opening fade "PromoExit" does nothing.
    Click(Find("PromoExit", page));
    Frames(41);
    // The same page is still open after the fade, so the early click was dropped and not kept for
    // later.
    EXPECT_EQ(MainMenu()->popup.Popup(), page);
    // The hint follows the mouse from one picture to the next.
    MoveTo(160, 245);
    // The first picture covers x 100 to 220 and y 200 to 290, so the mouse stands at its middle.
    EXPECT_EQ(Text(page->hintTitle.get()), "First");
    EXPECT_EQ(Text(page->hintText.get()), "About the first");
    // Lets the first hint's fade advance, so that the 0 checked below means a restart and not a
    // fade that had yet to begin.
    Frames(4);
    MoveTo(360, 245);
    EXPECT_EQ(Text(page->hintTitle.get()), "Second");
    EXPECT_FLOAT_EQ(page->hintFade.current, 0.0f) << "the fade-in starts again";
    Frames(12);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("promo"));
    // A link that is no web address opens nothing and is logged.
    ClickAt(160, 245);
    EXPECT_NE(ErrorLog().find("javascript:alert(1)"), std::string::npos);
    // No link at all: nothing is logged.
    ClickAt(360, 245);
    Click(Find("PromoExit", page));
    // The popup is checked after the same 41 frames as on opening, not right after the click.
    Frames(41);
    ASSERT_NE(MainMenu(), nullptr);
    EXPECT_EQ(MainMenu()->popup.Popup(), nullptr);
    EXPECT_FALSE(MainMenu()->IsHidden());
}

TEST_F(PromoTest, WithoutThePromotionSettingTheMenuHasNoButton) {
    GetAppState().promo = 0;
    ShowMainMenu();
    EXPECT_EQ(Find("Promo"), nullptr);
    EXPECT_EQ(Find("PromoText"), nullptr);
}

} // namespace
