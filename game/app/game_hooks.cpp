/*
 * Drives the running game from the frame's start, frame, message and exit hooks. Each frame turns
 * real time into fixed 25 ms steps for the root window and then draws once; input goes to the same
 * root window. Steps and messages run inside a cAppEventScope, which holds back app actions and
 * screen switches until the outermost scope ends, so a window is not replaced while its own
 * handler runs. The pictures, fonts and counters shared by the hooks live in one sAppState.
 * RunWaystone installs the game's parts before it enters the frame.
 */
#include "game/app/game_hooks.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/app/app_frame.h"
#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graph_font.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/platform.h"
#include "engine/platform/sys_codes.h"
#include "engine/sound/music.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_device.h"
#include "engine/ui/ui_wnd.h"
#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "game/app/app_flow.h"
#include "game/app/app_seams.h"
#include "game/app/game_parts.h"
#include "game/app/game_sound.h"
#include "game/app/level_flow.h"
#include "game/core/game_clock.h"
#include "game/core/game_log.h"
#include "game/core/profiler.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"

extern char **environ;

namespace {

constexpr const char *kBorderPicture = "data/interface/board_outborder.jpg";
constexpr int kIconResource = 101; // the program's own icon
constexpr const char *kProfilerFont = "data/fonts/shop_Font.tga";
constexpr int kKeyF8 = 0x77;
constexpr int kAltHeldBit = 1 << 29;

sAppState g_app;

struct sAppAction {
    void (*action)(int) = nullptr;
    int argument = 0;
};
// Actions waiting for the outermost scope to end, in the order they were asked for.
gArray<sAppAction> g_actions;
// Number of open cAppEventScope objects; 0 means that an action can run at once.
int g_eventDepth = 0;
// Openers started by OpenLink that have not been waited for.
gArray<pid_t> g_openers;

// Collects openers that have ended without waiting for the others. waitpid gives 0 while a child
// still runs; its process id or -1 takes the entry off the list, so a child that can no longer be
// waited for does not stay there. The loop runs backwards because a removal shifts the later
// entries.
void ReapOpeners() {
    for (int i = g_openers.Count() - 1; i >= 0; --i) {
        if (waitpid(g_openers[i], nullptr, WNOHANG) != 0) {
            g_openers.RemoveAt(i);
        }
    }
}

// The profiler table drawn with the engine's primitives and the table's font.
class cProfilerScreenPainter : public cProfilerPainter {
public:
    // The font is borrowed and may be null, in which case the boxes are drawn without text.
    explicit cProfilerScreenPainter(CGraphFont *font) : m_font(font) {}
    void FillRect(int x0, int y0, int x1, int y1, sColor color) override {
        grFillRect(float(x0), float(y0), float(x1), float(y1), color.argb);
    }
    void Text(int x, int y, const char *text) override {
        if (m_font != nullptr) {
            grDrawTextUtf8(m_font, x, y, text, 0, -1, -1);
        }
    }

private:
    CGraphFont *m_font;
};

// One fixed step of the root window and the game cursor.
void RunOneStep(UIWnd *root) {
    // Opened before the update and closed after the cursor's step, so the root stays in place for
    // the whole step even when its update asks for another screen.
    cAppEventScope scope;
    // The clock moves first, so code in the root's update already reads the time of this step.
    Game::AdvanceGameClock(kAppStepMs);
    root->Update(kAppStepMs);
    const sAppSeams &seams = AppSeams();
    if (seams.hasGameCursor()) {
        seams.updateGameCursor();
    }
}

} // namespace

sAppState &GetAppState() {
    return g_app;
}

cAppEventScope::cAppEventScope() {
    ++g_eventDepth;
}

cAppEventScope::~cAppEventScope() {
    // Only the outermost scope runs the queue. The depth is still 1 meanwhile, so RunAppAction
    // keeps queuing. The member m_switches is destroyed after this body, which is why the screen
    // switches come after the actions.
    if (g_eventDepth == 1) {
        // Actions queued by an action run in the same pass, still inside
        // the scope, so that their screen switches wait for the end too.
        for (int i = 0; i < g_actions.Count(); ++i) {
            // Copied out because the action may queue another one, and growing the array can move
            // its elements.
            const sAppAction action = g_actions[i];
            action.action(action.argument);
        }
        g_actions.Clear();
    }
    --g_eventDepth;
}

void RunAppAction(void (*action)(int), int argument) {
    if (action == nullptr) {
        return;
    }
    if (g_eventDepth == 0) {
        action(argument);
        return;
    }
    sAppAction queued;
    queued.action = action;
    queued.argument = argument;
    g_actions.PushBack(queued);
}

