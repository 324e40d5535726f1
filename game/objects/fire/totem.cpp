/*
 * Runs a totem from broken through repairing to repaired, and lets the walking fire read and set
 * each totem's fire level by id. A repair starts either from the workers' paid operation or from
 * the last awaited event 60, and both ways meet in RepairTotem, which starts the fade. Tick then
 * watches that fade: partway up it opens the fog and lights the fire, at the end it registers the
 * totem with the walking fire. Draw reads the same state and fade value to blend the repaired
 * picture in. OnLoaded has to run first, since it creates the effect that the fire level methods
 * work on.
 */
#include "game/objects/fire/totem.h"

#include "engine/data/ini_file.h"
#include "engine/gfx/sprite_base.h"
#include "engine/util/math.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/effect_links.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/screen_effects.h"
#include "game/objects/fire/fire_common.h"

namespace Map {

using namespace fireparts;

namespace {

constexpr int kRepairType = 2; // "Person_Repair_Time"
constexpr int kFogOpenValue = 100;
constexpr int kFogRevealMs = 850;
constexpr int kFogRevealValue = 50;

// The totem's own copy of "totemFire", run as its place effect 0.
class cTotemFireEffect : public cPlaceEffect {
public:
    explicit cTotemFireEffect(FxManager::cSimpleEffect *effect) : m_effect(effect) {}
    // The wrapper owns the clone it was given, so copying is deleted below; two wrappers around
    // one pointer would delete it twice.
    ~cTotemFireEffect() override { delete m_effect; }
    cTotemFireEffect(const cTotemFireEffect &) = delete;
    cTotemFireEffect &operator=(const cTotemFireEffect &) = delete;
    void Start(sPointF point) override { m_effect->Start(point.x, point.y); }
    void Update(float seconds) override { m_effect->Update(seconds); }
    void Draw(const sObjectDrawContext *) override { m_effect->Draw(); }
    FxManager::cSimpleEffect *Effect() const { return m_effect; }

private:
    FxManager::cSimpleEffect *m_effect;
};

// Each totem gets its own clone, because a shared prototype would give all totems one fire level.
// Returns null when the prototype is missing or cannot be cloned, and FireEffect passes that null
// on to its callers.
cPlaceEffect *MakeTotemFire() {
    const FxManager::cSimpleEffect *prototype = FxManager::GetEffect(FxManager::kTotemFire);
    FxManager::cSimpleEffect *copy = prototype != nullptr ? prototype->Clone() : nullptr;
    return copy != nullptr ? new cTotemFireEffect(copy) : nullptr;
}

// The running level's totems by id, for the walking fire.
class cLevelTotems : public FxManager::cTotemDirectory {
public:
    // False means that no totem has this id, and *level is then left untouched. A caller that only
    // wants to know whether the totem exists may pass null for level.
    bool GetFireLevel(int id, int *level) const override {
        const cTotem *totem = Find(id);
        if (totem == nullptr) {
            return false;
        }
        if (level != nullptr) {
            *level = totem->GetFireLevel();
        }
        return true;
    }
    void SetFireLevel(int id, int level) override {
        if (cTotem *totem = Find(id)) {
            totem->SetFireLevel(level);
        }
    }

private:
    // The cast turns an id that belongs to another kind of object into null, so callers handle a
    // wrong id and an unknown id alike.
    static cTotem *Find(int id) {
        const cObjectManager *registry = GetObjectManager();
        return registry != nullptr ? dynamic_cast<cTotem *>(registry->FindById(id)) : nullptr;
    }
};

// Holds no data of its own: every call looks the totem up again in the current object manager, so
// one instance serves level after level.
cLevelTotems g_levelTotems;

} // namespace

void InstallTotemDirectory() {
    FxManager::SetTotemDirectory(&g_levelTotems);
}

cTotem::cTotem() {
    // The fade must not run before RepairTotem starts it.
    fade.timer.flags = sTimer::kStopped;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

bool cTotem::ReadBin(cBinaryStream &s) {
    // The fields follow the base record in the order WriteBin puts them: flipX as an int, then
    // wells and isRoad as one byte each. Changing one side alone breaks the reading of all that
    // follows.
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    SetFlipX(s.ReadInt() != 0);
    wells = static_cast<int8_t>(s.ReadByte());
    isRoad = s.ReadByte() != 0;
    return true;
}

bool cTotem::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    SetFlipX(iniGetInt(file, section, "flipX", 0) != 0);
    // Narrowed to a signed byte as in ReadBin, so both formats yield the same range, -128 to 127.
    wells = static_cast<int8_t>(iniGetInt(file, section, "wells", 0));
    isRoad = iniGetInt(file, section, "isRoad", 0) != 0;
    return true;
}

void cTotem::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(isFlipX ? 1 : 0);
    s.WriteByte(static_cast<uint8_t>(wells));
    s.WriteByte(isRoad ? 1 : 0);
}

