// The particle emitter and the actor image of its particles.

#include "game/objects/effects/particle_emitter.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/gfx/sprite_base.h"
#include "engine/gfx/sprites.h"
#include "engine/util/math.h"

// An emitter is loaded or copied, fired, then moved, updated and drawn once per frame. Its age
// doubles as its state: negative marks stand for endless and stopped, other values count emission
// time. Live particles fill the first slots of the pool without gaps, so births append, deaths
// move the last one down and drawing walks the front. New particles appear between the previous
// and current positions, which is why a move belongs before the update. The actor is borrowed and
// shared, and only its colour is changed, briefly, while drawing.
static_assert(std::is_trivially_copyable_v<sParticleEmitter>);
// CopyEmitter copies raw bytes and uses offsetof on the pool, which need a trivially copyable,
// standard layout type.
static_assert(std::is_standard_layout_v<sParticleEmitter>);

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = kPi / 2.0f;

// A random value in [a, b].
inline float Between(float a, float b) {
    return a + EmitterRandom() * (b - a);
}

// A float colour channel as a byte: x 255, truncated, 256 and more as 255.
inline uint32_t ChannelByte(float c) {
    const int v = mathTruncToInt(c * 255.0f);
    return static_cast<uint32_t>(v > 255 ? 255 : v) & 0xFFu;
}

// Sets only the run-time state; parameters, actor and pool contents are left to the caller.
void ResetState(sParticleEmitter *e) {
    e->minX = -1000;
    e->maxX = 1000;
    e->minY = -1000;
    e->maxY = 1000;
    e->age = kEmitterAgeStopped;
    e->residue = 0;
    e->prevX = e->prevY = 0;
    e->curX = e->curY = 0;
    e->alive = 0;
}

// Needs a free slot: UpdateEmitter checks the pool size before calling. The order of the random
// draws is part of the result, since reordering them changes the frames that a seed gives.
void EmitOne(sParticleEmitter *e) {
    const sEmitterParams &p = e->params;
    sParticle &q = e->particles[e->alive];
    q.age = 0;
    q.life = Between(p.particleLifeMin, p.particleLifeMax);

    // One random value serves both axes, so the birth point lies on the path of the last move:
    // from (0, 0) to (10, 20), 0.5 gives (5, 10). Each axis then gets up to 2 pixels of jitter.
    const float along = EmitterRandom();
    q.x = e->prevX + (e->curX - e->prevX) * along;
    q.y = e->prevY + (e->curY - e->prevY) * along;
    q.x += EmitterRandom() * 4.0f - 2.0f;
    q.y += EmitterRandom() * 4.0f - 2.0f;

    // Screen y grows downwards, so direction 0 becomes minus a quarter turn, which points up. A
    // spread of 1 gives angles up to 0.5 either side of it.
    float angle = p.direction - kHalfPi + EmitterRandom() * p.spread - p.spread / 2.0f;
    if (p.relative != 0) {
        sPointF a{e->prevX, e->prevY};
        sPointF b{e->curX, e->curY};
        mathVecNormalize(a);
        mathVecNormalize(b);
        float dot = a.x * b.x + a.y * b.y;
        // Rounding can push the dot product just past 1, where acos would return NaN.
        dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
        angle += std::acos(dot) + kHalfPi;
    }
    const float speed = Between(p.speedMin, p.speedMax);
    q.vx = std::cos(angle) * speed;
    q.vy = std::sin(angle) * speed;

    q.gravity = Between(p.gravityMin, p.gravityMax);
    q.radialAccel = Between(p.radialAccelMin, p.radialAccelMax);
    q.tangentialAccel = Between(p.tangentialAccelMin, p.tangentialAccelMax);

    // The variation sets how far towards the end value the start may lie: from 1 to 3 with 0.5,
    // the size starts between 1 and 2. The delta then brings it to the end value exactly when life
    // runs out. Spin and colours work the same way.
    q.size = Between(p.sizeStart, p.sizeStart + (p.sizeEnd - p.sizeStart) * p.sizeVar);
    q.sizeDelta = (p.sizeEnd - q.size) / q.life;
    q.spin = Between(p.spinStart, p.spinStart + (p.spinEnd - p.spinStart) * p.spinVar);
    q.spinDelta = (p.spinEnd - q.spin) / q.life;

    const float *s = p.colourStart;
    const float *t = p.colourEnd;
    q.r = Between(s[0], s[0] + (t[0] - s[0]) * p.colourVar);
    q.g = Between(s[1], s[1] + (t[1] - s[1]) * p.colourVar);
    q.b = Between(s[2], s[2] + (t[2] - s[2]) * p.colourVar);
    q.a = Between(s[3], s[3] + (t[3] - s[3]) * p.alphaVar);
    q.dr = (t[0] - q.r) / q.life;
    q.dg = (t[1] - q.g) / q.life;
    q.db = (t[2] - q.b) / q.life;
    q.da = (t[3] - q.a) / q.life;
    ++e->alive;
}

} // namespace

