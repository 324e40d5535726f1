/*
 * Plays the diamond page of the level statistics as a timed sequence. Start arms a short delay and
 * prepares two interpolators of equal length, one for the horn's fill and one for the counter.
 * Update then moves pageState from waiting to counting, to the seal's flight and to done, while
 * Finish jumps straight to the end. FillLineY turns the horn's fraction into a screen height, and
 * Draw uses that one height both to crop the horn picture and to place the effects on their
 * curves. The flying diamonds run beside this with their own quota and are cut off when the count
 * ends.
 */
#include "game/ui/overlays/diamonds_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/sound/sound.h"
#include "engine/util/strings.h"
#include "game/core/animation_manager.h"
#include "game/core/random_streams.h"
#include "game/core/widgets/widget_factory.h"
#include "game/objects/effects/effect_manager.h"

namespace Interface {

namespace {

constexpr int kStartMs = 1300;
// Time for a complete collection; a partial one takes its share, so half the diamonds count up in
// 4500 ms.
constexpr int kFullCountMs = 9000;
constexpr int kSealFlightMs = 500;
constexpr int kEmissionMs = 200;
constexpr int kQuotaStep = 10;
constexpr int kParticleFadeMs = 200;
// Advance per Update call, whatever its ms: a particle passes 1.0 on its 67th step (67 * 0.015 =
// 1.005).
constexpr float kCurveStep = 0.015f;
constexpr const char *kChildren[] = {"HornPatch",      "HornAbove", "Horn",      "GoldSealStar",
                                     "SilverSealStar", "Scores",    "ScoresNum", "Back"};
constexpr const char *kDiamondAnims[] = {"Diamond1", "Diamond2", "Diamond3", "Diamond4"};

// Each user gets its own clone, since four horn effects run at once from one prototype. A missing
// prototype gives null, which every use of the result checks for.
std::unique_ptr<FxManager::cSimpleEffect> CopyEffect(int slot) {
    const FxManager::cSimpleEffect *prototype = FxManager::GetEffect(slot);
    return std::unique_ptr<FxManager::cSimpleEffect>(prototype != nullptr ? prototype->Clone()
                                                                          : nullptr);
}

} // namespace

// ---- flying diamonds ----

UIFlyingDiamonds::UIFlyingDiamonds() {
    emission.period = kEmissionMs;
    emission.flags = sTimer::kStopped;
}

// The first quota is granted at once, so diamonds appear on the next Update instead of after a
// whole emission period.
void UIFlyingDiamonds::Start() {
    quota = kQuotaStep;
    emission.Restart();
    stopped = false;
}

// Diamonds in flight vanish here too: marking them done hides them in Draw and lets the next
// Update report the end.
void UIFlyingDiamonds::Stop() {
    emission.Stop();
    for (sParticle &particle : particles) {
        particle.done = true;
    }
    stopped = true;
    quota = 0;
}

int UIFlyingDiamonds::LiveCount() const {
    int live = 0;
    for (const sParticle &particle : particles) {
        live += particle.done ? 0 : 1;
    }
    return live;
}

// Without a usable animation the particle simply stays done and its slot is tried again later,
// though the caller has still spent one unit of quota.
void UIFlyingDiamonds::Respawn(sParticle &particle) {
    const char *animName = kDiamondAnims[Random::get(4)];
    sAnimInstance *prototype = Core::cAnimationManager::Instance().Get(animName);
    if (prototype == nullptr || prototype->idHash == 0) {
        return;
    }
    const float scaleTarget = 0.35f + 1.1f * Random::getf(32768.0f) / 32768.0f;
    // Integer arithmetic, multiplied before dividing: a draw of 16384 gives y = 30 + 20 * 16384 /
    // 32768 = 40. The order of the draws is part of the random stream's sequence.
    particle.p0.y = 30 + 20 * Random::get(32768) / 32768;
    particle.p0.x = 150 + 200 * Random::get(32768) / 32768;
    particle.p2.y = 500 + 10 * Random::get(32768) / 32768;
    particle.p2.x = 378 + 130 * Random::get(32768) / 32768;
    // Keeps the logic stream in step; the curve always advances by a fixed step.
    (void)Random::getf(kCurveStep);
    // The control point lies level with the start and straight above the end, so the path leaves
    // horizontally and comes down vertically.
    particle.p1 = {particle.p2.x, particle.p0.y};
    particle.t = 0.0f;
    particle.anim.Release();
    particle.anim.Assign(*prototype);
    particle.anim.Start(0);
    particle.scale.Set(kParticleFadeMs, 0.0f, scaleTarget);
    particle.scale.Restart();
    particle.alpha.Set(kParticleFadeMs, 0.0f, 255.0f);
    particle.alpha.Restart();
    // Update respawns after its movement loop, so Draw sees this particle once before it has moved
    // and needs a valid position.
    particle.current = {float(particle.p0.x), float(particle.p0.y)};
    particle.done = false;
}

int UIFlyingDiamonds::Update(int ms) {
    bool allDone = true;
    for (sParticle &particle : particles) {
        if (particle.done) {
            continue;
        }
        particle.anim.Update(ms);
        particle.t += kCurveStep;
        const float t = particle.t;
        const float u = 1.0f - t;
        particle.current.x = u * u * float(particle.p0.x) + 2.0f * t * u * float(particle.p1.x) +
                             t * t * float(particle.p2.x);
        particle.current.y = u * u * float(particle.p0.y) + 2.0f * t * u * float(particle.p1.y) +
                             t * t * float(particle.p2.y);
        // The position just computed lies past the end of the curve, but Draw skips done
        // particles, so it is not shown.
        if (particle.t > 1.0f) {
            particle.done = true;
        } else {
            allDone = false;
        }
        particle.scale.Update(ms);
        particle.alpha.Update(ms);
    }
    if (emission.Update(ms)) {
        // Added rather than set: quota that found no free slot carries over to later calls. One
        // call grants at most one step, however large ms is.
        quota += kQuotaStep;
        emission.Restart();
    }
    if (!stopped) {
        for (sParticle &particle : particles) {
            if (quota <= 0) {
                break;
            }
            if (particle.done) {
                Respawn(particle);
                --quota;
            }
        }
    }
    // Nothing respawns once stopped, so allDone, taken before the respawn loop, is still right
    // here.
    return stopped && allDone ? 1 : 0;
}

int UIFlyingDiamonds::Draw() {
    for (const sParticle &particle : particles) {
        if (!particle.done) {
            particle.anim.DrawScaledAlpha(
                {int(std::lround(particle.current.x)), int(std::lround(particle.current.y))},
                int(particle.alpha.current), particle.scale.current, particle.scale.current);
        }
    }
    return UIWnd::Draw();
}

// ---- the page ----

UIDiamondsStatistics::UIDiamondsStatistics() {
    startTimer.period = kStartMs;
    startTimer.flags = sTimer::kStopped;
    // Update and Draw both return early while hidden, so the page rests until Start shows it.
    SetHidden(true);
}

UIDiamondsStatistics::~UIDiamondsStatistics() {
    if (hornSound != nullptr) {
        sndStopAndRelease(hornSound);
    }
}

void UIDiamondsStatistics::Load(sFilePath iniFile, const char *sectionName) {
    UIWnd::Load(iniFile, sectionName);
    for (const char *childName : kChildren) {
        CreateChildWidget(childName, this, iniFile, 1);
    }
    seal.LoadSprites(iniFile);
    // The seal's ini coordinates are relative to the page; adding x and y makes them absolute,
    // which is why Move has to shift them as well.
    seal.startX = x + iniGetInt(iniFile, "Seal", "startX", 0);
    seal.startY = y + iniGetInt(iniFile, "Seal", "startY", 0);
    seal.targetX = x + iniGetInt(iniFile, "Seal", "x", 0);
    seal.targetY = y + iniGetInt(iniFile, "Seal", "y", 0);
    for (int e = 0; e < kHornEffects; ++e) {
        for (int p = 0; p < 3; ++p) {
            char key[32];
            // Keys run from "x11" to "x43", effect first and point second. Only the first letter
            // is then replaced, so "x23" becomes "y23".
            std::snprintf(key, sizeof(key), "x%d%d", e + 1, p + 1);
            hornFx[e].p[p].x = iniGetFloat(iniFile, "HornFx", key, 0.0f);
            key[0] = 'y';
            hornFx[e].p[p].y = iniGetFloat(iniFile, "HornFx", key, 0.0f);
        }
        hornFx[e].effect = CopyEffect(FxManager::kDiamondsHorn);
    }
    fullFx = CopyEffect(FxManager::kDiamondsHornFin);
    fullX = iniGetInt(iniFile, "HornFx", "fullPosX", 0);
    fullY = iniGetInt(iniFile, "HornFx", "fullPosY", 0);
    strCopyN(name, "DiamondsStatistics", kUINameSize);
}

int UIDiamondsStatistics::Move(int dx, int dy) {
    seal.startX += dx;
    seal.startY += dy;
    seal.targetX += dx;
    seal.targetY += dy;
    return UIWnd::Move(dx, dy);
}

// Clears what an earlier run left behind, so that Start can be called again on the same page.
void UIDiamondsStatistics::Reset() {
    for (const char *star : {"GoldSealStar", "SilverSealStar"}) {
        if (UIWnd *child = FindChild(star)) {
            child->SetHidden(true);
        }
    }
    for (sHornEffect &fx : hornFx) {
        if (fx.effect) {
            fx.effect->Stop(true);
        }
    }
    if (fullFx) {
        fullFx->Stop(true);
    }
    flying.Stop();
    if (hornSound != nullptr) {
        sndStopAndRelease(hornSound);
        // Start may not fetch a new sound, and the destructor would then release the old pointer a
        // second time.
        hornSound = nullptr;
    }
    seal.state = sSealStamp::kIdle;
}

void UIDiamondsStatistics::Start(int diamondsCollected, int diamondsOfLevel) {
    Reset();
    collected = std::max(0, diamondsCollected);
    // At least 1, as it divides below.
    levelDiamonds = std::max(1, diamondsOfLevel);
    gold = collected >= levelDiamonds;
    const float ratio = std::min(1.0f, float(collected) / float(levelDiamonds));
    // With 30 of 40 diamonds the ratio is 0.75 and both interpolators run 6750 ms. The same length
    // makes the horn and the counter finish in the same Update.
    const int duration = int(std::lround(ratio * float(kFullCountMs)));
    count.Set(duration, 0.0f, float(collected));
    count.timer.flags |= sTimer::kHold;
    // A nearly complete collection fills the horn only to 0.8, so that it stays visibly short of
    // full: 45 of 50 (0.9) shows 0.8, while the counter still climbs to 45.
    const float shown = ratio >= 0.8f && ratio < 0.99f ? 0.8f : ratio;
    horn.Set(duration, 0.0f, shown);
    horn.timer.flags |= sTimer::kHold;
    startTimer.Restart();
    // Diamonds and sound begin during the start delay, before the count. With nothing collected
    // neither starts, and Update goes from waiting straight to done.
    if (collected > 0) {
        flying.Start();
        hornSound = sndGetSound("Horn", 0);
        if (hornSound != nullptr) {
            sndPlaySound(hornSound, 1);
        }
    }
    SetHidden(false);
    pageState = kWaiting;
}

// The effects are still updated and drawn after this, unlike the flying diamonds, which Stop
// removes at once.
void UIDiamondsStatistics::StopEmitting() {
    for (sHornEffect &fx : hornFx) {
        if (fx.effect) {
            fx.effect->Stop(false);
        }
    }
    if (fullFx) {
        fullFx->Stop(false);
    }
}

// Goes by seal.which, so the seal must have been given its kind first: by seal.Finish in Finish,
// or by seal.Start when the count ended.
void UIDiamondsStatistics::ShowStar() {
    ShowPageChild(FindChild(seal.which == sSealStamp::kGold ? "GoldSealStar" : "SilverSealStar"));
}

// The first call during a run skips to the final picture and returns false; a further call returns
// true, so the caller can tell skipping from leaving. The interpolators are not advanced: in kDone
// the fill line and the number read their end values instead.
bool UIDiamondsStatistics::Finish() {
    if (pageState == kDone) {
        return true;
    }
    if (collected > 0) {
        seal.Finish(gold ? sSealStamp::kGold : sSealStamp::kSilver);
        ShowStar();
        StopEmitting();
        flying.Stop();
        if (hornSound != nullptr) {
            // Stopped but kept; Reset or the destructor releases it.
            sndStop(hornSound);
        }
    }
    pageState = kDone;
    return false;
}

int UIDiamondsStatistics::OnMouseMove(int buttons, int position) {
    UpdateMenuMouseFocus(this, position);
    if (UIWnd *focused = FocusedChild()) {
        focused->OnMouseMove(buttons, position);
    }
    return UIWnd::OnMouseMove(buttons, position);
}

int UIDiamondsStatistics::Update(int ms) {
    if (IsHidden()) {
        return 0;
    }
    if (pageState == kWaiting) {
        if (startTimer.Update(ms)) {
            startTimer.Stop();
            if (collected > 0) {
                horn.Restart();
                count.Restart();
                for (sHornEffect &fx : hornFx) {
                    if (fx.effect) {
                        fx.effect->Start(fx.p[0].x, fx.p[0].y);
                    }
                }
                pageState = kCounting;
            } else {
                pageState = kDone;
            }
        }
    } else if (pageState == kCounting) {
        horn.Update(ms);
        const bool ended = count.Update(ms);
        if (ended) {
            flying.Stop();
            if (hornSound != nullptr) {
                sndStop(hornSound);
            }
            seal.Start(kSealFlightMs, gold ? sSealStamp::kGold : sSealStamp::kSilver);
            pageState = kSeal;
        } else if (collected == levelDiamonds && fullFx && !fullFx->IsAlive() &&
                   count.timer.GetFraction() > 0.8f) {
            // Only for a complete collection and only in the last fifth of the count, after 7200
            // of 9000 ms. The IsAlive test keeps it from being restarted on every Update.
            fullFx->Start(float(fullX), float(fullY));
        }
    } else if (pageState == kSeal) {
        // The stamp is updated below; its shake ending is seen there.
    }
    // Effects take seconds, not milliseconds. They are updated in every state, so they keep
    // running after the count.
    for (sHornEffect &fx : hornFx) {
        if (fx.effect) {
            fx.effect->Update(float(ms) / 1000.0f);
        }
    }
    if (fullFx) {
        fullFx->Update(float(ms) / 1000.0f);
    }
    flying.Update(ms);
    if (UIWnd *number = FindChild("ScoresNum")) {
        number->SetTextF("%d", pageState == kDone ? collected : int(std::lround(count.current)));
    }
    // The seal's Update stands first in the condition so that it runs in every state; behind the
    // state test it would be skipped outside kSeal.
    if (seal.Update(ms, true) && pageState == kSeal) {
        ShowStar();
        StopEmitting();
        pageState = kDone;
    }
    return UIWnd::Update(ms);
}

// Quadratic Bezier curve: t = 0 gives p[0], t = 1 gives p[2], and p[1] only pulls the path, with
// weight one half at t = 0.5.
sPointF UIDiamondsStatistics::CurvePoint(const sPointF p[3], float t) {
    const float u = 1.0f - t;
    return {u * u * p[0].x + 2.0f * t * u * p[1].x + t * t * p[2].x,
            u * u * p[0].y + 2.0f * t * u * p[1].y + t * t * p[2].y};
}

// Expects y to grow along the curve. For y = 100t and a line at 75, t goes from 0.5 to 0.75, back
// to 0.625, then closes in on 0.75. A line beyond either end leaves t within about 0.0005 of that
// end.
float UIDiamondsStatistics::CurveParamAtY(const sPointF p[3], float lineY) {
    float t = 0.5f;
    float step = 0.25f;
    for (int i = 0; i < 10; ++i) {
        if (lineY > CurvePoint(p, t).y) {
            t += step;
        } else {
            t -= step;
        }
        step *= 0.5f;
    }
    return std::clamp(t, 0.0f, 1.0f);
}

int UIDiamondsStatistics::FillLineY() const {
    const UIWnd *hornWnd = FindChild("Horn");
    const CBaseSprite *picture = hornWnd != nullptr ? hornWnd->sprites[0] : nullptr;
    const int h = picture != nullptr ? picture->height : 0;
    const float v = pageState == kDone ? horn.to : horn.current;
    const int k = int(std::lround(v * float(h)));
    return (hornWnd != nullptr ? hornWnd->y : y) + h - k;
}

int UIDiamondsStatistics::Draw() {
    if (IsHidden()) {
        return 0;
    }
    // These three are hidden so that the base Draw leaves them out. The flying diamonds come next,
    // then HornAbove and HornPatch over them, and last the horn's filled part.
    UIWnd *hornWnd = FindChild("Horn");
    UIWnd *own[] = {FindChild("HornAbove"), FindChild("HornPatch"), hornWnd};
    for (UIWnd *window : own) {
        if (window != nullptr) {
            window->SetHidden(true);
        }
    }
    UIWnd::Draw();
    flying.Draw();
    for (int i = 0; i < 2; ++i) {
        if (own[i] != nullptr) {
            own[i]->SetHidden(false);
            own[i]->Draw();
            own[i]->SetHidden(true);
        }
    }
    CBaseSprite *picture = hornWnd != nullptr ? hornWnd->sprites[0] : nullptr;
    const int lineY = FillLineY();
    if (picture != nullptr) {
        const int h = picture->height;
        // The filled height, taken back from the line. The source rectangle starts at h - k, so
        // the picture's lowest k rows land where they belong in the whole horn.
        const int k = hornWnd->y + h - lineY;
        if (k > 0) {
            grDrawSpriteRect(kDrawStateStandard, hornWnd->x, lineY, picture->width, k, picture, 0,
                             h - k, picture->width, k, color.argb, 0);
        }
    }
    for (sHornEffect &fx : hornFx) {
        if (fx.effect) {
            // The effects ride ten pixels below the fill line.
            const sPointF at = CurvePoint(fx.p, CurveParamAtY(fx.p, float(lineY + 10)));
            fx.effect->SetPosition(at.x, at.y);
            fx.effect->Draw();
        }
    }
    if (fullFx) {
        fullFx->Draw();
    }
    if ((pageState == kSeal || pageState == kDone) && collected > 0) {
        seal.Draw();
    }
    return 0;
}

} // namespace Interface