void cTotem::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("flipX", isFlipX ? 1 : 0);
    w.Int("wells", wells);
    w.Int("isRoad", isRoad ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The fire
// ---------------------------------------------------------------------------

FxManager::cTotemFire *cTotem::FireEffect() const {
    // Both casts can fail: the slot may be empty or hold another kind of place effect, and the
    // clone may not be a cTotemFire. Callers must expect null.
    const auto *place = dynamic_cast<const cTotemFireEffect *>(placeEffect0);
    return place != nullptr ? dynamic_cast<FxManager::cTotemFire *>(place->Effect()) : nullptr;
}

int cTotem::GetFireLevel() const {
    const FxManager::cTotemFire *fire = FireEffect();
    // A road totem that is no longer broken reports full fire, 5, whatever its effect holds, and
    // so does a totem without an effect. Otherwise the effect's current level is the answer.
    if (fire == nullptr || (isRoad && state != kBroken)) {
        return kFullFire;
    }
    return fire->GetCurrent();
}

void cTotem::SetFireLevel(int level) {
    FxManager::cTotemFire *fire = FireEffect();
    if (fire == nullptr) {
        return;
    }
    fire->SetCurrent(level);
    if (isRoad) {
        fire->Stop(false);
    }
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

void cTotem::OnLoaded() {
    cObject::OnLoaded();
    effectOffsetX = float(isFlipX ? -kFireOffsetX : kFireOffsetX);
    // Frees the effect of an earlier load before the slot is overwritten, so that loading twice
    // does not leak it.
    delete placeEffect0;
    placeEffect0 = MakeTotemFire();
    if (!isRoad) {
        PlaceEffect(0);
    }
    LoadObjectSoundScript("Totem", soundScript, kSubjectSoundsIni);
}

void cTotem::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event->id == 60 && event->tag == nameHash) {
        // Counts only reports tagged with this totem's own name. The test is for equality, so the
        // repair starts once, on the exact report: with wells = 2 the second event starts it and a
        // third does nothing. With wells = 0 the first report already makes the count 1, so only
        // workers can start the repair.
        wellsReported += 1;
        if (wellsReported == wells) {
            RepairTotem();
        }
    }
}

void cTotem::RepairTotem() {
    SetDisabled(true);
    SetAnimation(1, false);
    // The fade climbs 0.17 per millisecond, and 0.17 * 1500 ms = 255, so step, duration and end
    // value must be changed together.
    fade.Set(kFadeMs, 0.0f, 255.0f);
    fade.step = kFadeStep;
    RestartOnce(fade.timer, kFadeMs);
    fade.current = fade.from;
    state = kRepairing;
    sEventData e(16);
    e.tag = nameHash;
    e.typeHash = typeHash;
    e.subTypeHash = subTypeHash;
    const sPoint at = GetPositionInt();
    e.x = at.x;
    e.y = at.y;
    PostEvent(e);
}

// Keeps the animation and the flame moving without calling Tick, so the fade and the repair state
// stand still here.
void cTotem::UpdateLevelOver(int ms) {
    Animate(ms);
    if (placeEffect0 != nullptr) {
        placeEffect0->Update(float(ms) / 1000.0f);
    }
}

