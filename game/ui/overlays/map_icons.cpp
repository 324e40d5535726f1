/*
 * Implements the icons that float over map objects: information and upgrade hints, an upgrade
 * button with level markers, timed bars and a pulsing focus marker. Icons find their owner through
 * the parent object and read its state while ticking or drawing. A map position becomes a screen
 * point by adding the context offset, and the cIcon types then clamp it to the screen edges. A
 * click changes nothing in the game here: it is posted as an event carrying the icon's sub-type
 * and the parent's id. The two hints fade through a delay timer and a fade that Tick advances, and
 * they fill their window anew on each draw.
 */
#include "game/ui/overlays/map_icons.h"

#include <cmath>
#include <new>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/subject_object.h"
#include "game/level/workers_controller.h"
#include "game/objects/buildings/building.h"
#include "game/ui/overlays/hint_window.h"
#include "game/ui/overlays/overlays.h"

namespace Map {

namespace {

// Screen edges the icons keep clear of (the top bar, the side panels).
constexpr int kLeftEdge = 10;
constexpr int kRightEdge = 1014;
constexpr int kTopEdge = 40;

// Shared body of the Clone overrides. The copy constructor of T decides what carries over, and the
// heap flags are added to the copy only, so the source keeps its own. Returns null when the
// allocation fails.
template <class T> cObject *CopyOf(const T &source) {
    T *copy = new (std::nothrow) T(source);
    if (copy != nullptr) {
        copy->flags |= kObjHeap | kObjDestroyOnly;
    }
    return copy;
}

} // namespace

// Moves a box with half sizes hw and hh inside the edges, landing 5 pixels clear of them. With hw
// = 50, x = 40 gives 65 (left side at 15) and x = 1000 gives 959 (right side at 1009). The bottom
// is not clamped, and a box too wide for both sides follows the left rule.
sPoint ClampIconPoint(sPoint at, int hw, int hh) {
    const int ux = at.x;
    if (at.x - hw < kLeftEdge) {
        at.x = hw + 15;
    } else if (at.x + hw > kRightEdge) {
        at.x = 1009 - hw;
    }
    if (at.y - hh < kTopEdge) {
        at.y = hh + 45;
        // Clear of the corner panels: tested on the unclamped x.
        if (ux - hw < 80) {
            // Applies only when the top clamp took effect. With hw = 50, an unclamped x of 100
            // becomes 130, so the left side sits at 80; an unclamped 950 becomes 914, with the
            // right side at 964.
            at.x = hw + 80;
        }
        if (ux + hw > 984) {
            at.x = 964 - hw;
        }
    }
    return at;
}

// Icons start hidden; a derived type that should not take clicks clears the clickable flag again
// in its own constructor.
cIcon::cIcon() {
    flags |= kObjClickable | kObjHidden;
    flags &= ~kObjPickable;
}

sPoint cIcon::ScreenPoint(const sObjectDrawContext &ctx) const {
    return sPoint{mathRoundToInt(x) + ctx.offsetX, mathRoundToInt(y) + ctx.offsetY};
}

// A negative hh stands for the icon's own boundYS.
sPoint cIcon::ClampToScreen(const sObjectDrawContext &ctx, int hh) const {
    return ClampIconPoint(ScreenPoint(ctx), boundXS, hh < 0 ? boundYS : hh);
}

void cIcon::DrawPlayerAt(const sAnimInstance &player, const sObjectDrawContext &ctx, sPoint at,
                         float scale) const {
    // The flip is set on a local copy, so the shared player keeps its flags from one draw to the
    // next.
    sAnimInstance drawn = player;
    if (isFlipX) {
        drawn.flags |= kAnimFlipX;
    }
    const float sx = objectScale * ctx.scaleX * scale;
    const float sy = objectScale * ctx.scaleY * scale;
    drawn.DrawScaledAlpha(at, ctx.alpha, sx, sy);
    // The outline is drawn only at full context alpha, because it is not faded along with the
    // sprite, and it is left out for additive sprites.
    if (ctx.alpha == 255 && IsHoveredOrHighlighted() && !(drawn.flags & kAnimAdd)) {
        drawn.DrawEx(at, outlineState, outlineState.mask, outlineColor.argb, -1, sx, sy);
    }
}

void cIcon::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    DrawPlayerAt(GetAnimPlayer(currentAnimation), *ctx, ClampToScreen(*ctx));
}

