/*
 * Runs small animals that wander inside a rectangle, and the catchable kind that a worker carries
 * to a pen. The wandering creature draws an activity whenever its timer fires, then moves by its
 * velocity on the ticks between. The catchable object embeds such a creature and follows its
 * position, while the object itself handles the worker's operation. A catch goes from
 * OnStartOperation, which halts the animal, through OnWorkerArrived and OnOperationComplete to
 * event 92 from the carrier, which makes DeliverToPen release the animal in its new area.
 */
#include "game/objects/creatures/moving_creature.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/core/random_streams.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/effects/effect_links.h"

namespace Map {

namespace {

constexpr int kCatchType = 1; // "Person_Get_Resource_Time"
constexpr int kReleaseDelayMs = 50;
constexpr int kReleaseFadeMs = 1500;

// The period is stored before the restart, so the new run already uses the new length.
void RestartTimer(sTimer &timer, int period) {
    timer.period = period;
    timer.Restart();
}

} // namespace

// ---------------------------------------------------------------------------
// cMovingCreature
// ---------------------------------------------------------------------------

cMovingCreature::cMovingCreature() {
    flags &= ~kObjClickable;
    // Draw takes a stopped fade as fully opaque. With a running one, a new animal would be drawn
    // with whatever alpha the fade holds.
    fade.timer.flags |= sTimer::kStopped;
}

bool cMovingCreature::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    ReadCreatureBin(stream);
    return !stream.HasFailed();
}

bool cMovingCreature::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    ReadCreatureIni(file, section);
    return true;
}

void cMovingCreature::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    WriteCreatureBin(stream);
}

void cMovingCreature::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    WriteCreatureIni(file, section);
}

// Reads eight ints and two floats in exactly the order WriteCreatureBin writes them; a change to
// one needs the same change in the other. Failure is not reported here, so the callers check the
// stream afterwards.
void cMovingCreature::ReadCreatureBin(cBinaryStream &stream) {
    arealXS = stream.ReadInt();
    arealYS = stream.ReadInt();
    idlePeriodMin = stream.ReadInt();
    idlePeriodMax = stream.ReadInt();
    actionPeriodMin = stream.ReadInt();
    actionPeriodMax = stream.ReadInt();
    activityFactor = stream.ReadInt();
    // Only a non-zero value has an effect: a stored 0 leaves a flip that is already set.
    if (stream.ReadInt() != 0) {
        isFlipX = true;
    }
    scale = stream.ReadFloat();
    speed = stream.ReadFloat();
}

void cMovingCreature::ReadCreatureIni(sFilePath file, const char *section) {
    arealXS = iniGetInt(file, section, "arealXS", 0);
    arealYS = iniGetInt(file, section, "arealYS", 0);
    idlePeriodMin = iniGetInt(file, section, "idlePeriodMin", 0);
    idlePeriodMax = iniGetInt(file, section, "idlePeriodMax", 0);
    actionPeriodMin = iniGetInt(file, section, "actionPeriodMin", 0);
    actionPeriodMax = iniGetInt(file, section, "actionPeriodMax", 0);
    activityFactor = iniGetInt(file, section, "activityFactor", 0);
    if (iniGetInt(file, section, "flipX", 0) != 0) {
        isFlipX = true;
    }
    // A missing scale or speed reads as 0, which OnLoaded replaces with 1.0 and kDefaultSpeed.
    scale = iniGetFloat(file, section, "scale", 0.0f);
    speed = iniGetFloat(file, section, "speed", 0.0f);
}

void cMovingCreature::WriteCreatureBin(cBinaryStream &stream) const {
    stream.WriteInt(arealXS);
    stream.WriteInt(arealYS);
    stream.WriteInt(idlePeriodMin);
    stream.WriteInt(idlePeriodMax);
    stream.WriteInt(actionPeriodMin);
    stream.WriteInt(actionPeriodMax);
    stream.WriteInt(activityFactor);
    stream.WriteInt(isFlipX ? 1 : 0);
    stream.WriteFloat(scale);
    stream.WriteFloat(speed);
}

void cMovingCreature::WriteCreatureIni(sFilePath file, const char *section) const {
    const IniWriter w{file, section};
    w.Int("arealXS", arealXS);
    w.Int("arealYS", arealYS);
    w.Int("idlePeriodMin", idlePeriodMin);
    w.Int("idlePeriodMax", idlePeriodMax);
    w.Int("actionPeriodMin", actionPeriodMin);
    w.Int("actionPeriodMax", actionPeriodMax);
    w.Int("activityFactor", activityFactor);
    w.Int("flipX", isFlipX ? 1 : 0);
    w.Float("scale", scale);
    w.Float("speed", speed);
}

