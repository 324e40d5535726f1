/*
 * Simulates and draws small sprite particles on a fixed store of slots, so a running pool
 * allocates nothing. An emitter is taken from the pool, set up with Start, and from then on Update
 * ages and moves the particles and lets active emitters fill free slots, while Draw turns live
 * slots into sprite rectangles. Looks are shared by all pools through a static table, which has to
 * be filled before an emitter is started with one of them. Emitters and particles keep plain
 * pointers to those looks, so a pool that still holds them must not be updated or drawn once the
 * table is released.
 */
#include "game/objects/weather/particle_pool.h"

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/gfx/sprites.h"
#include "game/core/animation_manager.h"
#include "game/core/random_streams.h"

namespace Fx {

namespace {

// The rain streak, the splash and the two snow looks nothing uses.
enum { kStyleRain, kStyleRainDrop, kStyleSnow, kStyleSnow2, kStyleCount };

sFxParticleStyle *g_styles[kStyleCount] = {};

constexpr sDrawState kPoolAdditive = {4, 4, 1, 0x25, 15};
constexpr sDrawState kPoolBlended = {4, 4, 1, 0x65, 15};

// u = r / 32768 from the visual stream.
float VisualUnit() {
    return float(Random::get(32768, 1)) / 32768.0f;
}

float Lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

// The sprite is copied before its frames and period are set, so these settings stay off the
// animation manager's own sprite; the style owns the copy. With an unknown animation the sprite
// stays null: such particles still live and move, but Draw skips them.
sFxParticleStyle *MakeStyle(const char *animation, int frames, int period, uint8_t flags) {
    auto *style = new sFxParticleStyle();
    style->flags = flags;
    style->frameCount = frames;
    style->period = period;
    CBaseSprite *sprite = Core::cAnimationManager::Instance().GetSprite(animation);
    if (sprite != nullptr) {
        style->sprite = grCopySprite(sprite);
        grSetSpriteFrames(style->sprite, period, frames);
    }
    return style;
}

} // namespace

void sFxParticleStyle::CurveAt(float f, float *alpha, float *scale) const {
    // The first segment runs from birth to the middle key, the second from
    // the middle to death; a segment of no width is never divided by.
    float a = alphaDeath;
    float s = scaleDeath;
    // With middleKey 0 this branch is skipped and the whole life is one segment from middle to
    // death: the rain look at f = 0.5 gets alpha 255 + (127 - 255) * 0.5 = 191. If neither branch
    // applies, the death values set above stand.
    if (f <= middleKey && middleKey > 0.0f) {
        const float t = f / middleKey;
        a = Lerp(alphaBirth, alphaMiddle, t);
        s = Lerp(scaleBirth, scaleMiddle, t);
    } else if (middleKey < 1.0f) {
        const float t = (f - middleKey) / (1.0f - middleKey);
        a = Lerp(alphaMiddle, alphaDeath, t);
        s = Lerp(scaleMiddle, scaleDeath, t);
    }
    *alpha = a;
    *scale = s;
}

// Cuts the period into equal slices and clamps the age to it. With 8 frames over 2500 ms, age 1000
// gives 8000 / 2500 = frame 3; age 2500 would give 8 and is held at 7.
int sFxParticleStyle::FrameAt(int age) const {
    if (frameCount <= 1 || period <= 0) {
        return 0;
    }
    const int t = age < period ? (age > 0 ? age : 0) : period;
    const int frame = int(int64_t(t) * frameCount / period);
    return frame < frameCount ? frame : frameCount - 1;
}

int sFxParticleStyle::FrameTimeAt(int age) const {
    const int frames = frameCount > 0 ? frameCount : 1;
    // Rounds up so that the time falls inside the slice. Frame 3 of 8 over 2500 starts at 937.5:
    // 938 maps back to frame 3, while 937 would still show frame 2.
    return period > 0 ? (FrameAt(age) * period + frames - 1) / frames : 0;
}

void CreateParticleStyles() {
    // The rain entry stands for the whole table, which is filled and released as one.
    if (g_styles[kStyleRain] != nullptr) {
        return;
    }
    sFxParticleStyle *rain =
        MakeStyle("Fx_Rain", 1, 1000, sFxParticleStyle::kAdditive | sFxParticleStyle::kCurve);
    rain->alphaBirth = 255.0f;
    rain->alphaMiddle = 255.0f;
    rain->alphaDeath = 127.0f;
    // A middle key of 0 leaves alphaBirth unread, so the streak starts at alphaMiddle.
    rain->middleKey = 0.0f;
    rain->damping = 1.0f;
    g_styles[kStyleRain] = rain;

    sFxParticleStyle *drop = MakeStyle("Fx_RainDrop", 8, 2500, sFxParticleStyle::kAdditive);
    drop->damping = 0.0f;
    g_styles[kStyleRainDrop] = drop;

    g_styles[kStyleSnow] = MakeStyle("Fx_Snow", 1, 1000, 0);
    g_styles[kStyleSnow2] = MakeStyle("Fx_Snow", 1, 1000, sFxParticleStyle::kAdditive);
}

void ReleaseParticleStyles() {
    for (sFxParticleStyle *&style : g_styles) {
        if (style != nullptr) {
            grReleaseSprite(style->sprite);
            delete style;
            style = nullptr;
        }
    }
}

const sFxParticleStyle *GetRainStyle() {
    return g_styles[kStyleRain];
}

const sFxParticleStyle *GetRainDropStyle() {
    return g_styles[kStyleRainDrop];
}

// ---------------------------------------------------------------------------

sPointF sFxShape::Draw() const {
    switch (kind) {
    case kSegment: {
        const float t = VisualUnit();
        // The second point is an offset from the first, not an end point.
        return sPointF{a.x + t * b.x, a.y + t * b.y};
    }
    case kTriangle: {
        const float u1 = VisualUnit();
        const float u2 = VisualUnit();
        // Two free draws cover the whole parallelogram, so a pair beyond the diagonal is mirrored
        // back into the triangle, which keeps the spread even: 0.75 and 0.5 become 0.25 and 0.5.
        if (u1 + u2 < 1.0f) {
            return sPointF{a.x + u1 * u.x + u2 * v.x, a.y + u1 * u.y + u2 * v.y};
        }
        return sPointF{a.x + (1.0f - u1) * u.x + (1.0f - u2) * v.x,
                       a.y + (1.0f - u1) * u.y + (1.0f - u2) * v.y};
    }
    case kParallelogram: {
        // The first draw runs along v and the second along u, the reverse of the triangle.
        // Swapping them would give other points for the same random sequence.
        const float u1 = VisualUnit();
        const float u2 = VisualUnit();
        return sPointF{a.x + u2 * u.x + u1 * v.x, a.y + u2 * u.y + u1 * v.y};
    }
    default:
        return a;
    }
}

sFxShape sFxShape::Point(sPointF at) {
    sFxShape s;
    s.a = at;
    return s;
}

sFxShape sFxShape::Segment(sPointF at, sPointF along) {
    sFxShape s;
    s.kind = kSegment;
    s.a = at;
    s.b = along;
    return s;
}

sFxShape sFxShape::Triangle(sPointF at, sPointF first, sPointF second) {
    sFxShape s;
    s.kind = kTriangle;
    s.a = at;
    s.u = first;
    s.v = second;
    return s;
}

sFxShape sFxShape::Parallelogram(sPointF at, sPointF first, sPointF second) {
    sFxShape s = Triangle(at, first, second);
    s.kind = kParallelogram;
    return s;
}

// ---------------------------------------------------------------------------

void sFxEmitter::Start(int minimumLife, const sFxParticleStyle *look, float newRate,
                       const sFxShape &at, const sFxShape &speed) {
    active = 1;
    // A negative lifetime keeps the emitter running until Release or Clear.
    lifetime = -1;
    age = 0;
    particleFlags = 1;
    minLife = minimumLife;
    // Lives spread from the minimum up towards 3500, so minimumLife should not exceed 3500, or the
    // range turns negative.
    lifeRange = 3500 - minimumLife;
    style = look;
    rate = newRate;
    position = at;
    velocity = speed;
    residue = 0.0f;
}

cFxParticlePool::cFxParticlePool() {
    for (sFxEmitter &e : m_emitters) {
        e.pool = this;
    }
}

// Never returns null, and does not reserve the emitter: until Start marks it active, a second call
// returns the same one. With all of them busy, the first is handed out again and its new user
// replaces its settings.
sFxEmitter *cFxParticlePool::TakeEmitter() {
    for (sFxEmitter &e : m_emitters) {
        if (e.active == 0) {
            return &e;
        }
    }
    return &m_emitters[0];
}

// Stops the emitters too, so a caller that wants to go on must take and start one after this call.
void cFxParticlePool::Clear() {
    for (sFxParticle &p : m_particles) {
        p.flags = 0;
    }
    for (sFxEmitter &e : m_emitters) {
        e.active = 0;
    }
}

void cFxParticlePool::Emit(sFxEmitter &emitter) {
    // The residue carries fractions over to later ticks. A rate of 150 adds 3.75 per tick: the
    // first tick emits 3 and keeps 0.75, the second reaches 4.5 and emits 4.
    emitter.residue += emitter.rate / float(kTickMs);
    while (emitter.residue >= 1.0f) {
        for (sFxParticle &p : m_particles) {
            if (p.IsAlive()) {
                continue;
            }
            p.flags = emitter.particleFlags;
            p.style = emitter.style;
            p.age = 0;
            // A minimum of 1000, a range of 2500 and a draw of 16384 give a life of 2250. The
            // 64-bit product keeps long ranges from overflowing.
            p.life =
                emitter.minLife + int(int64_t(emitter.lifeRange) * Random::get(32768, 1) / 32768);
            const sPointF at = emitter.position.Draw();
            const sPointF speed = emitter.velocity.Draw();
            p.x = at.x;
            p.y = at.y;
            p.vx = speed.x;
            p.vy = speed.y;
            break;
        }
        // A particle that finds no free slot is lost, not made up later.
        emitter.residue -= 1.0f;
    }
}

// Particles move before the emitters run, so a newborn is first drawn at its birth point with age
// 0. Velocities are distances per tick, not per millisecond.
void cFxParticlePool::Update() {
    for (sFxParticle &p : m_particles) {
        if (!p.IsAlive()) {
            continue;
        }
        p.age += kTickMs;
        // A particle whose age equals its life is still alive: a life of 1000 lasts 25 ticks and
        // ends on the next.
        if (p.life < p.age) {
            p.flags = 0;
            continue;
        }
        p.x += p.vx;
        p.y += p.vy;
        const float damping = p.style != nullptr ? p.style->damping : 1.0f;
        p.vx *= damping;
        p.vy *= damping;
    }
    for (sFxEmitter &e : m_emitters) {
        if (e.active == 0) {
            continue;
        }
        e.age += kTickMs;
        // Emission comes before the lifetime test, so an emitter still emits on its last tick.
        Emit(e);
        if (e.lifetime >= 0 && e.age >= e.lifetime) {
            e.active = 0;
        }
    }
}

int cFxParticlePool::CountAlive() const {
    int n = 0;
    for (const sFxParticle &p : m_particles) {
        n += p.IsAlive() ? 1 : 0;
    }
    return n;
}

void cFxParticlePool::Draw(sPoint offset) const {
    for (const sFxParticle &p : m_particles) {
        const sFxParticleStyle *style = p.style;
        if (!p.IsAlive() || style == nullptr || style->sprite == nullptr) {
            continue;
        }
        CBaseSprite *sprite = style->sprite;
        const int w = sprite->width;
        const int h = sprite->height;
        const int time = style->FrameTimeAt(p.age);
        const bool additive = (style->flags & sFxParticleStyle::kAdditive) != 0;
        // Looks without a curve are drawn at full size and full colour, whatever their alpha and
        // scale fields hold.
        if ((style->flags & sFxParticleStyle::kCurve) == 0) {
            const int x = mathTruncToInt(float(offset.x) + p.x - float(w) / 2.0f);
            const int y = mathTruncToInt(float(offset.y) + p.y - float(h) / 2.0f);
            grDrawSpriteRect(additive ? kPoolAdditive : kDrawStateStandard, x, y, w, h, sprite, 0,
                             0, w, h, 0xFFFFFFFFu, time);
            continue;
        }
        const float f = p.life > 0 ? float(p.age) / float(p.life) : 1.0f;
        float alpha = 0.0f;
        float scale = 0.0f;
        style->CurveAt(f, &alpha, &scale);
        int a = mathRoundToInt(alpha);
        a = a > 255 ? 255 : (a < 0 ? 0 : a);
        const int sw = mathRoundToInt(float(w) * scale);
        const int sh = mathRoundToInt(float(h) * scale);
        if (sw < 1 || sh < 1) {
            continue;
        }
        const uint32_t ua = uint32_t(a);
        // Additive looks fade by dimming all four channels, so alpha 127 gives 0x7F7F7F7F. Blended
        // looks keep white and fade through alpha alone, giving 0x7FFFFFFF.
        const uint32_t color =
            additive ? (ua << 24) | (ua << 16) | (ua << 8) | ua : (ua << 24) | 0x00FFFFFFu;
        // Half of the scaled size is taken off, so the sprite stays centred on the particle while
        // its scale changes.
        const int x = mathTruncToInt(float(offset.x) + p.x - float(sw) / 2.0f);
        const int y = mathTruncToInt(float(offset.y) + p.y - float(sh) / 2.0f);
        grDrawSpriteRect(additive ? kPoolAdditive : kPoolBlended, x, y, sw, sh, sprite, 0, 0, w, h,
                         color, time);
    }
}

} // namespace Fx