void cIcon::PostClick(bool byPlayer) const {
    sEventData e(25);
    e.objectId = id;
    e.objectId2 = parentId;
    e.objectId3 = -1;
    // The command is the icon's own sub-type: the level model reads it from
    // the sub-type word, the tips from the type word.
    e.typeHash = subTypeHash;
    e.subTypeHash = subTypeHash;
    e.resourceKind = kResourceKindNone;
    e.value1 = byPlayer ? 1 : 0;
    PostEvent(e);
}

// Returns false whether or not the event was posted, so a caller cannot learn from the result that
// the click did something.
bool cIcon::OnClick(bool byPlayer) {
    if (IsHidden()) {
        return false;
    }
    PostClick(byPlayer);
    return false;
}

} // namespace Map

namespace Icon {

namespace {

// The show delay runs before the fade-in, and the hide delay holds the hint at full alpha before a
// delayed fade-out. kFadeMs is the time for the whole range from 0 to 255; a partial fade-out
// takes a proportional share.
constexpr int kShowDelayMs = 100;
constexpr int kHideDelayMs = 1000;
constexpr int kFadeMs = 300;
// The handlers match these events to an owner by different fields: 120 by the tag against the
// owner's name hash, 20 by objectId and 42 by objectId2.
constexpr int kEventSubjectClicked = 120;
constexpr int kEventUpgraded = 20;
constexpr int kEventWorkStarted = 42;

// Null both when there is no parent and when the parent is another type, so callers need a single
// check.
Map::cSubjectObject *SubjectOwner(const Map::cObject &icon) {
    return dynamic_cast<Map::cSubjectObject *>(icon.GetParent());
}

Map::cBuilding *BuildingOwner(const Map::cObject &icon) {
    return dynamic_cast<Map::cBuilding *>(icon.GetParent());
}

bool IsBuildingType(const Map::cObject &o) {
    return o.typeHash == static_cast<int32_t>(HashString("building"));
}

void StopTimer(sTimer &t) {
    t.flags |= sTimer::kStopped;
}

} // namespace

// ---------------------------------------------------------------------------
// Information icon
// ---------------------------------------------------------------------------

cObjectInfo::cObjectInfo(cHintInfo *hintWindow) : window(hintWindow) {
    flags &= ~Map::kObjClickable;
    fade.current = 0.0f;
}

// Copies the icon part and the window pointer only. The clone shares the hint window with its
// source but starts with alpha 0 and takes over no running fade or hover state.
cObjectInfo::cObjectInfo(const cObjectInfo &source) : cIcon(source), window(source.window) {
    fade.current = 0.0f;
}

Map::cObject *cObjectInfo::Clone() const {
    return Map::CopyOf(*this);
}

void cObjectInfo::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(kEventSubjectClicked, this);
    }
}

void cObjectInfo::OnEvent(const sEventData *event) {
    cIcon::OnEvent(event);
    if (event == nullptr || event->id != kEventSubjectClicked) {
        return;
    }
    Map::cSubjectObject *owner = SubjectOwner(*this);
    // A hint already at half alpha or more is left alone, so a click does not make it start again
    // from 0. Owners that show their gain are driven by hover in Tick instead.
    if (owner == nullptr || event->tag != owner->nameHash || fade.current >= 128.0f ||
        owner->ShowsGainInInfo() || !IsBuildingType(*owner)) {
        return;
    }
    Show();
    // Makes Tick skip one automatic return of the hint after the pointer has crossed its window.
    clickShown = true;
}

// Also serves to turn round a hint that is fading out, since it clears hiding. FadeStep restarts
// the fade when the delay runs out, so the fade-in proper begins after those 100 ms.
void cObjectInfo::Show() {
    delay.period = kShowDelayMs;
    delay.Start(0);
    fade.Set(kFadeMs, 0.0f, 255.0f);
    fade.Restart();
    flags &= ~Map::kObjHidden;
    hiding = false;
}

