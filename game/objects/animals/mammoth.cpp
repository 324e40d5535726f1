/*
 * Runs a mammoth through its stages as a state machine, driven by finished worker operations, by
 * events and by Tick. For type 0, OnOperationComplete kindles the named fire, and the stage rises
 * only when event 33 for that fire reaches NextStage. For other types OnOperationComplete goes
 * straight to Reject or Rejoice, and Tick raises the stage when the reject time is over. The stage
 * operation's cost lives in params, so ApplyStage has to follow each change to a stage that
 * workers can still serve. timerA is shared by the joy and reject states, and the state decides
 * what its end means.
 */
#include "game/objects/animals/mammoth.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/sound/sound.h"
#include "game/core/name_hash.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/path/direction8.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/animals/animal_common.h"

namespace Map {

namespace {
constexpr int kWaterKind = 1;
constexpr int kFireTemporary = 1;
constexpr int kFireBurning = 3;
constexpr int kWalkMask = 3;
} // namespace

// Rounds the elapsed time down to the start of its frame. With a period of 800 ms and 8 frames,
// 570 ms gives frame 5 and so 500 ms; 800 ms gives frame 8, one past the last, and so 790 ms,
// which stays inside the period. The products are taken in 64 bits so that a long elapsed time
// cannot overflow.
int CarriedWalkPhase(int elapsedMs, int periodMs, int frames) {
    if (periodMs <= 0 || frames <= 0) {
        return 0;
    }
    const int f = int(int64_t(elapsedMs) * frames / periodMs);
    if (f >= frames) {
        return periodMs - 10;
    }
    return int(int64_t(f) * periodMs / frames);
}

cMammoth::cMammoth() {
    hideHintOnLeave = false;
    autoHideClickInfo = true;
}

cMammoth::~cMammoth() {
    // The sound fetched in OnLoaded is held by this object until here, and stopping it with the
    // release also ends a walk that is still going on.
    if (walkSound != nullptr) {
        sndStopAndRelease(walkSound);
        walkSound = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

bool cMammoth::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    mammothType = s.ReadInt();
    stageMax = s.ReadInt();
    ReadStageCostsBin(stageCosts, s);
    fire.FromText(s.ReadString());
    firePeriod = s.ReadInt();
    targetX = s.ReadInt();
    targetY = s.ReadInt();
    return !s.HasFailed();
}

// A missing key falls back to 0 or an empty text and is no failure; only the base class can make
// this return false.
bool cMammoth::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    mammothType = iniGetInt(file, section, "mammothType", 0);
    stageMax = iniGetInt(file, section, "stageMax", 0);
    ReadStageCostsIni(stageCosts, file, section);
    fire.FromText(iniGetString(file, section, "fire", ""));
    firePeriod = iniGetInt(file, section, "firePeriod", 0);
    targetX = iniGetInt(file, section, "targetX", 0);
    targetY = iniGetInt(file, section, "targetY", 0);
    return true;
}

void cMammoth::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(mammothType);
    s.WriteInt(stageMax);
    WriteStageCostsBin(stageCosts, s);
    s.WriteString(fire.c_str());
    s.WriteInt(firePeriod);
    s.WriteInt(targetX);
    s.WriteInt(targetY);
}

void cMammoth::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("mammothType", mammothType);
    w.Int("stageMax", stageMax);
    WriteStageCostsIni(stageCosts, file, section);
    w.Text("fire", fire.c_str());
    w.Int("firePeriod", firePeriod);
    w.Int("targetX", targetX);
    w.Int("targetY", targetY);
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

void cMammoth::ApplyStage(int s) {
    // There are four stage records, so stage 4 and above, or a negative stage, get an empty cost
    // instead of an index outside them.
    if (s >= 0 && s < 4) {
        ApplyStageCost(s, stageCosts, kStageType, params);
    } else {
        SetOperationCost(params, kStageType, sResourceAmounts());
    }
}

