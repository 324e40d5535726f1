/*
 * Drags a crocodile through four target points, one paid operation for each. The second worker's
 * arrival starts the drag; from there Tick runs a chain of states, each lasting one period of the
 * animation that PlayOnce started on the shared timer. Moves and pauses alternate until the path
 * is used up, then Arrive raises the stage, and the end of the drop animation finishes the
 * operation. The stage picks both the cost and the target, so it may change only between drags.
 */
#include "game/objects/animals/crocodile.h"

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/animals/animal_common.h"

namespace Map {

namespace {
constexpr int kDragMask = 1;

void TargetKey(gFixedStr<16> &key, int i, const char *axis) {
    // Keys count from 1 while the array counts from 0: index 0 with axis "X" gives "target1X".
    key.Format("target%d%s", i + 1, axis);
}
} // namespace

cCrocodile::cCrocodile() {
    workersNeeded = 2;
    needsIdleWorkers = true;
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

bool cCrocodile::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // The order is base data, stage costs, then x and y of each target. WriteBin must keep the
    // same order, as the stream is read by position.
    ReadStageCostsBin(stageCosts, s);
    for (sPoint &t : targets) {
        t.x = s.ReadInt();
        t.y = s.ReadInt();
    }
    return !s.HasFailed();
}

bool cCrocodile::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadStageCostsIni(stageCosts, file, section);
    gFixedStr<16> key;
    for (int i = 0; i < kTargets; ++i) {
        TargetKey(key, i, "X");
        targets[i].x = iniGetInt(file, section, key.c_str(), 0);
        TargetKey(key, i, "Y");
        targets[i].y = iniGetInt(file, section, key.c_str(), 0);
    }
    return true;
}

void cCrocodile::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    WriteStageCostsBin(stageCosts, s);
    for (const sPoint &t : targets) {
        s.WriteInt(t.x);
        s.WriteInt(t.y);
    }
}

void cCrocodile::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteStageCostsIni(stageCosts, file, section);
    const IniWriter w{file, section};
    gFixedStr<16> key;
    for (int i = 0; i < kTargets; ++i) {
        TargetKey(key, i, "X");
        w.Int(key.c_str(), targets[i].x);
        TargetKey(key, i, "Y");
        w.Int(key.c_str(), targets[i].y);
    }
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

void cCrocodile::SetPositionInt(sPoint point) {
    SetPosition(sPointF{float(point.x), float(point.y)});
}

void cCrocodile::ApplyStage() {
    ApplyStageCost(stage, stageCosts, kDragType, params);
    // The drag's length depends on its path, so the operation's own time is made too long to run
    // out first; Tick finishes the operation instead. It is set after the stage cost so that this
    // value stands.
    params.time[kDragType] = kDragTime;
}

sPoint cCrocodile::CurrentTarget() const {
    // After the fourth drag stage is 4, past the array, and the last target, index 3, is returned.
    return targets[stage >= 0 && stage < kTargets ? stage : kTargets - 1];
}

// The timer is what moves Tick from state to state, so use this for animations whose end must
// trigger a step and plain SetAnimation for the others.
void cCrocodile::PlayOnce(int animation) {
    SetAnimation(animation, false);
    RunOnce(timer, AnimPeriod(*this, animation));
}

void cCrocodile::OnLoaded() {
    cObject::OnLoaded();
    ApplyStage();
}

void cCrocodile::Animate(int ms) {
    cObject::Animate(ms);
    if (state == kLying && CurrentAnimFinished(*this)) {
        SetAnimation(kAnimLying, false);
    }
}

void cCrocodile::StartDrag() {
    PlayOnce(kAnimMoveStart);
    PlayAtObject(*this, "CrocodileMove");
    OpenFogArea(0, 0, false);
    state = kGrabbed;
    SetDisabled(true);
}

void cCrocodile::MoveOn(bool newPath) {
    // True starts a drag and finds its path; false resumes the walker on the same path after a
    // pause.
    if (newPath) {
        startPoint = GetPositionInt();
        tPointPath path;
        if (cPathFinder *finder = AnimalPathFinder()) {
            finder->FindPath(path, startPoint, CurrentTarget(), kDragMask);
        }
        walker.SetPath(path, kDragSpeed);
        // With no route the crocodile is dragged nowhere: it stays where it
        // lies, on its own cells of the grid.
        if (path.Count() > 0) {
            // The grid cells are moved to the destination before the crocodile sets off.
            // SetObstacle works at the current position, so the order matters: free the old cells,
            // jump to the path's end, take the cells there, then jump back to the path's start for
            // the visible walk.
            SetObstacle(false);
            const sPoint last = *path.At(path.Count() - 1);
            SetPosition(sPointF{float(last.x), float(last.y)});
            SetObstacle(true);
            const sPoint first = *path.At(0);
            SetPosition(sPointF{float(first.x), float(first.y)});
        }
    }
    PlayOnce(kAnimMove);
    state = kMoving;
}

void cCrocodile::Arrive() {
    stage += 1;
    // Stages 1 to 3 load the next cost and let the player click again. At 4 no drag is left, so
    // the crocodile stays disabled.
    if (stage <= 3) {
        ApplyStage();
        SetDisabled(false);
    }
    PlayOnce(kAnimDropped);
    state = kLying;
}

