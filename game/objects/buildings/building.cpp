#include "game/objects/buildings/building.h"

#include <string>

#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/sound/sound.h"
#include "engine/util/math.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/level_setup.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"
#include "game/objects/effects/effect_manager.h"

namespace Map {

namespace {

constexpr sDrawState kRevealState = {4, 2, 1, 0x65, 0x0F};
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool IsRunning(const sTimer &t) {
    return !t.IsStopped() && !t.IsPaused();
}

void CopyOverlay(sAnimInstance &overlay, const char *name) {
    if (sAnimInstance *anim = Core::cAnimationManager::Instance().Get(name)) {
        overlay.Assign(*anim);
    }
}

int WorkersSkin() {
    const int skin = GetLevelSkin();
    return skin > 0 ? skin : 0;
}

} // namespace

sEventData MakePositionEvent(const cObject &object, int eventId, bool withObject, bool withType) {
    sEventData e(eventId);
    if (withObject) {
        e.objectId = object.id;
        e.tag = object.nameHash;
    }
    if (withType) {
        e.typeHash = object.typeHash;
    }
    const sPoint at = object.GetPositionInt();
    e.x = at.x;
    e.y = at.y;
    return e;
}

void FreeObstacle(cObject &object) {
    if (!object.IsObstacle()) {
        return;
    }
    object.SetFlag(kObjObstacle, false);
    if (cObjectManager *manager = GetObjectManager()) {
        manager->SetObstacleOnGrid(object.id, false);
    }
}

void BuildingScriptKey(int skin, gFixedStr<32> &key) {
    if (skin <= 0) {
        key.FromText("animScript");
    } else {
        key.Format("animScript%d", skin + 1);
    }
}

// ---------------------------------------------------------------------------
// Effect and fire sound
// ---------------------------------------------------------------------------

cBuildingEffect *cBuildingEffect::FromPrototype(int slot) {
    const FxManager::cSimpleEffect *prototype = FxManager::GetEffect(slot);
    if (prototype == nullptr) {
        return nullptr;
    }
    FxManager::cSimpleEffect *copy = prototype->Clone();
    if (copy == nullptr) {
        return nullptr;
    }
    return new cBuildingEffect(copy, slot);
}

cBuildingEffect::~cBuildingEffect() {
    delete m_effect;
}

void cBuildingEffect::Start(sPointF point) {
    m_effect->Start(point.x, point.y);
}

void cBuildingEffect::Update(float seconds) {
    m_effect->Update(seconds);
}

void cBuildingEffect::Draw(const sObjectDrawContext *) {
    m_effect->Draw();
}

void cBuildingEffect::Stop() {
    m_effect->Stop(false);
}

void sBuildingFireSound::Play() {
    if (sound == nullptr || sndIsPlaying(sound) != 0) {
        return;
    }
    sndPlaySound(sound, 1);
    timer.period = kFireSoundMs;
    timer.flags &= uint8_t(~sTimer::kCyclic);
    timer.Restart();
}

void sBuildingFireSound::Update(int ms) {
    if (timer.Update(ms)) {
        Stop();
    }
}

void sBuildingFireSound::Stop() {
    if (sound != nullptr && sndIsPlaying(sound) != 0) {
        sndStop(sound);
    }
}

// ---------------------------------------------------------------------------
// Construction and records
// ---------------------------------------------------------------------------

cBuilding::cBuilding() {
    SetFlag(kObjClickable, true);
    hideHintWhileWorking = false;
    meteorOverlay.timer.period = 1000;
    meteorOverlay.timer.flags |= sTimer::kStopped;
}

cBuilding::~cBuilding() {
    if (fireSound.sound != nullptr) {
        sndStop(fireSound.sound);
        sndStopAndRelease(fireSound.sound);
        fireSound.sound = nullptr;
    }
    if (Core::cAnimationManager::IfAlive() != nullptr) {
        frozenBack.Release();
        frozenFront.Release();
        meteorOverlay.Release();
    }
}

void cBuilding::ReadBuildingFields(cBinaryStream &s) {
    s.ReadInt();
    s.ReadInt();
    isBreak = s.ReadInt() != 0;
    isBreakRogue = s.ReadInt() != 0;
    isWaitAnimal = s.ReadInt() != 0;
    upgradeLevel = s.ReadInt();
    upgradeLevelMax = s.ReadInt();
    s.ReadInt();
    fireSourcesMax = s.ReadInt();
    isStateNormalAfterFire = s.ReadByte() != 0;
    LoadSoundScript();
    state = s.ReadInt();
    if (state == kBuildingInitial) {
        state = kBuildingNormal;
    }
}

bool cBuilding::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    ReadBuildingFields(stream);
    return true;
}

