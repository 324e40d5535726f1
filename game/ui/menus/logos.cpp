/*
 * Runs the picture screens around the game. A logo reads its settings from the section its index
 * selects, and its clock, advanced in Update, drives the animation and both fades in Draw. When
 * its time is up it hands the root screen to a logo with the next index; an index past the last
 * section yields no sprite, and Draw then moves on to the application loading. The closing screen
 * instead goes from a fade-in through a timed wait to a fade-out, then reports once that it is
 * done. The composed logo widget is built from its own layout file and registered under its type
 * name.
 */
#include "game/ui/menus/logos.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprites.h"
#include "game/app/app_flow.h"
#include "game/app/game_hooks.h"
#include "game/core/widgets/game_root.h"
#include "game/core/widgets/widget_factory.h"
#include "game/core/widgets/widget_util.h"

namespace {

// Longest formatted name accepted, without the terminating zero; the buffer that uses it is one
// char larger.
constexpr size_t kMaxPictureName = 1023;

// The section names of the logo file in file order, without a fixed buffer.
std::vector<std::string> LogoSections() {
    const int needed = iniGetSectionNames(kLogoIni, nullptr, 0);
    // The names arrive as zero-terminated strings one after another, and an empty string ends the
    // walk below. The zero fill and two spare bytes give that end even when no section is found.
    std::vector<char> buffer(size_t(needed > 0 ? needed : 0) + 2, '\0');
    iniGetSectionNames(kLogoIni, buffer.data(), int(buffer.size()));
    std::vector<std::string> names;
    for (const char *p = buffer.data(); *p != '\0'; p += names.back().size() + 1) {
        names.emplace_back(p);
    }
    return names;
}

// Limits a colour channel to 0..255, because the caller shifts it into a packed colour where a
// larger value would spill into its neighbour. A missing key gives 0.
int ReadCapped(const char *section, const char *key) {
    const int v = iniGetInt(kLogoIni, section, key, 0);
    return v > 255 ? 255 : (v < 0 ? 0 : v);
}

bool HasValue(const char *section, const char *key) {
    const char *v = iniGetString(kLogoIni, section, key, "");
    return v != nullptr && v[0] != '\0';
}

uint32_t BlackAlpha(long alpha) {
    return uint32_t(alpha > 255 ? 255 : (alpha < 0 ? 0 : alpha)) << 24;
}

// Null entries do not count, so a window whose sprites are all null has no picture.
bool HasPicture(const UIWnd *window) {
    for (const CBaseSprite *sprite : window->sprites) {
        if (sprite != nullptr) {
            return true;
        }
    }
    return false;
}

} // namespace

// The pattern comes from a data file and is passed to snprintf with a single int, so it must hold
// exactly one integer conversion. "logo%03d" with frame 7 gives "logo007", while "%s", "%%" or two
// conversions return the pattern unchanged.
std::string FormatLogoFrameName(const std::string &pattern, int frame) {
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            continue;
        }
        size_t j = i + 1;
        while (j < pattern.size() &&
               (pattern[j] == '0' || pattern[j] == '-' || pattern[j] == '+' || pattern[j] == ' ')) {
            ++j;
        }
        while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j])) != 0) {
            ++j;
        }
        // At most five flag and width characters may stand between the percent sign and the
        // letter: "%03d" has j - i = 3 and passes.
        if (j >= pattern.size() || (pattern[j] != 'd' && pattern[j] != 'i') || j - i > 6) {
            return pattern;
        }
        ++conversions;
        i = j;
    }
    if (conversions != 1) {
        return pattern;
    }
    char buffer[kMaxPictureName + 1];
    const int n = std::snprintf(buffer, sizeof buffer, pattern.c_str(), frame);
    if (n < 0 || size_t(n) > kMaxPictureName) {
        return pattern;
    }
    return buffer;
}

