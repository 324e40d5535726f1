/*
 * Runs three kinds of scenery: an effect tied to a place, birds that cross the screen and flies
 * that hover in a box. Each class reads its settings from a binary or ini record and writes them
 * back, and the binary order must be the same on both sides. For birds and flies, the reader
 * itself ends by setting up the moving parts, while the particle object gets its effect in
 * OnLoaded. After that, Animate moves things on by elapsed time and Draw only shows the current
 * state. The random draws share one stream, so adding or reordering a draw shifts the values that
 * follow.
 */
#include "game/objects/scenery/ambient_fx.h"

#include <cstdint>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/random_streams.h"
#include "game/core/value_helpers.h"
#include "game/level/record_io.h"
#include "game/objects/effects/effect_manager.h"

namespace Fx {

namespace {

// The stream number handed to each random draw below; a new draw has to pass it too, or it would
// use up values of another stream.
constexpr int kVisual = 1;

// Counts from the data kept to the size of the fixed arrays.
int ClampCount(int value, int size) {
    // With a size of 10, a count of -3 becomes 0 and 15 becomes 10.
    return value < 0 ? 0 : (value > size ? size : value);
}

float ClampFloat(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The flies' glow: texture alpha, texture x colour, added.
constexpr sDrawState kFlyState = {2, 4, 1, 0x25, 15};

} // namespace

// ---------------------------------------------------------------------------
// cParticleFx
// ---------------------------------------------------------------------------

cParticleFx::~cParticleFx() {
    // The object owns its clone, not the prototype it was copied from. The pointer is still null
    // when no effect was made, and delete accepts that.
    delete effect;
}

bool cParticleFx::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    fxtype = stream.ReadInt();
    // A short record is noticed only here, after fxtype has been overwritten.
    return !stream.HasFailed();
}

bool cParticleFx::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    // A missing key gives 0, which is a valid type: the object then shows the first effect, not
    // none.
    fxtype = iniGetInt(file, section, "fxtype", 0);
    return true;
}

void cParticleFx::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(fxtype);
}

void cParticleFx::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    Map::IniWriter{file, section}.Int("fxtype", fxtype);
}

void cParticleFx::PrepareEffect() {
    // The null test keeps this to one copy, so changing fxtype later does not swap an effect that
    // already exists. A type outside 0..3 leaves effect null without a message, and Animate and
    // Draw then skip it.
    if (effect == nullptr && fxtype >= 0 && fxtype < kTypeCount) {
        // Type 2 becomes slot kWaterfall + 2, so the four effects must stay next to each other, in
        // this order, in the manager's numbering.
        const int slot = FxManager::kWaterfall + fxtype;
        // When the prototype is missing, effect stays null, so a later call tries again and logs
        // again.
        if (const FxManager::cSimpleEffect *prototype = FxManager::GetEffect(slot)) {
            effect = prototype->Clone();
        } else {
            errLog("Fx: the effect \"%s\" of particle object \"%s\" is not loaded\n",
                   FxManager::EffectSectionName(slot), name.c_str());
        }
    }
    if (effect != nullptr) {
        // Also reached when the effect already existed, so calling PrepareEffect again restarts it
        // at the present position. The coordinates lose their fraction: 10.9 becomes 10.
        effect->Start(float(mathTruncToInt(x)), float(mathTruncToInt(y)));
    }
}

void cParticleFx::OnLoaded() {
    cObject::OnLoaded();
    PrepareEffect();
}

void cParticleFx::SetPositionInt(sPoint point) {
    SetPosition(sPointF{float(point.x), float(point.y)});
    if (effect != nullptr) {
        // The effect gets its place only through Start, so without this call it would stay behind
        // when the object is moved.
        effect->Start(float(point.x), float(point.y));
    }
}

void cParticleFx::Animate(int ms) {
    cObject::Animate(ms);
    if (effect != nullptr) {
        // The effect counts in seconds: 40 ms is passed as 0.04.
        effect->Update(float(ms) / 1000.0f);
    }
}

void cParticleFx::Draw(const sObjectDrawContext *ctx) {
    if (ctx != nullptr && ctx->valid != 0 && effect != nullptr) {
        effect->Draw();
    }
}

// ---------------------------------------------------------------------------
// cBirds
// ---------------------------------------------------------------------------

cBirds::~cBirds() {
    // Goes through the whole array and not just the first amount birds, since amount is public and
    // may have shrunk after a launch.
    for (sBird &bird : birds) {
        bird.anim.Release();
    }
}

