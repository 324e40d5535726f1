/*
 * Runs a fed camp fire as a countdown of stages. A completed operation jumps to stage stageMax -
 * 1, then burnTimer makes Tick drop one stage per period until stage 0. SetStage is the hub:
 * animation, feeding cost, timer and fog all follow from the stage there, so a stage changed
 * without it leaves them behind. Going out takes two more steps: Animate swaps the finished dying
 * animation for the out one, and Tick reports the fire once it sees that.
 */
#include "game/objects/fire/fire.h"

#include <algorithm>
#include <cstdint>

#include "engine/data/ini_file.h"
#include "engine/gfx/sprite_base.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/fire/fire_common.h"

namespace Map {

using namespace fireparts;

namespace {

constexpr int kFeedType = 1; // "Person_Get_Resource_Time"
constexpr int kAnimOut = 0;
constexpr int kAnimFull = 3;
constexpr int kAnimDying = 4;

} // namespace

cFire::cFire() = default;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

bool cFire::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // Each stage's cost is followed directly by its period. WriteBin interleaves them in the same
    // way; a change to one loop alone would shift all the fields after it.
    for (int i = 0; i < kStages; ++i) {
        ReadResourceArrayBin(stageCosts[i], s);
        periods[i] = s.ReadInt();
    }
    // The type is narrowed to one signed byte, so a stored 255 becomes -1. ReadIni narrows too,
    // which keeps both formats equal.
    fireType = static_cast<int8_t>(s.ReadByte());
    stageMax = s.ReadInt();
    isRequest = s.ReadInt() != 0;
    return true;
}

bool cFire::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    gFixedStr<16> key;
    for (int i = 0; i < kStages; ++i) {
        key.Format("%d", i);
        ReadResourceArrayIni(stageCosts[i], file, section, key.c_str());
        key.Format("period%d", i);
        periods[i] = iniGetInt(file, section, key.c_str(), 0);
    }
    fireType = static_cast<int8_t>(iniGetInt(file, section, "fireType", 0));
    stageMax = iniGetInt(file, section, "stageMax", 0);
    isRequest = iniGetInt(file, section, "isRequest", 0) != 0;
    return true;
}

void cFire::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    for (int i = 0; i < kStages; ++i) {
        WriteResourceArrayBin(stageCosts[i], s);
        s.WriteInt(periods[i]);
    }
    s.WriteByte(static_cast<uint8_t>(fireType));
    s.WriteInt(stageMax);
    s.WriteInt(isRequest ? 1 : 0);
}

