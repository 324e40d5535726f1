/*
 * Runs the dragon fight as a chain of states driven by three callbacks. OnStartOperation orders
 * the work, OnWorkerArrived starts the battle once enough fighters have come, and Animate notices
 * the end of the battle animation and calls EndBattle. From then on Tick counts down the cheering
 * and advances the cross-fade, two separate clocks started together. The four read and write
 * methods share one field table, so the binary and ini forms cover the same values.
 */
#include "game/objects/finale/dragon_battle.h"

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/random_streams.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

// The record's int32 fields after the subject part, in stored order.
struct sBattleInts {
    const char *key;
    int32_t cDragonBattle::*field;
};

// ReadBin and WriteBin walk this table in order and store no keys, so moving or inserting a row
// changes the binary layout. The keys serve the ini form only.
constexpr sBattleInts kInts[] = {
    {"grassX", &cDragonBattle::grassX},
    {"grassY", &cDragonBattle::grassY},
    {"treeX", &cDragonBattle::treeX},
    {"treeY", &cDragonBattle::treeY},
    {"leafX", &cDragonBattle::leafX},
    {"leafY", &cDragonBattle::leafY},
    {"alphaShowTime", &cDragonBattle::alphaShowTime},
    {"timeHappy", &cDragonBattle::timeHappy},
};

} // namespace

cDragonBattle::cDragonBattle() {
    workersNeeded = kFighters;
    needsIdleWorkers = true;
}

bool cDragonBattle::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    for (const sBattleInts &f : kInts) {
        this->*f.field = s.ReadInt();
    }
    battleSound.FromText(s.ReadString());
    treeRebornSound.FromText(s.ReadString());
    return true;
}

bool cDragonBattle::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    for (const sBattleInts &f : kInts) {
        // A missing key gives 0, not the default from the class, so a section without
        // "alphaShowTime" has no cross-fade time.
        this->*f.field = iniGetInt(file, section, f.key, 0);
    }
    battleSound.FromText(iniGetString(file, section, "battleSound", ""));
    treeRebornSound.FromText(iniGetString(file, section, "treeRebornSound", ""));
    return true;
}

void cDragonBattle::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    for (const sBattleInts &f : kInts) {
        s.WriteInt(this->*f.field);
    }
    s.WriteString(battleSound.c_str());
    s.WriteString(treeRebornSound.c_str());
}

void cDragonBattle::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    for (const sBattleInts &f : kInts) {
        w.Int(f.key, this->*f.field);
    }
    w.Text("battleSound", battleSound.c_str());
    w.Text("treeRebornSound", treeRebornSound.c_str());
}

bool cDragonBattle::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    // Serves two questions: with a cost pointer it fills in the price, without one it tells
    // whether the price can be met. The gain argument is not used.
    if (cost != nullptr) {
        return FillOperationCost(kOperationType, *cost, true);
    }
    return CanPayOperation(kOperationType);
}

int cDragonBattle::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer || !CanPayOperation(kOperationType)) {
        return kStartIgnore;
    }
    if (state != kIdle) {
        return kStartRefuse;
    }
    operation.SetKinds(kActMove, kActDragonStrike, kActMove);
    // The work is made 1300 shorter than the battle animation: a period of 5000 gives 3700. It
    // must be stored before StartOperation, which reads it through GetOperationTime.
    params.time[kOperationType] = GetAnimPlayer(2).timer.period - kOperationLeadMs;
    StartOperation(kOperationType);
    // At the end of the work the fighters cheer where they stand.
    operation.rejoice = true;
    return kStartAccept;
}

bool cDragonBattle::StartOperation(int operationType) {
    if (!CanPayOperation(operationType)) {
        return false;
    }
    // The fight needs what the cost names but spends none of it.
    const bool ordered =
        operation.Order(operationType, sResourceAmounts(), GetOperationTime(params, operationType));
    // The sign restarts even if the order fails, but the click info is hidden only on success.
    RestartSign(true);
    if (ordered) {
        ShowClickInfo(false);
    }
    return ordered;
}

