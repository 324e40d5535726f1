/*
 * Turns ini sections into widgets and offers helpers that place, focus and draw them. A type name
 * is looked up among the built-in kinds, then the registered ones, then passed to the engine's own
 * factory. CreateWidget loads the new object and applies the keys common to all kinds;
 * CreateChildWidget adds it to a parent, and CreateDockedChildWidget also shifts it to an anchor
 * on that parent. The registry is a fixed table that keeps its own copies of the names.
 */
#include "game/core/widgets/widget_factory.h"

#include <cstring>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprites.h"
#include "engine/ui/ui_widgets.h"
#include "game/core/animation_instance.h"
#include "game/core/widgets/core_decor.h"
#include "game/core/widgets/core_layouts.h"
#include "game/core/widgets/core_widgets.h"

namespace {

// Gives each class a plain function of the same signature, so that constructors can be stored in
// the table below.
template <typename T> UIWnd *Make() {
    return new T();
}

struct sWidgetKind {
    const char *name;
    GameWidgetMaker maker;
};

// The game's own kinds, in the order they are tried.
const sWidgetKind kOwnKinds[] = {
    {"box", Make<Core::UIBoxLayout>},
    {"hint", Make<Core::UIHint>},
    {"colorText", Make<Core::UIColorText>},
    {"typingText", Make<Core::UITypingText>},
    {"fade", Make<Core::UIFade>},
    {"floatButton", Make<Core::UIFloatingButton>},
    {"wndMouse", Make<Core::UIWndWithMouseTest>},
    {"frame", Make<Core::UIFrame>},
    {"table", Make<Core::UITableLayout>},
    {"iconWithNumber", Make<Core::UIIconWithNumber>},
    {"rollingSprite", Make<Core::UIRollingSprite>},
    {"anim", Make<Core::UIAnimWnd>},
    {"arrowsMarker", Make<Core::UIArrowsMarker>},
    {"rotatingGlow", Make<Core::UIRotatingGlow>},
};

constexpr int kMaxRegistered = 32;
constexpr int kTypeNameSize = 32;

struct sRegisteredKind {
    char name[kTypeNameSize];
    GameWidgetMaker maker;
};

sRegisteredKind g_registered[kMaxRegistered];
int g_registeredCount = 0;

// Names match without regard to case. Null means neither table knows the name, which registration
// takes as free and creation takes as a reason to ask the engine.
GameWidgetMaker FindMaker(const char *typeName) {
    for (const sWidgetKind &kind : kOwnKinds) {
        if (strCmpNoCase(kind.name, typeName) == 0) {
            return kind.maker;
        }
    }
    for (int i = 0; i < g_registeredCount; ++i) {
        if (strCmpNoCase(g_registered[i].name, typeName) == 0) {
            return g_registered[i].maker;
        }
    }
    return nullptr;
}

// "font", when given, replaces the widget's font.
void ApplyFontKey(UIWnd *widget, sFilePath iniFile, const char *section) {
    char fontName[kIniReadBufferSize];
    strCopyN(fontName, iniGetString(iniFile, section, "font", ""), sizeof fontName);
    if (fontName[0] != 0) {
        grReleaseFont(widget->font);
        widget->font = grLoadFont(fontName, nullptr);
    }
}

} // namespace

bool RegisterGameWidget(const char *typeName, GameWidgetMaker maker) {
    if (typeName == nullptr || typeName[0] == 0 || maker == nullptr) {
        errLog("Widget factory: a kind needs a name and a maker\n");
        return false;
    }
    // Only the two tables here are checked. A name that the engine's factory also knows is
    // accepted, and the registered maker then wins because it is tried first.
    if (FindMaker(typeName) != nullptr) {
        errLog("Widget factory: the kind \"%s\" is known already\n", typeName);
        return false;
    }
    // The name must fit with its terminator, so 31 characters is the longest accepted; a longer
    // one is refused rather than cut, as a cut name would not match its section's type.
    if (g_registeredCount >= kMaxRegistered ||
        std::strlen(typeName) >= static_cast<size_t>(kTypeNameSize)) {
        errLog("Widget factory: the kind \"%s\" cannot be registered\n", typeName);
        return false;
    }
    sRegisteredKind &kind = g_registered[g_registeredCount++];
    strCopyN(kind.name, typeName, kTypeNameSize);
    kind.maker = maker;
    return true;
}

