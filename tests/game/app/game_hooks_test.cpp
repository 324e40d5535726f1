// The fixed 25 ms steps, screen switches and actions applied after the step
// or input event that asked for them, the input routing and the safe form of
// OpenLink.

#include <cmath>
#include <limits>

#include "engine/platform/sys_codes.h"
#include "game/app/game_hooks.h"
#include "game/app/game_sound.h"
#include "game/core/game_clock.h"
#include "game/core/widgets/game_root.h"
#include "tests/game/app/app_fixtures.h"

namespace {

using apptest::cRecordingScreen;
using apptest::g_calls;

class GameHooksTest : public apptest::AppTest {
protected:
    cRecordingScreen *ShowRecording(const char *name) {
        MakeRoot();
        auto *screen = new cRecordingScreen(name);
        SwitchRootScreen(screen, 0);
        return screen;
    }
};

TEST_F(GameHooksTest, StepsFollowTheAccumulatorAndItsCap) {
    struct sCase {
        float accumulator;
        float dt;
        int steps;
        float after;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const sCase cases[] = {
        {0.0f, 0.0f, 1, -25.0f},     // the first frame runs one step
        {-25.0f, 49.0f, 1, -1.0f},   // 24 >= 0
        {-25.0f, 24.0f, 0, -1.0f},   // not yet
        {0.0f, 1000.0f, 13, -25.0f}, // capped at 300
        {-25.0f, 1000.0f, 12, -25.0f},
        {-1.0f, 300.0f, 12, -1.0f},
        // A stall of 300 to 600 ms releases no more than the cap.
        {-25.0f, 301.0f, 12, -25.0f},
        {-25.0f, 450.0f, 12, -25.0f},
        {-25.0f, 599.0f, 12, -25.0f},
        {-25.0f, 600.0f, 12, -25.0f},
        {0.0f, 450.0f, 13, -25.0f},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.accumulator << " + " << c.dt);
        cRecordingScreen *screen = ShowRecording("screen");
        Game::SetGameClock(0);
        GetAppState().accumulator = c.accumulator;
        EXPECT_EQ(RunAppSteps(c.dt), c.steps);
        EXPECT_EQ(GetAppState().accumulator, c.after);
        EXPECT_EQ(screen->updates, c.steps);
        EXPECT_EQ(Game::GetGameClock(), 25 * c.steps);
    }
    // A frame time that is not a number ends the loop at once.
    GetAppState().accumulator = 0.0f;
    EXPECT_EQ(RunAppSteps(nan), 0);
    EXPECT_TRUE(std::isnan(GetAppState().accumulator));
}

TEST_F(GameHooksTest, AScreenSwitchAskedForInAStepIsAppliedAfterIt) {
    cRecordingScreen *first = ShowRecording("first");
    first->onUpdate = [](cRecordingScreen *self) {
        if (self->updates == 2) {
            RunAppAction(
                [](int) {
                    g_calls.push_back("action sees " +
                                      std::string(GetRootWindow()->GetChild(0)->name));
                },
                0);
            SwitchRootScreen(new cRecordingScreen("second"), 0);
            // The screen is still alive: the switch waits for the step's end.
            self->input.push_back("after switch");
        }
    };
    GetAppState().accumulator = -25.0f;
    EXPECT_EQ(RunAppSteps(75.0f), 3);
    EXPECT_EQ(Shown(), "second");
    // The action ran after the screen's update, before the switch.
    EXPECT_EQ(g_calls, std::vector<std::string>{"action sees first"});
    auto *second = static_cast<cRecordingScreen *>(GetRootWindow()->GetChild(0));
    EXPECT_EQ(second->updates, 1);
}

TEST_F(GameHooksTest, AStepThatEndsTheGameOnlyDrainsTheRestOfTheFrame) {
    cRecordingScreen *screen = ShowRecording("screen");
    screen->onUpdate = [](cRecordingScreen *) { SwitchRootScreen(nullptr, 1); };
    EXPECT_EQ(RunAppSteps(100.0f), 5);
    EXPECT_EQ(GetRootWindow(), nullptr);
    EXPECT_EQ(Game::GetGameClock(), 25);
    EXPECT_EQ(GetAppState().accumulator, -25.0f);
}

// The cursor position the input hook hands on.
int g_cursorX = -1;
int g_cursorY = -1;

TEST_F(GameHooksTest, InputReachesTheScreenAsTheTableSays) {
    sAppSeams seams = apptest::RecordingSeams();
    seams.hasGameCursor = [] { return true; };
    seams.setGameCursorPos = [](int x, int y) {
        g_cursorX = x;
        g_cursorY = y;
    };
    SetAppSeams(seams);
    cRecordingScreen *screen = ShowRecording("screen");
    const int alt = 1 << 29;
    HandleAppMessage(WM_KEYDOWN, VK_RETURN, alt | 1); // Alt+Enter: the switch only
    EXPECT_TRUE(GetAppState().pendingScreenSwitch);
    HandleAppMessage(WM_KEYUP, VK_RETURN, alt | 1);
    HandleAppMessage(WM_KEYDOWN, VK_RETURN, 1);
    const int indexBefore = GetMusicPlaylist().index;
    HandleAppMessage(WM_KEYDOWN, 0x77, 1); // F8: the screen, then the next track
    EXPECT_EQ(GetMusicPlaylist().index, (indexBefore + 1) % 4);
    HandleAppMessage(WM_MOUSEMOVE, 0, int(uint32_t(1100) | uint32_t(700) << 16));
    HandleAppMessage(522, 120 << 16, 0); // the wheel is not passed on
    const std::vector<std::string> expected = {"up 13 536870913", "down 13 1", "down 119 1",
                                               "move 1100 700"};
    EXPECT_EQ(screen->input, expected);
    EXPECT_EQ(g_cursorX, 1024);
    EXPECT_EQ(g_cursorY, 700);
}

TEST_F(GameHooksTest, OpenLinkTakesOnlyWebAddresses) {
    const struct {
        const char *text;
        bool opened;
    } cases[] = {
        {"https://example.org/waystone", true},
        {"http://example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.org/a b", false},  // one argument, no blanks
        {"https://example.org/\nrm", false}, // nor control characters
        {"--help https://example.org", false},
        {"data/menu/promo.html", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsOpenableLink(c.text), c.opened) << (c.text ? c.text : "(null)");
    }
    OpenLink("file:///etc/passwd");
    EXPECT_NE(ErrorLog().find("\"file:///etc/passwd\" is not an http or https address"),
              std::string::npos);
}

} // namespace
