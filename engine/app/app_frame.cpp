// The application frame: start-up, the frame loop, the window procedure,
// the typed debug words, the timer and shutdown.

#include "engine/app/app_frame.h"

#include <csignal>
#include <cstring>
#include <string>

#include "engine/app/joystick.h"
#include "engine/data/bounded_ini.h"
#include "engine/data/data_limits.h"
#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/util/math.h"
#include "engine/util/registry.h"
#include "engine/util/strings.h"

// Starts at 1, so a first activation message that also says active counts as no change and sends
// no event to the input hook.
int gb_bActive = 1;

namespace {

constexpr int kWindowNameMax = 255;
constexpr int kTypedMax = 31;
constexpr int kMessageBoxTextMax = 1023;

// The initial values are also the state every start begins from: sysInit assigns a fresh
// sFrameState over the old one. sysDone leaves most fields as they are, so the name and placement
// can still be read after shutdown.
struct sFrameState {
    AppInputHook inputHook = nullptr;
    // Switched on by sysMainLoop and off again only by the reset in sysInit. Until then CallHook
    // drops every event.
    bool hookEnabled = false;
    sysHWnd window = nullptr;
    std::u16string windowName;
    std::string windowNameUtf8;
    int x = 0, y = 0;
    int xs = 0, ys = 0;
    int fullScreen = 0;
    int alwaysActive = 0;
    bool showFps = false;
    int simulateMultitouch = 0;
    bool cursorLoaded = false;
    int8_t cursorShown = 1;
    // Remembers that WM_NCMOUSEMOVE revealed a hidden cursor. WM_NCHITTEST hides it again only in
    // that case, so a cursor the game wants visible stays visible.
    int cursorShownByFrame = 0;
    // Filled from the right: the newest character sits at index 30, older ones to its left, and
    // index 31 holds the terminator. Slots not yet typed into are 0.
    char typed[kTypedMax + 1] = {};
    int widgetBounds = 0;
    int widgetEdit = 0;
};

sFrameState g_frame;
// Unlike g_frame, this table is not reset by sysInit, so entries filled in beforehand survive
// start-up.
sSysEngineHooks g_hooks;

uint64_t g_timerStart = 0;
uint64_t g_timerPrevious = 0;

void CallHook(int code, int a, int b) {
    if (g_frame.hookEnabled && g_frame.inputHook != nullptr) {
        g_frame.inputHook(code, a, b);
    }
}

void LogLine(const char *line) {
    // The line is passed as an argument, not as the format, so a percent sign in it is printed as
    // it stands.
    errLog("%s", line);
}

// The logical position of a mouse message: x | y << 16, a negative x as 0.
int LogicalPosition(sysLParam lParam) {
    // Each half is a signed 16-bit coordinate, so 0xFFFF reads as -1 and not 65535. With no
    // conversion hooks, 0x00140064 gives x = 100 and y = 20, which pack again to 20 * 65536 + 100
    // = 1310820.
    const uint32_t word = static_cast<uint32_t>(lParam);
    int x = sysScreenToLogicalX(static_cast<int16_t>(word & 0xFFFF));
    const int y = sysScreenToLogicalY(static_cast<int16_t>(word >> 16));
    // The sign bits of a negative x would fill the upper half and overwrite y. A negative y needs
    // no such care, since the shift leaves only its low 16 bits.
    if (x < 0) {
        x = 0;
    }
    return static_cast<int>(static_cast<uint32_t>(x) | (static_cast<uint32_t>(y) << 16));
}

// The first debug word the typed characters now end with runs its action.
bool RunDebugWord() {
    // The buffer is not cleared after a match. The next character shifts the ending, so a word
    // runs once each time it is typed. Returning true keeps the completing character from the
    // input hook; the earlier letters have already reached it.
    if (sysCheckTypedWord("grdbgout")) {
        if (g_hooks.grDBGOut != nullptr) {
            g_hooks.grDBGOut();
        }
    } else if (sysCheckTypedWord("grreload")) {
        // Unloading has to come before loading, so that the resources are really built anew.
        if (g_hooks.grKillFocus != nullptr) {
            g_hooks.grKillFocus();
        }
        if (g_hooks.grRestore != nullptr) {
            g_hooks.grRestore();
        }
    } else if (sysCheckTypedWord("snddbgout")) {
        if (g_hooks.sndDBGOut != nullptr) {
            g_hooks.sndDBGOut();
        }
    } else if (sysCheckTypedWord("filedbgout")) {
        // recognised; nothing further
    } else if (sysCheckTypedWord("uibound")) {
        g_frame.widgetBounds ^= 1;
    } else if (sysCheckTypedWord("uiedit")) {
        // Both flags are flipped, not set: from 0 and 0 the word gives 1 and 1, and typing it
        // again returns both to 0.
        g_frame.widgetEdit ^= 1;
        g_frame.widgetBounds ^= 1;
    } else if (sysCheckTypedWord("showcursor")) {
        sysShowCursor(g_frame.cursorShown != 0 ? 0 : 1);
    } else {
        return false;
    }
    return true;
}

// The sound layer is told on every call, even when nothing changed. Callers that need to detect a
// change must read gb_bActive before calling.
void SetActive(int active) {
    gb_bActive = active;
    if (g_hooks.sndOnActivate != nullptr) {
        g_hooks.sndOnActivate(active);
    }
}

// A layered setting (default 0) within lo..hi; a value outside is logged
// with the file that supplied it and clamped.
int ReadSetting(const char *section, const char *key, int lo, int hi) {
    char text[64];
    iniGetSettingString(section, key, text, sizeof(text), "0");
    const char *profgame = settingsGetProfgameIniPath();
    // This second lookup only finds which file to name in the log. The null default tells a
    // missing key from one that is present with an empty value.
    const char *file = iniGetString(profgame, section, key, nullptr) != nullptr
                           ? profgame
                           : settingsGetGameIniPath();
    return dataClampInt(iniParseLongInt(text), lo, hi, file, section, key);
}

} // namespace

