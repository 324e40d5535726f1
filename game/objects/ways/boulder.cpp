/*
 * Takes a boulder off a path through four stages, each left from a different callback. The end of
 * the dig in OnOperationComplete opens the lever stage, the second worker's arrival in
 * OnWorkerArrived starts the roll, and Tick sees the roll picture end and calls Remove. Both
 * operations use the one kOpTypeRepair entry of params, so the costs of a stage must be put there
 * before it is ordered. The stage itself is not written with the record.
 */
#include "game/objects/ways/boulder.h"

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/level/level_context.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/ways/ways_common.h"

namespace Map {

using namespace ways;

namespace {

constexpr const char *kBonusesIni = "data/bonus/bonuses.ini";

// Makes the object of a section of the bonuses file at a point, flipped like
// its maker, and puts it on the map.
void SpawnDecoration(const char *section, sPoint at, bool flip) {
    cObjectFactory *factory = GetObjectFactory();
    cObjectManager *registry = GetObjectManager();
    if (factory == nullptr || registry == nullptr) {
        return;
    }
    // All the objects are added to the map before the first OnLoaded runs, so one that looks up
    // another from the same section can find it.
    gArray<cObject *> made;
    factory->CreateFromIni(kBonusesIni, section, made, -1, at);
    for (cObject *object : made) {
        object->SetFlipX(flip);
        registry->AddObject(object);
    }
    for (cObject *object : made) {
        object->OnLoaded();
    }
}

} // namespace

cBoulder::cBoulder() {
    workersNeeded = 2;
    needsIdleWorkers = true;
}

bool cBoulder::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    // These fields follow the base record in the order WriteBin stores them; a change here needs
    // the same change there.
    ReadStageCostsBin(stages, stream);
    leverPoint.x = stream.ReadInt();
    leverPoint.y = stream.ReadInt();
    boulderPoint.x = stream.ReadInt();
    boulderPoint.y = stream.ReadInt();
    soundScriptFile.FromText(stream.ReadString());
    LoadOwnSounds(digSounds, subType.c_str(), soundScriptFile.c_str());
    return true;
}

bool cBoulder::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadStageCostsIni(stages, file, section);
    // A missing key gives 0, which puts the lever or the boulder left behind at the object's own
    // position.
    leverPoint.x = iniGetInt(file, section, "leverX", 0);
    leverPoint.y = iniGetInt(file, section, "leverY", 0);
    boulderPoint.x = iniGetInt(file, section, "boulderX", 0);
    boulderPoint.y = iniGetInt(file, section, "boulderY", 0);
    soundScriptFile.FromText(iniGetString(file, section, "soundScript", ""));
    LoadOwnSounds(digSounds, subType.c_str(), soundScriptFile.c_str());
    return true;
}

void cBoulder::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    WriteStageCostsBin(stages, stream);
    stream.WriteInt(leverPoint.x);
    stream.WriteInt(leverPoint.y);
    stream.WriteInt(boulderPoint.x);
    stream.WriteInt(boulderPoint.y);
    stream.WriteString(soundScriptFile.c_str());
}

void cBoulder::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteStageCostsIni(stages, file, section);
    const IniWriter w{file, section};
    w.Int("leverX", leverPoint.x);
    w.Int("leverY", leverPoint.y);
    w.Int("boulderX", boulderPoint.x);
    w.Int("boulderY", boulderPoint.y);
    w.Text("soundScript", soundScriptFile.c_str());
}

void cBoulder::OnLoaded() {
    cSubjectObject::OnLoaded();
    // Stage 0 is the dig; OnOperationComplete puts in the costs of stage 1.
    ApplyStageCost(0, stages, kOpTypeRepair, params);
    SetFlipX(isFlipX);
}

bool cBoulder::Digging() const {
    return stage == kStageDig && operation.state == kOpWorking;
}

void cBoulder::Animate(int ms) {
    cObject::Animate(ms);
    // The work effect has its own player beside the current picture, so it is advanced here and
    // drawn in Draw under the same condition.
    if (Digging()) {
        GetAnimPlayer(kWorkEffectPlayer).Update(ms);
    }
}

