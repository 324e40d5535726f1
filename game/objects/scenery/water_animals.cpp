/*
 * Runs two animals that alternate between a random wait and a movement. The fish hides at its
 * start point, then swims a straight path while fading in and out, and hides again. The crab stays
 * visible and walks between random points of a horizontal stretch, changing direction with each
 * move. In both, OnLoaded enters the waiting state and Animate switches between the states, so the
 * record must be read before OnLoaded runs.
 */
#include "game/objects/scenery/water_animals.h"

#include <cstdint>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/random_streams.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

// Passed as the stream in every random call of these two classes. The flowers and clouds leave
// that argument out, so waits and walks here do not take numbers from theirs.
constexpr int kVisual = 1;

// Sums of record values kept inside the int range instead of overflowing.
int32_t Saturate(int64_t v) {
    // The caller must form the sum in 64 bits first: 2147483600 + 100 then arrives intact and is
    // cut to 2147483647.
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : int32_t(v));
}

// A frame of side 2 x half about the point, in the draw context's offset.
void DrawMarker(const sObjectDrawContext &ctx, sPoint p, float half, uint32_t color) {
    const float px = float(p.x + ctx.offsetX);
    const float py = float(p.y + ctx.offsetY);
    grDrawRect(px - half, py - half, px + half, py + half, color);
}

} // namespace

// ---------------------------------------------------------------------------
// cFish
// ---------------------------------------------------------------------------

void cFish::SetWay() {
    tPointPath path;
    path.PushBack(start);
    path.PushBack(finish);
    walker.SetPath(path, vel);
    isFlipX = isFlip != 0;
}

bool cFish::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    start.x = stream.ReadInt();
    start.y = stream.ReadInt();
    finish.x = stream.ReadInt();
    finish.y = stream.ReadInt();
    vel = stream.ReadFloat();
    timeoutMin = stream.ReadInt();
    timeoutMax = stream.ReadInt();
    isFlip = stream.ReadInt();
    SetWay();
    return !stream.HasFailed();
}

bool cFish::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    start.x = iniGetInt(file, section, "startX", 0);
    start.y = iniGetInt(file, section, "startY", 0);
    finish.x = iniGetInt(file, section, "finX", 0);
    finish.y = iniGetInt(file, section, "finY", 0);
    vel = iniGetFloat(file, section, "vel", 0.0f);
    timeoutMin = iniGetInt(file, section, "timeoutMin", 0);
    timeoutMax = iniGetInt(file, section, "timeoutMax", 0);
    isFlip = iniGetInt(file, section, "isFlip", 0);
    SetWay();
    return true;
}

void cFish::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(start.x);
    stream.WriteInt(start.y);
    stream.WriteInt(finish.x);
    stream.WriteInt(finish.y);
    stream.WriteFloat(vel);
    stream.WriteInt(timeoutMin);
    stream.WriteInt(timeoutMax);
    stream.WriteInt(isFlip);
}

void cFish::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("startX", start.x);
    w.Int("startY", start.y);
    w.Int("finX", finish.x);
    w.Int("finY", finish.y);
    w.Float("vel", vel);
    w.Int("timeoutMin", timeoutMin);
    w.Int("timeoutMax", timeoutMax);
    w.Int("isFlip", isFlip);
}

// Puts the fish back at its start, out of sight, for a new random time. The walker is left alone
// here; Animate restarts it when the wait is over.
void cFish::Wait() {
    SetPositionInt(start);
    waitTimer.period = Random::getPeriod(timeoutMin, timeoutMax, kVisual);
    waitTimer.Restart();
    SetHidden(true);
    waiting = 1;
}

void cFish::OnLoaded() {
    cObject::OnLoaded();
    Wait();
}

void cFish::Animate(int ms) {
    cObject::Animate(ms);
    if (waiting) {
        // The step that ends the wait only shows the fish; the walker first advances on the next
        // call.
        if (waitTimer.Update(ms)) {
            walker.Restart();
            SetHidden(false);
            waiting = 0;
        }
        return;
    }
    if (walker.Advance(ms)) {
        Wait();
    }
    walker.GetPosition(&x, &y);
}

// Rises from 0 to 255 at the middle of the way and falls back: t 0.1 gives 51, 0.5 gives 255 and
// 0.9 gives 51 again. The factor 510 is twice 255, so both halves meet at the peak.
int cFish::FadeAlpha() const {
    const float t = walker.t;
    return mathRoundToInt(t < 0.5f ? 510.0f * t : 510.0f * (1.0f - t));
}

void cFish::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || waiting) {
        cObject::Draw(ctx);
        return;
    }
    // Changes a copy, because the caller's context is const. The fade replaces the incoming alpha
    // and is not multiplied with it.
    sObjectDrawContext faded = *ctx;
    faded.alpha = FadeAlpha();
    cObject::Draw(&faded);
}

void cFish::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    // Tests the debug flag but not the waiting state, so the way can be seen while the fish is
    // hidden.
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound)) {
        return;
    }
    constexpr uint32_t kColor = 0xFFFF00FFu;
    DrawMarker(*ctx, start, 5.0f, kColor);
    grDrawLine(float(start.x + ctx->offsetX), float(start.y + ctx->offsetY),
               float(finish.x + ctx->offsetX), float(finish.y + ctx->offsetY), kColor);
}

