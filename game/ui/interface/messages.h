#pragma once

// The words at the two ends of a level: the blinking start text and the
// level-won letters that drop onto a line, rest and fade.

#include "engine/ui/ui_wnd.h"
#include "game/core/timers.h"

namespace Interface {

class UIGameMessage : public UIWnd {
public:
    sBlinkTimer blink;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    // The alpha the text is drawn with now (0..255).
    int CurrentAlpha() const;
};

struct sFlyingLetter {
    int time = 0;
    char16_t ch = 0;
    int width = 0, height = 0;
    int state = 0; // 0 off, 1 falling, 2 resting, 3 done
    float x = 0.0f, y = 0.0f;
    int targetY = 374;
    float gravity = 98.0f;
    float velocity = 0.0f;
    float bounce = 0.3f;
};

struct sFlyingLetters {
    static constexpr int kMax = 128;
    int state = 0; // 0 idle, 1 running
    int count = 0;
    char16_t text[kMax + 1] = {};
    sFlyingLetter letters[kMax];
};

class UIFlyingMessage : public UIWnd {
public:
    UIFlyingMessage();
    ~UIFlyingMessage() override;
    void Start() override;
    int Update(int ms) override;
    int Draw() override;

    sFlyingLetters *record = nullptr;
    bool IsRunning() const { return record != nullptr && record->state != 0; }
};

// One letter's step of dt ms.
void UpdateFlyingLetter(sFlyingLetter &letter, int dt);

} // namespace Interface
