/*
 * Carries a building through its states, from an ordered site to normal, broken, burning or frozen
 * and back, and draws what belongs to each. OnStartOperation and OnCommand choose and start a
 * worker operation, OnWorkerArrived enters the working state, and OnOperationComplete leaves it.
 * ChangeState holds most of the transitions and picks hook, animation, effect and sound from the
 * old and new state; the short joy states end in Tick once the joy script stops. Break,
 * OnAnimalArrived, Tick and parts of the worker methods set the state directly and call the hooks
 * themselves, so a changed transition must be followed there as well.
 */
#include "game/objects/buildings/building.h"

#include "engine/gfx/sprite_base.h"
#include "engine/sound/sound.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/person.h"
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
    // An unknown name leaves the overlay as it was.
    if (sAnimInstance *anim = Core::cAnimationManager::Instance().Get(name)) {
        overlay.Assign(*anim);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Hooks of the state machine
// ---------------------------------------------------------------------------

void cBuilding::PlayJoy(int ms, bool stop) {
    // This is the level-end form: the work stops and no sound plays. The ordinary form leaves the
    // work alone and plays the sound at the building's x.
    if (stop) {
        StopWork();
        celebrating = true;
    }
    // The length matters beyond the picture: Tick keeps a built, upgraded or warmed building in
    // that state until this script's timer stops.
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
    // The value lets listeners tell a building that was loaded broken from one that has just
    // broken.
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
    // A repaired building opens its fog and stops being an obstacle, so the way past it becomes
    // free.
    OpenFogArea(0, 0, true);
    FreeObstacle(*this);
    if (cObject *broken = FindChild("broken")) {
        broken->SetHidden(true);
    }
}

void cBuilding::SetHintShown(bool shown) {
    if (cObject *hint = FindChild(GetHintChildName())) {
        // Equal values mean the hint is in the wrong state: with shown true and the hint hidden,
        // both are true and it must appear. Otherwise nothing is touched.
        if (hint->IsHidden() == shown) {
            hint->SetHidden(!shown);
        }
    }
}

void cBuilding::ShowWaitAnimal() {
    SetAnimation(kBuildingAnimStanding, false);
    SetHintShown(true);
    // While the building waits, the hint is to stay up when the pointer leaves; OnAnimalArrived
    // sets both flags the other way round.
    autoHideClickInfo = true;
    hideHintOnLeave = false;
}

void cBuilding::OnAnimalArrived() {
    if (cObject *hint = FindChild(GetHintChildName())) {
        // A hint under the pointer stays for now, and hideHintOnLeave, set below, lets it go when
        // the pointer leaves.
        if (!hint->IsHidden() && !IsHovered()) {
            hint->SetHidden(true);
        }
    }
    hideHintOnLeave = true;
    autoHideClickInfo = false;
    // The old state is kept for the switch, since the hooks are to run with the building already
    // normal. Coming from the waiting state no hook runs, because the repair was already reported
    // when the waiting began.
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
        // The flag makes sure the children are hidden only once, however often a fire starts.
        if (!m_fireChildrenHidden) {
            HideChildren();
            m_fireChildrenHidden = true;
        }
        disabled = true;
    }
}

void cBuilding::StopFire() {
    PostPositionEvent(18, true, true);
    // The flames don't vanish at once: the script plays their dying for kFireDyingMs, while the
    // sound stops immediately.
    fireScript.SetState("FireDying", kFireDyingMs);
    fireSound.Stop();
    // Whoever still needs to know that the fire came from a hit must read the flag before this
    // call or set it again afterwards, as Break does.
    burningFromBreak = false;
}

void cBuilding::OnWarmed() {
    OpenFogArea(0, 0, true);
    ReplaceEffect(FxManager::kBuildingWarmed);
    PostPositionEvent(24, false, false);
}

