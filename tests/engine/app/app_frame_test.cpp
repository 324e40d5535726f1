// The application frame run for real on the headless back end: start-up,
// the message table as the game sees it, the debug words, activation,
// shutdown and the saved placement.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "engine/app/app_frame.h"
#include "engine/app/joystick.h"
#include "engine/data/data_limits.h"
#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/platform/headless_backend.h"
#include "engine/util/registry.h"
#include "tests/support/test_support.h"

namespace {

using Event = std::array<int, 3>;

struct sRecorder {
    std::vector<std::string> calls; // "start", "exit"
    std::vector<Event> events;
    int frames = 0;
    int inactiveFrames = 0;
    std::function<int()> onFrame;
    std::function<void()> onExit;
};
sRecorder g_rec;

} // namespace

void OnAppStart() {
    g_rec.calls.push_back("start");
}
int OnAppFrame() {
    ++g_rec.frames;
    if (gb_bActive == 0) {
        ++g_rec.inactiveFrames;
    }
    return g_rec.onFrame ? g_rec.onFrame() : 0;
}
void OnAppMessage(int code, int a, int b) {
    g_rec.events.push_back({code, a, b});
}
void OnAppExit() {
    g_rec.calls.push_back("exit");
    if (g_rec.onExit) {
        g_rec.onExit();
    }
}

namespace {

constexpr const char *kName = "Frame Test";

int Pos(int x, int y) {
    return static_cast<int>((uint32_t(x) & 0xFFFF) | (uint32_t(y) << 16));
}

std::string ProfileDir() {
    return std::string(std::getenv("XDG_DATA_HOME")) + "/" + kName;
}

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_rec = sRecorder{};
        std::error_code ec;
        std::filesystem::remove_all(ProfileDir(), ec);
        fileResetPaths();
        settingsResetPaths();
        iniUnloadAll();
        sysSetEngineHooks(sSysEngineHooks{});
        WriteGameIni("");
    }
    void TearDown() override {
        platShutdown();
        iniUnloadAll();
    }

    // "game.ini" with a window at (100, 50), 1024 x 768, and extra lines.
    void WriteGameIni(const std::string &extraMain, const std::string &extraSections = "") {
        ASSERT_TRUE(qvtest::WriteFile("game.ini", std::string("[main]\nname=") + kName +
                                                      "\nxs=1024\nys=768\nx=100\ny=50\n" +
                                                      extraMain + extraSections));
        iniUnloadAll();
    }

    // Runs the whole program on a script; returns its exit code.
    int Run(const std::string &script, std::vector<std::string> extra = {}) {
        EXPECT_TRUE(qvtest::WriteFile("script.txt", script));
        std::vector<std::string> args = {"waystone", "--backend=headless", "--script=script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char *> argv;
        for (const auto &a : args) {
            argv.push_back(a.c_str());
        }
        return sysRunProgram(static_cast<int>(argv.size()), argv.data());
    }

    // Starts the headless back end without running anything.
    void StartBackend(const std::string &script, std::vector<std::string> extra = {}) {
        ASSERT_TRUE(qvtest::WriteFile("script.txt", script));
        std::vector<std::string> args = {"waystone", "--backend=headless", "--script=script.txt"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<const char *> argv;
        for (const auto &a : args) {
            argv.push_back(a.c_str());
        }
        std::string error;
        ASSERT_EQ(platStart(static_cast<int>(argv.size()), argv.data(), &error), 1) << error;
    }

    CHeadlessBackend *Headless() { return dynamic_cast<CHeadlessBackend *>(platGetBackend()); }

    // The events without the pointer-over-client notices (0, 3, 1).
    std::vector<Event> WithoutHits() const {
        std::vector<Event> out;
        for (const Event &e : g_rec.events) {
            if (!(e[0] == 0 && e[1] == 3 && e[2] == 1)) {
                out.push_back(e);
            }
        }
        return out;
    }
};

TEST_F(FrameTest, KeysCharactersButtonsAndWheelReachTheGameAsTheTableSays) {
    ASSERT_EQ(Run("0f keydown A\n"
                  "0f keydown A 3\n"
                  "0f keyup A\n"
                  "0f text h\xC3\xA9\n"
                  "0f imechar 0x4E2D\n"
                  "0f key RETURN\n"
                  "1f click left 10 20\n"
                  "1f dblclick right 30 40\n"
                  "1f down middle 1 2\n"
                  "1f up middle 1 2\n"
                  "2f keydown SHIFT\n"
                  "2f down left 3 4\n"
                  "2f move 5 6\n"
                  "2f up left 5 6\n"
                  "2f keyup SHIFT\n"
                  "2f wheel -2 7 8\n"
                  "2f leave\n"),
              0);
    const int keyUp = static_cast<int>(0xC0000001u);
    const std::vector<Event> expected = {
        {256, 'A', 1},
        {256, 'A', static_cast<int>(0x40000003u)}, // previous state, repeat 3
        {257, 'A', keyUp},
        {258, 'h', 1},
        {258, 0xE9, 1},
        {258, 0x4E2D, 1}, // an IME character goes straight on
        {256, VK_RETURN, 1},
        {258, 13, 1}, // Return gives its character too
        {257, VK_RETURN, keyUp},
        {256, 1, Pos(10, 20)},
        {257, 1, Pos(10, 20)},
        {256, 2, Pos(30, 40)}, // a double click: press, release, double click, release
        {257, 2, Pos(30, 40)},
        {256, 2, Pos(30, 40)},
        {257, 2, Pos(30, 40)},
        {256, 4, Pos(1, 2)},
        {257, 4, Pos(1, 2)},
        {256, VK_SHIFT, 1},
        {256, 1, Pos(3, 4)},
        {512, int(MK_LBUTTON | MK_SHIFT), Pos(5, 6)}, // the exact button-state flags
        {257, 1, Pos(5, 6)},
        {257, VK_SHIFT, keyUp},
        {522, static_cast<int>(uint32_t(-240 & 0xFFFF) << 16), Pos(107, 58)}, // screen position
        {0, 3, 0}, // the pointer left the client area
    };
    EXPECT_EQ(WithoutHits(), expected);
    // Every mouse message over the client area came with a (0, 3, 1).
    int hits = 0;
    for (const Event &e : g_rec.events) {
        hits += (e == Event{0, 3, 1}) ? 1 : 0;
    }
    EXPECT_EQ(hits, 12);
    EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"start", "exit"}));
}