// ---------------------------------------------------------------------------
// cCrab
// ---------------------------------------------------------------------------

cCrab::cCrab() {
    flags &= ~kObjClickable;
}

bool cCrab::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    scale = stream.ReadFloat();
    vel = stream.ReadFloat();
    startX = stream.ReadInt();
    startY = stream.ReadInt();
    len = stream.ReadInt();
    // Derived from start and length and not written out, so both readers must compute it. A
    // negative len puts it to the left of startX.
    endPoint = sPointZ(Saturate(int64_t(startX) + len), startY);
    return !stream.HasFailed();
}

bool cCrab::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    scale = iniGetFloat(file, section, "scale", 0.0f);
    vel = iniGetFloat(file, section, "vel", 0.0f);
    startX = iniGetInt(file, section, "startX", 0);
    startY = iniGetInt(file, section, "startY", 0);
    len = iniGetInt(file, section, "len", 0);
    endPoint = sPointZ(Saturate(int64_t(startX) + len), startY);
    return true;
}

void cCrab::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteFloat(scale);
    stream.WriteFloat(vel);
    stream.WriteInt(startX);
    stream.WriteInt(startY);
    stream.WriteInt(len);
}

void cCrab::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("scale", scale);
    w.Float("vel", vel);
    w.Int("startX", startX);
    w.Int("startY", startY);
    w.Int("len", len);
}

void cCrab::SetPositionInt(sPoint point) {
    SetPosition(sPointF{float(point.x), float(point.y)});
}

// Rests for 1 to 6 seconds. The animation is not touched here; Animate sets it back after a move.
void cCrab::StartRest() {
    waitTimer.period = Random::getPeriod(1000, 6000, kVisual);
    waitTimer.Restart();
    moving = 0;
}

void cCrab::OnLoaded() {
    cObject::OnLoaded();
    SetPosition(sPointF{float(startX), float(startY)});
    moveFrom = sPointZ(startX, startY);
    moveTo = moveFrom;
    StartRest();
    // StartMove flips this first, so the opening move goes right, away from startX.
    leftward = 1;
}

void cCrab::StartMove() {
    leftward = leftward ? 0 : 1;
    // Widened before negating, as the lowest int has no positive counterpart; it saturates to
    // 2147483647.
    const int length = Saturate(len < 0 ? -int64_t(len) : int64_t(len));
    // A stretch of no length has nowhere to go: the crab keeps resting.
    if (length == 0) {
        return;
    }
    int d = Random::get(length, kVisual);
    // The minimum is applied before the cap, so on a stretch shorter than kMinMove the crab walks
    // the whole length and no further.
    if (d < kMinMove) {
        d = kMinMove;
    }
    if (d > length) {
        d = length;
    }
    progress = 0.0f;
    // Share of the move covered per Animate call, larger for short moves so that the pace stays
    // equal. With length 200 and vel 0.01, a move of 50 gets 0.04 and a move of 200 gets 0.01,
    // both 2 pixels a call.
    step = float(length) / float(d) * vel;
    moveFrom = sPointZ(mathTruncToInt(x), mathTruncToInt(y));
    moveTo = moveFrom;
    if (leftward) {
        // Computed in 64 bits so it cannot wrap, then held at the end of the stretch: from 130
        // with d 50 and startX 100, 80 becomes 100. The step keeps its value, so such a shortened
        // move is slower.
        const int64_t to = int64_t(moveFrom.x) - d;
        moveTo.x = to < startX ? startX : int32_t(to);
    } else {
        const int64_t to = int64_t(moveFrom.x) + d;
        moveTo.x = to > endPoint.x ? endPoint.x : int32_t(to);
    }
    // Slot 1 shows the walk and slot 0 the rest.
    SetAnimation(1, false);
    moving = 1;
}

void cCrab::Animate(int ms) {
    cObject::Animate(ms);
    if (!moving) {
        if (waitTimer.Update(ms)) {
            StartMove();
        }
        return;
    }
    // Counts calls, not milliseconds; ms matters only to the rest timer and the base animation.
    progress += step;
    if (progress > 1.0f) {
        StartRest();
        SetAnimation(0, false);
    }
    // Only x moves. The difference is taken in 64 bits because the two ends may lie further apart
    // than an int can hold. From 100 to 150, progress 0.5 gives 125.
    x = float(moveFrom.x) + float(int64_t(moveTo.x) - moveFrom.x) * progress;
}

bool cCrab::Tick(int) {
    return false;
}

void cCrab::Draw(const sObjectDrawContext *ctx) {
    // Returns on null, unlike the fish, because the context is copied next. The crab's scale then
    // replaces the context's on both axes.
    if (ctx == nullptr) {
        return;
    }
    sObjectDrawContext scaled = *ctx;
    scaled.scaleX = scale;
    scaled.scaleY = scale;
    cObject::Draw(&scaled);
}

void cCrab::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound)) {
        return;
    }
    constexpr uint32_t kColor = 0xFF0000FFu;
    DrawMarker(*ctx, sPointZ(startX, startY), 4.0f, kColor);
    DrawMarker(*ctx, endPoint, 4.0f, kColor);
}

} // namespace Map
