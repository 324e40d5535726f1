/*
 * Gives each playing copy of an animation its own clock and turns that clock into sprite draws.
 * Assign and Release pair up to hold a reference on the manager's animation, while the sprite is
 * shared by pointer. The timing methods move the timer, and GetTime or FrameToTime converts the
 * timer or a frame number into the time handed to the sprite. The draws work out size, mirroring
 * and mode, then pass one record to the replaceable table of engine calls.
 */
#include "game/core/animation_instance.h"

#include <cmath>

#include "engine/gfx/sprite_base.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"

namespace {

// a × b / c in 64 bits, 0 for c <= 0 (a table may carry period 0 or 0 frames).
int MulDiv(int64_t a, int64_t b, int64_t c) {
    if (c <= 0) {
        return 0;
    }
    return int(a * b / c);
}

int RoundToInt(float v) {
    return int(std::lround(v));
}

// Repeats the alpha in all four bytes: 128 becomes 0x80808080. Negative values are raised to 0
// first, because the cast to unsigned would wrap them to huge numbers.
uint32_t FadeColor(int alpha) {
    if (alpha >= 256) {
        return 0xFFFFFFFFu;
    }
    const uint32_t a = alpha < 0 ? 0u : uint32_t(alpha);
    return a * 0x01010101u;
}

} // namespace

// ---- state and timing ----

void sAnimInstance::Assign(const sAnimInstance &other) {
    // Assigning an instance to itself would take a second reference for a single holder.
    if (this == &other) {
        return;
    }
    idHash = other.idHash;
    sprite = other.sprite;
    flags = other.flags;
    timer = other.timer;
    // The own bit 7 is joined to the other's count: 0x81 taking from 0x08 becomes 0x88, 8 frames
    // with the inset kept.
    frames = uint8_t((frames & kAnimTexelInset) | (other.frames & kAnimFrameCountMask));
    if (Core::cAnimationManager *manager = Core::cAnimationManager::IfAlive()) {
        manager->AddRefByHash(idHash);
    }
}

// Because the hash stays, each call gives a reference back, so call it once per Assign. A sprite
// from LoadOwnSprite needs ReleaseOwnSprite before this, since the pointer is only dropped here.
void sAnimInstance::Release() {
    sprite = nullptr;
    if (idHash == 0) {
        return;
    }
    if (Core::cAnimationManager *manager = Core::cAnimationManager::IfAlive()) {
        manager->ReleaseByHash(idHash);
    }
}

void sAnimInstance::Start(int offset) {
    if (flags & kAnimHoldLastFrame) {
        timer.flags |= sTimer::kHold;
    } else {
        timer.flags &= uint8_t(~sTimer::kHold);
    }
    timer.Start(offset);
}

bool sAnimInstance::Update(int dt) {
    const bool completed = timer.Update(dt);
    if (completed && (flags & kAnimLoop)) {
        Start(0);
    }
    return completed;
}

void sAnimInstance::Stop() {
    timer.flags |= sTimer::kStopped;
}

// Lifts a pause, such as the one set by FreezeOnLastFrame. An instance halted by Stop stays
// stopped.
void sAnimInstance::Resume() {
    timer.flags &= uint8_t(~sTimer::kPaused);
}

void sAnimInstance::FreezeOnLastFrame() {
    if (flags & kAnimHoldLastFrame) {
        timer.flags |= sTimer::kHold;
    } else {
        timer.flags &= uint8_t(~sTimer::kHold);
    }
    // Ten ms before the end lies in the last frame when frames last longer than that: 990 * 8 /
    // 1000 = 7 for 8 frames. The stopped bit is cleared below because GetTime shows 0 for a
    // stopped timer that does not hold.
    timer.value = (timer.flags & sTimer::kCountDown) ? 10 : timer.period - 10;
    timer.flags = uint8_t((timer.flags & ~sTimer::kStopped) | sTimer::kPaused);
}

void sAnimInstance::SetPeriod(int ms) {
    timer.period = ms;
    if (timer.flags & sTimer::kCountDown) {
        timer.value = ms;
    }
    // The sprite may be shared with other copies made by Assign, so the new timing reaches them
    // too. SetSpriteTimed leaves the sprite alone and changes only this instance.
    if (sprite != nullptr) {
        animEngineCalls().setSpriteFrames(sprite, timer.period, FrameCount());
    }
}