TEST_F(FrameTest, AScreenshotThatCannotBeWrittenFailsTheProgram) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run("", {"--screenshot=no-such-folder/end.png"}), 1);
    EXPECT_EQ(Run("1f screenshot no-such-folder/a.png\n"
                  "5f keydown A\n"),
              1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("cannot write the screenshot \"no-such-folder/end.png\""),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("line 1: cannot write the screenshot \"no-such-folder/a.png\""),
              std::string::npos)
        << errors;
    // The run ended at the failed screenshot: the key of a later frame never came.
    for (const Event &e : g_rec.events) {
        EXPECT_NE(e[0], 256) << "a key arrived after the failed screenshot";
    }
}

// What the registries still hold when they are emptied (pictures at exit)
// goes to the error log once the engine has started, a line each.
TEST_F(FrameTest, LeftoversOfTheRegistriesGoToTheErrorLog) {
    errLogReset();
    std::remove("gerr.log");
    g_rec.onExit = [] { registryReport("CBaseCounterManager: %s", "data/a.png"); };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(""), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    errLogReset();
    std::string log;
    ASSERT_TRUE(qvtest::ReadFile("gerr.log", &log));
    EXPECT_NE(log.find(" -> CBaseCounterManager: data/a.png\n"), std::string::npos) << log;
}

TEST_F(FrameTest, AltAloneGivesDownAndUpAndAltF4Closes) {
    ASSERT_EQ(Run("0f key ALT\n"
                  "1f keydown ALT\n"
                  "1f keydown F4\n"
                  "5f text never\n"),
              0);
    const int altDown = static_cast<int>(kKeyDataAlt | 1);
    const std::vector<Event> expected = {
        {256, VK_MENU, altDown},
        {257, VK_MENU, static_cast<int>(0xC0000001u)},
        {256, VK_MENU, altDown},
        {256, VK_F4, altDown}, // the game sees Alt+F4, then the window closes
    };
    EXPECT_EQ(g_rec.events, expected);
    EXPECT_EQ(g_rec.frames, 1); // closed before the second frame
}

