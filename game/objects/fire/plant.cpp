/*
 * Leads the plant through three phases: closed, building and boarding. The first worker to arrive
 * opens it, each completed operation then raises stage and loads the next stage's cost, and at
 * stageMax the plant closes to orders and counts arriving workers until all are in. The stage
 * counter, the disabled flag and arrivals together decide what an arrival means, so they have to
 * change in step.
 */
#include "game/objects/fire/plant.h"

#include "engine/data/ini_file.h"
#include "game/core/test_switches.h"
#include "game/level/level_context.h"
#include "game/level/object_queries.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"
#include "game/objects/fire/fire_common.h"

namespace Map {

using namespace fireparts;

cPlant::cPlant() {
    isBreak = false;
    hideHintOnLeave = false;
    autoHideClickInfo = true;
}

bool cPlant::ReadBin(cBinaryStream &s) {
    if (!cBuilding::ReadBin(s)) {
        return false;
    }
    ReadStageCostsBin(stageCosts, s);
    isBaloon = s.ReadByte() != 0;
    stageMax = s.ReadInt();
    isShip = s.ReadByte() != 0;
    return true;
}

bool cPlant::ReadIni(sFilePath file, const char *section) {
    if (!cBuilding::ReadIni(file, section)) {
        return false;
    }
    ReadStageCostsIni(stageCosts, file, section);
    isBaloon = iniGetInt(file, section, "isBaloon", 0) != 0;
    stageMax = iniGetInt(file, section, "stageMax", 0);
    isShip = iniGetInt(file, section, "isShip", 0) != 0;
    return true;
}

void cPlant::WriteBin(cBinaryStream &s) const {
    cBuilding::WriteBin(s);
    WriteStageCostsBin(stageCosts, s);
    s.WriteByte(isBaloon ? 1 : 0);
    s.WriteInt(stageMax);
    s.WriteByte(isShip ? 1 : 0);
}

void cPlant::WriteIni(sFilePath file, const char *section) const {
    cBuilding::WriteIni(file, section);
    WriteStageCostsIni(stageCosts, file, section);
    const IniWriter w{file, section};
    w.Int("isBaloon", isBaloon ? 1 : 0);
    w.Int("stageMax", stageMax);
    w.Int("isShip", isShip ? 1 : 0);
}

void cPlant::ApplyStage(int s) {
    if (s >= 0 && s < 4) {
        ApplyStageCost(s, stageCosts, kStageType, params);
        return;
    }
    // Only four stages have costs: any later one is free.
    SetOperationCost(params, kStageType, sResourceAmounts());
    // The time is cleared along with the cost, or the previous stage's time would carry over.
    params.time[kStageType] = 0;
}

void cPlant::OnLoaded() {
    cBuilding::OnLoaded();
    ApplyStage(0);
    // The work place at support point 1, in map pixels (a wild record's
    // point saturates instead of overflowing).
    operation.workPoint = GetSupportPointWorld(1);
    // Needs the work point from the line before, as the direction is taken towards it.
    operation.workDirection = GetDirectionToObject(id, operation.workPoint);
    loaded = true;
    if (GetTestSwitch(Game_Map_Plant_Test) != 0) {
        SetDisabled(false);
        ShowHintChild(*this, true);
    } else {
        // Disabled at stage 0 is the closed state that OnWorkerArrived looks for; the test switch
        // skips that phase.
        SetDisabled(true);
    }
}

int cPlant::GetOperationState() {
    const int b = cBuilding::GetOperationState();
    // The building's own answer comes first; the price matters only when that is 0 and the
    // building is in its normal state.
    if (b != 0 || state != kBuildingNormal) {
        return b;
    }
    return CanPayOperation(kStageType) ? 0 : 3;
}

bool cPlant::Tick(int ms) {
    workScript.Update(ms);
    return cBuilding::Tick(ms);
}

void cPlant::Draw(const sObjectDrawContext *ctx) {
    cBuilding::Draw(ctx);
    if (!loaded || boarded) {
        return;
    }
    // The plant is drawn in two passes: animation 0 for the building, then animation stage + 1
    // over it, so stage 0 adds animation 1 and stage 2 adds animation 3. Going back to 0
    // afterwards prepares the next frame's first pass. Once boarded, the second pass is left out.
    SetAnimation(stage + 1, false);
    cBuilding::Draw(ctx);
    SetAnimation(0, false);
}

void cPlant::OnMouseLeave() {
    if (cObject *marker = FindChild("focusMarker")) {
        marker->SetHidden(true);
    }
}

bool cPlant::GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) {
    if (!cBuilding::GetOperationOffer(gain, cost)) {
        return false;
    }
    return OfferOperationCost(*this, kStageType, cost);
}

int cPlant::OnStartOperation(bool byPlayer) {
    const int decision = cBuilding::OnStartOperation(byPlayer);
    // Only an order that the building itself ignores can become stage work, and only from the
    // player in the normal state.
    if (decision != kStartIgnore || state != kBuildingNormal || !byPlayer) {
        return decision;
    }
    if (!CanPayOperation(kStageType)) {
        return kStartRefuse;
    }
    operation.SetKinds(CarryActionFor(GetOperationCostRecord(params, kStageType)), kActBuild,
                       kActMove);
    StartOperation(kStageType);
    return kStartAccept;
}

bool cPlant::OnWorkerArrived(int workerId) {
    // The first arrival merely opens the plant: no operation step runs and the worker is not
    // counted. After the last stage the plant is disabled again, but stage is then above 0, so
    // this branch is not taken.
    if (IsDisabled() && stage == 0) {
        SetDisabled(false);
        ShowHintChild(*this, true);
        return true;
    }
    ShowHintChild(*this, false);
    if (g_eventDispatcher == nullptr) {
        return false;
    }
    // While stages remain, an arrival is a builder starting work, and event 29 carries the stage
    // being built, counted from 0.
    if (stage < stageMax) {
        PlayChannel(kBuildingSoundProduce, 0);
        sEventData e(29);
        e.value0 = stage;
        PostEvent(e);
        return cBuilding::OnWorkerArrived(workerId);
    }
    arrivals += 1;
    const Game::cWorkersController *workers = Game::GetWorkersController();
    // Testing for equality announces boarding at the moment the last worker enters: with 3
    // workers, on the third arrival. Without a controller the arrivals are counted but nobody
    // boards.
    if (workers != nullptr && arrivals == workers->GetWorkerCount()) {
        boarded = true;
        PostEvent(sEventData(95));
    }
    return true;
}

bool cPlant::OnOperationComplete() {
    // True means the building has dealt with the completion itself, so no stage is counted.
    if (cBuilding::OnOperationComplete()) {
        return true;
    }
    stage += 1;
    // With stageMax 3, the third completion makes stage 3 and disables the plant; the earlier two
    // load the costs of stages 1 and 2.
    if (stage >= stageMax) {
        SetDisabled(true);
    } else {
        ApplyStage(stage);
    }
    if (!IsDisabled()) {
        ShowHintChild(*this, true);
    }
    sEventData e(30);
    e.objectId = id;
    const sPoint at = GetPositionInt();
    e.x = at.x;
    e.y = at.y;
    // Tells listeners whether this was the last stage.
    e.value0 = stage >= stageMax ? 1 : 0;
    PostEvent(e);
    return true;
}

} // namespace Map
