/*
 * Plays the fight with the evil shaman as a chain of events between three classes. A filled
 * crystal slot sends sparks and then event 87 with a rod's name hash; that rod plays its
 * destruction and posts event 88; the shaman counts it, answers with event 89 and is disabled
 * after the last one. Event 90 then plays his defeat. In the other direction he flares the rods
 * when he attacks or when a worker comes too near. Each class keeps its state in Tick, where
 * timers set to animation lengths decide when the next step comes.
 */
#include "game/objects/finale/evil_shaman.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/level_controllers.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"
#include "game/objects/effects/assembled_effects.h"

namespace Map {

namespace {

constexpr int kWaterKind = 1;
constexpr int kDebugPoints = 200;
constexpr uint32_t kDebugYellow = 0xFFFFFF00u;
constexpr const char *kEffectsIni = "data/fx/effects.ini";

// States that wait for an animation take their length from here, so they follow the artwork
// without constants of their own.
int AnimPeriod(cObject &object, int index) {
    return object.GetAnimPlayer(index).timer.period;
}

} // namespace

// ---------------------------------------------------------------------------
// Evil shaman
// ---------------------------------------------------------------------------

cEvilShaman::cEvilShaman() = default;

// The binary record has no field names, so the four integers must stay in the order of WriteBin,
// after the base class's part.
bool cEvilShaman::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    radius = s.ReadInt();
    attackTimeout = s.ReadInt();
    attackPeriodMin = s.ReadInt();
    attackPeriodMax = s.ReadInt();
    return true;
}

bool cEvilShaman::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    // A missing key gives 0 and not the default of 100 from the class; with radius 0 no distance
    // is small enough to make a worker ill.
    radius = iniGetInt(file, section, "radius", 0);
    attackTimeout = iniGetInt(file, section, "attackTimeout", 0);
    attackPeriodMin = iniGetInt(file, section, "attackPeriodMin", 0);
    attackPeriodMax = iniGetInt(file, section, "attackPeriodMax", 0);
    return true;
}

void cEvilShaman::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(radius);
    s.WriteInt(attackTimeout);
    s.WriteInt(attackPeriodMin);
    s.WriteInt(attackPeriodMax);
}

void cEvilShaman::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("radius", radius);
    w.Int("attackTimeout", attackTimeout);
    w.Int("attackPeriodMin", attackPeriodMin);
    w.Int("attackPeriodMax", attackPeriodMax);
}

void cEvilShaman::OnLoaded() {
    cObject::OnLoaded();
    idle.Start();
    // Only the period is set here; Tick starts this timer once the first delay of attackTimeout
    // has run out.
    attackPeriodTimer.period = Random::getPeriod(attackPeriodMin, attackPeriodMax);
    attackDelayTimer.period = attackTimeout;
    attackDelayTimer.Restart();
}

void cEvilShaman::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(88, this);
        hub->Subscribe(90, this);
    }
}

void cEvilShaman::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event->id == 88) {
        OnRodDestroyed(event->x, event->y);
    } else if (event->id == 90) {
        Defeat();
    }
}

void cEvilShaman::Animate(int ms) {
    cObject::Animate(ms);
    // Idle variants start only while he waits, so they cannot cut into the attack or the defeat
    // animation.
    idle.Step(*this, ms, state == kWaiting);
    if (state == kDefeated && IsCurrentAnimFinished(*this)) {
        GetAnimPlayer(currentAnimation).FreezeOnLastFrame();
    }
}

