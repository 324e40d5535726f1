#pragma once

// The player's book: two facing pages per spread. Spreads 0 .. 3 show an
// episode's runes on the left and its artefacts on the right, spreads 4 .. 8
// the medals on the left. Page buttons and two bookmarks turn the pages; a
// turn plays the page animation, flies the book effect along a curve and
// fades the controls out and back in.

#include "engine/ui/ui_wnd.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/objects/effects/screen_effects.h"

namespace Menu {

constexpr const char *kBookIni = "data/menu/UIBook.ini";
constexpr int kBookLastSpread = 8;
constexpr int kBookRuneSpreads = 4;

// The page offsets every page of the book is moved by.
struct sBookPageOffsets {
    int leftX = 0, leftY = 0;
    int rightX = 0, rightY = 0;
};

class UIBookRunesPage : public UIWnd {
public:
    int pageNumber = 1;
    sAnimInstance glow;
    int glowX = 0, glowY = 0;
    sInterpolator glowPulse;
    float glowAmplitude = 80.0f;

    explicit UIBookRunesPage(int n) : pageNumber(n) {}
    ~UIBookRunesPage() override;
    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int Update(int ms) override;
    int Draw() override;

    bool HasGlow() const { return glow.sprite != nullptr || glow.idHash != 0; }
};

class UIBookArtefactPage : public UIWnd {
public:
    char episode[101] = {};

    explicit UIBookArtefactPage(const char *episodeName);
    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
};

class UIBookAchivementPage : public UIWnd {
public:
    int pageNumber = 0;

    explicit UIBookAchivementPage(int p) : pageNumber(p) {}
    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int Update(int ms) override;
    int Draw() override;
};

class UIBook : public UIWnd {
public:
    enum : int { kIdle = 0, kTurning = 2 };
    enum : int { kControlLeft = 0, kControlRight, kControlAchBookmark, kControlArtBookmark };
    static constexpr int kControls = 4;

    int mode = 0;
    int turnState = kIdle;
    int spread = 0;
    UIWnd *leftPage = nullptr;
    UIWnd *rightPage = nullptr;
    UIWnd *back = nullptr;
    UIWnd *controls[kControls] = {};
    int16_t mouseX = 0, mouseY = 0;
    sAnimInstance pageTurn;
    int pageX = 0, pageY = 0;
    FxManager::cMultiEffect *effect = nullptr;
    sPointF curve[3] = {};
    int direction = 0;
    int bookmarkBaseY = 0;
    sBookPageOffsets offsets;

    ~UIBook() override;
    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;

    void TurnTo(int target);
    bool IsTurning() const { return !pageTurn.timer.IsStopped(); }

    // The pages of a spread (the right one null from spread 4 on).
    UIWnd *MakeLeftPage(int n) const;
    UIWnd *MakeRightPage(int n) const;

private:
    void HoverControls();
};

// A loaded book; mode 0 in a level, 1 after the scores, 2 from the map.
UIWnd *CreateBook(int mode);

} // namespace Menu