void cBuilding::ReadBuildingIni(sFilePath file, const char *section) {
    isBreak = iniGetInt(file, section, "isBreak", 0) != 0;
    isBreakRogue = iniGetInt(file, section, "isBreakRogue", 0) != 0;
    isWaitAnimal = iniGetInt(file, section, "isWaitAnimal", 0) != 0;
    upgradeLevel = iniGetInt(file, section, "upgradeLevel", 0);
    upgradeLevelMax = iniGetInt(file, section, "upgradeLevelMax", 0);
    fireSourcesMax = iniGetInt(file, section, "fireSourcesMax", 0);
    isStateNormalAfterFire = iniGetInt(file, section, "isStateNormalAfterFire", 0) != 0;
    LoadSoundScript();
    state = iniGetInt(file, section, "state", 0);
    if (state == kBuildingInitial) {
        state = kBuildingNormal;
    }
}

bool cBuilding::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadBuildingIni(file, section);
    return true;
}

void cBuilding::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(0);
    s.WriteInt(0);
    s.WriteInt(isBreak ? 1 : 0);
    s.WriteInt(isBreakRogue ? 1 : 0);
    s.WriteInt(isWaitAnimal ? 1 : 0);
    s.WriteInt(upgradeLevel);
    s.WriteInt(upgradeLevelMax);
    s.WriteInt(0);
    s.WriteInt(fireSourcesMax);
    s.WriteByte(isStateNormalAfterFire ? 1 : 0);
    s.WriteInt(state);
}

void cBuilding::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("isBreak", isBreak ? 1 : 0);
    w.Int("isBreakRogue", isBreakRogue ? 1 : 0);
    w.Int("isWaitAnimal", isWaitAnimal ? 1 : 0);
    w.Int("upgradeLevel", upgradeLevel);
    w.Int("upgradeLevelMax", upgradeLevelMax);
    w.Int("fireSourcesMax", fireSourcesMax);
    w.Int("isStateNormalAfterFire", isStateNormalAfterFire ? 1 : 0);
    w.Int("state", state);
}

// ---------------------------------------------------------------------------
// Scripts and sounds
// ---------------------------------------------------------------------------

void cBuilding::LoadAnimScripts(bool reload) {
    if (reload) {
        fireScript.Clear();
        idleScript.Clear();
        workScript.Clear();
        joyScript.Clear();
    }
    const std::string file = ScriptFile();
    if (file.empty()) {
        return;
    }
    fireScript.LoadState(file.c_str(), "Fire");
    fireScript.LoadState(file.c_str(), "FireDying");
    idleScript.LoadState(file.c_str(), "Idle");
    workScript.LoadState(file.c_str(), "WorkerOperation");
    joyScript.LoadState(file.c_str(), "WorkerJoy");
}

std::string cBuilding::ScriptFile() const {
    gFixedStr<32> key;
    BuildingScriptKey(WorkersSkin(), key);
    // A copy: the ini reader hands out a few rotating buffers, and loading the
    // script's states reads many more strings before the name is used up.
    const char *file = iniGetString(kBuildingsIni, subType.c_str(), key.c_str(), "");
    return file != nullptr ? file : "";
}

void cBuilding::LoadSoundScript() {
    LoadAnimScripts(false);
    const char *name = iniGetString(kBuildingsIni, subType.c_str(), "soundScript", "");
    const std::string file = name != nullptr ? name : "";
    if (!file.empty()) {
        LoadObjectSoundScript(subType.c_str(), soundScript, file.c_str());
    }
}

void cBuilding::PlayChannel(int channel, int durationMs) {
    StartObjectSound(channel, soundScript, mathRoundToInt(x), durationMs);
    FocusObjectSounds(this);
}

