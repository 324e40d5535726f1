/*
 * Runs a building that turns out a resource bonus on one timer and asks for supplies on another.
 * Tick advances both: when productionTimer ends, SpawnResource places a bonus and production rests
 * until OnEvent sees that bonus's id; when supplyTimer ends, a building with a supply cost stops
 * and waits for an order. productionState carries that second loop from kProducing through
 * kWaitingForSupply and kSupplyOrdered back to kProducing, by way of OnStartOperation and
 * OnOperationComplete. Fire, breakage and missing animals only hide and pause the work animation,
 * and ResumeRule brings it back. Level amounts and periods come from the record and are settled in
 * OnLoaded.
 */
#include "game/objects/buildings/resource_building.h"

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/util/math.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/bonuses.h"
#include "game/level/level_context.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"

namespace Map {

namespace {

constexpr uint32_t kResourcePointColor = 0xFF00FF00u;
constexpr int kResourcePointHalf = 4;
constexpr int kWaterKind = 1;

// A kind from a record: anything outside the kinds is none.
int ValidKind(int kind) {
    return kind >= 0 && kind < kResourceKinds ? kind : kResourceNone;
}

// Clears only the flag, so the timer goes on from the value it had when paused; Restart is the
// call for a fresh cycle.
void Unpause(sTimer &t) {
    t.flags &= uint8_t(~sTimer::kPaused);
}

void Pause(sTimer &t) {
    t.flags |= sTimer::kPaused;
}

bool IsFinishedOrPaused(const sTimer &t) {
    return t.IsStopped() || t.IsPaused();
}

} // namespace

cResourceBuilding::cResourceBuilding() = default;

cResourceBuilding::~cResourceBuilding() = default;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

bool cResourceBuilding::ReadBin(cBinaryStream &s) {
    // The base part of the record comes first. If it fails, none of the fields below are touched.
    if (!cBuilding::ReadBin(s)) {
        return false;
    }
    // The stream has no field names, so this order must match WriteBin exactly: kind, amount,
    // level amounts, two periods, two offsets.
    resource = ValidKind(s.ReadInt());
    currentAmount = s.ReadInt();
    ReadLevelAmountsBin(levelAmounts, s);
    const int period1 = s.ReadInt();
    const int period2 = s.ReadInt();
    SetTimersFromPeriods(period1, period2);
    resourceDeltaX = s.ReadInt();
    resourceDeltaY = s.ReadInt();
    return true;
}

bool cResourceBuilding::ReadIni(sFilePath file, const char *section) {
    if (!cBuilding::ReadIni(file, section)) {
        return false;
    }
    // The kind is stored as a name here but as a number in the binary record; both pass through
    // ValidKind, so an unknown kind ends up as kResourceNone.
    resource = ValidKind(ReadResourceKindIni(file, section, "resource"));
    currentAmount = iniGetInt(file, section, "resourceValue", 0);
    ReadLevelAmountsIni(levelAmounts, file, section);
    SetTimersFromPeriods(iniGetInt(file, section, "resourcePeriod", 0),
                         iniGetInt(file, section, "resourcePeriod2", 0));
    resourceDeltaX = iniGetInt(file, section, "resourceDeltaX", 0);
    resourceDeltaY = iniGetInt(file, section, "resourceDeltaY", 0);
    return true;
}

void cResourceBuilding::SetTimersFromPeriods(int period1, int period2) {
    productionTimer.period = period1;
    supplyTimer.period = period2;
}

void cResourceBuilding::WriteBin(cBinaryStream &s) const {
    cBuilding::WriteBin(s);
    s.WriteInt(resource);
    s.WriteInt(currentAmount);
    WriteLevelAmountsBin(levelAmounts, s);
    s.WriteInt(productionTimer.period);
    s.WriteInt(supplyTimer.period);
    s.WriteInt(resourceDeltaX);
    s.WriteInt(resourceDeltaY);
}

void cResourceBuilding::WriteIni(sFilePath file, const char *section) const {
    cBuilding::WriteIni(file, section);
    const IniWriter w{file, section};
    // No kind is written as empty text, and a null name from the lookup is turned into empty text
    // as well.
    const char *kind =
        resource == kResourceNone ? "" : GetResourceKindName(resource, &GetResourceKinds());
    w.Text("resource", kind != nullptr ? kind : "");
    WriteLevelAmountsIni(levelAmounts, file, section);
    w.Int("resourcePeriod", productionTimer.period);
    w.Int("resourcePeriod2", supplyTimer.period);
    w.Int("resourceDeltaX", resourceDeltaX);
    w.Int("resourceDeltaY", resourceDeltaY);
}

void cResourceBuilding::ApplyPlaceOption(int period1, int period2, const sLevelAmounts &amounts) {
    // The periods are taken as a pair or not at all: 4000 and 0 leave both timers as they were.
    if (period1 > 0 && period2 > 0) {
        SetTimersFromPeriods(period1, period2);
    }
    // The first amount decides for the whole table, so a table starting with 0 is ignored even if
    // later levels are filled.
    if (amounts.amounts[0] > 0) {
        levelAmounts = amounts;
    }
}

sPoint cResourceBuilding::GetResourcePoint() const {
    // The position is rounded before the offset is added: x of 100.4 with an offset of 12 gives
    // 112.
    return sPoint{mathRoundToInt(x) + resourceDeltaX, mathRoundToInt(y) + resourceDeltaY};
}

// ---------------------------------------------------------------------------
// Production
// ---------------------------------------------------------------------------

void cResourceBuilding::RestartProduction(bool resumeOnly) {
    // While celebrating nothing is restarted, and productionState keeps its value too.
    if (celebrating) {
        return;
    }
    // Resuming keeps the progress already made: a cycle paused at 3000 of 5000 has 2000 left after
    // the supply arrives. The other branch begins the cycle anew.
    if (resumeOnly) {
        Unpause(productionTimer);
        Unpause(workScript.timer);
        workScript.hidden = 0;
    } else {
        // Without the cyclic flag the timer stops at its end, which keeps production at rest until
        // the bonus is gone.
        productionTimer.flags &= uint8_t(~(sTimer::kCyclic | sTimer::kPaused));
        productionTimer.Restart();
        workScript.hidden = 0;
        workScript.x = mathRoundToInt(x);
        workScript.y = mathRoundToInt(y);
        workScript.SetState("WorkerOperation", productionTimer.period);
    }
    if (reached) {
        PlayChannel(kBuildingSoundProduce, 0);
    }
    // Both branches give the supply timer a full new period, because a resume follows either a
    // delivery or a supply that costs nothing.
    supplyTimer.flags &= uint8_t(~(sTimer::kCyclic | sTimer::kPaused));
    supplyTimer.Restart();
    productionState = kProducing;
}

// Creates the objects of the kind's section in the bonuses file at the resource point. The first
// must be a cBonus; it gets the amount and this building's id, and its own id is kept so that
// OnEvent can recognise it. With no manager, factory or kind name, nothing is made.
void cResourceBuilding::SpawnResource() {
    cObjectManager *manager = GetObjectManager();
    cObjectFactory *factory = GetObjectFactory();
    const char *kind =
        resource == kResourceNone ? nullptr : GetResourceKindName(resource, &GetResourceKinds());
    if (manager == nullptr || factory == nullptr || kind == nullptr || kind[0] == 0) {
        return;
    }
    const sPoint at = GetResourcePoint();
    gArray<cObject *> created;
    factory->CreateFromIni(kBonusesIni, kind, created, -1, at);
    if (created.Count() == 0) {
        return;
    }
    auto *bonus = dynamic_cast<cBonus *>(created[0]);
    if (bonus == nullptr) {
        // Not a bonus: nothing more is made of them, and none is kept.
        for (cObject *o : created) {
            // These objects were never handed to the manager, so they have to be destroyed here.
            factory->DestroyObject(o);
        }
        return;
    }
    // Amount, source and position are set before OnLoaded and before the manager receives the
    // bonus.
    bonus->resource.amount = currentAmount;
    bonus->sourceId = id;
    bonus->SetPositionInt(at);
    bonus->SetSupportPoint(0, sPoint{0, 20});
    bonus->OnLoaded();
    bonus->PlaceEffect(0);
    manager->AddObject(bonus);
    spawnedBonusId = bonus->id;
    for (int i = 1; i < created.Count(); ++i) {
        manager->AddObject(created[i]);
        created[i]->OnLoaded();
    }
    sEventData e(38);
    e.tag = bonus->nameHash;
    PostEvent(e);
}

// Begins the waiting loop: WorkerWait1 plays waitTarget + 1 times, then WorkerWait2 once, and
// Animate calls this again with a new random target.
void cResourceBuilding::StartWaitAnimation() {
    waitScript.SetState("WorkerWait1", 0);
    waitScript.hidden = 0;
    waitFirst = true;
    waitRepeat = 0;
    waitTarget = Random::get(4);
}

void cResourceBuilding::PauseWorkScript() {
    // The production timers need no pause of their own here, since Tick advances them only in the
    // normal state.
    workScript.hidden = 1;
    Pause(workScript.timer);
}

void cResourceBuilding::ResumeRule() {
    // A building waiting for supply must stay stopped after a repair or a fire, so only the
    // producing state resumes.
    if (productionState != kProducing) {
        return;
    }
    // A stopped supply timer means the work was halted altogether, as SuspendWork does, so a pause
    // flag alone can't bring it back and a full restart is needed.
    if (supplyTimer.IsStopped()) {
        RestartProduction(false);
    }
    workScript.hidden = 0;
    Unpause(workScript.timer);
}

// ---------------------------------------------------------------------------
// Events and hooks
// ---------------------------------------------------------------------------

void cResourceBuilding::OnEvent(const sEventData *event) {
    cBuilding::OnEvent(event);
    // Only the bonus this building spawned counts. The -1 check keeps an event without an object
    // from matching when no bonus is out.
    if (event->id == 15 && spawnedBonusId != -1 && event->objectId == spawnedBonusId) {
        spawnedBonusId = -1;
        productionTimer.flags &= uint8_t(~(sTimer::kCyclic | sTimer::kPaused));
        productionTimer.Restart();
        // Tick paused the supply timer when the bonus appeared; it goes on from there, so time
        // spent with a bonus lying about doesn't use up supplies.
        Unpause(supplyTimer);
        StartObjectSound(kBuildingSoundProduce, soundScript, mathRoundToInt(x), 0);
    }
}

void cResourceBuilding::OnReachable() {
    reached = true;
    workScript.soundsOn = 1;
    cObject::OnReachable();
}

void cResourceBuilding::OnBroken(bool loading) {
    cBuilding::OnBroken(loading);
    if (!loading) {
        PauseWorkScript();
    }
}

void cResourceBuilding::OnRepaired() {
    cBuilding::OnRepaired();
    ResumeRule();
}

void cResourceBuilding::OnAnimalArrived() {
    cBuilding::OnAnimalArrived();
    ResumeRule();
}

void cResourceBuilding::StartFire(bool loading) {
    cBuilding::StartFire(loading);
    if (!loading) {
        PauseWorkScript();
    }
}

void cResourceBuilding::StopFire() {
    cBuilding::StopFire();
    ResumeRule();
}

void cResourceBuilding::OnWarmDone() {
    cBuilding::OnWarmDone();
    ResumeRule();
}

void cResourceBuilding::SuspendWork() {
    productionTimer.Stop();
    supplyTimer.Stop();
    workScript.timer.Stop();
}

void cResourceBuilding::OnUpgradeStarted() {
    SuspendWork();
}

void cResourceBuilding::OnUpgraded(bool loading) {
    cBuilding::OnUpgraded(loading);
    // The amount follows the level, so it is looked up again after the base has handled the
    // upgrade.
    currentAmount = GetResourceAmount(upgradeLevel);
}

void cResourceBuilding::OnUpgradeDone() {
    // With a bonus still out, production waits for its event instead of starting a second cycle
    // beside it.
    if (spawnedBonusId != -1) {
        return;
    }
    Unpause(productionTimer);
    Unpause(workScript.timer);
    RestartProduction(false);
}

void cResourceBuilding::OnBuilt(bool loading) {
    cBuilding::OnBuilt(loading);
    currentAmount = GetResourceAmount(upgradeLevel);
    // A loaded building starts producing here; one built during play starts in OnBuildDone, so the
    // two conditions never both hold for the same value of loading.
    if (loading) {
        RestartProduction(false);
    }
}

void cResourceBuilding::OnBuildDone(bool loading) {
    if (!loading) {
        RestartProduction(false);
    }
}

void cResourceBuilding::StopWork() {
    cBuilding::StopWork();
    waitScript.timer.Stop();
    waitScript.hidden = 1;
    // Tick checks stopWork before showing the hint, so it stays hidden once work has stopped.
    if (cObject *hint = FindChild(GetHintChildName())) {
        hint->SetHidden(true);
    }
}

void cResourceBuilding::LoadAnimScripts(bool reload) {
    cBuilding::LoadAnimScripts(reload);
    // The old states are cleared before the two waiting states are loaded again.
    if (reload) {
        waitScript.Clear();
    }
    const std::string file = ScriptFile();
    if (!file.empty()) {
        waitScript.LoadState(file.c_str(), "WorkerWait1");
        waitScript.LoadState(file.c_str(), "WorkerWait2");
    }
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

int cResourceBuilding::GetResourceAmount(int level) {
    // Four levels, 0 to 3, have an amount; any other level yields 0 rather than reading past the
    // table.
    return level >= 0 && level <= 3 ? levelAmounts.amounts[level] : 0;
}

bool cResourceBuilding::CanUpgrade(bool withPayment) {
    // An upgrade is refused while supplies are awaited or on their way.
    return productionState == kProducing && cBuilding::CanUpgrade(withPayment);
}

bool cResourceBuilding::IsIdle() {
    // A paused production timer counts as idle too, so a building waiting for supply qualifies.
    return state == kBuildingNormal && joyScript.timer.IsStopped() &&
           IsFinishedOrPaused(productionTimer);
}

int cResourceBuilding::GetOperationState() {
    // An operation already past ordering is reported first, before workers, state or cost are
    // looked at.
    if (operation.state != kOpIdle && operation.state != kOpOrdered) {
        return 4;
    }
    const Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller == nullptr) {
        return 0;
    }
    if (state != kBuildingNormal) {
        return cBuilding::GetOperationState();
    }
    if (!CanPayOperation(kOpTypeSupply)) {
        return 3;
    }
    return controller->CountIdleWorkers(false) == 0 ? 1 : 0;
}

bool cResourceBuilding::NeedsWorkersFromHome() {
    if (state == kBuildingNormal) {
        return productionState == kWaitingForSupply || productionState == kSupplyOrdered;
    }
    return state == kBuildingBurning;
}

bool cResourceBuilding::ShowsGainInInfo() {
    if (state == kBuildingNormal && productionState == kWaitingForSupply) {
        // While waiting, the gain is shown only for the time ShowClickInfo started; otherwise the
        // building shows what it needs.
        return !clickInfoTimer.IsStopped();
    }
    return state != kBuildingWaitAnimal;
}

void cResourceBuilding::GetProgress(bool *shown, float *progress, bool *flag) {
    // No progress is shown while supplies are missing or click info is up. Any of the output
    // pointers may be null.
    if (productionState == kWaitingForSupply || productionState == kSupplyOrdered ||
        clickInfoShown) {
        if (shown != nullptr) {
            *shown = false;
        }
        return;
    }
    if (state != kBuildingNormal) {
        cBuilding::GetProgress(shown, progress, flag);
        return;
    }
    // The outputs are left untouched here, so the caller's starting values stand.
    if (productionTimer.IsStopped()) {
        return;
    }
    if (shown != nullptr) {
        *shown = true;
    }
    // The value counts up: 1500 of a period of 6000 gives 0.25. A period of 0 gives 0 instead of a
    // division by zero.
    if (progress != nullptr) {
        *progress = productionTimer.period != 0
                        ? float(productionTimer.value) / float(productionTimer.period)
                        : 0.0f;
    }
}

void cResourceBuilding::ShowClickInfo(bool show) {
    cBuilding::ShowClickInfo(show);
    // During the wait, a second click while the timer runs doesn't extend it, because
    // ShowsGainInInfo is already true by then.
    if (show && !ShowsGainInInfo()) {
        clickInfoTimer.period = 2000;
        clickInfoTimer.Restart();
    }
}

bool cResourceBuilding::GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) {
    if (!cBuilding::GetOperationOffer(gain, cost)) {
        return false;
    }
    if (state != kBuildingNormal) {
        return true;
    }
    if (gain != nullptr) {
        (*gain)[resource] = currentAmount;
    }
    // Supplies are paid for only when they have run out, so a producing building offers its gain
    // without a supply cost.
    if (productionState == kProducing) {
        return true;
    }
    // The scratch amounts let the cost be worked out and counted even when the caller passes null.
    sResourceAmounts scratch;
    sResourceAmounts &out = cost != nullptr ? *cost : scratch;
    const bool ok = FillOperationCost(kOpTypeSupply, out, true);
    if (CountCostKinds(out) == 0) {
        clickInfoShown = false;
        return FillOperationCost(kOpTypeSupply, out, true);
    }
    return ok;
}

