#pragma once

// The main menu: the greeting of the current player and mode, the living menu
// map, and Play, Mode, Options, Scores, player change, the promotion screen
// and Exit, each question or sub-screen opened as the menu's one popup.

#include "game/core/widgets/core_widgets.h"
#include "game/ui/menus/dialogs.h"

namespace Map {
class cObjectManager;
class cPathFinder;
} // namespace Map

namespace Menu {

class UIMainMenu : public Core::UIMenuWithFade {
public:
    enum : int {
        kNone = 0,
        kExitQuestion = 1,
        kPlayers = 2,
        kOptions = 3,
        kScores = 4,
        kGameMode = 6,
        kPromo = 7,
    };
    bool exitRequested = false;
    bool playAfterMode = false;
    cPopupSlot popup;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnChar(int character, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;

    void UpdateGreeting();
    void Refresh();

private:
    void OpenPopup(UIWnd *window, int kind);
};

class UIMapForMainMenu : public UIWnd {
public:
    Map::cObjectManager *manager = nullptr; // not owned

    ~UIMapForMainMenu() override;
    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;

    void SetObjectManager(Map::cObjectManager *objects, Map::cPathFinder *finder);
    // Shows the objects whose map level is at most the level reached.
    void SetProgress(int level);
};

UIWnd *CreateMainMenu();

} // namespace Menu
