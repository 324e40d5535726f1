#pragma once

// The engine widgets that hold a choice or a value: a multiple-choice button,
// the same with arrows, a progress bar the player can set and a slider that
// reports the start and end of a drag. Their parts (choices, track pieces)
// are child windows loaded from other sections of the same ini file.

#include "engine/ui/ui_widgets.h"

// Slider notification codes (OnNotify).
constexpr int kUINotifyChangeBegin = 256;
constexpr int kUINotifyChanged = 0;
constexpr int kUINotifyChangeEnd = 257;

// The choices are the children; the current choice is the focused child.
class UISwitchBase : public UIWndButtonPrompt {
public:
    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int Update(int ms) override;
    int Draw() override;

    void SelectPrev();
    void SelectNext();
};

class UISwitchSelect : public UIWndButtonIE {
public:
    UIWndSprite leftArrow;
    UIWndSprite rightArrow;

    ~UISwitchSelect() override;
    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int Move(int dx, int dy) override;
    int Draw() override;
    UIWnd *AddChild(UIWnd *window) override;
    void SetState(int newState) override;
};

// Children "0", "1", "2": the empty track, the filled track, the handle.
class UIProgress : public UIWndButtonPrompt {
public:
    float value = 0.0f;
    int repeat = 0; // 0 none; +t / -t: Right / Left held since clock t
    int vertical = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int Update(int ms) override;
    int Draw() override;
    void SetValue(float newValue) override;
    float GetValue() override;
};

class UIProgress2 : public UIWndButtonPrompt {
public:
    float value = 0.0f;
    uint8_t vertical = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int Update(int ms) override;
    int Draw() override;
    void SetValue(float newValue) override;
    float GetValue() override;
    int OnMouseWheel(int delta, int a, int b) override;
};
