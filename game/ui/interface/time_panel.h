#pragma once

// The level clock as a two-coloured bar (green: level time, yellow: bonus
// time) and the diamonds score counting toward its value.

#include "engine/ui/ui_wnd.h"
#include "game/core/timers.h"

namespace FxManager {
class cSimpleEffect;
}

namespace Interface {

class UIGameTimeInterface : public UIWnd {
public:
    static constexpr float kBonusShare = 0.29f;
    static constexpr float kLevelShare = 0.71f;
    static constexpr int kFillPeriod = 4000;

    sApproachValue score;
    sTimer fill;
    FxManager::cSimpleEffect *effects[3] = {}; // appear, expert failed, all failed
    sTimer effectTimer;
    bool bonusEffectStarted = false;
    bool fillSoundPlayed = false;

    UIGameTimeInterface();
    ~UIGameTimeInterface() override;
    // The children and effects from the panel's own file.
    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int Update(int ms) override;
    int Draw() override;

    void ResetTimeBar();
    void StartTimeBar();

    void SetBars(int phase, float f);
    sPoint BarEnd() const;
    bool IsFilling() const { return !fill.IsStopped(); }

private:
    void StopEmission();
};

} // namespace Interface
