/*
 * Lays a plank walkway over a swamp and draws the swamp's picture over the people in it. An
 * accepted order is timed at one repair time per plank; the arrival that finds the operation
 * started sets up plankTimer and alphaTimer. Animate then advances planksShown and newestAlpha,
 * and Draw reads both, asking PlankPlace for each position. PlankPlace works from the seed alone,
 * so nothing about single planks is stored. OnLoaded must run before an order, since it settles
 * the seed and the operation's step count.
 */
#include "game/objects/ways/swamp.h"

#include <algorithm>
#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "game/level/record_io.h"
#include "game/objects/ways/ways_common.h"

namespace Map {

using namespace ways;

namespace {

// One step of a linear congruential generator. The state is unsigned so that the product wraps
// modulo 2^32, which is well defined, where a signed overflow would not be.
uint32_t Step(uint32_t s) {
    return s * 214013u + 2531011u;
}

// The signed upper half of a state.
int Upper(uint32_t s) {
    // The result runs from -32768 to 32767, so dividing it by 32768 gives a factor from -1 up to
    // just below 1.
    return int(int16_t(uint16_t(s >> 16)));
}

} // namespace

bool cSwamp::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    // The order of these reads must match WriteBin. The sounds are not part of the record, so they
    // are loaded again from the section named by subType.
    slowDown = stream.ReadFloat();
    dir.x = stream.ReadInt();
    dir.y = stream.ReadInt();
    rndSeed = stream.ReadInt();
    rndDelta = stream.ReadInt();
    rndAngle = stream.ReadInt();
    LoadOwnSounds(buildSounds, subType.c_str(), kSubjectSoundsIni);
    return true;
}

bool cSwamp::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    slowDown = iniGetFloat(file, section, "slowDown", 0.0f);
    dir.x = iniGetInt(file, section, "dirX", 0);
    dir.y = iniGetInt(file, section, "dirY", 0);
    rndSeed = iniGetInt(file, section, "rndSeed", 0);
    rndDelta = iniGetInt(file, section, "rndDelta", 0);
    rndAngle = iniGetInt(file, section, "rndAngle", 0);
    LoadOwnSounds(buildSounds, subType.c_str(), kSubjectSoundsIni);
    return true;
}

void cSwamp::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    stream.WriteFloat(slowDown);
    stream.WriteInt(dir.x);
    stream.WriteInt(dir.y);
    stream.WriteInt(rndSeed);
    stream.WriteInt(rndDelta);
    stream.WriteInt(rndAngle);
}

void cSwamp::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("slowDown", slowDown);
    w.Int("dirX", dir.x);
    w.Int("dirY", dir.y);
    w.Int("rndSeed", rndSeed);
    w.Int("rndDelta", rndDelta);
    w.Int("rndAngle", rndAngle);
}

int cSwamp::PlankSpacing() const {
    const CBaseSprite *plank = GetAnimPlayer(1).sprite;
    const int w = plank != nullptr ? plank->width : 0;
    // A plank sprite of 20 pixels or less (or none) would divide by zero or
    // give a negative count.
    return std::max(w - kPlankGap, 1);
}

int cSwamp::PlankCount() const {
    const int span = 2 * std::max(boundXS, boundYS);
    const int spacing = PlankSpacing();
    // Rounds up so that the planks cover the whole span: half sizes 100 and 50 give a span of 200,
    // and with a spacing of 40 that is 239 / 40 = 5 planks. A span of 210 gives 249 / 40 = 6. An
    // empty bound still gets one plank.
    return std::max((span + spacing - 1) / spacing, 1);
}

void cSwamp::OnLoaded() {
    cSubjectObject::OnLoaded();
    // A seed of 0 means none was chosen; the id takes its place so that swamps with different ids
    // get different sequences. WriteBin and WriteIni then store the replaced value.
    if (rndSeed == 0) {
        rndSeed = id;
    }
    operation.stepCount = PlankCount();
    operation.owner = this;
}

int cSwamp::StartFade(bool in) {
    // Alpha runs from 0 to 255 when fading in and back when fading out. The returned duration
    // tells the caller how long the fade lasts.
    fade.Set(kFadeMs, in ? 0.0f : 255.0f, in ? 255.0f : 0.0f);
    fade.Restart();
    return kFadeMs;
}

void cSwamp::DrawOverPerson(const sObjectDrawContext *, sPoint point) {
    if (disabled) {
        return;
    }
    // With no fade running the picture is fully opaque, so fade.current matters only while its
    // timer runs.
    const int alpha = fade.timer.IsStopped() ? 255 : mathTruncToInt(fade.current);
    const sPoint off = GetAnimOffset(0);
    GetAnimPlayer(0).DrawScaledAlpha(sPoint{point.x + off.x, point.y + off.y}, alpha, objectScale,
                                     objectScale);
}

void cSwamp::Animate(int ms) {
    cSubjectObject::Animate(ms);
    if (!fade.timer.IsStopped()) {
        fade.Update(ms);
    }
    // The alpha step comes before the plank step, so when both timers fire in one call the new
    // plank still starts from 0.
    if (alphaTimer.Update(ms)) {
        newestAlpha += alphaStep;
        alphaTimer.Restart();
    }
    if (plankTimer.Update(ms)) {
        planksShown += 1;
        newestAlpha = 0;
        // With planksTotal 3 the count goes 1, 2, 3 and finally 4, where both timers stay stopped.
        // That extra plank has alpha 0 and is invisible, while the third is no longer the newest
        // and is drawn at 255.
        if (planksShown <= planksTotal) {
            plankTimer.Restart();
            alphaTimer.Restart();
        } else {
            alphaTimer.Stop();
        }
    }
}

