#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/game_log.h"
#include "game/core/test_switches.h"
#include "game/level/level_context.h"
#include "game/level/level_model.h"
#include "game/level/level_setup.h"
#include "game/level/level_view.h"
#include "game/level/resources.h"
#include "game/players/player_profile.h"
#include "tests/game/level/level_model_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using leveltest::Fakes;
using leveltest::WriteLevelFile;

int Kind(const char *name) {
    return FindResourceKind(&GetResourceKinds(), name);
}

TEST(LevelSetupPaths, TestLevelsKeepSoundsUnderTheGameData) {
    EXPECT_STREQ(GetLevelMapPath(5, true), "data/maps/5/map.bin");
    EXPECT_STREQ(GetLevelMapPath(105, false), "dataTest/maps/105/map.ini");
    EXPECT_STREQ(GetLevelTestIniPath(105), "dataTest/maps/105/test.ini");
    EXPECT_STREQ(GetLevelTaskPath(99), "data/maps/99/task.ini");
    EXPECT_STREQ(GetLevelTaskPath(100), "dataTest/maps/100/task.ini");
    EXPECT_STREQ(GetLevelBalancePath(105), "dataTest/maps/105/balance.ini");
    EXPECT_STREQ(GetLevelSoundsPath(105), "data/maps/105/sounds.ini");
}

// The game data and a level's parts built through the set-up itself, on a
// level folder of its own.
class LevelSetup : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        g_eventDispatcher = nullptr;
        Fakes() = leveltest::sFakeParts();
        Game::SetLevelHooks(leveltest::FakeHooks());
        WriteLevelFile("data/scores.ini", "[Main]\nTask_Completed=1000\nBuilding_Repaired=20\n");
        WriteLevelFile("data/maps/3/balance.ini", "[Main]\ntBonusTime3=1000\niWorkersSkin=1\n"
                                                  "[Resources]\nWorker=2\nWood=7\nWater=3\nFur=4\n"
                                                  "[ResourceHarvest]\nWood=1\nStone=1\n");
        SetupGame(1);
    }
    void TearDown() override {
        leveltest::TearDownLevel(registry);
        LevelTest::TearDown();
    }
    void Setup(int level, int lastStage = 5) {
        LoadLevelRules(level);
        for (int stage = 0; stage <= lastStage; ++stage) {
            SetupLevel(level, stage, nullptr);
        }
    }
};

TEST_F(LevelSetup, StartingResourcesAndHarvestFlags) {
    struct sCase {
        bool manyResources;
        const char *kind;
        int count;
        int enabled;
    };
    const sCase cases[] = {
        {false, "Wood", 7, 1},  {false, "Water", 3, 0},  {false, "Stone", 0, 1},
        {false, "Fur", 4, 0},   {false, "Honey", 0, 0},  {false, "Worker", 0, 1},
        {true, "Wood", 500, 1}, {true, "Water", 500, 1}, {true, "Honey", 500, 1},
        {true, "Fur", 4, 0},
    };
    for (bool many : {false, true}) {
        SetTestSwitch(Game_Many_Resources, many ? 1 : 0);
        Setup(3, 1);
        sResourceStore *store = Map::GetPlayerStore();
        ASSERT_NE(store, nullptr);
        for (const sCase &c : cases) {
            if (c.manyResources == many) {
                EXPECT_EQ(store->Count(Kind(c.kind)), c.count) << c.kind << " many " << many;
                EXPECT_EQ(store->Enabled(Kind(c.kind)), c.enabled) << c.kind << " many " << many;
            }
        }
        ReleaseLevel(1);
    }
}

TEST_F(LevelSetup, ModelObservesOnlyFromTheSubscriptionStage) {
    Setup(3, 4);
    ASSERT_NE(Game::GetGameModel(), nullptr);
    EXPECT_EQ(g_eventDispatcher->GetObserverList(18).Count(), 0);
    SetupLevel(3, 5, nullptr);
    EXPECT_EQ(g_eventDispatcher->GetObserverList(18).Count(), 1);
    // The model hears that all tasks are done before the view does.
    const tObserverList &done = g_eventDispatcher->GetObserverList(6);
    ASSERT_EQ(done.Count(), 4); // model, all-tasks controller, sounds, view
    EXPECT_EQ(done[0], static_cast<Game::cObserver *>(Game::GetGameModel()));
    EXPECT_EQ(done[3], static_cast<Game::cObserver *>(Game::GetGameView()));
}

