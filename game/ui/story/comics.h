#pragma once

// The comics pages between levels: a full-screen picture with a typed caption
// of one or more texts and a few animated pieces (gliding figures, teleport
// glows, a flickering fire, fireworks on page 22). Each page is one screen;
// when it has faded out it asks the level flow for what follows.

#include "engine/ui/ui_wnd.h"
#include "engine/util/math.h"
#include "game/core/timers.h"
#include "game/core/widgets/core_widgets.h"

namespace Menu {

constexpr const char *kComicsIni = "data/menu/comics.ini";
constexpr int kComicsPages = 25;
constexpr int kComicsNextTextMs = 1500;
constexpr int kComicsAutoCloseMs = 7000;

class UIComics : public Core::UIMenuWithFade {
public:
    int rowFlag = 0;
    int textNumber = 1;
    int page = 1;
    bool textsFinished = false;
    sTimer autoClose;
    sTimer nextTextDelay;
    bool pageDone = false;
    bool skip = false;

    UIComics();
    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;
    void OnFadeInDone() override;
    void OnFadeOutDone() override;

    bool HasNextText() const;
    bool NextText();
    void FinishTexts();
    void Close();

    Core::UITypingText *Caption() const { return caption_; }

private:
    Core::UITypingText *caption_ = nullptr;
    bool reported_ = false;
};

// A figure that waits, then glides in a straight line while its opacity runs.
class UIComicsMover : public UIWnd {
public:
    enum : int { kWaiting = 0, kMoving = 1, kDone = 2 };
    sTimer startDelay;
    sTimer opacityDelay;
    sTimer wholeEffect;
    float opacityBegin = 0.0f;
    float opacityEnd = 0.0f;
    float opacity = 0.0f;
    int startX = 0, startY = 0;
    float dirX = 0.0f, dirY = 0.0f;
    float distance = 0.0f;
    float speed = 0.0f;
    int phase = kWaiting;
    bool opacityRunning = false;

    using UIWnd::Load;
    virtual void Load(sFilePath iniFile, const char *section, bool opaque);
    int Update(int ms) override;

private:
    void ApplyOpacity();
    int opacityPeriod_ = 0;
};

// Four glow parts, each running an alpha and a scale curve once over its own
// period and holding the end; a sound plays once its period has passed.
class UIComicsTeleportation : public UIWnd {
public:
    static constexpr int kParts = 4;
    struct sPart {
        sTimer timer;
        sCurve4 alpha{};
        sCurve4 scale{};
    };
    sPart parts[kParts];
    sTimer soundTimer;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    void Start() override;
};

// "comicsFire": the widget's sprite drawn additively, flickering in scale and
// brightness ten times a second.
class UIComicsFire : public UIWnd {
public:
    float scale = 1.0f;
    float brightness = 0.0f;
    sTimer flicker;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
};

// A loaded page 1 .. 25 of the comics.
UIWnd *CreateComics(int page);

} // namespace Menu
