#pragma once

#include <cstdint>

#include "engine/util/math.h"

// The weather's own small particle system: a fixed pool of particles and
// emitters owned by each rain or rain-drop area, advanced in ticks of 40 ms
// of particle time, drawing sprite animations with a shared look.

class CBaseSprite;

namespace Fx {

// A look shared by every pool: blending, the life curve of alpha and scale,
// the sprite with its frames and period, and the velocity damping.
struct sFxParticleStyle {
    enum : uint8_t { kAdditive = 0x01, kCurve = 0x02 };

    uint8_t flags = 0;
    float scaleBirth = 1.0f;
    float scaleMiddle = 1.0f;
    float scaleDeath = 1.0f;
    float alphaBirth = 255.0f;
    float alphaMiddle = 255.0f;
    float alphaDeath = 255.0f;
    float middleKey = 0.0f;
    CBaseSprite *sprite = nullptr;
    float damping = 1.0f;
    int32_t frameCount = 1;
    int32_t period = 1000;

    // Alpha (0..255) and scale at a fraction of the life (curve styles).
    void CurveAt(float f, float *alpha, float *scale) const;
    // The frame shown at an age: the animation runs once and holds its last
    // frame.
    int FrameAt(int age) const;
    // The sprite time that shows that frame (the start of its slice).
    int FrameTimeAt(int age) const;
};

// Creates the looks from the animation table ("Fx_Rain", "Fx_RainDrop" and
// the two unused "Fx_Snow" looks); a second call keeps the existing ones.
void CreateParticleStyles();
void ReleaseParticleStyles();
// The rain streak and the rain-drop splash (null before the creation).
const sFxParticleStyle *GetRainStyle();
const sFxParticleStyle *GetRainDropStyle();

// How a random point is drawn from the visual stream.
struct sFxShape {
    enum : int32_t { kPoint = 0, kSegment = 1, kTriangle = 3, kParallelogram = 4 };
    int32_t kind = kPoint;
    sPointF a = {0.0f, 0.0f};
    sPointF b = {0.0f, 0.0f};
    sPointF u = {0.0f, 0.0f};
    sPointF v = {0.0f, 0.0f};

    sPointF Draw() const;
    static sFxShape Point(sPointF a);
    static sFxShape Segment(sPointF a, sPointF b);
    static sFxShape Triangle(sPointF a, sPointF u, sPointF v);
    static sFxShape Parallelogram(sPointF a, sPointF u, sPointF v);
};

struct sFxParticle {
    uint8_t flags = 0; // bit 0 alive
    const sFxParticleStyle *style = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float vx = 0.0f;
    float vy = 0.0f;
    int32_t age = 0;
    int32_t life = 0;

    bool IsAlive() const { return (flags & 1) != 0; }
};

class cFxParticlePool;

struct sFxEmitter {
    uint8_t active = 0;
    int32_t lifetime = -1;
    int32_t age = 0;
    float rate = 0.0f; // particles per 40 ticks
    sFxShape position;
    sFxShape velocity;
    int32_t minLife = 0;
    int32_t lifeRange = 0;
    uint8_t particleFlags = 1;
    const sFxParticleStyle *style = nullptr;
    float residue = 0.0f;
    cFxParticlePool *pool = nullptr;

    void Start(int minimumLife, const sFxParticleStyle *look, float newRate, const sFxShape &at,
               const sFxShape &speed);
    void SetRate(float value) { rate = value; }
    void Release() { active = 0; }
};

class cFxParticlePool {
public:
    static constexpr int kParticles = 500;
    static constexpr int kEmitters = 10;
    static constexpr int kTickMs = 40;

    cFxParticlePool();

    // The first inactive emitter (the first one when all are active).
    sFxEmitter *TakeEmitter();
    void Clear();
    // One tick of 40 ms of particle time.
    void Update();
    void Draw(sPoint offset) const;

    int CountAlive() const;
    const sFxParticle &GetParticle(int i) const { return m_particles[i]; }
    sFxEmitter &GetEmitter(int i) { return m_emitters[i]; }

private:
    void Emit(sFxEmitter &emitter);

    sFxParticle m_particles[kParticles];
    sFxEmitter m_emitters[kEmitters];
};

} // namespace Fx
