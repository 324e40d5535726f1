#pragma once

// The game mode choice: four on/off switches "Hard", "Normal", "Easy" and
// "NoTime" that act as radio buttons; "ModeOk" keeps the choice in the
// profile and its file, "ModeCancel" leaves everything as it was.

#include "game/ui/menus/dialogs.h"

class cPlayerProfile;

namespace Menu {

class UIGameModeMenu : public UIDialog {
public:
    cPlayerProfile *profile = nullptr; // not owned

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Draw() override;

    void SetModeSwitches(int mode);
    // The mode whose switch is on (the first), or -1.
    int ChosenMode() const;
};

} // namespace Menu