void cBuilding::OnUpgraded(bool loading) {
    // The level rises before the event is made, so value1 carries the new level: going from 1 to 2
    // reports 2.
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
    // A building place listens for this event and removes itself when the id is that of its own
    // building. The subtype travels in typeHash here, while events 16 and 20 carry it in
    // subTypeHash.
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
    // Only a building finished during play gets the joy and the creation effect; one loaded in the
    // built state just stands there.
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
    // The new state is stored before any hook runs, so hooks and overrides that look at the state
    // see the new one. The pairs tested first have their own handling; whatever matches none of
    // them falls to the general branch, which goes mainly by the new state. The order of the tests
    // matters, as several conditions would fit the same pair.
    const int o = state;
    state = n;
    if (o == kBuildingRepairing && n == kBuildingNormal) {
        OnRepaired();
        NormalLook(loading, n);
    } else if (o == kBuildingRepairing && n == kBuildingWaitAnimal) {
        // The class name in the call bypasses overrides such as cBoatStation::OnRepaired, so a
        // building that still waits for its animal gets only the basic repair.
        cBuilding::OnRepaired();
        ShowWaitAnimal();
        StopEffect();
    } else if (n == kBuildingUpgrading && o != kBuildingExtinguishing) {
        // An upgrade that follows extinguishing is kept out of this branch, because the general
        // one below has to stop the fire first.
        OnUpgradeStarted();
        StartWorkDust();
    } else if (o == kBuildingUpgraded && n == kBuildingNormal) {
        OnUpgradeDone();
        NormalLook(loading, n);
    } else if (o == kBuildingNormal && n == kBuildingNormal) {
        // Normal to normal is what OnLoaded asks for when a building is loaded intact. It is then
        // announced as built with the loading mark, which also opens its fog.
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
        // The upgraded state is a pause for the joy; Tick moves on to normal and calls
        // OnUpgradeDone.
        OnUpgraded(loading);
        StopEffect();
    } else {
        const bool fromExtinguishing = o == kBuildingExtinguishing;
        if (fromExtinguishing) {
            // Leaving the extinguishing state ends the fire, whatever comes next.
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
            // A building whose fire has been put out arrives here when it ends up normal.
            NormalLook(loading, n);
        } else if (n == kBuildingOrdered) {
            SetAnimation(kBuildingAnimSite, false);
            StopEffect();
        } else if (n == kBuildingWarmed) {
            PlayJoy(kBuildingJoyMs, false);
            StopEffect();
        } else if (n == kBuildingBuilding || n == kBuildingUpgrading || n == kBuildingRepairing) {
            // Ordered to building and broken to repairing have no hook of their own and need only
            // the dust. A site loaded in the middle of its work gets its dust back here too.
            StartWorkDust();
        } else {
            StopEffect();
        }
    }
    // The sound depends on the new state alone, so a building loaded while work is going on gets
    // its sound as well. Work sounds are given the operation's own time as their length.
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
    // The hit timer runs once and not in a cycle; while it runs, DrawLayered shakes the building.
    hitTimer.flags &= uint8_t(~sTimer::kCyclic);
    hitTimer.Restart();
    targeted = 0;
    // The cause of the fire decides how it ends: after a fire from a hit, OnOperationComplete
    // returns the building to normal rather than to broken.
    burningFromBreak = withFire;
    // This must be read before the state is overwritten below.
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
        // OnLoaded leaves this overlay stopped. Starting it here makes DrawLayered show it until
        // its timer stops again.
        meteorOverlay.Start(0);
    }
}

// ---------------------------------------------------------------------------
// Worker operations
// ---------------------------------------------------------------------------

int cBuilding::OnStartOperation(bool byPlayer) {
    // A building with an operation under way refuses a second one.
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    int type = 0;
    // Most jobs are a walk to the building and building work there; the cases below change only
    // what differs. A fire, for instance, needs both another way of coming, with water, and
    // another kind of work.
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
        // A normal building has nothing to order by a click; its upgrade comes through OnCommand.
        return kStartIgnore;
    }
    // The price is checked before the operation is touched, so a refusal leaves it idle and
    // unchanged.
    if (!CanPayOperation(type)) {
        return kStartRefuse;
    }
    operation.SetKinds(call, work, kActMove);
    StartOperation(type);
    return kStartAccept;
}