// The accumulator may end a frame as low as -25, which is time already run in advance. From 0, a
// frame of 16 ms runs one step and leaves -9; the next gives 7, one step and -18; the third gives
// -2 and no step. A stall of 1000 ms is cut to 300 and runs 13 steps from 0, so a long pause does
// not cause a long catch-up.
int RunAppSteps(float dt) {
    if (dt > kAppMaxFrameMs) {
        dt = kAppMaxFrameMs;
    }
    g_app.accumulator = g_app.accumulator + dt;
    int steps = 0;
    while (g_app.accumulator >= 0.0f) {
        // Asked for again at every step, since the previous step may have changed the root.
        // Without a root the time is still used up and the step counted, so the loop ends.
        if (UIWnd *root = GetRootWindow()) {
            RunOneStep(root);
        }
        g_app.accumulator = g_app.accumulator - float(kAppStepMs);
        ++steps;
    }
    return steps;
}

void DrawFps() {
    if (GetTestSwitch(Game_Show_Fps) == 0) {
        return;
    }
    // The rate is refreshed once the counter has reached 101, not on each frame. With 1683 ms
    // since the last refresh, 101 * 1000 / 1683 shows 60.
    if (g_app.frameCounter <= 100) {
        ++g_app.frameCounter;
    } else {
        const int now = int(sysGetTime());
        // No time has passed on a stalled clock: the count waits for the next frame.
        if (now != g_app.lastFpsTime) {
            g_app.fps = g_app.frameCounter * 1000 / (now - g_app.lastFpsTime);
            g_app.lastFpsTime = now;
            g_app.frameCounter = 0;
        }
    }
    char text[32];
    strFormat(text, sizeof(text), "fps=%d", g_app.fps);
    grFillRect(40, 0, 110, 40, 0xFFFFFFFFu);
    grDBGText(45, 10, text, 0xFF000000u);
}

void DrawAppFrame() {
    // The mode changes here, before grBeginScene, so that graphics are not set up again in the
    // middle of a scene or an input handler. The XOR turns 0 into 1 and 1 into 0.
    if (g_app.pendingScreenSwitch) {
        grInit(1024, 768, 32, sysIsFullScreen() ^ 1, -1, nullptr);
        g_app.pendingScreenSwitch = false;
    }
    grBeginScene();
    if (UIWnd *root = GetRootWindow()) {
        root->Draw();
    }
    DrawFps();
    if (GetTestSwitch(Game_Profile) != 0) {
        if (!g_app.profilerFontTried) {
            g_app.profilerFont = grLoadFont(kProfilerFont);
            g_app.profilerFontTried = true;
        }
        cProfiler *profiler = cProfiler::Instance();
        if (profiler->GetRoot() != nullptr) {
            cProfilerScreenPainter painter(g_app.profilerFont);
            sPoint point{100, 100};
            profiler->DrawNode(profiler->GetRoot(), &point, &painter);
        }
    }
    const sAppSeams &seams = AppSeams();
    // Drawn after the root and the debug output, so the cursor lies on top of them.
    if (seams.hasGameCursor()) {
        seams.drawGameCursor();
    }
    grEndScene(g_app.border, nullptr);
}

void HandleAppMessage(int code, int a, int b) {
    UIWnd *root = GetRootWindow();
    if (root == nullptr) {
        return;
    }
    cAppEventScope scope;
    switch (code) {
    case WM_CHAR:
        root->OnChar(a, b);
        break;
    case WM_KEYDOWN:
        // Bit 29 of a key message's second value is set while Alt is held. Alt+Enter only marks
        // the switch for the next draw, and the root does not see the key.
        if (a == VK_RETURN && (b & kAltHeldBit) != 0) {
            g_app.pendingScreenSwitch = true;
            break;
        }
        root->OnKeyDown(a, b);
        if (a == kKeyF8) {
            PlayNextMusicTrack(false);
        }
        break;
    case WM_KEYUP:
        root->OnKeyUp(a, b);
        break;
    case WM_MOUSEMOVE: {
        const sAppSeams &seams = AppSeams();
        if (seams.hasGameCursor()) {
            const int y = uiPointY(b);
            int x = uiPointX(b);
            // The limit applies to the cursor's position alone; the root gets the message's values
            // unchanged.
            if (x > 1024) {
                x = 1024;
            }
            seams.setGameCursorPos(x, y);
        }
        root->OnMouseMove(a, b);
        break;
    }
    default:
        break;
    }
}

void RequestFullScreenToggle() {
    g_app.pendingScreenSwitch = true;
}

// The scheme is compared with its case, so one in capitals is refused.
bool IsOpenableLink(const char *text) {
    if (text == nullptr) {
        return false;
    }
    const bool web =
        std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0;
    if (!web) {
        return false;
    }
    // One address and nothing else: no blanks or control characters.
    for (const char *p = text; *p != '\0'; ++p) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // count as blanks, which would refuse UTF-8 text.
        if (static_cast<unsigned char>(*p) <= ' ' || *p == 0x7F) {
            return false;
        }
    }
    return true;
}