// ---- hooks of other layers ----

void sysSetEngineHooks(const sSysEngineHooks &hooks) {
    // Replaces the whole table, including entries another layer has set. A layer that fills in
    // just its own entries can write through sysGetEngineHooks instead.
    g_hooks = hooks;
}

sSysEngineHooks &sysGetEngineHooks() {
    return g_hooks;
}

int sysScreenToLogicalX(int x) {
    return g_hooks.grScreenToLogicalX != nullptr ? g_hooks.grScreenToLogicalX(x) : x;
}

int sysScreenToLogicalY(int y) {
    return g_hooks.grScreenToLogicalY != nullptr ? g_hooks.grScreenToLogicalY(y) : y;
}

// ---- start-up ----

int sysInit(AppInputHook inputHook) {
    g_frame = sFrameState{};
    // Kept outside g_frame, so the reset above does not reach it.
    gb_bActive = 1;
    touchReset();
    // Installed ahead of the numbered steps, so that whatever the platform reports during them
    // already reaches the error log.
    platSetLogHook(&LogLine);
    // What the registries still hold at the end goes to the error log too.
    registrySetReport(&LogLine);

    // A file-size limit makes a write fail (and the save report it) instead of
    // ending the process.
    signal(SIGXFSZ, SIG_IGN);
    // 1. the input hook
    g_frame.inputHook = inputHook;
    // 2. an empty private temporary folder
    const char *temp = fileGetTempDir();
    // The check keeps a null or empty path from reaching a call that deletes everything in a
    // folder.
    if (temp != nullptr && *temp != 0) {
        fileDeleteAllInDir(temp);
    }
    // 3. the pack archive named by "game.ini"
    filePackOpenFromSettings();
    // 4. the timer
    sysTimerStart();
    // 5. the sine table
    mathBuildSineTable();
    // 6. the folders and the paths of the settings files
    fileInitPaths();
    // 7. the crash handler
    crashInstall("dump", "", "0.0");
    // 8. the window name
    const char *name = iniGetString(fileGetGameIniPath(), "main", "name", "");
    if (name != nullptr && *name != 0) {
        // Measured first, then converted into a buffer with one extra unit for the terminator. The
        // later resize to strLenW drops that unit, so size() counts text only and can be compared
        // with the limit.
        const int units = strUtf8ToWideLength(name, static_cast<int>(std::strlen(name)));
        std::u16string wide(static_cast<size_t>(units > 0 ? units : 0) + 1, u'\0');
        strUtf8ToWide(name, wide.data(), wide.size());
        wide.resize(static_cast<size_t>(strLenW(wide.c_str())));
        if (wide.size() > static_cast<size_t>(kWindowNameMax)) {
            // Keep a surrogate pair whole at the cut.
            size_t cut = kWindowNameMax;
            // With 255 units kept, the last one is at index 254. If that is a high surrogate, its
            // partner at 255 would be lost, so the cut moves to 254.
            if (wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF) {
                --cut;
            }
            wide.resize(cut);
        }
        g_frame.windowName = wide;
        // Made from the name after the cut, so the UTF-8 and UTF-16 forms hold the same text.
        std::string utf8(static_cast<size_t>(strWideToUtf8Length(wide.c_str())) + 1, '\0');
        strWideToUtf8(wide.c_str(), utf8.data(), utf8.size());
        utf8.resize(std::strlen(utf8.c_str()));
        g_frame.windowNameUtf8 = utf8;
    }
    // Without a name there is no window and no instance check. sysInit still returns 0, and
    // sysMainLoop then returns at once.
    if (!g_frame.windowName.empty()) {
        // 9. size, position and mode through the layers; AlwaysActive plain
        g_frame.xs = ReadSetting("main", "xs", 0, kWindowSizeMax);
        g_frame.ys = ReadSetting("main", "ys", 0, kWindowSizeMax);
        // Negative positions pass the clamp on purpose: the centring step below treats them as
        // outside the screen.
        g_frame.x = ReadSetting("main", "x", -kWindowPositionMax, kWindowPositionMax);
        g_frame.y = ReadSetting("main", "y", -kWindowPositionMax, kWindowPositionMax);
        iniGetSettingInt("main", "FullScreen", &g_frame.fullScreen, 0); // bit 0 only
        g_frame.alwaysActive = iniGetInt(fileGetGameIniPath(), "main", "AlwaysActive", 0);
        // 10. centre a position outside the screen
        int screenW = 0;
        int screenH = 0;
        platGetScreenSize(&screenW, &screenH);
        // Each axis is tested by itself. On a screen 1920 wide, a window of 800 with x = -1 moves
        // to (1920 - 800) / 2 = 560, while a valid y stays. A window wider than the screen gets a
        // negative x, so it sticks out equally on both sides.
        if (g_frame.x < 0 || g_frame.x >= screenW) {
            g_frame.x = (screenW - g_frame.xs) / 2;
        }
        if (g_frame.y < 0 || g_frame.y >= screenH) {
            g_frame.y = (screenH - g_frame.ys) / 2;
        }
        // 11. single instance
        char profile[4096];
        fileGetProfileDir(profile, sizeof(profile));
        // Claimed before the window is created, so a second instance ends without showing one. The
        // profile folder is part of the claim along with the name.
        if (platClaimSingleInstance(profile, g_frame.windowNameUtf8.c_str()) == 0) {
            return 1;
        }
        // 12, 13. the window, hidden until the drawing device shows it
        sPlatWindowDesc desc;
        desc.title = g_frame.windowName;
        desc.x = g_frame.x;
        desc.y = g_frame.y;
        desc.clientWidth = g_frame.xs;
        desc.clientHeight = g_frame.ys;
        desc.fullScreen = (g_frame.fullScreen & 1) != 0;
        // Messages that arrive before sysMainLoop already run through sysWndProc and update its
        // state, but the input hook is still disabled and hears none of them.
        desc.wndProc = &sysWndProc;
        g_frame.window = platCreateWindow(desc);
        // A failure is logged but does not stop start-up; the null handle makes sysMainLoop return
        // immediately.
        if (g_frame.window == nullptr) {
            errLog("The main window could not be created\n");
        }
        // 14. the cursor and the joystick
        if (g_frame.window != nullptr) {
            g_frame.cursorLoaded = true;
            joyInit(g_frame.window);
        }
    }
    // 15. engine switches
    iniGetSettingInt("engine", "SimulateMultitouch", &g_frame.simulateMultitouch, 0);
    iniGetSettingBool("engine", "ShowFPS", &g_frame.showFps, false);
    return 0;
}

