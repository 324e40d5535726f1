#pragma once

// UIWnd: the widget base of the engine. A window is a rectangle in logical
// coordinates with a text, four state sprites, a font, two state sounds, an
// optional effect and up to 127 children, one of which has the focus. Input
// goes down the tree through the focused children; update and draw visit the
// whole tree.
//
// Lifetime: a window owns its children. RemoveChild (and uiDeleteWnd) delete a
// window at once unless a handler is running on it or on one of its
// descendants; then the window leaves the tree at once and is deleted when
// the last such handler has returned. Handlers count as running while a
// UIWndGuard is held on their window; every call the engine widgets make into
// another window holds one, and so should any code that calls into a window
// whose handler may remove it.

#include <cstdint>

#include "engine/util/math.h"
#include "engine/util/strings.h"

class CBaseSprite;
class CGraphFont;

constexpr int kUIMaxChildren = 128; // the array; at most 127 are used
constexpr int kUINameSize = 24;
constexpr int kUISoundNameSize = 16;
constexpr int kUISpriteSlots = 12;

// Window states.
enum : int8_t {
    kUIStateIgnore = 0,
    kUIStateNormal = 1,
    kUIStateActive = 2,
    kUIStatePress = 3,
};

// Window flag bits.
enum : uint8_t {
    kUIFlagHidden = 0x01,
    kUIFlagSelectMask = 0x06, // two bits, added to the font style
    kUISelectShift = 1,
    kUIFlagEditSelected = 0x08,
};

// A timed rotation, scale and move of a window's drawing.
struct sUIEffect {
    uint8_t type = 0; // 0 none; bit 0: runs toward the end and stays; >= 4: eased move
    int period = 0;   // ms
    int start = 0;    // ms on the window's clock
    int16_t targetX = 0;
    int16_t targetY = 0;
    float rotate = 0.0f; // radians
    float scale = 0.0f;

    // Reads "type", "period", "x", "y", "scale" and "rotate" (degrees).
    void Load(sFilePath iniFile, const char *section);
    int IsActive(int clock) const;
    // (clock - start) / period, at most 1; 1 for a period of 0 or less.
    float Progress(int clock) const;
};

// Pushes the effect's matrix for a window whose centre is `centre`.
void uiPushEffectTransform(const sUIEffect *effect, int clock, sPoint centre);

class UIWnd {
public:
    gHeapWStr text;
    gHeapStr iniFile;
    gHeapStr section;
    UIWnd *parent = nullptr;
    UIWnd *children[kUIMaxChildren] = {};
    char name[kUINameSize] = {};
    int8_t focus = -1;
    int16_t x = 0, y = 0;
    int16_t iniX = 0, iniY = 0;
    int16_t xs = 0, ys = 0;
    int8_t state = kUIStateNormal;
    int8_t xalign = 0, yalign = 0;
    uint8_t flips = 0;
    CBaseSprite *sprites[kUISpriteSlots] = {};
    CGraphFont *font = nullptr;
    int clock = 0;
    char sndNormalActive[kUISoundNameSize] = {};
    char sndActivePress[kUISoundNameSize] = {};
    uint8_t flags = 0;
    sColor color = 0xFFFFFFFFu;
    sUIEffect *effect = nullptr;

    UIWnd() = default;
    UIWnd(const UIWnd &) = delete;
    UIWnd &operator=(const UIWnd &) = delete;

    virtual ~UIWnd();
    virtual void Load(sFilePath iniFile, const char *section);
    virtual void LoadFromIni(sFilePath iniFile, const char *section, int reload);
    virtual int OnKeyDown(int key, int lParam);
    virtual int OnKeyUp(int key, int lParam);
    virtual int OnChar(int character, int lParam);
    virtual int Move(int dx, int dy);
    virtual int OnMouseMove(int buttons, int position);
    virtual int Play(int fadeIn, int flag, int third);
    virtual int OnCommand(UIWnd *sender);
    virtual int OnNotify(UIWnd *sender, int code);
    virtual void OnFocusChanged();
    virtual void Reload(int value);
    virtual int Update(int ms);
    virtual int Draw();
    virtual UIWnd *AddChild(UIWnd *window);
    virtual void RemoveChild(UIWnd *window);
    virtual void Start();
    virtual int HitTest(int px, int py);
    virtual void SetValue(float value);
    virtual float GetValue();
    virtual void SetState(int newState);
    virtual void Reserved22();
    virtual int *GetPos(int pos[2]);
    virtual void SetPos(const int pos[2]);
    virtual int OnMouseWheel(int delta, int a, int b);

    UIWnd *FindChild(const char *childName) const;
    int FindChildIndex(const char *childName) const;
    int GetChildCount() const;
    UIWnd *GetChild(int index) const;
    UIWnd *FocusedChild() const;

    void SetFocus(int index, int direction);
    void UpdateMouseFocus(int buttons, int position);
    void SetColor(sColor newColor);
    void SetText(const char16_t *newText);
    void SetTextUtf8(const char *newText);
    void SetTextF(const char *format, ...) QV_PRINTF_LIKE(2, 3);
    void SetIniName(const char *fileName);
    void PlayStateSound(int oldState, int newState);

    bool IsHidden() const { return (flags & kUIFlagHidden) != 0; }
    void SetHidden(bool hidden);
    // 1 when the window has an effect that is not running: input is consumed.
    int EffectGate() const;
    int EffectActive() const;
    // (x + xs / 2, y + ys / 2).
    sPoint Centre() const;
    // Pushes the effect transform when the effect is active; returns 1 when
    // pushed.
    int PushEffect();

    // Lifetime bookkeeping (see the top of this file).
    int BusyCount() const { return m_busy; }
    bool IsDeletePending() const { return m_deletePending; }

private:
    friend class UIWndGuard;
    friend void uiDeleteWnd(UIWnd *window);
    // Takes the window out of the child array; 1 when it was there.
    int DetachChild(UIWnd *window);

    int m_busy = 0;
    bool m_deletePending = false;
};

// Holds a window as "handler running" for its lifetime.
class UIWndGuard {
public:
    explicit UIWndGuard(UIWnd *window);
    ~UIWndGuard();
    UIWndGuard(const UIWndGuard &) = delete;
    UIWndGuard &operator=(const UIWndGuard &) = delete;

private:
    UIWnd *m_window;
};

// Takes the window out of its parent and deletes it (later, when a handler is
// running on it or a descendant). Null does nothing.
void uiDeleteWnd(UIWnd *window);

// Position packing of the input operations: x | y << 16.
inline int uiPackPoint(int px, int py) {
    return static_cast<int>((static_cast<uint32_t>(px) & 0xFFFFu) |
                            (static_cast<uint32_t>(py) << 16));
}
inline int uiPointX(int packed) {
    return static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFFu);
}
inline int uiPointY(int packed) {
    return static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
}

// The "uibound" and "uiedit" debug modes.
int uiBoundsMode();
int uiEditMode();

// Writes x, y, xs and ys into the window's ini file, section = its name.
void uiSaveEditedRect(UIWnd *window);
// The edit-mode key handler of the sprite widgets.
int uiEditModeKey(UIWnd *window, int key, int lParam);
// The bounds outline: white when edit-selected, else magenta.
void uiDrawBounds(const UIWnd *window);
