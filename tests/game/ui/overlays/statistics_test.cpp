// The level statistics window: its show in order, the skip, its two buttons
// and the diamonds page that follows a level with diamonds.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "engine/platform/sys_codes.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/artefacts.h"
#include "game/level/level_view.h"
#include "game/players/player_profile.h"
#include "game/ui/overlays/diamonds_page.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/overlays/statistics_window.h"
#include "game/ui/story/artefact_panels.h"
#include "tests/game/ui/overlays/overlay_fixture.h"
#include "tests/support/test_support.h"

namespace {

using Interface::UIDiamondsStatistics;
using Interface::UILevelStatistics;

// Stands in for the in-level interface: records the commands reaching it.
class cCommandRecorder : public UIWnd {
public:
    // Keeps the sender's name rather than its pointer, so a test can compare plain strings; a null
    // sender is recorded as an empty name.
    int OnCommand(UIWnd *sender) override {
        commands.emplace_back(sender != nullptr ? sender->name : "");
        return 0;
    }
    // Names in the order of arrival. Showing results again does not empty the list, so tests that
    // run several rounds clear it themselves.
    std::vector<std::string> commands;
};

// Narrows each UTF-16 unit to one char, which is exact for the ASCII numbers and names compared
// here. A null text pointer gives an empty string.
std::string Utf8Text(const UIWnd *window) {
    std::string out;
    for (const char16_t *c = window->text.c_str(); c != nullptr && *c != 0; ++c) {
        out.push_back(char(*c));
    }
    return out;
}

// Builds results whose new total is the sum of their parts, so a test can work out what the total
// row must show. With a time score of 250 and no diamonds it is 1000 + 300 + 120 + 0 + 250 = 1670.
sLevelStatistics Results(bool won, bool gold, int timeScore, int collected, int ofLevel) {
    sLevelStatistics r;
    r.won = won ? 1 : 0;
    r.gold = gold ? 1 : 0;
    r.taskScore = 300;
    r.resourceScore = 120;
    r.diamonds = collected;
    r.diamondsAgain = collected;
    // This is the amount the diamonds page measures the collected diamonds against; with 0 here no
    // page opens, whatever was collected.
    r.bonusScoreAtStart = ofLevel;
    r.timeScore = timeScore;
    r.previousTotal = 1000;
    r.newTotal = 1000 + 300 + 120 + collected + timeScore;
    return r;
}

class Statistics : public overlaytest::OverlayTest {
protected:
    // The ini files must lie in place before the window is created, because its children and the
    // place of its seal come from them.
    void SetUp() override {
        OverlayTest::SetUp();
        std::filesystem::create_directories("data/interface");
        for (const char *file :
             {"data/interface/statistics.ini", "data/interface/UIDiamondsStatistics.ini",
              "data/interface/UIRunesInterface.ini", "data/interface/artefact.ini",
              "data/translation.ini"}) {
            std::string bytes;
            ASSERT_TRUE(
                qvtest::ReadFile(qvtest::SourcePath(std::string("content/") + file), &bytes));
            ASSERT_TRUE(qvtest::WriteFile(file, bytes));
        }
        // Drops ini data held from before the copy, so that the window is built from the files
        // just written.
        iniUnloadAll();
        Random::Init(7);
        window = Interface::CreateStatisticsWindow();
        // As the window's parent, the recorder receives the commands that the window hands on.
        root.AddChild(window);
        Interface::SetStatisticsWindow(window);
    }
    void TearDown() override {
        // The registration is global and outlives the fixture, so it is taken back before the base
        // class tears the rest down.
        Interface::SetStatisticsWindow(nullptr);
        OverlayTest::TearDown();
    }

    // Passes no profile. A test that needs one, as for the artefacts, calls ShowResults itself.
    void Show(const sLevelStatistics &r) { window->ShowResults(1, "Tester", r, nullptr); }
    // Steps of 25 ms, recording each phase entered; stops on `until` (at most n).
    std::vector<int> RunPhases(int until, int n) {
        // The list opens with the phase at the call, so right after Show it begins with the
        // fade-in. A phase entered and left within a single Update would not appear, and if n runs
        // out the list ends without `until`.
        std::vector<int> phases = {window->phase};
        for (int i = 0; i < n && window->phase != until; ++i) {
            window->Update(25);
            if (window->phase != phases.back()) {
                phases.push_back(window->phase);
            }
        }
        return phases;
    }
    // Updates before it looks, so the result counts from 1 and a phase that is already current
    // does not end the search at once. Gives -1 if n steps do not reach the phase; some tests
    // ignore the result and use the call just to move the show on.
    int StepsUntilPhase(int phase, int n) {
        for (int i = 1; i <= n; ++i) {
            window->Update(25);
            if (window->phase == phase) {
                return i;
            }
        }
        return -1;
    }
    // Hands the button straight to the window's OnCommand, past mouse and focus. The assertion
    // leaves only this helper, not the calling test.
    void Press(const char *childName) {
        UIWnd *button = window->FindChild(childName);
        ASSERT_NE(button, nullptr);
        window->OnCommand(button);
    }
    // A child that does not exist counts as not shown, so a check for false says nothing about
    // whether the name is known.
    bool Shown(const char *childName) const {
        const UIWnd *child = window->FindChild(childName);
        return child != nullptr && !child->IsHidden();
    }
    // The question mark keeps a missing child apart from one whose text is empty.
    std::string Number(const char *childName) const {
        const UIWnd *child = window->FindChild(childName);
        return child != nullptr ? Utf8Text(child) : "?";
    }

