/*
 * Carries an object through its repair stages, one operation per stage, and reports each finished
 * stage by an event. OnStartOperation sets the worker's actions, OnWorkerArrived starts sound and
 * dust, and OnOperationComplete advances the stage and posts the event. SetupStage writes the
 * current stage's cost and time into params, which the offer and the next order use, so it runs at
 * load and again after a stage that leaves more to do. The crane below shares this path but plays
 * its last stage as a scene of its own.
 */
#include "game/objects/ways/restorable.h"

#include <cstdint>

#include "engine/data/bounded_ini.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/ways/ways_common.h"

namespace Map {

using namespace ways;

namespace {

// The crane hides all three when work on its last stage begins; on completion it shows only
// PandaTree again.
constexpr const char *kCompanions[] = {"PandaSmall", "PandaBig", "PandaTree"};

void SetCompanionHidden(const char *name, bool hidden) {
    cObjectManager *registry = GetObjectManager();
    if (cObject *object = registry != nullptr ? registry->FindByName(name) : nullptr) {
        object->SetHidden(hidden);
    }
}

} // namespace

cRestoratableObject::cRestoratableObject() = default;

bool cRestoratableObject::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    isWindMill = stream.ReadInt() != 0;
    isHighlightAble = stream.ReadInt() != 0;
    stageMax = stream.ReadByte();
    artefact.FromText(stream.ReadString());
    artefactPoint.x = stream.ReadInt();
    artefactPoint.y = stream.ReadInt();
    workersNeeded = stream.ReadInt();
    ReadStageCostsBin(stages, stream);
    soundKey.FromText(stream.ReadString());
    // The sounds are looked up by soundKey, so the key has to be read first; ReadIni keeps the
    // same order.
    LoadOwnSounds(stageSounds, soundKey.c_str(), kSubjectSoundsIni);
    return true;
}

bool cRestoratableObject::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    isWindMill = iniGetInt(file, section, "isWindMill", 0) != 0;
    isHighlightAble = iniGetInt(file, section, "isHighlightAble", 0) != 0;
    // Held to what the record's signed byte holds, so both forms agree.
    stageMax = iniGetIntInRange(file, section, "stageMax", 0, INT8_MIN, INT8_MAX);
    artefact.FromText(iniGetString(file, section, "artefact", ""));
    artefactPoint.x = iniGetInt(file, section, "artefactX", 0);
    artefactPoint.y = iniGetInt(file, section, "artefactY", 0);
    workersNeeded = iniGetInt(file, section, "freeWorkersAmount", 0);
    ReadStageCostsIni(stages, file, section);
    soundKey.FromText(iniGetString(file, section, "soundKey", ""));
    LoadOwnSounds(stageSounds, soundKey.c_str(), kSubjectSoundsIni);
    return true;
}

void cRestoratableObject::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    stream.WriteInt(isWindMill ? 1 : 0);
    stream.WriteInt(isHighlightAble ? 1 : 0);
    // Narrowed to a signed byte first, so -1 goes out as 255, and 127 is the highest stageMax the
    // record can hold.
    stream.WriteByte(uint8_t(int8_t(stageMax)));
    stream.WriteString(artefact.c_str());
    stream.WriteInt(artefactPoint.x);
    stream.WriteInt(artefactPoint.y);
    stream.WriteInt(workersNeeded);
    WriteStageCostsBin(stages, stream);
    stream.WriteString(soundKey.c_str());
}

void cRestoratableObject::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("isWindMill", isWindMill ? 1 : 0);
    w.Int("isHighlightAble", isHighlightAble ? 1 : 0);
    w.Int("stageMax", stageMax);
    w.Text("artefact", artefact.c_str());
    w.Int("artefactX", artefactPoint.x);
    w.Int("artefactY", artefactPoint.y);
    // The key for workersNeeded differs from the field's name; ReadIni looks for this same one.
    w.Int("freeWorkersAmount", workersNeeded);
    WriteStageCostsIni(stages, file, section);
    w.Text("soundKey", soundKey.c_str());
}

void cRestoratableObject::OnLoaded() {
    cSubjectObject::OnLoaded();
    SetupStage(stage);
    // A count of 0 or less, which is also what a missing ini key gives, becomes 1; a single worker
    // does not set needsIdleWorkers.
    if (workersNeeded <= 0) {
        workersNeeded = 1;
    }
    if (workersNeeded > 1) {
        needsIdleWorkers = true;
    }
    // The object owns this effect; deleting the old one first keeps a second load from leaking it.
    delete placeEffect0;
    placeEffect0 = CreatePlaceEffect("buildDust");
}