void cBuilding::ReplaceEffect(int slot) {
    delete placeEffect0;
    placeEffect0 = cBuildingEffect::FromPrototype(slot);
    if (placeEffect0 != nullptr) {
        placeEffect0->Start(GetPosition());
    }
}

void cBuilding::StopEffect() {
    if (placeEffect0 != nullptr) {
        static_cast<cBuildingEffect *>(placeEffect0)->Stop();
    }
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void cBuilding::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub == nullptr) {
        return;
    }
    for (int event : {18, 15, 57}) {
        hub->Subscribe(event, this);
    }
}

void cBuilding::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event->id == 18 && event->objectId2 == id) {
        extinguishedSources += 1;
        if (extinguishedSources == fireSourcesMax) {
            SetDisabled(false);
        }
    } else if (event->id == 57 && event->objectId == id) {
        OnAnimalArrived();
    }
}

void cBuilding::PostPositionEvent(int eventId, bool withObject, bool withType) {
    PostEvent(MakePositionEvent(*this, eventId, withObject, withType));
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

int cBuilding::GetCursor() {
    if (state == kBuildingBroken) {
        return 4;
    }
    return state == kBuildingBurning ? 2 : 0;
}

void cBuilding::GetProgress(bool *shown, float *progress, bool *flag) {
    const bool working = state == kBuildingBuilding || state == kBuildingUpgrading ||
                         state == kBuildingRepairing || state == kBuildingWarming;
    if (shown != nullptr) {
        *shown = working;
    }
    if (progress != nullptr) {
        const sTimer &t = operation.endTimer;
        *progress = working && t.period != 0 ? float(t.value) / float(t.period) : 0.0f;
    }
    if (flag != nullptr) {
        *flag = false;
    }
}

bool cBuilding::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    int type = -1;
    if (state == kBuildingBroken) {
        type = kOpTypeRepair;
    } else if (state == kBuildingBurning) {
        type = kOpTypePutOutFire;
    } else if (state == kBuildingFrozen) {
        sResourceAmounts scratch;
        return FillOperationCost(kOpTypeWarm, cost != nullptr ? *cost : scratch, true);
    } else {
        return true;
    }
    if (cost != nullptr) {
        *cost = GetOperationCostRecord(params, type);
        if (clickInfoShown) {
            if (const sResourceStore *store = GetPlayerStore()) {
                sResourceAmounts missing;
                *cost = GetMissingResources(missing, store->counts, *cost);
            }
        }
    }
    return CanPayOperation(type);
}

bool cBuilding::IsOperationAllowed() {
    return !(state == kBuildingBurning && extinguishedSources < fireSourcesMax);
}

const char *cBuilding::GetStateHint() {
    switch (state) {
    case kBuildingBroken:
        return "#OBJECT_HINT_BROKEN";
    case kBuildingBurning:
        return "#OBJECT_HINT_FIRE";
    case kBuildingFrozen:
        return "#OBJECT_HINT_FROZEN";
    case kBuildingWaitAnimal:
        return clickInfoShown ? "#OBJECT_HINT_NEED_COW" : "";
    default:
        return "";
    }
}

const char *cBuilding::GetHint() {
    switch (state) {
    case kBuildingBuilding:
        return "#OBJECT_HINT_BUILDING";
    case kBuildingUpgrading:
        return "#OBJECT_HINT_UPGRADING";
    case kBuildingRepairing:
        return "#OBJECT_HINT_REPAIR";
    case kBuildingExtinguishing:
        return "#OBJECT_HINT_EXTINQUISHING_FIRE";
    case kBuildingWarming:
        return "#OBJECT_HINT_WARMING";
    default:
        break;
    }
    if (operation.state == kOpWorking && operation.callKind == 1) {
        return "#OBJECT_HINT_HARVEST";
    }
    return "";
}

