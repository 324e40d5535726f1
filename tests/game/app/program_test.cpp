// The whole program on the headless back end: start-up through the logos and
// the application loading to the main menu, the test-switch path straight
// into a level, and start-up on bad or missing data.

#include <algorithm>
#include <filesystem>

#include "engine/app/app_frame.h"
#include "engine/data/files.h"
#include "engine/data/settings.h"
#include "game/app/game_hooks.h"
#include "game/app/game_parts.h"
#include "game/app/level_flow.h"
#include "game/core/game_log.h"
#include "game/level/level_parts.h"
#include "game/level/level_view.h"
#include "game/level/map_compiler.h"
#include "game/level/map_loader.h"
#include "game/objects/effects/flying_message.h"
#include "tests/game/app/app_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using apptest::cRecordingScreen;
using apptest::g_calls;

constexpr const char *kBom = "\xEF\xBB\xBF";

class ProgramTest : public apptest::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        fileResetPaths();
        settingsResetPaths();
        sAppSeams seams = apptest::RecordingSeams();
        // The start-up's own screens: logos and loading as the game has them.
        seams.createLogo = nullptr;
        seams.createAppLoading = nullptr;
        seams.createMainMenu = nullptr;
        SetAppSeams(seams);
        std::filesystem::create_directories("data/logo");
        Write("game.ini", "[main]\nname=Waystone Test\nxs=1024\nys=768\n");
        Write("data/logo/logo.ini", "");
        Write("data/menu/applicationLoading.ini", "[Main]\n");
        Write("data/menu/UIMainMenu.ini", "[Main]\n");
        Write("data/fonts/fonts.ini", "[FlyingFont]\nname=data/fonts/flying.png\nfont=2\n");
        Write("data/snd/sounds.ini", "[main]\nmaxvolume=1\n");
        Write("data/snd/music.ini", "[main]\nmaxvolume=1\n");
        WriteAnimationTable(25);
        // Pictures and a font from the content build.
        std::filesystem::create_directories("data/interface");
        std::filesystem::create_directories("data/fx");
        Copy("data/fonts/bold22.png", "data/fonts/flying.png");
        Copy("data/fonts/bold22.fh", "data/fonts/flying.fh");
        Copy("data/interface/board_outborder.jpg", "data/interface/board_outborder.jpg");
        // The effects that the map's loading reads, with their particle sheet.
        std::filesystem::copy(qvtest::BinaryPath("game/data/fx"), "data/fx",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::filesystem::create_directories("res");
        Copy("res/icon101.png", "res/icon101.png");
        for (const char *map : {"data/maps/50", "data/maps/51"}) {
            std::filesystem::create_directories(map);
            ASSERT_TRUE(qvtest::WriteFile(std::string(map) + "/map.bin",
                                          std::string(Map::kEmptyMapBytes, '\0')));
        }
    }
    void Copy(const std::string &built, const std::string &to) {
        std::string bytes;
        ASSERT_TRUE(qvtest::ReadFile(qvtest::BinaryPath("game/" + built), &bytes)) << built;
        ASSERT_TRUE(qvtest::WriteFile(to, bytes));
    }
    void Write(const std::string &path, const std::string &text) {
        ASSERT_TRUE(qvtest::WriteFile(path, kBom + text));
    }
    int Run(int frames, const std::string &seed = "--seed=42", const std::string &script = "") {
        EXPECT_TRUE(qvtest::WriteFile("script.txt", script));
        const std::string framesArg = "--frames=" + std::to_string(frames);
        std::vector<const char *> argv = {"waystone", "--backend=headless", "--script=script.txt",
                                          framesArg.c_str(), seed.c_str()};
        return RunWaystone(int(argv.size()), argv.data());
    }
    bool Called(const std::string &call) const {
        return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end();
    }
};