void cRestoratableObject::SetupStage(int index) {
    // Stage costs are taken for indexes 0 to 3 only. Another index gets an empty cost and zero
    // time, so nothing of the previous stage stays in params.
    if (index >= 0 && index <= 3) {
        ApplyStageCost(index, stages, kOpTypeRepair, params);
    } else {
        params.cost[kOpTypeRepair] = sResourceAmounts();
        params.time[kOpTypeRepair] = 0;
    }
}

void cRestoratableObject::Animate(int ms) {
    cSubjectObject::Animate(ms);
    // The blades turn only once the object is restored, while Draw shows them one stage sooner:
    // with stageMax 3 they appear, standing still, at stage 2 and turn from stage 3.
    if (isWindMill && stage >= stageMax) {
        GetAnimPlayer(BladesPlayer()).Update(ms);
    }
}

bool cRestoratableObject::Tick(int ms) {
    UpdateObjectSoundScript(stageSounds, ms);
    return cSubjectObject::Tick(ms);
}

// Draws from back to front: the stage's picture, the blades, the sign, then the dust while work is
// going on. The caller decides on blades and dust, which lets the crane share this method.
void cRestoratableObject::DrawStage(const sObjectDrawContext *ctx, bool blades, bool effect) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    DrawAnimPlayer(GetAnimPlayer(currentAnimation), ctx, GetAnimOffset(currentAnimation));
    if (blades) {
        DrawAnimPlayer(GetAnimPlayer(BladesPlayer()), ctx, GetAnimOffset(BladesPlayer()));
    }
    DrawSignAt(ctx);
    if (effect && operation.state == kOpWorking && placeEffect0 != nullptr) {
        placeEffect0->Draw(ctx);
    }
}

void cRestoratableObject::Draw(const sObjectDrawContext *ctx) {
    const bool blades = isWindMill && stage + 1 >= stageMax;
    DrawStage(ctx, blades, !(isWindMill && IsLastStage()));
}

void cRestoratableObject::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound)) {
        return;
    }
    const float ax = float(mathRoundToInt(x) + ctx->offsetX + artefactPoint.x);
    const float ay = float(mathRoundToInt(y) + ctx->offsetY + artefactPoint.y);
    grFillRect(ax - 5.0f, ay - 5.0f, ax + 5.0f, ay + 5.0f, 0xff00ff00u);
}

bool cRestoratableObject::IsHoveredOrHighlighted() const {
    return isHighlightAble && cSubjectObject::IsHoveredOrHighlighted();
}

bool cRestoratableObject::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferCost(*this, cost, kOpTypeRepair);
}

bool cRestoratableObject::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId) || operation.state != kOpStarted) {
        return false;
    }
    if (!IsQuietStage()) {
        StartObjectSound(0, stageSounds, mathTruncToInt(x), operation.duration);
        PlaceEffect(0);
    }
    return true;
}

void cRestoratableObject::SetOrderActions() {
    // The carry action is worked out from the repair params, so SetupStage must have filled them
    // for this stage before an order starts.
    operation.SetKinds(CarryActionFor(params, kOpTypeRepair),
                       IsQuietStage() ? kActHidden : personVisibleState, kActMove);
}

int cRestoratableObject::OnStartOperation(bool byPlayer) {
    const int check = CheckOrderStart(*this, byPlayer, kOpTypeRepair);
    if (check != -1) {
        return check;
    }
    SetOrderActions();
    StartOperation(kOpTypeRepair);
    return kStartAccept;
}

// Ends the operation, then moves on; the stage number is also the animation index. With stageMax
// 2, finishing stage 0 sets up stage 1 and returns false, while finishing stage 1 reaches 2, calls
// OnRestored and returns true.
bool cRestoratableObject::AdvanceStage() {
    cSubjectObject::OnOperationComplete();
    stage += 1;
    SetAnimation(stage, false);
    const bool last = stage == stageMax;
    if (last) {
        OnRestored();
    } else {
        SetupStage(stage);
    }
    return last;
}