bool cBuilding::OnWorkerArrived(int workerId) {
    // The base class handles the arrival first. The building changes its state only when the base
    // accepts the worker and the operation has really started.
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
        // These steps do by hand what ChangeState would do for burning to extinguishing, so a
        // change there has to be made here as well.
        state = kBuildingExtinguishing;
        StopEffect();
        PostPositionEvent(17, false, false);
        return true;
    default:
        // An ordered upgrade has no building state of its own, so it is recognised by the type of
        // the operation.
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
        // The state is about to be overwritten, so the question has to be settled first.
        const bool repairing = state == kBuildingRepairing;
        // A building that needs an animal does not become normal after the repair; it stays
        // waiting until OnAnimalArrived.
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
        // The target state is worked out before ChangeState runs, and it has to be: ChangeState
        // calls StopFire, which clears burningFromBreak. After a fire from a hit the flag is still
        // true here, so the building goes to normal; for other fires it goes to broken, unless
        // isStateNormalAfterFire is set.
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
    // This weaker test comes first: a building that fails it is turned down silently. One that
    // passes it but fails the strict test gets the explanation further down.
    if (!CanUpgrade(false)) {
        return false;
    }
    if (CanUpgrade(true)) {
        operation.SetKinds(kActMove, kActBuild, kActMove);
        // The operation must know that it happens on site before it is started.
        operation.onSite = upgradeAtOnce;
        StartOperation(kOpTypeUpgrade);
        PostPositionEvent(19, true, false);
        if (!upgradeAtOnce) {
            return true;
        }
        // The result tells the caller whether to queue the upgrade: an ordinary one is always
        // queued, while one done at once is queued only if no worker could be had.
        RequestWorkers();
        // No worker came: the level model queues the paid upgrade, which
        // keeps calling until one does.
        return operation.workers.Count() == 0;
    }
    Game::cWorkersController *controller = Game::GetWorkersController();
    // At most one reason is reported: event 121 for a building that can't be reached and, only if
    // it can be, event 123 for a price that can't be paid. The sign, the click info and the
    // refusal feedback follow in either case.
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
    // Cancelling a site on which no work has begun takes the whole building away. Event 22 tells
    // its building place to show itself again.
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
    // Passing the current state as the new one gives a loaded building the animation, effect and
    // sound of its saved state, with the loading mark to suppress joy.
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

// Once the level is over only the animations and the joy go on; timers, fire and state changes,
// which Tick drives, stand still.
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
    // The joy script was updated just above, so a joy that ends in this tick also ends the state
    // in this tick. The state becomes normal before the matching hook runs, as in ChangeState.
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
    // A building that needs an animal shows no work scene while broken or under repair; without
    // that need the scene stays visible.
    return !((state == kBuildingBroken || state == kBuildingRepairing) && isWaitAnimal);
}

const cAnimScript &cBuilding::CurrentWorkScript() const {
    return IsRunning(workScript.timer) ? workScript : idleScript;
}

void cBuilding::DrawReveal(const sObjectDrawContext &ctx, sPoint p, int spriteAnim, int offsetAnim,
                           bool withSite) {
    // The progress f runs from 0 to 1; a period of 0 gives 0 instead of a division by zero.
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
            // The site keeps the rows that the building has not reached yet. With a height of 200
            // and f at 0.25, the top 150 rows show the site and the lowest 50 the building, so the
            // building rises from the ground.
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
        // The picture is cut and moved down by the same number of rows, so the visible part stands
        // exactly where it will be in the finished building.
        grDrawSpriteRect(kRevealState, p.x + o.x - w / 2, p.y + o.y - h / 2 + top, w, shown, sprite,
                         0, top, w, shown, kWhite, building.GetTime());
    }
}

void cBuilding::DrawLayered(const sObjectDrawContext &ctx, sPoint p) {
    // Only the object's own picture shakes; the scripts are drawn at p and stay still.
    sObjectDrawContext shaken = ctx;
    if (IsRunning(hitTimer)) {
        // Multiplying by 3 and shifting by 15 turns a number from 0 to 32767 into 0, 1 or 2, and
        // taking 1 off gives a shift of -1, 0 or 1 pixel. For example 10000 gives -1, 20000 gives
        // 0 and 30000 gives 1.
        const int jy = ((Random::get(32768, 1) * 3) >> 15) - 1;
        const int jx = ((Random::get(32768, 1) * 3) >> 15) - 1;
        shaken.offsetX = ctx.offsetX + jx;
        shaken.offsetY = ctx.offsetY + jy;
    }
    const bool highlight = IsHoveredOrHighlighted();
    const uint32_t color = outlineColor.argb;
    const bool work = WorkScriptShown();
    const cAnimScript &workDrawn = CurrentWorkScript();
    // The scripts are wrapped around the object: their back parts come before it and their front
    // parts after it. Joy is the outermost layer, lying behind everything at the back and in front
    // of the other scripts at the front.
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
        // The finished look is revealed over the site, but at the offset of the current animation,
        // so the two pictures line up.
        DrawReveal(*ctx, p, kBuildingAnimStanding, currentAnimation, true);
        break;
    case kBuildingUpgrading: {
        const sPoint o9 = GetAnimOffset(kBuildingAnimScaffold);
        // The scaffold goes first and so lies behind the building, which is revealed without a
        // site picture.
        GetAnimPlayer(kBuildingAnimScaffold).Draw(sPoint{p.x + o9.x, p.y + o9.y});
        DrawReveal(*ctx, p, currentAnimation, currentAnimation, false);
        break;
    }
    case kBuildingFrozen:
    case kBuildingWarming:
        // The building is drawn between the two frost layers, so this order must stay.
        frozenBack.Draw(p);
        cObject::Draw(ctx);
        frozenFront.Draw(p);
        break;
    default:
        DrawLayered(*ctx, p);
        break;
    }
    // The sign and then the effect come last, in every state, so that nothing of the building
    // covers them.
    DrawSign(p);
    if (placeEffect0 != nullptr) {
        placeEffect0->Draw(ctx);
    }
}

} // namespace Map
