// The game's cursor in a running level of the built game, headless: the
// pointer picture follows the scripted mouse moves in the screenshots, the
// system cursor stays hidden while the game draws its own, and once the
// player turns the game cursor off (as the options menu does) no pointer is
// drawn and the system cursor shows instead. Also the interface's start
// text over a level that waits for the first key.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "game/app/app_seams.h"
#include "game/app/game_hooks.h"
#include "game/level/level_parts.h"
#include "game/players/player_list.h"
#include "game/players/player_profile.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/story_windows.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The picture's tip, the point that clicks, is 7 pixels in from its left edge.
constexpr int kTipX = 7;
constexpr int kOffX = 700; // the move after which the player turns the cursor off
constexpr int kOffY = 500;

struct sPicture {
    std::vector<uint32_t> argb;
    int w = 0;
    int h = 0;
};

sPicture Read(const std::string &path) {
    sPicture p;
    EXPECT_TRUE(drawReadPng(path.c_str(), &p.argb, &p.w, &p.h, nullptr)) << path;
    return p;
}

// The share of the cursor's opaque pixels that the screen shows, each
// channel within 8, with the pointer's tip at (x, y).
double CursorShare(const sPicture &screen, const sPicture &cursor, int x, int y) {
    int opaque = 0;
    int shown = 0;
    for (int cy = 0; cy < cursor.h; ++cy) {
        for (int cx = 0; cx < cursor.w; ++cx) {
            const uint32_t c = cursor.argb[size_t(cy * cursor.w + cx)];
            const int sx = x - kTipX + cx;
            const int sy = y + cy;
            if ((c >> 24) != 0xFF || sx < 0 || sy < 0 || sx >= screen.w || sy >= screen.h) {
                continue;
            }
            ++opaque;
            const uint32_t s = screen.argb[size_t(sy * screen.w + sx)];
            bool same = true;
            for (int shift : {0, 8, 16}) {
                same = same && std::abs(int((c >> shift) & 0xFF) - int((s >> shift) & 0xFF)) <= 8;
            }
            shown += same ? 1 : 0;
        }
    }
    return opaque == 0 ? 0.0 : double(shown) / opaque;
}

void (*g_setPos)(int, int) = nullptr;
void (*g_draw)() = nullptr;
bool g_turnedOff = false;
struct sDrawn {
    int x, y;
    bool systemCursor;
};
std::vector<sDrawn> g_drawn;

// The player turns the game cursor off when the mouse reaches the marked spot.
void WatchSetPos(int x, int y) {
    g_setPos(x, y);
    if (x == kOffX && y == kOffY && !g_turnedOff) {
        g_turnedOff = true;
        cPlayerList::Instance().GetCurrentProfile()->SetCursor(0);
    }
}

// After every drawing of the cursor: where it is and whether the system
// cursor shows.
void WatchDraw() {
    g_draw();
    auto *headless = dynamic_cast<CHeadlessBackend *>(platGetBackend());
    sPoint at{};
    if (headless != nullptr && Interface::GetGameCursorPos(&at)) {
        g_drawn.push_back({at.x, at.y, headless->CursorVisible()});
    }
}