    cCommandRecorder root;
    // Created anew for each test in SetUp and registered there, so the view hooks reach this same
    // window.
    UILevelStatistics *window = nullptr;
};

TEST_F(Statistics, LoadsEveryChildOfItsFile) {
    EXPECT_STREQ(window->name, "Statistics");
    for (const char *child : {"StatisticsOK",
                              "StatisticsRestart",
                              "DiamondsStatistics",
                              "GoldSealStar",
                              "SilverSealStar",
                              "ResourcesBox",
                              "ArtefactsBox",
                              "ResourcesScoreNum",
                              "DiamondsScore",
                              "DiamondsScoreNum",
                              "TasksScore",
                              "TasksScoreNum",
                              "TimeScore",
                              "TimeScoreNum",
                              "TotalScore",
                              "TotalScoreNum",
                              "LevelName",
                              "PlayerName",
                              "Title",
                              "NamePad",
                              "Back"}) {
        EXPECT_NE(window->FindChild(child), nullptr) << child;
    }
    UIDiamondsStatistics *page = window->DiamondsPage();
    ASSERT_NE(page, nullptr);
    // The page lies on the window: its children and its seal moved with it.
    EXPECT_EQ(page->x, window->x);
    EXPECT_EQ(page->seal.targetX, window->x + iniGetInt(Interface::kDiamondsIni, "Seal", "x", 0));
    // The window's own seal keeps its place relative to the window, just as the ini gives it,
    // while the page's target above already includes the window's x.
    EXPECT_EQ(window->sealX, iniGetInt(Interface::kStatisticsIni, "Seal", "x", 0));
}

// The show in its order for a won, a lost and a level without a time score.
TEST_F(Statistics, ShowRunsItsPhasesInOrder) {
    struct sCase {
        const char *label;
        bool won, gold;
        int timeScore;
        std::vector<int> phases;
        const char *star; // null: no seal
    };
    // The numbers are phases in the order they are entered, from 0 (kFadeIn) to 9 (kWaiting). A
    // lost level goes from 6 straight to 9 and gets no seal. Without a time score the phases stay
    // the same; only the time row remains hidden.
    const std::vector<sCase> cases = {
        {"won gold", true, true, 250, {0, 1, 2, 3, 4, 6, 8, 9}, "GoldSealStar"},
        {"won silver", true, false, 250, {0, 1, 2, 3, 4, 6, 8, 9}, "SilverSealStar"},
        {"lost", false, false, 250, {0, 1, 2, 3, 4, 6, 9}, nullptr},
        {"no time score", true, true, 0, {0, 1, 2, 3, 4, 6, 8, 9}, "GoldSealStar"},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.label);
        const sLevelStatistics r = Results(c.won, c.gold, c.timeScore, 0, 0);
        Show(r);
        EXPECT_TRUE(Shown("StatisticsOK"));
        // All cases share one window, so from the second case on this also checks that a new show
        // hides the numbers left by the last one.
        EXPECT_FALSE(Shown("TasksScoreNum"));
        // The limit of 1000 steps is 25 s of show; a show that got stuck would end here with a
        // shorter list instead of looping on.
        EXPECT_EQ(RunPhases(UILevelStatistics::kWaiting, 1000), c.phases);
        EXPECT_EQ(Number("TasksScoreNum"), "300");
        EXPECT_EQ(Number("ResourcesScoreNum"), "120");
        EXPECT_EQ(Number("TotalScoreNum"), std::to_string(r.newTotal));
        EXPECT_EQ(Shown("TimeScore"), c.timeScore > 0);
        EXPECT_EQ(Shown("TimeScoreNum"), c.timeScore > 0);
        if (c.timeScore > 0) {
            EXPECT_EQ(Number("TimeScoreNum"), std::to_string(c.timeScore));
        }
        EXPECT_TRUE(Shown("NamePad"));
        // A lost level says so, and why, in a row of its own.
        EXPECT_EQ(Shown("LevelLost"), !c.won);
        // The text is expected for won levels too: there the row is filled but hidden.
        EXPECT_EQ(Number("LevelLost"), "Level lost: the time ran out. No time bonus.");
        EXPECT_EQ(Shown("GoldSealStar"),
                  c.star != nullptr && std::string(c.star) == "GoldSealStar");
        EXPECT_EQ(Shown("SilverSealStar"),
                  c.star != nullptr && std::string(c.star) == "SilverSealStar");
        EXPECT_EQ(window->seal.state,
                  c.star != nullptr ? Interface::sSealStamp::kDone : Interface::sSealStamp::kIdle);
        // Without diamonds the page waits for the button.
        for (int i = 0; i < 200; ++i) {
            // 200 steps are 5 s, well past the 3 s (120 steps) after which a show with diamonds
            // opens its page by itself.
            window->Update(25);
        }
        EXPECT_EQ(window->phase, UILevelStatistics::kWaiting);
    }
}