void ClearRegisteredGameWidgets() {
    // Only the count is reset; the old entries are out of reach of the search and get overwritten
    // by later registrations.
    g_registeredCount = 0;
}

UIWnd *CreateWidgetByType(const char *typeName) {
    if (typeName == nullptr || typeName[0] == 0) {
        return nullptr;
    }
    if (GameWidgetMaker maker = FindMaker(typeName)) {
        return maker();
    }
    return uiCreateWidget(typeName);
}

UIWnd *CreateWidget(const char *section, sFilePath iniFile) {
    if (section == nullptr || iniFile.IsNull()) {
        return nullptr;
    }
    char typeName[kIniReadBufferSize];
    strCopyN(typeName, iniGetString(iniFile, section, "type", ""), sizeof typeName);
    UIWnd *widget = CreateWidgetByType(typeName);
    if (widget == nullptr) {
        return nullptr;
    }
    widget->Load(iniFile, section);
    // These keys are applied after Load, so they override what the kind's own loading set; without
    // "stage" the state becomes 0.
    widget->state = static_cast<int8_t>(iniGetInt(iniFile, section, "stage", 0));
    // Only the two low bits count, so 5 acts as 1. The other flag bits are preserved when the
    // value is merged in.
    const int select = iniGetInt(iniFile, section, "select", 0) & 3;
    widget->flags =
        static_cast<uint8_t>((widget->flags & ~kUIFlagSelectMask) | (select << kUISelectShift));
    // A kind constructed ignored (the layouts) stays so unless the key says.
    const int ignored = widget->IsHidden() ? 1 : 0;
    widget->SetHidden(iniGetInt(iniFile, section, "isIgnore", ignored) != 0);
    ApplyFontKey(widget, iniFile, section);
    return widget;
}

UIWnd *CreateChildWidget(const char *section, UIWnd *parent, sFilePath iniFile,
                         int offsetByParent) {
    UIWnd *widget = CreateWidget(section, iniFile);
    // Without a parent the widget is returned unattached, with no offset applied, and belongs to
    // the caller.
    if (widget == nullptr || parent == nullptr) {
        return widget;
    }
    // The parent hands the child its own font; "font" replaces it again.
    if (parent->AddChild(widget) == nullptr) {
        // A refused child has no owner, so it is deleted here and the caller sees null.
        delete widget;
        return nullptr;
    }
    ApplyFontKey(widget, iniFile, section);
    if (offsetByParent != 0) {
        widget->Move(parent->x, parent->y);
    }
    return widget;
}

UIWnd *CreateDockedChildWidget(const char *section, UIWnd *parent, sFilePath iniFile) {
    UIWnd *widget = CreateChildWidget(section, parent, iniFile, 0);
    if (widget == nullptr || parent == nullptr) {
        return widget;
    }
    // The anchor is the parent's horizontal middle, and dockY picks the top (-1), the bottom (1)
    // or the middle (any other value). For a parent at 100, 50 sized 200 by 80 and a centred
    // widget 40 wide, ax is 100 + 100 - 20 = 180 and ay is 50, 130 or 90.
    int ax = parent->x + parent->xs / 2;
    if (iniGetInt(iniFile, section, "center_to_center_x", 0) != 0) {
        ax -= widget->xs / 2;
    }
    int ay = parent->y;
    const int dockY = iniGetInt(iniFile, section, "dockY", 0);
    if (dockY == 1) {
        ay += parent->ys;
    } else if (dockY != -1) {
        ay += parent->ys / 2;
    }
    // Move adds to the position, so the coordinates the widget already has act as an offset from
    // the anchor.
    widget->Move(ax, ay);
    return widget;
}