// ---------------------------------------------------------------------------
// Operations
// ---------------------------------------------------------------------------

int cResourceBuilding::OnStartOperation(bool byPlayer) {
    // Only a normal building waiting for supply is handled here; fires, repairs and the rest
    // belong to the base.
    if (state != kBuildingNormal || productionState != kWaitingForSupply) {
        return cBuilding::OnStartOperation(byPlayer);
    }
    // Supplies are ordered by the player alone; a start from elsewhere is ignored, not refused.
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!CanPayOperation(kOpTypeSupply)) {
        return kStartRefuse;
    }
    // Any water in the cost, even beside other kinds, makes the worker set out with water instead
    // of a bag.
    const bool water = GetOperationCost(params, kOpTypeSupply, kWaterKind) > 0;
    operation.SetKinds(water ? kActMoveWithWater : kActMoveWithBag, kActHidden, kActMove);
    StartOperation(kOpTypeSupply);
    productionState = kSupplyOrdered;
    if (cObject *hint = FindChild(GetHintChildName())) {
        if (!hint->IsHidden() && IsHovered()) {
            hint->SetHidden(true);
        }
    }
    return kStartAccept;
}

bool cResourceBuilding::OnOperationComplete() {
    // The base gets first claim on the finished operation; only what it leaves can be a supply
    // delivery.
    if (cBuilding::OnOperationComplete()) {
        return true;
    }
    if (productionState != kSupplyOrdered) {
        return false;
    }
    // The delivery resumes the interrupted cycle and sets productionState back to kProducing.
    RestartProduction(true);
    PostEvent(sEventData(119));
    return true;
}

