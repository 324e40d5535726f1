#pragma once

// The medal pads of the level: an earned medal flies from where it was earned
// to the first idle pad, which slides in from the right edge, shows the
// medal with its caption for five seconds and slides out again.

#include <memory>
#include <vector>

#include "engine/ui/ui_wnd.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/objects/effects/screen_effects.h"
#include "game/players/achievements.h"

namespace Interface {

constexpr const char *kAchievementsInterfaceIni = "data/interface/achievementsInterface.ini";
constexpr int kEventLevelStarted = 1;
constexpr int kEventLevelLeft = 10;

class UIAchPad : public UIWnd {
public:
    enum : int { kIdle = 0, kArriving, kShown, kLeaving, kLeft };
    int medalX = 0, medalY = 0;
    int medalPosX = 0, medalPosY = 0;
    sTimer timer;
    Game::sMedalView medal;
    int targetX = 0, targetY = 0;
    int padState = kIdle;
    std::unique_ptr<FxManager::cSimpleEffect> effect;

    void Load(sFilePath iniFile, const char *section) override;
    // Returns 1 in the step the pad has left.
    int Update(int ms) override;
    int Draw() override;
    void Start() override;
};

class UIAchievementInterface : public UIWnd, public Game::cObserver {
public:
    using UIWnd::AddChild;
    using UIWnd::GetChildCount;
    std::vector<std::unique_ptr<UIAchPad>> pads;
    std::vector<sPoint> padPlaces;
    int padCount = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    void OnEvent(const sEventData *event) override;
    void ShowMedal(const Game::sMedalView &view, const char16_t *caption, sPoint point);
};

UIAchievementInterface *CreateAchievementInterface();

} // namespace Interface
