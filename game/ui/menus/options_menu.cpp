/*
 * Runs a settings popup whose changes act on the profile and the sound engine at once, with a
 * snapshot kept for undoing them. Loading builds the widgets, sets them from the profile and takes
 * the snapshot; later changes arrive in OnCommand, which edits the profile directly. Confirming
 * applies and saves, cancelling writes the snapshot back, and both commands then go on to the base
 * dialog. The profile has to be assigned before Load, as CreateOptions does.
 */
#include "game/ui/menus/options_menu.h"

#include <initializer_list>

#include "engine/app/app_frame.h"
#include "engine/sound/sound.h"
#include "game/app/game_hooks.h"
#include "game/core/widgets/widget_factory.h"
#include "game/players/player_profile.h"
#include "game/ui/menus/menu_popups.h"

namespace Menu {

namespace {

constexpr int kSoundCategoryEffects = 0;
constexpr int kSoundCategoryMusic = 1;
constexpr float kSliderLow = 0.05f;
constexpr float kSliderHigh = 0.93f;
// Must stay kSliderHigh - kSliderLow (0.93 - 0.05 = 0.88), or the ends of the slider no longer map
// to volumes 0 and 1.
constexpr float kSliderSpan = 0.88f;

} // namespace

// Volume 0 gives position 0.05, 0.5 gives 0.49 and 1 gives 0.93.
float VolumeToSliderPosition(float volume) {
    return volume * kSliderSpan + kSliderLow;
}

float SliderPositionToVolume(float position) {
    return (position - kSliderLow) / kSliderSpan;
}

void UIOptions::Load(sFilePath file, const char *sectionName) {
    LoadDialog(file, sectionName, "");
    for (const char *child :
         {"Frame", "Options", "OptionsOk", "OptionsCancel", "MusicStr", "MusicPad", "Music",
          "SoundStr", "SoundPad", "Sound", "TipsBox", "Tips", "TipsStr", "FullscreenBox",
          "Fullscreen", "FullscreenStr", "CursorBox", "Cursor", "CursorStr"}) {
        CreateChildWidget(child, this, file, 1);
    }
    if (profile != nullptr) {
        if (UIWnd *sound = FindChild("Sound")) {
            sound->SetValue(VolumeToSliderPosition(profile->soundVolume));
        }
        if (UIWnd *music = FindChild("Music")) {
            music->SetValue(VolumeToSliderPosition(profile->musicVolume));
        }
        SetSwitchChoice(FindChild("Tips"), profile->tipsOn != 0 ? 1 : 0);
        SetSwitchChoice(FindChild("Fullscreen"), sysIsFullScreen() != 0 ? 1 : 0);
        SetSwitchChoice(FindChild("Cursor"), profile->cursor != 0 ? 1 : 0);
    }
    RememberSettings();
}

void UIOptions::RememberSettings() {
    // Full screen belongs to the system, not to the profile, so it is recorded even when there is
    // no profile.
    fullScreenAtOpen = sysIsFullScreen() != 0;
    if (profile == nullptr) {
        return;
    }
    musicAtOpen = profile->musicVolume;
    soundAtOpen = profile->soundVolume;
    tipsAtOpen = profile->tipsOn != 0;
    cursorAtOpen = profile->cursor != 0;
    // The sliders' left ends switch music and sound off: Cancel puts the
    // switches back too.
    musicOnAtOpen = profile->isMusic != 0;
    soundOnAtOpen = profile->isSound != 0;
}

void UIOptions::RestoreSettings() {
    if (profile != nullptr) {
        profile->isSound = soundOnAtOpen ? 1 : 0;
        profile->isMusic = musicOnAtOpen ? 1 : 0;
        profile->soundVolume = soundAtOpen;
        profile->musicVolume = musicAtOpen;
        // A category that was off is silenced with 0 while the profile still gets its volume
        // number back: with sound off at 0.6, soundVolume returns to 0.6 and the effects category
        // is set to 0.
        sndSetCategoryVolume(soundOnAtOpen ? soundAtOpen : 0.0f, kSoundCategoryEffects);
        sndSetCategoryVolume(musicOnAtOpen ? musicAtOpen : 0.0f, kSoundCategoryMusic);
        profile->tipsOn = tipsAtOpen ? 1 : 0;
        profile->SetCursor(cursorAtOpen ? 1 : 0);
    }
    // The request is a toggle, so it is sent only when the mode differs from the one at opening;
    // an unconditional request would flip an unchanged mode.
    if ((sysIsFullScreen() != 0) != fullScreenAtOpen) {
        RequestFullScreenToggle();
    }
}

void UIOptions::ApplyAndSave() {
    if (profile == nullptr) {
        return;
    }
    profile->ApplySettings();
    SaveProfile(profile, kProfilePlayer);
}

// Reads the profile without a null check; OnCommand calls it only when there is one.
void UIOptions::OnSlider(UIWnd *slider, bool music) {
    float position = slider->GetValue();
    // A handle dragged past an end is put back: 0.02 becomes 0.05 (volume 0), 0.99 becomes 0.93
    // (volume 1).
    if (position < kSliderLow || position > kSliderHigh) {
        position = position < kSliderLow ? kSliderLow : kSliderHigh;
        slider->SetValue(position);
    }
    const float volume = SliderPositionToVolume(position);
    sndSetCategoryVolume(volume, music ? kSoundCategoryMusic : kSoundCategoryEffects);
    if (music) {
        profile->musicVolume = volume;
        // At the clamped left end the position equals kSliderLow, so the volume is exactly 0 and
        // the switch goes off; a position further right turns it on again.
        profile->SetMusicOn(volume > 0.0f);
    } else {
        profile->soundVolume = volume;
        profile->SetSoundOn(volume > 0.0f);
    }
}

int UIOptions::OnCommand(UIWnd *sender) {
    if (sender == nullptr) {
        return 0;
    }
    if (profile != nullptr) {
        if (IsNamed(sender, "Music")) {
            OnSlider(sender, true);
        } else if (IsNamed(sender, "Sound")) {
            OnSlider(sender, false);
        } else if (IsNamed(sender, "Tips")) {
            profile->tipsOn = sender->focus != 0 ? 1 : 0;
        } else if (IsNamed(sender, "FullScreen")) {
            RequestFullScreenToggle();
        } else if (IsNamed(sender, "Cursor")) {
            profile->SetCursor(sender->focus != 0 ? 1 : 0);
        } else if (IsNamed(sender, "OptionsOk")) {
            ApplyAndSave();
        } else if (IsNamed(sender, "OptionsCancel")) {
            RestoreSettings();
        }
    }
    return UIDialog::OnCommand(sender);
}

int UIOptions::OnMouseMove(int buttons, int position) {
    return PopupMouseMove(this, buttons, position);
}

int UIOptions::Update(int ms) {
    SetSwitchChoice(FindChild("FullScreen"), sysIsFullScreen() != 0 ? 1 : 0);
    return UIDialog::Update(ms);
}

int UIOptions::Draw() {
    return DrawChildrenOnTop(this);
}

UIWnd *CreateOptions(cPlayerProfile *profile) {
    auto *options = new UIOptions();
    options->profile = profile;
    options->Load("data/menu/options.ini", "Main");
    return options;
}

} // namespace Menu