TEST_F(Statistics, TheCountsTakeTheirTimeOneAfterTheOther) {
    Show(Results(true, true, 250, 0, 0));
    // The fade-in, then each count in 1000 ms of 25 ms steps.
    EXPECT_EQ(StepsUntilPhase(UILevelStatistics::kTasks, 100), 40);
    EXPECT_EQ(StepsUntilPhase(UILevelStatistics::kResources, 100), 40);
    // Half way through the resources the number shows half the score.
    for (int i = 0; i < 20; ++i) {
        // 20 steps are 500 ms of the 1000 ms count, so 120 * 500 / 1000 = 60 is due.
        window->Update(25);
    }
    EXPECT_EQ(Number("ResourcesScoreNum"), "60");
    // The other half of the same count: 20 + 20 steps make the 40 that a count takes.
    EXPECT_EQ(StepsUntilPhase(UILevelStatistics::kDiamonds, 100), 20);
    // The total counts from the previous total.
    ASSERT_GT(StepsUntilPhase(UILevelStatistics::kTotal, 200), 0);
    // One step into the count the total must have left its start of 1000 without having reached
    // 1670. An exact value is not checked.
    window->Update(25);
    const int shown = std::stoi(Number("TotalScoreNum"));
    EXPECT_GT(shown, 1000);
    EXPECT_LT(shown, 1670);
}

// The fade-in is stricter than the phases after it: during the counts OK is handed on to the
// parent and Restart closes the window, whereas here both are dropped.
TEST_F(Statistics, CommandsDuringTheFadeInAreSwallowed) {
    Show(Results(true, true, 250, 0, 0));
    Press("StatisticsOK");
    Press("StatisticsRestart");
    EXPECT_TRUE(root.commands.empty());
    EXPECT_FALSE(window->IsHidden());
    EXPECT_EQ(window->phase, UILevelStatistics::kFadeIn);
    // A key down in the fade-in skips nothing either.
    window->OnKeyDown(1, uiPackPoint(0, 0));
    EXPECT_EQ(window->phase, UILevelStatistics::kFadeIn);
}

TEST_F(Statistics, ASkipShowsEveryFinalValueAtOnce) {
    for (bool won : {false, true}) {
        const sLevelStatistics r = Results(won, false, 0, 5, 10);
        Show(r);
        // Brings the show into the middle of the counts, where a key down skips; in the fade-in it
        // would do nothing.
        StepsUntilPhase(UILevelStatistics::kResources, 100);
        window->OnKeyDown(1, uiPackPoint(0, 0));
        EXPECT_EQ(Shown("LevelLost"), !won);
    }
    for (int timeScore : {250, 0}) {
        SCOPED_TRACE(timeScore);
        const sLevelStatistics r = Results(true, false, timeScore, 5, 10);
        Show(r);
        StepsUntilPhase(UILevelStatistics::kResources, 100);
        window->OnKeyDown(1, uiPackPoint(0, 0));
        EXPECT_EQ(window->phase, UILevelStatistics::kWaiting);
        EXPECT_EQ(Number("TasksScoreNum"), "300");
        EXPECT_EQ(Number("DiamondsScoreNum"), "5");
        // The total includes the 5 diamonds: 1675 with the time score of 250, 1425 without it.
        EXPECT_EQ(Number("TotalScoreNum"), std::to_string(r.newTotal));
        // The skip brings out the final values but must not bring out the time row of a level that
        // has no time score.
        EXPECT_EQ(Shown("TimeScore"), timeScore > 0);
        EXPECT_EQ(Shown("TimeScoreNum"), timeScore > 0);
        EXPECT_TRUE(Shown("SilverSealStar"));
        EXPECT_EQ(window->seal.state, Interface::sSealStamp::kDone);
        // The wait for the diamonds page is not started by a skip.
        for (int i = 0; i < 200; ++i) {
            window->Update(25);
        }
        EXPECT_EQ(window->phase, UILevelStatistics::kWaiting);
        // OK then opens the page.
        Press("StatisticsOK");
        EXPECT_EQ(window->phase, UILevelStatistics::kDiamondsPage);
        EXPECT_FALSE(window->DiamondsPage()->IsHidden());
        EXPECT_FALSE(Shown("SilverSealStar"));
        // This OK was used up by opening the page, so the parent must not hear of it.
        EXPECT_TRUE(root.commands.empty());
    }
}