// Two timers follow each other while he waits: the delay starts the period timer, and the end of
// the period looks for a target. If he loses his last rod or is defeated during an attack, the
// state is no longer kAttacking and the strike does not fall.
bool cEvilShaman::Tick(int ms) {
    if (state == kWaiting) {
        if (attackDelayTimer.Update(ms)) {
            attackPeriodTimer.Restart();
        }
        if (attackPeriodTimer.Update(ms)) {
            Game::cThunderController *thunder = Game::GetThunderController();
            sPoint target{0, 0};
            bool fire = false;
            // Only the answer counts here, -1 meaning no target; the point and the fire flag are
            // dropped, and the strike itself comes when the attack animation ends.
            if (thunder != nullptr && thunder->FindTarget(&target, &fire) != -1) {
                StartAttack();
            } else {
                // With nothing to hit he asks again after 2000 ms. This overwrites the random
                // period, which is drawn anew after the next attack.
                attackPeriodTimer.period = kRetryMs;
                attackPeriodTimer.Restart();
            }
        }
    } else if (state == kAttacking && attackTimer.Update(ms)) {
        if (Game::cThunderController *thunder = Game::GetThunderController()) {
            thunder->Strike(false);
        }
        SetAnimation(0, false);
        attackPeriodTimer.period = Random::getPeriod(attackPeriodMin, attackPeriodMax);
        attackPeriodTimer.Restart();
        state = kWaiting;
    }
    CheckWorkersNear();
    return cSubjectObject::Tick(ms);
}

void cEvilShaman::StartAttack() {
    ActivateRods(true);
    SetAnimation(2, false);
    attackTimer.period = AnimPeriod(*this, 2);
    attackTimer.Restart();
    state = kAttacking;
}

// Used for both an attack and a worker falling ill; only the attack passes true, which lets the
// rods start their place effect when the flare ends. The sound plays in both cases.
void cEvilShaman::ActivateRods(bool withEffect) {
    sObjectQuery query("cEvilRod", nullptr);
    while (cObject *object = query.Next()) {
        if (auto *rod = dynamic_cast<cEvilRod *>(object)) {
            rod->Activate(withEffect);
        }
    }
    PlayFinaleSound("EvilShamanStartAttack", x);
}

// Looks only at the first worker of his own operation, and only while it is in the calling state;
// passers-by are not affected.
void cEvilShaman::CheckWorkersNear() {
    if ((state != kWaiting && state != kAttacking) || operation.state != kOpCalling ||
        operation.workers.Count() == 0 || Game::GetWorkersController() == nullptr) {
        return;
    }
    cPerson *worker = FindPerson(operation.workers[0]);
    if (worker == nullptr) {
        return;
    }
    // The limit itself is outside: with radius 100 a worker at distance 99 falls ill and one at
    // 100 does not.
    if (mathDistanceI(worker->GetPositionInt(), GetPositionInt()) < float(radius)) {
        // The worker's event 97 cancels this operation.
        worker->MakeIll();
        ActivateRods(false);
    }
}

// Does not check which rod fell, so each event 88 counts as one. From 4, the first three calls
// send event 89 with value0 = 0, and the fourth disables him and sends 1.
void cEvilShaman::OnRodDestroyed(int rodX, int rodY) {
    rodsLeft -= 1;
    if (rodsLeft <= 0) {
        SetDisabled(true);
        state = kRodsGone;
    }
    sEventData e(89);
    e.x = rodX;
    e.y = rodY;
    // Read from the state, so the change to kRodsGone above must come before the event is filled.
    e.value0 = state == kRodsGone ? 1 : 0;
    if (g_eventDispatcher != nullptr) {
        g_eventDispatcher->SendEvent(&e);
    }
}

// Works from whatever state he is in; kDefeated then stops the attack timers in Tick and lets
// Animate hold the last frame.
void cEvilShaman::Defeat() {
    SetAnimation(3, false);
    PlayFinaleSound("EvilShamanDefeated", x);
    state = kDefeated;
}

// This operation is what brings a worker near him: CheckWorkersNear reads its worker list. A
// second one is refused until the first has returned to idle.
int cEvilShaman::OnStartOperation(bool) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    operation.SetKinds(kActMove, kActStay, kActMove);
    StartOperation(1);
    return kStartAccept;
}

