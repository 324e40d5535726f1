// Fireworks, the task sparks, the totem walking fire and the flying trail.

#include "game/objects/effects/assembled_effects.h"

#include <climits>
#include <cstdio>
#include <new>

#include "engine/data/bounded_ini.h"
#include "engine/data/data_limits.h"
#include "engine/data/ini_file.h"
#include "game/core/random_streams.h"
#include "game/objects/effects/effect_links.h"
#include "game/objects/effects/effect_manager.h"

namespace FxManager {

namespace {

constexpr const char *kBoomSound = "FireWorksBoom";

// Drops the fraction of a millisecond: 0.0167 s becomes 16.
int Ms(float seconds) {
    return mathTruncToInt(seconds * 1000.0f);
}

} // namespace

// ---------------------------------------------------------------------------
// Fireworks, shared part
// ---------------------------------------------------------------------------

cFireWorksBase::cFireWorksBase() {
    boom_.period = 1500;
    // Starts out stopped, so the first Boom is not held back. The period is the shortest gap
    // between sounds that are not forced.
    boom_.flags = sTimer::kStopped;
}

cFireWorksBase::~cFireWorksBase() {
    Clear();
}

// The lists own their effects, so the objects are deleted before the pointers are dropped.
// LoadBounds calls this too, which lets the same object be loaded again.
void cFireWorksBase::Clear() {
    for (cCascadeEffect *b : bursts_) {
        delete b;
    }
    for (cMovingEffect *r : rockets_) {
        delete r;
    }
    bursts_.Clear();
    rockets_.Clear();
}

// Must run first in a Load: it empties the lists and reads the counts that the rocket loops and
// LoadBursts go by.
void cFireWorksBase::LoadBounds(const sFilePath &ini, const char *section) {
    Clear();
    boundX_ = iniGetFloat(ini, section, "boundX", 0.0f);
    boundY_ = iniGetFloat(ini, section, "boundY", 0.0f);
    effectsCount_ = iniGetIntInRange(ini, section, "effectsCount", 0, 0, kEffectPartsMax);
    rocketsCount_ = iniGetIntInRange(ini, section, "rocketsCount", 0, 0, kEffectPartsMax);
    running_ = false;
    burst_ = 0;
}

void cFireWorksBase::LoadBursts(const sFilePath &ini, const char *section, const char *format,
                                const char *prefix) {
    for (int i = 0; i < effectsCount_; ++i) {
        char name[128];
        // The format has to fit the prefix: a string and a number with one, only a number without.
        // Prefix "a" and index 2 turn "%sTwinFx%d" into "aTwinFx2".
        if (prefix != nullptr) {
            std::snprintf(name, sizeof name, format, prefix, i);
        } else {
            std::snprintf(name, sizeof name, format, i);
        }
        auto *burst = new (std::nothrow) cCascadeEffect;
        // A failed allocation only leaves the list shorter than effectsCount_, so later code has
        // to go by bursts_.Count().
        if (burst == nullptr) {
            continue;
        }
        burst->Load(ini, name);
        bursts_.PushBack(burst);
    }
    const int multiplier = iniGetIntInRange(ini, section, "multiplier", 0, 0, kEffectMultiplierMax);
    // Taken before the copies are added, so that only loaded bursts are copied while the list
    // grows. Three bursts with multiplier 2 make six; a multiplier of 0 or 1 adds none.
    const int loaded = bursts_.Count();
    for (int m = 1; m < multiplier; ++m) {
        for (int i = 0; i < loaded; ++i) {
            if (auto *copy = new (std::nothrow) cCascadeEffect(*bursts_[i])) {
                bursts_.PushBack(copy);
            }
        }
    }
}

// Picks a point on a 1024 by 768 area with the bounds kept free on both sides. With boundX_ 100, a
// draw of 0.5 gives x = 100 + 0.5 * 824 = 512. Y is drawn before x, so swapping the lines changes
// which point a given random sequence yields.
sPointF cFireWorksBase::RandomBurstPoint() {
    sPointF p;
    p.y = boundY_ + Random::getf(1.0f, 1) * (768.0f - 2.0f * boundY_);
    p.x = boundX_ + Random::getf(1.0f, 1) * (1024.0f - 2.0f * boundX_);
    return p;
}

// Plays the sound unless the last one was less than the timer's period ago. With always set it
// plays regardless, and it still restarts the gap for the calls that follow.
void cFireWorksBase::Boom(float x, bool always) {
    if (!always && !boom_.IsStopped()) {
        return;
    }
    PlaySoundAt(kBoomSound, mathTruncToInt(x), 1.0f);
    boom_.Restart();
}

void cFireWorksBase::UpdateParts(float dt) {
    for (cCascadeEffect *b : bursts_) {
        b->Update(dt);
    }
    for (cMovingEffect *r : rockets_) {
        r->Update(dt);
    }
}

// Draw does nothing once running_ is false, so the fireworks vanish at once even when the
// particles are not killed. Zeroing burst_ is also what lets a later Start pass its check.
void cFireWorksBase::Stop(bool killParticles) {
    for (cCascadeEffect *b : bursts_) {
        b->Stop(killParticles);
    }
    for (cMovingEffect *r : rockets_) {
        r->Stop(killParticles);
    }
    boom_.Stop();
    running_ = false;
    burst_ = 0;
}

void cFireWorksBase::Draw() {
    if (!running_) {
        return;
    }
    for (cCascadeEffect *b : bursts_) {
        b->Draw();
    }
    for (cMovingEffect *r : rockets_) {
        r->Draw();
    }
}

// ---------------------------------------------------------------------------
// cFireWorks
// ---------------------------------------------------------------------------

void cFireWorks::Load(const sFilePath &ini, const char *section) {
    LoadBounds(ini, section);
    iterations_ = iniGetIntInRange(ini, section, "iterationsCount", 0, 0, kEffectIterationsMax);
    delay_ = iniGetFloat(ini, section, "delay", 0.0f);
    time_ = 0;
    passes_ = 0;
    for (int i = 0; i < rocketsCount_; ++i) {
        auto *rocket = new (std::nothrow) cDecreaseSinEffect;
        if (rocket == nullptr) {
            continue;
        }
        rocket->Load(ini, "rocket");
        rockets_.PushBack(rocket);
    }
    LoadBursts(ini, section, "%sTwinFx%d", section);
}

// Does nothing without bursts or while a show is under way; Stop clears the counters that block
// it. The first burst is started here, so Update goes on with the second.
void cFireWorks::Start() {
    if (bursts_.Empty() || burst_ > 0 || passes_ > 0 || running_) {
        return;
    }
    time_ = 0;
    running_ = true;
    const sPointF p = RandomBurstPoint();
    bursts_[burst_]->Start(p.x, p.y);
    Boom(p.x, true);
    // Burst-only fireworks have no rocket to start.
    if (!rockets_.Empty()) {
        rockets_[0]->Start(0.0f, -1000.0f);
    }
}

void cFireWorks::Stop(bool killParticles) {
    cFireWorksBase::Stop(killParticles);
    time_ = 0;
    passes_ = 0;
}

// Returns 1 while the show runs, including the call that ends it, and 0 afterwards. Time is
// counted in seconds since the last burst.
int cFireWorks::Update(float dt) {
    time_ += dt;
    boom_.Update(Ms(dt));
    UpdateParts(dt);
    if (!running_) {
        return 0;
    }
    if (time_ < delay_) {
        return 1;
    }
    // With 3 bursts and 2 iterations, Start fires burst 0 and this step fires 1, 2, 0, 1, 2; the
    // next wrap makes passes_ 2 and stops the show after six bursts. With 0 iterations it stops
    // after the first.
    if (++burst_ >= bursts_.Count()) {
        burst_ = 0;
        ++passes_;
    }
    if (passes_ >= iterations_) {
        Stop(true);
        return 1;
    }
    cCascadeEffect *burst = bursts_[burst_];
    // The same burst objects serve each pass, so one is reset before it starts again.
    burst->Reset();
    const sPointF p = RandomBurstPoint();
    burst->Start(p.x, p.y);
    Boom(p.x, false);
    // A rocket every n bursts; nothing to launch without rockets or with
    // fewer bursts than rockets.
    const int rockets = rockets_.Count();
    const int n = rockets > 0 ? bursts_.Count() / rockets : 0;
    // With 10 bursts and 3 rockets n is 3: bursts 0, 3 and 6 launch rockets 0, 1 and 2, and burst
    // 9 launches none because 9 / 3 is past the last rocket. The n >= 1 test must come first, or
    // the remainder would divide by zero.
    if (n >= 1 && burst_ % n == 0 && burst_ / n < rockets) {
        rockets_[burst_ / n]->Start(0.0f, -1000.0f);
    }
    time_ = 0;
    return 1;
}

// ---------------------------------------------------------------------------
// cComicsFireWorks
// ---------------------------------------------------------------------------

void cComicsFireWorks::Load(const sFilePath &ini, const char *section) {
    LoadBounds(ini, section);
    // Kept in whole milliseconds, unlike the delay of cFireWorks, which stays in seconds.
    delayMs_ = Ms(iniGetFloat(ini, section, "delay", 0.0f));
    startHeight_ = iniGetInt(ini, section, "startHeight", 0);
    finalHeight_ = iniGetInt(ini, section, "finalHeight", 0);
    elapsedMs_ = 0;
    for (int i = 0; i < rocketsCount_; ++i) {
        auto *rocket = new (std::nothrow) cMovingEffect;
        if (rocket == nullptr) {
            continue;
        }
        rocket->Load(ini, "rocket");
        rocket->SetSpeed(0.5f);
        rockets_.PushBack(rocket);
    }
    LoadBursts(ini, section, "fireWorksTwinFx%d", nullptr);
}

// Sends a rocket from a random x at the start height to another random x near the final height.
// Here boundY_ is not a margin but the scale of the random amount added to the final height.
void cComicsFireWorks::Launch(cMovingEffect *rocket) {
    const float v = Random::getf(boundY_, 0);
    const float u1 = Random::getf(1.0f, 1);
    const float u2 = Random::getf(1.0f, 1);
    const float span = 1024.0f - 2.0f * boundX_;
    const sPointF from{boundX_ + u2 * span, float(startHeight_)};
    const sPointF to{boundX_ + u1 * span, float(finalHeight_) + v};
    rocket->StartMove(from, to, 0.0f, -1000.0f);
}

// Moving rockets are passed over and don't use up the count. If the count exceeds the rockets at
// rest, the loop simply ends with the list.
void cComicsFireWorks::LaunchIdle(int idle) {
    int launch = 1 + Random::get(idle, 1);
    for (cMovingEffect *rocket : rockets_) {
        if (launch <= 0) {
            break;
        }
        if (!rocket->IsMoving()) {
            Launch(rocket);
            --launch;
        }
    }
}

void cComicsFireWorks::Start() {
    if (bursts_.Empty() || burst_ > 0 || running_) {
        return;
    }
    elapsedMs_ = 0;
    running_ = true;
    // At most the rockets there are.
    int launch = 1 + Random::get(rocketsCount_, 1);
    for (int i = 0; i < rockets_.Count() && i < launch; ++i) {
        Launch(rockets_[i]);
    }
}

void cComicsFireWorks::Stop(bool killParticles) {
    cFireWorksBase::Stop(killParticles);
    elapsedMs_ = 0;
}

int cComicsFireWorks::Update(float dt) {
    if (!running_) {
        return 0;
    }
    elapsedMs_ += Ms(dt);
    boom_.Update(Ms(dt));
    UpdateParts(dt);
    int idle = 0;
    for (cMovingEffect *rocket : rockets_) {
        if (rocket->IsMoving()) {
            continue;
        }
        const sPointF end = rocket->GetTo();
        // A rocket at rest whose ends differ has just landed. Setting both ends to zero marks it
        // as spent, so each flight sets off one burst.
        if (!(rocket->GetFrom() == end)) {
            rocket->SetFrom(sPointF{0, 0});
            rocket->SetTo(sPointF{0, 0});
            cCascadeEffect *burst = bursts_[burst_];
            burst->Reset();
            burst->Start(end.x, end.y);
            // Start refuses an empty list, so the count is at least 1 here. With 4 bursts the
            // index runs 0, 1, 2, 3 and back to 0.
            burst_ = (burst_ + 1) % bursts_.Count();
            Boom(end.x, false);
        }
        ++idle;
    }
    // The time keeps adding up while no rocket is idle, so after a long wait the first one to land
    // can be launched again in the same call. There is no pass limit: the show runs until Stop.
    if (elapsedMs_ >= delayMs_ && idle > 0) {
        elapsedMs_ = 0;
        LaunchIdle(idle);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// cTaskEffect
// ---------------------------------------------------------------------------

cTaskEffect::cTaskEffect() {
    for (cBezierEffect *&spark : sparks_) {
        // An allocation that fails leaves a null entry, which is why the other methods test each
        // spark before use.
        spark = new (std::nothrow) cBezierEffect;
    }
}

cTaskEffect::~cTaskEffect() {
    for (cBezierEffect *spark : sparks_) {
        delete spark;
    }
}

void cTaskEffect::Load(const sFilePath &ini, const char *section) {
    for (cBezierEffect *spark : sparks_) {
        if (spark != nullptr) {
            spark->Load(ini, section);
        }
    }
}

// Sets one spark on a new leg. The entry must not be null; Launch and Update check that before
// calling.
void cTaskEffect::Fly(int i, sPointF from, sPointF to, sPointF control, float speed,
                      float direction) {
    cBezierEffect *spark = sparks_[i];
    spark->SetFrom(from);
    spark->SetTo(to);
    spark->SetControl(control);
    if (sParticleEmitter *e = spark->Emitter()) {
        e->params.direction = direction;
    }
    spark->SetSpeed(speed);
    spark->Start(0.0f, -1000.0f);
}

void cTaskEffect::Launch(sPoint from, sPoint to) {
    for (int i = 0; i < kSparks; ++i) {
        // A spark is free only when its last particles are gone, not merely when it has stopped
        // moving. If none is free, the request is dropped.
        if (sparks_[i] == nullptr || sparks_[i]->HasParticles()) {
            continue;
        }
        leg_[i] = 0;
        from_[i] = from;
        to_[i] = to;
        Fly(i, sPointF{float(from.x), float(from.y)}, sPointF{float(to.x), float(to.y)},
            sPointF{0, 0}, 1.0f, 3.14f);
        return;
    }
}

int cTaskEffect::Update(float dt) {
    bool flying = false;
    for (int i = 0; i < kSparks; ++i) {
        cBezierEffect *spark = sparks_[i];
        if (spark == nullptr) {
            continue;
        }
        // The end of the first leg starts a second at half speed that begins and ends at the
        // target, with only the control point set apart. Leg 1 is marked first, so there is no
        // third.
        if (spark->Update(dt) == 1 && leg_[i] == 0) {
            leg_[i] = 1;
            const sPointF to{float(to_[i].x), float(to_[i].y)};
            Fly(i, to, to, sPointF{1100.0f, to.y}, 0.5f, 1.57f);
        }
        flying = flying || spark->IsMoving();
    }
    // The result is 1 when no spark moves, the reverse of the fireworks' Update. Particles may
    // still be on screen then.
    return flying ? 0 : 1;
}

void cTaskEffect::Draw() {
    for (cBezierEffect *spark : sparks_) {
        if (spark != nullptr) {
            spark->Draw();
        }
    }
}

void cTaskEffect::StopAll() {
    for (cBezierEffect *spark : sparks_) {
        if (spark != nullptr) {
            spark->Stop(false);
        }
    }
}

// ---------------------------------------------------------------------------
// cTotemWalkingFire
// ---------------------------------------------------------------------------

void cTotemWalkingFire::Load(const sFilePath &ini, const char *section) {
    LoadBase(ini, section);
    const int count = iniGetIntInRange(ini, section, "pointsCount", 0, 0, kEffectPointsMax);
    // Without points the method returns before waypoints_[0] is read; the position then comes from
    // Register.
    if (count < 1) {
        state_ = 0;
        return;
    }
    for (unsigned i = 0; i < unsigned(count); ++i) {
        char kx[24];
        char ky[24];
        std::snprintf(kx, sizeof kx, "x%u", i);
        std::snprintf(ky, sizeof ky, "y%u", i);
        waypoints_.PushBack(
            sPointF{iniGetFloat(ini, section, kx, 0.0f), iniGetFloat(ini, section, ky, 0.0f)});
    }
    x_ = waypoints_[0].x;
    y_ = waypoints_[0].y;
}

// Appends a totem and moves the fire to it, so the walk begins at the one registered last. The
// position is truncated but the offset rounded: x 100.7 with offset 2.6 gives 100 + 3 = 103.
void cTotemWalkingFire::Register(int id, float x, float y, float effectOffsetX,
                                 float effectOffsetY) {
    ids_.PushBack(id);
    const float wx = float(mathTruncToInt(x) + mathRoundToInt(effectOffsetX));
    const float wy = float(mathTruncToInt(y) + mathRoundToInt(effectOffsetY));
    waypoints_.PushBack(sPointF{wx, wy});
    current_ = registered_;
    ++registered_;
    if (current_ < waypoints_.Count()) {
        SetPosition(waypoints_[current_].x, waypoints_[current_].y);
    }
}

void cTotemWalkingFire::Start(float x, float y) {
    if (state_ != 0 || emitter_ == nullptr) {
        return;
    }
    // A negative y means firing the emitter where it is, without a new position.
    if (y < 0.0f) {
        FireEmitter(emitter_);
    } else {
        FireEmitterAt(emitter_, x, y);
    }
    state_ = 1;
}

// Works in three states: 0 is idle, 1 waits until every known totem has a fire level of at least
// 1, and 2 walks. It returns 0 in all of them, so the result doesn't tell when the walk is over.
int cTotemWalkingFire::Update(float dt) {
    cSimpleEffect::Update(dt);
    if (state_ == 0 || ids_.Empty()) {
        return 0;
    }
    cTotemDirectory *totems = GetTotemDirectory();
    if (state_ == 1) {
        // Ids that name no totem are skipped.
        for (int id : ids_) {
            int level = 0;
            if (totems != nullptr && totems->GetFireLevel(id, &level) && level < 1) {
                return 0;
            }
        }
        if (totems != nullptr && current_ < ids_.Count()) {
            totems->SetFireLevel(ids_[current_], 4);
        }
        state_ = 2;
        return 0;
    }
    // After one full lap the emitter is told to stop, but the position goes on moving.
    if (laps_ >= 1 && emitter_ != nullptr) {
        StopEmitter(emitter_, false);
    }
    const int last = registered_ - 1;
    if (last < 0 || current_ > last || last >= waypoints_.Count()) {
        return 0;
    }
    // The walk goes down through the list and wraps: with 3 totems it is 2, 1, 0 and back to 2,
    // where the lap is counted.
    const int target = current_ - 1 < 0 ? last : current_ - 1;
    const sPointF from = waypoints_[current_];
    const sPointF to = waypoints_[target];
    // The step is a share of the whole leg, so long and short legs take the same time, half a unit
    // of dt.
    const float stepX = dt * (to.x - from.x) * 2.0f;
    const float stepY = dt * (to.y - from.y) * 2.0f;
    x_ += stepX;
    y_ += stepY;
    // Arrival is when no more than one step is left, which prevents overshooting. On a leg of 100
    // with dt 0.125 the step is 25, so at 75 the fire snaps to 100.
    if (mathDistanceF(sPointF{x_, y_}, to) <= mathSqrt(stepX * stepX + stepY * stepY)) {
        x_ = to.x;
        y_ = to.y;
        // The last totem got its level when the walk began, so closing the lap doesn't set it
        // again.
        if (target != last && totems != nullptr && target < ids_.Count()) {
            totems->SetFireLevel(ids_[target], 4);
        }
        current_ = target;
        if (target == last) {
            ++laps_;
        }
    }
    if (emitter_ != nullptr) {
        MoveEmitter(emitter_, x_, y_);
    }
    return 0;
}

void cTotemWalkingFire::Stop(bool killParticles) {
    cSimpleEffect::Stop(killParticles);
    // Goes back to the last waypoint, where a walk begins. The lists are kept; only Reset empties
    // them, and then the totems must register again.
    const sPointF p = waypoints_.Empty() ? sPointF{0, 0} : waypoints_[waypoints_.Count() - 1];
    x_ = p.x;
    y_ = p.y;
}

cSimpleEffect *cTotemWalkingFire::Clone() const {
    return nullptr; // used in place only
}

void cTotemWalkingFire::Reset() {
    x_ = y_ = 0;
    waypoints_.Clear();
    ids_.Clear();
    state_ = 0;
    laps_ = 0;
    current_ = 0;
    registered_ = 0;
}

// Ids that name no totem don't count, and without a fire, a directory or any ids the answer is
// true. The level 4 given by the walking fire is below the 5 asked for here.
bool AllTotemsBurning() {
    const cTotemWalkingFire *fire = GetTotemWalkingFire();
    const cTotemDirectory *totems = GetTotemDirectory();
    if (fire == nullptr || totems == nullptr) {
        return true;
    }
    for (int id : fire->Ids()) {
        int level = 0;
        if (totems->GetFireLevel(id, &level) && level < 5) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// sFlyingTrail
// ---------------------------------------------------------------------------

sFlyingTrail::~sFlyingTrail() {
    delete trail;
    instance.Release();
}

void sFlyingTrail::Start(sPoint fromPoint, sPoint toPoint, const sAnimInstance *animation,
                         float trailScale) {
    delete trail;
    trail = nullptr;
    // The trail is a private copy of the shared effect. If that effect is missing or of another
    // type, the flight goes on without a trail.
    if (const auto *proto = dynamic_cast<const cSpreadEffect *>(GetEffect(kMedalFly))) {
        trail = new (std::nothrow) cSpreadEffect(*proto);
    }
    from = fromPoint;
    to = toPoint;
    current = fromPoint;
    scale = trailScale;
    timer.period = 1500;
    timer.Restart();
    instance.Release();
    if (animation != nullptr) {
        instance.Assign(*animation);
    } else {
        instance = sAnimInstance();
    }
    if (trail != nullptr) {
        trail->Stop(true);
        trail->Start(float(from.x), float(from.y));
    }
}

void sFlyingTrail::Update(int ms) {
    const bool running = !timer.IsStopped();
    if (running) {
        const float t = timer.GetFraction();
        // The weights are (1 - t)² and t² with no middle term, so the path bends towards (0, 0).
        // From (800, 600) to (400, 100), t = 0.5 gives (300, 175), not the midpoint.
        const float a = (1.0f - t) * (1.0f - t);
        const float b = t * t;
        current = sPoint::FromFloats(a * float(from.x) + b * float(to.x),
                                     a * float(from.y) + b * float(to.y));
        if (trail != nullptr) {
            trail->SetPosition(float(current.x), float(current.y));
        }
    } else {
        current = to;
    }
    if (trail != nullptr) {
        // The trail gets time as a share of the 1500 ms flight, not in seconds: 30 ms become 0.02.
        trail->Update(float(ms) / 1500.0f);
    }
    // Advanced last, so the first update after Start still shows the starting point. The update
    // after the timer stops puts current exactly on the target.
    timer.Update(ms);
}

void sFlyingTrail::Draw() const {
    if (trail != nullptr) {
        trail->Draw();
    }
    // The animation is shown only during the flight, while the trail may go on being drawn after
    // it.
    if (!timer.IsStopped()) {
        instance.DrawScaled(current, 255, scale);
    }
}

} // namespace FxManager