void cResourceBuilding::CancelOperation() {
    cBuilding::CancelOperation();
    // A cancelled order returns to waiting, so the player can order again; production stays
    // paused.
    if (productionState == kSupplyOrdered) {
        productionState = kWaitingForSupply;
    }
    if (productionState == kWaitingForSupply) {
        if (cObject *hint = FindChild(GetHintChildName())) {
            if (hint->IsHidden()) {
                hint->SetHidden(false);
            }
        }
    }
}

bool cResourceBuilding::OnMouseEnter(sPoint point) {
    const bool accepted = cBuilding::OnMouseEnter(point);
    if (accepted && state == kBuildingNormal) {
        if (cObject *marker = FindChild("focusMarker")) {
            // The marker shows under the mouse only while supplies can be ordered.
            marker->SetHidden(productionState != kWaitingForSupply);
        }
    }
    return accepted;
}

void cResourceBuilding::OnMouseLeave() {
    // In the waiting state the base handler is skipped altogether, and just the marker is hidden.
    if (state == kBuildingNormal && productionState == kWaitingForSupply) {
        if (cObject *marker = FindChild("focusMarker")) {
            marker->SetHidden(true);
        }
        return;
    }
    cBuilding::OnMouseLeave();
}

// ---------------------------------------------------------------------------
// Loading, tick and drawing
// ---------------------------------------------------------------------------