TEST_F(FrameTest, DebugWordsRunTheirActionAndSwallowTheLastCharacter) {
    static int dumps = 0;
    static int reloads = 0;
    dumps = 0;
    reloads = 0;
    sSysEngineHooks hooks;
    hooks.grDBGOut = [] { ++dumps; };
    hooks.grKillFocus = [] { reloads += 10; };
    hooks.grRestore = [] { reloads += 1; };
    sysSetEngineHooks(hooks);
    StartBackend("0f text xUIBOUNDy\n"
                 "1f text grdbgout\n"
                 "1f text grreload\n"
                 "2f text uiedit\n"
                 "3f text showcursor\n");
    int bounds = -1;
    int edit = -1;
    g_rec.onFrame = [&] {
        if (g_rec.frames == 1) {
            bounds = sysGetWidgetBoundsFlag();
        }
        if (g_rec.frames == 3) {
            edit = sysGetWidgetEditFlag() * 10 + sysGetWidgetBoundsFlag();
        }
        return 0;
    };
    sysWinMain(nullptr, nullptr, "", 0);
    EXPECT_EQ(bounds, 1);
    EXPECT_EQ(edit, 10); // uiedit toggles the edit mode and the bounds mode
    EXPECT_EQ(dumps, 1);
    EXPECT_EQ(reloads, 11); // unload, then reload
    EXPECT_FALSE(Headless()->CursorVisible());
    std::u16string got;
    for (const Event &e : g_rec.events) {
        if (e[0] == 258) {
            got += static_cast<char16_t>(e[1]);
        }
    }
    EXPECT_EQ(got, u"xUIBOUNygrdbgougrreloauiedishowcurso");
}

TEST(FrameTypedWords, MatchOnlyTheTailWithoutCase) {
    for (int i = 0; i < 40; ++i) {
        sysPushTypedChar(0);
    }
    for (char c : std::string("abcdefghijklmnopqrstuvwxyz01234ShowCursor")) {
        sysPushTypedChar(c);
    }
    EXPECT_EQ(sysCheckTypedWord("showcursor"), 1);
    EXPECT_EQ(sysCheckTypedWord("SHOWCURSOR"), 1);
    EXPECT_EQ(sysCheckTypedWord("showcurso"), 0);
    EXPECT_EQ(sysCheckTypedWord(""), 0);
    EXPECT_EQ(sysCheckTypedWord(nullptr), 0);
    // The 31 characters kept are the last 31 typed.
    EXPECT_EQ(sysCheckTypedWord("uvwxyz01234ShowCursor"), 1);
    EXPECT_EQ(sysCheckTypedWord("ghijklmnopqrstuvwxyz01234ShowCu"), 0);
    EXPECT_EQ(sysCheckTypedWord("lmnopqrstuvwxyz01234ShowCursor"), 1);
    EXPECT_EQ(sysCheckTypedWord("klmnopqrstuvwxyz01234ShowCursor"), 1);  // 31 characters
    EXPECT_EQ(sysCheckTypedWord("jklmnopqrstuvwxyz01234ShowCursor"), 0); // 32: never
    sysPushTypedChar(0x100 + 'q');                                       // the low byte is kept
    EXPECT_EQ(sysCheckTypedWord("rq"), 1);
}

TEST_F(FrameTest, ActivationMinimisingAndRefusedSystemCommands) {
    ASSERT_EQ(Run("0f syscommand maximize\n"
                  "0f syscommand size\n"
                  "0f syscommand move\n"
                  "0f syscommand monitorpower\n"
                  "1f focus 0\n"
                  "2f focus 1\n"
                  "3f minimize\n"
                  "3f restore\n"),
              0);
    const std::vector<Event> expected = {
        {0, 4, 0},
        {0, 4, 1}, // focus lost and back
        {0, 4, 0},
        {0, 4, 1}, // minimised and restored: one notice each
    };
    EXPECT_EQ(g_rec.events, expected);
}