// The parent hears OK here although the window stays open, so the command alone does not mean that
// the statistics are closed; phase and IsHidden tell that.
TEST_F(Statistics, OkDuringTheCountIsHandedOnAndMovesNothing) {
    Show(Results(true, true, 250, 0, 0));
    StepsUntilPhase(UILevelStatistics::kTasks, 100);
    Press("StatisticsOK");
    EXPECT_EQ(window->phase, UILevelStatistics::kTasks);
    EXPECT_EQ(root.commands, std::vector<std::string>{"StatisticsOK"});
    EXPECT_FALSE(window->IsHidden());
}

// Each button closes the window and reaches the interface, which the level
// view then hears (it polls whether the statistics are still shown).
TEST_F(Statistics, TheButtonsCloseAndReachTheInterface) {
    Game::sViewHooks hooks;
    // The hooks work through the window registered in SetUp, which is why `window` can be checked
    // directly after a call to them.
    FillStatisticsHooks(hooks);
    ASSERT_NE(hooks.isStatisticsShown, nullptr);
    for (const char *button : {"StatisticsOK", "StatisticsRestart"}) {
        SCOPED_TRACE(button);
        root.commands.clear();
        // The second round shows results on a window that the first has closed, so this also
        // checks that a closed window can be opened again.
        hooks.showStatistics(1, 0, "Tester", Results(true, true, 250, 0, 0), nullptr);
        EXPECT_TRUE(hooks.isStatisticsShown());
        EXPECT_EQ(Utf8Text(window->FindChild("PlayerName")), "Tester");
        RunPhases(UILevelStatistics::kWaiting, 1000);
        Press(button);
        EXPECT_EQ(window->phase, UILevelStatistics::kClosed);
        EXPECT_TRUE(window->IsHidden());
        EXPECT_FALSE(hooks.isStatisticsShown());
        EXPECT_EQ(root.commands, std::vector<std::string>{button});
        // The closer tells afterwards which of the two buttons ended the show.
        EXPECT_EQ(window->closer, window->FindChild(button));
    }
    // Restart closes in the middle of the count as well.
    root.commands.clear();
    Show(Results(true, true, 250, 0, 0));
    // Restart does not wait for the end of the show, unlike OK, which leaves the count running.
    StepsUntilPhase(UILevelStatistics::kDiamonds, 200);
    Press("StatisticsRestart");
    EXPECT_EQ(window->phase, UILevelStatistics::kClosed);
    EXPECT_EQ(root.commands, std::vector<std::string>{"StatisticsRestart"});
}

// The player reaches the buttons with the mouse: the move over a button
// gives it the focus and makes it active, so the click presses it.
TEST_F(Statistics, AClickOnAButtonPressesIt) {
    for (const char *name : {"StatisticsOK", "StatisticsRestart"}) {
        SCOPED_TRACE(name);
        root.commands.clear();
        Show(Results(true, true, 250, 0, 0));
        RunPhases(UILevelStatistics::kWaiting, 1000);
        UIWnd *button = window->FindChild(name);
        ASSERT_NE(button, nullptr);
        // The middle of the button, in the same coordinates as the window's own x and y.
        const int point = uiPackPoint(button->x + button->xs / 2, button->y + button->ys / 2);
        // The move has to come before the click, since a key goes to the child that has the focus.
        window->OnMouseMove(0, point);
        EXPECT_EQ(button->state, kUIStateActive);
        window->OnKeyDown(VK_LBUTTON, point);
        window->OnKeyUp(VK_LBUTTON, point);
        EXPECT_EQ(window->phase, UILevelStatistics::kClosed);
        EXPECT_EQ(root.commands, std::vector<std::string>{name});
        // Off the buttons nothing keeps the focus and a click presses nothing.
        Show(Results(true, true, 250, 0, 0));
        RunPhases(UILevelStatistics::kWaiting, 1000);
        root.commands.clear();
        // Still inside the window, near its corner, but on neither button. The move there must
        // also drop any focus left from the click before.
        const int off = uiPackPoint(window->x + 2, window->y + 2);
        window->OnMouseMove(0, off);
        window->OnKeyDown(VK_LBUTTON, off);
        window->OnKeyUp(VK_LBUTTON, off);
        // In kWaiting no count is left to skip, so a click beside the buttons changes nothing,
        // whereas during the counts it would skip to the end.
        EXPECT_EQ(window->phase, UILevelStatistics::kWaiting);
        EXPECT_TRUE(root.commands.empty());
    }
}

