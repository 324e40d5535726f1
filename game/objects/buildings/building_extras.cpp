/*
 * Implements a building's fires, a resource table, the buildings of the menu map and an animated
 * station. A fire that has been put out posts an event for its parent building, frees its
 * obstacle, becomes disabled and may then die after its last animation. The menu building and the
 * station load scripts from the same ini as ordinary buildings and draw them in two layers, behind
 * and in front of the object. The station also runs a random idle cycle on its own script and
 * pause timer.
 */
#include "game/objects/buildings/building_extras.h"

#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr sDrawState kPlainState = {4, 2, 1, 0x65, 0x0F};

const char *const kStationPicks[4] = {"Idle4", "Idle5", "Idle6", "Idle7"};

bool IsScriptRunning(const cAnimScript &script) {
    return !script.timer.IsStopped() && !script.timer.IsPaused();
}

} // namespace

// ---------------------------------------------------------------------------
// Building fire
// ---------------------------------------------------------------------------

cBuildingFire::cBuildingFire() = default;

void cBuildingFire::FixScale() {
    // A missing scale reads as 0 in the ini, and a pair of zeros becomes full size. If just one
    // axis is zero it stays so: (0, 0.8) is kept as it is.
    if (scaleX == 0.0f && scaleY == 0.0f) {
        scaleX = 1.0f;
        scaleY = 1.0f;
    }
}

bool cBuildingFire::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    scaleX = s.ReadFloat();
    scaleY = s.ReadFloat();
    isWithoutDying = s.ReadInt() != 0;
    FixScale();
    return true;
}

bool cBuildingFire::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    scaleX = iniGetFloat(file, section, "scaleX", 0.0f);
    scaleY = iniGetFloat(file, section, "scaleY", 0.0f);
    isWithoutDying = iniGetInt(file, section, "isWithoutDying", 0) != 0;
    FixScale();
    return true;
}

void cBuildingFire::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteFloat(scaleX);
    s.WriteFloat(scaleY);
    s.WriteInt(isWithoutDying ? 1 : 0);
}

void cBuildingFire::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("scaleX", scaleX);
    w.Float("scaleY", scaleY);
    w.Int("isWithoutDying", isWithoutDying ? 1 : 0);
}

void cBuildingFire::Animate(int ms) {
    cObject::Animate(ms);
}

bool cBuildingFire::Tick(int ms) {
    // The timer moves only while the fire is disabled. OnOperationComplete starts it unless
    // isWithoutDying is set, so such a fire stays disabled and is not killed by this path.
    if (IsDisabled() && dyingTimer.Update(ms)) {
        Kill();
    }
    return cSubjectObject::Tick(ms);
}

void cBuildingFire::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    // The caller's context is const, so the scale goes into a copy. It replaces the incoming scale
    // and is not multiplied with it.
    sObjectDrawContext scaled = *ctx;
    scaled.scaleX = scaleX;
    scaled.scaleY = scaleY;
    cSubjectObject::Draw(&scaled);
}

void cBuildingFire::OnLoaded() {
    cObject::OnLoaded();
    sAnimInstance &player = GetAnimPlayer(0);
    // Gives a start offset from 0 to 4, so that fires loaded together need not run in step: a draw
    // of 16384 gives 81920 >> 15 = 2, and 32767 gives 4. A countdown timer is offset from its end,
    // so period 1000 with offset 3 starts at 997.
    const int offset = (Random::get(32768) * 5) >> 15;
    player.Start((player.timer.flags & sTimer::kCountDown) ? player.timer.period - offset : offset);
    if (!isWithoutDying) {
        if (cObject *marker = FindChild("focusMarker")) {
            // At full scale both corrections vanish. At scale 0.5 the marker moves by -5 in x and
            // +25 in y, following the smaller flame.
            marker->SetPositionInt(
                sPoint{mathTruncToInt(x + float(boundX) - (1.0f - scaleX) * 10.0f),
                       mathTruncToInt(y + float(boundY) + (1.0f - scaleY) * 50.0f)});
        }
    }
}

bool cBuildingFire::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (cost != nullptr) {
        FillOperationCost(kOpTypePutOutFire, *cost, true);
    }
    return CanPayOperation(kOpTypePutOutFire);
}

bool cBuildingFire::OnWorkerArrived(int workerId) {
    // Event 17 goes out only for an arrival the base class accepts, and it carries a position but
    // no ids.
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    PostEvent(MakePositionEvent(*this, 17, false, false));
    return true;
}