void OpenLink(const char *text) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    if (!IsOpenableLink(text)) {
        errLog("OpenLink: \"%s\" is not an http or https address; not opened\n", text);
        return;
    }
    platMinimizeWindow();
    // The argument vector wants writable strings, hence the array. The program is looked up in
    // PATH and started without a shell, so the address reaches it as one argument, with no
    // character interpreted on the way.
    char opener[] = "xdg-open";
    gHeapStr address(text);
    char *argv[] = {opener, const_cast<char *>(address.c_str()), nullptr};
    // Ended openers are collected whenever another link is opened, so they do not pile up as
    // zombies over a long run.
    ReapOpeners();
    pid_t child = 0;
    if (posix_spawnp(&child, opener, nullptr, nullptr, argv, environ) != 0) {
        errLog("OpenLink: the desktop opener could not be started for \"%s\"\n", text);
        return;
    }
    g_openers.PushBack(child);
}

namespace {

// The value of --seed=N; false for a malformed one.
bool ReadSeed(const char *text, uint32_t *seed) {
    // strtoull would skip leading blanks and accept a sign, turning "-1" into a huge number, so
    // the first character must be a digit.
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    // strtoull sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good seed.
    errno = 0;
    char *end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) {
        return false;
    }
    *seed = static_cast<uint32_t>(value);
    return true;
}

} // namespace

// When --seed is given more than once, the last value holds. A malformed one ends the program
// before any part is installed.
int RunWaystone(int argc, const char *const *argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr || std::strncmp(argv[i], "--seed=", 7) != 0) {
            continue;
        }
        uint32_t seed = 0;
        if (!ReadSeed(argv[i] + 7, &seed)) {
            std::fprintf(stderr, "--seed wants a whole number from 0 to 4294967295\n");
            return 2;
        }
        // The streams take the seed's 32 bits as a signed value.
        Random::SetFixedSeed(static_cast<int>(seed));
        mathMTInit(seed);
    }
    InstallGameParts();
    return sysRunProgram(argc, argv);
}

// Call it outside any cAppEventScope: the depth is forced to 0, and a scope still open would then
// take it to -1. Queued actions are dropped without being run. The sprite and the font are
// released first, because the assignment below forgets their pointers.
void ResetAppState() {
    if (g_app.border != nullptr) {
        grReleaseSprite(g_app.border);
    }
    if (g_app.profilerFont != nullptr) {
        grReleaseFont(g_app.profilerFont);
    }
    g_app = sAppState();
    g_actions.Clear();
    g_eventDepth = 0;
}

// ---------------------------------------------------------------------------
// The hooks
// ---------------------------------------------------------------------------

void OnAppStart() {
    sysSetIcon(sysLoadIcon(kIconResource), 1); // the big icon
    InstallGameSoundCalls();
    grInit(1024, 768, 32, sysIsFullScreen(), -1, nullptr);
    g_app.border = grLoadSprite(kBorderPicture);
    LoadTestSwitches();
    OpenLogFromTestSwitches();
    // An empty root from the outset gives the first screen something to replace; OnAppFrame takes
    // a missing root as the end of the run.
    SetRootWindow(new UIWnd());
    Random::InitForRun(int(sysGetTime()));
    sysShowCursor(0);
    g_app.promo = iniGetInt("game.ini", "main", "promo", 0);
    if (GetTestSwitch(Game_No_Menu) == 0) {
        StartApplication();
    } else {
        OnAppInitAll();
        LoadLevelAtOnce();
    }
}

int OnAppFrame() {
    // The steps come before the root is tested, so a step that removes the root ends the run in
    // the same frame, with nothing drawn.
    RunAppSteps(sysGetFrameTime());
    if (GetRootWindow() == nullptr) {
        return 1;
    }
    DrawAppFrame();
    return 0;
}

void OnAppMessage(int code, int a, int b) {
    if (GetRootWindow() != nullptr) {
        HandleAppMessage(code, a, b);
    }
}

void OnAppExit() {
    sndStopMusic(kSndMusicFadeOut);
    // The level is left while the game data, the cursor and the map still exist; these are
    // released after it.
    LeaveLevel(0);
    const sAppSeams &seams = AppSeams();
    seams.releaseGameData();
    seams.releaseGameCursorAndInterface();
    FreeGameMap();
    // A switch still waiting is dropped before the root goes, so that no new screen is put in
    // place during the shutdown.
    CancelPendingScreenSwitch();
    if (UIWnd *root = GetRootWindow()) {
        // The root is unset before it is deleted, so code that runs during the deletion finds no
        // root instead of a half-destroyed window.
        SetRootWindow(nullptr);
        uiDeleteWnd(root);
    }
    ReleaseAppFlow();
    UnloadSoundScripts();
    FlushLog();
    if (g_app.border != nullptr) {
        grReleaseSprite(g_app.border);
        // Cleared so that a later ResetAppState does not release the sprite again; the same holds
        // for the font below.
        g_app.border = nullptr;
    }
    if (g_app.profilerFont != nullptr) {
        grReleaseFont(g_app.profilerFont);
        g_app.profilerFont = nullptr;
    }
    iniUnloadAll();
    // Graphics close last, after the windows, sprite and font that were made with them.
    grDone(0);
}
