#pragma once

#include "game/core/widgets/game_root.h"

class CBaseSprite;
class CGraphFont;

// The game's side of the application frame: the start, frame, input and exit
// hooks (OnAppStart, OnAppFrame, OnAppMessage and OnAppExit, declared by the
// frame), the fixed 25 ms steps, the draw step and the state every screen
// shares. The root window itself is kept by game/core/widgets/game_root.h.

constexpr int kAppStepMs = 25;
constexpr float kAppMaxFrameMs = 300.0f;

struct sAppState {
    float accumulator = 0.0f;         // real time not yet run as steps, ms
    bool pendingScreenSwitch = false; // window / full screen, before the next draw
    CBaseSprite *border = nullptr;    // the letterbox side bars
    int promo = 0;                    // "promo" of "game.ini" [main]
    int frameCounter = 0;
    int lastFpsTime = 0;
    int fps = 0;
    CGraphFont *profilerFont = nullptr;
    bool profilerFontTried = false; // a missing font is reported once, not every frame
};

sAppState &GetAppState();

// Runs the fixed steps of a frame of dt milliseconds (capped at 300): while
// the accumulator is not negative, one step (game clock + 25, the root's
// update, the cursor) and 25 ms less. Returns the number of steps.
int RunAppSteps(float dt);
void DrawAppFrame();
void DrawFps();
void HandleAppMessage(int code, int a, int b);

// Asks for a switch between window and full screen before the next draw.
void RequestFullScreenToggle();
// Opens an http or https address in the desktop's browser (the game window
// is minimised first); any other text does nothing and is logged.
void OpenLink(const char *text);
// The argument vector OpenLink starts ("xdg-open", the address); false for
// a text it refuses. For tests.
bool IsOpenableLink(const char *text);

// Runs the action now, or after the current step or input event when one is
// being handled (before that step's screen switch is applied). Actions
// queued in one step run in the order they were asked for.
void RunAppAction(void (*action)(int), int argument);

// Marks the handling of one step or input event: screen switches and app
// actions asked for inside are applied when the outermost scope ends.
class cAppEventScope {
public:
    cAppEventScope();
    ~cAppEventScope();
    cAppEventScope(const cAppEventScope &) = delete;
    cAppEventScope &operator=(const cAppEventScope &) = delete;

private:
    cScreenSwitchScope m_switches; // applied after the actions
};

// The program: --seed=N (0 .. 4294967295) fixes the seed of the random
// streams and of the engine's twister for the run; every switch goes on to
// the frame and its back end. A malformed seed is reported on standard error
// and gives exit code 2.
int RunWaystone(int argc, const char *const *argv);

// Frees what the hooks keep and sets the state back to program start
// (tests that start the game several times in one process).
void ResetAppState();
