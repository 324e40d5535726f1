// The way from the application loading through the main menu: the first
// player's name, the players screen with a second player added and deleted,
// the game mode chosen before the first game, and the exit question.

#include <initializer_list>
#include <string>

#include "engine/platform/sys_codes.h"
#include "game/app/app_flow.h"
#include "game/core/widgets/game_root.h"
#include "game/players/player_list.h"
#include "game/ui/menus/game_mode_menu.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/menus/logos.h"
#include "game/ui/menus/main_menu.h"
#include "game/ui/menus/menu_popups.h"
#include "game/ui/menus/players_menu.h"
#include "tests/game/ui/menus/menu_fixture.h"

namespace {

class MainMenuTest : public menutest::MenuTest {
protected:
    static cPlayerList &Players() { return cPlayerList::Instance(); }
    static Menu::UIMainMenu *Menu() { return dynamic_cast<Menu::UIMainMenu *>(Screen()); }
    static UIWnd *MenuPopup() { return Menu() != nullptr ? Menu()->popup.Popup() : nullptr; }
    // Frames of one step and a draw each.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Steps(1);
            DrawFrame();
        }
    }
    static void AddPlayer(const char16_t *name) {
        ASSERT_TRUE(Players().AddPlayer(name));
        Players().SelectPlayerByName(name);
        ASSERT_TRUE(Players().Save());
    }
    void OpenMainMenu() {
        ShowMainMenu();
        ASSERT_NE(Menu(), nullptr);
        Frames(41);
    }
};

TEST_F(MainMenuTest, ApplicationLoadingRunsItsStagesAfterTheFirstDrawThenOpensTheMenu) {
    ShowAppLoading();
    auto *loading = dynamic_cast<Menu::UIGameLoading *>(Screen());
    ASSERT_NE(loading, nullptr);
    const int total = loading->stageTotal;
    ASSERT_EQ(total, GetAppInitStageCount());
    // Past the opening fade, but never drawn: no stage runs.
    Steps(60);
    EXPECT_EQ(loading->stage, 0);
    float last = -1.0f;
    int frames = 0;
    // The loading screen is gone once another screen is shown.
    while (dynamic_cast<Menu::UIGameLoading *>(Screen()) != nullptr && frames < 500) {
        if (UIWnd *bar = Find("Bar")) {
            const float value = bar->GetValue();
            EXPECT_GE(value, last);
            EXPECT_LT(value, 1.0f);
            if (loading->stage + 1 < total) {
                EXPECT_LE(value, 0.9f);
            }
            last = value;
        }
        Frames(1);
        ++frames;
    }
    // One stage a step, then the 1000 ms closing fade.
    EXPECT_GE(frames, total + 40);
    ASSERT_NE(Menu(), nullptr);
    // No player yet: the name entry opens at once, without a cancel button.
    auto *entry = dynamic_cast<Menu::UIPlayerName *>(MenuPopup());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->FindChild("EditPlayerCancel"), nullptr);
}

TEST_F(MainMenuTest, TheFirstPlayerTypesANameAndIsGreeted) {
    OpenMainMenu();
    auto *entry = dynamic_cast<Menu::UIPlayerName *>(MenuPopup());
    ASSERT_NE(entry, nullptr);
    Frames(1);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("main_menu_name_entry"));
    // The blank and the punctuation of section syntax never reach the field.
    Type(u"An n[a]!");
    EXPECT_EQ(Text(Find("EditPlayer")), "Anna!");
    Frames(1);
    Key(VK_RETURN);
    EXPECT_EQ(entry->dialogState, Menu::UIDialog::kClosing);
    Frames(16);
    EXPECT_EQ(MenuPopup(), nullptr);
    EXPECT_EQ(Text(Find("PlayerName")), "Welcome, Anna!");
    // A new profile has chosen no mode yet.
    EXPECT_TRUE(Find("PlayerMode")->IsHidden());
    // The list was saved: a restart reads it back.
    Players().Clear();
    Players().Load();
    ASSERT_EQ(Players().GetCount(), 1);
    EXPECT_EQ(std::u16string(Players().GetName(0)), u"Anna!");
}