// Last step of both readers. It brings amount into 0..10 and gives each slot its own first wait,
// drawn from the startTimeOut range, so the birds do not set off together. Later waits come from
// the timeOut range in Animate.
void cBirds::StartIdleTimers() {
    amount = ClampCount(amount, kMaxBirds);
    for (sBird &bird : birds) {
        bird.idle.period = Random::getPeriod(startTimeOutMin, startTimeOutMax, kVisual);
        bird.idle.Restart();
    }
}

bool cBirds::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    timeOutMin = stream.ReadInt();
    timeOutMax = stream.ReadInt();
    velMin = stream.ReadFloat();
    velMax = stream.ReadFloat();
    sinPeriodMin = stream.ReadInt();
    sinPeriodMax = stream.ReadInt();
    sinAmplMin = stream.ReadFloat();
    sinAmplMax = stream.ReadFloat();
    animFactorMin = stream.ReadFloat();
    animFactorMax = stream.ReadFloat();
    startTimeOutMin = stream.ReadInt();
    startTimeOutMax = stream.ReadInt();
    amount = stream.ReadInt();
    firstBirdProbability = stream.ReadInt();
    scaleMin = stream.ReadFloat();
    scaleMax = stream.ReadFloat();
    // Runs before the failure test, so amount is within the array even after a short read.
    StartIdleTimers();
    return !stream.HasFailed();
}

bool cBirds::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    timeOutMin = iniGetInt(file, section, "timeOutMin", 0);
    timeOutMax = iniGetInt(file, section, "timeOutMax", 0);
    velMin = iniGetFloat(file, section, "velMin", 0.0f);
    velMax = iniGetFloat(file, section, "velMax", 0.0f);
    sinPeriodMin = iniGetInt(file, section, "sinPeriodMin", 0);
    sinPeriodMax = iniGetInt(file, section, "sinPeriodMax", 0);
    sinAmplMin = iniGetFloat(file, section, "sinAmplMin", 0.0f);
    sinAmplMax = iniGetFloat(file, section, "sinAmplMax", 0.0f);
    animFactorMin = iniGetFloat(file, section, "animFactorMin", 0.0f);
    animFactorMax = iniGetFloat(file, section, "animFactorMax", 0.0f);
    startTimeOutMin = iniGetInt(file, section, "startTimeOutMin", 0);
    startTimeOutMax = iniGetInt(file, section, "startTimeOutMax", 0);
    amount = iniGetInt(file, section, "amount", 0);
    // Without the key this is 0 and not the header's 50, so no draw falls below it and Launch
    // takes animation slot 1.
    firstBirdProbability = iniGetInt(file, section, "firstBirdProbability", 0);
    scaleMin = iniGetFloat(file, section, "scaleMin", 0.0f);
    scaleMax = iniGetFloat(file, section, "scaleMax", 0.0f);
    StartIdleTimers();
    return true;
}

// The order must match ReadBin field by field, as the record holds no keys. The amount written is
// the one already cut to the limit: a record read with 15 is saved with 10.
void cBirds::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(timeOutMin);
    stream.WriteInt(timeOutMax);
    stream.WriteFloat(velMin);
    stream.WriteFloat(velMax);
    stream.WriteInt(sinPeriodMin);
    stream.WriteInt(sinPeriodMax);
    stream.WriteFloat(sinAmplMin);
    stream.WriteFloat(sinAmplMax);
    stream.WriteFloat(animFactorMin);
    stream.WriteFloat(animFactorMax);
    stream.WriteInt(startTimeOutMin);
    stream.WriteInt(startTimeOutMax);
    stream.WriteInt(amount);
    stream.WriteInt(firstBirdProbability);
    stream.WriteFloat(scaleMin);
    stream.WriteFloat(scaleMax);
}

void cBirds::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const Map::IniWriter w{file, section};
    w.Int("timeOutMin", timeOutMin);
    w.Int("timeOutMax", timeOutMax);
    w.Float("velMin", velMin);
    w.Float("velMax", velMax);
    w.Int("sinPeriodMin", sinPeriodMin);
    w.Int("sinPeriodMax", sinPeriodMax);
    w.Float("sinAmplMin", sinAmplMin);
    w.Float("sinAmplMax", sinAmplMax);
    w.Float("animFactorMin", animFactorMin);
    w.Float("animFactorMax", animFactorMax);
    w.Int("startTimeOutMin", startTimeOutMin);
    w.Int("startTimeOutMax", startTimeOutMax);
    w.Int("amount", amount);
    w.Int("firstBirdProbability", firstBirdProbability);
    w.Float("scaleMin", scaleMin);
    w.Float("scaleMax", scaleMax);
}

