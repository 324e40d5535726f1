// The base of the screen effects and the effects that move their emitter:
// spread, snow, wave, straight, curved and wobbling flights.

#include <cmath>
#include <cstring>
#include <new>

#include "engine/data/ini_file.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/random_streams.h"
#include "game/objects/effects/screen_effects.h"

namespace FxManager {

namespace {

constexpr const char *kDefaultActorImage = "data/fx/particles.png";
constexpr int kDefaultCell = 32;

// A draw of the visual stream as a fraction r / 32768.
float VisualFraction() {
    // The stream index 1 is the one the random flights below draw from too, so each call here
    // shifts the numbers they get next.
    return Random::getf(1.0f, 1);
}

} // namespace

// ---------------------------------------------------------------------------
// cSimpleEffect
// ---------------------------------------------------------------------------

cSimpleEffect::cSimpleEffect(const cSimpleEffect &prototype) : actor_(prototype.actor_) {
    // The actor pointer is borrowed, while the emitter is duplicated so that each clone moves and
    // fires on its own. A prototype that owns its actor must therefore outlive its clones. If the
    // allocation fails, emitter_ stays null, which the other methods test for.
    if (prototype.emitter_ != nullptr) {
        emitter_ = new (std::nothrow) sParticleEmitter;
        if (emitter_ != nullptr) {
            CopyEmitter(emitter_, *prototype.emitter_);
        }
    }
}

cSimpleEffect::~cSimpleEffect() {
    delete emitter_;
    // A clone points at its prototype's actor, so the flag decides who may delete it; freeing a
    // borrowed actor would break the prototype and its other clones.
    if (ownsActor_) {
        delete actor_;
    }
}

// Builds the actor first, then the emitter that uses it, then applies the section's own position
// and lifetime. It may run again on a loaded effect: an owned actor is replaced, while an existing
// emitter is reused and reloaded.
void cSimpleEffect::LoadBase(const sFilePath &ini, const char *section) {
    gFixedStr<256> image;
    image.FromText(iniGetString(ini, section, "actor", ""));
    const int cellX = iniGetInt(ini, section, "actorSpriteX", 0);
    const int cellY = iniGetInt(ini, section, "actorSpriteY", 0);
    const int blendAlpha = iniGetInt(ini, section, "blendModeAlpha", 0);

    if (ownsActor_) {
        delete actor_;
    }
    actor_ = new (std::nothrow) sFxActor;
    ownsActor_ = actor_ != nullptr;
    if (actor_ != nullptr) {
        const bool named = !image.Empty();
        actor_->Init(named ? image.c_str() : kDefaultActorImage);
        // A named image is used at its full size, or 0 by 0 if its sprite did not load. Without a
        // name the default sheet is cut into 32 by 32 cells, which puts the hot spot at 16, 16.
        // The halving is in integers, so a width of 33 gives 16.
        const int w = named ? (actor_->sprite ? actor_->sprite->width : 0) : kDefaultCell;
        const int h = named ? (actor_->sprite ? actor_->sprite->height : 0) : kDefaultCell;
        actor_->SetTextureRect(float(cellX), float(cellY), float(w), float(h));
        actor_->hotX = float(w / 2);
        actor_->hotY = float(h / 2);
        actor_->state = sDrawState{4, 4, 1, uint8_t(blendAlpha != 0 ? 0x65 : 0x25), 15};
    }

    gFixedStr<256> path;
    path.FromText(iniGetString(ini, section, "path", ""));
    if (emitter_ == nullptr) {
        emitter_ = new (std::nothrow) sParticleEmitter;
    }
    if (emitter_ != nullptr) {
        LoadEmitterParams(emitter_, path, actor_);
    }

    x_ = iniGetFloat(ini, section, "x", 0.0f);
    y_ = iniGetFloat(ini, section, "y", 0.0f);
    if (emitter_ != nullptr) {
        MoveEmitter(emitter_, x_, y_);
        const float lifeTime = iniGetFloat(ini, section, "lifeTime", 0.0f);
        // Runs after the emitter parameters are loaded, so a positive "lifeTime" in the section
        // wins. A missing, zero or negative value keeps the lifetime the emitter already has.
        if (lifeTime > 0.0f) {
            emitter_->params.lifetime = lifeTime;
        }
    }
}

void cSimpleEffect::Load(const sFilePath &ini, const char *section) {
    LoadBase(ini, section);
}

// Returns what the emitter update returns, or 0 without an emitter. Derived classes call this for
// the particles and give their own meaning to the result.
int cSimpleEffect::Update(float dt) {
    return emitter_ != nullptr ? UpdateEmitter(emitter_, dt) : 0;
}

void cSimpleEffect::Draw() {
    if (emitter_ != nullptr) {
        DrawEmitter(*emitter_);
    }
}

void cSimpleEffect::Start(float x, float y) {
    // A negative y leaves the stored position alone, so Start(0, -1) on an effect stored at 300,
    // 200 keeps 300, 200.
    if (y >= 0.0f) {
        x_ = x;
        y_ = y;
    }
    if (emitter_ == nullptr) {
        return;
    }
    // This tests the stored y_, not the argument. Start stores no negative y, so a value of -100
    // or less was put there by other code, such as LoadBase or SetPosition, and then the emitter
    // is fired without coordinates.
    if (y_ <= -100.0f) {
        FireEmitter(emitter_);
    } else {
        FireEmitterAt(emitter_, x, y);
    }
}

void cSimpleEffect::SetPosition(float x, float y) {
    x_ = x;
    y_ = y;
    if (emitter_ != nullptr) {
        MoveEmitter(emitter_, x, y);
    }
}

bool cSimpleEffect::IsAlive() const {
    // Looks at the number of live particles, not at whether the emitter is still firing.
    return emitter_ != nullptr && emitter_->alive > 0;
}

void cSimpleEffect::Stop(bool killParticles) {
    if (emitter_ != nullptr) {
        StopEmitter(emitter_, killParticles);
    }
}

int cSimpleEffect::GetEmission() const {
    return emitter_ != nullptr ? emitter_->params.emission : 0;
}

float cSimpleEffect::GetLifetime() const {
    return emitter_ != nullptr ? emitter_->params.lifetime : 0.0f;
}

bool cSimpleEffect::HasParticles() const {
    return emitter_ != nullptr && emitter_->alive != 0;
}

sPointF cSimpleEffect::GetPosition() const {
    return sPointF{x_, y_};
}

// The caller owns the result and must expect null when memory runs out. Each derived class repeats
// this with its own type, because the base version would copy only the cSimpleEffect part.
cSimpleEffect *cSimpleEffect::Clone() const {
    return new (std::nothrow) cSimpleEffect(*this);
}

// ---------------------------------------------------------------------------
// cSpreadEffect, cSnow
// ---------------------------------------------------------------------------

cSpreadEffect::cSpreadEffect(const cSpreadEffect &prototype)
    : cSimpleEffect(prototype), spreadX_(prototype.spreadX_), spreadY_(prototype.spreadY_) {}

void cSpreadEffect::Load(const sFilePath &ini, const char *section) {
    LoadBase(ini, section);
    spreadX_ = iniGetFloat(ini, section, "spreadX", 0.0f);
    spreadY_ = iniGetFloat(ini, section, "spreadY", 0.0f);
}

// Scatters the emitter anew each frame over a box that starts at x_, y_ and reaches spreadX_,
// spreadY_ from there. With x_ 100, spreadX_ 200 and a draw of 0.25 the emitter goes to 150. The
// stored position is not changed, so the offsets do not add up.
int cSpreadEffect::Update(float dt) {
    cSimpleEffect::Update(dt);
    // Two separate statements fix which draw serves x and which y; as arguments of one call their
    // order would be unspecified. They are taken even without an emitter, so the stream advances
    // equally either way.
    const float r1 = VisualFraction();
    const float r2 = VisualFraction();
    if (emitter_ != nullptr) {
        MoveEmitter(emitter_, x_ + spreadX_ * r1, y_ + spreadY_ * r2);
    }
    return 1;
}

cSimpleEffect *cSpreadEffect::Clone() const {
    return new (std::nothrow) cSpreadEffect(*this);
}

void cSpreadEffect::SetSpread(float x, float y) {
    spreadX_ = x;
    spreadY_ = y;
}

void cSnow::Load(const sFilePath &ini, const char *section) {
    cSpreadEffect::Load(ini, section);
    // These values are written after the normal load and replace whatever the emitter data or
    // "lifeTime" gave. Equal minimum and maximum give all particles the same life. Only the other
    // settings, such as the spread, can still be tuned in the ini.
    if (emitter_ != nullptr) {
        emitter_->params.particleLifeMin = 100.0f;
        emitter_->params.particleLifeMax = 100.0f;
        emitter_->params.emission = 3;
        emitter_->params.lifetime = 100000.0f;
        emitter_->maxY = 768.0f;
    }
}

cSimpleEffect *cSnow::Clone() const {
    return new (std::nothrow) cSnow(*this);
}

// ---------------------------------------------------------------------------
// cWaveEffect
// ---------------------------------------------------------------------------

cWaveEffect::cWaveEffect() {
    instance_.flags = kAnimLoop | kAnimCentre;
    instance_.timer.period = 1000;
    instance_.frames = 1;
}

cWaveEffect::cWaveEffect(const cWaveEffect &prototype) : cSimpleEffect(prototype) {
    instance_ = prototype.instance_;
    // The copied instance points at the same sprite, so it takes its own reference; the
    // destructor's ReleaseOwnSprite gives it back. Without AddRef the first wave destroyed would
    // release the sprite for the others.
    if (instance_.sprite != nullptr) {
        instance_.sprite->AddRef();
    }
}

cWaveEffect::~cWaveEffect() {
    instance_.ReleaseOwnSprite();
}

// Skips LoadBase: a wave is one scaled sprite and reads no actor, path or position. The old sprite
// is released first, so a reload with an empty name leaves the wave without an image.
void cWaveEffect::Load(const sFilePath &ini, const char *section) {
    gFixedStr<256> image;
    image.FromText(iniGetString(ini, section, "sprite", ""));
    instance_.ReleaseOwnSprite();
    if (!image.Empty()) {
        instance_.LoadOwnSprite(image.c_str(), nullptr);
    }
    start_ = 1.0f;
    // Holds only until Start, which sets the end scale to 8.
    end_ = 3.0f;
    current_ = 1.0f;
}

int cWaveEffect::Update(float dt) {
    if (!running_) {
        return 0;
    }
    if (end_ > current_) {
        // The growth covers the whole range in one unit of dt. After Start the range is 1 to 8, so
        // steps of 0.25 give 2.75, 4.5, 6.25 and 8. The step that reaches the end still returns 1;
        // the next call returns 0.
        current_ += (end_ - start_) * dt;
        if (current_ >= end_) {
            current_ = end_;
            running_ = false;
        }
    }
    return 1;
}

void cWaveEffect::Draw() {
    if (!running_) {
        return;
    }
    // Opacity falls linearly as the scale grows: at scale 4.5 of the range 1 to 8 the fade is 0.5
    // and the alpha 127. The division needs end_ to differ from start_.
    const float fade = 1.0f - (current_ - start_) / (end_ - start_);
    instance_.DrawScaledAlpha(sPoint::FromFloats(x_, y_), mathTruncToInt(fade * 255.0f), current_,
                              current_);
}

void cWaveEffect::Start(float x, float y) {
    x_ = x;
    y_ = y;
    running_ = true;
    current_ = start_;
    end_ = 8.0f;
}

// There are no particles to let die out, so the flag is ignored and the wave vanishes at once.
void cWaveEffect::Stop(bool) {
    running_ = false;
}

cSimpleEffect *cWaveEffect::Clone() const {
    return new (std::nothrow) cWaveEffect(*this);
}

// ---------------------------------------------------------------------------
// cMovingEffect
// ---------------------------------------------------------------------------

cMovingEffect::cMovingEffect(const cMovingEffect &prototype)
    : cSimpleEffect(prototype), from_(prototype.from_), to_(prototype.to_),
      moving_(prototype.moving_), speed_(prototype.speed_) {}

void cMovingEffect::Load(const sFilePath &ini, const char *section) {
    LoadBase(ini, section);
    speed_ = 1.0f;
    moving_ = false;
}

// Picks a random flight that always rises: it starts at y 443 to 718 and ends at y 50 to 325, with
// both x values between 50 and 974. The base Start comes first because it may write x_ and y_,
// which must end up at from_.
void cMovingEffect::Start(float x, float y) {
    cSimpleEffect::Start(x, y);
    from_.y = 718.0f - Random::getf(275.0f, 1);
    from_.x = 50.0f + Random::getf(924.0f, 1);
    to_.y = 50.0f + Random::getf(275.0f, 1);
    to_.x = 50.0f + Random::getf(924.0f, 1);
    x_ = from_.x;
    y_ = from_.y;
    moving_ = true;
}

// The emitter is fired with x and y, while the stored position begins at from; the next Update
// carries the emitter onto the path.
void cMovingEffect::StartMove(sPointF from, sPointF to, float x, float y) {
    cSimpleEffect::Start(x, y);
    from_ = from;
    to_ = to;
    x_ = from.x;
    y_ = from.y;
    moving_ = true;
}

int cMovingEffect::Update(float dt) {
    // Runs before the moving_ test so that particles already released go on living after the
    // flight has ended.
    cSimpleEffect::Update(dt);
    if (!moving_) {
        return 0;
    }
    // Each step is a share of the whole distance, so long and short flights take equally long:
    // about half a unit of dt at speed 1.
    const float stepX = speed_ * dt * (to_.x - from_.x) * 2.0f;
    const float stepY = speed_ * dt * (to_.y - from_.y) * 2.0f;
    x_ += stepX;
    y_ += stepY;
    const float left = mathDistanceF(sPointF{x_, y_}, to_);
    // Ends the flight when what is left is no longer than the step just made, which prevents
    // overshooting. Over a distance of 100 with steps of 30, the third step reaches 90, leaves 10
    // and is snapped to 100. Equal end points finish on the first update.
    if (left <= mathSqrt(stepX * stepX + stepY * stepY)) {
        x_ = to_.x;
        y_ = to_.y;
        moving_ = false;
    }
    if (emitter_ != nullptr) {
        MoveEmitter(emitter_, x_, y_);
    }
    return 1;
}

cSimpleEffect *cMovingEffect::Clone() const {
    return new (std::nothrow) cMovingEffect(*this);
}

// ---------------------------------------------------------------------------
// cBezierEffect
// ---------------------------------------------------------------------------

void cBezierEffect::Load(const sFilePath &ini, const char *section) {
    cMovingEffect::Load(ini, section);
}

// Chooses no points, unlike cMovingEffect::Start: from_, control_ and to_ must already be set when
// the flight is updated.
void cBezierEffect::Start(float x, float y) {
    cSimpleEffect::Start(x, y);
    moving_ = true;
}

int cBezierEffect::Update(float dt) {
    cSimpleEffect::Update(dt);
    if (!moving_) {
        return 0;
    }
    // Progress along the curve is kept in work_ between frames and goes back to 0 on arrival,
    // ready for the next flight.
    float &t = work_;
    t += dt * speed_;
    // Weights of a quadratic Bezier curve, which add up to 1. At t 0.5 they are 0.25, 0.5 and
    // 0.25, so the control point pulls the path without being touched by it.
    const float a = (1.0f - t) * (1.0f - t);
    const float b = 2.0f * t * (1.0f - t);
    const float c = t * t;
    x_ = a * from_.x + b * control_.x + c * to_.x;
    y_ = a * from_.y + b * control_.y + c * to_.y;
    if (emitter_ != nullptr) {
        MoveEmitter(emitter_, x_, y_);
    }
    // Coming within 3 units of the target also counts as arrival. Here 1 is returned only on the
    // arriving update and 0 during flight, the reverse of cMovingEffect::Update.
    if (mathDistanceF(sPointF{x_, y_}, to_) < 3.0f || t > 1.0f) {
        moving_ = false;
        t = 0.0f;
        return 1;
    }
    return 0;
}

cSimpleEffect *cBezierEffect::Clone() const {
    return new (std::nothrow) cBezierEffect(*this);
}

// ---------------------------------------------------------------------------
// cDecreaseSinEffect
// ---------------------------------------------------------------------------

void cDecreaseSinEffect::Load(const sFilePath &ini, const char *section) {
    cMovingEffect::Load(ini, section);
    amplitude_ = iniGetFloat(ini, section, "amplitude", 0.0f);
    frequency_ = iniGetFloat(ini, section, "frequency", 0.0f);
}

void cDecreaseSinEffect::Start(float x, float y) {
    // A second Start during a flight is ignored, because x_ and y_ then hold path coordinates that
    // a new start would overwrite.
    if (moving_) {
        return;
    }
    cMovingEffect::Start(x, y);
    // From here the position is (distance travelled, sideways offset).
    x_ = 0.0f;
    y_ = 0.0f;
    length_ = mathDistanceF(from_, to_);
    sPointF d = to_ - from_;
    mathVecSetLength(d, 1.0f);
    // The arc cosine alone loses the sign of d.y. The minus sign is right because the points
    // chosen by cMovingEffect::Start always lead upwards, towards smaller y.
    angle_ = -std::acos(d.x);
}

int cDecreaseSinEffect::Update(float dt) {
    cSimpleEffect::Update(dt);
    if (!moving_) {
        return 0;
    }
    float &travelled = x_;
    float &sideways = y_;
    // The exact comparison works because the end of the previous update assigns length_ itself to
    // the distance travelled.
    if (travelled == length_) {
        moving_ = false;
        return 1;
    }
    // The whole length takes one unit of dt, and speed_ plays no part.
    travelled += dt * length_;
    // The swing starts at the full amplitude and shrinks to nothing at the target. With amplitude
    // 40 and frequency 2, halfway gives cos(pi) * 0.5 * 40, or -20.
    sideways = std::cos(travelled * frequency_ / length_ * 3.141592f) *
               (1.0f - travelled / length_) * amplitude_;
    if (length_ - travelled <= dt * length_) {
        travelled = length_;
    }
    const float c = std::cos(angle_);
    const float s = std::sin(angle_);
    if (emitter_ != nullptr) {
        // Rotates the pair of distance and offset by angle_ and shifts it to from_, giving the
        // screen position. Only the emitter receives it; x_ and y_ stay in path coordinates.
        MoveEmitter(emitter_, c * travelled - s * sideways + from_.x,
                    sideways * c + travelled * s + from_.y);
    }
    return 0;
}

cSimpleEffect *cDecreaseSinEffect::Clone() const {
    return new (std::nothrow) cDecreaseSinEffect(*this);
}

} // namespace FxManager
