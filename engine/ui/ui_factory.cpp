// The engine widget factory: layout type names to widget classes.

#include "engine/ui/ui_switches.h"
#include "engine/ui/ui_widgets.h"

// Compares the name with each known type without regard to case and returns a new widget that has
// not loaded its section yet. The factory keeps no pointer to it, so the caller must take it over.
// A null, empty or unknown name gives null, which callers have to check.
UIWnd *uiCreateWidget(const char *typeName) {
    if (typeName == nullptr || typeName[0] == 0) {
        return nullptr;
    }
    if (strCmpNoCase(typeName, "sprite") == 0) {
        return new UIWndSprite();
    }
    if (strCmpNoCase(typeName, "ieButton") == 0) {
        return new UIWndButtonIE();
    }
    if (strCmpNoCase(typeName, "text") == 0) {
        return new UITextStatic();
    }
    if (strCmpNoCase(typeName, "switch") == 0) {
        return new UISwitchBase();
    }
    if (strCmpNoCase(typeName, "progress") == 0) {
        return new UIProgress();
    }
    if (strCmpNoCase(typeName, "progress2") == 0) {
        return new UIProgress2();
    }
    if (strCmpNoCase(typeName, "switchselect") == 0) {
        return new UISwitchSelect();
    }
    if (strCmpNoCase(typeName, "ieEdit") == 0) {
        return new UIEditIE();
    }
    return nullptr;
}