void cBirds::OnLoaded() {
    cObject::OnLoaded();
    // A missing ini key leaves a scale of 0, which would shrink the birds to nothing. Each limit
    // is replaced by itself, so 0 and 1.5 become 1 and 1.5.
    if (scaleMin == 0.0f) {
        scaleMin = 1.0f;
    }
    if (scaleMax == 0.0f) {
        scaleMax = 1.0f;
    }
}

// Prepares one crossing: draws the look, path and side, puts the bird at an edge off the screen
// and starts its animation. It leaves the idle timer alone; Animate restarts that once the bird is
// gone.
void cBirds::Launch(sBird &bird) {
    // A percentage: with 30, draws below 30 take animation slot 0 and the rest slot 1.
    const int slot = Random::get(100, kVisual) < firstBirdProbability ? 0 : 1;
    bird.scale = Random::getPeriodf(scaleMin, scaleMax, kVisual);
    bird.animFactor = Random::getPeriodf(animFactorMin, animFactorMax, kVisual);
    const float amplitude = Random::getPeriodf(sinAmplMin, sinAmplMax, kVisual);
    const int period = Random::getPeriod(sinPeriodMin, sinPeriodMax, kVisual);
    // The data's speed is divided by 40 to get pixels per ms. A value of 8 gives 0.2, so the 1224
    // pixels between the edges take 6120 ms.
    const float speed = Random::getPeriodf(velMin, velMax, kVisual) / 40.0f;
    const bool fromRight = Random::get(100, kVisual) < 50;
    bird.x = fromRight ? kRightEdge : kLeftEdge;
    bird.velocity = fromRight ? -speed : speed;
    bird.baseY = float(100 + Random::getPeriod(0, 568, kVisual));
    bird.wobble.Set(period, amplitude, 0.0f, 6.28f);
    bird.wobble.Restart();
    // The slot still holds the animation of the last flight, which has to be let go before a new
    // one is assigned.
    bird.anim.Release();
    bird.anim.Assign(GetAnimPlayer(slot));
    // The flag is set or cleared outright, so the facing depends on the side alone and not on what
    // the copied player carried.
    if (fromRight) {
        bird.anim.flags |= kAnimFlipX;
    } else {
        bird.anim.flags &= uint8_t(~kAnimFlipX);
    }
    bird.anim.Start(0);
    bird.flying = 1;
}

void cBirds::Animate(int ms) {
    cObject::Animate(ms);
    // The second test guards the array because amount can be changed from outside after the
    // readers have limited it.
    for (int i = 0; i < amount && i < kMaxBirds; ++i) {
        sBird &bird = birds[i];
        if (bird.flying) {
            bird.x += float(ms) * bird.velocity;
            // Only the edge the bird is heading for counts, which is why the sign is tested too:
            // it starts right on the opposite edge and must not be ended there.
            if ((bird.velocity > 0.0f && bird.x > kRightEdge) ||
                (bird.velocity < 0.0f && bird.x < kLeftEdge)) {
                bird.flying = 0;
                bird.idle.period = Random::getPeriod(timeOutMin, timeOutMax, kVisual);
                bird.idle.Restart();
                // Skips the timer update below, so this frame's time is not taken off the wait
                // that has just begun.
                continue;
            }
        }
        bird.wobble.UpdateLoop(ms);
        // The factor changes the animation's pace by scaling its time: 40 ms at 1.5 counts as 60.
        // The result is rounded per call, so a very small factor can give 0 and hold the picture
        // still.
        bird.anim.Update(mathRoundToInt(float(ms) * bird.animFactor));
        if (bird.idle.Update(ms)) {
            Launch(bird);
        }
    }
}

void cBirds::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    for (int i = 0; i < amount && i < kMaxBirds; ++i) {
        const sBird &bird = birds[i];
        // The wave is added only for drawing; baseY stays the middle line of the flight. There is
        // no test of flying, so a bird that has left is still drawn at its last place beyond the
        // edge.
        const sPoint at{mathRoundToInt(bird.x) + ctx->offsetX,
                        mathRoundToInt(bird.baseY + bird.wobble.GetValue()) + ctx->offsetY};
        if (bird.scale == 1.0f) {
            bird.anim.DrawScaled(at, 255, 1.0f);
        } else {
            bird.anim.DrawRotated(sPointF{float(at.x), float(at.y)}, 0.0f, bird.scale, bird.scale);
        }
    }
}

// ---------------------------------------------------------------------------
// cFlies
// ---------------------------------------------------------------------------

cFlies::cFlies() {
    flags |= Map::kObjClickable;
}

