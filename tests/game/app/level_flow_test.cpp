// The way into a level and out of it, through a fake level model that
// records its set-up and makes a view: the staged load, won, lost, restart
// and leave, which level comes next, the comics pages and the loading hints.

#include <algorithm>
#include <filesystem>

#include "game/app/game_hooks.h"
#include "game/app/game_sound.h"
#include "game/app/level_flow.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/game_root.h"
#include "game/level/map_loader.h"
#include "game/players/player_list.h"
#include "tests/game/app/app_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using apptest::cRecordingScreen;
using apptest::g_calls;

class LevelFlowTest : public apptest::AppTest {
protected:
    // The flow looks for a level's files before it enters the level, so they must exist for
    // whatever level a test moves on to. Tests of missing data delete single files again.
    void SetUp() override {
        AppTest::SetUp();
        MakeRoot();
        // The game holds every level of the campaign.
        for (int level = 1; level <= kLastLevel; ++level) {
            WriteEmptyMap(level);
        }
    }
    // Asks the list on each call instead of keeping a pointer, because NextLevelAfterAWin clears
    // the list between its cases.
    cPlayerProfile *Profile() { return cPlayerList::Instance().GetCurrentProfile(); }
    // An empty map (no objects, open grid, clear fog) and a task file for a
    // level.
    void WriteEmptyMap(int level) {
        const std::string folder = "data/maps/" + std::to_string(level);
        std::filesystem::create_directories(folder);
        // The size matters as well as the zeros: a map.bin of 3 zero bytes is reported as an error
        // in AShortMapIsReportedAndTheLoadGoesOn.
        ASSERT_TRUE(qvtest::WriteFile(folder + "/map.bin", std::string(Map::kEmptyMapBytes, '\0')));
        ASSERT_TRUE(qvtest::WriteFile(folder + "/task.ini", "[Main]\n"));
    }
    bool Called(const std::string &call) const {
        return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end();
    }
    // Loads the profile's current level at once and clears the record.
    void LoadLevel(int level) {
        Profile()->SetLevel(level, false);
        WriteEmptyMap(level);
        LoadLevelAtOnce();
        // A failed ASSERT leaves only this helper: the calling test runs on, with the record not
        // yet cleared.
        ASSERT_EQ(Shown(), "view " + std::to_string(level));
        g_calls.clear();
    }
    // Runs steps until the view asks for its end on its second update.
    void EndFromTheView(void (*end)(cRecordingScreen *)) {
        auto *view = static_cast<cRecordingScreen *>(apptest::FakeLevelView());
        ASSERT_NE(view, nullptr);
        view->onUpdate = end;
        // -25 + 75 is 50, which gives steps at 50, 25 and 0. The view asks for its end in the
        // second step, the change is applied after it, and the third step already runs on the new
        // screen.
        GetAppState().accumulator = -25.0f;
        RunAppSteps(75.0f);
    }
};

TEST_F(LevelFlowTest, StagedLoadRunsSetUpMapAndStartInOrder) {
    WriteEmptyMap(5);
    std::filesystem::create_directories("data/maps/5");
    ASSERT_TRUE(qvtest::WriteFile("data/maps/5/test.ini", "[main]\nGame_No_Time=1\n"));
    Profile()->SetLevel(5, false);
    const int stages = PrepareLevelLoad();
    EXPECT_EQ(stages, 3 + 8); // no objects: the grid, the links, the fog
    // The level's test.ini takes effect in PrepareLevelLoad, before the first stage is run.
    EXPECT_EQ(GetTestSwitch(Game_No_Time), 1) << "the level's own switches";
    std::vector<std::string> seen;
    // Goes two stages past the end on purpose: the expected list has no entry for 11 or 12, so
    // surplus calls must not set up or start anything again.
    for (int s = 0; s < stages + 2; ++s) {
        // Emptied before each stage, so that an entry gets the number of the stage that made it.
        g_calls.clear();
        LoadLevelStep(s);
        for (const std::string &c : g_calls) {
            seen.push_back(std::to_string(s) + ": " + c);
        }
    }
    // Stage 0 records nothing, 1 to 6 are the model's set-up stages 0 to 5, 7 to 9 go to the three
    // map parts and leave no record, and 10 starts the level. The start must come last, when the
    // map is complete.
    const std::vector<std::string> expected = {"1: setupLevel 5 stage 0", "2: setupLevel 5 stage 1",
                                               "3: setupLevel 5 stage 2", "4: setupLevel 5 stage 3",
                                               "5: setupLevel 5 stage 4", "6: setupLevel 5 stage 5",
                                               "10: start 5 mode 1"};
    EXPECT_EQ(seen, expected);
    EXPECT_NE(GetGameMap().GetRegistry(), nullptr);
    OnLevelLoaded();
    EXPECT_EQ(Shown(), "view 5");
    EXPECT_EQ(GetMusicLevel(), 5);
    EXPECT_EQ(ErrorLog().find("Content"), std::string::npos) << ErrorLog();
}

