#pragma once

// Screen effects: particle effects drawn over the map or over interface
// screens. Each named effect is loaded once as a prototype from its section of
// "data/fx/effects.ini"; users copy the prototype (Clone or the class's copy
// constructor), start the copy, update it with elapsed seconds, draw it and
// delete it. A copy owns its own emitter and draws with the prototype's actor.

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/animation_instance.h"
#include "game/objects/effects/particle_emitter.h"

namespace FxManager {

// The base of every screen effect: one emitter showing the particles of one
// actor image.
class cSimpleEffect {
public:
    cSimpleEffect() = default;
    // A copy of the prototype's emitter (particles and actor pointer
    // included); the position starts at (0, 0).
    cSimpleEffect(const cSimpleEffect &prototype);
    cSimpleEffect &operator=(const cSimpleEffect &) = delete;
    virtual ~cSimpleEffect();

    virtual void Load(const sFilePath &ini, const char *section);
    // 1 when the emission ran out or the emitter is stopped, else 0.
    virtual int Update(float dt);
    virtual void Draw();
    // A negative y keeps the stored position; a stored y of -100 or less
    // fires the emitter where it stands.
    virtual void Start(float x, float y);
    virtual void SetPosition(float x, float y);
    virtual bool IsAlive() const;
    virtual void Stop(bool killParticles);
    virtual int GetEmission() const;
    virtual float GetLifetime() const;
    virtual bool HasParticles() const;
    virtual sPointF GetPosition() const;
    // A new copy of the same class, or null when out of memory.
    virtual cSimpleEffect *Clone() const;

    sParticleEmitter *Emitter() { return emitter_; }
    const sParticleEmitter *Emitter() const { return emitter_; }
    const sFxActor *Actor() const { return actor_; }

protected:
    // Loads the base keys (actor, particle file, position, lifeTime).
    void LoadBase(const sFilePath &ini, const char *section);

    sParticleEmitter *emitter_ = nullptr;
    float x_ = 0;
    float y_ = 0;
    float work_ = 0; // a clock of the subclasses
    sFxActor *actor_ = nullptr;
    bool ownsActor_ = false; // only the prototype deletes the actor
};

// New particles are born anywhere in the rectangle from the position to the
// position plus the spread.
class cSpreadEffect : public cSimpleEffect {
public:
    cSpreadEffect() = default;
    cSpreadEffect(const cSpreadEffect &prototype);
    void Load(const sFilePath &ini, const char *section) override;
    int Update(float dt) override;
    cSimpleEffect *Clone() const override;
    void SetSpread(float x, float y);

protected:
    float spreadX_ = 0;
    float spreadY_ = 0;
};

// Flakes: a spread effect whose emitter is overridden for a slow, endless
// fall that dies below the screen.
class cSnow : public cSpreadEffect {
public:
    cSnow() = default;
    cSnow(const cSnow &prototype) = default;
    void Load(const sFilePath &ini, const char *section) override;
    cSimpleEffect *Clone() const override;
};

// A ring image that grows and fades; no emitter.
class cWaveEffect : public cSimpleEffect {
public:
    cWaveEffect();
    cWaveEffect(const cWaveEffect &prototype);
    ~cWaveEffect() override;
    void Load(const sFilePath &ini, const char *section) override;
    int Update(float dt) override;
    void Draw() override;
    void Start(float x, float y) override;
    void Stop(bool killParticles) override;
    cSimpleEffect *Clone() const override;

    bool IsRunning() const { return running_; }
    float CurrentScale() const { return current_; }

private:
    sAnimInstance instance_;
    bool running_ = false;
    float start_ = 1.0f;
    float end_ = 3.0f;
    float current_ = 1.0f;
};

// Flies its emitter from one point to another in half a second at speed 1.
class cMovingEffect : public cSimpleEffect {
public:
    cMovingEffect() = default;
    cMovingEffect(const cMovingEffect &prototype);
    void Load(const sFilePath &ini, const char *section) override;
    int Update(float dt) override;
    // A random rising flight from the lower band of the screen to the upper.
    void Start(float x, float y) override;
    cSimpleEffect *Clone() const override;