// The error-log lines of a run that are not about parts the game has not
// built yet (the in-level icons, the medals' layout of the interface), nor
// the engine's notices of ini files that do not exist (a first start has no
// profile yet) and of pictures still held when the drawing device closes.
std::vector<std::string> UnexpectedErrors(const std::string &log) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = log.substr(start, end - start);
        if (line.find(" -> ") == std::string::npos || line.find("is not built yet") != line.npos ||
            line.find("-> Achievements: ") != line.npos ||
            line.find("-> Cannot load ini from file (") != line.npos ||
            line.find("-> CBaseCounterManager: ") != line.npos) {
            continue;
        }
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ProgramTest, StartUpReachesTheMainMenuThroughTheLoadingStages) {
    testing::internal::CaptureStdout();
    const int result = Run(40);
    // The engine's diagnostics go to the error log, a line each, never to
    // the standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(result, 0);
    const std::string log = ErrorLog();
    EXPECT_NE(log.find(" -> Cannot load ini from file (data/test.ini)\n"), std::string::npos)
        << log;
    for (size_t at = log.find(" -> "); at != std::string::npos; at = log.find(" -> ", at + 4)) {
        EXPECT_LT(log.find('\n', at), log.find(" -> ", at + 4)) << "two messages on one line";
    }
    // 25 definitions: stages 0..12, the game data at 3 and 4.
    EXPECT_TRUE(Called("setupGame 0"));
    EXPECT_TRUE(Called("setupGame 1"));
    EXPECT_TRUE(Called("cursor and interface"));
    EXPECT_EQ(UnexpectedErrors(ErrorLog()), std::vector<std::string>());
}

TEST_F(ProgramTest, TheFlyingMessagesGetTheFlyingFontForTheRun) {
    sAppSeams seams = AppSeams();
    // Looked at while the game runs: at the last loading stage.
    seams.createGameCursorAndInterface = [] {
        g_calls.push_back(Fx::GetFlyingFont() != nullptr ? "font" : "no font");
    };
    SetAppSeams(seams);
    ASSERT_EQ(Run(40), 0);
    EXPECT_TRUE(Called("font"));
    EXPECT_EQ(Fx::GetFlyingFont(), nullptr); // released at exit
}

TEST_F(ProgramTest, StartUpOnBadDataReportsAndGoesOn) {
    struct sCase {
        const char *what;
        void (*spoil)(ProgramTest *);
        const char *message;
    };
    const sCase cases[] = {
        {"no animation table", [](ProgramTest *) { std::remove("data/animations.bin"); },
         "Animation table \"data/animations.bin\" is missing"},
        {"table count lies", [](ProgramTest *t) { t->WriteAnimationTable(3, 5000); },
         "5000 records cannot be in"},
        {"missing font", [](ProgramTest *) { std::remove("data/fonts/flying.png"); },
         "data/fonts/flying.png"},
        {"missing menu layout", [](ProgramTest *) { std::remove("data/menu/UIMainMenu.ini"); },
         "the screen layout \"data/menu/UIMainMenu.ini\" is missing"},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.what);
        apptest::ResetGameState();
        SetUp();
        c.spoil(this);
        ASSERT_EQ(Run(40), 0);
        EXPECT_TRUE(Called("cursor and interface"));
        EXPECT_NE(ErrorLog().find(c.message), std::string::npos) << ErrorLog();
    }
}

