#pragma once

// The players screen (up to eight names: pick, select, delete after a
// question, create through the name entry) and the player name entry.

#include <string>

#include "game/ui/menus/dialogs.h"

class cPlayerList;

namespace Menu {

class UIPlayersMenu : public UIDialog {
public:
    cPlayerList *players = nullptr; // not owned
    cPopupSlot popup;               // the name entry, the delete question or a notice
    std::u16string selected;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnChar(int character, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;

    void RefreshList();

private:
    // Hands a report of that name to the owner.
    void TellOwner(const char *report);
    void DeleteSelected();
};

class UIPlayerName : public UIDialog {
public:
    cPlayerList *players = nullptr; // not owned
    int fromPlayers = 0;
    int cancelX = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnChar(int character, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;

    // The name typed so far.
    std::u16string EnteredName() const;
    // Not empty, within the name rule and not already in the list.
    bool IsEnteredNameValid() const;
};

// True for the characters the name entry takes.
bool IsPlayerNameCharacter(int character);

} // namespace Menu