// Does nothing when the icon is hidden or already on its way out, so repeated calls do not restart
// the fade-out. A delayed hide holds full alpha first; an immediate one starts from the alpha
// reached.
void cObjectInfo::Hide(bool delayed) {
    if (IsHidden() || hiding) {
        return;
    }
    if (!delayed && !IsDrawn()) {
        // Still in the wait of a fresh Show: nothing was drawn yet, so the
        // hint goes without a flash.
        HideNow();
        return;
    }
    const bool running = !fade.timer.IsStopped();
    if (!delayed && running && fade.current < 255.0f) {
        // Left while fading in: fade out from the alpha reached, at the
        // same speed, instead of jumping to full first.
        const float from = fade.current;
        if (from < 10.0f) {
            HideNow();
            return;
        }
        // The time shrinks with the alpha: leaving at 102 gives 300 * 102 / 255 = 120 ms down to
        // 0.
        fade.Set(mathRoundToInt(float(kFadeMs) * from / 255.0f), from, 0.0f);
        fade.Restart();
        // A delay left running would restart the fade from FadeStep when it expired.
        StopTimer(delay);
        hiding = true;
        return;
    }
    fade.Set(kFadeMs, 255.0f, 0.0f);
    // Draw takes its alpha from fade.current, so it must be 255 for the hint to stay fully visible
    // through the delay.
    fade.current = 255.0f;
    if (delayed) {
        delay.period = kHideDelayMs;
        delay.Start(0);
        // A finished fade-in stays at 255 until the delay restarts it.
        if (!running) {
            StopTimer(fade.timer);
        }
    } else {
        fade.Restart();
        StopTimer(delay);
    }
    hiding = true;
}

void cObjectInfo::HideNow() {
    StopTimer(delay);
    StopTimer(fade.timer);
    fade.current = 0.0f;
    flags |= Map::kObjHidden;
    hiding = false;
}

// Ignored while the pointer is over the hint window, so that hover changes on the owner cannot
// bring the hint back under the pointer. Code that must get through clears overWindow first, as
// Tick does.
void cObjectInfo::SetHidden(bool hide) {
    if (overWindow) {
        return;
    }
    if (hide) {
        Hide(false);
    } else if (IsHidden() || hiding) {
        Show();
    }
}

// Runs the delay and then the fade. The tick in which the delay expires only restarts the fade;
// its first step comes with the next tick.
void cObjectInfo::FadeStep(int ms) {
    if (delay.Update(ms)) {
        fade.Restart();
        return;
    }
    // Both directions end here. A fade-in finishes at 255 and stays visible, while a fade-out
    // finishes at 0, under the limit of 10, and hides the icon.
    if (fade.Update(ms) && fade.current < 10.0f) {
        flags |= Map::kObjHidden;
        hiding = false;
    }
}

// Building owners have two modes. Those that show their gain open the hint on hover while progress
// is shown, and close it after the pointer leaves. For the others the hint gives way when the
// pointer moves onto its window.
bool cObjectInfo::Tick(int ms) {
    objectTimer.Update(ms);
    Map::cSubjectObject *owner = SubjectOwner(*this);
    if (owner != nullptr && IsBuildingType(*owner)) {
        if (owner->ShowsGainInInfo()) {
            if (window != nullptr) {
                bool shown = false;
                bool flag = false;
                float progress = 0.0f;
                owner->GetProgress(&shown, &progress, &flag);
                if (shown && IsHidden() && owner->IsHovered()) {
                    // SetHidden returns at once while overWindow is set, so it has to be cleared
                    // before the call.
                    overWindow = false;
                    SetHidden(false);
                } else if (!IsHidden() && fade.timer.IsStopped() && !owner->IsHovered()) {
                    // Waiting for the fade to stop lets a fade-in finish before the hint closes,
                    // even if the pointer has already left.
                    overWindow = false;
                    SetHidden(true);
                }
            }
        } else {
            const sPoint m = GetOverlayMousePoint();
            // screenPoint and boundYS come from the last Draw, so the test uses the rectangle the
            // player last saw. Points exactly on the border count as outside.
            const bool inside = screenPoint.x - boundXS < m.x && m.x < screenPoint.x + boundXS &&
                                screenPoint.y - boundYS < m.y && m.y < screenPoint.y + boundYS;
            if (inside) {
                if (!overWindow) {
                    // Hide is called directly and overWindow set afterwards; from then on
                    // SetHidden is blocked until the pointer leaves.
                    Hide(false);
                    overWindow = true;
                }
            } else if (overWindow) {
                overWindow = false;
                if (clickShown) {
                    clickShown = false;
                } else if (owner->IsHovered()) {
                    // Back only onto its owner: a pointer that left the
                    // owner across the window leaves the hint hidden.
                    Show();
                }
            }
        }
    }
    FadeStep(ms);
    return false;
}