TEST_F(Statistics, HooksAskTheEarlierOnesWhileNoWindowIsRegistered) {
    // Static, so that the lambda can count without a capture. It is set to 0 again below because a
    // static keeps its value if the test runs twice in one process.
    static int earlierShows = 0;
    earlierShows = 0;
    Game::sViewHooks hooks;
    hooks.showStatistics = [](int, int, const char *, const sLevelStatistics &, cPlayerProfile *) {
        ++earlierShows;
    };
    hooks.isStatisticsShown = [] { return true; };
    FillStatisticsHooks(hooks);
    FillStatisticsHooks(hooks); // a second install keeps the earlier hooks
    hooks.showStatistics(1, 0, "", Results(false, false, 0, 0, 0), nullptr);
    // The earlier hook is called even while a window is registered, and once only: if the second
    // install had taken the first one's hooks for the earlier ones, the count would be wrong.
    EXPECT_EQ(earlierShows, 1);
    EXPECT_EQ(window->phase, UILevelStatistics::kFadeIn);
    Interface::SetStatisticsWindow(nullptr);
    // With no window registered the answer comes from the earlier hook, which says true here.
    EXPECT_TRUE(hooks.isStatisticsShown());
}

TEST_F(Statistics, WithDiamondsThePageOpensThreeSecondsAfterTheSeal) {
    Show(Results(true, true, 250, 10, 10));
    // The wait for the page starts only when the show reaches kWaiting by itself; after a skip the
    // page stays closed until OK.
    ASSERT_GT(StepsUntilPhase(UILevelStatistics::kWaiting, 1000), 0);
    EXPECT_EQ(StepsUntilPhase(UILevelStatistics::kDiamondsPage, 200), 120);
    UIDiamondsStatistics *page = window->DiamondsPage();
    EXPECT_FALSE(page->IsHidden());
    EXPECT_FALSE(Shown("GoldSealStar"));
    // A click finishes the page; the next one marks it done; OK closes.
    window->OnKeyDown(1, uiPackPoint(0, 0));
    EXPECT_EQ(window->phase, UILevelStatistics::kDiamondsPage);
    EXPECT_EQ(page->pageState, UIDiamondsStatistics::kDone);
    window->OnKeyDown(1, uiPackPoint(0, 0));
    EXPECT_EQ(window->phase, UILevelStatistics::kDiamondsDone);
    // Once the page is marked done, OK closes the window and is handed on; while the page is open
    // it does neither.
    Press("StatisticsOK");
    EXPECT_EQ(window->phase, UILevelStatistics::kClosed);
    EXPECT_EQ(root.commands, std::vector<std::string>{"StatisticsOK"});
}

// The page counts the diamonds collected against the level's own: the
// scores of the bonuses on the map at its start. Diamonds that only came
// later (no diamond at the start) open no page.
TEST_F(Statistics, TheDiamondsPageCountsTheCollectedAgainstTheLevelsOwn) {
    struct sCase {
        int collected;
        int ofLevel;
        bool page;
        // The seal of the page, apart from the level's own: every case passes a gold level, yet 4
        // of 10 must give false here. It takes at least as many as the level had, so 12 of 10 is
        // gold too.
        bool gold;
    } const cases[] = {
        {4, 10, true, false}, {10, 10, true, true}, {12, 10, true, true}, {3, 0, false, false}};
    for (const sCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.collected << " of " << c.ofLevel);
        root.commands.clear();
        Show(Results(true, true, 250, c.collected, c.ofLevel));
        // Stops at the step that enters kWaiting, before the page can open by itself, so the press
        // below is what opens it.
        RunPhases(UILevelStatistics::kWaiting, 1000);
        Press("StatisticsOK");
        if (!c.page) {
            EXPECT_EQ(window->phase, UILevelStatistics::kClosed);
            continue;
        }
        ASSERT_EQ(window->phase, UILevelStatistics::kDiamondsPage);
        const UIDiamondsStatistics *page = window->DiamondsPage();
        // The count is kept as collected, not cut to the level's own: 12 of 10 stays 12.
        EXPECT_EQ(page->collected, c.collected);
        EXPECT_EQ(page->levelDiamonds, c.ofLevel);
        EXPECT_EQ(page->gold, c.gold);
    }
}

