#pragma once

// The game's own widget kinds on top of the engine's: a container whose
// children light up under the mouse, a text that types itself, a sprite
// scrolled in a loop, full screens that open from and close to black, an
// icon with a number, a delayed fading hint, a fade rectangle and a text with
// its own colour and blending. Each is loaded from an ini section by Load
// (the base keys first, then its own) and notifies its parent through the
// parent's OnCommand with itself.

#include <cstdint>

#include "engine/ui/ui_widgets.h"
#include "game/core/timers.h"

namespace Core {

// Hands the sender to the parent's OnCommand; 0 without a parent.
int NotifyParent(UIWnd *sender);

// "wndMouse": the first child under the mouse (not ignored, not in state 0)
// takes the focus; children the mouse left go back to normal.
class UIWndWithMouseTest : public UIWnd {
public:
    int OnMouseMove(int buttons, int position) override;
};

// "typingText": shows its text one character per "period" ms, then notifies
// its parent "timeout" ms after the last one.
class UITypingText : public UITextStatic {
public:
    sTimer typingTimer;
    sTimer endTimer;
    int counter = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    void Start() override;
    int Play(int fadeIn, int flag, int third) override;

    // Shows the whole text and stops typing.
    void Finish();
    // Finishes, then types the text of the key "name" + (counter + 1) of the
    // widget's own section, translated.
    void ShowNextText();

    const char16_t *FullText() const { return m_full.c_str(); }
    int Position() const { return m_position; }

private:
    // The first n characters of the full text become the window's text.
    void ShowFirst(int n);
    void SetFullText(const char16_t *source);

    gHeapWStr m_full;
    int m_length = 0;
    int m_position = 0;
};

// "rollingSprite": the "ignore" sprite scrolled horizontally in a loop, one
// turn per "period" ms, to the right when "isMoveRight" is set.
class UIRollingSprite : public UIWnd {
public:
    bool moveRight = false;
    sInterpolator offset;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
};

class UIFade;

// The base of full screens that come out of black when loaded and go back to
// black on StartFadeOut; the screens override the two "done" operations.
class UIMenuWithFade : public UIWnd {
public:
    enum : int { kOpening = 0, kOpen = 1, kClosing = 2 };
    int menuState = kOpening;

    void Load(sFilePath iniFile, const char *section) override;
    int OnCommand(UIWnd *sender) override;
    virtual void OnFadeInDone();
    virtual void OnFadeOutDone();
    void StartFadeOut();
};

// "iconWithNumber": a sprite widget whose text is drawn right-aligned at
// "numberX", "numberY" from the window's centre.
class UIIconWithNumber : public UIWndSprite {
public:
    int numberX = 0;
    int numberY = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int Draw() override;
    int OnMouseMove(int buttons, int position) override;
};

// "hint": a text that fades in "timeout" ms after Show and fades out on Hide,
// each fade lasting "period" ms. Its window name is "Hint".
class UIHint : public UITextStatic {
public:
    enum : int { kFadingIn = 0, kFadingOut = 1, kShown = 2, kHidden = 3 };
    int hintState = kHidden;
    sTimer fadeTimer;
    int fadeTime = 0;
    sTimer delayTimer;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    void Show(const char16_t *newText);
    void Hide();
};

// "fade": a black rectangle whose alpha runs between "start" and "fin".
class UIFade : public UIWnd {
public:
    int startAlpha = 255;
    int finAlpha = 0;
    bool freeze = false;
    int period = 0;
    sInterpolator alpha;

    UIFade();
    void Load(sFilePath iniFile, const char *section) override;
    // fadeIn: start to fin, else fin to start; freeze holds the end value.
    void Start(int periodMs, bool freezeAtEnd, bool fadeIn);
    int Play(int fadeIn, int freezeAtEnd, int third) override;
    int Update(int ms) override;
    int Draw() override;
    using UIWnd::Start;
};

// "colorText": a word-wrapped text in its own colour ("r", "g", "b", "a")
// and blending ("isMul": texture times colour, else the colour with the
// texture's shape).
class UIColorText : public UITextStatic {
public:
    bool isMul = false;

    void Load(sFilePath iniFile, const char *section) override;
    int Draw() override;
};

} // namespace Core