// The built game in the test's folder, straight into level 1 with the input
// script, and the program's windows installed.
void PrepareLevel(const char *script, int level = 1) {
    const fs::path built = qvtest::BinaryPath("game");
    ASSERT_TRUE(fs::is_directory(built)) << built << " is missing: build the content first";
    fs::copy(built, ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(qvtest::WriteFile(
        "data/test.ini",
        "\xEF\xBB\xBF[main]\nGame_No_Menu=1\nGame_Test_Level=" + std::to_string(level) + "\n"));
    ASSERT_TRUE(qvtest::WriteFile("input.script", script));
    InstallMenuScreens();
    InstallStoryWindows();
    InstallOverlays();
    Interface::InstallLevelInterface();
}

TEST(GameCursorPlayed, FollowsTheMouseInALevelAndYieldsToTheSystemCursorWhenTurnedOff) {
    ASSERT_NO_FATAL_FAILURE(PrepareLevel("10f move 300 300\n"
                                         "30f screenshot at-300-300.png\n"
                                         "31f move 600 420\n"
                                         "40f screenshot at-600-420.png\n"
                                         "41f move 700 500\n"
                                         "50f screenshot off.png\n"));
    sAppSeams seams = AppSeams();
    g_setPos = seams.setGameCursorPos;
    g_draw = seams.drawGameCursor;
    ASSERT_TRUE(g_setPos != nullptr && g_draw != nullptr);
    seams.setGameCursorPos = WatchSetPos;
    seams.drawGameCursor = WatchDraw;
    SetAppSeams(seams);

    const char *argv[] = {"waystone", "--backend=headless", "--seed=1", "--script=input.script"};
    ASSERT_EQ(RunWaystone(4, argv), 0);

    const sPicture cursor = Read("data/art/interface/cursor.png");
    ASSERT_GT(cursor.w, 0);
    const sPicture first = Read("at-300-300.png");
    const sPicture second = Read("at-600-420.png");
    const sPicture off = Read("off.png");
    ASSERT_EQ(first.w, 1024);
    EXPECT_GT(CursorShare(first, cursor, 300, 300), 0.95);
    EXPECT_LT(CursorShare(first, cursor, 600, 420), 0.5);
    EXPECT_GT(CursorShare(second, cursor, 600, 420), 0.95);
    EXPECT_LT(CursorShare(second, cursor, 300, 300), 0.5) << "the pointer stayed behind";
    EXPECT_LT(CursorShare(off, cursor, kOffX, kOffY), 0.5) << "drawn though turned off";
    EXPECT_LT(CursorShare(off, cursor, 600, 420), 0.5);

    // While the game draws its pointer the system cursor is hidden; once the
    // player turned it off, the system cursor shows on every frame.
    ASSERT_TRUE(g_turnedOff);
    int drawnOwn = 0;
    int drawnOff = 0;
    bool pastTheSpot = false;
    for (const sDrawn &d : g_drawn) {
        pastTheSpot = pastTheSpot || (d.x == kOffX && d.y == kOffY);
        if (pastTheSpot) {
            EXPECT_TRUE(d.systemCursor) << "at " << d.x << "," << d.y;
            ++drawnOff;
        } else if (d.x == 300 || d.x == 600) {
            EXPECT_FALSE(d.systemCursor) << "at " << d.x << "," << d.y;
            ++drawnOwn;
        }
    }
    EXPECT_GE(drawnOwn, 20);
    EXPECT_GE(drawnOff, 5);
}

// Level 2's workers come out of the barn at once and wait at its door: the
// start text shows over the waiting level and goes with the first key.
std::vector<bool> g_messageShown; // one entry a frame, while a level runs

void WatchMessage() {
    g_draw();
    const Interface::UIInterface *root = Interface::GetInterface();
    const UIWnd *message = root != nullptr ? root->FindChild("Message") : nullptr;
    if (message != nullptr && Game::GetGameModel() != nullptr) {
        g_messageShown.push_back(!message->IsHidden());
    }
}

TEST(StartTextPlayed, ShowsWhileTheLevelWaitsForTheFirstKeyAndGoesWithIt) {
    ASSERT_NO_FATAL_FAILURE(PrepareLevel("100f key SPACE\n130f move 10 10\n", 2));
    sAppSeams seams = AppSeams();
    g_draw = seams.drawGameCursor;
    ASSERT_TRUE(g_draw != nullptr);
    seams.drawGameCursor = WatchMessage;
    SetAppSeams(seams);

    const char *argv[] = {"waystone", "--backend=headless", "--seed=1", "--script=input.script"};
    ASSERT_EQ(RunWaystone(4, argv), 0);

    // Shown from the level's first frames until the key, hidden from then on.
    ASSERT_GT(g_messageShown.size(), 40u);
    size_t firstHidden = g_messageShown.size();
    for (size_t i = 0; i < g_messageShown.size(); ++i) {
        if (!g_messageShown[i] && i > 0 && g_messageShown[i - 1]) {
            firstHidden = i;
        }
    }
    ASSERT_LT(firstHidden, g_messageShown.size()) << "the start text never showed";
    EXPECT_TRUE(g_messageShown[0]) << "not shown at the level's start";
    for (size_t i = 0; i < g_messageShown.size(); ++i) {
        EXPECT_EQ(g_messageShown[i], i < firstHidden) << "frame " << i;
    }
    EXPECT_GE(g_messageShown.size() - firstHidden, 20u) << "hidden only at the run's end";
}

} // namespace