TEST_F(MainMenuTest, TheNameEntryRefusesWhatThePlayersListRefuses) {
    AddPlayer(u"Bob");
    OpenMainMenu();
    ASSERT_EQ(MenuPopup(), nullptr);
    Click(Find("ChangePlayer"));
    Frames(20);
    Click(Find("Create"));
    auto *entry = dynamic_cast<Menu::UIPlayerName *>(Find("Main", MenuPopup()));
    auto *players = dynamic_cast<Menu::UIPlayersMenu *>(MenuPopup());
    ASSERT_NE(players, nullptr);
    entry = dynamic_cast<Menu::UIPlayerName *>(players->popup.Popup());
    ASSERT_NE(entry, nullptr);
    UIWnd *ok = entry->FindChild("EditPlayerOK");
    UIWnd *warning = entry->FindChild("Warning");
    UIWnd *cancel = entry->FindChild("EditPlayerCancel");
    ASSERT_NE(cancel, nullptr);
    // Both buttons keep their places whatever the field holds.
    const int okX = ok->x;
    const int cancelX = cancel->x;
    EXPECT_GE(cancelX, okX + ok->xs);
    const struct {
        const char16_t *typed; // added to what the field holds
        int erase;             // backspaces first
        const char *field;
        bool okEnabled;
        bool warningShown;
    } steps[] = {
        {u"", 0, "", false, false},
        // A name already in the list, in other letter case.
        {u"bO b", 0, "bOb", false, true},
        // An emptied field keeps the warning until a valid name is typed.
        {u"", 3, "", false, true},
        {u"Jo-!", 0, "Jo-!", true, false},
        // Units above 255 (a surrogate pair included) are refused.
        {u"\u03A9\U0001F600", 0, "Jo-!", true, false},
        // Eight characters at most.
        {u"abcdefg", 0, "Jo-!abcd", true, false},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.field);
        for (int i = 0; i < s.erase; ++i) {
            Key(VK_BACK);
        }
        Type(s.typed);
        Frames(1);
        EXPECT_EQ(Text(entry->FindChild("EditPlayer")), s.field);
        EXPECT_EQ(ok->state != kUIStateIgnore, s.okEnabled);
        EXPECT_EQ(!warning->IsHidden(), s.warningShown);
        EXPECT_FALSE(ok->IsHidden());
        EXPECT_FALSE(cancel->IsHidden());
        EXPECT_EQ(ok->x, okX);
        EXPECT_EQ(cancel->x, cancelX);
        // The warning stays clear of the buttons.
        if (s.warningShown) {
            EXPECT_LE(warning->y + warning->ys, ok->y);
        }
    }
    // A refused name greys the OK button out: a click on it adds nothing.
    Type(u"");
    for (int i = 0; i < 8; ++i) {
        Key(VK_BACK);
    }
    Type(u"Bob");
    Frames(1);
    ASSERT_EQ(ok->state, kUIStateIgnore);
    Click(ok);
    Frames(1);
    EXPECT_EQ(Players().GetCount(), 1);
    EXPECT_EQ(players->popup.Popup(), entry);
}

TEST(PlayerNameCharacters, FollowTheFilter) {
    for (int c : std::initializer_list<int>{'a', 'Z', '0', '9', '-', '!', 0xE9, 0xFF}) {
        EXPECT_TRUE(Menu::IsPlayerNameCharacter(c)) << c;
    }
    for (int c : std::initializer_list<int>{' ',  '@', '"', '`', '#', '$', '%',   '^',   '&',
                                            '*',  '(', ')', '_', '+', '=', '\\',  '|',   '/',
                                            '\'', ']', '}', '[', '{', ':', ';',   '~',   '<',
                                            '>',  '.', ',', '?', 9,   31,  0x100, 0xD83D}) {
        EXPECT_FALSE(Menu::IsPlayerNameCharacter(c)) << c;
    }
}

TEST_F(MainMenuTest, EnterWithTheButtonGreyedOutDoesNothing) {
    AddPlayer(u"Bob");
    auto *entry = dynamic_cast<Menu::UIPlayerName *>(Menu::CreatePlayerName(&Players(), 1));
    SwitchRootScreen(entry, 0);
    Type(u"Bob");
    Frames(1);
    Key(VK_RETURN);
    EXPECT_EQ(entry->dialogState, Menu::UIDialog::kOpening);
    EXPECT_EQ(Players().GetCount(), 1);
}

TEST_F(MainMenuTest, ANameTheListCannotTakeKeepsTheEntryOpen) {
    for (const char16_t *name : {u"p1", u"p2", u"p3", u"p4", u"p5", u"p6", u"p7", u"p8"}) {
        AddPlayer(name);
    }
    auto *entry = dynamic_cast<Menu::UIPlayerName *>(Menu::CreatePlayerName(&Players(), 0));
    SwitchRootScreen(entry, 0);
    Type(u"Ninth");
    Frames(1);
    ASSERT_FALSE(entry->FindChild("EditPlayerOK")->IsHidden());
    Key(VK_RETURN);
    EXPECT_NE(entry->dialogState, Menu::UIDialog::kClosing);
    EXPECT_FALSE(entry->FindChild("Warning")->IsHidden());
    EXPECT_EQ(Players().GetCount(), 8);
    EXPECT_EQ(Players().FindPlayer(u"Ninth"), -1);
}