bool cTotem::Tick(int ms) {
    const bool faded = fade.Update(ms);
    // At 0.17 per millisecond the fade passes 100 after about 588 ms. fogOpened keeps the fog,
    // event 28 and the first fire level from being repeated on the later ticks of the same fade.
    if (state == kRepairing && !fogOpened && fade.current > float(kFogOpenValue)) {
        fogOpened = true;
        OpenFogArea(kFogRevealMs, kFogRevealValue, true);
        sEventData e = EventAtObject(*this, 28);
        e.value0 = kFogOpenValue;
        e.value1 = kFogRevealMs;
        e.value2 = kFogRevealValue;
        PostEvent(e);
        SetFireLevel(1);
    } else if (state == kRepairing && faded) {
        PostEvent(EventAtObject(*this, 31));
        state = kRepaired;
        if (FxManager::cTotemWalkingFire *walking = FxManager::GetTotemWalkingFire()) {
            // Registration waits for the end of the fade, so the walking fire learns of a totem
            // only once its state is kRepaired.
            walking->Register(id, x, y, effectOffsetX, effectOffsetY);
        }
    }
    return cSubjectObject::Tick(ms);
}

// Draws one animation slot with the totem's current flip. A negative alpha selects the normal base
// drawing; 0 or more draws the slot directly through a copy of the context, so the caller's alpha
// is not changed. It leaves currentAnimation on the drawn slot, which Draw puts right afterwards.
void cTotem::DrawPlayer(int slot, const sObjectDrawContext *ctx, int alpha) {
    sAnimInstance &player = GetAnimPlayer(slot);
    player.flags =
        isFlipX ? uint8_t(player.flags | kAnimFlipX) : uint8_t(player.flags & ~kAnimFlipX);
    currentAnimation = slot;
    if (alpha < 0) {
        cSubjectObject::Draw(ctx);
        return;
    }
    sObjectDrawContext faded = *ctx;
    faded.alpha = alpha;
    DrawAnimPlayer(player, &faded, GetAnimOffset(slot));
}

void cTotem::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    // The base picture is slot 0 while broken and slot 1 afterwards. Slot 2 goes on top of it, at
    // the fade's alpha during the repair (a fade of 102.0 gives alpha 102) and at 255 once
    // repaired.
    DrawPlayer(state == kBroken ? 0 : 1, ctx, -1);
    if (state == kRepairing) {
        DrawPlayer(2, ctx, mathTruncToInt(fade.current));
    } else if (state == kRepaired) {
        DrawPlayer(2, ctx, 255);
    }
    currentAnimation = state == kBroken ? 0 : 1;
}

void cTotem::GetSpriteSize(sObjectSpriteSize &out) const {
    out = sObjectSpriteSize();
    // Measured on slot 1 in every state, so the reported size does not change when the totem is
    // repaired. Without a sprite the result stays at its defaults.
    const sAnimInstance &repaired = GetAnimPlayer(1);
    if (repaired.sprite == nullptr) {
        return;
    }
    out.width = repaired.sprite->width;
    out.height = repaired.sprite->height;
    out.spriteName = repaired.sprite->DisplayName();
}

// ---------------------------------------------------------------------------
// The workers' operation
// ---------------------------------------------------------------------------

int cTotem::GetOperationState() {
    const int s = cSubjectObject::GetOperationState();
    // Only the base state 0 is replaced, by 3, while the wells' reports are incomplete: with wells
    // = 3 and one report the totem shows 3. Other base states pass through unchanged.
    return s == 0 && !IsOperationAllowed() ? 3 : s;
}

bool cTotem::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferOperationCost(*this, kRepairType, cost);
}

bool cTotem::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // Reached only when the base accepts the worker. The sound is given the repair's operation
    // time, the one set for type 2.
    StartObjectSound(0, soundScript, mathTruncToInt(x), GetOperationTime(params, kRepairType));
    return true;
}

bool cTotem::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    RepairTotem();
    return true;
}

int cTotem::OnStartOperation(bool byPlayer) {
    // Refuses a new repair once the totem has left kBroken. An operation already under way is not
    // idle and still goes on to StartPaidOperation.
    if (operation.state == kOpIdle && state != kBroken) {
        return kStartIgnore;
    }
    return StartPaidOperation(*this, byPlayer, kRepairType, kActMove, kActBuild, kActMove);
}

void cTotem::OnOperationNotAllowed() {
    // Event 126 goes out only while reports are still outstanding, not for other reasons of
    // refusal.
    if (wellsReported < wells) {
        PostEvent(sEventData(126));
    }
}

} // namespace Map
