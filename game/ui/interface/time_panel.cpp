/*
 * Drives the level's time bar, the diamond counter beside it and the particle effects at the bar's
 * end. ResetTimeBar starts an introductory fill, during which Update takes the bar from the fill
 * timer; once that timer runs out or StartTimeBar stops it, Update follows the level timer and
 * phase instead. The green bar's value is kept current even while it is hidden, because BarEnd
 * places the effects by it.
 */
#include "game/ui/interface/time_panel.h"

#include <algorithm>
#include <cmath>

#include "game/app/game_sound.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/level_context.h"
#include "game/level/level_model.h"
#include "game/level/level_parts.h"
#include "game/level/resources.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/screen_effects.h"

namespace Interface {

namespace {

constexpr int kDiamond = 12;
constexpr int kEffectPeriod = 1000;

} // namespace

UIGameTimeInterface::UIGameTimeInterface() {
    // With the fill stopped, Update follows the level timer until ResetTimeBar is called.
    fill.Stop();
    effectTimer.Stop();
}

UIGameTimeInterface::~UIGameTimeInterface() {
    // The effects are this panel's own clones, made in Load; slots that were not filled are null,
    // which delete accepts.
    for (FxManager::cSimpleEffect *&fx : effects) {
        delete fx;
        fx = nullptr;
    }
}

void UIGameTimeInterface::Load(sFilePath iniFile, const char *) {
    static const struct {
        const char *name;
        int moved;
    } kChildren[] = {{"Scores", 1},       {"ScoresNum", 1},     {"LeftUpEdge", 0},
                     {"TimeBarGreen", 1}, {"TimeBarYellow", 1}, {"LeftUpBack", 0}};
    for (const auto &c : kChildren) {
        CreateChildWidget(c.name, this, iniFile, c.moved);
    }
    if (UIWnd *green = FindChild("TimeBarGreen")) {
        green->SetValue(1.0f);
    }
    // The order fixes the indices used elsewhere: 0 goes with the fill and 1 with the start of
    // phase 1.
    const int slots[3] = {FxManager::kTimeBarAppear, FxManager::kTimeBarExpertFailed,
                          FxManager::kTimeBarAllFailed};
    for (int i = 0; i < 3; ++i) {
        if (const FxManager::cSimpleEffect *prototype = FxManager::GetEffect(slots[i])) {
            effects[i] = prototype->Clone();
        }
    }
}

int UIGameTimeInterface::OnMouseMove(int buttons, int position) {
    UpdateMouseFocus(buttons, position);
    return UIWnd::OnMouseMove(buttons, position);
}

// Maps the phase's share f onto one common bar. In phase 0, f = 1 gives 1.0, 0.5 gives 0.645 and 0
// gives 0.29; in the other phases f = 1 gives 0.29, so the two ranges meet there.
void UIGameTimeInterface::SetBars(int phase, float f) {
    UIWnd *green = FindChild("TimeBarGreen");
    UIWnd *yellow = FindChild("TimeBarYellow");
    if (phase == 0) {
        if (yellow != nullptr) {
            yellow->SetHidden(true);
        }
        if (green != nullptr) {
            green->SetHidden(false);
            green->SetValue(f * kLevelShare + kBonusShare);
        }
        return;
    }
    if (green != nullptr) {
        green->SetHidden(true);
        // Set although the bar is hidden, since BarEnd reads the green value in this phase as
        // well.
        green->SetValue(f * kBonusShare);
    }
    if (yellow != nullptr) {
        yellow->SetHidden(false);
        yellow->SetValue(f * kBonusShare);
    }
}

sPoint UIGameTimeInterface::BarEnd() const {
    UIWnd *green = FindChild("TimeBarGreen");
    if (green == nullptr) {
        return {x, y};
    }
    // The horizontal offset is truncated to a whole pixel: a bar 201 wide at 0.5 ends 100 pixels
    // from its left edge.
    return {green->x + static_cast<int>(static_cast<float>(green->xs) * green->GetValue()),
            green->y + green->ys / 2};
}

// The effect objects stay allocated, and Update and Draw go on serving them after the stop.
void UIGameTimeInterface::StopEmission() {
    for (FxManager::cSimpleEffect *fx : effects) {
        if (fx != nullptr) {
            fx->Stop(false);
        }
    }
}

void UIGameTimeInterface::ResetTimeBar() {
    fill.period = kFillPeriod;
    fill.Restart();
    score = sApproachValue{};
    if (FindChild("TimeBarGreen") != nullptr && effects[0] != nullptr) {
        const sPoint end = BarEnd();
        // Update moves this effect along with the bar's end for as long as the fill runs.
        effects[0]->Start(static_cast<float>(end.x), static_cast<float>(end.y));
    }
    UIWnd *green = FindChild("TimeBarGreen");
    UIWnd *yellow = FindChild("TimeBarYellow");
    if (green != nullptr) {
        green->SetHidden(true);
        green->SetValue(0.0f);
    }
    if (yellow != nullptr) {
        yellow->SetHidden(false);
        yellow->SetValue(0.0f);
    }
    // Clearing both flags lets the phase 1 effect and the fill sound each play once more after a
    // reset.
    bonusEffectStarted = false;
    fillSoundPlayed = false;
}

void UIGameTimeInterface::StartTimeBar() {
    fill.Stop();
    StopEmission();
}

int UIGameTimeInterface::Update(int ms) {
    if (sResourceStore *store = Map::GetPlayerStore()) {
        score.target = static_cast<float>(store->Count(kDiamond));
    }
    // The gap is truncated first, then a tenth of it rounded half to even.
    const float gap = std::trunc(std::fabs(score.value - score.target));
    // Recomputed on each update, so the count slows as it nears the target. A gap of 47.8 becomes
    // 47 and the step 5; a gap of 4 would round to 0, so the minimum of 1 keeps it moving.
    score.step = std::max(1.0f, std::nearbyint(gap / 10.0f));
    score.Update();
    if (UIWnd *number = FindChild("ScoresNum")) {
        number->SetTextF("%d", static_cast<int>(std::lround(score.value)));
    }
    if (fill.IsStopped()) {
        if (Game::cGameModel *model = Game::GetGameModel()) {
            const sTimer &timer = model->GetLevelTimer();
            const float f = timer.period == 0 ? 0.0f
                                              : static_cast<float>(timer.value) /
                                                    static_cast<float>(timer.period);
            const int phase = model->GetPhase();
            SetBars(phase, f);
            // The flag limits this to the first update that sees phase 1. SetBars has already run,
            // so BarEnd gives the new position.
            if (phase == 1 && !bonusEffectStarted) {
                bonusEffectStarted = true;
                if (effects[1] != nullptr) {
                    const sPoint end = BarEnd();
                    effects[1]->Start(static_cast<float>(end.x), static_cast<float>(end.y));
                }
                effectTimer.period = kEffectPeriod;
                effectTimer.Restart();
            }
        }
    } else {
        const float f = fill.period == 0
                            ? 0.0f
                            : static_cast<float>(fill.value) / static_cast<float>(kFillPeriod);
        UIWnd *green = FindChild("TimeBarGreen");
        UIWnd *yellow = FindChild("TimeBarYellow");
        // The colour changes at 0.29 of the fill, which is a timer value of 1160 out of 4000: 1000
        // still shows yellow, 2000 shows green.
        const bool yellowShown = fill.period == 0 || f < kBonusShare;
        if (green != nullptr) {
            green->SetHidden(yellowShown);
            green->SetValue(f);
        }
        if (yellow != nullptr) {
            yellow->SetHidden(!yellowShown);
            yellow->SetValue(f);
        }
        if (effects[0] != nullptr) {
            const sPoint end = BarEnd();
            effects[0]->SetPosition(static_cast<float>(end.x), static_cast<float>(end.y));
        }
        if (!fillSoundPlayed) {
            fillSoundPlayed = true;
            PlaySoundAt(kNoSoundPosition, "GameTimeBarFill", 1.0f);
        }
        // Advanced after the bars are set, so they show the value from before this step; when the
        // period is over, the next update takes the level timer's branch.
        if (fill.Update(ms)) {
            fill.Stop();
            if (effects[0] != nullptr) {
                effects[0]->Stop(false);
            }
        }
    }
    // The effects take seconds while the timers take milliseconds: 16 ms becomes 0.016.
    const float seconds = static_cast<float>(ms) / 1000.0f;
    for (FxManager::cSimpleEffect *fx : effects) {
        if (fx != nullptr) {
            fx->Update(seconds);
        }
    }
    // Ends the phase 1 effect's emission one second after it began.
    if (!effectTimer.IsStopped() && effectTimer.Update(ms)) {
        effectTimer.Stop();
        StopEmission();
    }
    return UIWnd::Update(ms);
}

int UIGameTimeInterface::Draw() {
    const int r = UIWnd::Draw();
    if (!IsHidden()) {
        // Drawn after the base so that the effects lie over the bars; a hidden panel skips them,
        // though Update still advances them.
        for (FxManager::cSimpleEffect *fx : effects) {
            if (fx != nullptr) {
                fx->Draw();
            }
        }
    }
    return r;
}

} // namespace Interface
