/*
 * Runs the level view against a real model while every outward call goes to fakes, so a test can
 * read back what the view asked for. The fixture installs the fake hooks, hands the view an
 * interface window and feeds it key, mouse and update calls; the hooks write into one global
 * record. Most level runs follow one path: start the model, press a key, post events, step until a
 * named call arrives, then compare the record, the profile and the action log. The global record
 * outlives a test, so it is reset before each one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "game/core/game_log.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "game/level/level_model.h"
#include "game/level/level_setup.h"
#include "game/level/level_view.h"
#include "game/players/player_profile.h"
#include "tests/game/level/level_model_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using leveltest::cClickable;
using leveltest::Fakes;

// The in-level interface: its elements fill the band y < 100.
class cFakeInterface : public UIWnd {
public:
    // Answers 1 inside the band and 0 below it, which is what makes a click at y 50 belong to the
    // interface and one at y 300 to the level.
    int HitTest(int, int py) override { return py < 100 ? 1 : 0; }
};

// What the fake hooks recorded, together with the answers they give back. A test may write
// statisticsShown itself to play the part of the player closing the panel.
struct sViewFakes {
    bool statisticsShown = false;
    bool modal = false;
    // Calls in the order they arrived; UpdateUntil and the tests look mainly at the last one.
    std::vector<std::string> calls;
    sLevelStatistics shown;
    int shownHighest = -1;
    int cursorKind = -1;
    cPlayerProfile *profile = nullptr;
};
sViewFakes gView;

// The lambdas capture nothing and go through gView, so resetting gView renews their state without
// installing them again. The restartLevel hook is not filled here; the restart test sets its own.
Game::sViewHooks FakeViewHooks() {
    Game::sViewHooks h;
    h.isStatisticsShown = [] { return gView.statisticsShown; };
    h.isModal = [] { return gView.modal; };
    h.showStatistics = [](int level, int highest, const char *, const sLevelStatistics &result,
                          cPlayerProfile *) {
        gView.calls.push_back("statistics " + std::to_string(level));
        gView.shown = result;
        gView.shownHighest = highest;
        // The panel counts as open from this call on, so the view's next isStatisticsShown query
        // answers true until a test clears the flag.
        gView.statisticsShown = true;
    };
    h.showLevelUp = [] { gView.calls.push_back("level up"); };
    h.onLevelWon = [](int level) { gView.calls.push_back("won " + std::to_string(level)); };
    h.onLevelLost = [] { gView.calls.push_back("lost"); };
    h.advanceLevel = [] { gView.calls.push_back("advance"); };
    h.setCursorKind = [](int kind) { gView.cursorKind = kind; };
    h.currentProfile = [] { return gView.profile; };
    return h;
}

// Builds a mouse position with y in the high 16 bits and x in the low 16. Pack(300, 50) is 50 *
// 65536 + 300 = 3277100. The mask keeps the sign bits of a negative x from overwriting y.
int Pack(int x, int y) {
    return (y << 16) | (x & 0xFFFF);
}

class LevelView : public leveltest::LevelModelTest {
protected:
    void SetUp() override {
        LevelModelTest::SetUp();
        gView = sViewFakes();
        profile.SetName("tester");
        profile.mode = 0;
        gView.profile = &profile;
        Game::SetViewHooks(FakeViewHooks());
        view = Game::GetGameView();
        ASSERT_NE(view, nullptr);
        // The window is a member of the fixture, so the view borrows it and must let go of it
        // without deleting it.
        view->SetInterface(&interfaceWnd);
    }
    void TearDown() override {
        // The base goes first, so the fakes are still installed while the level is torn down;
        // empty hooks replace them afterwards.
        LevelModelTest::TearDown();
        Game::SetViewHooks(Game::sViewHooks());
        EXPECT_EQ(interfaceWnd.parent, nullptr); // kept for the next level
    }
    std::vector<std::string> LoggedActions() {
        std::vector<std::string> lines;
        for (const std::string &line : leveltest::ReadLogLines("view.log")) {
            // rfind with start position 0 can match only at the beginning of the line, so this is
            // a prefix test.
            if (line.rfind("[Action]", 0) == 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    // Relaunching puts a new view in place, so the pointer is fetched again and the interface
    // attached again. The old calls are dropped, or UpdateUntil could match one from the run
    // before.
    void RelaunchView(int level) {
        Relaunch(level);
        view = Game::GetGameView();
        view->SetInterface(&interfaceWnd);
        gView.calls.clear();
    }
    // Returns the number of steps taken, counted from 1, or -1 when the call did not come, so
    // callers test for a result above 0. Just the last recorded call is compared: a call followed
    // by another within the same step is passed over.
    int UpdateUntil(const std::string &call, int steps) {
        for (int i = 1; i <= steps; ++i) {
            view->Update(25);
            if (!gView.calls.empty() && gView.calls.back() == call) {
                return i;
            }
        }
        return -1;
    }
    // The level started in mode 0 with the statistics closed, its first key
    // given and one step played.
    void StartPlaying(int level) {
        // An earlier case leaves the panel open in gView, and RelaunchView clears the calls but
        // not this flag.
        gView.statisticsShown = false;
        model->Start(level, 0);
        view->OnKeyDown(65, 0);
        view->Update(25);
    }
    // Level 2 started afresh for a player who has reached level 3, with
    // the total and level score given (0: none).
    void StartLevel2(int scoreTotal) {
        RelaunchView(2);
        profile.Reset();
        profile.mode = 0;
        profile.SetLevel(3, true);
        if (scoreTotal > 0) {
            // With level 1 the only one scored, its running total equals its own score; 400 here
            // becomes the previous total of level 2.
            profile.SetScoreTotal(1, scoreTotal);
            profile.SetLevelScore(1, scoreTotal);
        }
        StartPlaying(2);
    }
    // The artefacts "mask" (of the list) and "coin" (of the simple list)
    // found where asked, then the level won up to its statistics.
    void FindArtefactsAndWin(bool mask, bool coin) {
        // value0 tells the two lists apart: 0 for the list holding "mask", 1 for the simple list
        // holding "coin".
        for (const auto &[found, name, simple] :
             {std::tuple{mask, "mask", 0}, std::tuple{coin, "coin", 1}}) {
            if (found) {
                sEventData e(115);
                e.tag = int32_t(HashString(name));
                e.value0 = simple;
                PostEvent(e);
            }
        }
        PostEvent(sEventData(6));
        // A failed ASSERT leaves this helper but not the test that called it, which is why callers
        // check HasFatalFailure afterwards.
        ASSERT_GT(UpdateUntil("statistics 2", 1000), 0);
    }

    cFakeInterface interfaceWnd;
    cPlayerProfile profile;
    Game::cGameView *view = nullptr;
};

TEST_F(LevelView, KeyDownStartsTheClockBeforeItIsReadAsAClick) {
    SetTestSwitch(Game_Log_On_Playback, 1);
    OpenLog("view.log");
    EnableLog();
    registry->AddObject(new cClickable(7, 300.0f, 300.0f));
    model->Start(1, 1);
    ASSERT_EQ(model->GetState(), kLevelReady);
    // One key press has to do both jobs: move the model from ready to playing, then find object 7
    // under the point. Were the click read first, it would meet a level that is not yet playing.
    view->OnKeyDown(1, Pack(300, 300)); // first input, then a click on the object
    EXPECT_EQ(model->GetState(), kLevelPlaying);
    EXPECT_TRUE(Queued(7));
    view->Update(25);
    view->OnKeyDown(2, Pack(600, 500)); // nothing there
    view->OnKeyDown(1, Pack(300, 50));  // on the interface
    // The number before the dash is the level clock, 0 before the update and 25 after it. The
    // press on the object logs 1 and 2, the one on empty ground 1 and 4, and the one on the
    // interface just 1.
    const std::vector<std::string> expected = {"[Action]:0 - action 1", "[Action]:0 - action 2",
                                               "[Action]:25 - action 1", "[Action]:25 - action 4",
                                               "[Action]:25 - action 1"};
    EXPECT_EQ(LoggedActions(), expected);
}

TEST_F(LevelView, MovingStraightOntoAnotherObjectSendsNoLeave) {
    SetTestSwitch(Game_Log_On_Playback, 1);
    OpenLog("view.log");
    EnableLog();
    // The last argument is the cursor kind the object asks for. The centres lie 15 apart, so x 295
    // picks the first object and x 320 the second.
    registry->AddObject(new cClickable(1, 300.0f, 300.0f, 2));
    registry->AddObject(new cClickable(2, 315.0f, 300.0f, 3));
    model->Start(1, 1);
    view->OnMouseMove(0, Pack(295, 300));
    EXPECT_EQ(view->GetHoveredId(), 1);
    EXPECT_EQ(gView.cursorKind, 2);
    view->OnMouseMove(0, Pack(296, 300)); // the same object: nothing new
    view->OnMouseMove(0, Pack(320, 300));
    EXPECT_EQ(view->GetHoveredId(), 2);
    EXPECT_EQ(gView.cursorKind, 3);
    // Empty ground is the one move that logs action 7, and it resets both the hovered id and the
    // cursor. The two entries before it log action 6 each.
    view->OnMouseMove(0, Pack(700, 700));
    EXPECT_EQ(view->GetHoveredId(), -1);
    EXPECT_EQ(gView.cursorKind, 0);
    const std::vector<std::string> expected = {"[Action]:0 - action 6", "[Action]:0 - action 6",
                                               "[Action]:0 - action 7"};
    EXPECT_EQ(LoggedActions(), expected);
}

TEST_F(LevelView, ClosingTheStatisticsEndsTheLevelByItsState) {
    // The lost run comes first and uses the level from SetUp. Nothing is posted in it, so the
    // level has to end by itself within 3000 steps of 25, that is 75000 on the clock.
    for (bool win : {false, true}) {
        if (win) {
            RelaunchView(1);
        }
        model->Start(1, 0);
        view->OnKeyDown(65, 0);
        if (win) {
            view->Update(25);
            PostEvent(sEventData(6));
            // The level up call precedes the statistics on a win, so it is awaited first with its
            // own shorter limit.
            EXPECT_GT(UpdateUntil("level up", 400), 0);
        }
        EXPECT_GT(UpdateUntil("statistics 1", 3000), 0) << "win " << win;
        EXPECT_TRUE(view->IsStatisticsShown());
        view->Update(25); // the model ticks behind the statistics
        EXPECT_EQ(gView.calls.back(), "statistics 1");
        gView.statisticsShown = false; // the player closes them
        // The result 1 marks the step in which the view notices the closed panel and ends the
        // level.
        EXPECT_EQ(view->Update(25), 1);
        EXPECT_EQ(gView.calls.back(), win ? "won 1" : "lost");
    }
}

TEST_F(LevelView, WonLevelStoresItsScoreAndGoldOnlyWithEveryArtefact) {
    // This file names the artefacts by their section names; the next test lists the same two by
    // number.
    leveltest::WriteLevelFile("data/maps/2/statistics.ini",
                              "[Artefacts]\nartefacts=1\nartefact1=mask\n"
                              "artefactsSimple=1\nartefactSimple1=coin\n");
    struct sCase {
        bool maskFound;
        bool coinFound;
        bool gold;
    };
    // The two partial cases each leave out an artefact of a different list, so ignoring either
    // list would wrongly give gold.
    const sCase cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const sCase &c : cases) {
        StartLevel2(400);
        // A distance of 100 gives a walk score of 300, which is reported in the results but left
        // out of levelScore below.
        model->DistanceWalked() = 100.0f; // 300 walk points, never counted
        FindArtefactsAndWin(c.maskFound, c.coinFound);
        if (HasFatalFailure()) {
            return;
        }
        const sLevelStatistics &r = gView.shown;
        EXPECT_EQ(r.gold != 0, c.gold);
        EXPECT_EQ(r.previousTotal, 400);
        EXPECT_EQ(r.walkScore, 300);
        // The sum deliberately has no walkScore; the checks after it show that neither the extra
        // score nor the stored total includes it.
        const int levelScore = r.taskScore + r.resourceScore + r.diamonds + r.timeScore;
        EXPECT_EQ(r.extraScore, levelScore);
        EXPECT_EQ(r.newTotal, 400 + levelScore);
        EXPECT_EQ(profile.GetScoreTotal(2), 400 + levelScore);
        EXPECT_EQ(profile.GetLevelScore(2), levelScore);
        EXPECT_EQ(profile.IsLevelGold(2), c.gold);
        EXPECT_EQ(gView.shownHighest, profile.GetLevelMax() - 1);
    }
}

// The levels' statistics files list their artefacts by id, the signed hash
// of the artefacts.ini section, as the runes panel reads them: gold needs
// every listed id in the profile, whichever of the two lists it is in.
TEST_F(LevelView, GoldReadsTheArtefactsListedByTheirIds) {
    // The cast matters for hashes above 0x7FFFFFFF, which are written as negative numbers;
    // 0xFFFFFFFF would become -1.
    const std::string mask = std::to_string(int32_t(HashString("mask")));
    const std::string coin = std::to_string(int32_t(HashString("coin")));
    leveltest::WriteLevelFile("data/maps/2/statistics.ini",
                              "[Artefacts]\nartefacts=1\nartefact1=" + mask +
                                  "\nartefactsSimple=1\nartefactSimple1=" + coin + "\n");
    struct sCase {
        bool maskFound;
        bool coinFound;
        bool gold;
    };
    const sCase cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
    for (const sCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.maskFound << " coin " << c.coinFound);
        StartLevel2(0);
        FindArtefactsAndWin(c.maskFound, c.coinFound);
        if (HasFatalFailure()) {
            return;
        }
        EXPECT_EQ(gView.shown.gold != 0, c.gold);
        EXPECT_EQ(profile.IsLevelGold(2), c.gold);
    }
}

// Levels 1..3 won (800 + 1315 + 1912 = 4027), then level 1 played again:
// a lost run and a won run below its best keep the level's score, total,
// time and gold and the player's total; a better run raises the level and
// every total after it by the difference. The results count the player's
// total from what it was to what it is.
TEST_F(LevelView, AReplayNeverLowersTheLevelsBestOrThePlayersTotal) {
    struct sCase {
        const char *name;
        bool win;
        int storedScore; // level 1's best before the replay
    };
    // A stored best of 800 lies above what the run can earn and 10 lies below it, so the same run
    // is worse in one case and better in the other.
    const sCase cases[] = {{"lost", false, 800}, {"won below", true, 800}, {"won above", true, 10}};
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.name);
        RelaunchView(1);
        profile.Reset();
        profile.mode = 0;
        // The running totals come out as 800, 2115 and 4027, or as 10, 1325 and 3237 when the
        // stored best is 10.
        const int scores[] = {c.storedScore, 1315, 1912};
        int total = 0;
        for (int n = 1; n <= 3; ++n) {
            profile.SetLevel(n + 1, false);
            profile.SetLevelWon(n, true);
            total += scores[n - 1];
            profile.SetScoreTotal(n, total);
            profile.SetLevelScore(n, scores[n - 1]);
            profile.SetLevelTime(n, 40);
        }
        profile.SetLevelGold(1, true);
        // The loop left the profile at level 4; it is moved back to level 1 so that the run counts
        // as a replay.
        profile.SetLevel(1, true);
        StartPlaying(1);
        if (c.win) {
            PostEvent(sEventData(6));
        }
        ASSERT_GT(UpdateUntil("statistics 1", 3000), 0);
        const sLevelStatistics &r = gView.shown;
        EXPECT_EQ(r.won != 0, c.win);
        const int runScore = r.extraScore;
        // Checks the premise of the case table: a run outside 10 to 800 would make the names "won
        // below" and "won above" untrue.
        ASSERT_GT(runScore, c.storedScore == 10 ? 10 : 0);
        ASSERT_LT(runScore, 800);
        const bool better = c.win && runScore > c.storedScore;
        const int best = better ? runScore : c.storedScore;
        EXPECT_EQ(profile.GetLevelScore(1), best);
        EXPECT_EQ(profile.GetScoreTotal(1), best);
        // The total of level 3 moves by the same difference as level 1. With a run of 300 over a
        // best of 10, it goes from 3237 to 3527.
        EXPECT_EQ(profile.GetScoreTotal(3), best + 1315 + 1912);
        EXPECT_EQ(profile.GetLevelTime(1), 40);
        EXPECT_TRUE(profile.IsLevelGold(1));
        // The results start from the total of all three levels, not from level 1's own total.
        EXPECT_EQ(r.previousTotal, c.storedScore + 1315 + 1912);
        EXPECT_EQ(r.newTotal, best + 1315 + 1912);
    }
}

TEST_F(LevelView, ArtefactsOfALevelLeftWithoutAWinAreTakenBack) {
    model->Start(1, 1);
    sEventData e(115);
    e.tag = int32_t(HashString("mask"));
    PostEvent(e);
    EXPECT_TRUE(profile.HasArtefact(HashString("mask")));
    // Read before the release, because releasing the level also frees the view.
    EXPECT_EQ(view->GetFoundCount(), 1);
    ReleaseLevel(1);
    EXPECT_FALSE(profile.HasArtefact(HashString("mask")));
}

TEST_F(LevelView, RestartFromTheStatisticsFreesTheViewOnlyAfterItsHandler) {
    // The level flow of the game defers the restart; here the teardown runs
    // inside the view's own command handler.
    Game::sViewHooks h = FakeViewHooks();
    h.restartLevel = [] { ReleaseLevel(1); };
    Game::SetViewHooks(h);
    UIWnd button;
    // The view tells the command by the name of the window it is given, so a bare window with this
    // name is enough.
    snprintf(button.name, sizeof(button.name), "%s", "StatisticsRestart");
    // The view has to survive until its handler has returned 1, although the hook asked for its
    // teardown in the middle of the call.
    EXPECT_EQ(view->OnCommand(&button), 1);
    EXPECT_EQ(Game::GetGameView(), nullptr);
    EXPECT_EQ(interfaceWnd.parent, nullptr);
}

TEST_F(LevelView, TipsLevelFollowsTheProfile) {
    struct sCase {
        int tipsOn;
        bool shown;
        bool always;
        int level;
        int tipsLevel;
    };
    // A tip already shown and level 44 both give 0 unless the switch forces tips, while tips
    // turned off in the profile win even over the switch.
    const sCase cases[] = {
        {1, false, false, 5, 5}, {1, true, false, 5, 0},   {1, true, true, 5, 5},
        {0, false, true, 5, 0},  {1, false, false, 44, 0}, {1, false, true, 44, 44},
    };
    for (const sCase &c : cases) {
        // A new view for each row keeps the tips state of one row out of the next.
        Game::cGameView fresh;
        profile.tipsOn = uint8_t(c.tipsOn);
        profile.SetTipShown(c.level, c.shown);
        SetTestSwitch(Game_Tips_Always, c.always ? 1 : 0);
        fresh.OnLevelStart(c.level);
        EXPECT_EQ(fresh.GetTipsLevel(), c.tipsLevel) << c.tipsOn << c.shown << c.always << c.level;
        // The switch holds from the start, before any key has been pressed.
        EXPECT_EQ(fresh.Tips().AreTipsOn(), c.tipsOn != 0) << c.tipsOn << c.level;
    }
}

TEST_F(LevelView, LeavingAnAdvancedLevelTakesTheAdvanceBack) {
    profile.SetLevel(5, true);
    model->Start(5, 1);
    PostEvent(sEventData(6)); // all tasks done: the level flow advances
    // No update is needed: with 1 as the second argument of Start, the win event calls the advance
    // hook at once instead of leading to the statistics.
    EXPECT_EQ(gView.calls, std::vector<std::string>{"advance"});
    profile.SetLevel(6, true); // what the advance did
    // The view has to remember that its level advanced, so that leaving puts the profile back from
    // 6 to 5.
    LevelViewOnLeaveLevel();
    EXPECT_EQ(profile.GetLevel(), 5);
}

} // namespace