TEST_F(Statistics, OkOnTheDiamondsPageFinishesItFirst) {
    Show(Results(true, true, 250, 4, 10));
    RunPhases(UILevelStatistics::kWaiting, 1000);
    Press("StatisticsOK");
    ASSERT_EQ(window->phase, UILevelStatistics::kDiamondsPage);
    // OK works in stages: the first opened the page, this one ends its count, and the next marks
    // it done. None of the three reaches the parent.
    Press("StatisticsOK");
    EXPECT_EQ(window->phase, UILevelStatistics::kDiamondsPage);
    Press("StatisticsOK");
    EXPECT_EQ(window->phase, UILevelStatistics::kDiamondsDone);
    EXPECT_TRUE(root.commands.empty());
}

TEST_F(Statistics, TheMouseFocusesOnlyTheTwoButtons) {
    Show(Results(true, true, 250, 0, 0));
    UIWnd *ok = window->FindChild("StatisticsOK");
    UIWnd *restart = window->FindChild("StatisticsRestart");
    const int onOk = uiPackPoint(ok->x + 2, ok->y + 2);
    const int onRestart = uiPackPoint(restart->x + 2, restart->y + 2);
    const UIWnd *title = window->FindChild("Title");
    window->OnMouseMove(0, onOk);
    EXPECT_EQ(window->FocusedChild(), ok);
    // Set by hand to check that a button losing the focus also leaves its pressed state; otherwise
    // it would stay drawn as pressed after the mouse moved away.
    ok->SetState(3); // pressed
    window->OnMouseMove(0, onRestart);
    EXPECT_EQ(window->FocusedChild(), restart);
    EXPECT_EQ(ok->state, 1);
    // The title is a child as well, but it takes no focus, and moving onto it removes the focus
    // from the button.
    window->OnMouseMove(0, uiPackPoint(title->x + 2, title->y + 2));
    EXPECT_EQ(window->FocusedChild(), nullptr);
    // The focus is already empty here, so the check is that a hidden window gives none, even over
    // a button.
    window->SetHidden(true);
    window->OnMouseMove(0, onOk);
    EXPECT_EQ(window->FocusedChild(), nullptr);
}

TEST_F(Statistics, TheArtefactsBoxHoldsTheLevelsRunesAndArtefact) {
    std::filesystem::create_directories("data/artefacts");
    std::filesystem::create_directories("data/maps/1");
    leveltest::WriteIni("data/artefacts/artefacts.ini",
                        "[Rune1_1_1]\ngroup=1\nisSimple=1\n[Africa_3]\ngroup=1\n");
    LoadArtefactList();
    // The ini holds the name hashes as signed 32-bit numbers, so a hash above the signed range is
    // written as a negative one. The cast back to uint32_t for the profile restores the same bits.
    const std::string rune = std::to_string(int32_t(HashString("Rune1_1_1")));
    const int32_t artefact = int32_t(HashString("Africa_3"));
    // Each list is a count followed by keys numbered from 1, one list for the simple artefacts and
    // one for the others.
    leveltest::WriteIni("data/maps/1/statistics.ini",
                        "[Artefacts]\nartefactsSimple=1\nartefactSimple1=" + rune +
                            "\nartefacts=1\nartefact1=" + std::to_string(artefact) + "\n");
    cPlayerProfile profile;
    // Owning the artefact is what the kFound check below rests on; the rune is not given to the
    // profile.
    profile.AddArtefact(uint32_t(artefact), 1);
    UIWnd *box = window->FindChild("ArtefactsBox");
    ASSERT_NE(box, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window->ShowResults(1, "Tester", Results(true, true, 250, 0, 0), &profile);
        // The contents of the last show are replaced, not added to.
        ASSERT_EQ(box->GetChildCount(), 2);
        EXPECT_EQ(window->artefactsCount, 2);
        EXPECT_TRUE(box->IsHidden());
        // The box stays hidden through the counts and is still hidden on entering the total; it
        // must be out by the time the show waits.
        StepsUntilPhase(UILevelStatistics::kTotal, 1000);
        EXPECT_TRUE(box->IsHidden());
        RunPhases(UILevelStatistics::kWaiting, 1000);
        EXPECT_FALSE(box->IsHidden());
        // The rune is child 0 and the artefact child 1. The cast gives null if the child is of
        // another type, which the assertion catches.
        auto *picture = dynamic_cast<Interface::UIArtefact *>(box->GetChild(1));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->mode, Interface::UIArtefact::kFound);
    }
    // The list is shared by the whole program, so it is released to keep these two entries out of
    // later tests.
    ReleaseArtefactList();
}

// ---- the diamonds page alone ----

