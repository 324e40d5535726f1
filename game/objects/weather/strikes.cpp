/*
 * Runs what strikes a map point from above: a lightning bolt, a meteor on a straight line and a
 * lava bomb on a Bezier curve. LaunchStrike builds the object from its ini section, aims it and
 * only then adds it to the object manager. From there Tick counts the bolt down or moves the
 * flyer, and returns true once the hit event is out. Events 47 and 48 frame a bolt, 49 and 50 a
 * flight; each carries the target id, by which a listener can tell its own strike.
 */
#include "game/objects/weather/strikes.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/gfx/sprites.h"
#include "game/core/event_hub.h"
#include "game/core/random_streams.h"
#include "game/core/value_helpers.h"
#include "game/level/level_parts.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/record_io.h"
#include "game/objects/effects/effect_manager.h"

namespace Fx {

namespace {

constexpr sDrawState kBoltState = {4, 4, 1, 0x25, 15};
// Y of the bolt's upper edge. Draw stretches the sprite from here to the target, so a target at y
// 300 gets a bolt 500 high.
constexpr int kBoltTop = -200;

// An event of a strike: the target id in word 1 and the flag in word 14.
sEventData StrikeEvent(int id, int targetId, uint8_t flag) {
    sEventData e(id);
    e.objectId = targetId;
    e.value0 = flag;
    return e;
}

const char *TemplateSection(int kind) {
    switch (kind) {
    case 0:
        return "Thunder";
    case 1:
        return "Meteor";
    default:
        return "volcanoEruption";
    }
}

// The strike object of a template, with its other created objects (none
// in the shipped file) added to the registry; null when the template makes
// no object of the expected class.
template <class T> T *CreateStrike(int kind) {
    Map::cObjectFactory *factory = Map::GetObjectFactory();
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (factory == nullptr || registry == nullptr) {
        return nullptr;
    }
    gArray<Map::cObject *> created;
    factory->CreateFromIni(kFxIni, TemplateSection(kind), created, -1, sPoint{0, 0});
    // An empty list and a first object of another class both give null and share the failure path,
    // which hands the objects back to the factory that made them.
    T *strike = created.Count() > 0 ? dynamic_cast<T *>(created[0]) : nullptr;
    if (strike == nullptr) {
        errLog("Fx: \"%s\" section \"%s\" makes no strike object\n", kFxIni, TemplateSection(kind));
        for (Map::cObject *o : created) {
            factory->DestroyObject(o);
        }
        return nullptr;
    }
    return strike;
}

} // namespace

// ---------------------------------------------------------------------------
// Lightning
// ---------------------------------------------------------------------------

cThunder::cThunder() {
    layer = kLayer;
    SetFlag(Map::kObjClickable | Map::kObjPickable, false);
    timer.flags = sTimer::kStopped;
}

bool cThunder::ReadIni(sFilePath file, const char *section) {
    // The result is kept instead of returned at once, so the reset below also runs after a failed
    // read.
    const bool ok = cObject::ReadIni(file, section);
    // The bolt's layer and flags are its own, whatever the template says.
    layer = kLayer;
    SetFlag(Map::kObjClickable | Map::kObjPickable, false);
    return ok;
}

void cThunder::Strike(sPoint at, int id, uint8_t strikeFlag) {
    // The lower the target, the later the hit: y 384 gives 250 ms, y 768 gives 500 ms.
    timer.period = mathRoundToInt(float(at.y) / 768.0f * 500.0f);
    timer.Start(0);
    target = at;
    targetId = id;
    flag = strikeFlag;
    sEventData e = StrikeEvent(47, id, strikeFlag);
    e.x = at.x;
    e.y = at.y;
    PostEvent(e);
    if (FxManager::cSimpleEffect *lightning = FxManager::GetEffect(FxManager::kLightning)) {
        lightning->Start(float(at.x), float(at.y));
    }
}

// One timer serves two phases. Its first expiry sets struck and rearms it for kStruckMs; the
// second posts event 48 and ends the object. A target at y 384 thus takes about 250 + 250 ms.
// Nothing here clears struck, so an object serves for one strike.
bool cThunder::Tick(int ms) {
    if (!timer.Update(ms)) {
        return IsDead();
    }
    if (struck == 0) {
        struck = 1;
        timer.period = kStruckMs;
        timer.Start(0);
        return IsDead();
    }
    sEventData e = StrikeEvent(48, targetId, flag);
    e.x = target.x;
    e.y = target.y;
    PostEvent(e);
    return true;
}

void cThunder::Draw(const sObjectDrawContext *ctx) {
    const sAnimInstance &bolt = GetAnimPlayer(0);
    CBaseSprite *sprite = bolt.sprite;
    if (ctx == nullptr || ctx->valid == 0 || sprite == nullptr) {
        return;
    }
    const int w = sprite->width;
    const int h = sprite->height;
    // At least 1, since the loop divides by it.
    const int n = bolt.FrameCount() > 0 ? bolt.FrameCount() : 1;
    const int p = grGetSpritePeriod(sprite);
    // Every frame of the bolt over the others, each with a flickering alpha,
    // from above the screen down to the target.
    for (int i = 0; i < n; ++i) {
        // Start time of frame i within the sprite's period. The 1 added in the call makes up for
        // the truncation: with 3 frames in 1000 ms, frame 1 gives 333, and 334 lies past the
        // third.
        const int t = mathTruncToInt(float(i) / float(n) * float(p));
        const uint32_t alpha = uint32_t(Random::get(32768, 1) * 200 / 32768);
        grDrawSpriteRect(kBoltState, target.x - w / 2 + ctx->offsetX, kBoltTop + ctx->offsetY, w,
                         target.y - kBoltTop, sprite, 0, 0, w, h, (alpha << 24) | 0x00FFFFFFu,
                         t + 1);
    }
}

// ---------------------------------------------------------------------------
// Meteor and lava bomb
// ---------------------------------------------------------------------------

cFlyingStrike::cFlyingStrike() {
    SetFlag(Map::kObjClickable | Map::kObjPickable, false);
}

cFlyingStrike::~cFlyingStrike() {
    KillFlight();
}

bool cFlyingStrike::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    // Distance per Tick, whatever ms is. It has to be above 0 for a meteor to come down, and at
    // least 1 for the lava bomb, which drops the fraction.
    speed = iniGetFloat(file, section, "vel", 0.0f);
    return true;
}