void cObjectInfo::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0 || !IsDrawn()) {
        return;
    }
    const sPoint unclamped = ScreenPoint(*ctx);
    screenPoint = ClampToScreen(*ctx);
    if (window != nullptr) {
        // The shift is unclamped minus clamped x, so it is positive when the hint was pushed left:
        // 1000 clamped to 959 gives 41. It is passed on before FillHint so that the layout can use
        // it.
        window->SetPlacement(unclamped.y - boundYS < 40, unclamped.x - screenPoint.x);
    }
    FillHint(screenPoint, mathRoundToInt(fade.current));
    if (window != nullptr) {
        window->Draw();
        // The height is taken over after the window has been filled and drawn, so the next frame's
        // clamp and the pointer test in Tick work with it.
        boundYS = window->ys;
    }
}

bool cObjectInfo::FillHint(sPoint point, int alpha) {
    Map::cSubjectObject *owner = SubjectOwner(*this);
    if (owner == nullptr || window == nullptr || Game::GetWorkersController() == nullptr) {
        return false;
    }
    return window->FillForOwner(*owner, sPoint{boundXS, boundYS}, point, alpha);
}

// ---------------------------------------------------------------------------
// Upgrade hint
// ---------------------------------------------------------------------------

cUpgradeInfo::cUpgradeInfo(cHintInfo *hintWindow) : cObjectInfo(hintWindow) {
    flags &= ~(Map::kObjClickable | Map::kObjPickable);
}

Map::cObject *cUpgradeInfo::Clone() const {
    return Map::CopyOf(*this);
}

// Goes past cObjectInfo::OnEvent on purpose: a click on the subject must not open the upgrade
// hint. The empty SubscribeEvents below keeps the same rule.
void cUpgradeInfo::OnEvent(const sEventData *event) {
    Game::cObserver::OnEvent(event);
}

void cUpgradeInfo::SubscribeEvents(cEventDispatcher *) {}

void cUpgradeInfo::SetHidden(bool hide) {
    // Turns off the owner's click information before this hint appears. A hint that is still
    // fading out is not hidden yet, so showing it again skips this step.
    if (!hide && IsHidden()) {
        if (Map::cSubjectObject *owner = SubjectOwner(*this)) {
            owner->ShowClickInfo(false);
        }
    }
    cObjectInfo::SetHidden(hide);
}

// Only the fade runs here. Showing and hiding come from cUpgradeLevel's mouse enter and leave, so
// the pointer logic of the base Tick is left out.
bool cUpgradeInfo::Tick(int ms) {
    objectTimer.Update(ms);
    FadeStep(ms);
    return false;
}

bool cUpgradeInfo::OnClick(bool byPlayer) {
    return cIcon::OnClick(byPlayer);
}

bool cUpgradeInfo::OnMouseEnter(sPoint) {
    return true;
}

// Needs a cBuilding as parent, where the base hint accepts any subject object; otherwise the
// window is not filled.
bool cUpgradeInfo::FillHint(sPoint point, int alpha) {
    Map::cBuilding *owner = BuildingOwner(*this);
    if (owner == nullptr || window == nullptr || Game::GetWorkersController() == nullptr) {
        return false;
    }
    return window->FillUpgrade(*owner, sPoint{boundXS, boundYS}, point, alpha);
}

// ---------------------------------------------------------------------------
// Upgrade button with level markers
// ---------------------------------------------------------------------------

namespace {

// The pulse phase runs to 3.14, half a sine wave, and the bob phase to 6.28, a whole one, so the
// looping bob joins its start without a jump.
constexpr int kPressedMs = 200;
constexpr int kPulseMs = 300;
constexpr float kPulseAmplitude = 0.3f;
constexpr int kBobMs = 2000;

int SpriteWidth(const sAnimInstance &a) {
    return a.sprite != nullptr ? a.sprite->width : 0;
}

} // namespace