class DiamondsPage : public Statistics {
protected:
    // The base has to run first: it creates the window that holds the page.
    void SetUp() override {
        Statistics::SetUp();
        page = window->DiamondsPage();
        ASSERT_NE(page, nullptr);
    }
    // Like StepsUntilPhase, but it updates the page directly, so the show of the window around it
    // does not move on.
    int StepsUntilState(int state, int n) {
        for (int i = 1; i <= n; ++i) {
            page->Update(25);
            if (page->pageState == state) {
                return i;
            }
        }
        return -1;
    }
    std::string Scores() const { return Utf8Text(page->FindChild("ScoresNum")); }
    // Searches the page, because the window has stars of the same names for its own seal.
    bool StarShown(const char *star) const {
        const UIWnd *child = page->FindChild(star);
        return child != nullptr && !child->IsHidden();
    }
    UIDiamondsStatistics *page = nullptr;
};

TEST_F(DiamondsPage, CountsTheCollectedShareOfNineSeconds) {
    struct sCase {
        int collected, ofLevel;
        // The share of 360 steps (9000 ms / 25 ms), at most the whole: 9 of 10 gives 324, and 12
        // of 10 stays at 360.
        int countSteps; // 25 ms steps from the start of the count to the seal
        float horn;
        bool gold;
    };
    const sCase cases[] = {
        {10, 10, 360, 1.0f, true}, // all: 9 s, a full horn, gold
        {9, 10, 324, 0.8f, false}, // 90 %: 8.1 s, the horn shown at 80 %
        {5, 10, 180, 0.5f, false}, // half
        {12, 10, 360, 1.0f, true}, // more than the level's: at most full
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.collected);
        page->Start(c.collected, c.ofLevel);
        EXPECT_EQ(page->gold, c.gold);
        // The final fill is already set by Start, before the count has run.
        EXPECT_FLOAT_EQ(page->horn.to, c.horn);
        EXPECT_EQ(StepsUntilState(UIDiamondsStatistics::kCounting, 100), 52); // 1300 ms
        EXPECT_EQ(StepsUntilState(UIDiamondsStatistics::kSeal, 1000), c.countSteps);
        // Only time and horn stop at the full amount; the number still ends at 12 for 12 of 10.
        EXPECT_EQ(Scores(), std::to_string(c.collected));
        ASSERT_GT(StepsUntilState(UIDiamondsStatistics::kDone, 200), 0);
        EXPECT_EQ(StarShown("GoldSealStar"), c.gold);
        EXPECT_EQ(StarShown("SilverSealStar"), !c.gold);
        // Finish returns true when there is nothing left to end and false when it had to cut the
        // count short, which lets a caller tell a first click from a second.
        EXPECT_TRUE(page->Finish()); // already done
    }
}

TEST_F(DiamondsPage, NoDiamondCollectedEndsAfterTheWaitWithoutASeal) {
    page->Start(0, 8);
    // With nothing collected, neither the diamonds nor the horn's sound may start, and that is
    // settled in Start itself.
    EXPECT_TRUE(page->flying.stopped);
    EXPECT_EQ(page->hornSound, nullptr);
    // The same 52 steps of waiting as with diamonds, but then straight to kDone, without a count
    // or a seal.
    EXPECT_EQ(StepsUntilState(UIDiamondsStatistics::kDone, 100), 52);
    EXPECT_EQ(page->seal.state, Interface::sSealStamp::kIdle);
    EXPECT_FALSE(StarShown("GoldSealStar"));
    EXPECT_FALSE(StarShown("SilverSealStar"));
    EXPECT_EQ(Scores(), "0");
}

TEST_F(DiamondsPage, FinishDuringTheCountJumpsToTheEnd) {
    page->Start(6, 10);
    StepsUntilState(UIDiamondsStatistics::kCounting, 100);
    // 20 steps are 500 ms of a count that takes 0.6 * 9 s = 5.4 s, so the number is still well
    // short of 6.
    for (int i = 0; i < 20; ++i) {
        page->Update(25);
    }
    EXPECT_NE(Scores(), "6");
    EXPECT_FALSE(page->Finish());
    EXPECT_EQ(page->pageState, UIDiamondsStatistics::kDone);
    EXPECT_TRUE(page->flying.stopped);
    EXPECT_TRUE(StarShown("SilverSealStar"));
    EXPECT_EQ(page->seal.state, Interface::sSealStamp::kDone);
    // The number is read after one more Update, which must leave it at the final value.
    page->Update(25);
    EXPECT_EQ(Scores(), "6");
    // The fill line stands at the final fill once done.
    const UIWnd *horn = page->FindChild("Horn");
    ASSERT_NE(horn, nullptr);
    EXPECT_FLOAT_EQ(page->horn.to, 0.6f);
    // A second Start resets the stars.
    page->Start(6, 10);
    EXPECT_FALSE(StarShown("SilverSealStar"));
    EXPECT_EQ(page->pageState, UIDiamondsStatistics::kWaiting);
}