// ---- the frame loop ----

void sysMainLoop(AppFrameHook frameHook) {
    // Set before the window check, so input counts as enabled even when the loop has nothing to
    // run.
    g_frame.hookEnabled = true;
    if (g_frame.windowName.empty() || g_frame.window == nullptr) {
        return; // no window: nothing to run
    }
    for (;;) {
        sPlatMessage message;
        // The queue is emptied before each frame, so the frame hook sees all input received so
        // far. WM_QUIT leaves without another frame, and sysDone discards what is still queued.
        while (platPeekMessage(&message)) {
            if (message.message == WM_QUIT) {
                return;
            }
            platDispatchMessage(message);
        }
        if (gb_bActive == 0) {
            // An inactive program sleeps until a message arrives, then goes back to the queue
            // without polling, sound update or frame. With AlwaysActive set it keeps running,
            // slowed by the 100 ms pause to at most about ten frames a second.
            if (g_frame.alwaysActive == 0) {
                platWaitMessage();
                continue;
            }
            platSleep(100);
        }
        joyPoll();
        if (g_hooks.sndUpdate != nullptr) {
            g_hooks.sndUpdate(0);
        }
        const int close = frameHook != nullptr ? frameHook() : 0;
        // A non-zero result only asks the window to close; the loop ends later, when WM_DESTROY
        // has posted WM_QUIT. The platform is asked as well because g_frame.window keeps its value
        // after the window is gone.
        if (close != 0 && g_frame.window != nullptr && platGetWindow() != nullptr) {
            platSendMessage(WM_CLOSE, 0, 0);
        }
        platFramePassed();
    }
}

