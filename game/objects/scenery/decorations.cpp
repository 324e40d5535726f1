/*
 * Implements six kinds of decorative map object on top of cObject. Those with saved fields read
 * the base record first and then their own values, and the binary reader and writer must agree on
 * the order because the stream carries no names. Motion is prepared from these fields either at
 * the end of reading or in OnLoaded, advanced by Animate, and turned by Draw into a bent quad, an
 * alpha, a rotation or a scale. The flower and the clouds also take random numbers while loading,
 * so the order of those calls decides what later users of the same stream receive.
 */
#include "game/objects/scenery/decorations.h"

#include <utility>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/random_streams.h"
#include "game/level/record_io.h"
#include "game/objects/effects/effect_manager.h"

namespace Map {

namespace {

constexpr float kFullTurn = 6.28f;
constexpr float kDegreesToRadians = 3.14159265f / 180.0f;

// Lets a zero or absent scale in a record mean natural size. Other values pass through unchanged,
// negative ones included.
float OneWhenZero(float v) {
    return v == 0.0f ? 1.0f : v;
}

// The object's point in the draw context, whole pixels.
sPoint ContextPoint(const cObject &object, const sObjectDrawContext &ctx) {
    return sPoint{mathRoundToInt(object.x) + ctx.offsetX, mathRoundToInt(object.y) + ctx.offsetY};
}

sPointF ToFloat(sPoint p) {
    return sPointF{float(p.x), float(p.y)};
}

} // namespace

// ---------------------------------------------------------------------------
// cTree
// ---------------------------------------------------------------------------

cTree::cTree() {
    flags &= ~kObjClickable;
}

// Must run after ampl, period and phase are read. Amplitude and current phase are set by hand
// first because the early return skips Set, and a still tree needs both for its fixed lean.
void cTree::SetSway() {
    sway = sSineOsc();
    sway.amplitude = ampl;
    sway.current = phase;
    // A period of 0 is no sway: the tree keeps its start phase.
    if (period == 0) {
        return;
    }
    // The sweep begins at the tree's own phase, so trees with equal periods and different phases
    // sway out of step.
    sway.Set(period, ampl, phase, phase + kFullTurn);
    sway.Restart();
}

bool cTree::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    ampl = stream.ReadFloat();
    period = stream.ReadInt();
    phase = stream.ReadFloat();
    scale = stream.ReadFloat();
    SetSway();
    return !stream.HasFailed();
}

bool cTree::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    // An absent scale becomes 0 here and stays so until OnLoaded replaces it.
    ampl = iniGetFloat(file, section, "ampl", 0.0f);
    period = iniGetInt(file, section, "period", 0);
    phase = iniGetFloat(file, section, "phase", 0.0f);
    scale = iniGetFloat(file, section, "scale", 0.0f);
    SetSway();
    return true;
}

void cTree::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteFloat(ampl);
    stream.WriteInt(period);
    stream.WriteFloat(phase);
    stream.WriteFloat(scale);
}

void cTree::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("ampl", ampl);
    w.Int("period", period);
    w.Float("phase", phase);
    w.Float("scale", scale);
}

// The zero scale is replaced here and not in the readers, so Animate and Draw rely on this call
// having been made. Writing the tree afterwards stores 1 in place of the 0.
void cTree::OnLoaded() {
    cObject::OnLoaded();
    scale = OneWhenZero(scale);
}

void cTree::Animate(int ms) {
    cObject::Animate(ms);
    // Scale speeds up the sway as well as sizing it: at scale 2 a 25 ms step advances the wave by
    // 50 ms. The product is rounded to whole milliseconds, so a scale of 0.01 turns 25 ms into 0
    // and the tree stands still.
    sway.UpdateLoop(mathRoundToInt(scale * float(ms)));
}

