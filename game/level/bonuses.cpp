/*
 * Runs bonuses from creation to removal. The spawn helpers create a section's objects, register
 * them and call OnLoaded; after that Tick drives them. cBonus::Tick notices the finished worker
 * operation, posts the event for what was collected, and then either fades a score bonus out or
 * calls the virtual Disappear. A chest overrides Disappear to start its opening sequence instead
 * of dying at once, and steps that sequence before it runs the base Tick.
 */
#include "game/level/bonuses.h"

#include <cmath>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/animation_manager.h"
#include "game/core/event_hub.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/level_seams.h"
#include "game/level/object_events.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

const char *const kDiamondSections[] = {"Diamond1",     "Diamond2",      "Diamond3",
                                        "Diamond4",     "DiamondSmall2", "DiamondSmall3",
                                        "DiamondSmall4"};

// The period is set first, so that the restart works with the new length.
void StartTimer(sTimer &timer, int period) {
    timer.period = period;
    timer.Restart();
}

// Event 113: a score bonus or a chest's diamond collected.
void PostScoreEvent(const cObject &object, int score) {
    sEventData e(113);
    e.objectId = object.id;
    e.typeHash = object.typeHash;
    e.x = mathTruncToInt(object.x);
    e.y = mathTruncToInt(object.y);
    e.value0 = score;
    PostEvent(e);
}

// The object owns the effect in this slot, so the old one is deleted before the new one takes its
// place.
void ReplacePlaceEffect(cSubjectObject &object, const char *name) {
    delete object.placeEffect0;
    object.placeEffect0 = CreatePlaceEffect(name);
}

} // namespace

// ---------------------------------------------------------------------------
// cBonus
// ---------------------------------------------------------------------------

cBonus::cBonus() {
    flags |= kObjClickable;
    InitObjectSoundSlots(bonusSounds);
}

void cBonus::ReadSoundScript(const char *section) {
    // A null section becomes an empty key. The key is kept because both writers store it again.
    soundKey.FromText(section != nullptr ? section : "");
    LoadObjectSoundScript(soundKey.c_str(), bonusSounds, kSubjectSoundsIni);
}

bool cBonus::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    ReadResourceAmountBin(resource, stream);
    lifeTime = stream.ReadInt();
    // Sets the length here; OnLoaded restarts the timer if the life time is positive.
    lifeTimer.period = lifeTime;
    score = stream.ReadInt();
    isSmoothAppear = stream.ReadInt() != 0;
    ReadSoundScript(stream.ReadString());
    return !stream.HasFailed();
}

bool cBonus::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadResourceAmountIni(resource, file, section);
    lifeTime = iniGetInt(file, section, "lifeTime", 0);
    lifeTimer.period = lifeTime;
    score = iniGetInt(file, section, "score", 0);
    isSmoothAppear = iniGetInt(file, section, "isSmoothAppear", 0) != 0;
    ReadSoundScript(iniGetString(file, section, "soundKey", ""));
    return true;
}

void cBonus::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    WriteResourceAmountBin(resource, stream);
    stream.WriteInt(lifeTime);
    stream.WriteInt(score);
    stream.WriteInt(isSmoothAppear ? 1 : 0);
    stream.WriteString(soundKey.c_str());
}

void cBonus::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    if (resource.kind != kResourceNone) {
        WriteResourceAmountIni(resource, file, section);
    }
    const IniWriter w{file, section};
    w.Int("lifeTime", lifeTime);
    w.Int("score", score);
    w.Int("isSmoothAppear", isSmoothAppear ? 1 : 0);
    w.Text("soundKey", soundKey.c_str());
}

void cBonus::OnLoaded() {
    // Turns the stored parent tag into the parent's id. A tag equal to the bonus's own name hash
    // is skipped, so it does not become its own parent; parentId is left as it was when no object
    // matches.
    if (parentTag != 0 && parentTag != nameHash) {
        if (const cObjectManager *registry = GetObjectManager()) {
            if (const cObject *parent = registry->FindByNameHash(parentTag)) {
                parentId = parent->id;
            }
        }
    }
    ReplacePlaceEffect(*this, "bonusAppear");
    if (lifeTime > 0) {
        lifeTimer.Restart();
    }
    if (score > 0) {
        // Score bonuses pulse out of step, within about a tenth of their period.
        sAnimInstance &slot = GetAnimPlayer(currentAnimation);
        // With p = 1000, a is 200 and b is 100, so a draw from 0 to 32767 gives a period from 900
        // to 1099. The second draw picks a start offset below that period. The 64-bit products
        // keep long periods from overflowing.
        const int p = slot.timer.period;
        const int a = mathRoundToInt(float(p) * 0.2f);
        const int b = mathRoundToInt(float(p) * 0.1f);
        const int r = Random::get(32768);
        const int period = p + int(int64_t(r) * a / 32768) - b;
        slot.SetSpriteTimed(period);
        const int r2 = Random::get(32768);
        slot.Start(int(int64_t(period) * r2 / 32768));
    }
    if (isSmoothAppear) {
        fadeIn.Set(3000, 0.0f, 255.0f);
        fadeIn.Restart();
    }
}