int cBuilding::GetOperationState() {
    if (operation.state != kOpIdle && operation.state != kOpOrdered) {
        return 4;
    }
    if (state == kBuildingWaitAnimal) {
        return 3;
    }
    const Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller == nullptr) {
        return 0;
    }
    if (!controller->IsTargetReachable(id, true)) {
        return 3;
    }
    if (operation.state == kOpOrdered) {
        return 1;
    }
    int type = -1;
    switch (state) {
    case kBuildingBroken:
        type = kOpTypeRepair;
        break;
    case kBuildingFrozen:
        type = kOpTypeWarm;
        break;
    case kBuildingBurning:
        type = kOpTypePutOutFire;
        break;
    case kBuildingOrdered:
        type = kOpTypeBuild;
        break;
    default:
        break;
    }
    if (type >= 0) {
        sResourceAmounts scratch;
        if (!FillOperationCost(type, scratch, false)) {
            return 3;
        }
    }
    return controller->CountIdleWorkers(false) >= workersNeeded ? 0 : 1;
}

bool cBuilding::CanUpgrade(bool withPayment) {
    if (state != kBuildingNormal || upgradeLevel + 1 >= 4 || upgradeLevel >= upgradeLevelMax ||
        upgradeLevelMax <= 0 || targeted != 0) {
        return false;
    }
    return !withPayment || CanPayOperation(kOpTypeUpgrade);
}

bool cBuilding::CanBreak(bool rogue) {
    return state == kBuildingNormal && operation.state == kOpIdle &&
           (rogue ? isBreakRogue : isBreak);
}

int cBuilding::GetResourceAmount(int) {
    return 0;
}

bool cBuilding::IsIdle() {
    return state == kBuildingNormal && joyScript.timer.IsStopped();
}

// ---------------------------------------------------------------------------
// Hooks of the state machine
// ---------------------------------------------------------------------------

void cBuilding::PlayJoy(int ms, bool stop) {
    if (stop) {
        StopWork();
        celebrating = true;
    }
    joyScript.SetState("WorkerJoy", ms);
    if (!stop) {
        PlayLevelSound("WorkerJoy", mathRoundToInt(x), 1.0f);
    }
}

void cBuilding::StopWork() {
    workScript.timer.Stop();
    stopWork = true;
}

void cBuilding::OnBroken(bool loading) {
    sEventData e = MakePositionEvent(*this, 23, false, false);
    e.value0 = loading ? 1 : 0;
    PostEvent(e);
    if (cObject *broken = FindChild("broken")) {
        broken->SetHidden(false);
    }
}

void cBuilding::OnRepaired() {
    sEventData e = MakePositionEvent(*this, 16, true, true);
    e.subTypeHash = subTypeHash;
    PostEvent(e);
    OpenFogArea(0, 0, true);
    FreeObstacle(*this);
    if (cObject *broken = FindChild("broken")) {
        broken->SetHidden(true);
    }
}

void cBuilding::SetHintShown(bool shown) {
    if (cObject *hint = FindChild(GetHintChildName())) {
        if (hint->IsHidden() == shown) {
            hint->SetHidden(!shown);
        }
    }
}

void cBuilding::ShowWaitAnimal() {
    SetAnimation(kBuildingAnimStanding, false);
    SetHintShown(true);
    autoHideClickInfo = true;
    hideHintOnLeave = false;
}

void cBuilding::OnAnimalArrived() {
    if (cObject *hint = FindChild(GetHintChildName())) {
        if (!hint->IsHidden() && !IsHovered()) {
            hint->SetHidden(true);
        }
    }
    hideHintOnLeave = true;
    autoHideClickInfo = false;
    const int old = state;
    state = kBuildingNormal;
    switch (old) {
    case kBuildingRepairing:
        OnRepaired();
        break;
    case kBuildingExtinguishing:
        StopFire();
        break;
    case kBuildingUpgraded:
        OnUpgradeDone();
        break;
    case kBuildingBuilt:
        OnBuildDone(false);
        break;
    case kBuildingWarmed:
        OnWarmDone();
        break;
    default:
        break;
    }
    SetAnimation(kBuildingAnimStanding, false);
    StopEffect();
}

void cBuilding::StartFire(bool) {
    fireScript.SetState("Fire", 0);
    // Disabled only while fire sources still burn: once they are all out a
    // second fire can be put out like any other.
    if (fireSourcesMax > 0 && extinguishedSources < fireSourcesMax) {
        if (!m_fireChildrenHidden) {
            HideChildren();
            m_fireChildrenHidden = true;
        }
        disabled = true;
    }
}

