#pragma once

// The strip of resource counters over a running level and the counter widget
// ("resourceValue") that layouts may use anywhere.

#include "engine/ui/ui_widgets.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/level/resources.h"

namespace Interface {

// A resource picture with its number: the number swells on Start, the
// picture blinks on Blink; its first child is the hint under it.
class UIResourceValue : public UIWndSprite {
public:
    int numberX = 0, numberY = 0; // offsets from the window's centre
    int imageX = 0, imageY = 0;
    sBlinkTimer blink;
    sPulseTimer pulse;

    UIResourceValue();
    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    void Start() override; // the number pulse
    void Blink();
    void ShowHint(const char16_t *hintText);
    void HideHint();
    bool IsPulsing() const { return !pulse.timer.IsStopped(); }
    bool IsBlinking() const { return !blink.IsIdle(); }
};

UIWnd *MakeResourceValue();

class UIResourceInterface : public UIWnd, public Game::cObserver {
public:
    bool levelShown = false; // between the level start and the leave event
    int shown[kResourceSlots] = {};
    int allowed[kResourceSlots] = {};
    UIWnd *powder[3] = {};

    UIResourceInterface();
    // The counters from the panel's own file (the window itself is loaded by
    // the root before).
    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int Update(int ms) override;
    int Draw() override;
    void OnEvent(const sEventData *event) override;

    UIWnd *Counter(int kind) const;
    void UpdateVisibility();
    void ResetShown();
    void ShowWorkingBuildingKinds();
    void HideHints();

private:
    void DrawPowderStrip();
    void DrawBackground(int visible);
};

} // namespace Interface