TEST_F(LevelFlowTest, AShortMapIsReportedAndTheLoadGoesOn) {
    // The file exists, so the level is not refused. Its content is too short, which is logged with
    // the file's path while the load carries on.
    ASSERT_TRUE(qvtest::WriteFile("data/maps/6/map.bin", std::string(3, '\0')));
    Profile()->SetLevel(6, false);
    LoadLevelAtOnce();
    EXPECT_NE(ErrorLog().find("\"data/maps/6/map.bin\""), std::string::npos) << ErrorLog();
    EXPECT_TRUE(Called("start 6 mode 1"));
    EXPECT_EQ(Shown(), "view 6");
}

// A level without its map or its task file is refused by both ways in: the
// reason goes to the error log, the global map comes back with the notice,
// nothing of the level is read or flagged, and the current level becomes the
// last level before it that the game holds.
TEST_F(LevelFlowTest, ALevelWithoutItsDataGoesBackToTheMapWithANotice) {
    struct sCase {
        const char *removed;
        bool atOnce;
    };
    const sCase cases[] = {{"map.bin", true}, {"task.ini", true}, {"map.bin", false}};
    for (const sCase &c : cases) {
        SCOPED_TRACE(std::string(c.removed) + (c.atOnce ? " at once" : " staged"));
        std::filesystem::remove(std::string("data/maps/6/") + c.removed);
        // With level 5 incomplete too, the way back from 6 has to pass over it and end at 4. If 5
        // were whole, a plain step back by one would pass the test as well.
        std::filesystem::remove("data/maps/5/map.bin");
        Profile()->SetLevel(6, false);
        g_calls.clear();
        if (c.atOnce) {
            LoadLevelAtOnce();
        } else {
            ShowLevelLoading();
        }
        EXPECT_NE(ErrorLog().find("level 6 cannot be played"), std::string::npos) << ErrorLog();
        EXPECT_EQ(Shown(), "global map");
        EXPECT_FALSE(Called("rules 6"));
        EXPECT_FALSE(Profile()->IsLevelStarted(6));
        EXPECT_EQ(Profile()->GetLevel(), 4);
        EXPECT_STREQ(TakeGlobalMapNotice(), kLevelMissingNotice);
        EXPECT_EQ(TakeGlobalMapNotice(), nullptr) << "the notice is shown once";
        // Both levels are made whole again, since the next case removes a different file and must
        // fail on that one alone.
        WriteEmptyMap(5);
        WriteEmptyMap(6);
    }
}

TEST_F(LevelFlowTest, LevelLoadingScreenFlagsTheLevelAndPicksItsHint) {
    Profile()->SetLevel(3, false);
    ShowLevelLoading();
    EXPECT_TRUE(Profile()->IsLevelStarted(3));
    EXPECT_TRUE(Called("rules 3"));
    // Level 3 has the fixed hint 3 (see LoadingHints), so the full name can be compared without
    // seeding Random.
    EXPECT_EQ(Shown(), "level loading 3 hint 3");
}

