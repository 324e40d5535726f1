#pragma once

// The menus' popups: the question dialog with its yes / no / cancel buttons
// and the one-button notice, both from "data/menu/dialog.ini", and the slot
// an owning screen keeps its one popup in. A popup is not a child of its
// owner: the owner feeds it input, updates and draws it, and the popup
// reports the pressed button through the owner's OnCommand (a dialog button
// after the closing fade, any other button at once).

#include "engine/ui/ui_wnd.h"
#include "game/core/timers.h"

namespace Menu {

constexpr const char *kDialogIni = "data/menu/dialog.ini";
constexpr int kDialogFadeMs = 400;
constexpr float kDialogDim = 150.0f;

class UIDialog : public UIWnd {
public:
    enum : int { kOpening = 0, kOpen = 1, kClosing = 2 };
    int dialogState = kOpening;
    UIWnd *pressed = nullptr; // not owned
    sInterpolator childrenFade;
    sInterpolator dim;

    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;

    // The rectangle of the section, the text child (when a text section is
    // named) and the buttons of the same file, then the fade-in.
    void LoadDialog(sFilePath iniFile, const char *sectionName, const char *textSection);
    void StartFadeIn();
    void StartClose(UIWnd *button);

protected:
    // True for the buttons that close the popup with the fade.
    virtual bool IsClosingButton(const char *buttonName) const;
};

class UIWarning : public UIDialog {
public:
    void LoadWarning(const char *textSection);

protected:
    bool IsClosingButton(const char *buttonName) const override;
};

// True when the window's name is the text, ASCII case ignored.
inline bool IsNamed(const UIWnd *window, const char *text) {
    return window != nullptr && strCmpNoCase(window->name, text) == 0;
}

// Makes a choice the current one of a switch (its focused child); nothing
// for a missing switch or choice.
void SetSwitchChoice(UIWnd *choiceSwitch, int choice);

// The dialog's draw, then every child once more from the first to the last
// (the larger popups whose later children must not be covered); the result
// of the dialog's draw.
int DrawChildrenOnTop(UIDialog *dialog);

// The mouse move of the larger popups: the window's own focus, the focused
// child's move, the menus' focus, the focused child's move again, then the
// base.
int PopupMouseMove(UIWnd *popup, int buttons, int position);

UIDialog *CreateDialog(const char *textSection);
UIWarning *CreateWarning(const char *textSection);

// An owner's popup: at most one at a time, with the kind of question it
// answers. The owner's parent pointer is set on the popup, which stays out
// of the owner's child list; input, update and draw reach it through the
// slot under a guard, so a popup that reports and is closed inside its own
// update is deleted when that update has returned.
class cPopupSlot {
public:
    cPopupSlot() = default;
    cPopupSlot(const cPopupSlot &) = delete;
    cPopupSlot &operator=(const cPopupSlot &) = delete;
    ~cPopupSlot();

    // Replaces any popup held (a null window opens nothing).
    void Open(UIWnd *owner, UIWnd *popup, int kind);
    // Deletes the popup (later when one of its handlers runs) and returns
    // the pending kind (0 when none was held).
    int Close();
    bool Active() const { return m_popup != nullptr; }
    int Kind() const { return m_kind; }
    UIWnd *Popup() const { return m_popup; }
    // True when the window is the popup or lies inside it.
    bool Holds(const UIWnd *window) const;

    int KeyDown(int key, int lParam);
    int KeyUp(int key, int lParam);
    int Char(int character, int lParam);
    int MouseMove(int buttons, int position);
    int Update(int ms);
    void Draw();

private:
    UIWnd *m_popup = nullptr;
    int m_kind = 0;
};

} // namespace Menu
