/*
 * Gives buildings their shared record handling, script and sound loading, event counting and
 * answers to queries. Reading a record fills the fields and loads the scripts named for the
 * building's subType and the current skin. After that the state value steers the rest: cursor,
 * hints, cost offers, progress and operation state are worked out from it and from the running
 * operation on each call, not stored. Fires report back through events, which the building counts
 * until all its sources are out. Two small helpers wrap a cloned screen effect and a timed fire
 * sound.
 */
#include "game/objects/buildings/building.h"

#include <initializer_list>
#include <string>

#include "engine/data/ini_file.h"
#include "engine/sound/sound.h"
#include "game/core/animation_manager.h"
#include "game/level/level_context.h"
#include "game/level/level_setup.h"
#include "game/level/object_manager.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"
#include "game/objects/effects/effect_manager.h"

namespace Map {

namespace {

// A negative skin is treated as 0, which selects the plain script key.
int WorkersSkin() {
    const int skin = GetLevelSkin();
    return skin > 0 ? skin : 0;
}

} // namespace

// The position is filled in on each call, but the id, name hash and type hash only on request, so
// a receiver that matches on them depends on the sender's two flags.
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
    // A repeated call ends here, so the grid is told once. The flag is cleared even when there is
    // no object manager.
    if (!object.IsObstacle()) {
        return;
    }
    object.SetFlag(kObjObstacle, false);
    if (cObjectManager *manager = GetObjectManager()) {
        manager->SetObstacleOnGrid(object.id, false);
    }
}

// Skin 1 gives "animScript2" and skin 2 gives "animScript3"; "animScript1" is not produced, and a
// negative skin gets the plain key.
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
    // The clone belongs to the new cBuildingEffect, whose destructor deletes it; the prototype
    // stays with the effect manager. Since both null cases return early, the other methods use
    // m_effect without a check.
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
    // A call while the sound is still playing leaves before the timer restarts, so repeated calls
    // do not lengthen the run.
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
    // With no animation manager alive, as can happen when objects are destroyed late, the three
    // instances are left unreleased.
    if (Core::cAnimationManager::IfAlive() != nullptr) {
        frozenBack.Release();
        frozenFront.Release();
        meteorOverlay.Release();
    }
}

void cBuilding::ReadBuildingFields(cBinaryStream &s) {
    // These two values, and the third one dropped further down, are zeros in WriteBin. They hold
    // places in the stream, so removing a read without its write would shift the fields after it.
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
    // Takes nothing from the stream, so it can stand between two fields without disturbing their
    // order.
    LoadSoundScript();
    state = s.ReadInt();
    // The initial state is the value of an object that has not been loaded yet; a record that
    // carries it yields a normal building.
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
    // A section without this key gives 0, which is kBuildingNormal.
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
    // One byte here, unlike the flags above, and ReadBuildingFields takes it back with ReadByte.
    // Changing the width on one side would garble the state that follows.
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
    // Clearing comes before the file lookup, so a reload for a skin with no script file leaves the
    // four scripts empty.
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
    // This call is virtual: a subclass with extra scripts, such as cBoatStation, gets them loaded
    // here as well.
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
    // The old effect is deleted first, and the pointer is overwritten at once, with null if the
    // slot has no prototype.
    delete placeEffect0;
    placeEffect0 = cBuildingEffect::FromPrototype(slot);
    if (placeEffect0 != nullptr) {
        placeEffect0->Start(GetPosition());
    }
}

void cBuilding::StopEffect() {
    if (placeEffect0 != nullptr) {
        // Stop is not part of the cPlaceEffect interface, hence the cast. It is unchecked and
        // relies on placeEffect0 holding the type that ReplaceEffect stores.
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
    // OnEvent below acts on 18 and 57 itself; 15 is just handed to the base class.
    for (int event : {18, 15, 57}) {
        hub->Subscribe(event, this);
    }
}

void cBuilding::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // A cBuildingFire posts 18 with its parent's id in objectId2, so a building counts its own
    // fires only. With fireSourcesMax 3, the first two raise the count and the third enables the
    // building. The test is for equality, so further events do not enable it again.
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
    // Extinguishing is not in this list, so it shows no progress.
    const bool working = state == kBuildingBuilding || state == kBuildingUpgrading ||
                         state == kBuildingRepairing || state == kBuildingWarming;
    if (shown != nullptr) {
        *shown = working;
    }
    if (progress != nullptr) {
        // An end timer at 500 of 2000 gives 0.25. The period test avoids a division by zero.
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
        // The scratch record stands in when the caller wants only the yes or no. This branch
        // returns the result of filling the cost, not that of CanPayOperation.
        return FillOperationCost(kOpTypeWarm, cost != nullptr ? *cost : scratch, true);
    } else {
        return true;
    }
    if (cost != nullptr) {
        *cost = GetOperationCostRecord(params, type);
        // The caller then sees what is missing instead of the full price. The return value is not
        // affected, as it is worked out from the operation type.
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
    // With 3 sources, a burning building refuses operations at 0 to 2 extinguished and allows them
    // at 3.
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
    // The order of the tests sets the priority: an operation under way wins over the state, and an
    // unreachable target is reported even if the operation is already ordered.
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
    // States without an operation type of their own, such as normal, skip the cost test and depend
    // on idle workers alone. With workersNeeded 2, one idle worker gives 1 and two give 0.
    if (type >= 0) {
        sResourceAmounts scratch;
        if (!FillOperationCost(type, scratch, false)) {
            return 3;
        }
    }
    return controller->CountIdleWorkers(false) >= workersNeeded ? 0 : 1;
}

bool cBuilding::CanUpgrade(bool withPayment) {
    // Level 3 is the ceiling whatever the record says: with upgradeLevelMax 5, level 2 may still
    // go up but level 3 may not. With upgradeLevelMax 2, level 2 is already the end.
    if (state != kBuildingNormal || upgradeLevel + 1 >= 4 || upgradeLevel >= upgradeLevelMax ||
        upgradeLevelMax <= 0 || targeted != 0) {
        return false;
    }
    return !withPayment || CanPayOperation(kOpTypeUpgrade);
}

bool cBuilding::CanBreak(bool rogue) {
    // An operation that is ordered or running protects the building from breaking; the caller's
    // rogue flag picks which of the two permissions applies.
    return state == kBuildingNormal && operation.state == kOpIdle &&
           (rogue ? isBreakRogue : isBreak);
}

int cBuilding::GetResourceAmount(int) {
    return 0;
}

bool cBuilding::IsIdle() {
    return state == kBuildingNormal && joyScript.timer.IsStopped();
}

} // namespace Map