void cBuilding::StopFire() {
    PostPositionEvent(18, true, true);
    fireScript.SetState("FireDying", kFireDyingMs);
    fireSound.Stop();
    burningFromBreak = false;
}

void cBuilding::OnWarmed() {
    OpenFogArea(0, 0, true);
    ReplaceEffect(FxManager::kBuildingWarmed);
    PostPositionEvent(24, false, false);
}

void cBuilding::OnUpgraded(bool loading) {
    upgradeLevel += 1;
    sEventData e = MakePositionEvent(*this, 20, true, true);
    e.subTypeHash = subTypeHash;
    e.value0 = loading ? 1 : 0;
    e.value1 = upgradeLevel;
    PostEvent(e);
    if (!loading) {
        PlayJoy(kBuildingJoyMs, false);
    }
}

void cBuilding::OnBuilt(bool loading) {
    sEventData e = MakePositionEvent(*this, 21, true, false);
    e.typeHash = subTypeHash;
    e.value0 = loading ? 1 : 0;
    PostEvent(e);
    OpenFogArea(0, 0, true);
}

// ---------------------------------------------------------------------------
// The state machine
// ---------------------------------------------------------------------------

void cBuilding::NormalLook(bool loading, int n) {
    SetAnimation(kBuildingAnimStanding, false);
    if (n == kBuildingBuilt && !loading) {
        PlayJoy(kBuildingJoyMs, false);
        ReplaceEffect(FxManager::kBuildingCreated);
    } else {
        StopEffect();
    }
}

void cBuilding::StartWorkDust() {
    ReplaceEffect(FxManager::kBuildDust);
}

void cBuilding::ChangeState(bool loading, int n) {
    const int o = state;
    state = n;
    if (o == kBuildingRepairing && n == kBuildingNormal) {
        OnRepaired();
        NormalLook(loading, n);
    } else if (o == kBuildingRepairing && n == kBuildingWaitAnimal) {
        cBuilding::OnRepaired();
        ShowWaitAnimal();
        StopEffect();
    } else if (n == kBuildingUpgrading && o != kBuildingExtinguishing) {
        OnUpgradeStarted();
        StartWorkDust();
    } else if (o == kBuildingUpgraded && n == kBuildingNormal) {
        OnUpgradeDone();
        NormalLook(loading, n);
    } else if (o == kBuildingNormal && n == kBuildingNormal) {
        if (loading) {
            OnBuilt(true);
        }
        NormalLook(loading, n);
    } else if (o == kBuildingBuilding && n == kBuildingBuilt) {
        OnBuilt(false);
        NormalLook(loading, n);
    } else if (o == kBuildingBuilt && n == kBuildingNormal) {
        OnBuildDone(loading);
        NormalLook(loading, n);
    } else if (o == kBuildingUpgrading && n == kBuildingUpgraded) {
        OnUpgraded(loading);
        StopEffect();
    } else {
        const bool fromExtinguishing = o == kBuildingExtinguishing;
        if (fromExtinguishing) {
            StopFire();
        }
        if (n == kBuildingBurning) {
            if (!fromExtinguishing) {
                StartFire(loading);
            }
            SetAnimation(kBuildingAnimBurning, false);
            fireSound.Play();
            if (!fromExtinguishing) {
                StopEffect();
            }
        } else if (o == kBuildingWarming && n == kBuildingWarmed) {
            OnWarmed();
            PlayJoy(kBuildingJoyMs, false);
        } else if (o == kBuildingWarmed && n == kBuildingNormal) {
            OnWarmDone();
            NormalLook(loading, n);
        } else if (n == kBuildingBroken) {
            OnBroken(loading);
            SetAnimation(kBuildingAnimBroken, false);
            StopEffect();
        } else if (n == kBuildingNormal || n == kBuildingBuilt) {
            NormalLook(loading, n);
        } else if (n == kBuildingOrdered) {
            SetAnimation(kBuildingAnimSite, false);
            StopEffect();
        } else if (n == kBuildingWarmed) {
            PlayJoy(kBuildingJoyMs, false);
            StopEffect();
        } else if (n == kBuildingBuilding || n == kBuildingUpgrading || n == kBuildingRepairing) {
            StartWorkDust();
        } else {
            StopEffect();
        }
    }
    switch (n) {
    case kBuildingBuilding:
        PlayChannel(kBuildingSoundWork, GetOperationTime(params, kOpTypeBuild));
        break;
    case kBuildingUpgrading:
        PlayChannel(kBuildingSoundWork, GetOperationTime(params, kOpTypeUpgrade));
        break;
    case kBuildingRepairing:
        PlayChannel(kBuildingSoundWork, GetOperationTime(params, kOpTypeRepair));
        break;
    case kBuildingWarming:
        PlayChannel(kBuildingSoundWarm, GetOperationTime(params, kOpTypeWarm));
        break;
    case kBuildingBurning:
        PlayChannel(kBuildingSoundFire, 0);
        break;
    case kBuildingExtinguishing:
        PostPositionEvent(17, false, false);
        break;
    default:
        break;
    }
}

