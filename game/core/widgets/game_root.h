#pragma once

// The game's root window and the screen switch. The root holds the current
// screen as its only child; a switch removes and deletes every child and adds
// the new screen, or with the quit flag deletes the root itself (the next
// frame then ends the program).
//
// A switch asked for while a step or an input event is being handled (inside
// a cScreenSwitchScope) is recorded and applied when the outermost scope
// ends, so the screen that asked is never deleted under its own handler; one
// asked for outside any scope is applied at once.

class UIWnd;

// The root window (null before start-up and after the quit). The root is
// owned by whoever set it; SwitchRootScreen with the quit flag deletes it.
UIWnd *GetRootWindow();
void SetRootWindow(UIWnd *root);

// Removes and deletes every child of the root, then adds the screen (when
// given) as its only child; with the quit flag the root is deleted and the
// root pointer cleared instead, and a screen given too is deleted. A later
// request in the same scope replaces an earlier one (whose screen, never
// shown, is deleted); a recorded quit stays.
void SwitchRootScreen(UIWnd *screen, int quit);

// True while a switch waits for the end of the current scope.
bool IsScreenSwitchPending();
// Applies a recorded switch now (nothing when none is recorded).
void ApplyPendingScreenSwitch();
// Drops a recorded switch, deleting its screen (used at shutdown).
void CancelPendingScreenSwitch();

// Marks the handling of one step or input event; scopes nest.
class cScreenSwitchScope {
public:
    cScreenSwitchScope();
    ~cScreenSwitchScope();
    cScreenSwitchScope(const cScreenSwitchScope &) = delete;
    cScreenSwitchScope &operator=(const cScreenSwitchScope &) = delete;
};

// Takes the child out of the parent's child list without deleting it (the
// later entries move down); when the focus index now lies past the end it
// moves to the last child, and when that changes the focused window the
// parent's OnFocusChanged is called.
void RemoveChildWnd(UIWnd *child, UIWnd *parent);

// Takes a window out of the root's child list without deleting it and
// without touching the focus; nothing without a root, a window or when the
// window is not a child of the root.
void RemoveFromRoot(UIWnd *window);
