#pragma once

// The engine's ready-made widgets: a sprite window, a word-wrapping text, a
// button with a prompt window, a three-part button and a one-line edit, the
// drawing helpers they share, and the factory that makes engine widgets from
// a layout's type name.

#include "engine/gfx/draw_batch.h"
#include "engine/ui/ui_wnd.h"

// Longest line the word wrap hands to the font (UTF-16 units).
constexpr int kUIMaxLineUnits = 1023;

class UIWndSprite : public UIWnd {
public:
    int16_t xsSpr = 0, ysSpr = 0;          // 0: the sprite's own size
    int8_t xalignSpr = -1, yalignSpr = -1; // -1 left/top, 0 centre, > 0 right/bottom

    void LoadFromIni(sFilePath iniFile, const char *section, int reload) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int Draw() override;
};

class UITextStatic : public UIWndSprite {
public:
    float xFont = 1.0f, yFont = 1.0f, spacing = 1.0f;

    void LoadFromIni(sFilePath iniFile, const char *section, int reload) override;
    int Draw() override;
    virtual void DrawLine(const char16_t *line, int lineX, int lineY);
};

// One line of a wrapped text: a span of the text.
struct sUITextLine {
    int start;
    int length;
};
// Breaks the text into lines for a widget width (Draw's word wrap); returns
// the number of lines written into lines (at most maxLines; the count of all
// lines when lines is null).
int uiWrapText(CGraphFont *font, const char16_t *text, int width, float xFont, sUITextLine *lines,
               int maxLines);

class UIWndButtonPrompt : public UIWndSprite {
public:
    UIWnd *prompt = nullptr; // owned

    ~UIWndButtonPrompt() override;
    void LoadFromIni(sFilePath iniFile, const char *section, int reload) override;
    void OnFocusChanged() override;
    int Draw() override;
    // Gives the button its prompt window (the old one is deleted).
    void SetPrompt(UIWnd *window);
};

// Sprite slots 4..7 hold the left caps, 8..11 the right caps, per state.
class UIWndButtonIE : public UIWndButtonPrompt {
public:
    void Load(sFilePath iniFile, const char *section) override;
    int Draw() override;
};

class UIEditIE : public UIWndButtonIE {
public:
    int16_t cursor = 0;
    int16_t lengthLimit = 1024;
    sColor cursorColor = 0xFFFFFFFFu;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnChar(int character, int lParam) override;
    int Draw() override;
    void SetValue(float value) override;
};

// A new, unloaded engine widget for a layout type name (ASCII case ignored):
// "sprite", "ieButton", "text", "switch", "progress", "progress2",
// "switchselect", "ieEdit"; null for any other name.
UIWnd *uiCreateWidget(const char *typeName);

// The draw state of widget drawing for a colour: texture as it is for opaque
// white, modulated by the colour otherwise.
sDrawState uiWidgetDrawState(sColor color);
// The font style of a widget's text: (state + select) & 3.
int uiWidgetTextStyle(const UIWnd *widget);
// The state sprite at the widget's position, then the bounds outline.
void uiDrawStateSprite(UIWnd *widget);
// The widget's text, lines split at "<>".
void uiDrawWidgetText(UIWnd *widget);
