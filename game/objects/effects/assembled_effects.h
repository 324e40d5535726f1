#pragma once

// Effects assembled from the moving and cascade effects: the fireworks of a
// won level and of the comics, the task sparks, the totem walking fire and
// the flying trail of collected items.

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/objects/effects/screen_effects.h"

namespace FxManager {

// What both fireworks share: bursts, rockets, margins, the burst index and
// the boom sound timer (one "FireWorksBoom" per 1500 ms).
class cFireWorksBase {
public:
    cFireWorksBase();
    cFireWorksBase(const cFireWorksBase &) = delete;
    cFireWorksBase &operator=(const cFireWorksBase &) = delete;
    virtual ~cFireWorksBase();

    virtual void Load(const sFilePath &ini, const char *section) = 0;
    virtual void Start() = 0;
    virtual void Stop(bool killParticles);
    virtual int Update(float dt) = 0;
    virtual void Draw();
    virtual bool IsRunning() const { return running_; }

    int BurstCount() const { return bursts_.Count(); }
    int RocketCount() const { return rockets_.Count(); }
    cCascadeEffect *Burst(int i) const { return bursts_[i]; }
    cMovingEffect *Rocket(int i) const { return rockets_[i]; }
    int BurstIndex() const { return burst_; }

protected:
    void Clear();
    // Reads "boundX", "boundY", "effectsCount", "rocketsCount".
    void LoadBounds(const sFilePath &ini, const char *section);
    // effectsCount bursts from the sections of the format (one %d), then the
    // "multiplier" - 1 copies of them.
    void LoadBursts(const sFilePath &ini, const char *section, const char *format,
                    const char *prefix);
    // A burst point within the margins (two visual draws, y first).
    sPointF RandomBurstPoint();
    // Plays the boom at x unless one played in the last 1500 ms.
    void Boom(float x, bool always);
    void UpdateParts(float dt);

    gArray<cCascadeEffect *> bursts_;
    gArray<cMovingEffect *> rockets_;
    float boundX_ = 0;
    float boundY_ = 0;
    int effectsCount_ = 0;
    int rocketsCount_ = 0;
    int burst_ = 0;
    bool running_ = false;
    sTimer boom_;
};

// The fireworks after a won level: a burst every "delay" seconds, rockets
// between, for "iterationsCount" passes over the bursts.
class cFireWorks : public cFireWorksBase {
public:
    void Load(const sFilePath &ini, const char *section) override;
    void Start() override;
    void Stop(bool killParticles) override;
    int Update(float dt) override;
    int Passes() const { return passes_; }

private:
    float delay_ = 0;
    float time_ = 0;
    int passes_ = 0;
    int iterations_ = 0;
};

// The fireworks of the comics: rockets fly up and burst where they end.
class cComicsFireWorks : public cFireWorksBase {
public:
    void Load(const sFilePath &ini, const char *section) override;
    void Start() override;
    void Stop(bool killParticles) override;
    int Update(float dt) override;

private:
    void Launch(cMovingEffect *rocket);
    // Launches 1 + count x r / 32768 of the idle rockets, in list order.
    void LaunchIdle(int idle);

    int delayMs_ = 0;
    int elapsedMs_ = 0;
    int startHeight_ = 0;
    int finalHeight_ = 0;
};

// Five sparks that fly from a map object to the task window, swing out to the
// right of it and come back.
class cTaskEffect {
public:
    static constexpr int kSparks = 5;

    cTaskEffect();
    cTaskEffect(const cTaskEffect &) = delete;
    cTaskEffect &operator=(const cTaskEffect &) = delete;
    virtual ~cTaskEffect();

    // Every spark from the same section.
    void Load(const sFilePath &ini, const char *section);
    void Launch(sPoint from, sPoint to);
    // 1 when no spark is flying.
    int Update(float dt);
    void Draw();
    void StopAll();

    cBezierEffect *Spark(int i) const { return sparks_[i]; }
    int Leg(int i) const { return leg_[i]; }

private:
    void Fly(int i, sPointF from, sPointF to, sPointF control, float speed, float direction);

    cBezierEffect *sparks_[kSparks] = {};
    int leg_[kSparks] = {-1, -1, -1, -1, -1}; // -1 never launched, 0 first leg, 1 second
    sPoint from_[kSparks] = {};
    sPoint to_[kSparks] = {};
};

// A flame that runs from totem to totem, backwards through the order in which
// they registered, lighting each, once all of them are repaired.
class cTotemWalkingFire : public cSimpleEffect {
public:
    void Load(const sFilePath &ini, const char *section) override;
    int Update(float dt) override;
    void Start(float x, float y) override;
    void Stop(bool killParticles) override;
    cSimpleEffect *Clone() const override;

    void Reset();
    // A repaired totem: its id and the point where its fire burns (its
    // position and its effect offsets).
    void Register(int id, float x, float y, float effectOffsetX, float effectOffsetY);

    int State() const { return state_; }
    int Laps() const { return laps_; }
    int CurrentIndex() const { return current_; }
    int RegisteredCount() const { return registered_; }
    const gArray<int> &Ids() const { return ids_; }

private:
    gArray<sPointF> waypoints_;
    gArray<int> ids_;
    int state_ = 0; // 0 idle, 1 waiting for every totem to burn, 2 walking
    int laps_ = 0;
    int current_ = 0;
    int registered_ = 0;
};

// True unless a registered totem burns below fire level 5.
bool AllTotemsBurning();

// An item flying on a curve to an interface panel, trailing "medalFly" sparks.
struct sFlyingTrail {
    sPoint from = {0, 0};
    sPoint to = {0, 0};
    sPoint current = {0, 0};
    float scale = 1.0f;
    sTimer timer = {0, 1500, sTimer::kStopped};
    cSpreadEffect *trail = nullptr;
    sAnimInstance instance;

    sFlyingTrail() = default;
    sFlyingTrail(const sFlyingTrail &) = delete;
    sFlyingTrail &operator=(const sFlyingTrail &) = delete;
    ~sFlyingTrail();

    void Start(sPoint from, sPoint to, const sAnimInstance *animation, float scale);
    void Update(int ms);
    void Draw() const;
};

} // namespace FxManager