void cTree::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sAnimInstance &player = GetAnimPlayer(0);
    if (player.sprite == nullptr) {
        return;
    }
    // Width and height are read only after this call has made the picture available.
    player.sprite->EnsureLoaded();
    const int w = player.sprite->width;
    const int h = player.sprite->height;
    const sPoint c = ContextPoint(*this, *ctx);
    const float cx = float(c.x);
    const float cy = float(c.y);
    // Half sizes are cut to whole pixels before scaling: a width of 101 counts as 50 each side.
    const float a = float(w / 2) * scale;
    const float b = float(h / 2) * scale;
    // Already multiplied by scale. It is added to the top corners alone, which bends the picture
    // over a fixed foot: with centre 200, half width 50 and a sway of 6, the top runs from 156 to
    // 256 and the bottom from 150 to 250.
    const float s = SwayOffset();
    sQuadDrawRecord r;
    r.state = (player.flags & kAnimAdd) ? kAnimModeAdditive : kAnimModeBlended;
    r.sprite = player.sprite;
    // Top-left, top-right, bottom-right, bottom-left.
    const float left[4] = {cx - a + s, cx + a + s, cx + a, cx - a};
    const float top[4] = {cy - b, cy - b, cy + b, cy + b};
    for (int i = 0; i < 4; ++i) {
        r.dstX[i] = left[i];
        r.dstY[i] = top[i];
    }
    if (isFlipX) {
        // Mirrors by exchanging the left and right screen corners of each edge while the source
        // corners stay put. The sway was added before, so a flipped tree leans the same way on
        // screen as an unflipped one.
        std::swap(r.dstX[0], r.dstX[1]);
        std::swap(r.dstX[2], r.dstX[3]);
    }
    const float srcX[4] = {0.0f, float(w), float(w), 0.0f};
    const float srcY[4] = {0.0f, 0.0f, float(h), float(h)};
    for (int i = 0; i < 4; ++i) {
        r.srcX[i] = srcX[i];
        r.srcY[i] = srcY[i];
    }
    r.time = player.GetTime();
    grDrawSpriteQuad(r);
}

// ---------------------------------------------------------------------------
// cFlower
// ---------------------------------------------------------------------------

cFlower::~cFlower() {
    // The flower owns its clone of the effect; deleting null does nothing when none was found.
    delete effect;
}

bool cFlower::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    periodMin = stream.ReadInt();
    periodMax = stream.ReadInt();
    return !stream.HasFailed();
}

bool cFlower::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    periodMin = iniGetInt(file, section, "periodMin", 0);
    periodMax = iniGetInt(file, section, "periodMax", 0);
    return true;
}

void cFlower::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(periodMin);
    stream.WriteInt(periodMax);
}

void cFlower::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("periodMin", periodMin);
    w.Int("periodMax", periodMax);
}

// Picks the waiting time, starts the wait and holds the picture still until Animate sees the wait
// run out.
void cFlower::OnLoaded() {
    cObject::OnLoaded();
    openTimer.period = Random::getPeriod(periodMin, periodMax);
    openTimer.Restart();
    GetAnimPlayer(0).Stop();
    // The check keeps a second load from cloning again and losing the first clone.
    if (effect == nullptr) {
        if (const FxManager::cSimpleEffect *prototype =
                FxManager::GetEffect(FxManager::kFlowerOpened)) {
            // A clone gives each flower its own playing state, apart from the common prototype.
            effect = prototype->Clone();
        } else {
            // Only reported: the flower still opens, and later uses of the effect test for null.
            errLog("Map: flower \"%s\" finds no effect \"%s\"\n", name.c_str(),
                   FxManager::EffectSectionName(FxManager::kFlowerOpened));
        }
    }
}

void cFlower::Animate(int ms) {
    cObject::Animate(ms);
    sAnimInstance &player = GetAnimPlayer(0);
    if (openTimer.Update(ms)) {
        player.Start(0);
    }
    // Opening is complete when both the wait and the picture have stopped. The picture is also
    // stopped during the wait, hence the test of openTimer. This comes after Start, so the step
    // that starts the picture does not already count it as finished. The opened flag lets the
    // effect start once only.
    if (!opened && openTimer.IsStopped() && player.timer.IsStopped()) {
        if (effect != nullptr) {
            effect->Start(float(mathTruncToInt(x)), float(mathTruncToInt(y)));
        }
        opened = true;
    }
    if (effect != nullptr) {
        // The effect counts in seconds: 25 ms is passed as 0.025.
        effect->Update(float(ms) / 1000.0f);
    }
}