bool cDragonBattle::OnWorkerArrived(int workerId) {
    // The strike is an action the workers load on the dragon level only.
    if (Map::cObjectManager *registry = Map::GetObjectManager()) {
        if (auto *fighter = dynamic_cast<cPerson *>(registry->FindById(workerId))) {
            fighter->EnsureActionAnimations(kActDragonStrike);
        }
    }
    // The base call must come first, since the test below relies on its updated arrival count. The
    // first two fighters only wait; the state check keeps a later arrival from restarting the
    // battle.
    const bool accepted = cSubjectObject::OnWorkerArrived(workerId);
    if (accepted && state == kIdle && operation.arrived >= kFighters) {
        SetAnimation(2, false);
        state = kBattle;
        PlayFinaleSound(battleSound.c_str(), x);
    }
    return accepted;
}

// Expects to be called once, at the end of the battle. Leaving kBattle here is what stops Animate
// from calling it again on the next frame.
void cDragonBattle::EndBattle() {
    cheerCountdown = timeHappy;
    state = kCheering;
    crossFading = true;
    PlayFinaleSound(treeRebornSound.c_str(), x);
    sEventData e = MakeObjectEvent(84, *this, true);
    if (g_eventDispatcher != nullptr) {
        g_eventDispatcher->SendEvent(&e);
    }
}

void cDragonBattle::Animate(int ms) {
    cObject::Animate(ms);
    if (state == kBattle && IsCurrentAnimFinished(*this)) {
        EndBattle();
    }
}

bool cDragonBattle::Tick(int ms) {
    if (state == kIdle && IsCurrentAnimFinished(*this)) {
        // A draw of 0 or 1 plays the idle sound with animation 1; otherwise animation 0 runs
        // again.
        if (Random::get(10, 1) <= 1) {
            PlayFinaleSound("DragonIdle", x);
            SetAnimation(1, false);
        } else {
            SetAnimation(0, false);
        }
    }
    // A countdown that starts at or below 0 (no "timeHappy") ends the
    // cheering on the next tick, so the fighters are always released.
    if (state == kCheering) {
        cheerCountdown -= ms;
        if (cheerCountdown <= 0) {
            // The fighters are let go before the object is disabled, and the move to kDone makes
            // event 129 go out only once.
            operation.Abort();
            state = kDone;
            SetDisabled(true);
            sEventData e = MakeObjectEvent(129, *this, true);
            PostEvent(e);
        }
    }
    if (crossFading) {
        crossFadeElapsed += ms;
        // Clamping to the full time keeps crossFade at 1 or below. With 1500 set, 375 elapsed
        // gives 0.25.
        if (crossFadeElapsed >= alphaShowTime) {
            crossFadeElapsed = alphaShowTime;
            crossFading = false;
        }
        // Without a cross-fade time the reborn tree shows at once.
        crossFade = alphaShowTime > 0 ? float(crossFadeElapsed) / float(alphaShowTime) : 1.0f;
    }
    return cSubjectObject::Tick(ms);
}

void cDragonBattle::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // The two trees get opposite alphas. With a context alpha of 255 and crossFade at 0.25, o is
    // 63.75, so player 3 is drawn at 191 and player 4 at 63.
    const float o = float(ctx->alpha) * crossFade;
    const sPoint origin{ctx->offsetX + mathTruncToInt(x), ctx->offsetY + mathTruncToInt(y)};
    const float sx = objectScale * ctx->scaleX;
    const float sy = objectScale * ctx->scaleY;
    GetAnimPlayer(3).DrawScaledAlpha(sPoint{origin.x + treeX, origin.y + treeY},
                                     mathTruncToInt(255.0f - o), sx, sy);
    GetAnimPlayer(4).DrawScaledAlpha(sPoint{origin.x + leafX, origin.y + leafY}, mathTruncToInt(o),
                                     sx, sy);
    // The trees are drawn in every state, and before the dragon so that it covers them. The dragon
    // itself disappears as soon as the cheering begins.
    if (state == kIdle || state == kBattle) {
        cSubjectObject::Draw(ctx);
    }
}

} // namespace Map