void cFlyingStrike::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    Map::IniWriter{file, section}.Float("vel", speed);
}

void cFlyingStrike::KillFlight() {
    // The prototype may have been reloaded since the launch: only the one
    // still in its slot is touched.
    if (flight != nullptr && flight == FxManager::GetEffect(FxManager::kMeteorFall)) {
        flight->Stop(true);
    }
}

// Reads x, y, targetId and flag, so a Launch sets those before calling it. Event 49 goes out even
// when there is no flight effect.
void cFlyingStrike::BeginFlight(sPoint targetPoint, sPoint start) {
    flight = FxManager::GetEffect(FxManager::kMeteorFall);
    if (flight != nullptr) {
        flight->Stop(true);
        flight->Start(x, y);
    }
    sEventData e = StrikeEvent(49, targetId, flag);
    e.x = targetPoint.x;
    e.y = targetPoint.y;
    e.x2 = start.x;
    e.y2 = start.y;
    PostEvent(e);
}

void cFlyingStrike::FollowFlight() {
    if (flight != nullptr) {
        flight->SetPosition(x + 20.0f, y + 20.0f);
    }
}

// A volcano bonus place listens for this event 50 and compares its id with targetId. The effect
// pointers stay set, so Animate and Draw go on serving both effects while the object exists.
void cFlyingStrike::Hit() {
    PostEvent(StrikeEvent(50, targetId, flag));
    if (flight != nullptr) {
        flight->Stop(false);
    }
    impact = FxManager::GetEffect(FxManager::kMeteorBoom);
    if (impact != nullptr) {
        impact->Start(x, y);
    }
}

void cFlyingStrike::Animate(int ms) {
    cObject::Animate(ms);
    const float seconds = float(ms) / 1000.0f;
    if (impact != nullptr) {
        impact->Update(seconds);
    }
    if (flight != nullptr) {
        flight->Update(seconds);
    }
}

void cFlyingStrike::Draw(const sObjectDrawContext *ctx) {
    cObject::Draw(ctx);
    if (flight != nullptr) {
        flight->Draw();
    }
    if (impact != nullptr) {
        impact->Draw();
    }
}