// Size and activation messages straight through the window procedure: the
// game hears of a change of state only, every deactivation ends the frame on
// the drawing device, and the sound layer follows every message.
TEST_F(FrameTest, ActivationNoticesOnlyOnAChangeAndEveryDeactivationEndsTheScene) {
    struct sMsg {
        uint32_t message;
        sysWParam wParam;
    };
    struct Case {
        const char *what;
        std::vector<sMsg> messages;
        std::vector<Event> notices;
        int endScenes;
    } cases[] = {
        {"restored while active", {{WM_SIZE, SIZE_RESTORED}}, {}, 0},
        {"maximised while active", {{WM_SIZE, SIZE_MAXIMIZED}}, {}, 0},
        {"minimised twice, hidden, restored",
         {{WM_SIZE, SIZE_MINIMIZED},
          {WM_SIZE, SIZE_MINIMIZED},
          {WM_SIZE, SIZE_MAXHIDE},
          {WM_SIZE, SIZE_RESTORED}},
         {{0, 4, 0}, {0, 4, 1}},
         0},
        {"activated while active", {{WM_ACTIVATEAPP, 2}, {WM_ACTIVATEAPP, 1}}, {}, 0},
        {"deactivated twice, then back",
         {{WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1}},
         {{0, 4, 0}, {0, 4, 1}},
         2},
        {"minimised, then deactivated",
         {{WM_SIZE, SIZE_MINIMIZED}, {WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1}},
         {{0, 4, 0}, {0, 4, 1}},
         1},
    };
    static int endScenes = 0;
    static std::vector<int> sound;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_rec = sRecorder{};
        endScenes = 0;
        sound.clear();
        sSysEngineHooks hooks;
        hooks.grEndScene = [] { ++endScenes; };
        hooks.sndOnActivate = [](int active) { sound.push_back(active); };
        sysSetEngineHooks(hooks);
        StartBackend("", {"--frames=2"});
        g_rec.onFrame = [&] {
            if (g_rec.frames == 1) {
                for (const sMsg &m : c.messages) {
                    sysWndProc(sysGetWindow(), m.message, m.wParam, 0);
                }
            }
            return 0;
        };
        sysWinMain(nullptr, nullptr, "", 0);
        EXPECT_EQ(g_rec.events, c.notices);
        EXPECT_EQ(endScenes, c.endScenes);
        std::vector<int> expectedSound;
        for (const sMsg &m : c.messages) {
            const bool on = m.message == WM_SIZE
                                ? !(m.wParam == SIZE_MINIMIZED || m.wParam == SIZE_MAXHIDE)
                                : (m.wParam == 1 || m.wParam == 2);
            expectedSound.push_back(on ? 1 : 0);
        }
        EXPECT_EQ(sound, expectedSound);
        platShutdown();
        std::error_code ec;
        std::filesystem::remove_all(ProfileDir(), ec);
    }
}

// The position saved at closing is the window's own at its destruction when
// windowed; in full screen the window sits at the screen's corner and the
// position read at start stays.
TEST_F(FrameTest, DestructionRecordsThePositionOnlyWhenWindowed) {
    struct Case {
        int fullScreen;
        int x, y;
    } cases[] = {{0, 300, 200}, {1, 100, 50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fullScreen);
        g_rec = sRecorder{};
        WriteGameIni("FullScreen=" + std::to_string(c.fullScreen) + "\n");
        StartBackend("3f close\n");
        g_rec.onFrame = [&] {
            if (g_rec.frames == 1) {
                // The player moved the window.
                Headless()->SetWindowPlacement(300, 200, 1024, 768, c.fullScreen != 0);
            }
            return 0;
        };
        ASSERT_EQ(sysWinMain(nullptr, nullptr, "", 0), 0);
        EXPECT_EQ(g_rec.frames, 3);
        int x = 0;
        int y = 0;
        sysGetWindowPlacement(&x, &y, nullptr, nullptr);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        platShutdown();
        std::string saved;
        ASSERT_TRUE(qvtest::ReadFile(ProfileDir() + "/profgame.ini", &saved));
        EXPECT_NE(saved.find("\nx=" + std::to_string(c.x) + "\r\n"), std::string::npos) << saved;
        EXPECT_NE(saved.find("\ny=" + std::to_string(c.y) + "\r\n"), std::string::npos) << saved;
        std::error_code ec;
        std::filesystem::remove_all(ProfileDir(), ec);
    }
}

// An IME character goes to the game as it is: it neither completes a debug
// word nor joins the typed text that a later character could complete.
TEST_F(FrameTest, ImeCharactersAreNoPartOfTheDebugWords) {
    StartBackend("0f text uiboun\n"
                 "0f imechar 0x64\n" // 'd' by IME
                 "1f text uibou\n"
                 "1f imechar 0x6E\n" // 'n' by IME
                 "1f text d\n");
    const int bounds = sysGetWidgetBoundsFlag();
    sysWinMain(nullptr, nullptr, "", 0);
    EXPECT_EQ(sysGetWidgetBoundsFlag(), bounds);
    std::string got;
    for (const Event &e : g_rec.events) {
        if (e[0] == 258) {
            got += static_cast<char>(e[1]);
        }
    }
    EXPECT_EQ(got, "uibound"
                   "uibound");
}