bool cBoulder::Tick(int ms) {
    // Remove sets kStageRemoved, so this branch is taken once.
    if (stage == kStageRolling && GetAnimPlayer(currentAnimation).timer.IsStopped()) {
        Remove();
    }
    // Half-way through the dig the picture changes from 0 to 1: with a period of 8000 this is the
    // first tick that finds value above 4000. The test for picture 0 keeps later ticks from
    // setting it again.
    if (Digging() && currentAnimation == 0 &&
        operation.endTimer.value > operation.endTimer.period / 2) {
        SetAnimation(1, false);
    }
    UpdateObjectSoundScript(digSounds, ms);
    return cSubjectObject::Tick(ms);
}

void cBoulder::Draw(const sObjectDrawContext *ctx) {
    cSubjectObject::Draw(ctx);
    if (Digging()) {
        DrawAnimPlayer(GetAnimPlayer(kWorkEffectPlayer), ctx, GetAnimOffset(kWorkEffectPlayer));
    }
}

void cBoulder::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound)) {
        return;
    }
    const float px = float(mathRoundToInt(x) + ctx->offsetX);
    const float py = float(mathRoundToInt(y) + ctx->offsetY);
    // The offsets are not mirrored for a flipped boulder, just as in Remove, so the squares show
    // where the two decorations will appear.
    const sPoint marks[2] = {leverPoint, boulderPoint};
    const uint32_t colours[2] = {0xff00ff00u, 0xff00ffffu};
    for (int i = 0; i < 2; ++i) {
        const float mx = px + float(marks[i].x);
        const float my = py + float(marks[i].y);
        grFillRect(mx - 5.0f, my - 5.0f, mx + 5.0f, my + 5.0f, colours[i]);
    }
}

bool cBoulder::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferCost(*this, cost, kOpTypeRepair);
}

int cBoulder::OnStartOperation(bool byPlayer) {
    const int check = CheckOrderStart(*this, byPlayer, kOpTypeRepair);
    if (check != -1) {
        return check;
    }
    const int walk = CarryActionFor(params, kOpTypeRepair);
    if (stage == kStageDig) {
        operation.SetKinds(walk, personVisibleState, kActMove);
        operation.arrivalPose = 0;
    } else {
        // The first worker waits hidden: the lever picture shows him pulling.
        operation.SetKinds(walk, kActHidden, kActMove);
        operation.arrivalPose = 1;
        // The lever operation lasts as long as the roll picture. This replaces the time in params,
        // so it has to be set before StartOperation.
        params.time[kOpTypeRepair] = GetAnimPlayer(kRollAnim).timer.period;
    }
    StartOperation(kOpTypeRepair);
    return kStartAccept;
}

bool cBoulder::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // The base call has counted this worker: with two required, the first arrival compares 1 with
    // 2 and the second 2 with 2.
    const bool second = operation.arrived >= operation.required;
    if (stage == kStageDig && second) {
        GetAnimPlayer(kWorkEffectPlayer).Start(0);
        StartObjectSound(0, digSounds, mathTruncToInt(x), operation.duration);
    } else if (stage == kStageLever && !second) {
        const cPerson *person = FindPerson(workerId);
        // Picture 4 is for a woman at the lever and 3 for a man; 3 also serves when the person is
        // not found.
        SetAnimation(person != nullptr && person->isWoman != 0 ? 4 : 3, false);
    } else if (stage == kStageLever) {
        SetAnimation(kRollAnim, false);
        PlayLevelSound("BoulderRemoved", mathTruncToInt(x), 1.0f);
        stage = kStageRolling;
    }
    return true;
}

bool cBoulder::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    // The lever operation ends here too, but by then the second arrival has moved the stage on, so
    // it only disables the object.
    if (stage == kStageDig) {
        ApplyStageCost(1, stages, kOpTypeRepair, params);
        SetAnimation(2, false);
        stage = kStageLever;
    } else {
        SetDisabled(true);
    }
    return true;
}

void cBoulder::Remove() {
    // The obstacle is released before the event is posted, so a listener finds the way open.
    ReleaseObstacle(*this);
    OpenFogArea(0, 0, true);
    SetHidden(true);
    stage = kStageRemoved;
    PostWayCleared(*this);
    const sPoint at = GetPositionInt();
    // With the object at 400, 300 and a lever point of 20, -10 the lever is made at 420, 290.
    SpawnDecoration("BoulderLever", sPoint{at.x + leverPoint.x, at.y + leverPoint.y}, isFlipX);
    SpawnDecoration("BoulderOff", sPoint{at.x + boulderPoint.x, at.y + boulderPoint.y}, isFlipX);
}

} // namespace Map