void cMeteor::Launch(sPoint at, int id, uint8_t strikeFlag) {
    // The start lies 50 above the screen's top and to the left by 0.86 of the fall height. A
    // target at (600, 450) falls 500, so the start is (170, -50) and the unit direction about
    // (0.65, 0.76).
    const sPoint start{at.x - mathTruncToInt(float(at.y + 50) * 0.86f), -50};
    SetPosition(sPointF{float(start.x), float(start.y)});
    direction = sPointF{float(at.x - start.x), float(at.y - start.y)};
    mathVecNormalize(direction);
    target = at;
    targetId = id;
    flag = strikeFlag;
    BeginFlight(at, start);
}

bool cMeteor::Tick(int) {
    if (IsHidden()) {
        return IsDead();
    }
    SetPosition(sPointF{x + direction.x * speed, y + direction.y * speed});
    // Only the height is compared. The direction points down, so the first step below the target's
    // y is the hit, at most one step past it.
    if (y <= float(target.y)) {
        FollowFlight();
        return IsDead();
    }
    Hit();
    return true;
}

// Hiding also halts Tick, so a meteor cancelled by event 10 never posts its hit.
void cMeteor::OnEvent(const sEventData *event) {
    if (event != nullptr && event->id == 10) {
        KillFlight();
        SetHidden(true);
    }
}

void cVolcanoEruption::Launch(sPoint start, sPoint at, int id, uint8_t strikeFlag) {
    const sPointF from{float(start.x), float(start.y)};
    const sPointF to{float(at.x), float(at.y)};
    curve[0] = from;
    curve[3] = to;
    SetPosition(from);
    travelled = 0;
    distance = mathTruncToInt(mathDistanceI(start, at));
    // Each control point lies straight above its end of the curve, so the bomb leaves and lands
    // vertically. From (100, 600) to (400, 200) the distance is 500 and the controls are (100,
    // 267) and (400, -50).
    curve[1] = sPointF{from.x, float(start.y + distance * -2 / 3)};
    curve[2] = sPointF{to.x, float(at.y - distance / 2)};
    targetId = id;
    flag = strikeFlag;
    BeginFlight(at, start);
}

bool cVolcanoEruption::Tick(int) {
    if (IsHidden()) {
        return IsDead();
    }
    if (distance <= 0) {
        // Start and target coincide: the bomb lands at once.
        SetPosition(curve[3]);
        Hit();
        return true;
    }
    sPointF at{0.0f, 0.0f};
    // The points go in end first while the fraction grows from 0 towards 1. Turning round only one
    // of the two would run the flight backwards.
    GetCubicBezierPoint(curve[3], curve[2], curve[1], curve[0], &at,
                        float(travelled) / float(distance));
    SetPosition(at);
    // Counted after the position is set, so the fraction stays below 1. With distance 500 and
    // speed 8 the 63rd tick brings 504 and hits from the point at 496/500. The distance is the
    // straight line, shorter than the curve itself.
    travelled += mathTruncToInt(speed);
    if (travelled < distance) {
        FollowFlight();
        return IsDead();
    }
    Hit();
    return true;
}

// ---------------------------------------------------------------------------
// The controller's entry points
// ---------------------------------------------------------------------------

void LaunchStrike(int kind, sPoint from, sPoint to, int targetId, bool fire) {
    const uint8_t flag = fire ? 1 : 0;
    if (kind == 0) {
        // CreateStrike returns null without a registry, so the registry needs no second check in
        // these branches. Only the lava bomb uses the from point.
        if (cThunder *thunder = CreateStrike<cThunder>(0)) {
            thunder->Strike(to, targetId, flag);
            Map::GetObjectManager()->AddObject(thunder);
        }
    } else if (kind == 1) {
        if (cMeteor *meteor = CreateStrike<cMeteor>(1)) {
            meteor->Launch(to, targetId, flag);
            Map::GetObjectManager()->AddObject(meteor);
        }
    } else if (cVolcanoEruption *bomb = CreateStrike<cVolcanoEruption>(2)) {
        bomb->Launch(from, to, targetId, flag);
        Map::GetObjectManager()->AddObject(bomb);
    }
}

void SpawnVolcanoEruption(sPoint from, sPoint to, int targetId, bool fire) {
    if (Map::cObjectManager *registry = Map::GetObjectManager()) {
        // The shake does not depend on the launch below making an object.
        registry->StartShake(500);
    }
    LaunchStrike(2, from, to, targetId, fire);
}

void FillWeatherHooks(Game::sLevelHooks &hooks) {
    hooks.launchStrike = LaunchStrike;
}

} // namespace Fx