bool cSwamp::Tick(int ms) {
    UpdateObjectSoundScript(buildSounds, ms);
    return cSubjectObject::Tick(ms);
}

void cSwamp::PlankPlace(int i, sPointF *centre, float *turn) const {
    const sPoint s0 = GetSupportPoint(0);
    const float sx = x + float(s0.x);
    const float sy = y + float(s0.y);
    float dx = float(dir.x - s0.x);
    float dy = float(dir.y - s0.y);
    const float length = std::sqrt(dx * dx + dy * dy);
    // When the direction point lies on support point 0 there is no direction to normalise; the
    // planks then run along positive x instead of dividing by zero.
    if (length == 0.0f) {
        dx = 1.0f;
        dy = 0.0f;
    } else {
        dx /= length;
        dy /= length;
    }
    const float base = -std::atan2(dy, dx);
    const int spacing = PlankSpacing();
    uint32_t s = uint32_t(rndSeed);
    // Replays the sequence from the seed up to plank i, three steps per plank, so a plank keeps
    // its place however many follow it. The index must not be negative, or the loop would not meet
    // it.
    for (int k = 0;; ++k) {
        const uint32_t s1 = Step(s);
        const uint32_t s2 = Step(s1);
        const uint32_t s3 = Step(s2);
        if (k == i) {
            // Planks are centred in their intervals: a spacing of 40 puts them 20, 60 and 100
            // pixels along the line. The shift is a fraction of rndDelta, so an upper half of
            // 16384 with rndDelta 8 moves the plank by 4 pixels.
            const float d = float(spacing) / 2.0f + float(k * spacing);
            centre->x = sx + float(mathRoundToInt(d * dx)) + float(Upper(s2) * rndDelta) / 32768.0f;
            centre->y = sy + float(mathRoundToInt(d * dy)) + float(Upper(s1) * rndDelta) / 32768.0f;
            *turn = base + float(rndAngle) * 0.017453292f * float(Upper(s3)) / 32768.0f;
            return;
        }
        s = s3;
    }
}

void cSwamp::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    if (building) {
        const sAnimInstance &plank = GetAnimPlayer(1);
        for (int i = 0; i < planksShown; ++i) {
            sPointF centre;
            float turn = 0.0f;
            PlankPlace(i, &centre, &turn);
            const sPoint at{mathRoundToInt(centre.x) + ctx->offsetX,
                            mathRoundToInt(centre.y) + ctx->offsetY};
            // Only the newest plank fades in. The clamp is needed because a short plank time can
            // fit more than seven alpha steps, and an eighth would already give 288.
            const int a = i == planksShown - 1 ? std::clamp(newestAlpha, 0, 255) : 255;
            // The multiplication copies the alpha into all four bytes of the colour, so 128
            // becomes 0x80808080.
            plank.DrawRotatedColored(at, nullptr, turn, uint32_t(a) * 0x01010101u, 0,
                                     objectScale * ctx->scaleX, objectScale * ctx->scaleY);
        }
    }
    DrawSignAt(ctx);
}

void cSwamp::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound)) {
        return;
    }
    const float px = float(mathRoundToInt(x) + ctx->offsetX);
    const float py = float(mathRoundToInt(y) + ctx->offsetY);
    const sPoint s0 = GetSupportPoint(0);
    constexpr uint32_t kBlue = 0xff0000ffu;
    grFillRect(px + float(dir.x) - 2.0f, py + float(dir.y) - 2.0f, px + float(dir.x) + 2.0f,
               py + float(dir.y) + 2.0f, kBlue);
    grDrawLine(px + float(s0.x), py + float(s0.y), px + float(dir.x), py + float(dir.y), kBlue);
}

bool cSwamp::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferCost(*this, cost, kOpTypeRepair);
}

int cSwamp::OnStartOperation(bool byPlayer) {
    const int check = CheckOrderStart(*this, byPlayer, kOpTypeRepair);
    if (check != -1) {
        return check;
    }
    operation.SetKinds(kActMove, personVisibleState, kActMove);
    // The time of the type is per plank: 2000 ms and 5 planks make an order of 10000 ms, which
    // matches the pace plankTimer sets in OnWorkerArrived.
    const int total = GetOperationTime(params, kOpTypeRepair) * PlankCount();
    if (operation.Order(kOpTypeRepair, GetOperationCostRecord(params, kOpTypeRepair), total)) {
        RestartSign(true);
        ShowClickInfo(false);
    }
    return kStartAccept;
}

bool cSwamp::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // The walkway begins only when the operation has started; an arrival that leaves it in another
    // state is accepted without touching the timers.
    if (operation.state != kOpStarted) {
        return true;
    }
    const int plankTime = GetOperationTime(params, kOpTypeRepair);
    planksTotal = PlankCount();
    planksShown = 1;
    newestAlpha = 0;
    plankTimer.period = plankTime;
    plankTimer.Restart();
    // Seven steps of 36 bring a plank to 252 within its own time: 1000 ms gives a period of 142,
    // so the seventh step falls at 994 ms, just before the next plank.
    alphaTimer.period = plankTime / kAlphaSteps;
    alphaTimer.Restart();
    alphaStep = kAlphaStep;
    StartObjectSound(0, buildSounds, mathTruncToInt(x), plankTime * planksTotal);
    building = true;
    return true;
}

bool cSwamp::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    // Disabling the swamp also ends DrawOverPerson, so its picture no longer covers people. The
    // building flag stays set, which keeps Draw showing the planks.
    SetDisabled(true);
    plankTimer.Stop();
    alphaTimer.Stop();
    return true;
}

} // namespace Map