namespace {

// A draw uniform in -half .. half, whole pixels (the same value as
// round(r / 32767 x 2 half) - half, without overflowing a huge half size).
float SpreadDraw(int half) {
    // INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow; the largest
    // value takes its place.
    const int h = half == INT32_MIN ? INT32_MAX : half;
    return float(Random::getPeriod(-h, h, kVisual));
}

} // namespace

// Places the flies afresh in the box. The bounds act as half sizes: a boundXS of 40 spreads them
// from -40 to 40, over 80 pixels. The base class must have its bounds before this runs, so the
// readers call it last.
void cFlies::Scatter() {
    amount = ClampCount(amount, kMaxFlies);
    for (sPointF &offset : offsets) {
        offset.x = SpreadDraw(boundXS);
        offset.y = SpreadDraw(boundYS);
    }
}

void cFlies::Clamp(sPointF &offset) const {
    offset.x = ClampFloat(offset.x, -float(boundXS), float(boundXS));
    offset.y = ClampFloat(offset.y, -float(boundYS), float(boundYS));
}

bool cFlies::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    amount = stream.ReadInt();
    // The cast keeps bytes above 127 positive, so 0xFF reads as 255 and not -1. Four separate
    // statements also fix the reading order, which arguments of a single call would not.
    const int r = uint8_t(stream.ReadByte());
    const int g = uint8_t(stream.ReadByte());
    const int b = uint8_t(stream.ReadByte());
    const int a = uint8_t(stream.ReadByte());
    color = sColor(r, g, b, a);
    Scatter();
    return !stream.HasFailed();
}

bool cFlies::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    amount = iniGetInt(file, section, "amount", 0);
    color = ReadIniColor(file, section);
    Scatter();
    return true;
}

void cFlies::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(amount);
    stream.WriteByte(uint8_t(color.R()));
    stream.WriteByte(uint8_t(color.G()));
    stream.WriteByte(uint8_t(color.B()));
    stream.WriteByte(uint8_t(color.A()));
}

void cFlies::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    Map::IniWriter{file, section}.Int("amount", amount);
    // Takes the section before the file, the reverse of ReadIniColor.
    WriteIniColor(section, file, color);
}

void cFlies::SetBoundSize(sPoint size) {
    cObject::SetBoundSize(size);
    // Scatter works from the bounds, so the base call has to come first.
    Scatter();
}

void cFlies::OnMouseMove(sPoint point) {
    // Each move of the mouse sets the push back to full; Tick then lets it fade.
    strength = 1.0f;
    attraction = point;
}

bool cFlies::OnClick(bool) {
    return false;
}

bool cFlies::Tick(int) {
    // The fade goes by ticks, not by ms. After one mouse move the steps are 0.7, 0.49, 0.343 and
    // so on, about 2.3 pixels in all.
    strength *= kPushDecay;
    for (int i = 0; i < amount && i < kMaxFlies; ++i) {
        sPointF &offset = offsets[i];
        sPointF d{float(attraction.x) - x + offset.x, float(attraction.y) - y + offset.y};
        // Setting the length to 1 makes the step depend on strength alone, however far away the
        // pointer is.
        mathVecSetLength(d, 1.0f);
        offset.x += d.x * strength;
        offset.y += d.y * strength;
        Clamp(offset);
    }
    return false;
}

void cFlies::Animate(int ms) {
    elapsed += ms;
    cObject::Animate(ms);
    for (sPointF &offset : offsets) {
        // A step between -1 and 1 pixel for each call, whatever ms is, so a higher frame rate
        // makes the flies livelier. All twenty move, even those beyond amount.
        offset.x += Random::getf(2.0f, kVisual) - 1.0f;
        Clamp(offset);
        offset.y += Random::getf(2.0f, kVisual) - 1.0f;
        Clamp(offset);
    }
}

void cFlies::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sAnimInstance &glow = GetAnimPlayer(0);
    for (int i = 0; i < amount && i < kMaxFlies; ++i) {
        // Position and offset are rounded apart: 10.4 and 0.4 give 10, while their sum would round
        // to 11. The flies thus keep their spacing when the object moves by fractions.
        const int px = mathRoundToInt(x) + ctx->offsetX + mathRoundToInt(offsets[i].x);
        const int py = mathRoundToInt(y) + ctx->offsetY + mathRoundToInt(offsets[i].y);
        if (glow.sprite != nullptr) {
            glow.DrawRotatedEx(sPointF{float(px), float(py)}, 0.0f, kFlyState, 15, color.argb, 0);
        } else {
            // Without a sprite each fly is a 2 by 2 pixel square in the same colour.
            grFillRect(float(px - 1), float(py - 1), float(px + 1), float(py + 1), color.argb);
        }
    }
}

} // namespace Fx