void sAnimInstance::SetFrames(int n) {
    // The count has 7 bits: 127 is the most, and 130 would be stored as 2.
    frames = uint8_t((frames & kAnimTexelInset) | (n & kAnimFrameCountMask));
    if (sprite != nullptr) {
        animEngineCalls().setSpriteFrames(sprite, timer.period, FrameCount());
    }
}

void sAnimInstance::SetSpriteTimed(int ms) {
    flags |= kAnimSpriteTimed;
    timer.period = ms;
    if (timer.flags & sTimer::kCountDown) {
        timer.value = ms;
    }
}

bool sAnimInstance::LoadOwnSprite(const char *image, const char *alpha) {
    // The sprite held so far must be null or the instance's own, since it is released here. If
    // loading fails it stays null and the draws do nothing.
    ReleaseOwnSprite();
    sprite = animEngineCalls().loadSprite(image, alpha);
    if (sprite == nullptr) {
        return false;
    }
    animEngineCalls().setSpriteFrames(sprite, timer.period, FrameCount());
    return true;
}

void sAnimInstance::ReleaseOwnSprite() {
    if (sprite != nullptr) {
        animEngineCalls().releaseSprite(sprite);
        sprite = nullptr;
    }
}

float sAnimInstance::GetProgress() const {
    if (timer.period == 0) {
        return 0.0f;
    }
    return float(timer.value) / float(timer.period);
}

// ---- time and frames ----

int sAnimInstance::GetTime() const {
    const bool stopped = (timer.flags & sTimer::kStopped) != 0;
    const bool holds = (timer.flags & sTimer::kHold) != 0;
    // Reverse mirrors the time: value 250 of 1000 shows 750. Value 0 would give 1000, just past
    // the end, so one ms is taken off. Sprite timing is not applied on this path.
    if (flags & kAnimReverse) {
        if (stopped && !holds) {
            return 0;
        }
        const int t = timer.period - timer.value;
        return timer.value == 0 ? t - 1 : t;
    }
    const int t = (!stopped || holds) ? timer.value : 0;
    if (!(flags & kAnimSpriteTimed)) {
        return t == timer.period ? t - 1 : t;
    }
    if (timer.period == 0) {
        return 0;
    }
    const int spritePeriod = animEngineCalls().getSpritePeriod(sprite);
    // Rescales to the sprite's own period: 500 of 1000 ms on a 400 ms sprite gives 200.
    return RoundToInt(float(t) / float(timer.period) * float(spritePeriod));
}

// Works on the raw timer value, without GetTime's handling of reverse or stopped timers. When the
// value equals the period the result is the frame count, which FrameToTime accepts.
int sAnimInstance::GetFrameIndex() const {
    return MulDiv(timer.value, FrameCount(), timer.period);
}

int sAnimInstance::FrameToTime(int f) const {
    const int count = FrameCount();
    // The formula below would turn the count into the period itself, past the last frame. With 8
    // frames in 1000 ms, frame 3 gives 375 and frame 8 gives 990.
    if (f == count) {
        return timer.period - 10;
    }
    return MulDiv(f, timer.period, count);
}

int sAnimInstance::TimeToFrame(int t) const {
    if (timer.period <= 0) {
        return 0;
    }
    // Times past the period wrap: 1250 with period 1000 becomes 250, which is frame 2 of 8.
    return MulDiv(t % timer.period, FrameCount(), timer.period);
}

// ---- drawing ----

namespace {

struct sFrameSize {
    int w;
    int h;
};

// DrawRect reads the size again without loading, so each draw that uses it calls this first. The
// sprite must not be null.
sFrameSize SizeOf(CBaseSprite *sprite) {
    sprite->EnsureLoaded();
    return {sprite->width, sprite->height};
}

void DrawRect(CBaseSprite *sprite, sDrawState state, float x, float y, float w, float h,
              uint32_t color, int time) {
    sSpriteDrawRecord r;
    r.state = state;
    r.x = x;
    r.y = y;
    r.w = w;
    r.h = h;
    r.sprite = sprite;
    r.srcW = sprite->width;
    r.srcH = sprite->height;
    for (uint32_t &c : r.diffuse) {
        c = color;
    }
    r.time = time;
    animEngineCalls().drawSprite(r);
}

// The instance's sprite at an integer point: centred when asked (by half the
// frame size in whole pixels), mirrored by the flip flags, at a given time.
void DrawAtPoint(CBaseSprite *sprite, uint8_t flags, sPoint point, int time) {
    const sFrameSize s = SizeOf(sprite);
    int x = point.x;
    int y = point.y;
    if (flags & kAnimCentre) {
        x -= s.w / 2;
        y -= s.h / 2;
    }
    const int w = (flags & kAnimFlipX) ? -s.w : s.w;
    const int h = (flags & kAnimFlipY) ? -s.h : s.h;
    DrawRect(sprite, (flags & kAnimAdd) ? kAnimModeAdditive : kAnimModeBlended, float(x), float(y),
             float(w), float(h), 0xFFFFFFFFu, time);
}

} // namespace