bool UpdateMenuMouseFocus(UIWnd *window, int position) {
    if (window == nullptr) {
        return false;
    }
    const int px = uiPointX(position);
    const int py = uiPointY(position);
    UIWnd *before = window->FocusedChild();
    int count = window->GetChildCount();
    if (count > 255) {
        count = 255;
    }
    // The search stops at the first match, so where children overlap the one with the lower index
    // gets the focus.
    int hit = -1;
    for (int i = 0; i < count; ++i) {
        UIWnd *child = window->children[i];
        if (child->state != kUIStateIgnore && child->HitTest(px, py) != 0) {
            hit = i;
            break;
        }
    }
    if (hit >= 0) {
        window->SetFocus(hit, 1);
    } else {
        window->focus = -1;
    }
    UIWnd *focused = window->FocusedChild();
    // A pressed child that holds the focus without the mouse over it passes through the active
    // state first; the loop below then takes it on to normal.
    if (focused != nullptr && focused->state == kUIStatePress && focused->HitTest(px, py) == 0) {
        focused->SetState(kUIStateActive);
    }
    for (int i = 0; i < window->GetChildCount(); ++i) {
        UIWnd *child = window->children[i];
        if ((child->state == kUIStateActive || child->state == kUIStatePress) &&
            child->HitTest(px, py) == 0) {
            child->SetState(kUIStateNormal);
        }
    }
    // Compares the windows and not the indices; the result is true also when the focus went from a
    // child to none.
    return window->FocusedChild() != before;
}

void DrawWndSpriteScaled(UIWnd *window, float factor) {
    if (window == nullptr) {
        return;
    }
    // The slot is the state plus the select value: state 1 with select 2 draws sprite 3. A sum
    // outside the array or an empty slot draws nothing.
    const int slot = window->state + ((window->flags & kUIFlagSelectMask) >> kUISelectShift);
    if (slot < 0 || slot >= kUISpriteSlots || window->sprites[slot] == nullptr) {
        return;
    }
    CBaseSprite *sprite = window->sprites[slot];
    // Must come before the size is read, as the rectangle is computed from the sprite's width and
    // height.
    sprite->EnsureLoaded();
    const float w = static_cast<float>(sprite->width);
    const float h = static_cast<float>(sprite->height);
    // Scaling keeps the centre of the unscaled sprite, not that of the window's own size. At x
    // 100, width 40 and factor 1.5 the centre is 120, so the sprite covers 90 to 150.
    const float cx = static_cast<float>(window->x) + w * 0.5f;
    const float cy = static_cast<float>(window->y) + h * 0.5f;
    const uint32_t c = window->color.argb;
    const uint32_t diffuse[4] = {c, c, c, c};
    const uint32_t specular[4] = {0, 0, 0, 0};
    grDrawSpriteRectEx(kAnimModeBlended, cx - w * factor * 0.5f, cy - h * factor * 0.5f, w * factor,
                       h * factor, sprite, 0, 0, sprite->width, sprite->height, diffuse, specular,
                       0);
}

void DrawWndCentredAt(UIWnd *window, sPoint point) {
    if (window == nullptr) {
        return;
    }
    const sPoint centre = window->Centre();
    // Move takes a distance, hence the subtraction. The window is not moved back after drawing, so
    // it keeps the new position.
    window->Move(point.x - centre.x, point.y - centre.y);
    UIWndGuard guard(window);
    window->Draw();
}

void MoveWndTo(UIWnd *window, sPoint point) {
    if (window == nullptr) {
        return;
    }
    // Brings the window's x and y to the point itself, unlike the centred variant above.
    window->Move(point.x - window->x, point.y - window->y);
}
