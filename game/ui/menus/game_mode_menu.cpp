/*
 * Lets the player choose one of four game modes through switches that behave as radio buttons.
 * Load builds the child widgets and lights the switch of the profile's mode; a command from a
 * switch relights the group, and the profile changes when "ModeOk" arrives. The switches
 * themselves hold the pending choice, so ChosenMode reads it back from the widgets. The profile
 * must be set before Load, as CreateGameModeMenu does.
 */
#include "game/ui/menus/game_mode_menu.h"

#include <string>

#include "game/core/test_switches.h"
#include "game/core/widgets/widget_factory.h"
#include "game/players/player_profile.h"
#include "game/ui/menus/menu_popups.h"

namespace Menu {

namespace {

// The position in this array is the mode number that goes to and from the profile: "Hard" is 0 and
// "NoTime" is 3. The loops below count to 4, so a new name needs them changed too.
constexpr const char *kModeNames[] = {"Hard", "Normal", "Easy", "NoTime"};

} // namespace

void UIGameModeMenu::Load(sFilePath file, const char *sectionName) {
    LoadDialog(file, sectionName, "");
    for (const char *child : {"Frame", "Title", "ModeOk", "ModeCancel"}) {
        CreateChildWidget(child, this, file, 1);
    }
    for (const char *mode : kModeNames) {
        for (const char *suffix : {"Box", "Str", "frame", "Description", ""}) {
            CreateChildWidget((std::string(mode) + suffix).c_str(), this, file, 1);
        }
    }
    if (profile != nullptr) {
        SetModeSwitches(profile->mode);
    }
}

void UIGameModeMenu::SetModeSwitches(int mode) {
    for (int i = 0; i < 4; ++i) {
        // Writing all four switches on each call is what keeps a single one on. Mode 2 gives 0, 0,
        // 1, 0; a number outside 0 to 3 turns all of them off.
        SetSwitchChoice(FindChild(kModeNames[i]), i == mode ? 1 : 0);
    }
}

int UIGameModeMenu::ChosenMode() const {
    for (int i = 0; i < 4; ++i) {
        const UIWnd *modeSwitch = FindChild(kModeNames[i]);
        if (modeSwitch != nullptr && modeSwitch->focus == 1) {
            return i;
        }
    }
    return -1;
}

int UIGameModeMenu::OnKeyDown(int key, int lParam) {
    return UIWnd::OnKeyDown(key, lParam);
}

int UIGameModeMenu::OnKeyUp(int key, int lParam) {
    return UIWnd::OnKeyUp(key, lParam);
}

int UIGameModeMenu::OnMouseMove(int buttons, int position) {
    return PopupMouseMove(this, buttons, position);
}

int UIGameModeMenu::OnCommand(UIWnd *sender) {
    if (sender == nullptr) {
        return 0;
    }
    if (strCmpNoCase(sender->name, "ModeOk") == 0) {
        const int chosen = ChosenMode();
        // With no switch on, ChosenMode gives -1 and the profile keeps its mode.
        if (chosen >= 0 && profile != nullptr) {
            // Marks the mode as chosen and, on a change, keeps the old mode's
            // progress and loads the new one's.
            profile->SetGameMode(chosen);
        }
    } else if (strCmpNoCase(sender->name, "ModeCancel") != 0) {
        // The result 4 lies past the last mode and leaves the switches alone, so commands from
        // other widgets don't disturb the choice.
        const int n = GameModeFromName(sender->name);
        if (n != 4) {
            SetModeSwitches(n);
        }
    }
    return UIDialog::OnCommand(sender);
}

int UIGameModeMenu::Draw() {
    return DrawChildrenOnTop(this);
}

UIWnd *CreateGameModeMenu(cPlayerProfile *profile) {
    auto *menu = new UIGameModeMenu();
    menu->profile = profile;
    menu->Load("data/menu/UIGameModeMenu.ini", "Main");
    return menu;
}

} // namespace Menu
