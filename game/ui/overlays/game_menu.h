#pragma once

#include "engine/ui/ui_wnd.h"
#include "engine/util/containers.h"
#include "game/core/timers.h"
#include "game/ui/menus/dialogs.h"

namespace Menu {

constexpr const char *kGameMenuIni = "data/menu/gameMenu.ini";

// What the game menu hands to the application when a question was answered
// yes; the level flow by default.
struct sGameMenuActions {
    void (*leaveToMap)() = nullptr;
    void (*restart)() = nullptr;
};
void SetGameMenuActions(const sGameMenuActions &actions);
sGameMenuActions DefaultGameMenuActions();

// The pause menu of a running level: its buttons slide in from the right
// screen edge, and out again; Restart and Exit ask first.
class UIGameMenu : public UIWnd {
public:
    enum : int { kSlidingIn = 0, kOpen = 1, kSlidingOut = 2 };
    enum : int {
        kPendingNone = 0,
        kPendingExit = 1,
        kPendingAbort = 2,
        kPendingRestart = 3,
        kPendingOptions = 4,
        kPendingScores = 5
    };

    UIGameMenu();
    ~UIGameMenu() override;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;
    void Start() override;

    void StartSlideOut();
    void Finish(bool atOnce);
    // False while a popup is open: the toggle must not close the menu under
    // an unanswered question.
    bool CanClose() const { return !popup.Active(); }

    int menuState = kSlidingIn;
    int remaining = 0;
    int distance = 0;
    sTimer stepTimer;
    gSmallArray<UIWnd *, 20> sliding;
    bool leaving = false;
    int pending = kPendingNone;
    cPopupSlot popup;

private:
    void MoveSliding(int dx);
    void OpenPopup(UIWnd *window, int kind);
};

UIGameMenu *CreateGameMenu();

} // namespace Menu
