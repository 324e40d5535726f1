/*
 * Grows plants by worker operations and fades in grass once its named targets have reported. A
 * plant needs two paid operations, planting and then watering; after the second, Grow starts two
 * interpolators that Animate advances and Draw turns into a rising stem and crown. That same
 * completion posts event 83 with the plant's name hash, which the grass compares with its targets.
 * When all are marked, Tick raises the reveal value over showTime. OnLoaded must run before play
 * in both classes, as it prepares the first cost, the target hashes and the default times.
 */
#include "game/objects/deliveries/plants.h"

#include <cstdlib>

#include "engine/data/ini_file.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/event_hub.h"
#include "game/level/level_context.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/deliveries/item_receivers.h"

namespace Map {

namespace {

// Starts an interpolator over the growth that keeps its end value.
void StartHeld(sInterpolator &value, int period, float from, float to) {
    value.Set(period, from, to);
    value.Restart();
    // The flag is added to those already set. Draw goes on reading both interpolators after the
    // growth has ended, so without the hold the grown plant would not keep its final size.
    value.timer.flags |= sTimer::kHold;
}

// One row per curve point, with the key of the position before the key of the value. ReadIni and
// WriteIni share the table, so a changed name applies to both.
const char *const kCurveKeys[4][2] = {{"0lerpPoint", "0lerpValue"},
                                      {"1lerpPoint", "1lerpValue"},
                                      {"2lerpPoint", "2lerpValue"},
                                      {"3lerpPoint", "3lerpValue"}};

} // namespace

// ---------------------------------------------------------------------------
// Growing plant
// ---------------------------------------------------------------------------

cGrowingPlant::cGrowingPlant() {
    // Tick updates these slots and an arrival may start a sound from them even when no sound key
    // is set, so they are prepared before any record is read.
    InitObjectSoundSlots(plantSounds);
}

void cGrowingPlant::LoadSounds() {
    if (!soundKey.Empty()) {
        LoadObjectSoundScript(soundKey.c_str(), plantSounds, kSubjectSoundsIni);
    }
}

bool cGrowingPlant::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    ReadStageCostsBin(stages, s);
    growPeriod = s.ReadInt();
    for (int i = 0; i < 4; ++i) {
        crownCurve.key[i] = s.ReadFloat();
        crownCurve.value[i] = s.ReadFloat();
    }
    isFlip = s.ReadInt() != 0;
    // The record can only switch the flip on; a 0 leaves isFlipX as the base class read it.
    if (isFlip) {
        isFlipX = true;
    }
    soundKey.FromText(s.ReadString());
    // Must follow the reading of soundKey, which names the script to load.
    LoadSounds();
    return !s.HasFailed();
}

bool cGrowingPlant::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadStageCostsIni(stages, file, section);
    growPeriod = iniGetInt(file, section, "growPeriod", 0);
    for (int i = 0; i < 4; ++i) {
        crownCurve.key[i] = iniGetFloat(file, section, kCurveKeys[i][0], 0.0f);
        crownCurve.value[i] = iniGetFloat(file, section, kCurveKeys[i][1], 0.0f);
    }
    isFlip = iniGetInt(file, section, "isFlip", 0) != 0;
    if (isFlip) {
        isFlipX = true;
    }
    soundKey.FromText(iniGetString(file, section, "soundKey", ""));
    LoadSounds();
    return true;
}

void cGrowingPlant::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    WriteStageCostsBin(stages, s);
    s.WriteInt(growPeriod);
    for (int i = 0; i < 4; ++i) {
        s.WriteFloat(crownCurve.key[i]);
        s.WriteFloat(crownCurve.value[i]);
    }
    s.WriteInt(isFlip ? 1 : 0);
    s.WriteString(soundKey.c_str());
}

void cGrowingPlant::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteStageCostsIni(stages, file, section);
    const IniWriter w{file, section};
    w.Int("growPeriod", growPeriod);
    for (int i = 0; i < 4; ++i) {
        w.Float(kCurveKeys[i][0], crownCurve.key[i]);
        w.Float(kCurveKeys[i][1], crownCurve.value[i]);
    }
    w.Int("isFlip", isFlip ? 1 : 0);
    w.Text("soundKey", soundKey.c_str());
}

