#pragma once

// The screens that frame the game: the start-up logos of
// "data/logo/logo.ini" (one full-screen picture a section, with optional
// fades and a frame-by-frame animation), the two closing pictures shown when
// the player leaves, and the composed game logo that menu layouts place with
// the type "gameLogo".

#include <string>

#include "game/core/widgets/core_widgets.h"

class CBaseSprite;

constexpr const char *kLogoIni = "data/logo/logo.ini";
constexpr int kLogoDefaultShowMs = 7000;

class UILogo : public UIWnd {
public:
    int logoIndex = 0;
    CBaseSprite *sprite = nullptr; // one reference held
    std::string pictureName;
    std::string sectionName;
    int frameCount = 0;
    int videoTime = 0;
    int showTime = kLogoDefaultShowMs;
    int fadeInTime = 0;
    int fadeOutStart = kLogoDefaultShowMs;
    int px = 0, py = 0;
    uint32_t background = 0xFF000000u;
    bool hasBackground = false;

    explicit UILogo(int index);
    ~UILogo() override;
    UILogo(const UILogo &) = delete;
    UILogo &operator=(const UILogo &) = delete;

    int OnKeyDown(int key, int lParam) override;
    int Update(int ms) override;
    int Draw() override;

    // The frame shown at the logo's clock (1 for a still logo).
    int FrameAt(int time) const;

private:
    std::string FrameName(int frame) const;
    bool m_handedOver = false;
};

// Formats a frame number into a picture name that holds one integer
// conversion ("%d", "%03d", "%i" with flags and width); any other '%' or a
// result longer than 1023 characters leaves the name as it is.
std::string FormatLogoFrameName(const std::string &pattern, int frame);

UIWnd *CreateLogo();

namespace Menu {

class UILast : public Core::UIMenuWithFade {
public:
    sTimer displayTimer;
    bool done = false;
    int kind = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int Update(int ms) override;
    void OnFadeInDone() override;
    void OnFadeOutDone() override;

private:
    bool m_reported = false;
};

class UIGameLogo : public UIWnd {
public:
    void Load(sFilePath iniFile, const char *section) override;
};

// Kind 1 "data/menu/last2.ini", any other kind "data/menu/last.ini".
UIWnd *CreateLastScreen(int kind);

// Registers "gameLogo" with the game's widget factory (once a run).
void RegisterMenuWidgets();

} // namespace Menu