// Moves the home of the animal along with it. Tick uses cObject::SetPosition instead, so that
// walking does not drag the area after the animal.
void cMovingCreature::SetPositionInt(sPoint point) {
    cObject::SetPosition(sPointF{float(point.x), float(point.y)});
    centre = sPointF{float(point.x), float(point.y)};
}

void cMovingCreature::Animate(int ms) {
    cObject::Animate(ms);
}

// Map y grows downwards, so dy is reversed to be positive for a target above. An offset under 10
// units on one axis counts as none: a target 5 right and 40 up gives kWalkUp, 50 left and 3 down
// gives a flipped kWalkSide, and 50 left and 30 down gives a flipped kWalkDownSide.
int cMovingCreature::GetWalkAnimation(sPointF target) {
    const float dx = target.x - x;
    const float dy = y - target.y;
    if (std::fabs(dx) < 10.0f) {
        SetFlipX(false);
        return dy > 0.0f ? kWalkUp : kWalkDown;
    }
    SetFlipX(dx <= 0.0f);
    if (std::fabs(dy) < 10.0f) {
        return kWalkSide;
    }
    return dy > 0.0f ? kWalkUpSide : kWalkDownSide;
}

sPointF cMovingCreature::GetRandomAreaPoint() {
    // y first, x second: the order belongs to the replayed random sequence.
    const float dy = Random::getPeriodf(float(-arealYS), float(arealYS));
    const float dx = Random::getPeriodf(float(-arealXS), float(arealXS));
    return sPointF{centre.x + dx, centre.y + dy};
}

void cMovingCreature::SetPoseAnimation(int index) {
    SetAnimation(index, false);
}

// Picks a target, then derives the duration and the velocity from it. The animation has to be set
// before the duration, because its period is used for the rounding.
void cMovingCreature::StartWalk() {
    const sPointF target = GetRandomAreaPoint();
    SetAnimation(GetWalkAnimation(target), false);
    const float ddx = target.x - x;
    const float ddy = target.y - y;
    const float d = std::sqrt(ddx * ddx + ddy * ddy);
    int t = int(d / speed * 1000.0f);
    const int p = GetAnimPlayer(currentAnimation).timer.period;
    // A walk animation without a period leaves the walk time unrounded.
    if (p > 0 && t > 0) {
        // Rounds up to whole animation cycles so the walk does not end in mid-step. For 60 units
        // at speed 30, t is 2000; with a period of 600 it becomes 600 * (2599 / 600) = 2400.
        t = p * ((t + p - 1) / p);
    }
    activityTimer.period = t;
    // A walk too short to take a millisecond stands still.
    if (d > 0.0f && t > 0) {
        // The speed is worked out again from the rounded time, so the distance still fits the
        // walk: 60 units in 2400 ms gives 25 units a second instead of 30. The condition above
        // also keeps both divisions away from zero.
        const float v = d / float(t) * 1000.0f;
        velocity = sPointF{ddx / d * v, ddy / d * v};
    } else {
        velocity = sPointF{0.0f, 0.0f};
    }
}

// When the activity timer fires, the tick only chooses what comes next; otherwise it moves the
// animal. A draw of 0 idles, 1 plays the action pose and any other value walks, so activityFactor
// sets how walking weighs against the other two.
bool cMovingCreature::Tick(int ms) {
    fade.Update(ms);
    if (activityTimer.Update(ms)) {
        activity = Random::get(activityFactor);
        if (activity == 0) {
            activityTimer.period = Random::getPeriod(idlePeriodMin, idlePeriodMax);
            SetPoseAnimation(basePose);
            velocity = sPointF{0.0f, 0.0f};
        } else if (activity == 1) {
            activityTimer.period = Random::getPeriod(actionPeriodMin, actionPeriodMax);
            // The action pose is the slot after the base pose: kAction for kIdle, and slot 8 for
            // kIdleOnWater.
            SetPoseAnimation(basePose + 1);
            velocity = sPointF{0.0f, 0.0f};
        } else {
            StartWalk();
        }
        // Each branch has set a new period by now, StartWalk included, so one restart serves them
        // all.
        activityTimer.Restart();
    } else {
        // Velocity is in units per second and ms in milliseconds: 25 units a second over 40 ms
        // moves the animal by 1 unit.
        sPointF p{x + velocity.x * float(ms) * 0.001f, y + velocity.y * float(ms) * 0.001f};
        cObject::SetPosition(p);
        if (clamp) {
            const float hx = float(arealXS);
            const float hy = float(arealYS);
            // The areal sizes are half extents around the centre. With a centre at 100 and arealXS
            // 50, an x of 153 is pulled back to 150.
            p.x = p.x < centre.x - hx ? centre.x - hx : (p.x > centre.x + hx ? centre.x + hx : p.x);
            p.y = p.y < centre.y - hy ? centre.y - hy : (p.y > centre.y + hy ? centre.y + hy : p.y);
            cObject::SetPosition(p);
        }
    }
    // The caught animal stays visible until its animation has run out, and only then disappears.
    // ReleaseInArea shows it again.
    if (currentAnimation == kCaught && GetAnimPlayer(kCaught).timer.IsStopped()) {
        SetHidden(true);
    }
    return cObject::Tick(ms);
}