// ---- the window procedure ----

sysLResult sysWndProc(sysHWnd window, uint32_t message, sysWParam wParam, sysLParam lParam) {
    const int a = static_cast<int>(wParam);
    const int b = static_cast<int>(static_cast<uint32_t>(lParam));
    switch (message) {
    case WM_DESTROY:
        // The position is taken only in windowed mode, so a full-screen run does not replace the
        // remembered window position.
        if ((g_frame.fullScreen & 1) == 0) {
            const sPlatRect r = platGetWindowRect();
            g_frame.x = r.left;
            g_frame.y = r.top;
        }
        platPostQuitMessage(0);
        break;
    case WM_SIZE: {
        const int active = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? 0 : 1;
        // Read before SetActive overwrites it. WM_SIZE and WM_ACTIVATEAPP can both report the same
        // change, and the comparison lets the input hook hear of it once.
        const int previous = gb_bActive;
        SetActive(active);
        if (active != previous) {
            CallHook(0, 4, active);
        }
        break;
    }
    case WM_PAINT:
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_ACTIVATEAPP: {
        const int active = (wParam == 1 || wParam == 2) ? 1 : 0;
        const int previous = gb_bActive;
        SetActive(active);
        // A scene still open when activation is lost is ended here, before the input hook learns
        // of the change.
        if (active == 0 && g_hooks.grEndScene != nullptr) {
            g_hooks.grEndScene();
        }
        if (active != previous) {
            CallHook(0, 4, active);
        }
        return 0;
    }
    case WM_NCHITTEST:
        // A hit test precedes the mouse message itself, so the pointer is taken to be over the
        // client area until WM_NCMOUSEMOVE says otherwise.
        if (g_frame.cursorShownByFrame == 1) {
            sysShowCursor(0);
            g_frame.cursorShownByFrame = 0;
        }
        CallHook(0, 3, 1);
        break;
    case WM_NCMOUSEMOVE:
        if (g_frame.cursorShown == 0) {
            sysShowCursor(1);
            g_frame.cursorShownByFrame = 1;
        }
        CallHook(0, 3, 0);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // System keys are reported under the plain key code, so the game sees one kind of key
        // press whether or not Alt is held.
        CallHook(WM_KEYDOWN, a, b);
        // Alt by itself stops here and gets no default handling; other system keys go on to
        // platDefWindowProc.
        if (message == WM_SYSKEYDOWN && wParam == static_cast<sysWParam>(VK_MENU)) {
            return 0;
        }
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        CallHook(WM_KEYUP, a, b);
        break;
    case WM_CHAR:
        // The character must be in the buffer before the test, because a word counts as typed only
        // once its last letter is there.
        sysPushTypedChar(a);
        if (!RunDebugWord()) {
            CallHook(WM_CHAR, a, b);
        }
        break;
    case WM_IME_CHAR:
        // Goes straight to the input hook without entering the typed buffer, so it cannot complete
        // a debug word.
        CallHook(WM_CHAR, a, b);
        break;
    case WM_SYSCOMMAND:
        // Returning here withholds these commands from the default handler, which would otherwise
        // carry them out.
        if (wParam == SC_SIZE || wParam == SC_MOVE || wParam == SC_MAXIMIZE ||
            wParam == SC_MONITORPOWER) {
            return 1;
        }
        break;
    case WM_MOUSEMOVE:
        touchHandleMouse(lParam, message);
        CallHook(WM_MOUSEMOVE, a, LogicalPosition(lParam));
        break;
    case WM_LBUTTONDOWN:
        touchHandleMouse(lParam, message);
        CallHook(WM_KEYDOWN, VK_LBUTTON, LogicalPosition(lParam));
        break;
    case WM_LBUTTONDBLCLK:
        // A double click arrives in place of the second button-down message, so it is reported as
        // a press; otherwise every second quick click would be missing.
        CallHook(WM_KEYDOWN, VK_LBUTTON, LogicalPosition(lParam));
        break;
    case WM_LBUTTONUP:
        touchHandleMouse(lParam, message);
        CallHook(WM_KEYUP, VK_LBUTTON, LogicalPosition(lParam));
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        CallHook(WM_KEYDOWN, VK_RBUTTON, LogicalPosition(lParam));
        break;
    case WM_RBUTTONUP:
        CallHook(WM_KEYUP, VK_RBUTTON, LogicalPosition(lParam));
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        CallHook(WM_KEYDOWN, VK_MBUTTON, LogicalPosition(lParam));
        break;
    case WM_MBUTTONUP:
        CallHook(WM_KEYUP, VK_MBUTTON, LogicalPosition(lParam));
        break;
    case WM_MOUSEWHEEL:
        // The wheel position is in screen coordinates, not client ones, so it is passed on
        // unconverted.
        CallHook(WM_MOUSEWHEEL, a, b);
        break;
    default:
        break;
    }
    return platDefWindowProc(window, message, wParam, lParam);
}