int cBuildingFire::OnStartOperation(bool byPlayer) {
    // A busy fire refuses before the caller is looked at; a start that does not come from the
    // player is ignored without a cost check.
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!CanPayOperation(kOpTypePutOutFire)) {
        return kStartRefuse;
    }
    // The kinds are set before the start, so the operation begins with the walk with water.
    operation.SetKinds(kActMoveWithWater, kActPutOutFire, kActMove);
    StartOperation(kOpTypePutOutFire);
    return kStartAccept;
}

bool cBuildingFire::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    sEventData e = MakePositionEvent(*this, 18, true, true);
    // The parent compares this id with its own to count the fire as extinguished; without it the
    // building would not be enabled again.
    e.objectId2 = parentId;
    PostEvent(e);
    FreeObstacle(*this);
    OpenFogArea(0, 0, true);
    SetDisabled(true);
    SetAnimation(1, false);
    if (!isWithoutDying) {
        // The fire lives on for one run of animation 1. The timer must not be cyclic or paused,
        // since Tick waits for it to expire once before killing the object.
        dyingTimer.period = GetAnimPlayer(1).timer.period;
        dyingTimer.flags &= uint8_t(~(sTimer::kCyclic | sTimer::kPaused));
        dyingTimer.Restart();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Building table
// ---------------------------------------------------------------------------

cBuildingTable::cBuildingTable() {
    SetFlag(kObjClickable, false);
}

bool cBuildingTable::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    const int kind = s.ReadInt();
    // A kind outside the table becomes kResourceNone, so WriteIni looks up names only for valid
    // kinds or writes an empty text.
    resource = kind >= 0 && kind < kResourceKinds ? kind : kResourceNone;
    return true;
}

bool cBuildingTable::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    const int kind = ReadResourceKindIni(file, section, "resource");
    resource = kind >= 0 && kind < kResourceKinds ? kind : kResourceNone;
    return true;
}

void cBuildingTable::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteInt(resource);
}

void cBuildingTable::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const char *kind =
        resource == kResourceNone ? "" : GetResourceKindName(resource, &GetResourceKinds());
    IniWriter{file, section}.Text("resource", kind != nullptr ? kind : "");
}

bool cBuildingTable::Tick(int ms) {
    // The base Tick is not called; a table just advances its object timer and reports whether it
    // is dead.
    objectTimer.Update(ms);
    return IsDead();
}

void cBuildingTable::Draw(const sObjectDrawContext *ctx) {
    // One object shows two pictures by switching its animation between draws. Slot 1 lands on top
    // and remains the current animation afterwards.
    SetAnimation(0, false);
    cObject::Draw(ctx);
    SetAnimation(1, false);
    cObject::Draw(ctx);
}

// ---------------------------------------------------------------------------
// Menu building
// ---------------------------------------------------------------------------

cBuildingForMenuMap::cBuildingForMenuMap() {
    SetFlag(kObjClickable, true);
}

void cBuildingForMenuMap::LoadScripts() {
    gFixedStr<32> key;
    // The episode takes the place of the workers' skin, so episode 1 looks up "animScript2". It
    // has to be read from the record before this call.
    BuildingScriptKey(episode, key);
    const char *name = iniGetString(kBuildingsIni, subType.c_str(), key.c_str(), "");
    const std::string file = name != nullptr ? name : "";
    if (file.empty()) {
        return;
    }
    idleScript.LoadState(file.c_str(), "Idle");
    operationScript.LoadState(file.c_str(), "WorkerOperation");
}

bool cBuildingForMenuMap::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    episode = s.ReadInt();
    LoadScripts();
    return true;
}

bool cBuildingForMenuMap::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    episode = iniGetInt(file, section, "episode", 0);
    LoadScripts();
    return true;
}

void cBuildingForMenuMap::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteInt(episode);
}

void cBuildingForMenuMap::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    IniWriter{file, section}.Int("episode", episode);
}

void cBuildingForMenuMap::Animate(int ms) {
    cObject::Animate(ms);
    idleScript.Update(ms);
    // When the operation script reports its end, the idle script starts afresh, ready for Draw to
    // switch back to it.
    if (operationScript.Update(ms)) {
        idleScript.SetState("Idle", 0);
    }
}

bool cBuildingForMenuMap::IsWorking() const {
    return IsScriptRunning(operationScript);
}

void cBuildingForMenuMap::StartWorkerOperation(int ms) {
    operationScript.SetState("WorkerOperation", ms);
}