void cMovingCreature::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || IsHidden()) {
        return;
    }
    // The context is const, so scale and alpha go into a copy.
    sObjectDrawContext drawn = *ctx;
    drawn.scaleX = scale;
    drawn.scaleY = scale;
    drawn.alpha = fade.timer.IsStopped() ? 255 : mathRoundToInt(fade.current);
    cObject::Draw(&drawn);
}

void cMovingCreature::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || !(debugFlags & kObjDebugBound)) {
        return;
    }
    const float cx = centre.x + float(ctx->offsetX);
    const float cy = centre.y + float(ctx->offsetY);
    grDrawRect(cx - float(arealXS), cy - float(arealYS), cx + float(arealXS), cy + float(arealYS),
               0xFF0000FFu);
}

// The loaded position becomes the centre of the area. The animal begins with an idle spell of
// random length, and its base pose depends on the water flag, which therefore has to be set before
// this call.
void cMovingCreature::OnLoaded() {
    cObject::OnLoaded();
    centre = sPointF{x, y};
    if (scale == 0.0f) {
        scale = 1.0f;
    }
    if (speed == 0.0f) {
        speed = kDefaultSpeed;
    }
    RestartTimer(activityTimer, Random::getPeriod(idlePeriodMin, idlePeriodMax));
    basePose = (flags & kObjOnWater) ? kIdleOnWater : kIdle;
    SetAnimation(basePose, randomStart);
}

void cMovingCreature::Stop() {
    SetPoseAnimation(basePose);
    // Tick goes on applying the velocity while no activity is due, so without this an animal
    // stopped in mid-walk would keep sliding.
    velocity = sPointF{0.0f, 0.0f};
    activityFactor = 0;
    activity = 0;
    activityTimer.Stop();
}

// Gives the animal a new home: the bounds of the area become its half extents and the position of
// the area its centre. It also undoes Stop, which had cleared activityFactor and halted the timer.
void cMovingCreature::ReleaseInArea(const cObject &area) {
    arealXS = area.boundXS;
    arealYS = area.boundYS;
    SetPositionInt(area.GetPositionInt());
    activityFactor = 5;
    RestartTimer(activityTimer, kReleaseDelayMs);
    // The fade-in must run once; a cyclic one would keep returning to transparent.
    fade.timer.flags &= uint8_t(~sTimer::kCyclic);
    fade.Set(kReleaseFadeMs, 0.0f, 255.0f);
    fade.Restart();
    SetHidden(false);
    basePose = kIdle;
    // Leaving kCaught matters here: with that animation still current and finished, the next Tick
    // would hide the animal again.
    SetAnimation(kIdle, false);
}

void cMovingCreature::PlayCaught() {
    SetAnimation(kCaught, false);
    // The sound goes with the animation, so a creature whose caught slot has no id stays silent.
    if (GetAnimPlayer(kCaught).idHash != 0) {
        FxManager::PlaySoundAt("LogSink", mathTruncToInt(x), 1.0f);
    }
}

// ---------------------------------------------------------------------------
// cCreatureToCatch
// ---------------------------------------------------------------------------

cCreatureToCatch::cCreatureToCatch() {
    // The released worker walks to the barn with its catch.
    operation.toHomeWhenEmpty = true;
}

// Only event 92 about the remembered carrier counts, and only between the catch and the delivery,
// so other workers cannot trigger a release.
void cCreatureToCatch::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event != nullptr && event->id == 92 && deliveryPending && event->objectId == carrierId) {
        DeliverToPen();
    }
}

bool cCreatureToCatch::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    // The embedded creature's animations come before its own values, in the order WriteBin uses.
    creature.ReadAnimsBin(stream);
    creature.ReadCreatureBin(stream);
    return !stream.HasFailed();
}

bool cCreatureToCatch::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    creature.ReadAnimsIni(file, section);
    creature.ReadCreatureIni(file, section);
    return true;
}