void cResourceBuilding::OnLoaded() {
    cBuilding::OnLoaded();
    workScript.soundsOn = reached ? 1 : 0;
    // A missing supply period falls back to the production period: 5000 and 0 become 5000 and
    // 5000. This must come before the timers are started.
    if (supplyTimer.period == 0) {
        supplyTimer.period = productionTimer.period;
    }
    // The amount read from the record is replaced by the one for the current level.
    currentAmount = GetResourceAmount(upgradeLevel);
    if (cObject *point = FindChild("resourcePoint")) {
        point->SetPositionInt(GetResourcePoint());
    }
}

void cResourceBuilding::UpdateLevelOver(int ms) {
    cBuilding::UpdateLevelOver(ms);
    workScript.Update(ms);
}

void cResourceBuilding::Animate(int ms) {
    if (waitScript.Update(ms)) {
        if (waitFirst) {
            waitRepeat += 1;
            // With a target of 2, the first and second endings replay WorkerWait1 and the third
            // moves on to WorkerWait2, so it is seen three times.
            if (waitRepeat > waitTarget) {
                waitFirst = false;
                waitScript.SetState("WorkerWait2", 0);
            } else {
                waitScript.Restart();
            }
        } else {
            StartWaitAnimation();
        }
    }
    cObject::Animate(ms);
}