UILogo::UILogo(int index) : logoIndex(index) {
    const std::vector<std::string> sections = LogoSections();
    if (index >= 0 && size_t(index) < sections.size()) {
        sectionName = sections[size_t(index)];
    }
    const char *s = sectionName.c_str();
    frameCount = iniGetInt(kLogoIni, s, "lenght", 0);
    videoTime = iniGetInt(kLogoIni, s, "video_time", 0);
    // The presence test keeps an explicit show_time of 0 apart from a missing one, which takes the
    // default.
    showTime =
        HasValue(s, "show_time") ? iniGetInt(kLogoIni, s, "show_time", 0) : kLogoDefaultShowMs;
    // Starting the fade-out at the end of the show time means no fade-out unless hide_start below
    // moves it earlier.
    fadeOutStart = showTime;
    pictureName = iniGetString(kLogoIni, s, "name", "");
    if (frameCount >= 2) {
        pictureName = FrameName(FrameAt(0));
    }
    if (!sectionName.empty() && !pictureName.empty()) {
        sprite = grLoadSprite(pictureName.c_str(), nullptr);
    }
    background = 0xFF000000u | uint32_t(ReadCapped(s, "bg_r")) << 16 |
                 uint32_t(ReadCapped(s, "bg_g")) << 8 | uint32_t(ReadCapped(s, "bg_b"));
    hasBackground = HasValue(s, "bg_r") || HasValue(s, "bg_g") || HasValue(s, "bg_b");
    if (sprite != nullptr) {
        px = 0;
        py = 0;
        xs = sprite->width;
        ys = sprite->height;
    }
    const int unhide = iniGetInt(kLogoIni, s, "unhide_time", 0);
    if (unhide != 0) {
        fadeInTime = unhide;
    }
    const int hide = iniGetInt(kLogoIni, s, "hide_start", 0);
    if (hide != 0) {
        fadeOutStart = hide;
    }
    strCopyN(name, "Logo", kUINameSize);
}

UILogo::~UILogo() {
    grReleaseSprite(sprite);
}

// Frames count from 1. With videoTime 1000 and 10 frames the period is 100 ms, so time 250 gives
// 250 / 100 + 1 = 3.
int UILogo::FrameAt(int time) const {
    if (frameCount < 2) {
        return 1;
    }
    // A video shorter than its frame count still steps one frame a ms.
    int period = videoTime / frameCount;
    if (period < 1) {
        period = 1;
    }
    return time / period + 1;
}

std::string UILogo::FrameName(int frame) const {
    return FormatLogoFrameName(iniGetString(kLogoIni, sectionName.c_str(), "name", ""), frame);
}

// Skips to the fade-out rather than cutting the logo off. With showTime 7000 and fadeOutStart
// 6000, a key at 2000 leaves 1000 ms of fade; a key during the fade changes nothing.
int UILogo::OnKeyDown(int, int) {
    if (clock < fadeOutStart) {
        clock = fadeOutStart;
    }
    return 0;
}

int UILogo::Update(int ms) {
    clock += ms;
    // Update and Draw share m_handedOver, so one logo hands over once, whichever of them gets
    // there first.
    if (clock > showTime && !m_handedOver) {
        m_handedOver = true;
        SwitchRootScreen(new UILogo(logoIndex + 1), 0);
        return 1;
    }
    return 0;
}