TEST_F(FrameTest, InactiveWindowRunsNoFramesUnlessAlwaysActive) {
    const std::string script = "2f minimize\n"
                               "1000ms restore\n";
    ASSERT_EQ(Run(script), 0);
    EXPECT_EQ(g_rec.inactiveFrames, 0);
    const int framesWaiting = g_rec.frames;

    g_rec = sRecorder{};
    WriteGameIni("AlwaysActive=1\n");
    ASSERT_EQ(Run(script), 0);
    // Minimised at 50 ms, restored at 1000 ms: one frame per 100 ms sleep.
    EXPECT_GE(g_rec.inactiveFrames, 9);
    EXPECT_LE(g_rec.inactiveFrames, 10);
    EXPECT_GT(g_rec.frames, framesWaiting);
}

// Under a file-size limit (ulimit -f) a save that does not fit fails and is
// logged; the process goes on and leaves no temporary file behind.
TEST_F(FrameTest, AFileSizeLimitFailsASaveButNeverEndsTheGame) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_DFL); // as a fresh process has it
        const char *argv[] = {"waystone", "--backend=headless"};
        std::string error;
        if (platStart(2, argv, &error) != 1 || sysInit(&OnAppMessage) != 0) {
            _exit(2);
        }
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(200, 'x');
        const int saved = iniSetGameString("main", "note", big.c_str(), 1);
        _exit(saved == 0 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(ProfileDir(), ec)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "left over: " << entry.path();
    }
}