void cBuilding::Break(bool withFire) {
    hitTimer.period = kBuildingHitMs;
    hitTimer.flags &= uint8_t(~sTimer::kCyclic);
    hitTimer.Restart();
    targeted = 0;
    burningFromBreak = withFire;
    const bool wasExtinguishing = state == kBuildingExtinguishing;
    if (withFire) {
        state = kBuildingBurning;
        if (wasExtinguishing) {
            StopFire();
            // StopFire clears the flag; this fire still came from a hit.
            burningFromBreak = true;
        } else {
            StartFire(false);
        }
        SetAnimation(kBuildingAnimBurning, false);
        fireSound.Play();
        StopEffect();
        PlayChannel(kBuildingSoundFire, 0);
        return;
    }
    state = kBuildingBroken;
    if (wasExtinguishing) {
        StopFire();
    }
    OnBroken(false);
    SetAnimation(kBuildingAnimBroken, false);
    StopEffect();
}

void cBuilding::BreakByMeteor(bool withFire) {
    Break(withFire);
    if (meteorOverlay.timer.period > 0) {
        meteorOverlay.timer.flags &= uint8_t(~sTimer::kPaused);
        meteorOverlay.Start(0);
    }
}

// ---------------------------------------------------------------------------
// Worker operations
// ---------------------------------------------------------------------------

int cBuilding::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    int type = 0;
    int call = kActMove;
    int work = kActBuild;
    switch (state) {
    case kBuildingBroken:
        type = kOpTypeRepair;
        break;
    case kBuildingFrozen:
        type = kOpTypeWarm;
        work = kActPick;
        break;
    case kBuildingBurning:
        type = kOpTypePutOutFire;
        call = kActMoveWithWater;
        work = kActPutOutFire;
        break;
    case kBuildingOrdered:
        type = kOpTypeBuild;
        break;
    default:
        return kStartIgnore;
    }
    if (!CanPayOperation(type)) {
        return kStartRefuse;
    }
    operation.SetKinds(call, work, kActMove);
    StartOperation(type);
    return kStartAccept;
}

bool cBuilding::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId) || workerId == -1 ||
        operation.state != kOpStarted) {
        return false;
    }
    switch (state) {
    case kBuildingOrdered:
        ChangeState(false, kBuildingBuilding);
        return true;
    case kBuildingBroken:
        ChangeState(false, kBuildingRepairing);
        return true;
    case kBuildingFrozen:
        ChangeState(false, kBuildingWarming);
        return true;
    case kBuildingBurning:
        state = kBuildingExtinguishing;
        StopEffect();
        PostPositionEvent(17, false, false);
        return true;
    default:
        if (operation.type == kOpTypeUpgrade) {
            ChangeState(false, kBuildingUpgrading);
            return true;
        }
        return false;
    }
}