bool cCrocodile::Tick(int ms) {
    const bool done = timer.Update(ms);
    switch (state) {
    case kLying:
        // In this state the timer has been started only by Arrive, so done means that the drop
        // animation has ended.
        if (done) {
            // The drag is over: the workers are released where they stand, at
            // the destination. The record is idle again by the base tick, so
            // the completion is handled here.
            operation.Finish(0, 0);
            OnOperationComplete();
            sEventData e = EventAtObject(*this, 75);
            // value0 is 1 only for the fourth and last drag.
            e.value0 = stage == 4 ? 1 : 0;
            PostEvent(e);
            if (stage == 4) {
                PlayOnce(kAnimLastDrop);
                state = kLastDrop;
            }
        }
        break;
    case kGrabbed:
        if (done) {
            MoveOn(true);
        }
        break;
    case kMoving:
    case kMovingAgain: {
        // The walker advances only in the two moving states, so the crocodile stands still during
        // pauses. A round is move, pause, second move, pause, and then MoveOn(false) begins the
        // next one.
        if (walker.path.Count() > 0) {
            MoveObjectWithChildren(WalkerPlace(walker, GetPosition()), this);
        }
        walker.Advance(ms);
        if (done) {
            if (state == kMoving) {
                PlayOnce(kAnimPause);
                PlayAtObject(*this, "CrocodileMove");
                state = kPausing;
            } else if (walker.finished != 0 || walker.path.Count() == 0) {
                // An empty path also counts as arrival. Without that test a drag with no route
                // might never end, and its workers would not be released.
                Arrive();
            } else {
                PlayOnce(kAnimMoveStart);
                PlayAtObject(*this, "CrocodileMove");
                state = kPausingAgain;
            }
        }
        break;
    }
    case kPausing:
        if (done) {
            PlayOnce(kAnimMove2);
            state = kMovingAgain;
        }
        break;
    case kPausingAgain:
        if (done) {
            MoveOn(false);
        }
        break;
    case kLastDrop:
        if (done) {
            SetAnimation(kAnimCrawl, false);
            state = kLeaving;
        }
        break;
    case kLeaving:
        if (x < kOffScreenX) {
            // The step is per tick, not per millisecond: from x = 624 it takes 500 / 0.8 = 625
            // ticks to reach 1124.
            x += kCrawlStep;
        }
        break;
    default:
        break;
    }
    return cSubjectObject::Tick(ms);
}

void cCrocodile::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || (debugFlags & kObjDebugBound) == 0) {
        return;
    }
    const float ox = float(ctx->offsetX);
    const float oy = float(ctx->offsetY);
    // The distance covered in one round of two moves, as the walker rests in between. With periods
    // of 500 ms each it is 1000 * 0.045 = 45.
    const float gap =
        float(AnimPeriod(*this, kAnimMove) + AnimPeriod(*this, kAnimMove2)) * kDragSpeed;
    sPointF from{x, y};
    for (const sPoint &t : targets) {
        const sPointF to{float(t.x), float(t.y)};
        grDrawLine(from.x + ox, from.y + oy, to.x + ox, to.y + oy, 0xC80000FFu);
        grFillRect(to.x + ox - 4.0f, to.y + oy - 4.0f, to.x + ox + 4.0f, to.y + oy + 4.0f,
                   0xC80000FFu);
        const float dx = to.x - from.x;
        const float dy = to.y - from.y;
        const float length = mathSqrt(dx * dx + dy * dy);
        // Marks where the pauses would fall on a straight leg: a gap of 45 on a length of 100
        // gives marks at 45 and 90. A zero gap or zero length draws none, which also avoids
        // dividing by zero, and 100 marks is the limit.
        for (int i = 1; gap > 0.0f && i <= 100 && float(i) * gap < length; ++i) {
            const float f = float(i) * gap / length;
            const float px = from.x + dx * f + ox;
            const float py = from.y + dy * f + oy;
            grFillRect(px - 1.0f, py - 1.0f, px + 1.0f, py + 1.0f, 0x6400FF00u);
        }
        from = to;
    }
}

// ---------------------------------------------------------------------------
// The workers' operation
// ---------------------------------------------------------------------------

bool cCrocodile::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferOperationCost(*this, kDragType, cost);
}

int cCrocodile::OnStartOperation(bool byPlayer) {
    const int result =
        StartPaidOperation(*this, byPlayer, kDragType, kActMove, kActHidden, kActMove);
    if (result == kStartAccept) {
        // The first worker to arrive waits unseen for the second.
        operation.arrivalPose = 1;
    }
    return result;
}

bool cCrocodile::OnWorkerArrived(int workerId) {
    const bool accepted = cSubjectObject::OnWorkerArrived(workerId);
    if (!accepted) {
        return false;
    }
    const int n = operation.arrived;
    const sPoint t = CurrentTarget();
    cPerson *person = FindPerson(workerId);
    if (person != nullptr) {
        // The worker is placed beside the target, not beside the crocodile, because it is released
        // there when the drag ends.
        const sPoint at{t.x - boundXS, t.y - (n == 1 ? 8 : 5)};
        person->SetPositionInt(at);
        const sPoint offset{at.x - t.x, at.y - t.y};
        // The first arrival fills points 0 and 1, the second overwrites 1 and fills 2. With both
        // there, point 0 has the y offset -8 and points 1 and 2 have -5.
        SetSupportPoint(n == 1 ? 0 : 1, offset);
        SetSupportPoint(n == 1 ? 1 : 2, offset);
    }
    if (n == 1) {
        // Plain SetAnimation leaves the timer alone. PlayOnce here would make Tick's kLying case
        // finish the operation while the first worker still waits for the second.
        SetAnimation(person != nullptr && person->isWoman == 1 ? kAnimHeldByWoman : kAnimHeldByMan,
                     false);
    } else if (n == 2) {
        StartDrag();
    }
    return true;
}

} // namespace Map