// The result is capped at the largest float below 1, which keeps 1 itself out of the range.
float EmitterRandom() {
    const float u = static_cast<float>(static_cast<double>(mathMTRand()) / 4294967296.0);
    // The last outputs would round up to 1 in single precision.
    return u < 1.0f ? u : 0x1.fffffep-1f;
}

// ---------------------------------------------------------------------------
// Actor
// ---------------------------------------------------------------------------

sFxActor::~sFxActor() {
    grReleaseSprite(sprite);
}

// Can be called again, as the previous sprite is released first. The colour and the flip flags
// keep their values.
void sFxActor::Init(const char *imageName) {
    grReleaseSprite(sprite);
    sprite = (imageName != nullptr && imageName[0] != '\0') ? grLoadSprite(imageName) : nullptr;
    texX = texY = 0;
    texW = sprite ? sprite->width : 0;
    texH = sprite ? sprite->height : 0;
    hotX = hotY = 0;
    state = sDrawState{1, 1, 1, 0x65, 15};
}

void sFxActor::SetTextureRect(float x, float y, float w, float h) {
    if (x < 0 || y < 0 || w < 0 || h < 0) {
        return;
    }
    texX = x;
    texY = y;
    texW = w;
    texH = h;
}

void sFxActor::Render(float x, float y, float rotation, float sx, float sy) const {
    if (sprite == nullptr) {
        return;
    }
    // A flip negates the scale, so the image mirrors about the hot spot, not its own centre: width
    // 32 with hotX 8 spans -8 to 24, flipped 8 to -24.
    const float h = flipX ? -sx : sx;
    const float v = flipY ? -sy : sy;
    const float left = -hotX * h;
    const float right = (texW - hotX) * h;
    const float top = -hotY * v;
    const float bottom = (texH - hotY) * v;
    // Corners run top left, top right, bottom right, bottom left; the source coordinates below
    // must keep this order.
    const float cx[4] = {left, right, right, left};
    const float cy[4] = {top, top, bottom, bottom};
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);

    sQuadDrawRecord r;
    r.state = state;
    r.sprite = sprite;
    for (int k = 0; k < 4; ++k) {
        r.dstX[k] = cx[k] * c - cy[k] * s + x;
        r.dstY[k] = cx[k] * s + cy[k] * c + y;
    }
    r.srcX[0] = r.srcX[3] = texX;
    r.srcX[1] = r.srcX[2] = texX + texW;
    r.srcY[0] = r.srcY[1] = texY;
    r.srcY[2] = r.srcY[3] = texY + texH;
    // Alpha goes in the top byte: colour (1, 0, 0, 0.5) packs to 0x7FFF0000.
    const uint32_t argb = ChannelByte(color[3]) << 24 | ChannelByte(color[0]) << 16 |
                          ChannelByte(color[1]) << 8 | ChannelByte(color[2]);
    for (uint32_t &d : r.diffuse) {
        d = argb;
    }
    r.time = 0;
    grDrawSpriteQuad(r);
}

// ---------------------------------------------------------------------------
// Emitter
// ---------------------------------------------------------------------------

void LoadEmitterParamsFromMemory(sParticleEmitter *emitter, const uint8_t *bytes, int size,
                                 sFxActor *actor) {
    std::memset(static_cast<void *>(emitter->particles), 0, sizeof emitter->particles);
    // The result can be ignored: a failed decode leaves emission and lifetime 0, so a fired
    // emitter creates nothing and stops at its first update.
    DecodeEmitterParams(bytes, size, &emitter->params);
    emitter->actor = actor;
    ResetState(emitter);
}

void LoadEmitterParams(sParticleEmitter *emitter, const sFilePath &path, sFxActor *actor) {
    uint8_t block[kEmitterParamsSize] = {};
    int size = -1;
    const char *name = path.Narrow() ? path.Narrow() : "(wide name)";
    if (gFile *file = fileOpen(path, kFileRead)) {
        size = fileGetSize(file);
        if (size == kEmitterParamsSize && fileRead(file, block, size) != size) {
            // A short read must not pass as a full block, so the size is made one that the decoder
            // rejects.
            size = -1;
        }
        fileClose(file);
        if (size != kEmitterParamsSize) {
            errLog("Particle file '%s': %d bytes where 128 are expected; the effect shows nothing",
                   name, size);
        }
    } else if (!path.IsNull() && path.Length() > 0) {
        // A null or empty path is not logged.
        errLog("Particle file '%s' cannot be read; the effect shows nothing", name);
    }
    LoadEmitterParamsFromMemory(emitter, block, size, actor);
}

void CopyEmitter(sParticleEmitter *emitter, const sParticleEmitter &source) {
    // memcpy must not be given overlapping memory.
    if (emitter == &source) {
        return;
    }
    // Parameters, actor and state lie before the pool; of the pool only the
    // live particles carry anything that is read again.
    std::memcpy(static_cast<void *>(emitter), &source, offsetof(sParticleEmitter, particles));
    std::memcpy(static_cast<void *>(emitter->particles), source.particles,
                sizeof(sParticle) * static_cast<size_t>(source.alive));
}