cUpgradeLevel::cUpgradeLevel() {
    pressedTimer.period = kPressedMs;
    pulse.Set(kPulseMs, kPulseAmplitude, 0.0f, 3.14f);
    bob.Set(kBobMs, bobAmplitude, 0.0f, 6.28f);
}

// Timers are set up afresh rather than copied, so a clone of a pressed or pulsing button starts at
// rest. OnLoaded starts the bob and the first pause.
cUpgradeLevel::cUpgradeLevel(const cUpgradeLevel &source)
    : cIcon(source), markers(source.markers), isForBarn(source.isForBarn),
      bobAmplitude(source.bobAmplitude) {
    pressedTimer.period = source.pressedTimer.period;
    pulse.Set(kPulseMs, kPulseAmplitude, 0.0f, 3.14f);
    bob.Set(kBobMs, bobAmplitude, 0.0f, 6.28f);
}

Map::cObject *cUpgradeLevel::Clone() const {
    return Map::CopyOf(*this);
}

bool cUpgradeLevel::ReadIni(sFilePath file, const char *section) {
    const bool ok = cIcon::ReadIni(file, section);
    isForBarn = iniGetInt(file, section, "isForBarn", 0) != 0;
    return ok;
}

void cUpgradeLevel::WriteIni(sFilePath file, const char *section) const {
    cIcon::WriteIni(file, section);
    Map::IniWriter{file, section}.Int("isForBarn", isForBarn ? 1 : 0);
}

void cUpgradeLevel::OnEvent(const sEventData *event) {
    cIcon::OnEvent(event);
    if (event != nullptr && event->id == kEventUpgraded && event->objectId == parentId) {
        markers = ComputeLevel();
    }
}

// For the barn this is one less than the worker count, and Draw adds the one back: 3 workers give
// 2 here and 3 markers on screen. Other buildings use their upgrade level directly.
int cUpgradeLevel::ComputeLevel() const {
    if (isForBarn) {
        const Game::cWorkersController *workers = Game::GetWorkersController();
        return workers != nullptr ? workers->GetWorkerCount() - 1 : 0;
    }
    const Map::cBuilding *owner = BuildingOwner(*this);
    return owner != nullptr ? owner->upgradeLevel : 0;
}

// withPayment goes through to the building. The icon asks with false to decide whether the button
// exists at all, and with true to choose its look and pulse. The building must also be reachable
// for the workers.
bool cUpgradeLevel::CanUpgrade(bool withPayment) const {
    Map::cBuilding *owner = BuildingOwner(*this);
    const Game::cWorkersController *workers = Game::GetWorkersController();
    return owner != nullptr && workers != nullptr && owner->CanUpgrade(withPayment) &&
           workers->IsTargetReachable(owner->id, true);
}

// Offset of slot i in a centred row. With w0 = 20, w1 = 30, two markers on an ordinary building
// and an upgrade on offer, n is 3 and the row is 3 * 25 - 5 + 30 = 100 wide. Slots 0, 1 and 2 then
// lie at -35, -10 and 15, the last being the button.
sPointF cUpgradeLevel::MarkerOffset(int i) const {
    const int n = isForBarn ? markers : markers + 1;
    const int w0 = SpriteWidth(GetAnimPlayer(0));
    const int w1 = SpriteWidth(GetAnimPlayer(1));
    // A barn with one worker has n = 0; the check keeps the trailing gap from making the width
    // negative.
    int rowWidth = n > 0 ? n * (w0 + 5) - 5 : 0;
    if (CanUpgrade(false)) {
        rowWidth += w1;
    }
    const float ox = float(-rowWidth) / 2.0f + float(n > 0 ? w0 : w1) + float(i * (w0 + 5)) - 5.0f;
    const float oy = isForBarn ? std::sin(bob.current) * bobAmplitude : 0.0f;
    return sPointF{ox, oy};
}

void cUpgradeLevel::OnLoaded() {
    cIcon::OnLoaded();
    // A draw of 0 waits 10000 ms and one of 32767 waits 30000 ms, so buttons loaded together do
    // not pulse in step.
    pulsePause.period = 10000 + mathRoundToInt(20000.0f * float(Random::get(32768, 1)) / 32767.0f);
    pulsePause.Start(0);
    markers = ComputeLevel();
    flags &= ~Map::kObjHidden;
    bob.Set(kBobMs, bobAmplitude, 0.0f, 6.28f);
    bob.Restart();
}