TEST_F(FrameTest, CentresPositionsOutsideTheScreen) {
    struct Case {
        const char *lines;
        int x, y;
    } cases[] = {
        {"xs=1024\nys=768\nx=-1\ny=-1\n", 448, 156},      // (1920 - 1024) / 2, (1080 - 768) / 2
        {"xs=1024\nys=768\n", 0, 0},                      // missing keys are 0: the left edge
        {"xs=1024\nys=768\nx=1920\ny=1079\n", 448, 1079}, // at the screen width: centred
        {"xs=1024\nys=768\nx=1919\ny=1080\n", 1919, 156},
        {"xs=2000\nys=768\nx=-5\n", -40, 0}, // wider than the screen
        // Odd negative differences round toward zero: -81 / 2 = -40, -1 / 2 = 0.
        {"xs=2001\nys=1081\nx=-1\ny=-1\n", -40, 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(
            qvtest::WriteFile("game.ini", std::string("[main]\nname=") + kName + "\n" + c.lines));
        iniUnloadAll();
        fileResetPaths();
        settingsResetPaths();
        StartBackend("", {"--screen=1920x1080"});
        ASSERT_EQ(sysInit(&OnAppMessage), 0);
        int x = 0;
        int y = 0;
        sysGetWindowPlacement(&x, &y, nullptr, nullptr);
        EXPECT_EQ(x, c.x) << c.lines;
        EXPECT_EQ(y, c.y) << c.lines;
        sysDone();
        platShutdown();
        std::error_code ec;
        std::filesystem::remove_all(ProfileDir(), ec);
    }
}

// Placement numbers from the settings files are bounded before any
// arithmetic: a value outside is logged with its file and key and clamped.
TEST_F(FrameTest, PlacementOutsideItsRangeIsLoggedAndClamped) {
    struct Case {
        const char *profgame; // [main] lines of "profgame.ini"
        int x, y, xs, ys;
        const char *logged; // a key named in "gerr.log", or "" for none
    } cases[] = {
        // (1920 - 0) / 2 and (1080 - 768) / 2: no overflow at the centring.
        {"xs=-2147483648\nx=-1\ny=-1\n", 960, 156, 0, 768, "\"xs\" = -2147483648"},
        {"ys=2147483647\nx=-1\ny=-1\n", 448, (1080 - kWindowSizeMax) / 2, 1024, kWindowSizeMax,
         "\"ys\" = 2147483647"},
        // Digits beyond the int range do not wrap into a small size.
        {"xs=4294968320\n", 100, 50, kWindowSizeMax, 768, "\"xs\" = 4294968320"},
        {"x=-99999\n", 448, 50, 1024, 768, "\"x\" = -99999"}, // then centred
        {"xs=800\nx=30\n", 30, 50, 800, 768, ""},
    };
    for (const Case &c : cases) {
        std::error_code ec;
        std::filesystem::remove_all(ProfileDir(), ec);
        std::filesystem::create_directories(ProfileDir(), ec);
        ASSERT_TRUE(qvtest::WriteFile(ProfileDir() + "/profgame.ini",
                                      std::string("[main]\n") + c.profgame));
        WriteGameIni("");
        fileResetPaths();
        settingsResetPaths();
        errLogReset();
        std::remove("gerr.log");
        StartBackend("", {"--screen=1920x1080"});
        ASSERT_EQ(sysInit(&OnAppMessage), 0);
        std::array<int, 4> placement{};
        sysGetWindowPlacement(&placement[0], &placement[1], &placement[2], &placement[3]);
        EXPECT_EQ(placement, (std::array<int, 4>{c.x, c.y, c.xs, c.ys})) << c.profgame;
        std::string log;
        qvtest::ReadFile("gerr.log", &log);
        if (c.logged[0] != 0) {
            EXPECT_NE(log.find("profgame.ini\" [main] " + std::string(c.logged)), std::string::npos)
                << log;
        } else {
            EXPECT_EQ(log.find("is outside"), std::string::npos) << log;
        }
        sysDone();
        platShutdown();
    }
}

TEST_F(FrameTest, ClosingSavesThePlacementAndTheNextStartReadsItBack) {
    static std::vector<std::string> order;
    order.clear();
    sSysEngineHooks hooks;
    hooks.sndIsInited = [] {
        order.push_back("snd?");
        return 1;
    };
    hooks.grIsInited = [] {
        order.push_back("gr?");
        return 1;
    };
    sysSetEngineHooks(hooks);
    StartBackend("3f close\n9f text never\n");
    // The game's exit comes first: the window is gone, nothing saved yet.
    g_rec.onExit = [] {
        order.push_back(sysGetWindow() == nullptr ? "exit" : "exit with window");
        order.push_back(access((ProfileDir() + "/profgame.ini").c_str(), F_OK) == 0 ? "saved"
                                                                                    : "unsaved");
    };
    ASSERT_EQ(sysWinMain(nullptr, nullptr, "", 0), 0);
    EXPECT_EQ(g_rec.frames, 3);
    EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"start", "exit"}));
    EXPECT_EQ(order, (std::vector<std::string>{"exit", "unsaved", "snd?", "gr?"}));
    EXPECT_EQ(Headless()->MessageBoxes(),
              (std::vector<std::string>{
                  "Program must deinited sound with sndDone(): Program inited sound with sndInit()",
                  "Program must deinited graphics with grDone(): Program inited graphics with "
                  "grInit()"}));
    platShutdown();

    std::string saved;
    ASSERT_TRUE(qvtest::ReadFile(ProfileDir() + "/profgame.ini", &saved));
    for (const char *line : {"FullScreen=0", "x=100", "y=50", "xs=1024", "ys=768"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line << " in " << saved;
    }

    // A later start: "profgame.ini" overrides "game.ini" for the placement.
    iniSetGameInt("main", "x", 321, 1);
    iniSetGameInt("main", "xs", 800, 1);
    iniUnloadAll();
    sysSetEngineHooks(sSysEngineHooks{});
    StartBackend("");
    ASSERT_EQ(sysInit(&OnAppMessage), 0);
    int x = 0;
    int y = 0;
    int xs = 0;
    int ys = 0;
    sysGetWindowPlacement(&x, &y, &xs, &ys);
    EXPECT_EQ(x, 321);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(xs, 800);
    EXPECT_EQ(ys, 768);
    sysDone();
}

TEST_F(FrameTest, SystemCursorShowsOverTheFrameOnlyWhenTheGameHidIt) {
    // The game hides the cursor at its first frame and shows it itself at
    // its sixth; the pointer goes to the window frame and back twice.
    StartBackend("2f leave\n"
                 "3f move 5 5\n"
                 "6f leave\n"
                 "7f move 6 6\n",
                 {"--frames=9"});
    std::string seen;
    g_rec.onFrame = [&] {
        seen += Headless()->CursorVisible() ? 'V' : '-';
        if (g_rec.frames == 1) {
            sysShowCursor(0);
        }
        if (g_rec.frames == 6) {
            sysShowCursor(1);
        }
        return 0;
    };
    sysWinMain(nullptr, nullptr, "", 0);
    // Over the frame the cursor shows, over the client area it hides again;
    // one the game showed stays when the pointer comes back.
    EXPECT_EQ(seen, "V-V---VVV");
}

