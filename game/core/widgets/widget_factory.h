#pragma once

// The game's widget factory and the functions that build a window's children
// from ini sections: a section's "type" names the widget kind (ASCII case
// ignored); the game's own kinds are tried first, then the kinds other parts
// of the game register, then the engine's factory. A few helpers for mouse
// focus and window placement come with it.

#include "engine/ui/ui_wnd.h"
#include "engine/util/math.h"

// Makes a new, unloaded widget of one kind.
using GameWidgetMaker = UIWnd *(*)();

// Adds a kind to the game's factory, tried after the game's own kinds in the
// order of registration: the windows of the menus and the level interface
// ("resourceValue", "artefact", "gameLogo", "comicsFire") register here.
// False (and an error-log line) for an empty name, a null maker, a name the
// factory already knows, or when the table is full.
bool RegisterGameWidget(const char *typeName, GameWidgetMaker maker);
// Forgets every registered kind (the game's own kinds stay).
void ClearRegisteredGameWidgets();

// A new, empty widget of that type (owned by the caller), or null for an
// unknown or empty type.
UIWnd *CreateWidgetByType(const char *typeName);

// Creates the widget the section's "type" names, loads it from the section
// and applies "stage", "select", "isIgnore" and "font"; no parent. Null when
// the type is empty or unknown.
UIWnd *CreateWidget(const char *section, sFilePath iniFile);
// As CreateWidget, then the widget is added to the parent (sharing the
// parent's font unless "font" names its own); with offsetByParent its ini
// position is taken relative to the parent's. Null when it cannot be made or
// the parent has no room for it.
UIWnd *CreateChildWidget(const char *section, UIWnd *parent, sFilePath iniFile, int offsetByParent);
// As CreateChildWidget without the offset, then the widget's position is
// taken relative to an anchor on the parent: the parent's horizontal centre
// (less half the widget's width with "center_to_center_x"), and the parent's
// top ("dockY" -1), bottom (1) or vertical centre (anything else).
UIWnd *CreateDockedChildWidget(const char *section, UIWnd *parent, sFilePath iniFile);

// The menus' mouse focus: the first child (of the first 255) not in state 0
// and under the point takes the focus; children the point left go back to
// normal. Position packed as x | y << 16. True when the focused child changed.
bool UpdateMenuMouseFocus(UIWnd *window, int position);

// The sprite of the window's state plus its style bits, scaled by the factor
// about the sprite's own centre (placed from the window's top-left corner).
void DrawWndSpriteScaled(UIWnd *window, float factor);
// Moves the window so that its centre is on the point, then draws it.
void DrawWndCentredAt(UIWnd *window, sPoint point);
// Moves the window so that its top-left corner is on the point.
void MoveWndTo(UIWnd *window, sPoint point);
