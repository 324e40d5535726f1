// The in-level game menu: its slide in and out, the questions it asks and
// what a yes hands to the level flow.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/ui/overlays/game_menu.h"
#include "tests/game/ui/overlays/overlay_reference.h"
#include "tests/support/test_support.h"

namespace {

// Stands in for the interface root: records the commands reaching it.
class cRootRecorder : public UIWnd {
public:
    int OnCommand(UIWnd *sender) override {
        // Commands are told apart by the sender's name; a null sender is recorded as an empty name
        // and still counts.
        commands.emplace_back(sender != nullptr ? sender->name : "");
        return 0;
    }
    std::vector<std::string> commands;
};

// Globals, because the actions below are lambdas without captures. SetUp sets both back to zero
// for each test.
int g_leaves = 0;
int g_restarts = 0;

// Hangs a hidden menu below the recording root and feeds it updates and commands directly, with no
// screen or mouse.
class GameMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(overlaytest::CopyContentFiles(
            {"data/menu/gameMenu.ini", "data/menu/dialog.ini", "data/translation.ini"}));
        iniUnloadAll();
        g_leaves = 0;
        g_restarts = 0;
        Menu::sGameMenuActions actions;
        actions.leaveToMap = [] { ++g_leaves; };
        actions.restart = [] { ++g_restarts; };
        Menu::SetGameMenuActions(actions);
        menu = Menu::CreateGameMenu();
        menu->SetHidden(true);
        root.AddChild(menu);
        continueButton = menu->FindChild("Continue");
        ASSERT_NE(continueButton, nullptr);
        // A new menu stands shifted to the right by its slide distance, so taking that off gives
        // the x of the button in the open menu.
        homeX = continueButton->x - menu->distance;
    }
    void TearDown() override {
        // The actions are set for the whole program, so the default ones are put back for whatever
        // runs next.
        Menu::SetGameMenuActions(Menu::DefaultGameMenuActions());
        iniUnloadAll();
    }

    // Steps of 25 ms until the menu is open (at most n).
    int StepsUntil(int state, int n) {
        // Updates before it looks, so the result counts the updates made and is at least 1. A
        // result of -1 means that the state was not reached.
        for (int i = 1; i <= n; ++i) {
            menu->Update(25);
            if (menu->menuState == state) {
                return i;
            }
        }
        return -1;
    }
    // The menu goes by the sender's name, so a bare window with the right name can stand for a
    // dialog button. It lives until this call returns.
    void Press(const char *childName) {
        UIWnd button;
        strCopyN(button.name, childName, kUINameSize);
        menu->OnCommand(&button);
    }

    cRootRecorder root;
    Menu::UIGameMenu *menu = nullptr;
    UIWnd *continueButton = nullptr;
    int homeX = 0;
};

TEST_F(GameMenuTest, SlidesInFromTheRightAndOutAgain) {
    EXPECT_STREQ(menu->name, "GameMenu");
    // "Logo" at x 700: 324 rounded down to 320, plus 8.
    EXPECT_EQ(menu->distance, 328);
    EXPECT_EQ(menu->sliding.Count(), 8);
    menu->Start();
    EXPECT_FALSE(menu->IsHidden());
    // 328 pixels in 41 moves is 8 pixels per update; the 42nd update finds the way done and
    // changes the state.
    EXPECT_EQ(StepsUntil(Menu::UIGameMenu::kOpen, 100), 42); // 41 moves, then open
    EXPECT_EQ(continueButton->x, homeX);

    menu->OnCommand(continueButton);
    EXPECT_EQ(menu->menuState, Menu::UIGameMenu::kSlidingOut);
    // The way out takes the same 41 moves. The menu is then fully shifted but still shown, and one
    // more update hides it.
    for (int i = 0; i < 41; ++i) {
        menu->Update(25);
    }
    EXPECT_EQ(continueButton->x, homeX + 328);
    EXPECT_FALSE(menu->IsHidden());
    menu->Update(25);
    EXPECT_TRUE(menu->IsHidden());
    // The interface hears "GameMenu" (it leaves modal); nothing else happens.
    EXPECT_EQ(root.commands.back(), "GameMenu");
    EXPECT_EQ(g_leaves + g_restarts, 0);
}

TEST_F(GameMenuTest, ButtonsWhileSlidingOnlyPassOn) {
    menu->Start();
    menu->Update(25);
    // In an open menu this command would ask a question. After a single update the menu is still
    // sliding, so the command goes up to the root and leaves nothing pending.
    menu->OnCommand(menu->FindChild("Exit"));
    EXPECT_FALSE(menu->popup.Active());
    EXPECT_EQ(menu->pending, 0);
    EXPECT_EQ(root.commands.back(), "Exit");
}

TEST_F(GameMenuTest, QuestionsAnsweredNoKeepTheMenuOpen) {
    menu->Start();
    StepsUntil(Menu::UIGameMenu::kOpen, 100);
    for (const char *question : {"Exit", "Restart"}) {
        for (const char *answer : {"DialogNo", "DialogCancel"}) {
            SCOPED_TRACE(std::string(question) + " " + answer);
            // All four pairs of question and answer run on one opening, so each "no" must leave
            // the menu ready for the next question.
            menu->OnCommand(menu->FindChild(question));
            ASSERT_TRUE(menu->popup.Active());
            EXPECT_FALSE(menu->CanClose()); // the toggle leaves it alone
            Press(answer);
            menu->Update(25);
            EXPECT_FALSE(menu->popup.Active());
            EXPECT_EQ(menu->pending, 0);
            EXPECT_EQ(menu->menuState, Menu::UIGameMenu::kOpen);
            EXPECT_FALSE(menu->IsHidden());
        }
    }
    EXPECT_EQ(g_leaves + g_restarts, 0);
}

TEST_F(GameMenuTest, YesLeavesOrRestartsAtOnce) {
    struct sCase {
        const char *question;
        int leaves, restarts;
    };
    const sCase cases[] = {{"Restart", 0, 1}, {"Exit", 1, 0}};
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.question);
        g_leaves = 0;
        g_restarts = 0;
        // The first "yes" leaves the menu hidden and shifted out, so the second case also shows
        // that it can be opened again.
        menu->Start();
        EXPECT_FALSE(menu->leaving); // cleared for every opening
        StepsUntil(Menu::UIGameMenu::kOpen, 100);
        menu->OnCommand(menu->FindChild(c.question));
        // No update follows the answer: the hiding, the jump to the outer position, the command to
        // the root and the action must all happen within this one call.
        Press("DialogYes");
        EXPECT_TRUE(menu->leaving);
        EXPECT_TRUE(menu->IsHidden());
        EXPECT_EQ(continueButton->x, homeX + 328); // gone in one go
        EXPECT_EQ(root.commands.back(), "GameMenu");
        EXPECT_EQ(g_leaves, c.leaves);
        EXPECT_EQ(g_restarts, c.restarts);
    }
}

} // namespace