TEST_F(FrameTest, FrameHookAskingToCloseEndsTheLoop) {
    StartBackend("", {"--frames=100"});
    g_rec.onFrame = [] { return g_rec.frames == 4 ? 1 : 0; };
    ASSERT_EQ(sysWinMain(nullptr, nullptr, "", 0), 0);
    EXPECT_EQ(g_rec.frames, 4);
    EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"start", "exit"}));
}

TEST_F(FrameTest, WithoutWindowNameTheHooksRunButNoFrames) {
    ASSERT_TRUE(qvtest::WriteFile("game.ini", "[main]\nxs=1024\n"));
    ASSERT_EQ(Run("0f text abc\n"), 0);
    EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"start", "exit"}));
    EXPECT_EQ(g_rec.frames, 0);
    EXPECT_TRUE(g_rec.events.empty());
}

TEST_F(FrameTest, MalformedScriptIsRefusedBeforeAnythingRuns) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run("0f text ok\n\n# fine\n3f jump 1 2\n"), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 4"), std::string::npos) << err;
    EXPECT_TRUE(g_rec.calls.empty());
}

TEST_F(FrameTest, SecondCopyRaisesTheFirstAndEndsQuietly) {
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        // The first copy: runs frames in real time until its window has
        // been minimised and restored, or gives up after a minute at the
        // least (a busy machine may take long to start the second copy).
        g_rec.onFrame = [] {
            usleep(2000);
            const std::vector<Event> raised = {{0, 4, 0}, {0, 4, 1}};
            return (g_rec.events == raised || g_rec.frames > 30000) ? 1 : 0;
        };
        Run("", {"--frames=100000"});
        const bool raised = g_rec.events == std::vector<Event>{{0, 4, 0}, {0, 4, 1}};
        _exit(raised ? 0 : 1);
    }
    // Wait until the first copy holds the lock and listens.
    const std::string pipe = ProfileDir() + "/" + kName + ".raise";
    for (int i = 0; i < 6000 && access(pipe.c_str(), F_OK) != 0; ++i) {
        usleep(10000);
    }
    EXPECT_EQ(Run("0f text abc\n"), 0);
    EXPECT_TRUE(g_rec.calls.empty()); // the second copy ran no hook
    int status = -1;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first copy was not raised";
}

TEST_F(FrameTest, JoystickArrivesAsKeys) {
    ASSERT_EQ(Run("0f joy axes 32768 32768\n"
                  "1f joy button 3 down\n"
                  "2f joy button 3 up\n"
                  "3f joy axes 0 32768\n"     // full left
                  "4f joy axes 65535 32768\n" // to full right in one poll
                  "5f joy fail\n"             // a failed read keeps the last reading
                  "6f joy axes 32798 32766\n" // x neutral, y just below the centre
                  "7f joy axes 32799 32798\n"),
              0);
    const std::vector<Event> expected = {
        {256, 14, 15}, {257, 14, 15}, // button 3
        {256, 59, 15},                // left
        {257, 59, 0},  {256, 58, 15}, // left released, right pressed
        {257, 58, 0},  {256, 60, 15}, // x back to neutral, y negative
        {256, 58, 15}, {257, 60, 0},  // 32799 is right; 32798 neutral
    };
    EXPECT_EQ(g_rec.events, expected);
}

TEST_F(FrameTest, SimulatedTouchesForTheMouseAndForDigitFingers) {
    WriteGameIni("", "[engine]\nSimulateMultitouch=1\n");
    ASSERT_EQ(Run("0f down left 10 10\n"
                  "0f down left 11 11\n" // a second press begins no second touch
                  "0f move 12 12\n"
                  "0f up left 13 13\n"
                  "0f move 14 14\n"),
              0);
    std::vector<Event> touches;
    for (const Event &e : g_rec.events) {
        if (e[0] >= 769) {
            touches.push_back(e);
        }
    }
    EXPECT_EQ(touches, (std::vector<Event>{
                           {769, 1, Pos(10, 10)}, {770, 1, Pos(12, 12)}, {771, 1, Pos(13, 13)}}));

    g_rec = sRecorder{};
    WriteGameIni("", "[engine]\nSimulateMultitouch=2\n");
    ASSERT_EQ(Run("0f down left 1 1\n" // no digit held: nothing
                  "0f up left 1 1\n"
                  "0f keydown 1\n"
                  "0f keydown 2\n"
                  "0f down left 5 6\n"
                  "0f move 7 8\n"
                  "0f keyup 2\n"
                  "0f up left 9 9\n" // ends the touch of 1 only
                  "0f keydown 2\n"
                  "0f up left 9 9\n"),
              0);
    touches.clear();
    for (const Event &e : g_rec.events) {
        if (e[0] >= 769) {
            touches.push_back(e);
        }
    }
    EXPECT_EQ(touches, (std::vector<Event>{{769, 1, Pos(5, 6)},
                                           {769, 2, Pos(5, 6)},
                                           {770, 1, Pos(7, 8)},
                                           {770, 2, Pos(7, 8)},
                                           {771, 1, Pos(9, 9)},
                                           {771, 2, Pos(9, 9)}}));
}

