#pragma once

// The particle emitter of every screen effect: the 128-byte parameter block,
// a small run-time state and a fixed pool of 1000 particles, drawn as
// rotated, scaled and tinted quads of the effect's actor image. Time is in
// seconds. Every random value is the next output of the process-wide
// Mersenne Twister, so the same seed gives the same frames and the game's
// logged streams are never touched.

#include <cstdint>

#include "engine/gfx/draw_batch.h"
#include "engine/util/strings.h"
#include "game/objects/effects/emitter_params.h"

class CBaseSprite;

constexpr int kEmitterPoolSize = 1000;

// The emitter's age while an endless emission runs, and while stopped.
constexpr float kEmitterAgeEndless = -1.0f;
constexpr float kEmitterAgeStopped = -2.0f;

// The image that every particle of an effect shows. Owned by the effect
// prototype; the emitters of the prototype and of all its copies point at it.
struct sFxActor {
    CBaseSprite *sprite = nullptr;
    sDrawState state = {1, 1, 1, 0x65, 15};
    float color[4] = {1, 1, 1, 1}; // r, g, b, a
    float texX = 0, texY = 0, texW = 0, texH = 0;
    float hotX = 0, hotY = 0; // rotation and scaling centre
    uint8_t flipX = 0;
    uint8_t flipY = 0;

    sFxActor() = default;
    sFxActor(const sFxActor &) = delete;
    sFxActor &operator=(const sFxActor &) = delete;
    ~sFxActor();

    // Loads the image (none for an empty name): the texture rectangle becomes
    // the whole image (all zero without one), the hot spot (0, 0), the draw
    // state the default one.
    void Init(const char *imageName);
    // Ignored when any value is negative.
    void SetTextureRect(float x, float y, float w, float h);
    // One quad at (x, y), turned by rotation radians about the hot spot and
    // scaled by (sx, sy); nothing without a sprite.
    void Render(float x, float y, float rotation, float sx, float sy) const;
};

struct sParticle {
    float x, y;
    float vx, vy;
    float gravity;
    float radialAccel;
    float tangentialAccel;
    float spin;
    float spinDelta;
    float size;
    float sizeDelta;
    float r, g, b, a;
    float dr, dg, db, da;
    float age;
    float life;
};

struct sParticleEmitter {
    sEmitterParams params;
    sFxActor *actor = nullptr; // the slot at offset 0 of the file, kept apart
    float minX = -1000, maxX = 1000, minY = -1000, maxY = 1000;
    float age = kEmitterAgeStopped;
    float residue = 0;
    float prevX = 0, prevY = 0;
    float curX = 0, curY = 0;
    int32_t alive = 0;
    sParticle particles[kEmitterPoolSize];
};

// Clears the particles, reads the parameter file (exactly 128 bytes from the
// disk; anything else gives zero parameters), stores the actor and resets the
// state. A failure to read is written to the error log.
void LoadEmitterParams(sParticleEmitter *emitter, const sFilePath &path, sFxActor *actor);
// The same from bytes already read (size must be 128).
void LoadEmitterParamsFromMemory(sParticleEmitter *emitter, const uint8_t *bytes, int size,
                                 sFxActor *actor);
// A copy of everything: parameters, state, live particles and the actor.
void CopyEmitter(sParticleEmitter *emitter, const sParticleEmitter &source);
void FireEmitter(sParticleEmitter *emitter);
void FireEmitterAt(sParticleEmitter *emitter, float x, float y);
void StopEmitter(sParticleEmitter *emitter, bool killParticles);
void MoveEmitter(sParticleEmitter *emitter, float x, float y);
// 1 when the emission has just run out or the emitter is stopped, else 0.
int UpdateEmitter(sParticleEmitter *emitter, float dt);
void DrawEmitter(const sParticleEmitter &emitter);

// The next Mersenne Twister output as a float in [0, 1).
float EmitterRandom();
