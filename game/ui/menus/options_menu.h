#pragma once

// The options popup: music and sound sliders, tips, full screen and cursor
// switches. Every change takes effect at once; "OptionsOk" keeps them and
// writes the profile's player-wide keys, "OptionsCancel" puts back what the
// popup found when it opened.

#include "game/ui/menus/dialogs.h"

class cPlayerProfile;

namespace Menu {

// Slider position and volume: positions 0.05..0.93 map to volumes 0..1.
float VolumeToSliderPosition(float volume);
float SliderPositionToVolume(float position);

class UIOptions : public UIDialog {
public:
    cPlayerProfile *profile = nullptr; // not owned
    float musicAtOpen = 1.0f;
    float soundAtOpen = 1.0f;
    bool fullScreenAtOpen = false;
    bool tipsAtOpen = true;
    bool cursorAtOpen = true;
    bool musicOnAtOpen = true;
    bool soundOnAtOpen = true;

    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;

    void RememberSettings();
    void RestoreSettings();
    void ApplyAndSave();

private:
    void OnSlider(UIWnd *slider, bool music);
};

} // namespace Menu