void cCreatureToCatch::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    creature.WriteAnimsBin(stream);
    creature.WriteCreatureBin(stream);
}

void cCreatureToCatch::WriteIni(sFilePath file, const char *section) const {
    // The creature's animation keys are this object's: the section holds
    // them once.
    cSubjectObject::WriteIni(file, section);
    creature.WriteCreatureIni(file, section);
}

void cCreatureToCatch::SetPositionInt(sPoint point) {
    cObject::SetPosition(sPointF{float(point.x), float(point.y)});
    creature.SetPositionInt(point);
}

void cCreatureToCatch::Animate(int ms) {
    cObject::Animate(ms);
    // The embedded creature draws its own debug shapes, so it needs the current switches of this
    // object.
    creature.debugFlags = debugFlags;
    creature.Animate(ms);
}

// The creature moves first, then this object and its children follow. If the creature has gone
// from (100, 200) to (105, 200), each child shifts by (5, 0) and keeps its place relative to the
// animal. While the object is hidden, nothing wanders.
bool cCreatureToCatch::Tick(int ms) {
    if (!IsHidden()) {
        creature.Tick(ms);
        const sPoint to = creature.GetPositionInt();
        const sPoint from = GetPositionInt();
        sChildQuery children(id);
        while (cObject *child = children.Next()) {
            child->SetPositionInt(child->GetPositionInt() + to - from);
        }
        cObject::SetPosition(sPointF{float(to.x), float(to.y)});
    }
    return cSubjectObject::Tick(ms);
}

void cCreatureToCatch::Draw(const sObjectDrawContext *ctx) {
    creature.Draw(ctx);
    DrawSign(sPoint{mathRoundToInt(x), mathRoundToInt(y)});
}

void cCreatureToCatch::OnLoaded() {
    cObject::OnLoaded();
    // The creature takes its position, bounds and water flag from this object, and must have them
    // before its own OnLoaded, which derives the centre and the base pose from them.
    creature.SetPositionInt(GetPositionInt());
    creature.SetBoundSize(sPoint{boundXS, boundYS});
    creature.boundX = boundX;
    creature.boundY = boundY;
    const bool onWater = (flags & kObjOnWater) != 0;
    creature.SetFlag(kObjOnWater, onWater);
    creature.randomStart = onWater;
    creature.OnLoaded();
}

void cCreatureToCatch::DrawDebug(const sObjectDrawContext *ctx) {
    cSubjectObject::DrawDebug(ctx);
    creature.DrawDebug(ctx);
}

// The operation is on offer at all times, and neither amount is filled in.
bool cCreatureToCatch::GetOperationOffer(sResourceAmounts *, sResourceAmounts *) {
    return true;
}

// Remembers the worker only if the base class accepts it; OnEvent later compares the id to
// recognise the carrier.
bool cCreatureToCatch::OnWorkerArrived(int workerId) {
    const bool accepted = cSubjectObject::OnWorkerArrived(workerId);
    if (accepted) {
        carrierId = workerId;
    }
    return accepted;
}

// A busy operation refuses first, then a start not made by the player is ignored, and only then is
// payment checked. The animal is halted only after the operation has started, so a refused click
// leaves it wandering.
int cCreatureToCatch::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!CanPayOperation(kCatchType)) {
        return kStartRefuse;
    }
    operation.SetKinds(kActMove, personVisibleState, kActMoveWithRabbit);
    StartOperation(kCatchType);
    creature.Stop();
    return kStartAccept;
}

bool cCreatureToCatch::OnOperationComplete() {
    // Set ahead of the base step, so an event 92 from the carrier during that step already finds
    // the delivery pending.
    deliveryPending = true;
    cSubjectObject::OnOperationComplete();
    SetDisabled(true);
    creature.PlayCaught();
    sEventData e(127);
    e.x = mathTruncToInt(x);
    e.y = mathTruncToInt(y);
    PostEvent(e);
    return true;
}

// Uses the pen that the registry returns. Without one the animal is not released, yet the carrier
// is still forgotten and event 128 is posted from the creature's last position.
void cCreatureToCatch::DeliverToPen() {
    const cObjectManager *registry = GetObjectManager();
    if (const cObject *pen =
            registry != nullptr ? registry->FindByType("pen", "simple") : nullptr) {
        creature.ReleaseInArea(*pen);
        SetHidden(false);
    }
    carrierId = -1;
    deliveryPending = false;
    sEventData e(128);
    // Read after the release, so the event carries the position in the pen.
    const sPoint at = creature.GetPositionInt();
    e.x = at.x;
    e.y = at.y;
    PostEvent(e);
}

} // namespace Map