void cGrowingPlant::OnLoaded() {
    cObject::OnLoaded();
    ApplyStageCost(0, stages, kOpTypeWork, params);
    // Only 0 means the default time. A negative period is kept, because Grow takes its sign as the
    // direction.
    if (growPeriod == 0) {
        growPeriod = kDefaultGrowMs;
    }
    grownSoundDelay.period = iniGetInt(kGameSoundsIni, "PlantGrown", "delay", 0);
    // The delay stays stopped until Grow restarts it; RestartTimer clears this flag. Otherwise the
    // sound could play before the plant was watered.
    grownSoundDelay.flags = sTimer::kStopped;
}

void cGrowingPlant::Animate(int ms) {
    cSubjectObject::Animate(ms);
    stemScale.Update(ms);
    crownRise.Update(ms);
}

bool cGrowingPlant::Tick(int ms) {
    // The delay counts from the start of the growth, not from its end, so it has to be as long as
    // growPeriod for the sound to come with the full size.
    if (grownSoundDelay.Update(ms)) {
        PlayLevelSound("PlantGrown", mathTruncToInt(x), 1.0f);
    }
    UpdateObjectSoundScript(plantSounds, ms);
    return cSubjectObject::Tick(ms);
}

void cGrowingPlant::Draw(const sObjectDrawContext *ctx) {
    cSubjectObject::Draw(ctx);
    // Animations 2 and 3 are drawn by hand only while the stage is growing, which is also the
    // final stage, so the finished plant is drawn here too.
    if (stage != kGrowing || ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sAnimInstance &stem = GetAnimPlayer(2);
    const sPoint d2 = GetAnimOffset(2);
    const sPoint d3 = GetAnimOffset(3);
    const float h = stem.sprite != nullptr ? float(stem.sprite->height) : 0.0f;
    const float s = stemScale.current;
    const int baseY = mathRoundToInt(y + float(d2.y));
    const float px = float(mathRoundToInt(x + float(d2.x)) + ctx->offsetX);
    // Raises the stem by half its scaled height: with h = 100 and s = 0.5 the shift is -25. For a
    // picture centred on its point this keeps the foot at baseY while the stem gets longer.
    const float py = float(baseY + mathRoundToInt(-(h * s / 2.0f)) + ctx->offsetY);
    stem.DrawRotated(sPointF{px, py}, 0.0f, s * ctx->scaleX, s * ctx->scaleY);
    const int period = crownRise.timer.period;
    // Before a period is set the progress counts as 0, which avoids a division by zero.
    const float t = period != 0 ? float(crownRise.timer.value) / float(period) : 0.0f;
    // The curve value is both the crown's scale and the share of its offset d3, so the crown moves
    // out to its place as it gets bigger.
    const float l = mathEvalCurve4(crownCurve, t);
    const float cy =
        float(baseY + mathRoundToInt(-2.0f * crownRise.current) + ctx->offsetY) + float(d3.y) * l;
    GetAnimPlayer(3).DrawRotated(sPointF{px + float(d3.x) * l, cy}, 0.0f, l * ctx->scaleX,
                                 l * ctx->scaleY);
}

void cGrowingPlant::GetSpriteSize(sObjectSpriteSize &out) const {
    out = sObjectSpriteSize();
    // The size and name come from the crown picture alone; without one the default record is
    // returned.
    const sAnimInstance &crown = GetAnimPlayer(3);
    if (crown.sprite != nullptr) {
        out.width = crown.sprite->width;
        out.height = crown.sprite->height;
        out.spriteName = crown.sprite->DisplayName();
    }
}

bool cGrowingPlant::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (cost != nullptr) {
        FillOperationCost(kOpTypeWork, *cost, true);
    }
    return CanPayOperation(kOpTypeWork);
}

bool cGrowingPlant::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // The sound belongs to watering only. Its length is the operation time, which OnStartOperation
    // has set to kWateringMs by then.
    if (stage == kToWater) {
        StartObjectSound(0, plantSounds, mathTruncToInt(x), GetOperationTime(params, kOpTypeWork));
    }
    return true;
}

