/*
 * Builds the main menu and turns the named commands of its buttons and popups into actions. One
 * popup slot holds the current question or sub-screen; while it is active, keyboard and mouse
 * input go to it instead of the menu. OnCommand opens and closes that popup, and two flags carry a
 * decision past the command that made it: one starts play after a mode is chosen, the other lets
 * Update show the exit screen. The menu map is a child window that animates and draws the objects
 * of a manager it borrows, hiding those beyond the player's progress.
 */
#include "game/ui/menus/main_menu.h"

#include <string>

#include "engine/data/ini_file.h"
#include "game/app/app_flow.h"
#include "game/app/game_hooks.h"
#include "game/app/level_flow.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/map_loader.h"
#include "game/level/map_object.h"
#include "game/level/menu_map_walker.h"
#include "game/level/object_manager.h"
#include "game/players/player_list.h"
#include "game/ui/menus/menu_popups.h"

namespace Menu {

namespace {

bool IsAnyOf(const UIWnd *sender, std::initializer_list<const char *> texts) {
    for (const char *text : texts) {
        if (IsNamed(sender, text)) {
            return true;
        }
    }
    return false;
}

// A missing translation becomes an empty string, so callers can append the result without a null
// check.
std::u16string Translated(const char *key) {
    const char16_t *text = iniTranslate(INI_TRANSLATION_FILE, key);
    return text != nullptr ? text : u"";
}

// Gives OnPlay the int parameter that RunAppAction's callbacks take; the value is ignored.
void PlayNow(int) {
    OnPlay();
}

} // namespace

// ---------------------------------------------------------------------------
// UIMainMenu
// ---------------------------------------------------------------------------

void UIMainMenu::Load(sFilePath file, const char *sectionName) {
    Core::UIMenuWithFade::Load(file, sectionName);
    for (const char *child :
         {"PlayerName", "PlayerMode", "ChangePlayer", "Play", "Mode", "Options", "Scores"}) {
        CreateChildWidget(child, this, file, 0);
    }
    if (GetAppState().promo != 0) {
        CreateChildWidget("PromoText", this, file, 0);
        CreateChildWidget("Promo", this, file, 0);
    }
    for (const char *child : {"Exit", "Left", "Up", "Down", "LeftUp", "LeftDown", "LogoPad",
                              "LogoPiece", "ButtonsPad", "Logo", "Back"}) {
        CreateChildWidget(child, this, file, 0);
    }
    auto *map = new UIMapForMainMenu();
    strCopyN(map->name, "MenuMap", kUINameSize);
    // A refused child has no parent to own it, so it is deleted here and gets no object manager.
    if (AddChild(map) == nullptr) {
        delete map;
    } else {
        Map::cMap &maps = GetGameMap();
        map->SetObjectManager(maps.GetMenuRegistry(0), maps.GetMenuPathFinder(0));
    }
    UpdateGreeting();
    cPlayerList &players = cPlayerList::Instance();
    // With no player yet, the menu opens by asking for a name. The popup uses kPlayers, the kind
    // for which OnCommand does not treat "DialogYes" as a reason to close.
    if (players.GetCount() == 0) {
        OpenPopup(CreatePlayerName(&players, 0), kPlayers);
    }
}

void UIMainMenu::OpenPopup(UIWnd *window, int kind) {
    popup.Open(this, window, kind);
}

// Without players the lines keep their text. The mode line is shown only once the current profile
// has chosen a mode, and is unhidden again here after a change of player or mode.
void UIMainMenu::UpdateGreeting() {
    cPlayerList &players = cPlayerList::Instance();
    if (players.GetCount() == 0) {
        return;
    }
    if (UIWnd *line = FindChild("PlayerName")) {
        std::u16string text = Translated("#MENU_HELLO");
        text += u' ';
        text += players.GetName(players.GetCurrent());
        line->SetText(text.c_str());
    }
    UIWnd *modeLine = FindChild("PlayerMode");
    if (modeLine == nullptr) {
        return;
    }
    const cPlayerProfile *profile = players.GetCurrentProfile();
    if (profile == nullptr || profile->isChooseMode == 0) {
        modeLine->SetHidden(true);
        return;
    }
    std::u16string text = GetGameModeCaption(profile->mode);
    text += u' ';
    text += Translated("#MODE");
    modeLine->SetText(text.c_str());
    modeLine->SetHidden(false);
}

void UIMainMenu::Refresh() {
    UpdateGreeting();
    cPlayerList &players = cPlayerList::Instance();
    // Level 0 stands for no progress and is used when there is no player or no valid mode.
    // HasValidMode must pass before mode is used as an index into levelMax.
    int level = 0;
    if (players.GetCount() > 0) {
        const cPlayerProfile *profile = players.GetCurrentProfile();
        if (profile != nullptr && profile->HasValidMode()) {
            level = profile->levelMax[profile->mode];
        }
    }
    if (auto *map = dynamic_cast<UIMapForMainMenu *>(FindChild("MenuMap"))) {
        map->SetProgress(level);
    }
}

int UIMainMenu::OnKeyDown(int key, int lParam) {
    if (popup.Active()) {
        popup.KeyDown(key, lParam);
    } else {
        UIWnd::OnKeyDown(key, lParam);
    }
    return 0;
}

int UIMainMenu::OnKeyUp(int key, int lParam) {
    if (popup.Active()) {
        popup.KeyUp(key, lParam);
    } else {
        UIWnd::OnKeyUp(key, lParam);
    }
    return 0;
}

int UIMainMenu::OnChar(int character, int lParam) {
    if (popup.Active()) {
        return popup.Char(character, lParam);
    }
    return UIWnd::OnChar(character, lParam);
}

int UIMainMenu::OnMouseMove(int buttons, int position) {
    if (popup.Active()) {
        popup.MouseMove(buttons, position);
        return 0;
    }
    // The focus is refreshed first, so the move goes to the child now under the mouse and not to
    // the one focused before.
    UpdateMenuMouseFocus(this, position);
    if (UIWnd *child = FocusedChild()) {
        UIWndGuard guard(child);
        child->OnMouseMove(buttons, position);
    }
    UIWnd::OnMouseMove(buttons, position);
    return 0;
}

// Commands from the menu's own buttons and from its popups both arrive here and are told apart by
// the sender's name. A new popup button therefore needs a name that does not clash with the ones
// tested below.
int UIMainMenu::OnCommand(UIWnd *sender) {
    if (sender == nullptr) {
        return 1;
    }
    if (IsNamed(sender, "Fade")) {
        return Core::UIMenuWithFade::OnCommand(sender);
    }
    cPlayerList &players = cPlayerList::Instance();
    if (IsNamed(sender, "Play")) {
        const cPlayerProfile *profile = players.GetCurrentProfile();
        // Play starts at once only when the profile has a mode. Otherwise the mode menu opens
        // first, and playAfterMode is set only if that popup really opened.
        if (profile != nullptr && profile->isChooseMode != 0) {
            RunAppAction(PlayNow, 0);
        } else {
            OpenPopup(CreateGameModeMenu(players.GetCurrentProfile()), kGameMode);
            playAfterMode = popup.Active();
        }
        return 1;
    }
    if (IsNamed(sender, "Exit")) {
        OpenPopup(CreateDialog("Exit"), kExitQuestion);
    } else if (IsNamed(sender, "Promo")) {
        OpenPopup(CreatePromoMenu(), kPromo);
        // The menu hides only if the promotion popup opened; otherwise no "PromoMenu" command
        // would come to show it again.
        if (popup.Active()) {
            SetHidden(true);
        }
    } else if (IsNamed(sender, "PromoMenu")) {
        popup.Close();
        SetHidden(false);
    } else if (IsNamed(sender, "EditPlayerOk")) {
        popup.Close();
        Refresh();
    } else if (IsNamed(sender, "ModeOk")) {
        // When the mode was asked for by Play, accepting it starts the game and leaves the popup
        // open. When it was asked for by "Mode", the popup closes and the greeting shows the new
        // mode.
        if (playAfterMode) {
            playAfterMode = false;
            RunAppAction(PlayNow, 0);
            return 1;
        }
        popup.Close();
        UpdateGreeting();
    } else if (IsNamed(sender, "ModeCancel")) {
        popup.Close();
        // Clearing the flag keeps a mode accepted later through "Mode" from starting the game.
        playAfterMode = false;
    } else if (IsAnyOf(sender,
                       {"DialogNo", "OptionsOk", "OptionsCancel", "ScoresOk", "DialogCancel"})) {
        popup.Close();
    } else if (IsNamed(sender, "DialogYes")) {
        if (popup.Kind() != kPlayers) {
            // Close returns the kind of the popup it closed, so one "DialogYes" name serves
            // several questions and only the exit question leads out of the game.
            const int kind = popup.Close();
            if (kind == kExitQuestion) {
                exitRequested = true;
            }
            return 1;
        }
    } else if (IsAnyOf(sender, {"SelectPlayer", "Cancel"})) {
        popup.Close();
        UpdateGreeting();
    } else if (IsNamed(sender, "Options")) {
        OpenPopup(CreateOptions(players.GetCurrentProfile()), kOptions);
    } else if (IsNamed(sender, "Mode")) {
        OpenPopup(CreateGameModeMenu(players.GetCurrentProfile()), kGameMode);
    } else if (IsAnyOf(sender, {"ChangePlayer", "PlayerName"})) {
        OpenPopup(CreatePlayersMenu(&players), kPlayers);
    } else if (IsNamed(sender, "Scores")) {
        OpenPopup(CreateScores(players.GetName(players.GetCurrent()), 0, 0), kScores);
    }
    // This looks at the slot as the branches above left it: a command that opened a popup, or left
    // one open, also goes to the base, while one that closed it stops here.
    if (popup.Active()) {
        return Core::UIMenuWithFade::OnCommand(sender);
    }
    return 1;
}

int UIMainMenu::Update(int ms) {
    popup.Update(ms);
    UIWnd::Update(ms);
    if (exitRequested) {
        // The flag is cleared before the exit screen is shown, so one confirmation asks for it
        // once. Children and popup have finished their update by this point.
        exitRequested = false;
        ShowExitScreen();
        return 1;
    }
    return 0;
}

int UIMainMenu::Draw() {
    UIWnd *promo = FindChild("Promo");
    UIWnd *promoText = FindChild("PromoText");
    // The promotion caption is a separate window from its button, so it is moved down one pixel
    // while the button is pressed and moved back after drawing. Without the move back it would
    // creep down with each frame.
    const bool pressed = promo != nullptr && promoText != nullptr && promo->state == kUIStatePress;
    if (pressed) {
        promoText->y = int16_t(promoText->y + 1);
    }
    UIWnd::Draw();
    if (pressed) {
        promoText->y = int16_t(promoText->y - 1);
    }
    // Drawn last, so the popup lies over the menu and its children.
    popup.Draw();
    return 0;
}

UIWnd *CreateMainMenu() {
    auto *menu = new UIMainMenu();
    menu->Load("data/menu/UIMainMenu.ini", "Main");
    return menu;
}

// ---------------------------------------------------------------------------
// UIMapForMainMenu
// ---------------------------------------------------------------------------

UIMapForMainMenu::~UIMapForMainMenu() {
    manager = nullptr;
}

void UIMapForMainMenu::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    strCopyN(name, "MenuMap", kUINameSize);
}

