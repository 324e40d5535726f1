/*
 * Runs each earned medal through one timed pass: ShowMedal fills the first idle pad and starts it,
 * and the pad then arrives, stays and leaves on its own Update calls. A single timer serves all
 * three phases and is restarted at each change of phase, its fraction driving both the slide and
 * the medal's curve. The panel owns its pads in a vector and updates and draws them itself. Hiding
 * the panel stops drawing and refuses new medals, but pads already running keep advancing.
 */
#include "game/ui/story/achievement_pads.h"

#include <cmath>

#include "engine/data/bounded_ini.h"
#include "engine/data/data_limits.h"
#include "engine/data/ini_file.h"
#include "game/core/value_helpers.h"
#include "game/core/widgets/widget_factory.h"
#include "game/objects/effects/effect_manager.h"

namespace Interface {

namespace {

constexpr int kArriveMs = 1000;
constexpr int kShowMs = 5000;
constexpr int kLeaveMs = 1000;
constexpr int kScreenRight = 1024;

void Restart(sTimer &timer, int period) {
    timer.period = period;
    timer.Restart();
}

} // namespace

// ---------------------------------------------------------------------------
// UIAchPad
// ---------------------------------------------------------------------------

void UIAchPad::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    CreateChildWidget("Message", this, file, 1);
    CreateChildWidget(sectionName, this, file, 1);
    medalX = iniGetInt(file, sectionName, "medalX", 0);
    medalY = iniGetInt(file, sectionName, "medalY", 0);
    // Each pad owns a copy of the shared prototype. Without a prototype the effect stays null,
    // hence the null tests wherever it is used.
    if (FxManager::cSimpleEffect *prototype = FxManager::GetEffect(FxManager::kMedalFly)) {
        effect.reset(prototype->Clone());
    }
}

void UIAchPad::Start() {
    // A pad in the middle of a pass is not restarted; it has to come back to idle first.
    if (padState != kIdle) {
        return;
    }
    padState = kArriving;
    Restart(timer, kArriveMs);
    if (effect != nullptr) {
        effect->Stop(true);
        effect->Start(float(targetX), float(targetY));
    }
}

int UIAchPad::Update(int ms) {
    // The slide covers the pad's width plus 11 pixels. With xs = 200 and a fraction of 0.5, x
    // becomes 1024 - 106 = 918.
    const int w = xs + 11;
    const bool done = timer.Update(ms);
    const float f = timer.GetFraction();
    switch (padState) {
    // This state lasts until the next Update, so a pad that has just left can be taken again only
    // one step later.
    case kLeft:
        padState = kIdle;
        break;
    case kArriving:
        if (done) {
            Restart(timer, kShowMs);
            padState = kShown;
            // From here on the medal position is an offset from the pad; during arrival it is a
            // screen position. Draw makes the same distinction.
            medalPosX = medalX;
            medalPosY = medalY;
        } else {
            Move(kScreenRight - int(std::lround(float(w) * f)) - x, 0);
            // Worked out after the Move, because the pad's end of the curve travels with the
            // sliding pad.
            sPointF at;
            GetQuadBezierPoint(&at, sPointF{float(x + medalX), float(y + medalY)},
                               sPointF{0.0f, 0.0f}, sPointF{float(targetX), float(targetY)}, f);
            medalPosX = int(std::lround(at.x));
            medalPosY = int(std::lround(at.y));
            if (effect != nullptr) {
                effect->SetPosition(float(medalPosX), float(medalPosY));
            }
        }
        break;
    case kShown:
        if (done) {
            padState = kLeaving;
            Restart(timer, kLeaveMs);
        }
        break;
    case kLeaving: {
        // The arrival in reverse. The last step uses the screen edge itself, so rounding cannot
        // leave a strip of the pad visible.
        const int to = done ? kScreenRight : kScreenRight - int(std::lround((1.0f - f) * float(w)));
        if (done) {
            padState = kLeft;
        }
        MoveWndTo(this, sPoint{to, y});
        break;
    }
    default:
        break;
    }
    if (effect != nullptr) {
        effect->Update(float(ms) / 1000.0f);
    }
    return padState == kLeft ? 1 : 0;
}

int UIAchPad::Draw() {
    UIWnd::Draw();
    if (effect != nullptr) {
        effect->Draw();
    }
    if (padState == kArriving) {
        medal.Draw(1.0f, sPoint{medalPosX, medalPosY}, timer.GetFraction(), false);
    } else {
        medal.Draw(1.0f, sPoint{x + medalPosX, y + medalPosY}, 1.0f, false);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// UIAchievementInterface
// ---------------------------------------------------------------------------

void UIAchievementInterface::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    padCount = iniGetIntInRange(file, sectionName, "padsCount", 0, 0, kMedalPadsMax);
    for (int i = 0; i < padCount; ++i) {
        char place[32];
        // "Pad0", "Pad1" and so on give only the positions; the look of every pad comes from the
        // common section "Pad".
        strFormat(place, sizeof place, "Pad%d", i);
        const sPoint at{iniGetInt(file, place, "x", 0), iniGetInt(file, place, "y", 0)};
        padPlaces.push_back(at);
        auto pad = std::make_unique<UIAchPad>();
        pad->Load(file, "Pad");
        MoveWndTo(pad.get(), at);
        pads.push_back(std::move(pad));
    }
}

int UIAchievementInterface::Update(int ms) {
    for (const auto &pad : pads) {
        pad->Update(ms);
    }
    return UIWnd::Update(ms);
}

int UIAchievementInterface::Draw() {
    if (IsHidden()) {
        return 0;
    }
    for (const auto &pad : pads) {
        pad->Draw();
    }
    return 0;
}

void UIAchievementInterface::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    if (event->id == kEventLevelStarted) {
        SetHidden(false);
    } else if (event->id == kEventLevelLeft) {
        SetHidden(true);
    }
}

// Medals are not queued: when no pad is idle, the medal is dropped. A null caption leaves the
// pad's previous text in place.
void UIAchievementInterface::ShowMedal(const Game::sMedalView &view, const char16_t *caption,
                                       sPoint point) {
    if (IsHidden()) {
        return;
    }
    for (const auto &pad : pads) {
        if (pad->padState != UIAchPad::kIdle) {
            continue;
        }
        pad->medal.Assign(view);
        if (UIWnd *message = pad->FindChild("Message"); message != nullptr && caption != nullptr) {
            message->SetText(caption);
        }
        // The target must be set before Start, which places the effect there.
        pad->targetX = point.x;
        pad->targetY = point.y;
        pad->Start();
        return;
    }
}

UIAchievementInterface *CreateAchievementInterface() {
    auto *panel = new UIAchievementInterface();
    panel->Load(kAchievementsInterfaceIni, "Main");
    return panel;
}

} // namespace Interface