bool cGrowingPlant::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    // The first completion loads the cost of stage 1 and waits for water; the second disables the
    // plant and starts the growth. The else keeps one completion from passing through both stages.
    // Event 83 goes out as the growth begins, so listeners do not wait for the full size.
    if (stage == kToPlant) {
        ApplyStageCost(1, stages, kOpTypeWork, params);
        SetAnimation(1, false);
        stage = kToWater;
    } else if (stage == kToWater) {
        SetDisabled(true);
        Grow();
        PostEvent(MakeAtEvent(*this, 83, false));
    }
    return true;
}

int cGrowingPlant::OnStartOperation(bool byPlayer) {
    const bool accept = operation.state == kOpIdle && byPlayer && CanPayOperation(kOpTypeWork);
    // The time is changed only for an order that will be accepted, and before it is placed.
    // Planting keeps the time already in params.
    if (accept && stage != kToPlant) {
        params.time[kOpTypeWork] = kWateringMs;
    }
    // Only the price is passed as a reason to refuse, since OrderWorkerOperation tests the busy
    // state and the player itself.
    return OrderWorkerOperation(*this, byPlayer, !CanPayOperation(kOpTypeWork), kOpTypeWork,
                                CarryActionFor(*this, kOpTypeWork),
                                stage == kToPlant ? kActGather : kActPour, kActMove);
}

void cGrowingPlant::Grow() {
    SetAnimation(1, false);
    const sAnimInstance &stem = GetAnimPlayer(2);
    const float h = stem.sprite != nullptr ? float(stem.sprite->height) : 0.0f;
    const int d = std::abs(growPeriod);
    const bool shrink = growPeriod < 0;
    // With h = 100, a period of 4000 moves the rise from 0 to 50 and the stem scale from 0 to 1. A
    // period of -4000 runs both the other way in the same 4000 ms, so the plant shrinks.
    StartHeld(crownRise, d, shrink ? h / 2.0f : 0.0f, shrink ? 0.0f : h / 2.0f);
    StartHeld(stemScale, d, shrink ? 1.0f : 0.0f, shrink ? 0.0f : 1.0f);
    RestartTimer(grownSoundDelay, grownSoundDelay.period);
    // Set last, so Draw uses the interpolators only once they have been started.
    stage = kGrowing;
}

// ---------------------------------------------------------------------------
// Oasis grass
// ---------------------------------------------------------------------------

bool cOasisGrass::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    targetNames.Clear();
    const int count = ReadCount(s);
    for (int i = 0; i < count && !s.HasFailed(); ++i) {
        gFixedStr<100> target(s.ReadString());
        // A name cut off by a stream failure is not added to the targets.
        if (!s.HasFailed()) {
            targetNames.PushBack(target);
        }
    }
    randomAnimFactor = s.ReadFloat();
    showTime = s.ReadInt();
    actionSound.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cOasisGrass::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    targetNames.Clear();
    gFixedStr<32> key;
    for (int i = 0;; ++i) {
        key.Format("TargetObject%d", i);
        const char *target = iniGetString(file, section, key.c_str(), "");
        // The first missing or empty key ends the list, so target numbers must run from 0 without
        // gaps.
        if (target == nullptr || target[0] == 0) {
            break;
        }
        targetNames.PushBack(gFixedStr<100>(target));
    }
    randomAnimFactor = iniGetFloat(file, section, "randomAnimFactor", 0.0f);
    showTime = iniGetInt(file, section, "showTime", 0);
    actionSound.FromText(iniGetString(file, section, "actionSound", ""));
    return true;
}

void cOasisGrass::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteInt(targetNames.Count());
    for (const gFixedStr<100> &target : targetNames) {
        s.WriteString(target.c_str());
    }
    s.WriteFloat(randomAnimFactor);
    s.WriteInt(showTime);
    s.WriteString(actionSound.c_str());
}

void cOasisGrass::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    gFixedStr<32> key;
    for (int i = 0; i < targetNames.Count(); ++i) {
        key.Format("TargetObject%d", i);
        w.Text(key.c_str(), targetNames[i].c_str());
    }
    w.Float("randomAnimFactor", randomAnimFactor);
    w.Int("showTime", showTime);
    w.Text("actionSound", actionSound.c_str());
}