// A bonus without a resource passes without a look at the store. For a resource, a missing store
// counts the same as a disabled kind.
bool cBonus::IsKindUsable() const {
    if (resource.kind == kResourceNone) {
        return true;
    }
    sResourceStore *store = GetPlayerStore();
    return store != nullptr && store->Enabled(resource.kind) != 0;
}

int cBonus::GetOperationState() {
    return IsKindUsable() ? cSubjectObject::GetOperationState() : 3;
}

bool cBonus::IsOperationAllowed() {
    return IsKindUsable();
}

void cBonus::OnOperationNotAllowed() {
    sEventData e(124);
    e.resourceKind = resource.kind;
    PostEvent(e);
}

// The order of the tests decides the answer: a busy bonus refuses whoever asks, a call that is not
// the player's is ignored before any cost is looked at, and a disabled kind or a price that cannot
// be paid refuses.
int cBonus::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!IsKindUsable() || !CanPayOperation(1)) {
        return kStartRefuse;
    }
    // The third kind depends on what is carried away: the collect kind of the resource, or 2 when
    // there is none.
    const int leave = resource.kind == kResourceNone ? 2 : GetCollectKind(resource.kind);
    operation.SetKinds(2, personVisibleState, leave);
    StartOperation(1);
    return kStartAccept;
}

bool cBonus::StartOperation(int operationType) {
    StartObjectSound(1, bonusSounds, mathTruncToInt(x), 0);
    return cSubjectObject::StartOperation(operationType);
}

void cBonus::RequestWorkers() {
    cSubjectObject::RequestWorkers();
    // Holds the life time while workers are called, so the bonus does not run out before they
    // reach it.
    lifeTimer.flags |= sTimer::kPaused;
}

void cBonus::CancelOperation() {
    cSubjectObject::CancelOperation();
    // Resumes the life time that RequestWorkers paused. A vanishing bonus is left alone because
    // the same timer then measures its fade.
    if (!isVanishing && lifeTime > 0) {
        lifeTimer.flags &= ~sTimer::kPaused;
    }
}

bool cBonus::OnWorkerArrived(int workerId) {
    // The base class decides whether the arrival counts; if it does not, neither cargo nor sound
    // is started.
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    if (resource.kind != kResourceNone) {
        operation.SetWorkersCargo(resource.kind, resource.amount);
    }
    StartObjectSound(0, bonusSounds, mathTruncToInt(x), operation.duration);
    return true;
}

// Either pointer may be null when the caller wants one side. The result tells whether the cost can
// be paid, whichever parts were asked for.
bool cBonus::GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) {
    if (gain != nullptr && resource.kind != kResourceNone) {
        (*gain)[resource.kind] = resource.amount;
    }
    if (cost != nullptr) {
        FillOperationCost(1, *cost, clickInfoShown);
    }
    return CanPayOperation(1);
}

const char *cBonus::GetHint() {
    const char *base = cSubjectObject::GetHint();
    if (base != nullptr && base[0] != 0) {
        return "";
    }
    if (clickInfoShown && !IsKindUsable()) {
        return "#OBJECT_HINT_CANT_HARVERST";
    }
    if (operation.state == kOpWorking) {
        return "#OBJECT_HINT_HARVEST";
    }
    return "";
}

void cBonus::HideChildrenOnce() {
    if (!m_childrenHiddenOnce) {
        HideChildren();
        m_childrenHiddenOnce = true;
    }
}

bool cBonus::Disappear() {
    Kill();
    return true;
}