// If either pointer is null the present manager stays in use. The old manager is switched off
// before the new one is switched on, so passing the same one again still leaves it active.
void UIMapForMainMenu::SetObjectManager(Map::cObjectManager *objects, Map::cPathFinder *finder) {
    if (objects == nullptr || finder == nullptr) {
        return;
    }
    if (manager != nullptr) {
        manager->SetActive(false);
    }
    manager = objects;
    for (int i = 0; i < manager->GetCount(); ++i) {
        // Walking persons need both the registry and the path finder; other objects in the manager
        // are left as they are.
        if (auto *person = dynamic_cast<Map::cPersonForMenuMap *>(manager->GetAt(i))) {
            person->SetMap(objects, finder);
        }
    }
    manager->SetActive(true);
}

void UIMapForMainMenu::SetProgress(int level) {
    if (manager == nullptr) {
        return;
    }
    for (int i = 0; i < manager->GetCount(); ++i) {
        if (Map::cObject *object = manager->GetAt(i)) {
            // With level 3, an object of level 3 is visible and one of level 4 is hidden. The flag
            // is set both ways, so switching to a player with less progress hides objects again.
            object->SetHidden(level < object->level);
        }
    }
}

int UIMapForMainMenu::Update(int ms) {
    if (manager != nullptr) {
        manager->AnimateObjects(ms);
        manager->TickObjects(ms);
    }
    return UIWnd::Update(ms);
}

int UIMapForMainMenu::Draw() {
    const int result = UIWnd::Draw();
    // The objects belong to the manager and are not child windows, so the map's hidden state has
    // to be checked here before they are drawn over the window.
    if (manager != nullptr && !IsHidden()) {
        manager->DrawObjects();
    }
    return result;
}

} // namespace Menu