TEST_F(ProgramTest, FrameRateAndProfilerDrawForManyFramesWithoutTheProfilerFont) {
    Write("data/test.ini", "[main]\nGame_Show_Fps=1\nGame_Profile=1\n");
    ASSERT_EQ(Run(150), 0);
    // The engine reports the name in lower case.
    const std::string log = ErrorLog();
    size_t reports = 0;
    for (size_t at = log.find("shop_font.tga"); at != std::string::npos;
         at = log.find("shop_font.tga", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 1u) << log;
}

TEST_F(ProgramTest, TestSwitchesOpenStraightIntoTheTestLevelAndItsWinLoadsTheNext) {
    Write("data/test.ini", "[main]\nGame_No_Menu=1\nGame_Test_Level=3\nGame_Log_On_Playback=1\n");
    for (const char *level : {"data/maps/3", "data/maps/4"}) {
        std::filesystem::create_directories(level);
        ASSERT_TRUE(qvtest::WriteFile(std::string(level) + "/map.bin",
                                      std::string(Map::kEmptyMapBytes, '\0')));
        Write(std::string(level) + "/task.ini", "[Main]\n");
    }
    sAppSeams seams = apptest::RecordingSeams();
    // The fake level wins on its third step, as a view does when its end
    // sequence is over.
    seams.startLevel = [](int level, int mode) {
        g_calls.push_back("start " + std::to_string(level) + " mode " + std::to_string(mode));
        auto *view = static_cast<cRecordingScreen *>(apptest::FakeLevelView());
        view->onUpdate = [](cRecordingScreen *self) {
            if (self->updates == 3 && GetRunningLevel() == 3) {
                AdvanceLevel();
                OnLevelWon(3);
            }
        };
    };
    SetAppSeams(seams);
    ASSERT_EQ(Run(10), 0);
    EXPECT_FALSE(Called("show logo"));
    EXPECT_FALSE(Called("show main menu"));
    EXPECT_TRUE(Called("start 3 mode 1"));
    EXPECT_TRUE(Called("release 0"));
    EXPECT_TRUE(Called("start 4 mode 1"));
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("log.txt", &log));
    EXPECT_EQ(log.rfind("[Random]:Init 42\n", 0), 0u) << log;
}

