/*
 * Builds the menu popups, runs their fades and passes their button presses to the owning screen. A
 * closing button only starts the fade; when the dimming ends, Update hands the stored button to
 * the parent's OnCommand, where the owner may close the popup. cPopupSlot sets that parent link,
 * forwards input, updates and drawing, and deletes the popup. Window guards along this path put
 * off deletion until the running handler has returned.
 */
#include "game/ui/menus/dialogs.h"

#include <initializer_list>

#include "engine/gfx/draw_batch.h"
#include "game/core/widgets/widget_factory.h"
#include "game/core/widgets/widget_util.h"

namespace Menu {

namespace {

void AddChildren(UIWnd *window, sFilePath file, const char *textSection,
                 std::initializer_list<const char *> buttons) {
    // A null or empty name means no text child. The text is created before the buttons and so
    // precedes them in child order.
    if (textSection != nullptr && textSection[0] != '\0') {
        CreateChildWidget(textSection, window, file, 1);
    }
    for (const char *button : buttons) {
        CreateChildWidget(button, window, file, 1);
    }
}

} // namespace

int UIDialog::OnMouseMove(int buttons, int position) {
    UpdateMenuMouseFocus(this, position);
    if (UIWnd *child = FocusedChild()) {
        // The child's handler may lead to its own deletion, so it is guarded for the length of the
        // call.
        UIWndGuard guard(child);
        child->OnMouseMove(buttons, position);
    }
    return UIWnd::OnMouseMove(buttons, position);
}

bool UIDialog::IsClosingButton(const char *buttonName) const {
    return strCmpNoCase(buttonName, "DialogYes") == 0 ||
           strCmpNoCase(buttonName, "DialogNo") == 0 ||
           strCmpNoCase(buttonName, "DialogCancel") == 0;
}

// Replaces the dialog's set of names, so in a warning only WarningOk waits for the fade.
bool UIWarning::IsClosingButton(const char *buttonName) const {
    return strCmpNoCase(buttonName, "WarningOk") == 0;
}

int UIDialog::OnCommand(UIWnd *sender) {
    if (sender != nullptr && IsClosingButton(sender->name)) {
        // The press is kept back from the base here, and the owner hears of it only when the fade
        // is over.
        StartClose(sender);
        return 0;
    }
    return UIWnd::OnCommand(sender);
}

int UIDialog::Update(int ms) {
    if (dim.Update(ms)) {
        if (dialogState == kOpening) {
            dialogState = kOpen;
        } else if (dialogState == kClosing && parent != nullptr) {
            // The owner usually closes the popup here; nothing of it is
            // touched afterwards.
            UIWnd *owner = parent;
            UIWndGuard guard(owner);
            owner->OnCommand(pressed);
            return 1;
        }
    }
    if (dialogState == kClosing) {
        childrenFade.Update(ms);
        const uint32_t alpha = Core::WidgetAlphaByte(childrenFade.current);
        for (int i = 0; i < GetChildCount(); ++i) {
            // White with a varying alpha changes only the opacity: an alpha byte of 128 gives
            // 0x80FFFFFF.
            GetChild(i)->SetColor(sColor(alpha << 24 | 0xFFFFFFu));
        }
    }
    return UIWnd::Update(ms);
}

int UIDialog::Draw() {
    if (IsHidden()) {
        return 0;
    }
    const uint32_t alpha = Core::WidgetAlphaByte(dim.current);
    // Black with only the alpha set: the full dim of 150 is 0x96000000. It is filled before the
    // base draws, so the children lie on top.
    grFillRect(float(x), float(y), float(x + xs), float(y + ys), alpha << 24);
    return UIWnd::Draw();
}

void UIDialog::LoadDialog(sFilePath file, const char *sectionName, const char *textSection) {
    UIWnd::Load(file, sectionName);
    AddChildren(this, file, textSection, {"DialogYes", "DialogNo", "DialogCancel", "Back"});
    StartFadeIn();
}

// Leaves dialogState alone and relies on a new dialog starting as kOpening, which Update turns
// into kOpen when the dim ends.
void UIDialog::StartFadeIn() {
    dim.Set(kDialogFadeMs, 0.0f, kDialogDim);
    dim.timer.flags |= sTimer::kHold;
    dim.Restart();
}

// Both fades get the same length, so the children fade out together with the background. The
// button is only borrowed and must live until Update reports it.
void UIDialog::StartClose(UIWnd *button) {
    childrenFade.Set(kDialogFadeMs, 255.0f, 0.0f);
    childrenFade.Restart();
    dim.Set(kDialogFadeMs, kDialogDim, 0.0f);
    dim.Restart();
    dialogState = kClosing;
    pressed = button;
}

void UIWarning::LoadWarning(const char *textSection) {
    UIWnd::Load(kDialogIni, "Main");
    // The notice always asks for its text, even an unnamed one.
    CreateChildWidget(textSection != nullptr ? textSection : "", this, kDialogIni, 1);
    // The text child was made above, so a null section keeps AddChildren from adding another.
    AddChildren(this, kDialogIni, nullptr, {"WarningOk", "Back"});
    StartFadeIn();
}

void SetSwitchChoice(UIWnd *choiceSwitch, int choice) {
    // An unchanged choice is skipped, and the index must name an existing child: a switch with 3
    // children accepts 0 to 2.
    if (choiceSwitch != nullptr && choiceSwitch->focus != choice && choice >= 0 &&
        choice < choiceSwitch->GetChildCount()) {
        choiceSwitch->SetFocus(choice, 0);
    }
}

int DrawChildrenOnTop(UIDialog *dialog) {
    // The qualified call bypasses virtual dispatch, so a Draw override can use this helper without
    // calling itself again.
    const int result = dialog->UIDialog::Draw();
    if (!dialog->IsHidden()) {
        for (int i = 0; i < dialog->GetChildCount(); ++i) {
            UIWndGuard guard(dialog->GetChild(i));
            dialog->GetChild(i)->Draw();
        }
    }
    return result;
}

int PopupMouseMove(UIWnd *popup, int buttons, int position) {
    popup->UpdateMouseFocus(buttons, position);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            UpdateMenuMouseFocus(popup, position);
        }
        // The focused child is looked up anew in each pass, because the menu focus update before
        // the second may have chosen another.
        if (UIWnd *child = popup->FocusedChild()) {
            UIWndGuard guard(child);
            child->OnMouseMove(buttons, position);
        }
    }
    return popup->UIWnd::OnMouseMove(buttons, position);
}