void cMammoth::OnLoaded() {
    cObject::OnLoaded();
    ApplyStage(0);
    // Stays disabled until OnReachable lifts it, so no stage can be served before the way is open.
    SetDisabled(true);
    WaitUntilReachable(*this);
    if (mammothType != 0) {
        state = kWaitFood;
    } else {
        // The warming kind stands frozen: its current animation is stopped, and Draw lays the cold
        // animation over it while it waits.
        GetAnimPlayer(currentAnimation).Stop();
        // Set for the warming kind only. For the feeding kind it stays 0, which makes OnEvent
        // ignore the fires.
        fireHash = int32_t(HashString(fire.c_str()));
        cObjectManager *registry = GetObjectManager();
        if (cObject *f = registry != nullptr ? registry->FindByNameHash(fireHash) : nullptr) {
            f->SetHidden(true);
        } else if (registry != nullptr) {
            errLog("Mammoth \"%s\": no fire named \"%s\" on the map; it cannot be warmed\n",
                   name.c_str(), fire.c_str());
        }
        state = kWaitFire;
    }
    // The check keeps a repeated load from fetching a second sound while the destructor releases
    // just one.
    if (walkSound == nullptr) {
        walkSound = sndGetSound("MammothWalk", 0);
    }
}

void cMammoth::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(33, this);
    }
}

void cMammoth::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // Compares the event's tag with the hash of the fire's name, so other fires on the map do not
    // warm this mammoth.
    if (event->id == 33 && fireHash != 0 && event->tag == fireHash) {
        NextStage();
    }
}

void cMammoth::OnReachable() {
    cObject::OnReachable();
    SetHintShown(*this, true);
    SetDisabled(false);
}

// Advances the warming kind. With stageMax 3, the first two calls make stage 1 and 2 and open the
// mammoth to workers again, undoing the disabling in OnOperationComplete; the third makes stage 3
// and starts the joy.
void cMammoth::NextStage() {
    stage += 1;
    if (stage < stageMax) {
        ApplyStage(stage);
        SetDisabled(false);
        SetHintShown(*this, true);
    } else {
        Rejoice();
    }
    sEventData e = EventAtObject(*this, 62);
    // value0 is 1 only for the last stage. value1 is 1 for warming, while the arrival event sent
    // from Tick carries 0 there, which tells the two uses of event 62 apart.
    e.value0 = stage == stageMax ? 1 : 0;
    e.value1 = 1;
    PostEvent(e);
}

// Leaves the stage as it is; Tick raises it when timerA ends, so the next cost is not offered
// while the animation still plays.
void cMammoth::Reject() {
    SetAnimation(kAnimReject, false);
    RunOnce(timerA, AnimPeriod(*this, kAnimReject));
    PlayAtObject(*this, "MammothReject");
    state = kReject;
}

void cMammoth::Rejoice() {
    SetAnimation(kAnimJoy, false);
    const int period = AnimPeriod(*this, kAnimJoy);
    RunOnce(timerA, period);
    // The stomp falls at 80% of the joy animation: for a period of 2000 ms the shake and the hit
    // sound come at 1600 ms.
    RunOnce(timerB, mathRoundToInt(float(period) * 0.8f));
    PlayAtObject(*this, "MammothJoy");
    state = kJoy;
}

void cMammoth::StartWalk() {
    tPointPath path;
    if (cPathFinder *finder = AnimalPathFinder()) {
        finder->FindPath(path, GetPositionInt(), sPoint{targetX, targetY}, kWalkMask);
    }
    if (path.Count() > 0) {
        // Adds a last leg that runs level from the end of the found path to x 1124. The target is
        // therefore the last point but one, and Tick relies on this to notice the arrival.
        path.PushBack(sPoint{kOffScreenX, path.At(path.Count() - 1)->y});
        walker.SetPath(path, kWalkSpeed);
        TurnToSegment();
    }
    if (walkSound != nullptr) {
        sndPlaySound(walkSound, 1);
    }
    state = kWalking;
}

// Turns the mammoth along the leg from point index to index + 1. Past the last leg there is no
// second point, so the direction is left alone.
void cMammoth::TurnToSegment() {
    const int i = walker.index;
    if (i < 0 || i + 1 >= walker.path.Count()) {
        return;
    }
    const sPoint &p = *walker.path.At(i);
    const sPoint &q = *walker.path.At(i + 1);
    const int d = GetDirection8(float(q.x - p.x), float(q.y - p.y));
    // The old player has to be read before walkDirection changes, or the phase would come from the
    // new direction's animation. On the first leg this is the default direction 7, although the
    // joy animation was playing.
    const sAnimInstance &old = GetAnimPlayer(kAnimWalk + walkDirection);
    const int start = CarriedWalkPhase(old.GetTime(), old.timer.period, old.FrameCount());
    walkDirection = d;
    SetAnimation(kAnimWalk + d, false);
    // Starts the player again at the carried time after SetAnimation, so the legs do not jump back
    // to the first frame at each bend.
    GetAnimPlayer(kAnimWalk + d).Start(start);
}

