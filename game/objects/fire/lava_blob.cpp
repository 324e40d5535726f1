/*
 * Puts a lava blob out in overlapping timed steps. A worker's arrival sets putOutTimer, whose end
 * starts the steam and fadeTimer; Draw fades the blob by fadeTimer, and its end removes the
 * object. Completing the work frees the way separately, so the blob may still be fading by then.
 */
#include "game/objects/fire/lava_blob.h"

#include "engine/util/math.h"
#include "game/level/person.h"
#include "game/objects/buildings/building.h"
#include "game/objects/fire/fire_common.h"

namespace Map {

using namespace fireparts;

namespace {

constexpr int kRepairType = 2; // "Person_Repair_Time"

} // namespace

cLavaBlob::cLavaBlob() {
    // A stopped steam timer is the sign for "no steam" that Animate, Draw and IsSteaming test.
    GetAnimPlayer(kSteamPlayer).timer.flags |= sTimer::kStopped;
}

void cLavaBlob::Animate(int ms) {
    sAnimInstance &steam = GetAnimPlayer(kSteamPlayer);
    if (!steam.timer.IsStopped() && steam.Update(ms) && (steam.flags & kAnimLoop)) {
        steam.Start(0);
    }
    cObject::Animate(ms);
}

void cLavaBlob::StartSteam() {
    sAnimInstance &steam = GetAnimPlayer(kSteamPlayer);
    steam.Start(0);
    // The fade lasts exactly one run of the steam animation, so both end together.
    RestartOnce(fadeTimer, steam.timer.period);
}

bool cLavaBlob::Tick(int ms) {
    if (putOutTimer.Update(ms)) {
        StartSteam();
    }
    if (fadeTimer.Update(ms)) {
        Kill();
    }
    return cSubjectObject::Tick(ms);
}

void cLavaBlob::Draw(const sObjectDrawContext *ctx) {
    const sAnimInstance &steam = GetAnimPlayer(kSteamPlayer);
    if (steam.timer.IsStopped() || ctx == nullptr) {
        cSubjectObject::Draw(ctx);
        return;
    }
    const int length = steam.timer.period;
    // Without a length the blob counts as fully faded, which also avoids a division by zero.
    const float elapsed = length > 0 ? float(fadeTimer.value) / float(length) : 1.0f;
    sObjectDrawContext faded = *ctx;
    // At 250 of 1000 ms the alpha is 0.75 * 255, cut to 191. Only the copied context is faded; the
    // steam below is drawn with the caller's.
    faded.alpha = mathTruncToInt((1.0f - (elapsed > 1.0f ? 1.0f : elapsed)) * 255.0f);
    cSubjectObject::Draw(&faded);
    DrawAnimPlayer(steam, ctx, GetAnimOffset(kSteamPlayer));
}

bool cLavaBlob::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (!burning) {
        if (cost != nullptr) {
            *cost = sResourceAmounts();
        }
        return true;
    }
    return OfferOperationCost(*this, kRepairType, cost);
}

const char *cLavaBlob::GetHint() {
    return operation.state == kOpWorking ? "#OBJECT_HINT_EXTINQUISHING_FIRE"
                                         : cSubjectObject::GetHint();
}

int cLavaBlob::OnStartOperation(bool byPlayer) {
    return StartPaidOperation(*this, byPlayer, kRepairType, kActMoveWithWater, kActPutOutFire,
                              kActMove);
}

bool cLavaBlob::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // Work of 2000 ms starts the steam after 1700 ms, 300 ms before the end. Work of 300 ms or
    // less leaves no positive lead and starts it at once.
    const int lead = operation.duration - kSteamLeadMs;
    if (lead > 0) {
        RestartOnce(putOutTimer, lead);
    } else {
        // Work shorter than the steam's lead: the steam rises on arrival.
        putOutTimer.Stop();
        StartSteam();
    }
    PostEvent(MakePositionEvent(*this, 17, false, false));
    return true;
}

bool cLavaBlob::OnOperationComplete() {
    burning = false;
    sEventData e = MakePositionEvent(*this, 18, true, true);
    PostEvent(e);
    FreeObstacle(*this);
    OpenFogArea(0, 0, true);
    // The object stays, disabled, until fadeTimer runs out in Tick.
    SetDisabled(true);
    return true;
}

} // namespace Map