bool cBuilding::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    switch (state) {
    case kBuildingBuilding:
        ChangeState(false, kBuildingBuilt);
        return true;
    case kBuildingUpgrading:
        ChangeState(false, kBuildingUpgraded);
        return true;
    case kBuildingWarming:
        ChangeState(false, kBuildingWarmed);
        return true;
    case kBuildingRepairing:
    case kBuildingFrozen: {
        const bool repairing = state == kBuildingRepairing;
        if (isWaitAnimal) {
            state = kBuildingWaitAnimal;
            if (repairing) {
                cBuilding::OnRepaired();
                ShowWaitAnimal();
            }
        } else {
            state = kBuildingNormal;
            if (repairing) {
                OnRepaired();
            }
            SetAnimation(kBuildingAnimStanding, false);
        }
        StopEffect();
        return true;
    }
    case kBuildingExtinguishing:
        ChangeState(false,
                    burningFromBreak || isStateNormalAfterFire ? kBuildingNormal : kBuildingBroken);
        return true;
    default:
        return false;
    }
}

bool cBuilding::OnCommand(int, uint32_t commandHash, int byPlayer) {
    if (operation.state != kOpIdle || byPlayer == 0 || commandHash != HashString("upgradeLevel")) {
        return false;
    }
    if (!CanUpgrade(false)) {
        return false;
    }
    if (CanUpgrade(true)) {
        operation.SetKinds(kActMove, kActBuild, kActMove);
        operation.onSite = upgradeAtOnce;
        StartOperation(kOpTypeUpgrade);
        PostPositionEvent(19, true, false);
        if (!upgradeAtOnce) {
            return true;
        }
        RequestWorkers();
        // No worker came: the level model queues the paid upgrade, which
        // keeps calling until one does.
        return operation.workers.Count() == 0;
    }
    Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller != nullptr && !controller->IsTargetReachable(id, true)) {
        sEventData e(121);
        e.objectId = id;
        const sPoint at = GetPositionInt();
        e.x = at.x;
        e.y = at.y;
        PostEvent(e);
    } else if (!CanPayOperation(kOpTypeUpgrade)) {
        sEventData e(123);
        e.objectId = id;
        PostEvent(e);
    }
    RestartSign(false);
    ShowClickInfo(true);
    RefuseFeedback();
    return false;
}

void cBuilding::CancelOperation() {
    if (state == kBuildingOrdered && operation.state == kOpOrdered) {
        sEventData e(22);
        e.objectId = id;
        PostEvent(e);
        Kill();
    }
    cSubjectObject::CancelOperation();
    showingYes = 0;
}

// ---------------------------------------------------------------------------
// Loading, tick and drawing
// ---------------------------------------------------------------------------

void cBuilding::OnLoaded() {
    ChangeState(true, state);
    idleScript.SetState("Idle", 0);
    CopyOverlay(frozenFront, "Building_Frozen2");
    CopyOverlay(frozenBack, "Building_Frozen1");
    CopyOverlay(meteorOverlay, "Building_Meteor");
    meteorOverlay.timer.flags |= sTimer::kStopped;
    if (fireSound.sound == nullptr) {
        fireSound.sound = sndGetSound("BuildingFire", 0);
    }
    RegisterObjectSoundScript(this, &soundScript);
    RegisterObjectSoundVolume(this, &workScript.volume, &workScript.fading);
    cObject::OnLoaded();
}

void cBuilding::UpdateLevelOver(int ms) {
    cObject::Animate(ms);
    joyScript.Update(ms);
}

bool cBuilding::Tick(int ms) {
    cSubjectObject::Tick(ms);
    fireScript.Update(ms);
    idleScript.Update(ms);
    joyScript.Update(ms);
    if (meteorOverlay.timer.Update(ms) && (meteorOverlay.flags & kAnimLoop)) {
        meteorOverlay.timer.Restart();
    }
    hitTimer.Update(ms);
    if ((state == kBuildingUpgraded || state == kBuildingBuilt || state == kBuildingWarmed) &&
        joyScript.timer.IsStopped()) {
        const int old = state;
        state = kBuildingNormal;
        if (old == kBuildingUpgraded) {
            OnUpgradeDone();
        } else if (old == kBuildingBuilt) {
            OnBuildDone(false);
        } else {
            OnWarmDone();
        }
        SetAnimation(kBuildingAnimStanding, false);
        StopEffect();
    }
    fireSound.Update(ms);
    return false;
}