TEST(DiamondsCurve, TheFillLineMeetsTheCurve) {
    const sPointF curve[3] = {{100.0f, 100.0f}, {120.0f, 200.0f}, {140.0f, 300.0f}};
    struct sCase {
        float lineY, t;
    };
    // The curve's y is linear here: y = 100 + 200 t.
    const sCase cases[] = {{100.0f, 0.0f}, {200.0f, 0.5f}, {250.0f, 0.75f},
                           {300.0f, 1.0f}, {50.0f, 0.0f},  {400.0f, 1.0f}};
    // On the curve, 250 gives (250 - 100) / 200 = 0.75. The lines at 50 and 400 miss it and must
    // give the nearer end, 0 or 1.
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.lineY);
        const float t = UIDiamondsStatistics::CurveParamAtY(curve, c.lineY);
        EXPECT_NEAR(t, c.t, 0.001f);
        // The range is checked apart from the value, since the tolerance above would let through a
        // result slightly below 0 or above 1.
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 1.0f);
    }
}

// ---- the flying diamonds ----

class FlyingDiamonds : public overlaytest::OverlayTest {};

TEST_F(FlyingDiamonds, EmitsTenEveryTwoHundredMillisecondsUpToTheCap) {
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    // The diamonds need these definitions: without them a respawn brings nothing to life, as the
    // next test shows.
    for (const char *id : {"Diamond1", "Diamond2", "Diamond3", "Diamond4"}) {
        anims.AddDef(id, "");
    }
    anims.Sort();
    Random::Init(3);
    Interface::UIFlyingDiamonds flying;
    flying.Start();
    // The first ten come with the first update, not after a first wait of 200 ms.
    flying.Update(25);
    EXPECT_EQ(flying.LiveCount(), 10);
    // Seven more updates make eight, or 200 ms, and the eighth brings the second ten.
    for (int i = 1; i < 8; ++i) {
        flying.Update(25);
    }
    EXPECT_EQ(flying.LiveCount(), 20); // a second ten after 200 ms
    // A particle lives 67 updates: with 10 per 8 updates about 80 fly at once,
    // never more than the 150 slots.
    int most = 0;
    // 400 updates are 10 s, several lifetimes of a particle, so the number in flight has long
    // levelled out.
    for (int i = 0; i < 400; ++i) {
        flying.Update(25);
        most = std::max(most, flying.LiveCount());
    }
    EXPECT_GT(most, 60);
    EXPECT_LE(most, Interface::UIFlyingDiamonds::kParticles);
    for (const auto &p : flying.particles) {
        // Only live slots are checked, since a finished one need not hold a valid path.
        if (!p.done) {
            EXPECT_GE(p.p0.x, 150);
            EXPECT_LT(p.p0.x, 350);
            // The middle point has the x of the end and the y of the start, so the three points
            // form a right angle.
            EXPECT_EQ(p.p1.x, p.p2.x);
            EXPECT_EQ(p.p1.y, p.p0.y);
        }
    }
    flying.Stop();
    // Stop removes the diamonds in flight at once instead of letting them finish, and from then on
    // Update reports 1.
    EXPECT_EQ(flying.LiveCount(), 0);
    EXPECT_EQ(flying.Update(25), 1);
}

TEST_F(FlyingDiamonds, ARespawnTakesSevenLogicDrawsOrOneWithoutTheAnimation) {
    // The round without the animations must come first: the manager is shared, and nothing in the
    // loop takes the added definitions out again.
    for (bool withAnims : {false, true}) {
        SCOPED_TRACE(withAnims);
        Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
        if (withAnims) {
            for (const char *id : {"Diamond1", "Diamond2", "Diamond3", "Diamond4"}) {
                anims.AddDef(id, "");
            }
            anims.Sort();
        }
        // The same seed advanced by hand: 10 respawns of 7 draws, or of 1.
        Random::Init(11);
        // One update respawns ten particles, so 10 * 7 = 70 draws, or 10 * 1 = 10. Only the number
        // of draws matters for the state compared below, not the range asked for.
        for (int i = 0; i < (withAnims ? 70 : 10); ++i) {
            Random::get(4);
        }
        const uint32_t expected = Random::GetState(0);
        // Back to the same seed, so that the particles start from where the draws by hand did. One
        // draw more or less in a respawn would shift every later value of this stream.
        Random::Init(11);
        Interface::UIFlyingDiamonds flying;
        flying.Start();
        flying.Update(25);
        EXPECT_EQ(Random::GetState(0), expected);
        EXPECT_EQ(flying.LiveCount(), withAnims ? 10 : 0);
    }
}

} // namespace