TEST_F(MainMenuTest, ASecondPlayerIsAddedThenTheFirstIsDeletedThroughItsQuestion) {
    AddPlayer(u"Anna");
    OpenMainMenu();
    Click(Find("ChangePlayer"));
    Frames(20);
    Click(Find("Create"));
    Frames(1);
    Type(u"Bert");
    Frames(1);
    Key(VK_RETURN);
    Frames(16);
    // The main menu closed the players screen and greets the new player.
    EXPECT_EQ(MenuPopup(), nullptr);
    EXPECT_EQ(Text(Find("PlayerName")), "Welcome, Bert");
    ASSERT_EQ(Players().GetCount(), 2);

    Click(Find("PlayerName"));
    auto *players = dynamic_cast<Menu::UIPlayersMenu *>(MenuPopup());
    ASSERT_NE(players, nullptr);
    Frames(20);
    // The current player's slot is green; empty slots are hidden.
    EXPECT_EQ(Find("Player2")->color.argb, 0xFF00FF00u);
    EXPECT_EQ(Find("Player1")->color.argb, 0xFFFFFFFFu);
    EXPECT_TRUE(Find("Player3")->IsHidden());
    DrawFrame();
    EXPECT_TRUE(MatchesReference("players_screen"));
    // The current player cannot be deleted.
    Click(Find("Delete"));
    ASSERT_NE(dynamic_cast<Menu::UIWarning *>(players->popup.Popup()), nullptr);
    Frames(20);
    Click(Find("WarningOk"));
    Frames(16);
    EXPECT_FALSE(players->popup.Active());
    EXPECT_EQ(MenuPopup(), players) << "the notice closes only itself";
    // Anna is picked and deleted after the question.
    Click(Find("Player1"));
    EXPECT_EQ(Find("Player1")->color.argb, 0xFF00FF00u);
    Click(Find("Delete"));
    ASSERT_EQ(players->popup.Kind(), 1);
    Frames(20);
    Click(Find("DialogYes"));
    Frames(16);
    ASSERT_EQ(Players().GetCount(), 1);
    EXPECT_EQ(std::u16string(Players().GetName(0)), u"Bert");
    EXPECT_EQ(Text(Find("Player1")), "Bert");
    EXPECT_TRUE(Find("Player2")->IsHidden());
    Click(Find("Cancel"));
    EXPECT_EQ(MenuPopup(), nullptr);
    Players().Clear();
    Players().Load();
    EXPECT_EQ(Players().GetCount(), 1);
}

TEST_F(MainMenuTest, PlayAsksForTheModeOnceThenStartsTheGame) {
    AddPlayer(u"Anna");
    OpenMainMenu();
    Click(Find("Play"));
    auto *mode = dynamic_cast<Menu::UIGameModeMenu *>(MenuPopup());
    ASSERT_NE(mode, nullptr);
    // The profile's mode (Normal) is the one switched on.
    EXPECT_EQ(mode->ChosenMode(), 1);
    Frames(20);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("game_mode"));
    Click(Find("Easy"));
    EXPECT_EQ(mode->ChosenMode(), 2);
    Click(Find("Easy"));
    EXPECT_EQ(mode->ChosenMode(), 2) << "a second click leaves it on";
    EXPECT_EQ(Find("Hard")->focus, 0);
    Click(Find("ModeCancel"));
    EXPECT_EQ(MenuPopup(), nullptr);
    EXPECT_EQ(Players().GetCurrentProfile()->mode, 1);
    EXPECT_EQ(Players().GetCurrentProfile()->isChooseMode, 0);
    // "Mode" only rewrites the greeting.
    Click(Find("Mode"));
    Click(Find("Hard"));
    Click(Find("ModeOk"));
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(MenuPopup(), nullptr);
    EXPECT_EQ(Players().GetCurrentProfile()->mode, 0);
    EXPECT_EQ(Text(Find("PlayerMode")), "Hard mode");
    EXPECT_FALSE(Find("PlayerMode")->IsHidden());
    // With a mode chosen, "Play" starts at once (the first level opens
    // with the comics).
    Click(Find("Play"));
    EXPECT_EQ(Menu(), nullptr);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_STREQ(Screen()->name, "data/menu/comics.ini");
}

TEST_F(MainMenuTest, ChoosingTheModeFromPlayStartsTheGameAtOnce) {
    AddPlayer(u"Anna");
    OpenMainMenu();
    Click(Find("Play"));
    Click(Find("NoTime"));
    Click(Find("ModeOk"));
    EXPECT_EQ(Menu(), nullptr);
    EXPECT_EQ(Players().GetCurrentProfile()->mode, 3);
    EXPECT_EQ(Players().GetCurrentProfile()->isChooseMode, 1);
}

TEST_F(MainMenuTest, ExitAsksThenLeavesForTheClosingScreens) {
    AddPlayer(u"Anna");
    OpenMainMenu();
    Click(Find("Exit"));
    Frames(20);
    Click(Find("DialogNo"));
    Frames(16);
    ASSERT_NE(Menu(), nullptr);
    EXPECT_EQ(MenuPopup(), nullptr);
    Click(Find("Exit"));
    Frames(20);
    Click(Find("DialogYes"));
    Frames(16);
    EXPECT_NE(dynamic_cast<Menu::UILast *>(Screen()), nullptr);
}

} // namespace
