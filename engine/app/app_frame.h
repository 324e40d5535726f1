// The application frame: process entry, engine start-up and shutdown, the
// one main window with its window procedure, the frame loop, the typed debug
// words and the millisecond timer. Everything runs on the main thread.
//
// The game hands its four hooks to the frame by defining OnAppStart,
// OnAppFrame, OnAppMessage and OnAppExit (used by sysWinMain only). Input
// events reach OnAppMessage as (code, a, b):
//   (0, 3, 1|0)        pointer over the client area / over the frame
//   (0, 4, active)     activation changed
//   (256|257, key, keyData)   key down / up; also mouse buttons 1, 2, 4 with
//                      the logical position x | y << 16
//   (258, char, lParam) a typed UTF-16 unit
//   (512, MK_* flags, position)  mouse move
//   (522, wheel wParam, screen lParam)
//   (769|770|771, touch id, position)  simulated touches
#pragma once

#include <cstdint>

#include "engine/platform/platform.h"

using AppInputHook = void (*)(int code, int a, int b);
using AppFrameHook = int (*)();

// The game's hooks (defined by the game).
void OnAppStart();
int OnAppFrame();
void OnAppMessage(int code, int a, int b);
void OnAppExit();

// 1 while the application is active (not minimised, has the activation).
extern int gb_bActive;

// ---- entry and lifecycle ----

// The entry proper: start-up, OnAppStart, the frame loop with OnAppFrame,
// OnAppExit, shutdown. Returns 0 (also when another instance runs).
int sysWinMain(void *instance, void *previousInstance, const char *commandLine, int showCommand);
// Engine start-up. 0 = go on, 1 = another instance already runs.
int sysInit(AppInputHook inputHook);
// The frame loop; returns when WM_QUIT is seen, or at once without window.
void sysMainLoop(AppFrameHook frameHook);
// Engine shutdown: warnings for open services, the placement saved to
// "profgame.ini", the window destroyed, timer, pack and ini cache closed.
void sysDone();
// The window procedure.
sysLResult sysWndProc(sysHWnd window, uint32_t message, sysWParam wParam, sysLParam lParam);

// Chooses the platform back end from the command line and the environment,
// then runs sysWinMain. A refused back end (a malformed headless script, an
// unknown name) is reported on standard error and gives exit code 2 before
// anything runs.
int sysRunProgram(int argc, const char *const *argv);

// ---- window and services ----

sysHWnd sysGetWindow();
// The program's icon resource (the picture "res/icon<resource>.png" of the
// game folder), or null when it is missing; set it with sysSetIcon, kind 0
// small or 1 big.
void *sysLoadIcon(int resource);
void sysSetIcon(void *icon, int kind);
int sysIsFullScreen();
// The drawing device records a change of mode here.
void sysSetFullScreen(int fullScreen);
// Shows or hides the system cursor; the platform is called only when the
// state changes. Returns the argument.
int sysShowCursor(int show);
// Shows a message box without owner (texts in UTF-8, cut at 1023 UTF-16
// units). Returns the button pressed (IDOK ...).
int sysMessageBox(const char *text, const char *caption, uint32_t type);

// The window name (UTF-16; empty when "game.ini" names none).
const char16_t *sysGetWindowName();
// Position (outer) and client size as read at start-up and updated at
// destruction.
void sysGetWindowPlacement(int *x, int *y, int *clientWidth, int *clientHeight);
int sysIsAlwaysActive();
bool sysGetShowFPS();
int sysGetSimulateMultitouch();
// The "uibound" and "uiedit" debug modes.
int sysGetWidgetBoundsFlag();
int sysGetWidgetEditFlag();
// True once the frame loop has started: input reaches the game only then.
bool sysIsInputEnabled();
// The input hook given to sysInit (null before).
AppInputHook sysGetInputHook();

// ---- timer ----

void sysTimerStart();
void sysTimerStop();
// Milliseconds since sysTimerStart.
float sysGetTime();
// Milliseconds since the previous call (the first from sysTimerStart).
float sysGetFrameTime();

// ---- typed debug words ----

// Appends the character's low byte to the last 31 typed characters.
void sysPushTypedChar(int character);
// 1 when the typed characters end with the word (ASCII case ignored).
int sysCheckTypedWord(const char *word);

// ---- services of the drawing and sound layers ----
// The frame calls into the drawing device and the sound layer through this
// table, which those layers fill when they start; an empty entry does
// nothing (and answers 0).
struct sSysEngineHooks {
    void (*grEndScene)() = nullptr;  // end the frame without border sprites
    void (*grKillFocus)() = nullptr; // unload every device resource
    void (*grRestore)() = nullptr;   // and load them again
    void (*grDBGOut)() = nullptr;    // the drawing layer's debug dump
    int (*grIsInited)() = nullptr;   // 1 while the drawing layer is open
    void (*sndUpdate)(int force) = nullptr;
    void (*sndOnActivate)(int active) = nullptr;
    int (*sndIsInited)() = nullptr;
    void (*sndDBGOut)() = nullptr; // the sound registry dump
    // Window pixel to logical coordinate (the letterbox); without them a
    // pixel is its own logical coordinate, as in a window of the logical
    // size.
    int (*grScreenToLogicalX)(int x) = nullptr;
    int (*grScreenToLogicalY)(int y) = nullptr;
};
void sysSetEngineHooks(const sSysEngineHooks &hooks);
sSysEngineHooks &sysGetEngineHooks();
// The logical coordinates through the hooks above.
int sysScreenToLogicalX(int x);
int sysScreenToLogicalY(int y);