// ---- shutdown ----

void sysDone() {
    // These checks only warn. Shutdown continues either way and does not close the sound or
    // drawing layer itself.
    if (g_hooks.sndIsInited != nullptr && g_hooks.sndIsInited() != 0) {
        sysMessageBox("Program inited sound with sndInit()",
                      "Program must deinited sound with sndDone()", MB_OK);
    }
    if (g_hooks.grIsInited != nullptr && g_hooks.grIsInited() != 0) {
        sysMessageBox("Program inited graphics with grInit()",
                      "Program must deinited graphics with grDone()", MB_OK);
    }
    if (!g_frame.windowName.empty()) {
        joySetAbsent();
        iniSetGameInt("main", "FullScreen", g_frame.fullScreen, 1);
        iniSetGameInt("main", "x", g_frame.x, 1);
        iniSetGameInt("main", "y", g_frame.y, 1);
        iniSetGameInt("main", "xs", g_frame.xs, 1);
        iniSetGameInt("main", "ys", g_frame.ys, 1);
        if (platGetWindow() != nullptr) {
            // The window goes without a further WM_DESTROY reaching the
            // position: it was saved above.
            const int x = g_frame.x;
            const int y = g_frame.y;
            platDestroyWindow();
            g_frame.x = x;
            g_frame.y = y;
        }
        g_frame.window = nullptr;
        g_frame.cursorLoaded = false;
        // What the window left in the queue belongs to no one now.
        sPlatMessage leftover;
        // The messages are taken out but not dispatched, so sysWndProc does not run for a window
        // that no longer exists.
        while (platPeekMessage(&leftover)) {
        }
        platReleaseSingleInstance();
    }
    sysTimerStop();
    filePackClose();
    // Has to follow the iniSetGameInt calls above, which work through the ini layer.
    iniUnloadAll();
    // Removed last, so that messages from the preceding steps are still logged.
    platSetLogHook(nullptr);
}

// ---- window and services ----

sysHWnd sysGetWindow() {
    return platGetWindow();
}

void *sysLoadIcon(int resource) {
    return platLoadIcon(resource);
}

void sysSetIcon(void *icon, int kind) {
    platSendMessage(WM_SETICON, static_cast<sysWParam>(kind),
                    static_cast<sysLParam>(reinterpret_cast<intptr_t>(icon)));
}

int sysIsFullScreen() {
    return g_frame.fullScreen;
}

void sysSetFullScreen(int fullScreen) {
    g_frame.fullScreen = fullScreen;
}

int sysShowCursor(int show) {
    // Any non-zero argument becomes 1 before the comparison, so 5 after 1 is no change, though the
    // return value is still 5.
    const int8_t state = show != 0 ? 1 : 0;
    if (state != g_frame.cursorShown) {
        g_frame.cursorShown = state;
        platShowCursor(state != 0);
    }
    return show;
}