bool cBonus::Tick(int ms) {
    // The worker drops what it carried on arriving, after the arrival gave
    // it the heap: the cargo is given again while the workers work, so they
    // leave with it.
    if (resource.kind != kResourceNone &&
        (operation.state == kOpStarted || operation.state == kOpWorking)) {
        operation.SetWorkersCargo(resource.kind, resource.amount);
    }
    cSubjectObject::Tick(ms);
    UpdateObjectSoundScript(bonusSounds, ms);
    // The finished operation is taken once: a vanishing or opening bonus has
    // already posted its event.
    if (operation.state == kOpFinished && !m_collected && !IsDead()) {
        m_collected = true;
        // One event is posted per collection. A resource comes first, even if a score is set too;
        // the score event follows for bonuses without a resource, and event 118 covers those with
        // neither.
        if (resource.kind != kResourceNone) {
            sEventData e = MakeObjectEvent(112, *this);
            e.resourceKind = resource.kind;
            e.amount = resource.amount;
            PostEvent(e);
        } else if (score > 0) {
            PostScoreEvent(*this, score);
        } else {
            sEventData e = MakeObjectEvent(118, *this);
            e.objectId = -1;
            e.value0 = pickValue ? 1 : 0;
            PostEvent(e);
        }
        // Without a score the bonus goes through Disappear, which a chest overrides. With a score
        // it stays for another second, fading, and the expired lifeTimer below kills it.
        if (score < 1) {
            Disappear();
        } else {
            isVanishing = true;
            HideChildrenOnce();
            ReplacePlaceEffect(*this, "bonusDisappear");
            PlaceEffect(0);
            // Drops the pause RequestWorkers left on this timer, and any other flag, before the
            // timer is reused for the fade.
            lifeTimer.flags = 0;
            StartTimer(lifeTimer, 1000);
        }
    }
    if (lifeTimer.Update(ms)) {
        Kill();
    }
    fadeIn.Update(ms);
    return IsDead();
}

void cBonus::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    // Works on a copy, so the changed alpha does not leak into the caller's context and the
    // objects drawn after this one.
    sObjectDrawContext faded = *ctx;
    if (isVanishing) {
        // Vanishing takes priority over the fade-in. A quarter of the way through, the alpha is
        // 0.75 * 255, rounded to 191; a zero period gives 0.
        faded.alpha =
            lifeTimer.period != 0 ? mathRoundToInt((1.0f - lifeTimer.GetFraction()) * 255.0f) : 0;
    } else if (isSmoothAppear && !fadeIn.timer.IsStopped()) {
        faded.alpha = mathRoundToInt(fadeIn.current);
    }
    cSubjectObject::Draw(&faded);
}

// ---------------------------------------------------------------------------
// cBonusChest
// ---------------------------------------------------------------------------

void cBonusChest::OnLoaded() {
    cBonus::OnLoaded();
    // Read after the base OnLoaded, which may change the period of the current animation. State 0
    // lasts as long as animation 0.
    StartTimer(chestTimer, GetAnimPlayer(0).timer.period);
    HideChildrenOnce();
}

// Called from cBonus::Tick when a chest without a score of its own has been collected. It does not
// kill the chest: state 2 plays animation 2, and Kill follows at the end of state 3.
bool cBonusChest::Disappear() {
    SetAnimation(2, false);
    HideChildrenOnce();
    StartTimer(chestTimer, GetAnimPlayer(2).timer.period);
    // Animation 2 has to last at least this long, because state 3 no longer updates the delay and
    // no diamond would be picked.
    StartTimer(diamondDelay, 300);
    chestState = 2;
    return true;
}

void cBonusChest::PickDiamond() {
    const int r = Random::get(32768);
    // Scales the draw to an index from 0 to 6: 10000 * 7 / 32768 is 2, which picks "Diamond3". The
    // 7 has to match the length of the table.
    const char *section = kDiamondSections[int64_t(r) * 7 / 32768];
    const char *anim = iniGetString(kBonusesIni, section, "anim0", "");
    diamond.Release();
    diamond = sAnimInstance();
    // Stays 0 when the animation is not found, so such a chest shows no diamond and posts a score
    // of 0.
    diamondScore = 0;
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    if (sAnimInstance *def = anims.Get(anim)) {
        diamond.Assign(*def);
        diamond.Start(0);
        diamondScore = iniGetInt(kBonusesIni, section, "score", 0);
    }
    diamondAlpha.Set(500, 0.0f, 255.0f);
    diamondAlpha.Restart();
    // The diamond rises through the rest of the opening and the 500 ms of state 3, so it reaches
    // its full height of 30 as the chest goes. With a period of 1000 and a value of 300, the rise
    // takes 1200 ms.
    const int remaining = chestTimer.period - chestTimer.value;
    rise.Set(remaining + 500, 0.0f, 30.0f);
    rise.Restart();
}