void cFlower::Draw(const sObjectDrawContext *ctx) {
    if (!opened) {
        cObject::Draw(ctx);
        return;
    }
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sAnimInstance &player = GetAnimPlayer(0);
    const sPoint d = GetAnimOffset(0);
    // Once opened, the frame is chosen by number and not by the player's time: with 12 frames this
    // is frame 11. The effect is drawn afterwards and so lies over the flower.
    player.DrawFrame(
        sPoint{mathRoundToInt(x) + ctx->offsetX + d.x, mathRoundToInt(y) + ctx->offsetY + d.y},
        player.FrameCount() - 1);
    if (effect != nullptr) {
        effect->Draw();
    }
}

// ---------------------------------------------------------------------------
// cWater
// ---------------------------------------------------------------------------

cWater::cWater() {
    flags &= ~kObjClickable;
}

// The pulse spans 0 to 255 so that Alpha can use its value directly. Called by both readers, once
// period is known.
void cWater::StartPulse() {
    pulse.Start(period, 0.0f, 255.0f, 1);
}

bool cWater::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    period = stream.ReadInt();
    StartPulse();
    return !stream.HasFailed();
}

bool cWater::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    period = iniGetInt(file, section, "period", 0);
    StartPulse();
    return true;
}

void cWater::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(period);
}

void cWater::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    IniWriter{file, section}.Int("period", period);
}

void cWater::Animate(int ms) {
    // The pictures keep their first frame: only the pulse runs.
    if (!pulse.Update(ms)) {
        return;
    }
    // Steps through the pictures in slot order: with slots 0 to 2 filled it goes 0, 1, 2, 0. The
    // first empty slot ends the round, so pictures after a gap are not reached. The bound is
    // tested first, which keeps the slot lookup within kObjectAnimSlots.
    int next = currentAnimation + 1;
    if (next >= kObjectAnimSlots || GetAnimPlayer(next).idHash == 0) {
        next = 0;
    }
    SetAnimation(next, false);
}

void cWater::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // Opacity comes from the pulse alone and the scale is fixed at 1; the context supplies just
    // its offset.
    GetAnimPlayer(currentAnimation).DrawScaledAlpha(ContextPoint(*this, *ctx), Alpha(), 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// cWave
// ---------------------------------------------------------------------------

cWave::cWave() {
    flags &= ~kObjClickable;
}

bool cWave::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    angle = stream.ReadFloat();
    // Replaced while reading, since this class has no OnLoaded of its own to do it later as the
    // tree does.
    scaleX = OneWhenZero(stream.ReadFloat());
    scaleY = OneWhenZero(stream.ReadFloat());
    return !stream.HasFailed();
}

bool cWave::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    angle = iniGetFloat(file, section, "angle", 0.0f);
    scaleX = OneWhenZero(iniGetFloat(file, section, "scaleX", 0.0f));
    scaleY = OneWhenZero(iniGetFloat(file, section, "scaleY", 0.0f));
    return true;
}

void cWave::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteFloat(angle);
    stream.WriteFloat(scaleX);
    stream.WriteFloat(scaleY);
}

void cWave::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("angle", angle);
    w.Float("scaleX", scaleX);
    w.Float("scaleY", scaleY);
}

void cWave::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    sAnimInstance &player = GetAnimPlayer(currentAnimation);
    player.frames |= kAnimTexelInset;
    // The angle is passed on as stored, in radians, whereas cSimpleObject converts from degrees
    // before the same call.
    player.DrawRotated(ToFloat(ContextPoint(*this, *ctx)), angle, scaleX, scaleY);
}

// ---------------------------------------------------------------------------
// cSimpleObject
// ---------------------------------------------------------------------------

void cSimpleObject::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // 90 degrees become about 1.571 radians. The object's scale is multiplied by the context's on
    // each axis, so 2 with a context scale of 0.5 draws at natural size.
    GetAnimPlayer(currentAnimation)
        .DrawRotated(ToFloat(ContextPoint(*this, *ctx)), GetAngle() * kDegreesToRadians,
                     objectScale * ctx->scaleX, objectScale * ctx->scaleY);
}