void sAnimInstance::Draw(sPoint point) const {
    if (sprite == nullptr) {
        return;
    }
    DrawAtPoint(sprite, flags, point, GetTime());
}

void sAnimInstance::DrawAtF(sPointF point) const {
    if (sprite == nullptr) {
        return;
    }
    const sFrameSize s = SizeOf(sprite);
    float x = point.x;
    float y = point.y;
    if (flags & kAnimCentre) {
        x -= float(s.w) * 0.5f;
        y -= float(s.h) * 0.5f;
    }
    const float w = float((flags & kAnimFlipX) ? -s.w : s.w);
    const float h = float((flags & kAnimFlipY) ? -s.h : s.h);
    DrawRect(sprite, (flags & kAnimAdd) ? kAnimModeAdditive : kAnimModeBlended, x, y, w, h,
             0xFFFFFFFFu, GetTime());
}

void sAnimInstance::DrawFrame(sPoint point, int frame) const {
    if (sprite == nullptr) {
        return;
    }
    DrawAtPoint(sprite, flags, point, FrameToTime(frame));
}

void sAnimInstance::DrawFrameScaled(sPointF scale, sPoint point, int frame) const {
    if (sprite == nullptr) {
        return;
    }
    const sFrameSize s = SizeOf(sprite);
    float x = float(point.x);
    float y = float(point.y);
    // Centring uses the exact scaled size, while the drawn size is rounded: 15 wide at scale 0.5
    // shifts by 3.75 and draws 8 wide.
    if (flags & kAnimCentre) {
        x -= float(s.w) * 0.5f * scale.x;
        y -= float(s.h) * 0.5f * scale.y;
    }
    int w = RoundToInt(float(s.w) * scale.x);
    int h = RoundToInt(float(s.h) * scale.y);
    if (flags & kAnimFlipX) {
        w = -w;
    }
    if (flags & kAnimFlipY) {
        h = -h;
    }
    DrawRect(sprite, (flags & kAnimAdd) ? kAnimModeAdditive : kAnimModeBlended, x, y, float(w),
             float(h), 0xFFFFFFFFu, FrameToTime(frame));
}

namespace {

// The scaled draws: size rounded, centred on the point by half the drawn size.
void DrawScaledCommon(const sAnimInstance &a, sPoint point, float sx, float sy, sDrawState mode,
                      uint32_t color, int time) {
    const sFrameSize s = SizeOf(a.sprite);
    int w = RoundToInt(float(s.w) * sx);
    int h = RoundToInt(float(s.h) * sy);
    // A negative scale mirrors too, so centring needs the absolute size. With a flip flag the two
    // signs cancel: sx -1 and kAnimFlipX draw unmirrored.
    const int aw = w < 0 ? -w : w;
    const int ah = h < 0 ? -h : h;
    int x = point.x;
    int y = point.y;
    if (a.flags & kAnimCentre) {
        x -= aw / 2;
        y -= ah / 2;
    }
    if (a.flags & kAnimFlipX) {
        w = -w;
    }
    if (a.flags & kAnimFlipY) {
        h = -h;
    }
    DrawRect(a.sprite, mode, float(x), float(y), float(w), float(h), color, time);
}

} // namespace

void sAnimInstance::DrawScaledAlpha(sPoint point, int alpha, float sx, float sy) const {
    if (sprite == nullptr) {
        return;
    }
    DrawScaledCommon(*this, point, sx, sy,
                     (flags & kAnimAdd) ? kAnimModeAdditiveFaded : kAnimModeBlendedFaded,
                     FadeColor(alpha), GetTime());
}

void sAnimInstance::DrawScaled(sPoint point, int alpha, float scale) const {
    if (sprite == nullptr) {
        return;
    }
    // Apart from the single scale, this differs from DrawScaledAlpha only for additive animations,
    // which take the tinted mode here.
    DrawScaledCommon(*this, point, scale, scale,
                     (flags & kAnimAdd) ? kAnimModeAdditiveTinted : kAnimModeBlendedFaded,
                     FadeColor(alpha), GetTime());
}