void cUpgradeLevel::Animate(int ms) {
    cIcon::Animate(ms);
    bob.UpdateLoop(ms);
    // The cycle is a random pause, three pulses, then a new pause. Leaving here means the first
    // pulse advances from the next frame on.
    if (pulsePause.Update(ms)) {
        pulseCount = 0;
        pulse.Set(kPulseMs, kPulseAmplitude, 0.0f, 3.14f);
        pulse.Restart();
        return;
    }
    if (pulse.timer.IsStopped()) {
        return;
    }
    if (pulse.Update(ms)) {
        ++pulseCount;
        if (pulseCount >= 3) {
            pulsePause.period = Random::getPeriod(10000, 30000, 1);
            pulsePause.Start(0);
            // Draw takes a running pulse timer as the sign to scale the button, so stopping it
            // returns the button to its plain size.
            StopTimer(pulse.timer);
        } else {
            pulse.Restart();
        }
    }
}

bool cUpgradeLevel::Tick(int ms) {
    objectTimer.Update(ms);
    markers = ComputeLevel();
    if (CanUpgrade(false)) {
        // Keeps boundX on the slot where Draw puts the button, which moves as markers are added.
        boundX = mathRoundToInt(MarkerOffset(isForBarn ? markers + 1 : markers).x);
    }
    if (pressedTimer.Update(ms)) {
        pressed = false;
    }
    return false;
}

void cUpgradeLevel::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const Map::cBuilding *owner = BuildingOwner(*this);
    if (owner != nullptr && (owner->GetState() == 1 || owner->GetState() == 2)) {
        return;
    }
    const sPoint at = ClampToScreen(*ctx);
    auto place = [&](int i, int dy) {
        const sPointF o = MarkerOffset(i);
        return sPoint{at.x + mathRoundToInt(o.x), at.y + mathRoundToInt(o.y) + dy};
    };
    const int count = isForBarn ? markers + 1 : markers;
    const Game::cWorkersController *workers = Game::GetWorkersController();
    // Zero for ordinary buildings, so the worker search below runs for the barn only.
    const int idle = isForBarn && workers != nullptr ? workers->CountIdleWorkers(true) : 0;
    // Lives outside the loop so that the search goes on after the last worker found and no worker
    // is drawn on two markers.
    int nextWorker = 0;
    for (int i = 0; i < count; ++i) {
        DrawPlayerAt(GetAnimPlayer(0), *ctx, place(i, 0));
        if (i >= idle || workers == nullptr) {
            continue;
        }
        // The i-th idle worker at home, in the controller's order.
        while (nextWorker < workers->GetWorkerCount()) {
            const Map::cPerson *p = workers->GetWorker(nextWorker++);
            if (p != nullptr && p->state == Map::kPersonIdle && p->atHome != 0) {
                DrawPlayerAt(GetAnimPlayer(p->isWoman == 0 ? 8 : 9), *ctx, place(i, 0));
                break;
            }
        }
    }
    if (!CanUpgrade(false)) {
        return;
    }
    const bool now = CanUpgrade(true);
    // Slot 1 is the resting button, 3 the hovered one when the upgrade can be paid and 5 when it
    // cannot. Pressing adds one, so a pressed, hovered, payable button uses 4.
    int slot = 1;
    if (IsHovered()) {
        slot = now ? 3 : 5;
    }
    if (pressed) {
        ++slot;
    }
    const float scale = !pulse.timer.IsStopped() && now ? 1.0f + pulse.GetValue() : 1.0f;
    // A pressed button sits 2 pixels lower.
    const sPoint button = place(isForBarn ? markers + 1 : markers, pressed ? 2 : 0);
    DrawPlayerAt(GetAnimPlayer(slot), *ctx, button, scale);
    if (IsHovered() && !pressed) {
        DrawPlayerAt(GetAnimPlayer(7), *ctx, button, scale);
    }
}

// Checks without payment, so the button also goes down and posts its event when the upgrade cannot
// be paid for yet.
bool cUpgradeLevel::OnClick(bool byPlayer) {
    if (!byPlayer || !CanUpgrade(false)) {
        return false;
    }
    pressed = true;
    pressedTimer.period = kPressedMs;
    pressedTimer.Start(0);
    if (BuildingOwner(*this) != nullptr) {
        return cIcon::OnClick(byPlayer);
    }
    return false;
}