int sysMessageBox(const char *text, const char *caption, uint32_t type) {
    // Both texts pass through UTF-16 with at most 1023 units each.
    auto limit = [](const char *in) {
        char16_t wide[kMessageBoxTextMax + 1] = {};
        strUtf8ToWide(in != nullptr ? in : "", wide, sizeof(wide) / sizeof(wide[0]));
        // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair needs four for two
        // units. So 1023 * 3 + 1 = 3070 bytes hold any converted text with its terminator.
        char out[kMessageBoxTextMax * 3 + 1] = {};
        strWideToUtf8(wide, out, sizeof(out));
        return std::string(out);
    };
    const std::string t = limit(text);
    const std::string c = limit(caption);
    return platMessageBox(t.c_str(), c.c_str(), type);
}

const char16_t *sysGetWindowName() {
    // The pointer refers to the stored name and is valid only until sysInit resets the state.
    return g_frame.windowName.c_str();
}

void sysGetWindowPlacement(int *x, int *y, int *clientWidth, int *clientHeight) {
    if (x != nullptr) {
        *x = g_frame.x;
    }
    if (y != nullptr) {
        *y = g_frame.y;
    }
    if (clientWidth != nullptr) {
        *clientWidth = g_frame.xs;
    }
    if (clientHeight != nullptr) {
        *clientHeight = g_frame.ys;
    }
}

int sysIsAlwaysActive() {
    return g_frame.alwaysActive;
}

bool sysGetShowFPS() {
    return g_frame.showFps;
}

int sysGetSimulateMultitouch() {
    return g_frame.simulateMultitouch;
}

int sysGetWidgetBoundsFlag() {
    return g_frame.widgetBounds;
}

int sysGetWidgetEditFlag() {
    return g_frame.widgetEdit;
}

bool sysIsInputEnabled() {
    return g_frame.hookEnabled;
}

AppInputHook sysGetInputHook() {
    return g_frame.inputHook;
}

// ---- timer ----

void sysTimerStart() {
    g_timerStart = platNowMs();
    // Both marks start equal, so the first sysGetFrameTime measures from here.
    g_timerPrevious = g_timerStart;
}

void sysTimerStop() {}

float sysGetTime() {
    // Subtracted as 64-bit integers first; converting the raw clock value to float would lose the
    // milliseconds.
    return static_cast<float>(platNowMs() - g_timerStart);
}

float sysGetFrameTime() {
    // The clock is read once and serves as both end and new start, so no time is lost between
    // calls. Started at 1000 and called at 1016 and 1033, it returns 16 and 17. The mark is
    // shared, so a second caller within a frame gets only the time since the first.
    const uint64_t now = platNowMs();
    const uint64_t elapsed = now - g_timerPrevious;
    g_timerPrevious = now;
    return static_cast<float>(elapsed);
}

// ---- typed debug words ----

void sysPushTypedChar(int character) {
    // Moves indexes 1 to 30 down to 0 to 29, dropping the oldest character. The ranges overlap,
    // which memmove allows and memcpy does not.
    std::memmove(g_frame.typed, g_frame.typed + 1, kTypedMax - 1);
    g_frame.typed[kTypedMax - 1] = static_cast<char>(character & 0xFF);
    g_frame.typed[kTypedMax] = 0;
}

int sysCheckTypedWord(const char *word) {
    // An empty word would pass the loop without a comparison and match everything, so it is
    // refused.
    if (word == nullptr || *word == 0) {
        return 0;
    }
    const size_t n = std::strlen(word);
    if (n > static_cast<size_t>(kTypedMax)) {
        return 0;
    }
    // A word of 8 letters is compared with indexes 23 to 30. The length check above keeps this
    // pointer from falling before the array, and unfilled slots are 0, which equals no letter of
    // the word.
    const char *tail = g_frame.typed + kTypedMax - n;
    for (size_t i = 0; i < n; ++i) {
        char p = tail[i];
        char q = word[i];
        if (p >= 'A' && p <= 'Z') {
            p = static_cast<char>(p - 'A' + 'a');
        }
        if (q >= 'A' && q <= 'Z') {
            q = static_cast<char>(q - 'A' + 'a');
        }
        if (p != q) {
            return 0;
        }
    }
    return 1;
}