void cFire::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    gFixedStr<16> key;
    for (int i = 0; i < kStages; ++i) {
        key.Format("%d", i);
        WriteResourceArrayIni(stageCosts[i], file, section, key.c_str());
        key.Format("period%d", i);
        w.Int(key.c_str(), periods[i]);
    }
    w.Int("fireType", static_cast<int8_t>(fireType));
    w.Int("stageMax", stageMax);
    w.Int("isRequest", isRequest ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Stages
// ---------------------------------------------------------------------------

int cFire::StageAnimation(int s, bool dying) const {
    // Stage 0 has two looks: the dying animation after burning down, or the out animation at once
    // when the fire is merely loaded unlit.
    if (s <= 0) {
        return dying ? kAnimDying : kAnimOut;
    }
    // The highest stage always shows the full fire; a stageMax above 4 would
    // reach below the first burning animation at the low stages.
    // In 64 bits: any stageMax a record holds keeps the sum in range.
    const int64_t anim = int64_t(kAnimFull) + 1 - (int64_t(stageMax) - s);
    // With stageMax 4, stages 3, 2 and 1 give animations 3, 2 and 1. With stageMax 6, stage 5
    // gives 3, while stage 1 gives -1 and is lifted to 0.
    return int(std::clamp<int64_t>(anim, 0, kAnimDying));
}

void cFire::SetStage(int s, bool dying) {
    stage = s;
    SetAnimation(StageAnimation(s, dying), false);
    // Stages beyond the four stored ones cost nothing and burn for the default period: with
    // stageMax 6, stage 5 runs 10000 ms.
    SetOperationCost(params, kFeedType, s >= 0 && s < kStages ? stageCosts[s] : sResourceAmounts());
    if (s > 0) {
        RestartOnce(burnTimer, s < kStages ? periods[s] : kDefaultPeriodMs);
        return;
    }
    // Stage 0 starts no timer, so the countdown ends here and periods[0] is not waited for.
    CloseFogArea(*this, 0);
}

void cFire::Kindle(int fireTypeValue, int lastPeriodMs) {
    fireType = fireTypeValue;
    SetDisabled(true);
    if (fireType == kFireBurning) {
        periods[0] = kQuickPeriodMs;
        periods[1] = kQuickPeriodMs;
        periods[2] = kQuickPeriodMs;
    }
    // Must be stored before SetStage, which starts the timer from periods[3]. Kindled as type 3
    // with 5000 ms, the fire spends 5000 ms at stage 3 and 200 ms at each of stages 2 and 1, going
    // out after about 5400 ms.
    periods[3] = lastPeriodMs;
    SetStage(3, true);
    outReported = false;
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

void cFire::OnLoaded() {
    cObject::OnLoaded();
    if (fireType == kFireBurning) {
        SetStage(3, false);
        // SetStage has just started the timer; stopping it afterwards is what holds the fire at
        // stage 3.
        burnTimer.Stop();
    } else {
        if (stageMax == 0) {
            stageMax = kStages;
        }
        for (int32_t &p : periods) {
            if (p == 0) {
                p = kDefaultPeriodMs;
            }
        }
        SetStage(0, false);
    }
    if (isRequest) {
        if (cObjectManager *registry = GetObjectManager()) {
            if (cPathFinder *finder = registry->GetPathFinder()) {
                finder->AddUnreachedBuilding(this);
            }
        }
        hideHintOnLeave = false;
        // OnReachable tests this flag before it shows the hint child.
        autoHideClickInfo = true;
    }
}

void cFire::OnReachable() {
    cObject::OnReachable();
    if (autoHideClickInfo) {
        ShowHintChild(*this, true);
    }
}

void cFire::Animate(int ms) {
    cObject::Animate(ms);
    // Leaving the dying animation only when it has ended lets it play through; the out animation
    // then triggers the report in Tick.
    if (stage == 0 && currentAnimation == kAnimDying &&
        GetAnimPlayer(kAnimDying).timer.IsStopped()) {
        SetAnimation(kAnimOut, false);
    }
}

bool cFire::Tick(int ms) {
    if (burnTimer.Update(ms)) {
        SetStage(stage - 1, true);
        if (fireType == kFireNormal) {
            // Lighting the fire disabled it. A normal fire accepts workers again from its first
            // drop, well before it is out.
            SetDisabled(false);
        }
    }
    // The test is on the animation, not the stage, so the report and the removal wait for the
    // dying animation. outReported limits event 33 to one per burn-out until the next lighting
    // clears it.
    if (currentAnimation == kAnimOut && !outReported) {
        sEventData e(33);
        e.objectId = id;
        e.tag = nameHash;
        PostEvent(e);
        if (fireType == kFireTemporary) {
            Kill();
        } else {
            outReported = true;
        }
    }
    return cSubjectObject::Tick(ms);
}

void cFire::GetSpriteSize(sObjectSpriteSize &out) const {
    out = sObjectSpriteSize();
    // The size comes from the full fire whatever stage is showing, so it does not change as the
    // fire burns down.
    const sAnimInstance &full = GetAnimPlayer(kAnimFull);
    if (full.sprite == nullptr) {
        return;
    }
    out.width = full.sprite->width;
    out.height = full.sprite->height;
    out.spriteName = full.sprite->DisplayName();
}

// ---------------------------------------------------------------------------
// The workers' operation
// ---------------------------------------------------------------------------

bool cFire::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferOperationCost(*this, kFeedType, cost);
}

int cFire::OnStartOperation(bool byPlayer) {
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!IsOperationAllowed()) {
        return kStartRefuse;
    }
    // A second order during a running operation is ignored rather than refused, and is checked
    // before the price.
    if (operation.state != kOpIdle) {
        return kStartIgnore;
    }
    if (!CanPayOperation(kFeedType)) {
        return kStartRefuse;
    }
    operation.SetKinds(kActMove, kActGather, kActMove);
    StartOperation(kFeedType);
    return kStartAccept;
}

bool cFire::OnOperationComplete() {
    OpenFogArea(0, 0, true);
    // With stageMax 4 this is stage 3, which also starts the timer over periods[3]. The eternal
    // type therefore has to stop the timer after this call.
    SetStage(stageMax - 1, true);
    if (fireType == kFireEternal) {
        burnTimer.Stop();
    }
    sEventData e(34);
    e.tag = parentTag;
    e.tag2 = nameHash;
    const sPoint at = GetPositionInt();
    e.x = at.x;
    e.y = at.y;
    PostEvent(e);
    outReported = false;
    SetDisabled(true);
    return true;
}

} // namespace Map