void sAnimInstance::DrawEx(sPoint point, sDrawState mode, uint8_t mask, uint32_t color, int frame,
                           float sx, float sy) const {
    if (sprite == nullptr) {
        return;
    }
    mode.mask = mask;
    DrawScaledCommon(*this, point, sx, sy, mode, color,
                     frame == -1 ? GetTime() : FrameToTime(frame));
}

namespace {

void DrawQuadCommon(const sAnimInstance &a, sPointF centre, float angle, float sx, float sy,
                    sDrawState mode, uint32_t color, uint32_t specular, bool inset) {
    const sFrameSize s = SizeOf(a.sprite);
    float hw = float(s.w) * sx * 0.5f;
    float hh = float(s.h) * sy * 0.5f;
    // Negating a half extent swaps the destination corners while the source corners keep their
    // order, which mirrors the picture. The quad is built about the centre whether or not
    // kAnimCentre is set.
    if (a.flags & kAnimFlipX) {
        hw = -hw;
    }
    if (a.flags & kAnimFlipY) {
        hh = -hh;
    }
    const float c = std::cos(angle);
    const float sn = std::sin(angle);
    const float dx[4] = {-hw, hw, hw, -hw};
    const float dy[4] = {-hh, -hh, hh, hh};
    sQuadDrawRecord r;
    r.state = mode;
    r.sprite = a.sprite;
    for (int k = 0; k < 4; ++k) {
        // With y pointing down, a positive angle turns counterclockwise: at a quarter turn, the
        // corner (10, -5) from the centre moves to (-5, -10).
        r.dstX[k] = centre.x + dx[k] * c + dy[k] * sn;
        r.dstY[k] = centre.y + dy[k] * c - dx[k] * sn;
        r.diffuse[k] = color;
        r.specular[k] = specular;
    }
    // The inset keeps the source rectangle off the outermost texels: a 64 wide sprite is read from
    // 1 to 62 instead of 0 to 64.
    const float x0 = inset ? 1.0f : 0.0f;
    const float y0 = inset ? 1.0f : 0.0f;
    const float x1 = float(inset ? s.w - 2 : s.w);
    const float y1 = float(inset ? s.h - 2 : s.h);
    const float srcX[4] = {x0, x1, x1, x0};
    const float srcY[4] = {y0, y0, y1, y1};
    for (int k = 0; k < 4; ++k) {
        r.srcX[k] = srcX[k];
        r.srcY[k] = srcY[k];
    }
    r.time = a.GetTime();
    animEngineCalls().drawQuad(r);
}

} // namespace

void sAnimInstance::DrawRotated(sPointF centre, float angle, float sx, float sy) const {
    if (sprite == nullptr) {
        return;
    }
    DrawQuadCommon(*this, centre, angle, sx, sy,
                   (flags & kAnimAdd) ? kAnimModeAdditive : kAnimModeBlended, 0xFFFFFFFFu, 0,
                   (frames & kAnimTexelInset) != 0);
}

void sAnimInstance::DrawRotatedEx(sPointF centre, float angle, sDrawState mode, uint8_t mask,
                                  uint32_t color, uint32_t specular) const {
    if (sprite == nullptr) {
        return;
    }
    // A mode with colorOp 1 is replaced whole by the animation's own additive or blended mode, and
    // the mask argument is then ignored.
    if (mode.colorOp == 1) {
        mode = (flags & kAnimAdd) ? kAnimModeAdditive : kAnimModeBlended;
    } else {
        mode.mask = mask;
    }
    DrawQuadCommon(*this, centre, angle, 1.0f, 1.0f, mode, color, specular, false);
}

void sAnimInstance::DrawRotatedColored(sPoint centre, const sDrawState *state, float angle,
                                       uint32_t color, uint32_t specular, float sx,
                                       float sy) const {
    if (sprite == nullptr) {
        return;
    }
    sDrawState mode;
    // A null state picks the faded modes, and colorOp 1 picks the plain ones as in DrawRotatedEx.
    // Other states are used as given, with their own mask.
    if (state == nullptr) {
        mode = (flags & kAnimAdd) ? kAnimModeAdditiveFaded : kAnimModeBlendedFaded;
    } else if (state->colorOp == 1) {
        mode = (flags & kAnimAdd) ? kAnimModeAdditive : kAnimModeBlended;
    } else {
        mode = *state;
    }
    DrawQuadCommon(*this, sPointF{float(centre.x), float(centre.y)}, angle, sx, sy, mode, color,
                   specular, false);
}