bool cResourceBuilding::Tick(int ms) {
    cBuilding::Tick(ms);
    // The work animation is looped by hand: each time it ends, it is started again.
    if (state == kBuildingNormal && workScript.Update(ms)) {
        workScript.Restart();
    }
    workersNeeded = 0;
    if (state == kBuildingNormal) {
        // A running timer still at 0 marks the start of a cycle, so the animation is restarted to
        // begin together with it. This has to be tested before Update moves the value.
        if (!IsFinishedOrPaused(productionTimer) && productionTimer.value == 0) {
            workScript.Restart();
        }
        if (productionTimer.Update(ms)) {
            SpawnResource();
            workScript.timer.Stop();
            // Paused before its own update below, so the supply count stands still from the moment
            // the bonus appears.
            Pause(supplyTimer);
        }
        if (supplyTimer.Update(ms)) {
            // Only a supply with a cost halts the building. With an empty cost record the timer
            // simply starts again and production carries on.
            if (!IsCostEmpty(GetOperationCostRecord(params, kOpTypeSupply))) {
                // Pausing instead of stopping keeps the progress for RestartProduction(true) to
                // continue after delivery.
                Pause(productionTimer);
                Pause(workScript.timer);
                workScript.hidden = 1;
                productionState = kWaitingForSupply;
                StartWaitAnimation();
                PostEvent(sEventData(37));
            } else {
                RestartProduction(true);
            }
        }
    }
    // Checked on each tick, so the hint returns by itself after a fire or repair ends with
    // supplies still missing.
    if (productionState == kWaitingForSupply && !stopWork && !celebrating &&
        state == kBuildingNormal) {
        if (cObject *hint = FindChild(GetHintChildName())) {
            if (hint->IsHidden()) {
                hint->SetHidden(false);
            }
        }
    }
    return false;
}