    void StartMove(sPointF from, sPointF to, float x, float y);
    void SetFrom(sPointF p) { from_ = p; }
    void SetTo(sPointF p) { to_ = p; }
    sPointF GetFrom() const { return from_; }
    sPointF GetTo() const { return to_; }
    bool IsMoving() const { return moving_; }
    void SetSpeed(float speed) { speed_ = speed; }
    float GetSpeed() const { return speed_; }

protected:
    sPointF from_ = {0, 0};
    sPointF to_ = {0, 0};
    bool moving_ = false;
    float speed_ = 1.0f;
};

// Flies along a quadratic curve through a control point.
class cBezierEffect : public cMovingEffect {
public:
    cBezierEffect() = default;
    cBezierEffect(const cBezierEffect &prototype) = default;
    void Load(const sFilePath &ini, const char *section) override;
    // 1 in the update in which the flight ends.
    int Update(float dt) override;
    void Start(float x, float y) override;
    cSimpleEffect *Clone() const override;
    void SetControl(sPointF p) { control_ = p; }

private:
    sPointF control_ = {0, 0};
};

// The fireworks rocket: a random rising flight with a damped sideways wobble.
class cDecreaseSinEffect : public cMovingEffect {
public:
    cDecreaseSinEffect() = default;
    cDecreaseSinEffect(const cDecreaseSinEffect &prototype) = default;
    void Load(const sFilePath &ini, const char *section) override;
    int Update(float dt) override;
    void Start(float x, float y) override;
    cSimpleEffect *Clone() const override;

private:
    float length_ = 0;
    float angle_ = 0;
    float amplitude_ = 0;
    float frequency_ = 0;
};

// Sub-effects read from the numbered sections "<section>Fx<i>", shown one
// after another; the work value is the time on the current one.
class cCascadeEffect : public cSimpleEffect {
public:
    cCascadeEffect() = default;
    // Deep copy: each sub-effect by its class (waves, moving effects as plain
    // moving effects, spread effects, else simple effects); not running,
    // index 0.
    cCascadeEffect(const cCascadeEffect &prototype);
    ~cCascadeEffect() override;
    void Load(const sFilePath &ini, const char *section) override;
    // The current index.
    int Update(float dt) override;
    void Draw() override;
    void Start(float x, float y) override;
    void SetPosition(float x, float y) override;
    void Stop(bool killParticles) override;
    cSimpleEffect *Clone() const override;

    int GetCurrent() const { return current_; }
    void SetCurrent(int index);
    void Reset();

    int Count() const { return subs_.Count(); }
    cSimpleEffect *Sub(int i) const { return i >= 0 && i < subs_.Count() ? subs_[i] : nullptr; }
    float Delay(int i) const { return delays_[i]; }
    sPointF Offset(int i) const { return offsets_[i]; }
    bool IsRunning() const { return running_; }

protected:
    void Clear();

    gArray<cSimpleEffect *> subs_;
    gArray<float> delays_;
    gArray<sPointF> offsets_;
    bool running_ = false;
    int current_ = 0;
};

// All sub-effects at once.
class cMultiEffect : public cCascadeEffect {
public:
    cMultiEffect() = default;
    cMultiEffect(const cMultiEffect &prototype) = default;
    int Update(float dt) override;
    void Start(float x, float y) override;
    cSimpleEffect *Clone() const override;
    void SetSpread(float x, float y);
};

// The bridge of the paid shaman: a cascade whose first sub-effect may be a
// Bezier flight.
class cShamanEffect : public cCascadeEffect {
public:
    cShamanEffect() = default;
    cShamanEffect(const cShamanEffect &prototype) = default;
    cSimpleEffect *Clone() const override;
    void SetBridge(sPointF from, sPointF control, sPointF to);
};

// A totem's fire: the current index is the fire level.
class cTotemFire : public cCascadeEffect {
public:
    cTotemFire() = default;
    cTotemFire(const cTotemFire &prototype) = default;
    cSimpleEffect *Clone() const override;
};

} // namespace FxManager