void cBuildingForMenuMap::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // Both layers come from the one script chosen here, so back and front match within a frame.
    const cAnimScript &script = IsWorking() ? operationScript : idleScript;
    const sPoint p{mathRoundToInt(x) + ctx->offsetX, mathRoundToInt(y) + ctx->offsetY};
    script.DrawBack(p, false, kPlainState, kOpaqueWhite);
    cObject::Draw(ctx);
    script.DrawFront(p, false, kPlainState, kOpaqueWhite);
}

void cBuildingForMenuMap::OnLoaded() {
    idleScript.scale = objectScale;
    operationScript.scale = objectScale;
    idleScript.SetState("Idle", 0);
    cObject::OnLoaded();
}

// ---------------------------------------------------------------------------
// Boat and rail station
// ---------------------------------------------------------------------------

cBoatStation::cBoatStation() = default;

int cBoatStation::GetOperationState() {
    // A normal station gives the same answer as a building with an operation under way, with no
    // look at reach or workers.
    return state == kBuildingNormal ? 4 : cBuilding::GetOperationState();
}

void cBoatStation::Animate(int ms) {
    cObject::Animate(ms);
}

void cBoatStation::LoadAnimScripts(bool reload) {
    cBuilding::LoadAnimScripts(reload);
    if (reload) {
        stationScript.Clear();
    }
    const std::string file = ScriptFile();
    if (file.empty()) {
        return;
    }
    // The loop variable hides the building's own state member inside this loop.
    for (const char *state : {"Idle2", "Idle3", "Idle4", "Idle5", "Idle6", "Idle7"}) {
        stationScript.LoadState(file.c_str(), state);
    }
}

void cBoatStation::RandomPick() {
    // The bound 4 must match the length of kStationPicks. The same pick may come up twice in a
    // row.
    stationScript.SetState(kStationPicks[Random::get(4)], 0);
}

bool cBoatStation::Tick(int ms) {
    // While work is stopped or the building celebrates, the pause and the script both stand still;
    // the base Tick runs regardless.
    if (!stopWork && !celebrating) {
        if (pauseTimer.Update(ms)) {
            stationScript.SetState("Idle2", 0);
        }
        if (stationScript.Update(ms)) {
            if (stationScript.stateHash == HashString("Idle2")) {
                loopCount = 0;
                loopTarget = Random::getPeriod(1, 3);
                RandomPick();
            } else if (stationScript.stateHash == HashString("Idle3")) {
                // After Idle3 the script is halted for a random pause in the 3000 to 6000 range,
                // until the pause timer expires and Idle2 opens the next cycle.
                pauseTimer.period = Random::getPeriod(3000, 6000);
                pauseTimer.flags &= uint8_t(~(sTimer::kCyclic | sTimer::kPaused));
                pauseTimer.Restart();
                stationScript.timer.Stop();
            } else {
                // The pick made when Idle2 ends is not counted until it finishes, so a cycle plays
                // loopTarget + 1 picks: with a target of 2, the count reaches 3 after the third
                // and Idle3 follows.
                loopCount += 1;
                if (loopCount > loopTarget) {
                    stationScript.SetState("Idle3", 0);
                } else {
                    RandomPick();
                }
            }
        }
    }
    return cBuilding::Tick(ms);
}

void cBoatStation::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sPoint p{mathRoundToInt(x) + ctx->offsetX, mathRoundToInt(y) + ctx->offsetY};
    const bool hovered = IsHovered();
    stationScript.DrawBack(p, hovered, outlineState, outlineColor.argb);
    cBuilding::Draw(ctx);
    stationScript.DrawFront(p, hovered, outlineState, outlineColor.argb);
}

void cBoatStation::OnLoaded() {
    cBuilding::OnLoaded();
    // A station loaded in another state, for example broken, gets no script state here; OnRepaired
    // starts Idle2 for it later.
    if (state == kBuildingNormal) {
        stationScript.SetState("Idle2", 0);
    }
}

void cBoatStation::StopWork() {
    cBuilding::StopWork();
    stationScript.timer.Stop();
}

void cBoatStation::OnRepaired() {
    cBuilding::OnRepaired();
    stationScript.SetState("Idle2", 0);
}

void cBoatStation::OnUpgradeStarted() {
    stationScript.timer.Stop();
    // Hiding the script and pausing the timer belong together, and OnUpgradeDone has to undo both.
    stationScript.hidden = 1;
    pauseTimer.flags |= sTimer::kPaused;
}

void cBoatStation::OnUpgradeDone() {
    stationScript.hidden = 0;
    pauseTimer.flags &= uint8_t(~sTimer::kPaused);
    // The script timer was stopped when the upgrade began, so the cycle resumes through this
    // timer: its expiry makes Tick set Idle2.
    pauseTimer.Restart();
}

} // namespace Map