TEST_F(LevelSetup, RepeatedLevelsLeaveNothingBehind) {
    for (int round = 0; round < 3; ++round) {
        Setup(3);
        StartLevel(3, 1);
        Game::cGameModel *model = Game::GetGameModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetLevelNumber(), 3);
        EXPECT_EQ(Map::GetLevelNumber(), 3);
        EXPECT_EQ(GetLoadedWorkerSkin(), 1);
        EXPECT_EQ(model->GetLevelTimer().value, 1299); // 1000 x 1.3
        model->DoAction(sGameAction{kActionBeginPlay});
        for (int i = 0; i < 10; ++i) {
            model->Tick(25);
        }
        ReleaseLevel(round % 2);
        EXPECT_EQ(Game::GetGameModel(), nullptr);
        EXPECT_EQ(Map::GetPlayerStore(), nullptr);
        EXPECT_EQ(g_eventDispatcher, nullptr);
        EXPECT_EQ(Map::GetLevelNumber(), 0);
    }
}

TEST_F(LevelSetup, MissingLevelFilesGiveAContentErrorAndALevelThatEnds) {
    Setup(4); // no folder at all
    StartLevel(4, 0);
    Game::cGameModel *model = Game::GetGameModel();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(leveltest::ErrorLogText().find("data/maps/4/balance.ini\" is missing"),
              std::string::npos);
    model->DoAction(sGameAction{kActionBeginPlay});
    // A level time of 0: the main time is over at the first tick, the bonus
    // time at the second.
    EXPECT_EQ(model->Tick(25), kTickGoOn);
    EXPECT_EQ(model->GetPhase(), 1);
    EXPECT_EQ(model->Tick(25), kTickOver);
    EXPECT_EQ(model->GetState(), kLevelTimeOver);
}

// A headless level from its folder, logged with the playback switch: the
// same input gives the same log, and the log is the one recorded here.
// A headless level from its folder, played through its view, logged with
// the playback switch: the same input gives the same log, and the log is the
// one recorded here.
class LevelHeadlessRun : public LevelSetup {
protected:
    std::vector<std::string> Run(bool win) {
        SetTestSwitch(Game_Log_On_Playback, 1);
        OpenLog("run.log");
        EnableLog();
        Game::sViewHooks h;
        h.showLevelUp = [] { WriteLog("[View] level up"); };
        h.showStatistics = [](int level, int, const char *, const sLevelStatistics &r,
                              cPlayerProfile *) {
            WriteLog("[View] statistics of level %d, won %d", level, r.won);
        };
        Game::SetViewHooks(h);
        Setup(3);
        UIWnd interfaceWnd;
        Game::GetGameView()->SetInterface(&interfaceWnd);
        StartLevel(3, 0);
        Game::cGameView *view = Game::GetGameView();
        for (int step = 0; step < 1000 && !view->IsStatisticsShown(); ++step) {
            if (step == 4) {
                view->OnKeyDown(65, 0); // the first key starts the clock
            }
            if (win && step == 10) {
                view->SendAction(sGameAction{kActionCheat});
            }
            view->Update(25);
        }
        ReleaseLevel(win ? 0 : 1);
        Game::SetViewHooks(Game::sViewHooks());
        return leveltest::ReadLogLines("run.log");
    }
};

TEST_F(LevelHeadlessRun, LostAndWonLevelsGiveTheirGoldenLogs) {
    // Starting resources (Wood, Water, Fur) post events 108 and 109 before
    // anything observes; the two starting workers find no barn on this map,
    // yet the workers controller draws from the logic stream. Then the level
    // start, the first key, the main time (1000 ms) and the bonus time
    // (333 ms) with its warning, or the tasks' end sequence (5000 ms) and the
    // ending (5000 ms).
    const std::vector<std::string> start = {"[Event] 108",       "[Event] 109", "[Event] 108",
                                            "[Event] 109",       "[Event] 108", "[Event] 109",
                                            "[Random - get ]:0", "[Event] 1"};
    std::vector<std::string> lost = start;
    lost.insert(lost.end(), {"[Action]:100 - action 1", "[Event] 107", "[Event] 8", "[Event] 7",
                             "[Event] 10", "[Event] 9", "[View] statistics of level 3, won 0"});
    std::vector<std::string> won = start;
    won.insert(won.end(),
               {"[Action]:100 - action 1", "[Event] 107", "[Action]:250 - action 8", "[Event] 6",
                "[Event] 10", "[View] level up", "[View] statistics of level 3, won 1"});
    EXPECT_EQ(Run(false), lost);
    EXPECT_EQ(Run(true), won);
    EXPECT_EQ(Run(false), lost);
}

} // namespace