bool cUpgradeLevel::OnMouseEnter(sPoint) {
    if (CanUpgrade(false)) {
        if (Map::cObject *owner = GetParent()) {
            // The hint is a sibling, found by name under the shared parent; without one, hovering
            // has no effect.
            if (Map::cObject *hint = owner->FindChild("upgradeHint")) {
                hint->SetHidden(false);
            }
        }
    }
    return true;
}

// Does not ask CanUpgrade again: an upgrade may stop being possible while the pointer is on the
// button, and the hint still has to close.
void cUpgradeLevel::OnMouseLeave() {
    if (Map::cObject *owner = GetParent()) {
        if (Map::cObject *hint = owner->FindChild("upgradeHint")) {
            hint->SetHidden(true);
        }
    }
}

// ---------------------------------------------------------------------------
// Bars
// ---------------------------------------------------------------------------

cBar::cBar() {
    flags &= ~Map::kObjClickable;
}

Map::cObject *cBar::Clone() const {
    return Map::CopyOf(*this);
}

// Starting a bar that is already running begins it again with the new duration.
void cBar::StartBar(int durationMs) {
    barTimer.period = durationMs;
    barTimer.Restart();
    flags &= ~Map::kObjHidden;
}

bool cBar::Tick(int ms) {
    objectTimer.Update(ms);
    if (barTimer.Update(ms)) {
        SetHidden(true);
    }
    return false;
}

void cBar::Draw(const sObjectDrawContext *ctx) {
    // A stopped timer draws nothing, even if the bar is not hidden.
    if (ctx == nullptr || ctx->valid == 0 || barTimer.IsStopped()) {
        return;
    }
    const sPoint at = ClampToScreen(*ctx);
    DrawPlayerAt(GetAnimPlayer(0), *ctx, at);
    const sAnimInstance &fill = GetAnimPlayer(1);
    if (fill.sprite == nullptr) {
        return;
    }
    const int w = fill.sprite->width;
    const int h = fill.sprite->height;
    // A fill 80 pixels wide at a fraction of 0.25 shows 20 pixels. Source and target rectangles
    // use the same width, so the fill is uncovered from the left and not stretched.
    const int shown = mathRoundToInt(barTimer.GetFraction() * float(w));
    if (shown <= 0) {
        return;
    }
    // Alpha is capped before the shift because 256 << 24 does not fit in 32 bits and would come
    // out as 0, fully transparent.
    grDrawSpriteRect(kDrawStateStandard, at.x - w / 2, at.y - h / 2, shown, h, fill.sprite, 0, 0,
                     shown, h, (uint32_t(ctx->alpha > 255 ? 255 : ctx->alpha) << 24) | 0x00FFFFFFu,
                     fill.GetTime());
}

Map::cObject *cOperationBar::Clone() const {
    return Map::CopyOf(*this);
}

void cOperationBar::OnEvent(const sEventData *event) {
    cBar::OnEvent(event);
    // objectId2 names the building the work belongs to, and value0 gives the bar's duration in
    // milliseconds.
    if (event != nullptr && event->id == kEventWorkStarted && event->objectId2 == parentId) {
        StartBar(event->value0);
    }
}

// ---------------------------------------------------------------------------
// Focus marker
// ---------------------------------------------------------------------------

cFocusMarker::cFocusMarker() {
    flags &= ~Map::kObjClickable;
    flags |= Map::kObjHidden;
}

// Only the size settings are copied; the pulse is set up when OnLoaded runs on the clone.
cFocusMarker::cFocusMarker(const cFocusMarker &source)
    : cObject(source), isSmall(source.isSmall), scale(source.scale) {}

Map::cObject *cFocusMarker::Clone() const {
    return Map::CopyOf(*this);
}

// The order of int, float, byte and byte must stay the same as in WriteBin, or the fields after
// the change are misread.
bool cFocusMarker::ReadBin(cBinaryStream &s) {
    const bool ok = cObject::ReadBin(s);
    isSmall = s.ReadInt() != 0;
    scale = s.ReadFloat();
    // A scale of 0 counts as not set, since the small marker would be invisible with it.
    if (scale == 0.0f) {
        scale = 1.0f;
    }
    // A zero byte leaves kind as it was; while the marker is visible, Tick replaces it with the
    // owner's operation state anyway.
    if (s.ReadByte() != 0) {
        kind = 0;
    }
    SetFlag(Map::kObjPickable, s.ReadByte() != 0);
    return ok;
}