int UILogo::Draw() {
    if (sprite == nullptr) {
        if (!m_handedOver) {
            m_handedOver = true;
            ShowAppLoading();
        }
        return 1;
    }
    if (frameCount > 1 && clock < videoTime) {
        const std::string next = FrameName(FrameAt(clock));
        if (strCmpNoCase(next.c_str(), pictureName.c_str()) != 0) {
            pictureName = next;
            // The logo holds one sprite reference, so the old frame is released once the new one
            // has been requested. If the load fails the sprite stays null, and a later Draw takes
            // the branch at the top.
            CBaseSprite *old = sprite;
            sprite = grLoadSprite(pictureName.c_str(), nullptr);
            grReleaseSprite(old);
            if (sprite == nullptr) {
                return 0;
            }
        }
    }
    const float w = float(sprite->width);
    const float h = float(sprite->height);
    if (hasBackground) {
        grFillRect(0.0f, 0.0f, w, h, background);
    }
    grDrawSpriteAt(px, py, sprite);
    // The black veil thins from opaque to clear: with fadeInTime 1000, clock 250 gives alpha 191.
    if (clock < fadeInTime) {
        grFillRect(0.0f, 0.0f, w, h,
                   BlackAlpha(std::lround(255.0 - double(clock) * 255.0 / double(fadeInTime))));
    }
    if (clock > fadeOutStart) {
        // The veil thickens until showTime: from 6000 to 7000, clock 6500 gives alpha 128. A span
        // of zero or less would break the division, so it goes straight to full black.
        const int span = showTime - fadeOutStart;
        const long alpha =
            span > 0 ? std::lround(double(clock - fadeOutStart) * 255.0 / double(span)) : 255;
        grFillRect(0.0f, 0.0f, w, h, BlackAlpha(alpha));
    }
    return 0;
}

UIWnd *CreateLogo() {
    return new UILogo(0);
}

namespace Menu {

void UILast::Load(sFilePath file, const char *sectionName) {
    Core::UIMenuWithFade::Load(file, sectionName);
    CreateChildWidget("Back", this, file, 0);
    displayTimer.period = 5000;
}

void UILast::OnFadeInDone() {
    menuState = kOpen;
    displayTimer.Restart();
}

void UILast::OnFadeOutDone() {
    done = true;
}

// Stopping the timer makes a further key leave the fade alone, and kClosing keeps Update from
// starting a second fade-out from the timer.
int UILast::OnKeyDown(int key, int lParam) {
    if (!displayTimer.IsStopped()) {
        displayTimer.Stop();
        if (UIWnd *fade = FindChild("Fade")) {
            fade->Play(0, 1, 0);
        }
        menuState = kClosing;
    }
    return UIWnd::OnKeyDown(key, lParam);
}

int UILast::Update(int ms) {
    const UIWnd *back = FindChild("Back");
    // Without a picture there is nothing to show, so the screen finishes at once instead of
    // waiting out its fades and timer.
    if (back == nullptr || !HasPicture(back)) {
        done = true;
    }
    if (done) {
        // Update may run again after the screen is done, so the flag keeps the action from being
        // requested twice.
        if (!m_reported) {
            m_reported = true;
            RunAppAction(OnLastScreenDone, kind);
        }
        return 1;
    }
    if (menuState == kOpen && displayTimer.Update(ms)) {
        StartFadeOut();
    }
    return UIWnd::Update(ms);
}

UIWnd *CreateLastScreen(int kind) {
    auto *screen = new UILast();
    screen->kind = kind;
    screen->Load(kind == 1 ? "data/menu/last2.ini" : "data/menu/last.ini", "Main");
    return screen;
}

void UIGameLogo::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    constexpr const char *kFile = "data/menu/gameLogo.ini";
    for (const char *child : {"Glow1", "Glow2", "Front"}) {
        CreateChildWidget(child, this, kFile, 1);
    }
    // The widget takes the size of its front picture, replacing the one its own layout section
    // gave.
    if (const UIWnd *front = FindChild("Front")) {
        xs = front->xs;
        ys = front->ys;
    }
    SetIniName(kFile);
}

void RegisterMenuWidgets() {
    // Creating a trial widget shows whether the type is already known; the trial is deleted, and a
    // repeated call registers nothing.
    if (UIWnd *known = CreateWidgetByType("gameLogo")) {
        delete known;
        return;
    }
    RegisterGameWidget("gameLogo", []() -> UIWnd * { return new UIGameLogo(); });
}

} // namespace Menu