void cEvilShaman::DrawDebug(const sObjectDrawContext *ctx) {
    cSubjectObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || (debugFlags & kObjDebugBound) == 0) {
        return;
    }
    for (int i = 0; i < kDebugPoints; ++i) {
        // A hundred steps make one lap of about 6.28 radians, so the 200 points go round twice.
        const float a = float(i) / 100.0f * 2.0f * 3.14f;
        const float px = x + float(radius) * std::cos(a) + float(ctx->offsetX);
        const float py = y + float(radius) * std::sin(a) + float(ctx->offsetY);
        grFillRect(px, py, px + 4.0f, py + 4.0f, kDebugYellow);
    }
}

// ---------------------------------------------------------------------------
// Evil rod
// ---------------------------------------------------------------------------

cEvilRod::~cEvilRod() {
    delete effect;
}

void cEvilRod::OnLoaded() {
    cObject::OnLoaded();
    idle.Start();
    if (effect == nullptr) {
        effect = CreatePlaceEffect("EvilShamanAttack");
    }
}

void cEvilRod::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(87, this);
    }
}

void cEvilRod::OnEvent(const sEventData *event) {
    Game::cObserver::OnEvent(event);
    // All rods receive event 87; the name hash picks the one that the slot was bound to.
    if (event->id == 87 && event->tag == nameHash) {
        Destroy();
    }
}

void cEvilRod::Animate(int ms) {
    cObject::Animate(ms);
    idle.Step(*this, ms, state == kIdle);
}

// A flare ends in the idle state, a destruction in event 88 and the rod's removal. The effect is
// updated in every state, because it starts only when the flare is already over.
bool cEvilRod::Tick(int ms) {
    if (state == kFlaring && actionTimer.Update(ms)) {
        SetAnimation(0, false);
        if (effect != nullptr && effectOnEnd) {
            const sPoint at = GetPositionInt();
            effect->Start(sPointF{float(at.x), float(at.y)});
        }
        state = kIdle;
    } else if (state == kDestroyed && actionTimer.Update(ms)) {
        sEventData e(88);
        const sPoint at = GetPositionInt();
        e.x = at.x;
        e.y = at.y;
        // The position goes into the event before Kill, as the shaman passes it on in event 89.
        PostEvent(e);
        Kill();
    }
    if (effect != nullptr) {
        effect->Update(float(ms) / 1000.0f);
    }
    objectTimer.Update(ms);
    return false;
}

void cEvilRod::Draw(const sObjectDrawContext *ctx) {
    cObject::Draw(ctx);
    if (effect != nullptr) {
        effect->Draw(ctx);
    }
}

void cEvilRod::Activate(bool withEffect) {
    // A rod being destroyed must not flare: the shared actionTimer would restart and the state
    // would change, so event 88 would not be posted and the shaman would keep counting that rod. A
    // rod already flaring starts over with the new withEffect.
    if (state != kIdle && state != kFlaring) {
        return;
    }
    SetAnimation(1, false);
    // The flare covers animations 1 and 2 together: 600 ms and 400 ms would keep the rod in
    // kFlaring for 1000 ms.
    actionTimer.period = AnimPeriod(*this, 1) + AnimPeriod(*this, 2);
    actionTimer.Restart();
    effectOnEnd = withEffect;
    state = kFlaring;
}

// Takes over actionTimer, so a flare under way is dropped together with its closing effect.
void cEvilRod::Destroy() {
    SetAnimation(3, false);
    actionTimer.period = AnimPeriod(*this, 3);
    actionTimer.Restart();
    PlayFinaleSound("EvilRodDestroyed", x);
    state = kDestroyed;
}

// ---------------------------------------------------------------------------
// Crystal slot
// ---------------------------------------------------------------------------

cCrystalSlot::~cCrystalSlot() {
    delete sparks;
}

bool cCrystalSlot::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // The rod is stored by name, not by id; it is looked up only when the sparks are launched.
    rod.FromText(s.ReadString());
    return true;
}

bool cCrystalSlot::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    rod.FromText(iniGetString(file, section, "rod", ""));
    return true;
}

