/*
 * Takes a gap from blocked to crossable. Matching event 80 reports or the map record set
 * isCanThrow; until then GetOperationState and GetHint answer for a rope that is not ready. An
 * accepted order brings workers, whose arrival starts throwTimer, and Tick turns the end of that
 * timer into animation 1. Completion shows animation 2, disables the object, frees its path cells
 * and makes the region loaded from the map the new bound.
 */
#include "game/objects/ways/rope.h"

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/name_hash.h"
#include "game/level/record_io.h"
#include "game/objects/ways/ways_common.h"

namespace Map {

using namespace ways;

void cRope::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event == nullptr || isCanThrow || event->id != 80) {
        return;
    }
    static const int32_t rope = int32_t(HashString("Rope1"));
    static const int32_t hook = int32_t(HashString("Hook1"));
    // Both tags feed one counter, so Rope1 followed by Hook1 takes itemsFound to 1 and then 2,
    // which sets isCanThrow. From then on the test at the top returns early and the counter stays
    // put.
    if (event->tag == rope || event->tag == hook) {
        itemsFound += 1;
        if (itemsFound >= 2) {
            isCanThrow = true;
        }
    }
}

bool cRope::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    // Binary fields carry no names, so this order must stay the same as in WriteBin; a field added
    // to one needs the same place in the other.
    isFlipX = stream.ReadInt() != 0;
    regionDelta.x = stream.ReadInt();
    regionDelta.y = stream.ReadInt();
    regionSize.x = stream.ReadInt();
    regionSize.y = stream.ReadInt();
    isCanThrow = stream.ReadInt() != 0;
    return true;
}

bool cRope::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    isFlipX = iniGetInt(file, section, "isFlip", 0) != 0;
    regionDelta.x = iniGetInt(file, section, "regionDeltaX", 0);
    regionDelta.y = iniGetInt(file, section, "regionDeltaY", 0);
    regionSize.x = iniGetInt(file, section, "regionSizeX", 0);
    regionSize.y = iniGetInt(file, section, "regionSizeY", 0);
    isCanThrow = iniGetInt(file, section, "isCanThrow", 0) != 0;
    return true;
}

void cRope::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    stream.WriteInt(isFlipX ? 1 : 0);
    stream.WriteInt(regionDelta.x);
    stream.WriteInt(regionDelta.y);
    stream.WriteInt(regionSize.x);
    stream.WriteInt(regionSize.y);
    stream.WriteInt(isCanThrow ? 1 : 0);
}

void cRope::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("isFlip", isFlipX ? 1 : 0);
    w.Int("regionDeltaX", regionDelta.x);
    w.Int("regionDeltaY", regionDelta.y);
    w.Int("regionSizeX", regionSize.x);
    w.Int("regionSizeY", regionSize.y);
    w.Int("isCanThrow", isCanThrow ? 1 : 0);
}

int cRope::GetOperationState() {
    // State 3 hides whatever the base class would report until the rope can be thrown.
    return isCanThrow ? cSubjectObject::GetOperationState() : 3;
}

bool cRope::Tick(int ms) {
    if (throwTimer.Update(ms)) {
        SetAnimation(1, false);
    }
    return cSubjectObject::Tick(ms);
}

void cRope::OnLoaded() {
    cSubjectObject::OnLoaded();
    if (isFlipX) {
        // All slots are mirrored, not just the one on show, because Tick and OnOperationComplete
        // switch to animations 1 and 2 later.
        for (int i = 0; i < kObjectAnimSlots; ++i) {
            GetAnimPlayer(i).flags |= kAnimFlipX;
        }
    }
}

void cRope::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound)) {
        return;
    }
    const float cx = float(mathRoundToInt(x) + ctx->offsetX + regionDelta.x);
    const float cy = float(mathRoundToInt(y) + ctx->offsetY + regionDelta.y);
    // regionSize holds half sizes: a centre x of 100 with a regionSize.x of 30 draws from 70 to
    // 130.
    grDrawRect(cx - float(regionSize.x), cy - float(regionSize.y), cx + float(regionSize.x),
               cy + float(regionSize.y), 0xff0000ffu);
}

bool cRope::GetOperationOffer(sResourceAmounts *, sResourceAmounts *) {
    return true;
}

const char *cRope::GetHint() {
    if (clickInfoShown && !isCanThrow) {
        const char *own = cSubjectObject::GetHint();
        if (own == nullptr || own[0] == 0) {
            return "#OBJECT_HINT_NEED_ROPE_AND_HOOK";
        }
    }
    return "";
}

int cRope::OnStartOperation(bool byPlayer) {
    const int check = CheckOrderStart(*this, byPlayer, kOpTypeRepair);
    if (check != -1) {
        return check;
    }
    operation.SetKinds(kActMove, kActThrowRope, kActMove);
    operation.workDirection = isFlipX ? 6 : 2;
    StartOperation(kOpTypeRepair);
    return kStartAccept;
}

bool cRope::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // The period is set before the restart so that the throw picture appears kThrowMs after the
    // arrival, while the operation is still running.
    throwTimer.period = kThrowMs;
    throwTimer.Restart();
    OpenFogArea(0, 0, true);
    return true;
}

bool cRope::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    SetAnimation(2, false);
    SetDisabled(true);
    ReleaseObstacle(*this);
    // The region is an offset from the object's position plus half sizes, the same form as the
    // bound, so it is copied without conversion.
    boundX = regionDelta.x;
    boundY = regionDelta.y;
    boundXS = regionSize.x;
    boundYS = regionSize.y;
    return true;
}

} // namespace Map
