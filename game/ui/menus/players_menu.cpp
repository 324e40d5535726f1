/*
 * Runs the list of player names and the entry for a new one, both working directly on a
 * cPlayerList they do not own. The list screen remembers its choice as a name rather than an
 * index, and RefreshList repaints the slots from the list. Its single popup slot holds the name
 * entry, the delete question or a warning; while that is active it takes the keys, mouse moves and
 * updates, and answers come back through OnCommand by sender name. The entry checks the typed name
 * on each update and, once confirmed, adds, selects and saves it before closing.
 */
#include "game/ui/menus/players_menu.h"

#include <cstring>
#include <initializer_list>

#include "engine/platform/sys_codes.h"
#include "game/core/widgets/widget_factory.h"
#include "game/players/player_list.h"
#include "game/ui/menus/menu_popups.h"

namespace Menu {

namespace {

constexpr int kSlots = kMaxPlayers;

// The slot number 1..8 of "Player1".."Player8", else 0.
int SlotNumber(const char *childName) {
    // "Player3" gives 3; "Player9", "Player12" and the child "Players" give 0. The tests run left
    // to right, so a bare "Player" fails on its terminator before childName[7] is read. One digit
    // is all this can parse, so kSlots must stay below 10.
    if (std::strncmp(childName, "Player", 6) != 0 || childName[6] < '1' ||
        childName[6] > '0' + kSlots || childName[7] != '\0') {
        return 0;
    }
    return childName[6] - '0';
}

UIWnd *Slot(UIWnd *screen, int number) {
    char slotName[16];
    strFormat(slotName, sizeof slotName, "Player%d", number);
    return screen->FindChild(slotName);
}

} // namespace

// ---------------------------------------------------------------------------
// UIPlayersMenu
// ---------------------------------------------------------------------------

void UIPlayersMenu::Load(sFilePath file, const char *sectionName) {
    LoadDialog(file, sectionName, "");
    for (int i = 1; i <= kSlots; ++i) {
        char slotName[16];
        strFormat(slotName, sizeof slotName, "Player%d", i);
        CreateChildWidget(slotName, this, file, 1);
    }
    for (const char *child :
         {"Create", "SelectPlayer", "Delete", "Cancel", "Players", "PlayersMat", "Frame"}) {
        CreateChildWidget(child, this, file, 1);
    }
    RefreshList();
}

// List entries count from 0 and slots from 1, so entry i goes to slot i + 1. With 3 players, slots
// 1 to 3 are shown in white and slots 4 to 8 are hidden and made inert.
void UIPlayersMenu::RefreshList() {
    const int count = players != nullptr ? players->GetCount() : 0;
    for (int i = 0; i < count && i < kSlots; ++i) {
        if (UIWnd *slot = Slot(this, i + 1)) {
            slot->SetText(players->GetName(i));
            slot->SetHidden(false);
            slot->SetState(kUIStateNormal);
            slot->SetColor(0xFFFFFFFFu);
        }
    }
    for (int k = count + 1; k <= kSlots; ++k) {
        if (UIWnd *slot = Slot(this, k)) {
            slot->SetHidden(true);
            slot->SetState(kUIStateIgnore);
        }
    }
    if (count > 0) {
        // The used slots were turned white above, so only the selected name ends up green. A
        // negative index means the selection is not in the list, and no slot is marked.
        const int n = players->FindPlayer(selected.c_str());
        if (n >= 0) {
            if (UIWnd *slot = Slot(this, n + 1)) {
                slot->SetColor(0xFF00FF00u);
            }
        }
    }
}

int UIPlayersMenu::OnKeyDown(int key, int lParam) {
    return popup.Active() ? popup.KeyDown(key, lParam) : UIWnd::OnKeyDown(key, lParam);
}

int UIPlayersMenu::OnKeyUp(int key, int lParam) {
    return popup.Active() ? popup.KeyUp(key, lParam) : UIWnd::OnKeyUp(key, lParam);
}

int UIPlayersMenu::OnChar(int character, int lParam) {
    return popup.Active() ? popup.Char(character, lParam) : UIWnd::OnChar(character, lParam);
}

int UIPlayersMenu::OnMouseMove(int buttons, int position) {
    if (popup.Active()) {
        return popup.MouseMove(buttons, position);
    }
    return PopupMouseMove(this, buttons, position);
}

void UIPlayersMenu::TellOwner(const char *report) {
    if (parent == nullptr) {
        return;
    }
    // The report is a temporary widget that carries nothing but a name for the owner to match. It
    // lives on this stack frame, so the owner must not keep the pointer after OnCommand returns.
    UIWnd message;
    strCopyN(message.name, report, kUINameSize);
    UIWnd *owner = parent;
    UIWndGuard guard(owner);
    owner->OnCommand(&message);
}

// Deletes the selected player and selects whatever name now has the same index, or the new last
// one. Deleting index 2 of 3 leaves n = 2, so i drops to 1; deleting index 0 of 3 keeps i at 0.
// Deleting the only player gives n = 0 and i = -1: the selection stays empty and the name entry
// opens. The caller must have checked that players is not null.
void UIPlayersMenu::DeleteSelected() {
    int i = players->FindPlayer(selected.c_str());
    if (i >= 0) {
        players->DeletePlayer(i);
    }
    selected.clear();
    const int n = players->GetCount();
    if (i == n) {
        i = n - 1;
    }
    if (i >= 0 && i < n) {
        selected = players->GetName(i);
    }
    RefreshList();
    if (n == 0) {
        popup.Open(this, CreatePlayerName(players, 1), 0);
    }
    players->Save();
}

int UIPlayersMenu::OnCommand(UIWnd *sender) {
    if (sender == nullptr) {
        return 0;
    }
    if (SlotNumber(sender->name) != 0) {
        // Clicking a slot only marks the name; the list's current player changes with
        // "SelectPlayer".
        selected = sender->text.c_str();
        RefreshList();
        return UIDialog::OnCommand(sender);
    }
    if (players == nullptr) {
        return UIDialog::OnCommand(sender);
    }
    if (IsNamed(sender, "Delete")) {
        const std::u16string current = players->GetName(players->GetCurrent());
        if (selected == current) {
            popup.Open(this, CreateWarning("YouCantDelete"), 0);
        } else {
            // The last argument comes back from popup.Close() as the kind: 1 marks the delete
            // question, so "DialogYes" and "DialogNo" can tell it from popups opened with 0.
            popup.Open(this, CreateDialog("DeletePlayer"), 1);
        }
    } else if (IsNamed(sender, "Create")) {
        // A full list gets a notice in place of the name entry.
        popup.Open(this,
                   players->GetCount() < kMaxPlayers ? CreatePlayerName(players, 1)
                                                     : CreateWarning("YouCantCreate"),
                   0);
    } else if (IsNamed(sender, "SelectPlayer")) {
        players->SelectPlayerByName(selected.c_str());
    } else if (IsNamed(sender, "EditPlayerOk")) {
        RefreshList();
    } else if (IsNamed(sender, "EditPlayerCancel")) {
        RefreshList();
        // The sender is a button of the popup, so the base dialog handles it before the popup is
        // closed.
        const int result = UIDialog::OnCommand(sender);
        popup.Close();
        return result;
    } else if (IsNamed(sender, "DialogNo")) {
        // The sender belonged to the popup just closed, so this branch returns without handing it
        // to the base dialog. A "no" to the delete question ends here; other kinds are reported to
        // the owner.
        const int kind = popup.Close();
        if (kind != 1) {
            TellOwner("DialogNo");
        }
        return 1;
    } else if (IsNamed(sender, "DialogYes")) {
        // The kind is taken before DeleteSelected runs, since that may open the name entry in the
        // same popup slot.
        const int kind = popup.Close();
        if (kind == 1) {
            DeleteSelected();
        } else {
            TellOwner("DialogYes");
        }
        return 1;
    } else if (IsNamed(sender, "WarningOk")) {
        popup.Close();
        TellOwner("WarningOk");
        return 1;
    }
    return UIDialog::OnCommand(sender);
}

int UIPlayersMenu::Update(int ms) {
    if (popup.Active()) {
        popup.Update(ms);
        return 0;
    }
    return UIDialog::Update(ms);
}

int UIPlayersMenu::Draw() {
    // The screen goes first so that the popup lies over it.
    UIDialog::Draw();
    popup.Draw();
    return 0;
}

UIWnd *CreatePlayersMenu(cPlayerList *list) {
    auto *screen = new UIPlayersMenu();
    screen->players = list;
    if (list != nullptr) {
        // Set before Load, whose RefreshList marks the selected name: the screen opens with the
        // current player highlighted.
        screen->selected = list->GetName(list->GetCurrent());
    }
    screen->Load("data/menu/players.ini", "Main");
    return screen;
}

// ---------------------------------------------------------------------------
// UIPlayerName
// ---------------------------------------------------------------------------

bool IsPlayerNameCharacter(int character) {
    // The refused set applies only to codes up to 127. Letters, digits, '-' and '!' pass, a space
    // or '@' does not, and 200 passes without a look at the set.
    if (character < 32 || character > 255) {
        return false;
    }
    static const char kRefused[] = " @\"`#$%^&*()_+=\\|/']}[{:;~<>.,?";
    return character > 127 || std::strchr(kRefused, character) == nullptr;
}

void UIPlayerName::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    UIWnd *ok = CreateChildWidget("EditPlayerOK", this, file, 1);
    // Only the entry opened from the players screen has a cancel button. OK moves 70 to the left
    // to make room, and the cancel button's loaded x is kept because Update writes it back.
    if (fromPlayers != 0) {
        if (UIWnd *cancel = CreateChildWidget("EditPlayerCancel", this, file, 1)) {
            if (ok != nullptr) {
                ok->Move(-70, 0);
            }
            cancelX = cancel->x;
        }
    }
    if (UIWnd *warning = CreateChildWidget("Warning", this, file, 1)) {
        warning->SetHidden(true);
    }
    for (const char *child : {"Str", "EditPlayer", "EnterPad", "Back"}) {
        CreateChildWidget(child, this, file, 1);
    }
    // The edit field starts with the focus, so typing works without a click first.
    const int edit = FindChildIndex("EditPlayer");
    if (edit >= 0) {
        SetFocus(edit, 0);
    }
    StartFadeIn();
}

