// The staged application loading: which stage does what, with the stage
// count taken from the animation table's head, the all-at-once test path and
// the closing screens.

#include <algorithm>
#include <cstdio>

#include "engine/data/error_log.h"

#include "game/app/app_flow.h"
#include "game/app/game_hooks.h"
#include "game/core/animation_manager.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/game_root.h"
#include "game/players/player_list.h"
#include "tests/game/app/app_fixtures.h"

namespace {

using apptest::g_calls;

class AppLoadingTest : public apptest::AppTest {
protected:
    // Runs every stage, returning the animation count after each.
    std::vector<int> RunStages() {
        std::vector<int> loaded;
        for (int s = 0; s < GetAppInitStageCount(); ++s) {
            OnAppInit(s);
            loaded.push_back(Core::cAnimationManager::Instance().GetCount());
        }
        return loaded;
    }
    // The stage at which a call was recorded: the calls are interleaved
    // with stage markers.
    static int StageOf(const std::vector<std::string> &calls, const std::string &call) {
        int stage = -1;
        for (const std::string &c : calls) {
            if (c.rfind("stage ", 0) == 0) {
                stage = std::stoi(c.substr(6));
            } else if (c == call) {
                return stage;
            }
        }
        return -2;
    }
};

struct sTableCase {
    int definitions;
    int stages;
    // (stage, animations loaded after it)
    std::vector<std::pair<int, int>> loadedAfter;
};

TEST_F(AppLoadingTest, StagesFollowTheAnimationTableCount) {
    const sTableCase cases[] = {
        // 1,234 definitions: ten a stage from 1, the last ten and the four left
        // at stage 123; the game data at 124 and 125, the cursor at 133.
        {1234, 134, {{0, 0}, {1, 10}, {122, 1220}, {123, 1234}, {133, 1234}}},
        {23, 13, {{0, 0}, {1, 10}, {2, 23}, {12, 23}}},
        // Fewer than ten: nothing would read them, so the first stage does.
        {7, 11, {{0, 7}, {10, 7}}},
    };
    for (const sTableCase &c : cases) {
        SCOPED_TRACE(c.definitions);
        apptest::ResetGameState();
        SetAppSeams(apptest::RecordingSeams());
        WriteAnimationTable(c.definitions);
        ReadAnimationTableHead();
        ASSERT_EQ(GetAppInitStageCount(), c.stages);
        g_calls.clear();
        std::vector<int> loaded;
        for (int s = 0; s < c.stages; ++s) {
            g_calls.push_back("stage " + std::to_string(s));
            OnAppInit(s);
            loaded.push_back(Core::cAnimationManager::Instance().GetCount());
        }
        for (const auto &[stage, count] : c.loadedAfter) {
            EXPECT_EQ(loaded[stage], count) << "after stage " << stage;
        }
        const int n = c.definitions / 10;
        EXPECT_EQ(StageOf(g_calls, "setupGame 0"), n + 1);
        EXPECT_EQ(StageOf(g_calls, "setupGame 1"), n + 2);
        EXPECT_EQ(StageOf(g_calls, "cursor and interface"), n + 10);
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "cursor and interface"), 1);
        // The table was sorted by id hash when it was complete.
        Core::cAnimationManager &animations = Core::cAnimationManager::Instance();
        for (int i = 1; i < animations.GetCount(); ++i) {
            ASSERT_LE(animations.GetDef(i - 1).anim.idHash, animations.GetDef(i).anim.idHash);
        }
    }
}

TEST_F(AppLoadingTest, ABrokenOrMissingTableIsReportedAndTheLoadingGoesOn) {
    struct sCase {
        const char *what;
        int records; // -1: no file
        int declared;
        const char *message;
    };
    const sCase cases[] = {
        {"missing", -1, 0, "Animation table \"data/animations.bin\" is missing"},
        {"count lies", 20, 1000, "1000 records cannot be in"},
        {"negative count", 20, -30, "-30 records cannot be in"},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.what);
        apptest::ResetGameState();
        SetAppSeams(apptest::RecordingSeams());
        errLogReset();
        std::remove("gerr.log");
        std::remove("data/animations.bin");
        if (c.records >= 0) {
            WriteAnimationTable(c.records, c.declared);
        }
        ReadAnimationTableHead();
        EXPECT_EQ(GetAppInitStageCount(), 11);
        g_calls.clear();
        const std::vector<int> loaded = RunStages();
        EXPECT_EQ(loaded.back(), 0);
        EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "cursor and interface"), g_calls.end());
        EXPECT_NE(ErrorLog().find(c.message), std::string::npos) << ErrorLog();
    }
}

TEST_F(AppLoadingTest, MissingFlyingFontEntryIsReported) {
    ReadAnimationTableHead();
    OnAppInit(0);
    EXPECT_EQ(GetFlyingFont(), nullptr);
    EXPECT_NE(ErrorLog().find("[FlyingFont] names no font"), std::string::npos) << ErrorLog();
}

TEST_F(AppLoadingTest, AllAtOnceMakesTheTestPlayerWithTheTestLevel) {
    WriteAnimationTable(12);
    SetTestSwitch(Game_Test_Level, 7);
    OnAppInitAll();
    EXPECT_EQ(Core::cAnimationManager::Instance().GetCount(), 12);
    cPlayerList &players = cPlayerList::Instance();
    ASSERT_GE(players.FindPlayer(u"Test"), 0);
    EXPECT_EQ(players.GetCurrent(), players.FindPlayer(u"Test"));
    cPlayerProfile *profile = players.GetCurrentProfile();
    EXPECT_EQ(profile->GetLevel(), 7);
    EXPECT_EQ(profile->GetLevelMax(), 7);
    // Not flagged as started: the level load does that.
    EXPECT_FALSE(profile->IsLevelStarted(7));
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "cursor and interface"), 1);
}

TEST_F(AppLoadingTest, StartShowsTheLogosWithTheTestLevelSetAndLoadingEndsInTheMenu) {
    MakeRoot();
    SetTestSwitch(Game_Test_Level, 5);
    StartApplication();
    EXPECT_EQ(Shown(), "logo");
    EXPECT_EQ(cPlayerList::Instance().GetCurrentProfile()->GetLevel(), 5);
    EXPECT_FALSE(cPlayerList::Instance().GetCurrentProfile()->IsLevelStarted(5));
    ShowAppLoading();
    EXPECT_EQ(Shown(), "app loading");
    OnAppLoaded();
    EXPECT_EQ(Shown(), "main menu");
}

TEST_F(AppLoadingTest, ClosingScreensEndTheRunOnlyAfterKindZero) {
    MakeRoot();
    ShowExitScreen();
    EXPECT_EQ(Shown(), "last 1");
    {
        // Asked for by the closing screen itself: applied after its step.
        cAppEventScope step;
        OnLastScreenDone(1);
        EXPECT_EQ(Shown(), "last 1");
    }
    EXPECT_EQ(Shown(), "last 0");
    {
        cAppEventScope step;
        OnLastScreenDone(0);
        EXPECT_NE(GetRootWindow(), nullptr);
    }
    EXPECT_EQ(GetRootWindow(), nullptr);
}

TEST_F(AppLoadingTest, BooksOpenWithTheirReturnModes) {
    MakeRoot();
    OpenBookFromMap();
    EXPECT_EQ(Shown(), "book 2");
    OpenBookAfterScores();
    EXPECT_EQ(Shown(), "book 1");
}

} // namespace