bool cMammoth::Tick(int ms) {
    if (state == kWalking && walker.path.Count() > 0) {
        // Without a path to its target the mammoth stands where it is.
        const bool reached = walker.Advance(ms);
        SetPosition(WalkerPlace(walker, GetPosition()));
        if (reached) {
            if (walker.finished != 0) {
                state = kGone;
                if (walkSound != nullptr) {
                    sndStop(walkSound);
                }
            } else {
                TurnToSegment();
                // With a path of 6 points, index 4 means that the last leg, from point 4 to point
                // 5, begins: the target is reached and only the way off the screen is left.
                if (walker.index == walker.path.Count() - 2) {
                    sEventData e = EventAtObject(*this, 62);
                    e.value0 = 1;
                    e.value1 = 0;
                    PostEvent(e);
                }
            }
        }
    } else if (state == kJoy) {
        if (timerA.Update(ms)) {
            if (mammothType == 0) {
                // Changes the state to walking, so the joy branch is not entered on the next tick.
                // timerB below is still updated in this one, so a long tick that ends both timers
                // does not lose the stomp.
                StartWalk();
            } else {
                SetAnimation(kAnimIdle, false);
                sEventData e = EventAtObject(*this, 63);
                e.value0 = 1;
                PostEvent(e);
            }
        }
        if (timerB.Update(ms)) {
            if (cObjectManager *registry = GetObjectManager()) {
                registry->StartShake(kStompShakeMs);
            }
            PlayAtObject(*this, "MammothHit");
        }
    } else if (state == kReject) {
        if (timerA.Update(ms)) {
            SetAnimation(kAnimIdle, false);
            // OnOperationComplete chose Reject only when stage + 1 is below stageMax, so the
            // raised stage is always one that still wants food.
            stage += 1;
            ApplyStage(stage);
            SetDisabled(false);
            SetHintShown(*this, true);
            state = kWaitFood;
        }
    }
    return cSubjectObject::Tick(ms);
}

void cMammoth::Draw(const sObjectDrawContext *ctx) {
    cSubjectObject::Draw(ctx);
    if (state == kWaitFire) {
        DrawAnimPlayer(GetAnimPlayer(kAnimCold), ctx, GetAnimOffset(kAnimCold));
    }
}

void cMammoth::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx != nullptr && (debugFlags & kObjDebugBound) != 0) {
        const float tx = float(targetX + ctx->offsetX);
        const float ty = float(targetY + ctx->offsetY);
        grFillRect(tx - 2.0f, ty - 2.0f, tx + 2.0f, ty + 2.0f, 0xFF00FF00u);
    }
}

// ---------------------------------------------------------------------------
// The workers' operation
// ---------------------------------------------------------------------------

bool cMammoth::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferOperationCost(*this, kStageType, cost);
}

int cMammoth::OnStartOperation(bool byPlayer) {
    // The current stage's cost decides how the workers carry their load: any amount of kind 1
    // makes them walk with water, otherwise with a bag.
    const bool water = GetOperationCost(params, kStageType, kWaterKind) > 0;
    return StartPaidOperation(*this, byPlayer, kStageType,
                              water ? kActMoveWithWater : kActMoveWithBag, kActGather, kActMove);
}

// Closes the mammoth to further workers at once. It opens again in NextStage for the warming kind
// and after the reject animation for the feeding kind.
bool cMammoth::OnOperationComplete() {
    SetDisabled(true);
    if (state == kWaitFire) {
        cObjectManager *registry = GetObjectManager();
        if (cObject *f = registry != nullptr ? registry->FindByNameHash(fireHash) : nullptr) {
            f->SetHidden(false);
            // The stage is not raised yet, so stage + 1 counts the one just paid for. With
            // stageMax 3, stages 0 and 1 kindle the fire with state 3 and stage 2 with state 1.
            KindleFire(f, stage + 1 == stageMax ? kFireTemporary : kFireBurning, firePeriod);
        }
    } else if (state == kWaitFood) {
        if (stage + 1 < stageMax) {
            Reject();
        } else {
            Rejoice();
        }
    }
    return true;
}

} // namespace Map
