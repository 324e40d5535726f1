// The whole program on the headless back end: start-up through the logos and
// the application loading to the main menu, the test-switch path straight
// into a level, and start-up on bad or missing data.

#include <algorithm>
#include <filesystem>

#include "engine/app/app_frame.h"
#include "engine/data/files.h"
#include "engine/data/settings.h"
#include "game/app/game_hooks.h"
#include "game/app/level_flow.h"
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
        Copy("data/fx/caustic.png", "data/fx/caustic.png");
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
    int Run(int frames, const std::string &seed = "--seed=42") {
        EXPECT_TRUE(qvtest::WriteFile("script.txt", ""));
        const std::string framesArg = "--frames=" + std::to_string(frames);
        std::vector<const char *> argv = {"waystone", "--backend=headless", "--script=script.txt",
                                          framesArg.c_str(), seed.c_str()};
        return RunWaystone(int(argv.size()), argv.data());
    }
    bool Called(const std::string &call) const {
        return std::find(g_calls.begin(), g_calls.end(), call) != g_calls.end();
    }
};

TEST_F(ProgramTest, StartUpReachesTheMainMenuThroughTheLoadingStages) {
    ASSERT_EQ(Run(40), 0);
    // 25 definitions: stages 0..12, the game data at 3 and 4.
    EXPECT_TRUE(Called("setupGame 0"));
    EXPECT_TRUE(Called("setupGame 1"));
    EXPECT_TRUE(Called("cursor and interface"));
    EXPECT_EQ(ErrorLog(), "");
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

} // namespace