// A level of its own played through the whole program: the real level model,
// a compiled map with a barn, one worker and a tree, and a task to bring its
// wood home. The interface and its statistics window are other parts of the
// game; a bare window and a logging hook stand in for them.
class ProgramLevelTest : public ProgramTest {
protected:
    static constexpr const char *kLevelFolder = "dataTest/maps/100";
    void SetUp() override {
        ProgramTest::SetUp();
        // Each run starts without players: a won test level is in the profile.
        fileInitPaths();
        char profiles[512];
        fileGetProfileDir(profiles, int(sizeof(profiles)));
        fileResetPaths();
        ASSERT_NE(std::string(profiles).find("qvtest"), std::string::npos) << profiles;
        std::filesystem::remove_all(profiles);
        SetAppSeams(sAppSeams()); // the game's own screens and level model
        // The level's content from the game folder: animations, sprites,
        // workers, buildings, bonuses, scores and texts.
        for (const char *folder : {"data/anim", "data/art", "data/person", "data/buildings",
                                   "data/bonus", "data/obstacles", "data/artefacts", "data/hint",
                                   "data/tips", "data/snd", "data/interface"}) {
            CopyFolder(folder);
        }
        for (const char *file : {"data/animations.bin", "data/scores.ini", "data/translation.ini",
                                 "data/fonts/small14.png", "data/fonts/small14.fh"}) {
            Copy(file, file);
        }
        Write("data/menu/globalMap.ini", "[Main]\n");
        InstallGameParts(); // the building classes the map compiler writes
        std::filesystem::create_directories(kLevelFolder);
        Write(std::string(kLevelFolder) + "/map.ini", kMap);
        Map::sMapTail tail;
        tail.SetEmpty();
        Map::tMapError error;
        ASSERT_EQ(Map::CompileMapSource((std::string(kLevelFolder) + "/map.ini").c_str(), tail,
                                        (std::string(kLevelFolder) + "/map.bin").c_str(), error),
                  2)
            << error.c_str();
        Write(std::string(kLevelFolder) + "/task.ini",
              "[CollectWood]\ntype=collectResource\norder=1\nresource=Wood\nresourceValue=3\n");
        Write("data/test.ini",
              "[main]\nGame_No_Menu=1\nGame_Test_Level=100\nGame_Log_On_Playback=1\n");
        Game::sLevelHooks level = Game::LevelHooks();
        level.getInterface = [] { return &Interface(); };
        Game::SetLevelHooks(level);
        Game::sViewHooks view = Game::ViewHooks();
        view.showStatistics = [](int n, int, const char *, const sLevelStatistics &result,
                                 cPlayerProfile *) {
            WriteLog("[View] statistics of level %d, won %d, tasks %d", n, result.won,
                     result.taskScore);
        };
        Game::SetViewHooks(view);
    }
    static UIWnd &Interface() {
        static UIWnd window;
        return window;
    }
    void CopyFolder(const std::string &folder) {
        std::error_code ec;
        std::filesystem::copy(qvtest::BinaryPath("game/" + folder), folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing,
                              ec);
    }
    void WriteBalance(int levelTime) {
        Write(std::string(kLevelFolder) + "/balance.ini",
              "[Main]\ntBonusTime3=" + std::to_string(levelTime) +
                  "\niWorkersSkin=0\nbIsFog=0\nbIsDark=0\n"
                  "[Resources]\nWorker=1\n[ResourceHarvest]\nWood=1\n");
    }
    // The game log of a run, line by line.
    std::vector<std::string> PlayLog(int frames, const std::string &script,
                                     const std::string &seed = "--seed=42") {
        EXPECT_EQ(Run(frames, seed, script), 0);
        return qvtest::ReadLines("log.txt");
    }
    static bool Has(const std::vector<std::string> &lines, const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    static constexpr const char *kMap = "[Barn1]\ntype=building\nsubType=barn\nx=220\ny=290\n"
                                        "boundY=-10\nboundXS=90\nboundYS=80\nsupportsAmount=1\n"
                                        "supportX=0\nsupportY=85\nworkerX=0\nworkerY=85\n"
                                        "[Wood1]\ntype=bonus\nsubType=resource\nx=520\ny=330\n"
                                        "boundY=-20\nboundXS=40\nboundYS=60\nsupportsAmount=1\n"
                                        "supportX=0\nsupportY=70\nresource=Wood\n"
                                        "resourceValue=3\nPerson_Get_Resource_Time=2000\n";
};

size_t CountOf(const std::vector<std::string> &lines, const std::string &line) {
    return size_t(std::count(lines.begin(), lines.end(), line));
}

TEST_F(ProgramLevelTest, AWorkerBringsTheWoodHomeTheLevelIsWonAndPlaysAgain) {
    WriteBalance(90000);
    // The first key starts the clock; then the tree is clicked.
    const std::string script = "20f key A\n40f click left 520 320\n";
    const std::vector<std::string> log = PlayLog(1600, script);
    EXPECT_TRUE(Has(log, "[Random]:Init 42"));
    EXPECT_TRUE(Has(log, "[Action]:1000 - action 2")); // the click on the tree
    EXPECT_TRUE(Has(log, "ObjectCreated. id:5 type:fx subtype:flyingMessage")); // "+3"
    // The task completes (2), the level is won (6) and the statistics follow.
    const auto at = [&](const std::string &line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    EXPECT_LT(at("[Event] 2"), at("[Event] 6"));
    EXPECT_LT(at("[Event] 6"), at("[View] statistics of level 100, won 1, tasks 460"));
    ASSERT_LT(size_t(at("[View] statistics of level 100, won 1, tasks 460")), log.size());
    // Without menus a won level loads again at once.
    EXPECT_EQ(CountOf(log, "ObjectCreated. id:1 type:building subtype:barn"), 2u);
    EXPECT_EQ(UnexpectedErrors(ErrorLog()), std::vector<std::string>());

    // The same seed and input give the same log, line for line.
    apptest::ResetGameState();
    SetUp();
    WriteBalance(90000);
    EXPECT_EQ(PlayLog(1600, script), log);
}

TEST_F(ProgramLevelTest, WithoutAClickTheTimeRunsOutAndTheLevelIsLost) {
    WriteBalance(2000);
    const std::vector<std::string> log = PlayLog(400, "20f key A\n");
    EXPECT_TRUE(Has(log, "[View] statistics of level 100, won 0, tasks 0"));
    EXPECT_FALSE(Has(log, "[Event] 6"));
    // A lost level goes to the global map: it is not loaded again.
    EXPECT_EQ(CountOf(log, "ObjectCreated. id:1 type:building subtype:barn"), 1u);
    EXPECT_EQ(UnexpectedErrors(ErrorLog()), std::vector<std::string>());
}

} // namespace
