/*
 * Drives two fires that workers light. The ship's fire is built step by step, each completed
 * operation moving SetStep to the next picture and price, until the last step lights a separate
 * flame that stays on. The dark's fire is a state machine run by Tick: an operation starts the
 * flare-up, stepTimer changes its pictures, burnTimer measures the burning, and the dying ends in
 * GoOut, after which it can be lit again.
 */
#include "game/objects/fire/signal_fires.h"

#include "engine/data/ini_file.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/fire/fire_common.h"

namespace Map {

using namespace fireparts;

namespace {

constexpr int kPayType = 1; // "Person_Get_Resource_Time"

} // namespace

// ---------------------------------------------------------------------------
// Fire for the ship
// ---------------------------------------------------------------------------

cFireForShip::cFireForShip() = default;

bool cFireForShip::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    for (sResourceAmount &pair : costs) {
        ReadResourceAmountBin(pair, s);
    }
    return true;
}

bool cFireForShip::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadResourceAmountListIni(costs, kCostPairs, file, section);
    return true;
}

void cFireForShip::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    for (const sResourceAmount &pair : costs) {
        WriteResourceAmountBin(pair, s);
    }
}

void cFireForShip::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteResourceAmountListIni(costs, kCostPairs, file, section);
}

void cFireForShip::SetStep(int i) {
    SetAnimation(i, false);
    sResourceAmounts cost;
    // Both the step and the stored kind are checked before they serve as indexes. A step without a
    // valid pair leaves the cost empty, so it is free.
    if (i >= 0 && i < kCostPairs && costs[i].kind >= 0 && costs[i].kind < kResourceKinds) {
        cost[costs[i].kind] = costs[i].amount;
    }
    SetOperationCost(params, kPayType, cost);
    // The untouched site lies one layer lower than the later steps.
    layer = i == 0 ? -1 : 0;
}

void cFireForShip::OnLoaded() {
    cObject::OnLoaded();
    SetStep(0);
}

void cFireForShip::Animate(int ms) {
    cObject::Animate(ms);
    // The flame has a player of its own beside the current animation, so it must be advanced here
    // and drawn separately in Draw.
    if (lit) {
        GetAnimPlayer(kFlamePlayer).Update(ms);
    }
}

void cFireForShip::Draw(const sObjectDrawContext *ctx) {
    cSubjectObject::Draw(ctx);
    if (lit) {
        DrawAnimPlayer(GetAnimPlayer(kFlamePlayer), ctx, GetAnimOffset(kFlamePlayer));
    }
}

bool cFireForShip::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferOperationCost(*this, kPayType, cost);
}

const char *cFireForShip::GetHint() {
    return step == 3 ? "#OBJECT_HINT_TO_FIRE" : cSubjectObject::GetHint();
}

int cFireForShip::OnStartOperation(bool byPlayer) {
    return StartPaidOperation(*this, byPlayer, kPayType, kActMoveWithBag, kActGather, kActMove);
}

bool cFireForShip::OnOperationComplete() {
    step += 1;
    SetStep(step);
    // SetStep has already shown the final picture; this part runs once, as the fire is then
    // disabled. The flame is started before lit lets Animate and Draw use it.
    if (step == kSteps) {
        sEventData e(36);
        e.tag = nameHash;
        const sPoint at = GetPositionInt();
        e.x = at.x;
        e.y = at.y;
        PostEvent(e);
        GetAnimPlayer(kFlamePlayer).Start(0);
        SetDisabled(true);
        OpenFogArea(500, 0, true);
        lit = true;
    }
    // The hint returns only under the pointer and while more steps are left, since the last step
    // has just disabled the fire.
    if (IsHovered() && !IsDisabled()) {
        ShowHintChild(*this, true);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Fire for the dark
// ---------------------------------------------------------------------------

cFireForDark::cFireForDark() = default;

bool cFireForDark::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    period = s.ReadInt();
    // Stored as a full integer, not a byte; WriteBin has to keep the same width.
    isPermanent = s.ReadInt() != 0;
    return true;
}

bool cFireForDark::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    period = iniGetInt(file, section, "period", 0);
    isPermanent = iniGetInt(file, section, "isPermanent", 0) != 0;
    return true;
}

void cFireForDark::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(period);
    s.WriteInt(isPermanent ? 1 : 0);
}