void cResourceBuilding::Draw(const sObjectDrawContext *ctx) {
    cBuilding::Draw(ctx);
    if (ctx == nullptr || ctx->valid == 0 || celebrating) {
        return;
    }
    // An ordered supply still counts as waiting until the worker starts working, so the waiting
    // figure stays while he walks over.
    const bool waiting = productionState == kWaitingForSupply ||
                         (productionState == kSupplyOrdered && operation.state != kOpWorking);
    if (waiting) {
        const sPoint p{mathRoundToInt(x) + ctx->offsetX, mathRoundToInt(y) + ctx->offsetY};
        waitScript.DrawFront(p, IsHoveredOrHighlighted(), outlineState, outlineColor.argb);
    }
}

void cResourceBuilding::DrawDebug(const sObjectDrawContext *ctx) {
    cBuilding::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || (debugFlags & kObjDebugBound) == 0) {
        return;
    }
    const sPoint at = GetResourcePoint();
    const float cx = float(at.x + ctx->offsetX);
    const float cy = float(at.y + ctx->offsetY);
    // Marks where bonuses appear with a square reaching 4 to each side: a centre at 100 spans 96
    // to 104.
    grDrawRect(cx - kResourcePointHalf, cy - kResourcePointHalf, cx + kResourcePointHalf,
               cy + kResourcePointHalf, kResourcePointColor);
}

} // namespace Map