std::u16string UIPlayerName::EnteredName() const {
    const UIWnd *edit = FindChild("EditPlayer");
    return edit != nullptr ? std::u16string(edit->text.c_str()) : std::u16string();
}

bool UIPlayerName::IsEnteredNameValid() const {
    const std::u16string entered = EnteredName();
    if (entered.empty() || !IsValidPlayerName(entered.c_str())) {
        return false;
    }
    // Without a list there is nothing to compare with, and the name rule alone decides.
    return players == nullptr || players->FindPlayer(entered.c_str()) < 0;
}

int UIPlayerName::OnChar(int character, int lParam) {
    // Refused characters stop here and never reach the edit field through UIWnd::OnChar. That
    // includes codes below 32, such as 8 for backspace.
    if (!IsPlayerNameCharacter(character)) {
        return 0;
    }
    return UIWnd::OnChar(character, lParam);
}

int UIPlayerName::OnKeyDown(int key, int lParam) {
    if (key == VK_RETURN) {
        UIWnd *ok = FindChild("EditPlayerOK");
        // Enter counts as a click on OK only while the button could be clicked: when Update has
        // made it inert over an invalid name, this step is skipped.
        if (ok != nullptr && !ok->IsHidden() && ok->state != kUIStateIgnore) {
            ok->SetState(kUIStatePress);
            OnCommand(ok);
        }
    }
    return UIWnd::OnKeyDown(key, lParam);
}