TEST_F(LevelFlowTest, WonLevelFromItsViewLoadsTheNextOneWithoutMenus) {
    SetTestSwitch(Game_No_Menu, 1);
    LoadLevel(5);
    EndFromTheView([](cRecordingScreen *self) {
        if (self->updates == 2) {
            // AdvanceLevel marks level 5 as won and moves the profile on to 6. OnLevelWon is
            // therefore given the number of the finished level, which the profile no longer holds
            // as its current one.
            AdvanceLevel();
            OnLevelWon(5);
            // Still alive: the level ends after this step.
            self->input.push_back("asked");
        }
    });
    EXPECT_TRUE(Profile()->IsLevelWon(5));
    EXPECT_EQ(Profile()->GetLevel(), 6);
    // The whole record is compared: the old level must be released before anything of level 6 is
    // set up, and no other recorded call may come between.
    const std::vector<std::string> expected = {"release 0",
                                               "rules 6",
                                               "setupLevel 6 stage 0",
                                               "setupLevel 6 stage 1",
                                               "setupLevel 6 stage 2",
                                               "setupLevel 6 stage 3",
                                               "setupLevel 6 stage 4",
                                               "setupLevel 6 stage 5",
                                               "start 6 mode 1"};
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(Shown(), "view 6");
}

TEST_F(LevelFlowTest, WonLostAndRestartGoToTheirScreens) {
    struct sCase {
        const char *what;
        int level;
        void (*end)(cRecordingScreen *);
        const char *release;
        const char *shown;
    };
    // The lambdas are stored as plain function pointers and cannot capture, so each win repeats
    // its level number. The release argument is 0 after a win and 1 after a loss or a restart.
    const sCase cases[] = {
        {"won", 5,
         [](cRecordingScreen *s) {
             if (s->updates == 2)
                 OnLevelWon(5);
         },
         "release 0", "global map"},
        {"won before comics", 10,
         [](cRecordingScreen *s) {
             if (s->updates == 2)
                 OnLevelWon(10);
         },
         "release 0", "comics 9"},
        {"lost", 5,
         [](cRecordingScreen *s) {
             if (s->updates == 2)
                 OnLevelLost();
         },
         "release 1", "global map"},
        {"restart", 5,
         [](cRecordingScreen *s) {
             if (s->updates == 2)
                 RestartLevel();
         },
         "release 1", "level loading 5 hint"},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.what);
        LoadLevel(c.level);
        EndFromTheView(c.end);
        EXPECT_TRUE(Called(c.release));
        // Tests only that the name begins with the text, because the loading screen's name ends in
        // a hint number that the restart case leaves open.
        EXPECT_EQ(Shown().rfind(c.shown, 0), 0u) << Shown();
        EXPECT_EQ(apptest::FakeLevelView(), nullptr);
        EXPECT_EQ(GetRunningLevel(), 0);
        if (std::string(c.shown) == "global map") {
            // Reaching the global map is not enough: its panel must be visible after the return
            // from a level.
            UIWnd *panel = GetRootWindow()->GetChild(0)->FindChild("GlobalMapInterface");
            ASSERT_NE(panel, nullptr);
            EXPECT_FALSE(panel->IsHidden());
        }
        if (std::string(c.what) == "restart") {
            // The view has to be told that it is being left before the level is released, so this
            // must be the first entry.
            EXPECT_EQ(g_calls.front(), "view leave");
        }
    }
}

TEST_F(LevelFlowTest, RestartWithoutMenusReloadsTheSameLevel) {
    SetTestSwitch(Game_No_Menu, 1);
    LoadLevel(8);
    EndFromTheView([](cRecordingScreen *s) {
        if (s->updates == 2) {
            RestartLevel();
        }
    });
    EXPECT_EQ(g_calls.front(), "view leave");
    // Nothing calls AdvanceLevel here, so the profile still holds 8 and the reload starts that
    // level again.
    EXPECT_TRUE(Called("start 8 mode 1"));
    EXPECT_EQ(Shown(), "view 8");
}

TEST_F(LevelFlowTest, LastLevelWonShowsTheFinalComicsAndOpensTheBonusLevel) {
    LoadLevel(43);
    AdvanceLevel();
    // Called outside a step, so the comics are on screen by the next line. AdvanceLevel stays on
    // 43 even with gold (see NextLevelAfterAWin), so the move to 44 comes from this call.
    OnLevelWon(43);
    EXPECT_EQ(Shown(), "comics 21");
    EXPECT_EQ(Profile()->GetLevel(), 44);
    EXPECT_GE(Profile()->GetLevelMax(), 44);
}

TEST_F(LevelFlowTest, LeavingWithoutALevelOnlyFreesWhatExists) {
    LeaveLevel(0);
    LeaveLevel(1);
    // The release is passed on with its argument even when no level runs, but there is no "view
    // leave", as there is no view, and no screen is opened.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"release 0", "release 1"}));
    EXPECT_EQ(GetRootWindow()->GetChildCount(), 0);
}