// The new dialog has no parent yet, and until cPopupSlot::Open sets one its closing buttons are
// not reported.
UIDialog *CreateDialog(const char *textSection) {
    auto *dialog = new UIDialog();
    dialog->LoadDialog(kDialogIni, "Main", textSection);
    return dialog;
}

UIWarning *CreateWarning(const char *textSection) {
    auto *warning = new UIWarning();
    warning->LoadWarning(textSection);
    return warning;
}

// ---------------------------------------------------------------------------
// cPopupSlot
// ---------------------------------------------------------------------------

cPopupSlot::~cPopupSlot() {
    Close();
}

void cPopupSlot::Open(UIWnd *owner, UIWnd *popup, int kind) {
    // Runs even for a null popup, which leaves the slot empty with kind 0. The new popup must not
    // be the one already held, as that one is deleted here.
    Close();
    if (popup == nullptr) {
        return;
    }
    popup->parent = owner;
    m_popup = popup;
    m_kind = kind;
}

int cPopupSlot::Close() {
    const int kind = m_kind;
    UIWnd *popup = m_popup;
    // The slot is emptied before the deletion, so a call that comes back to it meanwhile finds no
    // popup.
    m_popup = nullptr;
    m_kind = 0;
    if (popup != nullptr) {
        // Not in the owner's child list: uiDeleteWnd only clears the link.
        uiDeleteWnd(popup);
    }
    return kind;
}

bool cPopupSlot::Holds(const UIWnd *window) const {
    // Climbs the parent links: a button in the popup matches at its second step, while an empty
    // slot gives false at once.
    for (const UIWnd *w = window; w != nullptr && m_popup != nullptr; w = w->parent) {
        if (w == m_popup) {
            return true;
        }
    }
    return false;
}

int cPopupSlot::KeyDown(int key, int lParam) {
    if (m_popup == nullptr) {
        return 0;
    }
    // The handler may close this slot and clear m_popup while the popup's own code is still
    // running; the guard keeps the window alive until the call returns.
    UIWndGuard guard(m_popup);
    return m_popup->OnKeyDown(key, lParam);
}

int cPopupSlot::KeyUp(int key, int lParam) {
    if (m_popup == nullptr) {
        return 0;
    }
    UIWndGuard guard(m_popup);
    return m_popup->OnKeyUp(key, lParam);
}

int cPopupSlot::Char(int character, int lParam) {
    if (m_popup == nullptr) {
        return 0;
    }
    UIWndGuard guard(m_popup);
    return m_popup->OnChar(character, lParam);
}

int cPopupSlot::MouseMove(int buttons, int position) {
    if (m_popup == nullptr) {
        return 0;
    }
    UIWndGuard guard(m_popup);
    return m_popup->OnMouseMove(buttons, position);
}

int cPopupSlot::Update(int ms) {
    if (m_popup == nullptr) {
        return 0;
    }
    // A finished closing fade reports to the owner from inside this call, so the popup is often
    // closed here and must last until its Update has returned.
    UIWndGuard guard(m_popup);
    return m_popup->Update(ms);
}

void cPopupSlot::Draw() {
    if (m_popup != nullptr) {
        UIWndGuard guard(m_popup);
        m_popup->Draw();
    }
}

} // namespace Menu