bool cFocusMarker::ReadIni(sFilePath file, const char *section) {
    const bool ok = cObject::ReadIni(file, section);
    isSmall = iniGetInt(file, section, "isSmall", 0) != 0;
    scale = iniGetFloat(file, section, "scale", 0.0f);
    if (scale == 0.0f) {
        scale = 1.0f;
    }
    if (iniGetInt(file, section, "isGreen", 0) != 0) {
        kind = 0;
    }
    // The key's spelling is part of the data format and must match the one in WriteIni.
    SetFlag(Map::kObjPickable, iniGetInt(file, section, "isSaveble", 0) != 0);
    return ok;
}

void cFocusMarker::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteInt(isSmall ? 1 : 0);
    s.WriteFloat(scale);
    s.WriteByte(kind == 0 ? 1 : 0);
    s.WriteByte((flags & Map::kObjPickable) ? 1 : 0);
}

void cFocusMarker::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const Map::IniWriter w{file, section};
    w.Int("isSmall", isSmall ? 1 : 0);
    w.Float("scale", scale);
    w.Int("isGreen", kind == 0 ? 1 : 0);
    w.Int("isSaveble", (flags & Map::kObjPickable) ? 1 : 0);
}

void cFocusMarker::SetHidden(bool hide) {
    SetFlag(Map::kObjHidden, hide);
}

// The pulse value is a change of scale for the small marker and a shift in pixels for the large
// one, hence 0.1 against 5. It depends on isSmall, so it has to run after the settings are read.
void cFocusMarker::SetupPulse() {
    if (isSmall) {
        pulse.Set(1000, 0.1f, 0.0f, 3.14f);
    } else {
        pulse.Set(1000, 5.0f, 0.0f, 6.28f);
    }
    pulse.Restart();
}

void cFocusMarker::Animate(int ms) {
    cObject::Animate(ms);
    pulse.UpdateLoop(ms);
}

bool cFocusMarker::Tick(int ms) {
    objectTimer.Update(ms);
    if (!IsHidden()) {
        if (Map::cObject *owner = GetParent()) {
            kind = owner->GetOperationState();
        }
    }
    return false;
}

void cFocusMarker::Draw(const sObjectDrawContext *ctx) {
    // kind picks the animation player, and values outside 0 to 3 draw nothing.
    if (ctx == nullptr || ctx->valid == 0 || kind >= 4 || kind < 0) {
        return;
    }
    const sAnimInstance &player = GetAnimPlayer(kind);
    const sPoint at{mathRoundToInt(x) + ctx->offsetX, mathRoundToInt(y) + ctx->offsetY};
    if (isSmall) {
        const float s = scale - pulse.GetValue();
        player.DrawScaledAlpha(at, ctx->alpha, s * ctx->scaleX, s * ctx->scaleY);
        return;
    }
    // The large marker is a mirrored pair that moves apart and together. With boundXS = 40 and d =
    // 3 the halves stand at x - 43 and x + 43.
    const int d = mathRoundToInt(pulse.GetValue());
    player.DrawScaledAlpha(sPoint{at.x - boundXS - d, at.y}, ctx->alpha, ctx->scaleX, ctx->scaleY);
    sAnimInstance mirrored = player;
    // Toggling the flag, not setting it, keeps the halves opposite even when the player is already
    // flipped.
    mirrored.flags ^= kAnimFlipX;
    mirrored.DrawScaledAlpha(sPoint{at.x + boundXS + d, at.y}, ctx->alpha, ctx->scaleX,
                             ctx->scaleY);
}

void cFocusMarker::OnLoaded() {
    cObject::OnLoaded();
    SetupPulse();
    if (const Map::cObject *owner = GetParent()) {
        // The loaded layer is relative to the owner's. It is added in place, so a second call
        // would add the owner's layer twice.
        layer += owner->layer;
    }
}

bool cFocusMarker::OnClick(bool) {
    return false;
}

} // namespace Icon
