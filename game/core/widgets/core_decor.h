#pragma once

// Decorations and small animated widgets: four pulsing arrows around a
// rectangle, a nine-part frame, a turning glow, a bobbing three-part button
// and a window that plays one animation of the table.

#include <cstdint>

#include "engine/ui/ui_widgets.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"

namespace Core {

// "arrowsMarker": the "ignore" sprite drawn at the four corners, turned to
// each, moving in and out by "ampl" pixels once per "period" ms.
class UIArrowsMarker : public UIWnd {
public:
    sSineOsc pulse;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
};

// "frame": a rectangle framed by edge, middle and corner sprites; the set
// "left", "up", "center", "corner" in state 0, the set ending in "2" in the
// other states. The sprites live in slots 4 to 11.
class UIFrame : public UIWnd {
public:
    enum : int { kLeft = 0, kUp = 1, kCenter = 2, kCorner = 3 };
    static constexpr int kFirstSet = 4;
    static constexpr int kSecondSet = 8;

    void Load(sFilePath iniFile, const char *section) override;
    int Draw() override;
    CBaseSprite *Piece(int set, int piece) const { return sprites[set + piece]; }
};

// "rotatingGlow": the state-0 sprite turning once per "glowPeriod" ms with an
// alpha pulse over "fadePeriod" ms.
class UIRotatingGlow : public UIWndSprite {
public:
    sSineOsc fade;
    sInterpolator angle;
    float scale = 1.0f;
    bool pulsing = false;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    // The alpha the glow is drawn with now.
    int DrawAlpha() const;
};

// "floatButton": a three-part button whose state sprite bobs "delta" pixels
// once per "period" ms, across with "isDeltaX", else up and down.
class UIFloatingButton : public UIWndButtonIE {
public:
    sSineOsc bob;
    bool isDeltaX = false;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
};

// "anim": plays the animation "anim" and hides itself after each completed
// period.
class UIAnimWnd : public UIWndSprite {
public:
    int16_t drawnW = 0;
    int16_t drawnH = 0;
    sAnimInstance anim;

    ~UIAnimWnd() override;
    void Load(sFilePath iniFile, const char *section) override;
    void SetScale(float sx, float sy);
    void Start() override;
    int Update(int ms) override;
    int Draw() override;
};

} // namespace Core