void cCrystalSlot::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteString(rod.c_str());
}

void cCrystalSlot::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    IniWriter{file, section}.Text("rod", rod.c_str());
}

void cCrystalSlot::OnLoaded() {
    cObject::OnLoaded();
    idle.Start();
    if (sparks == nullptr) {
        sparks = new FxManager::cTaskEffect();
        sparks->Load(kEffectsIni, "CrystalSlot");
    }
}

void cCrystalSlot::Animate(int ms) {
    cObject::Animate(ms);
    idle.Step(*this, ms, state == kWaiting);
    // Keeps the filled slot on its lit last frame while the state is kActivating.
    if (state == kActivating && IsCurrentAnimFinished(*this)) {
        GetAnimPlayer(currentAnimation).FreezeOnLastFrame();
    }
}

// Answers two questions: with a cost to fill it writes the price, without one it only tells
// whether the price can be paid.
bool cCrystalSlot::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (cost != nullptr) {
        return FillOperationCost(1, *cost, true);
    }
    return CanPayOperation(1);
}

int cCrystalSlot::OnStartOperation(bool) {
    // Checks the payment again at the start and does not rely on what the offer said earlier.
    if (operation.state != kOpIdle || !CanPayOperation(1)) {
        return kStartRefuse;
    }
    // The price decides how the worker walks here: a cost of 3 of the water kind gives the walk
    // with water, a cost of 0 the walk with a bag.
    const bool water = GetOperationCost(params, 1, kWaterKind) > 0;
    operation.SetKinds(water ? kActMoveWithWater : kActMoveWithBag, kActGather, kActMove);
    StartOperation(1);
    return kStartAccept;
}

bool cCrystalSlot::OnOperationComplete() {
    SetDisabled(true);
    SetAnimation(2, false);
    activationTimer.period = AnimPeriod(*this, 2);
    activationTimer.Restart();
    PlayFinaleSound("CrystalSlotActivated", x);
    state = kActivating;
    return true;
}

// The steps run in order: the activation animation ends, the sparks fly, they land, hitTimer
// counts 3000 ms and event 87 goes out. The state only moves forward, so a slot goes through this
// once per filling.
bool cCrystalSlot::Tick(int ms) {
    if (state == kActivating && activationTimer.Update(ms)) {
        cObjectManager *registry = GetObjectManager();
        const cObject *target = registry != nullptr ? registry->FindByName(rod.c_str()) : nullptr;
        if (target != nullptr && sparks != nullptr) {
            sparks->Launch(GetPositionInt(), target->GetPositionInt());
        }
        // Moves on even when the rod was not found and no sparks were launched, so the later steps
        // do not depend on the lookup.
        state = kSparksFlying;
    }
    // A missing effect counts as landed, which keeps the chain from stopping here. The effect is
    // updated in each tick, but its result matters only in kSparksFlying.
    const bool landed = sparks == nullptr || sparks->Update(float(ms) / 1000.0f) == 1;
    if (landed && state == kSparksFlying) {
        hitTimer.period = kHitDelayMs;
        hitTimer.Restart();
        state = kHit;
    }
    if (hitTimer.Update(ms)) {
        sEventData e(87);
        const sPoint at = GetPositionInt();
        // Must be built with the same hash as the rod's nameHash, since the rod compares the two
        // to know that it is meant.
        e.tag = FinaleNameHash(rod.c_str());
        e.x = at.x;
        e.y = at.y;
        if (g_eventDispatcher != nullptr) {
            g_eventDispatcher->SendEvent(&e);
        }
        if (sparks != nullptr) {
            sparks->StopAll();
        }
    }
    return cSubjectObject::Tick(ms);
}

void cCrystalSlot::Draw(const sObjectDrawContext *ctx) {
    cSubjectObject::Draw(ctx);
    if (sparks != nullptr) {
        sparks->Draw();
    }
}

} // namespace Map