bool cBuilding::WorkScriptShown() const {
    if (state == kBuildingWaitAnimal) {
        return false;
    }
    return !((state == kBuildingBroken || state == kBuildingRepairing) && isWaitAnimal);
}

const cAnimScript &cBuilding::CurrentWorkScript() const {
    return IsRunning(workScript.timer) ? workScript : idleScript;
}

void cBuilding::DrawReveal(const sObjectDrawContext &ctx, sPoint p, int spriteAnim, int offsetAnim,
                           bool withSite) {
    const float f = operation.endTimer.period != 0
                        ? float(operation.endTimer.value) / float(operation.endTimer.period)
                        : 0.0f;
    const sPoint o = GetAnimOffset(offsetAnim);
    (void)ctx;
    if (withSite) {
        const sAnimInstance &site = GetAnimPlayer(kBuildingAnimSite);
        if (CBaseSprite *sprite = site.sprite) {
            const int w = sprite->width;
            const int h = sprite->height;
            const int top = mathRoundToInt((1.0f - f) * float(h));
            grDrawSpriteRect(kRevealState, p.x + o.x - w / 2, p.y + o.y - h / 2, w, top, sprite, 0,
                             0, w, top, kWhite, site.GetTime());
        }
    }
    const sAnimInstance &building = GetAnimPlayer(spriteAnim);
    if (CBaseSprite *sprite = building.sprite) {
        const int w = sprite->width;
        const int h = sprite->height;
        const int top = mathRoundToInt((1.0f - f) * float(h));
        const int shown = mathRoundToInt(f * float(h));
        grDrawSpriteRect(kRevealState, p.x + o.x - w / 2, p.y + o.y - h / 2 + top, w, shown, sprite,
                         0, top, w, shown, kWhite, building.GetTime());
    }
}

void cBuilding::DrawLayered(const sObjectDrawContext &ctx, sPoint p) {
    sObjectDrawContext shaken = ctx;
    if (IsRunning(hitTimer)) {
        const int jy = ((Random::get(32768, 1) * 3) >> 15) - 1;
        const int jx = ((Random::get(32768, 1) * 3) >> 15) - 1;
        shaken.offsetX = ctx.offsetX + jx;
        shaken.offsetY = ctx.offsetY + jy;
    }
    const bool highlight = IsHoveredOrHighlighted();
    const uint32_t color = outlineColor.argb;
    const bool work = WorkScriptShown();
    const cAnimScript &workDrawn = CurrentWorkScript();
    joyScript.DrawBack(p, highlight, outlineState, color);
    if (work) {
        workDrawn.DrawBack(p, highlight, outlineState, color);
    }
    fireScript.DrawBack(p, highlight, outlineState, color);
    cObject::Draw(&shaken);
    if (work) {
        workDrawn.DrawFront(p, highlight, outlineState, color);
    }
    fireScript.DrawFront(p, highlight, outlineState, color);
    joyScript.DrawFront(p, highlight, outlineState, color);
    if (!meteorOverlay.timer.IsStopped()) {
        meteorOverlay.Draw(p);
    }
}

void cBuilding::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sPoint p{mathRoundToInt(x) + ctx->offsetX, mathRoundToInt(y) + ctx->offsetY};
    switch (state) {
    case kBuildingOrdered:
        cObject::Draw(ctx);
        break;
    case kBuildingBuilding:
        DrawReveal(*ctx, p, kBuildingAnimStanding, currentAnimation, true);
        break;
    case kBuildingUpgrading: {
        const sPoint o9 = GetAnimOffset(kBuildingAnimScaffold);
        GetAnimPlayer(kBuildingAnimScaffold).Draw(sPoint{p.x + o9.x, p.y + o9.y});
        DrawReveal(*ctx, p, currentAnimation, currentAnimation, false);
        break;
    }
    case kBuildingFrozen:
    case kBuildingWarming:
        frozenBack.Draw(p);
        cObject::Draw(ctx);
        frozenFront.Draw(p);
        break;
    default:
        DrawLayered(*ctx, p);
        break;
    }
    DrawSign(p);
    if (placeEffect0 != nullptr) {
        placeEffect0->Draw(ctx);
    }
}

} // namespace Map