void cFireForDark::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("period", period);
    w.Int("isPermanent", isPermanent ? 1 : 0);
}

int cFireForDark::GetOperationState() {
    // The normal operation state applies only while the fire is out; flaring, burning and dying
    // all answer 4.
    return state == kOut ? cSubjectObject::GetOperationState() : 4;
}

void cFireForDark::GetProgress(bool *shown, float *progress, bool *flag) {
    cSubjectObject::GetProgress(shown, progress, flag);
}

void cFireForDark::ShowClickInfo(bool show) {
    cSubjectObject::ShowClickInfo(show);
    if (show) {
        // Set after the base call, so each showing runs for a fresh 2000 ms.
        clickInfoTimer.period = 2000;
        clickInfoTimer.Restart();
    }
}

bool cFireForDark::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    // A fire that is flaring or burning offers an empty cost. While it is dying the price is
    // offered again, though OnStartOperation still waits for kOut.
    if (state == kFlaring || state == kBurning) {
        if (cost != nullptr) {
            *cost = sResourceAmounts();
        }
        return true;
    }
    return OfferOperationCost(*this, kPayType, cost);
}

int cFireForDark::OnStartOperation(bool) {
    // Lit by the player or not, but only while it is out.
    if (operation.state == kOpIdle && state != kOut) {
        return kStartIgnore;
    }
    // Passing true treats every order as the player's, whoever gave it.
    return StartPaidOperation(*this, true, kPayType, kActMove, kActGather, kActMove);
}

void cFireForDark::RestartStep(int periodMs) {
    RestartOnce(stepTimer, periodMs);
}

bool cFireForDark::OnOperationComplete() {
    if (IsHovered() && !IsDisabled()) {
        ShowHintChild(*this, true);
    }
    // The flare-up begins at picture 1, and Tick takes it on from there. The burn timer is not
    // started until the flare-up ends.
    state = kFlaring;
    frame = 1;
    SetAnimation(1, false);
    RestartStep(kStepMs);
    OpenFogArea(kFogMs, 0, false);
    PostEvent(EventAtObject(*this, 35));
    return true;
}

void cFireForDark::GoOut() {
    SetAnimation(0, false);
    state = kOut;
    // Also sets the fog-area flag again, so the next lighting can open the area once more.
    CloseFogArea(*this, kFogMs);
}

bool cFireForDark::Tick(int ms) {
    cSubjectObject::Tick(ms);
    // The burn timer advances before a flare-up that ends in this tick starts
    // it, so a period of 0 starts the dying on the next tick.
    const bool burnt = burnTimer.Update(ms);
    // A permanent fire skips the flare-up and goes straight to burning on its first tick.
    // burnTimer is not started, so it does not burn down, and permanentStarted keeps this to one
    // time.
    if (isPermanent && !permanentStarted) {
        SetAnimation(3, false);
        OpenFogArea(kFogMs, 0, true);
        SetDisabled(true);
        permanentStarted = true;
        state = kBurning;
    }
    if (stepTimer.Update(ms)) {
        if (state == kFlaring) {
            // Pictures 1, 2 and 3 each last one step. The third step end makes frame 4, which
            // keeps picture 3 and starts the burning, so the flare-up takes three steps.
            frame += 1;
            if (frame < 4) {
                SetAnimation(frame, false);
                RestartStep(kStepMs);
            } else {
                SetAnimation(3, false);
                RestartOnce(burnTimer, period);
                state = kBurning;
            }
        } else if (state == kDying) {
            // Dying starts with picture 2 and frame 2. The step ends then show picture 2 again,
            // picture 1 and animation 4, and the one after that calls GoOut.
            if (currentAnimation == 4) {
                GoOut();
            } else {
                if (frame > 0) {
                    SetAnimation(frame, false);
                    frame -= 1;
                } else {
                    SetAnimation(4, false);
                    // The last step lasts as long as animation 4, so it plays to its end before
                    // the fire counts as out. Earlier steps reuse the period already set.
                    stepTimer.period = GetAnimPlayer(4).timer.period;
                }
                RestartStep(stepTimer.period);
            }
        }
    }
    // Handled after stepTimer.Update, so the first dying step is not shortened by the current
    // tick's time.
    if (burnt) {
        frame = 2;
        state = kDying;
        SetAnimation(2, false);
        RestartStep(kStepMs);
    }
    return false;
}

} // namespace Map
