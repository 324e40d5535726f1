/*
 * Keeps the pointer to the root window and replaces the screen inside it, either at once or when
 * the outermost scope ends. SwitchRootScreen looks at the scope depth: at zero it goes straight to
 * ApplySwitch, otherwise it fills the single pending record. The last scope destructor hands that
 * record to ApplySwitch. RemoveChildWnd and RemoveFromRoot share TakeOut, which detaches a window
 * and leaves its deletion to the caller.
 */
#include "game/core/widgets/game_root.h"

#include "engine/ui/ui_wnd.h"

namespace {

UIWnd *g_root = nullptr;

struct sPendingSwitch {
    bool pending = false;
    bool quit = false;
    UIWnd *screen = nullptr;
};

sPendingSwitch g_pending;
int g_scopeDepth = 0;

// Takes the child out of the owner's array (later entries move down); the
// focus index is left as it is. True when it was there.
bool TakeOut(UIWnd *owner, UIWnd *child) {
    const int count = owner->GetChildCount();
    for (int i = 0; i < count; ++i) {
        if (owner->children[i] != child) {
            continue;
        }
        for (int k = i; k + 1 < count; ++k) {
            owner->children[k] = owner->children[k + 1];
        }
        // After the shift the last pointer would stand twice, so its slot is cleared: A B C
        // without A becomes B C null.
        owner->children[count - 1] = nullptr;
        if (child->parent == owner) {
            child->parent = nullptr;
        }
        return true;
    }
    return false;
}

void ApplySwitch(UIWnd *screen, bool quit) {
    if (g_root == nullptr) {
        // Nothing to show it in: the screen is not kept.
        uiDeleteWnd(screen);
        return;
    }
    // A switch to the screen already shown keeps that screen alive.
    if (screen != nullptr) {
        TakeOut(g_root, screen);
    }
    while (g_root->GetChildCount() > 0) {
        g_root->RemoveChild(g_root->children[g_root->GetChildCount() - 1]);
    }
    if (quit) {
        uiDeleteWnd(screen);
        UIWnd *root = g_root;
        // Cleared before the deletion, so code run while the root is destroyed already gets null
        // from GetRootWindow.
        g_root = nullptr;
        uiDeleteWnd(root);
        return;
    }
    if (screen != nullptr && g_root->AddChild(screen) == nullptr) {
        uiDeleteWnd(screen);
    }
}

} // namespace

UIWnd *GetRootWindow() {
    return g_root;
}

void SetRootWindow(UIWnd *root) {
    g_root = root;
}

void SwitchRootScreen(UIWnd *screen, int quit) {
    if (g_scopeDepth == 0) {
        ApplySwitch(screen, quit != 0);
        return;
    }
    // Asking again for the screen already recorded must not delete it, since the record goes on
    // holding it.
    if (g_pending.pending && g_pending.screen != screen) {
        uiDeleteWnd(g_pending.screen);
    }
    g_pending.pending = true;
    g_pending.quit = g_pending.quit || quit != 0;
    g_pending.screen = screen;
}

bool IsScreenSwitchPending() {
    return g_pending.pending;
}

void ApplyPendingScreenSwitch() {
    if (!g_pending.pending) {
        return;
    }
    const sPendingSwitch request = g_pending;
    // The record is emptied before the switch runs, so the same request cannot be applied a second
    // time from code that the switch calls.
    g_pending = sPendingSwitch();
    ApplySwitch(request.screen, request.quit);
}

void CancelPendingScreenSwitch() {
    if (g_pending.pending) {
        uiDeleteWnd(g_pending.screen);
    }
    g_pending = sPendingSwitch();
}

cScreenSwitchScope::cScreenSwitchScope() {
    ++g_scopeDepth;
}

cScreenSwitchScope::~cScreenSwitchScope() {
    if (--g_scopeDepth == 0) {
        ApplyPendingScreenSwitch();
    }
}

void RemoveChildWnd(UIWnd *child, UIWnd *parent) {
    if (child == nullptr || parent == nullptr) {
        return;
    }
    UIWnd *before = parent->FocusedChild();
    if (!TakeOut(parent, child)) {
        return;
    }
    const int count = parent->GetChildCount();
    // With focus 2 of three children, removing one leaves two and the focus becomes 1. If child 0
    // went, that is still the same window and no call is made; if child 2 went, it is another one
    // and OnFocusChanged runs. Removing an only child that had the focus gives -1.
    if (parent->focus >= count) {
        parent->focus = static_cast<int8_t>(count - 1);
        if (parent->FocusedChild() != before) {
            UIWndGuard guard(parent);
            parent->OnFocusChanged();
        }
    }
}

void RemoveFromRoot(UIWnd *window) {
    if (g_root == nullptr || window == nullptr) {
        return;
    }
    TakeOut(g_root, window);
}