int UIPlayerName::OnMouseMove(int buttons, int position) {
    UpdateMenuMouseFocus(this, position);
    if (UIWnd *child = FocusedChild()) {
        UIWndGuard guard(child);
        child->OnMouseMove(buttons, position);
    } else {
        // With no child focused by the mouse, the focus returns to the edit field, so typing goes
        // on after the pointer leaves a button.
        const int edit = FindChildIndex("EditPlayer");
        if (edit >= 0) {
            SetFocus(edit, 0);
        }
    }
    return UIWnd::OnMouseMove(buttons, position) != 0 ? 1 : 0;
}

int UIPlayerName::OnCommand(UIWnd *sender) {
    if (sender != nullptr && IsNamed(sender, "EditPlayerOK")) {
        // A second OK during closing would find the name just added, take it for a duplicate and
        // show the warning.
        if (dialogState == kClosing) {
            return 0;
        }
        const std::u16string entered = EnteredName();
        // With no list there is nowhere to add the name, so OK simply closes the entry.
        if (players == nullptr) {
            StartClose(sender);
            return 0;
        }
        if (entered.empty()) {
            return 0;
        }
        // A name the list refuses keeps the entry open with its warning.
        if (!IsEnteredNameValid() || !players->AddPlayer(entered.c_str())) {
            if (UIWnd *warning = FindChild("Warning")) {
                warning->SetHidden(false);
            }
            return 0;
        }
        players->SelectPlayerByName(entered.c_str());
        players->Save();
        StartClose(sender);
        return 0;
    }
    if (sender != nullptr && IsNamed(sender, "EditPlayerCancel")) {
        StartClose(sender);
        return 0;
    }
    return UIDialog::OnCommand(sender);
}

int UIPlayerName::Update(int ms) {
    UIWnd *ok = FindChild("EditPlayerOK");
    UIWnd *warning = FindChild("Warning");
    if (ok != nullptr && warning != nullptr && FindChild("EditPlayer") != nullptr) {
        // The buttons stay where the layout puts them: a refused name only
        // greys the OK button out (its inert state) beside the warning.
        if (IsEnteredNameValid()) {
            // Acts only on leaving the inert state. Setting the normal state on each update would
            // wipe out the button's active or pressed state.
            if (ok->state == kUIStateIgnore) {
                ok->SetState(kUIStateNormal);
                warning->SetHidden(true);
            }
        } else {
            if (ok->state != kUIStateIgnore) {
                ok->SetState(kUIStateIgnore);
            }
            // An empty field greys OK without a warning. While closing, the name just added is
            // already in the list and fails the check as a duplicate, so the warning must not
            // appear then.
            if (!EnteredName().empty() && dialogState != kClosing) {
                warning->SetHidden(false);
            }
        }
        if (UIWnd *cancel = FindChild("EditPlayerCancel")) {
            cancel->SetHidden(false);
            cancel->x = int16_t(cancelX);
        }
    }
    return UIDialog::Update(ms);
}

UIWnd *CreatePlayerName(cPlayerList *list, int fromPlayers) {
    auto *entry = new UIPlayerName();
    // Both fields are set before Load, which decides from fromPlayers whether there is a cancel
    // button.
    entry->players = list;
    entry->fromPlayers = fromPlayers;
    entry->Load("data/menu/playerName.ini", "Main");
    return entry;
}

} // namespace Menu