bool cOasisGrass::ReadAnimsBin(cBinaryStream &s) {
    // The idle list is stored ahead of the base part, in the same order as in WriteAnimsBin.
    idleAnims.Clear();
    ReadAnimRefListBin(idleAnims, s);
    return cObject::ReadAnimsBin(s);
}

bool cOasisGrass::ReadAnimsIni(sFilePath file, const char *section) {
    idleAnims.Clear();
    ReadAnimRefListIni("idle", file, section, idleAnims);
    return cObject::ReadAnimsIni(file, section);
}

void cOasisGrass::WriteAnimsBin(cBinaryStream &s) const {
    WriteAnimRefListBin(s, idleAnims);
    cObject::WriteAnimsBin(s);
}

void cOasisGrass::WriteAnimsIni(sFilePath file, const char *section) const {
    WriteAnimRefListIni(file, section, "idle", idleAnims);
    cObject::WriteAnimsIni(file, section);
}

void cOasisGrass::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(83, this);
    }
}

void cOasisGrass::OnEvent(const sEventData *event) {
    // Later events are ignored once the reveal has begun: revealing covers the time before the
    // first step, and a reveal above 0 the time after it.
    if (event != nullptr && event->id == 83 && !revealing && reveal == 0.0f) {
        bool waiting = false;
        for (int i = 0; i < targetHashes.Count(); ++i) {
            // With targets A and B, event A marks the first and keeps waiting, and event B
            // completes the pair. The loop does not stop at a match, so a name listed twice is
            // marked in both places. With no targets the first event 83 starts the reveal.
            if (targetHashes[i] == event->tag) {
                targetReached[i] = 1;
            }
            waiting = waiting || targetReached[i] == 0;
        }
        if (!waiting) {
            revealing = true;
            elapsed = 0;
            if (!actionSound.Empty()) {
                PlayLevelSound(actionSound.c_str(), mathRoundToInt(x), 1.0f);
            }
        }
    }
    cObject::OnEvent(event);
}

bool cOasisGrass::Tick(int ms) {
    if (revealing) {
        elapsed += ms;
        // The time is capped so that reveal ends at exactly 1: with showTime 500 and steps of 200,
        // elapsed goes 200, 400, 500. The division relies on OnLoaded having raised showTime to at
        // least 1.
        if (elapsed >= showTime) {
            elapsed = showTime;
            revealing = false;
        }
        reveal = float(elapsed) / float(showTime);
    }
    objectTimer.Update(ms);
    return IsDead();
}

void cOasisGrass::OnLoaded() {
    // The two arrays run parallel to targetNames and are rebuilt together, so each load starts
    // with no target reached.
    targetHashes.Clear();
    targetReached.Clear();
    for (const gFixedStr<100> &target : targetNames) {
        targetHashes.PushBack(HashOfName(target.c_str()));
        targetReached.PushBack(0);
    }
    reveal = 0.0f;
    if (showTime <= 0) {
        // A time of 0 or less becomes 1 ms, so the grass is fully shown after the first step of at
        // least that length.
        showTime = 1;
    }
    if (extra.pins.Empty()) {
        extra.Pin(idleAnims);
    }
    PlayRandomAnim(extra, idleAnims, randomAnimFactor);
    cObject::OnLoaded();
}

void cOasisGrass::Animate(int ms) {
    // Each finished period draws a new random entry, also while the grass is still invisible.
    if (extra.Update(ms)) {
        PlayRandomAnim(extra, idleAnims, randomAnimFactor);
    }
    cObject::Animate(ms);
}

void cOasisGrass::Draw(const sObjectDrawContext *ctx) {
    if (ctx != nullptr) {
        // The context alpha is scaled by the reveal: 256 at 0.4 gives 102, and 0 before the
        // targets are reached. The base drawing below does not use the reveal.
        extra.Draw(*this, ctx, mathRoundToInt(float(ctx->alpha) * reveal));
    }
    cObject::Draw(ctx);
}

} // namespace Map