void cRestoratableObject::PostStageEvent(int eventId, bool last) const {
    sEventData e(eventId);
    e.objectId = id;
    // Listeners tell by this hash whose stage it was; cDecorBoat compares it with the hash of its
    // starter's name.
    e.tag = nameHash;
    e.x = mathTruncToInt(x);
    e.y = mathTruncToInt(y);
    e.value0 = last ? 1 : 0;
    PostEvent(e);
}

bool cRestoratableObject::OnOperationComplete() {
    // The argument is evaluated first, so the stage has already changed when 72 is posted, and
    // event 67 for an artefact goes out before it.
    PostStageEvent(72, AdvanceStage());
    return true;
}

void cRestoratableObject::OnRestored() {
    SetDisabled(true);
    if (isWindMill) {
        GetAnimPlayer(BladesPlayer()).Start(0);
    }
    if (!artefact.Empty()) {
        sEventData e(67);
        e.tag = int32_t(HashString(artefact.c_str()));
        // The artefact point is relative to the object: x 400 with an offset of -20 gives 380.
        e.x = mathTruncToInt(x) + artefactPoint.x;
        e.y = mathTruncToInt(y) + artefactPoint.y;
        e.amount = 0;
        PostEvent(e);
    }
    StartObjectSound(1, stageSounds, mathTruncToInt(x), 0);
}

// ---------------------------------------------------------------------------
// Crane
// ---------------------------------------------------------------------------

bool cRestoratableCrane::ReadBin(cBinaryStream &stream) {
    if (!cRestoratableObject::ReadBin(stream)) {
        return false;
    }
    workSound.FromText(stream.ReadString());
    doneSound.FromText(stream.ReadString());
    return true;
}

bool cRestoratableCrane::ReadIni(sFilePath file, const char *section) {
    if (!cRestoratableObject::ReadIni(file, section)) {
        return false;
    }
    workSound.FromText(iniGetString(file, section, "workSound", ""));
    doneSound.FromText(iniGetString(file, section, "doneSound", ""));
    return true;
}

void cRestoratableCrane::WriteBin(cBinaryStream &stream) const {
    cRestoratableObject::WriteBin(stream);
    stream.WriteString(workSound.c_str());
    stream.WriteString(doneSound.c_str());
}

void cRestoratableCrane::WriteIni(sFilePath file, const char *section) const {
    cRestoratableObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Text("workSound", workSound.c_str());
    w.Text("doneSound", doneSound.c_str());
}

void cRestoratableCrane::Draw(const sObjectDrawContext *ctx) {
    DrawStage(ctx, false, !IsLastStage());
}

const char *cRestoratableCrane::GetStateHint() {
    return IsLastStage() ? "" : "#OBJECT_HINT_BROKEN";
}

void cRestoratableCrane::SetupStage(int index) {
    cRestoratableObject::SetupStage(index);
    // The operation that leads to stageMax takes two workers, whatever the record says: with
    // stageMax 3 that is the one at index 2.
    if (index + 1 == stageMax) {
        workersNeeded = 2;
        needsIdleWorkers = true;
    }
}

void cRestoratableCrane::SetOrderActions() {
    if (IsLastStage()) {
        operation.SetKinds(kActMove, kActHidden, kActMove);
    } else {
        cRestoratableObject::SetOrderActions();
    }
}

bool cRestoratableCrane::OnWorkerArrived(int workerId) {
    if (!cRestoratableObject::OnWorkerArrived(workerId)) {
        return false;
    }
    if (IsLastStage()) {
        // Animation 5 belongs to the work itself and not to a stage number; AdvanceStage replaces
        // it with the new stage's animation when the operation completes.
        SetAnimation(5, false);
        for (const char *name : kCompanions) {
            SetCompanionHidden(name, true);
        }
        if (!workSound.Empty()) {
            PlayLevelSound(workSound.c_str(), mathTruncToInt(x), 1.0f);
        }
    }
    return true;
}

bool cRestoratableCrane::OnOperationComplete() {
    // Calls AdvanceStage directly, because cRestoratableObject::OnOperationComplete would post 72
    // for the last stage too. That stage reports 129 instead, so a listener for 72 alone, such as
    // cDecorBoat, hears of the earlier stages but not of this one.
    const bool last = AdvanceStage();
    if (last) {
        SetCompanionHidden("PandaTree", false);
        if (!doneSound.Empty()) {
            PlayLevelSound(doneSound.c_str(), mathTruncToInt(x), 1.0f);
        }
    }
    PostStageEvent(last ? 129 : 72, last);
    return true;
}

} // namespace Map