// ---------------------------------------------------------------------------
// cClouds
// ---------------------------------------------------------------------------

bool cClouds::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    scaleMin = stream.ReadFloat();
    scaleMax = stream.ReadFloat();
    velMin = stream.ReadFloat();
    velMax = stream.ReadFloat();
    return !stream.HasFailed();
}

bool cClouds::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    scaleMin = iniGetFloat(file, section, "scaleMin", 0.0f);
    scaleMax = iniGetFloat(file, section, "scaleMax", 0.0f);
    velMin = iniGetFloat(file, section, "velMin", 0.0f);
    velMax = iniGetFloat(file, section, "velMax", 0.0f);
    return true;
}

void cClouds::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteFloat(scaleMin);
    stream.WriteFloat(scaleMax);
    stream.WriteFloat(velMin);
    stream.WriteFloat(velMax);
}

void cClouds::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("scaleMin", scaleMin);
    w.Float("scaleMax", scaleMax);
    w.Float("velMin", velMin);
    w.Float("velMax", velMax);
}

// Without a picture the result is 0, and the edge tests in Animate then treat a cloud as a single
// point.
int cClouds::HalfWidth() const {
    const sAnimInstance &player = GetAnimPlayer(0);
    if (player.sprite == nullptr) {
        return 0;
    }
    player.sprite->EnsureLoaded();
    return player.sprite->width / 2;
}

// The random calls run in a fixed order: scale, velocity, x, y. Swapping or adding one changes
// every cloud that follows. The velocity range is unsigned in intent and isFlipX supplies the
// direction.
void cClouds::Respawn(sCloud &cloud) {
    cloud.scale = Random::getPeriodf(scaleMin, scaleMax);
    const float velocity = Random::getPeriodf(velMin, velMax);
    cloud.velocity = isFlipX ? -velocity : velocity;
    cloud.x = Random::getPeriodf(0.0f, kScreenWidth);
    cloud.y = Random::getPeriodf(0.0f, kScreenHeight);
    // Moves the cloud wholly off the entry side. With half width 100, scale 2 and a drawn x of
    // 300, away is 1224 and x becomes -924, its right edge at -724. The largest x, 1024, gives
    // -200, with the right edge just at 0.
    const float away = float(HalfWidth()) * cloud.scale + kScreenWidth;
    cloud.x += isFlipX ? away : -away;
}

void cClouds::OnLoaded() {
    cObject::OnLoaded();
    for (sCloud &cloud : clouds) {
        Respawn(cloud);
        // Undoes the screen width part of the shift, so the level opens with clouds already spread
        // over the screen: the -924 of the example in Respawn becomes 100.
        cloud.x += isFlipX ? -kScreenWidth : kScreenWidth;
    }
}

void cClouds::Animate(int ms) {
    cObject::Animate(ms);
    const float half = float(HalfWidth());
    for (sCloud &cloud : clouds) {
        // Added once per call whatever ms is, so drift speed depends on how often Animate runs.
        cloud.x += cloud.velocity;
        // A cloud is replaced once its trailing edge has left the far side: with half width 100
        // and scale 2, at x 1224 or more going right, or below -200 going left.
        const bool gone = isFlipX ? cloud.x + half * cloud.scale < 0.0f
                                  : cloud.x - half * cloud.scale >= kScreenWidth;
        if (gone) {
            Respawn(cloud);
        }
    }
}

void cClouds::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sAnimInstance &player = GetAnimPlayer(0);
    const float half = float(HalfWidth());
    for (const sCloud &cloud : clouds) {
        const float left = cloud.x - half * cloud.scale;
        const float right = cloud.x + half * cloud.scale;
        // Skips clouds still waiting outside or already past the sides; height is not tested.
        // Cloud positions are screen positions, so the context offset is not added and the layer
        // stays put when the map scrolls.
        if (right > 0.0f && left < kScreenWidth) {
            player.DrawScaled(sPoint{mathRoundToInt(cloud.x), mathRoundToInt(cloud.y)}, ctx->alpha,
                              cloud.scale);
        }
    }
}

} // namespace Map