// A double click is a button event only: the touch it would begin again
// after the first click's touch ended never starts.
TEST_F(FrameTest, DoubleClickBeginsNoTouch) {
    WriteGameIni("", "[engine]\nSimulateMultitouch=1\n");
    ASSERT_EQ(Run("0f dblclick left 10 20\n"), 0);
    std::vector<Event> touches;
    int presses = 0;
    for (const Event &e : g_rec.events) {
        if (e[0] >= 769) {
            touches.push_back(e);
        }
        presses += (e == Event{256, 1, Pos(10, 20)}) ? 1 : 0;
    }
    EXPECT_EQ(touches, (std::vector<Event>{{769, 1, Pos(10, 20)}, {771, 1, Pos(10, 20)}}));
    EXPECT_EQ(presses, 2); // the press and the double click
}

TEST_F(FrameTest, LetterboxedMousePositionsAreLogical) {
    // 1024 x 768 shown on 1920 x 1080: offset x 240, scale 1.40625.
    sSysEngineHooks hooks;
    hooks.grScreenToLogicalX = [](int x) {
        return static_cast<int>(std::lround(static_cast<float>(x - 240) / 1.40625f));
    };
    hooks.grScreenToLogicalY = [](int y) {
        return static_cast<int>(std::lround(static_cast<float>(y) / 1.40625f));
    };
    sysSetEngineHooks(hooks);
    WriteGameIni("", "[engine]\nSimulateMultitouch=1\n");
    ASSERT_EQ(Run("0f click left 100 500\n"
                  "0f click left 1060 540\n"
                  "0f move -7 -7\n"),
              0);
    std::vector<Event> presses;
    for (const Event &e : g_rec.events) {
        if (e[0] == 256 || e[0] == 512 || e[0] >= 769) {
            presses.push_back(e);
        }
    }
    // (100 - 240) / 1.40625 = -99.6: 0 for the mouse, -100 for the touch;
    // y is never clamped.
    EXPECT_EQ(presses, (std::vector<Event>{{769, 1, Pos(-100, 356)},
                                           {256, 1, Pos(0, 356)},
                                           {771, 1, Pos(-100, 356)},
                                           {769, 2, Pos(583, 384)},
                                           {256, 1, Pos(583, 384)},
                                           {771, 2, Pos(583, 384)},
                                           {512, 0, Pos(0, -5)}}));
}

TEST_F(FrameTest, TimerFollowsTheVirtualClock) {
    StartBackend("", {"--frames=4", "--frame-ms=40"});
    std::vector<float> frameTimes;
    float total = 0;
    g_rec.onFrame = [&] {
        frameTimes.push_back(sysGetFrameTime());
        total = sysGetTime();
        return 0;
    };
    sysWinMain(nullptr, nullptr, "", 0);
    EXPECT_EQ(frameTimes, (std::vector<float>{0, 40, 40, 40}));
    EXPECT_EQ(total, 120.0f);
}

TEST_F(FrameTest, ScriptedRunsRepeatEventForEvent) {
    const std::string script = "0f text hello\n"
                               "10ms click left 1 2\n"
                               "2f joy axes 0 0\n"
                               "60ms focus 0\n"
                               "200ms focus 1\n"
                               "7f wheel 3 4 5\n";
    ASSERT_EQ(Run(script), 0);
    const sRecorder first = g_rec;
    g_rec = sRecorder{};
    ASSERT_EQ(Run(script), 0);
    EXPECT_EQ(g_rec.events, first.events);
    EXPECT_EQ(g_rec.frames, first.frames);
    EXPECT_FALSE(first.events.empty());
}

} // namespace