bool cBonusChest::Tick(int ms) {
    switch (chestState) {
    case 0:
        if (chestTimer.Update(ms)) {
            SetAnimation(1, false);
            // Clears the flag set in OnLoaded; without this, the HideChildrenOnce call in
            // Disappear would do nothing.
            ClearChildrenHidden();
            chestState = 1;
        }
        break;
    case 2:
        if (diamondDelay.Update(ms)) {
            PickDiamond();
        }
        if (chestTimer.Update(ms)) {
            StartTimer(chestTimer, 500);
            chestState = 3;
        }
        break;
    case 3:
        if (chestTimer.Update(ms)) {
            // The score is posted when the diamond has finished rising, not when the workers
            // finish. The base Tick below then reports the chest as dead in the same call.
            PostScoreEvent(*this, diamondScore);
            Kill();
        }
        break;
    default:
        break;
    }
    diamondAlpha.Update(ms);
    rise.Update(ms);
    return cBonus::Tick(ms);
}

void cBonusChest::Animate(int ms) {
    diamond.Update(ms);
    cBonus::Animate(ms);
}

void cBonusChest::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // In state 3 the chest is no longer drawn and the diamond is left alone on the screen.
    if (chestState != 3) {
        cBonus::Draw(ctx);
    }
    if (diamond.sprite != nullptr) {
        const sPoint offset = GetAnimOffset(currentAnimation);
        const sPoint at{mathRoundToInt(x) + ctx->offsetX + offset.x,
                        mathRoundToInt(y) + ctx->offsetY + offset.y - mathRoundToInt(rise.current)};
        diamond.DrawScaledAlpha(at, mathRoundToInt(diamondAlpha.current), 1.0f, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// Spawning
// ---------------------------------------------------------------------------

cBonus *TakeSpawnedBonus(gArray<cObject *> &list, const char *section) {
    // An empty list returns null without a log entry. On success the list is left untouched, since
    // AddSpawnedBonus still needs the other objects in it.
    if (list.Empty()) {
        return nullptr;
    }
    auto *bonus = dynamic_cast<cBonus *>(list[0]);
    if (bonus == nullptr) {
        errLog("Bonus: section \"%s\" of \"%s\" makes no bonus; nothing is placed\n", section,
               kBonusesIni);
        if (cObjectFactory *factory = GetObjectFactory()) {
            for (cObject *object : list) {
                factory->DestroyObject(object);
            }
        }
        // The destroyed objects must not stay in the caller's list as dangling pointers.
        list.Clear();
    }
    return bonus;
}

int32_t AddSpawnedBonus(cBonus *bonus, gArray<cObject *> &list) {
    // The manager is not tested here; callers make sure that it exists before they create objects.
    cObjectManager *registry = GetObjectManager();
    registry->AddObject(bonus);
    // The bonus is entry 0 of the list and is already registered, so the loop starts at 1.
    for (int i = 1; i < list.Count(); ++i) {
        registry->AddObject(list[i]);
    }
    // Runs after the whole list is registered, so that OnLoaded can find a parent created in the
    // same batch. It also has to come before PlaceEffect, because it creates the "bonusAppear"
    // effect.
    for (cObject *object : list) {
        object->OnLoaded();
    }
    bonus->PlaceEffect(0);
    return bonus->id;
}

int32_t SpawnBonus(sPoint point, const char *section, cObject *source, int lifeTimeMs) {
    if (section == nullptr || section[0] == 0) {
        return -1;
    }
    cObjectFactory *factory = GetObjectFactory();
    if (GetObjectManager() == nullptr || factory == nullptr) {
        return 0;
    }
    gArray<cObject *> list;
    factory->CreateFromIni(kBonusesIni, section, list, -1, point);
    cBonus *bonus = TakeSpawnedBonus(list, section);
    if (bonus == nullptr) {
        return 0;
    }
    bonus->SetPositionInt(point);
    // The caller's time replaces the period read from the section. A count-down timer keeps its
    // remaining time in value, so that has to change with it.
    bonus->lifeTimer.period = lifeTimeMs;
    if (bonus->lifeTimer.flags & sTimer::kCountDown) {
        bonus->lifeTimer.value = lifeTimeMs;
    }
    if (source != nullptr) {
        CopySupportPoints(bonus, source);
        bonus->CopyFogArea(*source);
    }
    return AddSpawnedBonus(bonus, list);
}

} // namespace Map