TEST_F(LevelFlowTest, NextLevelAfterAWin) {
    const struct {
        int won;
        bool gold; // levels won - 9 .. won played to gold
        int next;
    } cases[] = {
        {5, false, 6},  {10, false, 12}, {10, true, 11},  {21, false, 23},
        {21, true, 22}, {32, false, 34}, {32, true, 33},  {42, false, 43},
        {43, true, 43}, {44, false, 44}, {11, false, 12},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.won);
        // Starts each case with a fresh profile; gold kept from an earlier case could open a level
        // that this one expects to be skipped.
        cPlayerList::Instance().Clear();
        cPlayerProfile *profile = Profile();
        profile->SetLevel(c.won, true);
        // Ten levels count, the won one included. For 10 these are 1 to 10: all gold leads to 11,
        // otherwise 11 is skipped and 12 follows. Wins of 21 and 32 decide about 22 and 33 in the
        // same way. Without gold the condition fails at once and nothing is set.
        for (int l = c.won - 9; c.gold && l <= c.won; ++l) {
            profile->SetLevelGold(l, true);
        }
        AdvanceLevel();
        EXPECT_TRUE(profile->IsLevelWon(c.won));
        EXPECT_EQ(profile->GetLevel(), c.next);
    }
}

TEST_F(LevelFlowTest, ComicsPagesLeadOnToTheirNextScreen) {
    // Page 3 leads to page 4, and page 8 ends that run with the level loading. Skipping jumps to
    // the end of the run: from 3 to the level loading, from 10 to the global map, just where 12
    // leads. With toMap set, page 3 goes to the map instead.
    const struct {
        int page;
        bool toMap;
        bool skip;
        const char *shown;
    } cases[] = {
        {3, false, false, "comics 4"},     {8, false, false, "level loading"},
        {3, false, true, "level loading"}, {13, false, false, "level loading"},
        {9, false, false, "comics 10"},    {12, false, false, "global map"},
        {10, false, true, "global map"},   {25, false, false, "global map"},
        {30, false, false, "global map"},  {3, true, false, "global map"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.page);
        OnComicsPageDone(c.page, c.toMap, c.skip);
        EXPECT_EQ(Shown().rfind(c.shown, 0), 0u) << Shown();
    }
}

TEST_F(LevelFlowTest, PlayOpensTheComicsOnlyOnTheFirstLevel) {
    OnPlay();
    EXPECT_EQ(Shown(), "comics 1");
    // The same call on level 4 goes to the global map without any comics.
    Profile()->SetLevel(4, false);
    OnPlay();
    EXPECT_EQ(Shown(), "global map");
    EXPECT_TRUE(ShowComicsBeforeLevel(23));
    EXPECT_EQ(Shown(), "comics 16");
    // The result tells whether comics were opened: level 23 has them, level 24 has none.
    EXPECT_FALSE(ShowComicsBeforeLevel(24));
}

TEST_F(LevelFlowTest, LoadingHints) {
    const struct {
        int level;
        int hintsMax;
        int low;
        int high;
    } cases[] = {
        {1, 20, 1, 1},  {2, 20, 4, 4},   {3, 20, 3, 3}, {3, 0, 3, 3},  {4, 20, 2, 2},
        {7, 20, 5, 20}, {25, 20, 1, 20}, {5, 0, 0, 0},  {30, 3, 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << " of " << c.hintsMax);
        // Both starting values lie outside the expected hints, so the first draw replaces them.
        int low = 1000;
        int high = -1;
        Random::Init(3);
        // Enough draws to meet both ends of the widest range, 1 to 20: the chance of missing one
        // of them in 400 even draws is about one in a billion. The fixed seed makes the outcome
        // repeatable.
        for (int draw = 0; draw < 400; ++draw) {
            const int hint = ChooseLoadingHint(c.level, c.hintsMax);
            low = std::min(low, hint);
            high = std::max(high, hint);
        }
        EXPECT_EQ(low, c.low);
        EXPECT_EQ(high, c.high);
    }
    // The fixed hints draw nothing from the logic stream.
    Random::Init(9);
    const uint32_t state = Random::GetState(0);
    ChooseLoadingHint(2, 20);
    EXPECT_EQ(Random::GetState(0), state);
}

} // namespace