void FireEmitter(sParticleEmitter *emitter) {
    // Any lifetime other than exactly -1 is timed from 0. Live particles stay.
    emitter->age = emitter->params.lifetime == -1.0f ? kEmitterAgeEndless : 0.0f;
}

void FireEmitterAt(sParticleEmitter *emitter, float x, float y) {
    // Stopping first makes MoveEmitter set both positions to (x, y); otherwise the first births
    // would be strewn along the line from the old place.
    StopEmitter(emitter, false);
    MoveEmitter(emitter, x, y);
    FireEmitter(emitter);
}

void StopEmitter(sParticleEmitter *emitter, bool killParticles) {
    emitter->age = kEmitterAgeStopped;
    if (killParticles) {
        emitter->alive = 0;
    }
}

void MoveEmitter(sParticleEmitter *emitter, float x, float y) {
    if (emitter->age == kEmitterAgeStopped) {
        emitter->prevX = x;
        emitter->prevY = y;
    } else {
        // Two moves between updates keep only the last leg for births.
        emitter->prevX = emitter->curX;
        emitter->prevY = emitter->curY;
    }
    emitter->curX = x;
    emitter->curY = y;
}

int UpdateEmitter(sParticleEmitter *e, float dt) {
    // Both negative marks skip this clock. When time runs out the update returns at once, so
    // particles stand still for that call and go on in the next one.
    if (e->age >= 0.0f) {
        e->age += dt;
        if (e->age >= e->params.lifetime) {
            e->age = kEmitterAgeStopped;
            return 1;
        }
    }

    int i = 0;
    while (i < e->alive) {
        sParticle &q = e->particles[i];
        q.age += dt;
        if (q.age >= q.life || q.x < e->minX || q.x > e->maxX || q.y < e->minY || q.y > e->maxY) {
            // The last live particle takes this slot, and i stays put so that it is updated in
            // this pass too.
            --e->alive;
            if (i != e->alive) {
                q = e->particles[e->alive];
            }
            continue;
        }
        // The unit vector points away from the emitter, so positive radial acceleration pushes
        // outwards. The tangent is that vector turned a quarter: (1, 0) gives (0, 1).
        sPointF n{q.x - e->curX, q.y - e->curY};
        mathVecNormalize(n);
        const float tx = -n.y;
        const float ty = n.x;
        q.vx += (n.x * q.radialAccel + tx * q.tangentialAccel) * dt;
        q.vy += (n.y * q.radialAccel + ty * q.tangentialAccel) * dt;
        q.vy += q.gravity * dt;
        q.x += q.vx * dt;
        q.y += q.vy * dt;
        q.spin += q.spinDelta * dt;
        q.size += q.sizeDelta * dt;
        q.r += q.dr * dt;
        q.g += q.dg * dt;
        q.b += q.db * dt;
        q.a += q.da * dt;
        ++i;
    }

    if (e->age != kEmitterAgeStopped) {
        // The fraction is carried over: emission 30 with dt 0.025 needs 0.75, so none is born,
        // then 1.5, so one is born and 0.5 remains. Births that find the pool full are dropped,
        // not carried.
        const float needed = static_cast<float>(e->params.emission) * dt + e->residue;
        float count = std::trunc(needed);
        e->residue = needed - count;
        for (; count >= 1.0f && e->alive < kEmitterPoolSize; count -= 1.0f) {
            EmitOne(e);
        }
    }
    // Without another move, the next births start from a single point.
    e->prevX = e->curX;
    e->prevY = e->curY;
    return e->age == kEmitterAgeStopped ? 1 : 0;
}

void DrawEmitter(const sParticleEmitter &emitter) {
    sFxActor *actor = emitter.actor;
    if (actor == nullptr || actor->sprite == nullptr || emitter.alive <= 0) {
        return;
    }
    // Other emitters may draw with the same actor, so its colour is put back at the end.
    float saved[4];
    std::memcpy(saved, actor->color, sizeof saved);
    // A negative start red means the actor keeps its own colour and takes only alpha from the
    // particle.
    const bool ownColour = emitter.params.colourStart[0] < 0.0f;
    for (int i = 0; i < emitter.alive; ++i) {
        const sParticle &q = emitter.particles[i];
        if (!ownColour) {
            const sColor c = sColorF{q.r, q.g, q.b, q.a}.ToARGB();
            actor->color[0] = static_cast<float>(c.R()) / 255.0f;
            actor->color[1] = static_cast<float>(c.G()) / 255.0f;
            actor->color[2] = static_cast<float>(c.B()) / 255.0f;
            actor->color[3] = static_cast<float>(c.A()) / 255.0f;
        } else {
            actor->color[3] = static_cast<float>(mathTruncToInt(q.a * 255.0f)) / 255.0f;
        }
        // The angle is the current spin times the age, not a running sum: spin 2 at age 0.5 gives
        // 1 radian.
        actor->Render(q.x, q.y, q.spin * q.age, q.size, q.size);
    }
    std::memcpy(actor->color, saved, sizeof saved);
}
