/*
 * Trades a fixed gain for the cost of a collect operation. OnStartOperation checks and orders the
 * workers, OnWorkerArrived hands them the gain and posts the trade events, and OnOperationComplete
 * ends the trade and may disable the trader. Between trades Animate changes the idle animation by
 * idleTimer; the actionPlaying flag holds that timer while the trade animation shows.
 */
#include "game/objects/deliveries/money_changer.h"

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/deliveries/deliveries_common.h"
#include "game/objects/deliveries/item_receivers.h"

namespace Map {

bool cMoneyChanger::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // Clamping turns a kind such as -1 or 40 into 25, the value that the later tests against
    // kResourceKinds keep from being used as an index.
    gain.kind = ClampResourceKind(s.ReadInt());
    gain.amount = s.ReadInt();
    isOnlyOneExchange = s.ReadInt() != 0;
    isPlayAnimOnAction = s.ReadInt() != 0;
    quest = s.ReadInt();
    actionSound.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cMoneyChanger::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadResourceAmountIni(gain, file, section);
    gain.kind = ClampResourceKind(gain.kind);
    isOnlyOneExchange = iniGetInt(file, section, "isOnlyOneExchange", 0) != 0;
    isPlayAnimOnAction = iniGetInt(file, section, "isPlayAnimOnAction", 0) != 0;
    quest = iniGetInt(file, section, "quest", 0);
    actionSound.FromText(iniGetString(file, section, "actionSound", ""));
    return true;
}

void cMoneyChanger::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(gain.kind);
    s.WriteInt(gain.amount);
    s.WriteInt(isOnlyOneExchange ? 1 : 0);
    s.WriteInt(isPlayAnimOnAction ? 1 : 0);
    s.WriteInt(quest);
    s.WriteString(actionSound.c_str());
}

void cMoneyChanger::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    if (gain.kind != kResourceNone) {
        WriteResourceAmountIni(gain, file, section);
    }
    const IniWriter w{file, section};
    w.Int("isOnlyOneExchange", isOnlyOneExchange ? 1 : 0);
    w.Int("isPlayAnimOnAction", isPlayAnimOnAction ? 1 : 0);
    w.Int("quest", quest);
    w.Text("actionSound", actionSound.c_str());
}

void cMoneyChanger::OnLoaded() {
    // The random factor gives traders loaded together different waits, so they need not change
    // animation in step.
    RestartTimer(idleTimer, GetAnimPlayer(0).timer.period * Random::get(6));
}

void cMoneyChanger::Animate(int ms) {
    // The flag is tested first, so idleTimer does not advance during a trade animation and cannot
    // replace it.
    if (!actionPlaying && idleTimer.Update(ms)) {
        if (currentAnimation != 0) {
            SetAnimation(0, false);
            // With a period of 1000 and a factor of 3, animation 0 stays for 3000 ms. Animation 1
            // or 2 then plays for one period before 0 returns.
            idleTimer.period = GetAnimPlayer(0).timer.period * Random::get(6, 1);
        } else {
            // The drawn number is not used: the call moves stream 1 on, and bit 30 of its new
            // state chooses between animations 1 and 2.
            Random::get(32768, 1);
            const int next = (Random::GetState(1) & (1u << 30)) != 0 ? 2 : 1;
            SetAnimation(next, false);
            idleTimer.period = GetAnimPlayer(next).timer.period;
        }
        RestartTimer(idleTimer, idleTimer.period);
    }
    cSubjectObject::Animate(ms);
}

bool cMoneyChanger::Tick(int ms) {
    // A worker drops its cargo once its arrival is handled: the gain is given
    // again while the trade runs, so the workers leave with it.
    if (operation.state == kOpStarted || operation.state == kOpWorking) {
        operation.SetWorkersCargo(gain.kind, gain.amount);
    }
    return cSubjectObject::Tick(ms);
}

bool cMoneyChanger::GetOperationOffer(sResourceAmounts *gainOut, sResourceAmounts *cost) {
    // The gain record has no "none" slot to show: kinds 0..24 only.
    if (gainOut != nullptr && gain.kind < kResourceKinds) {
        (*gainOut)[gain.kind] = gain.amount;
    }
    if (cost != nullptr) {
        FillOperationCost(kOpTypeCollect, *cost, true);
    }
    return CanPayOperation(kOpTypeCollect);
}

int cMoneyChanger::OnStartOperation(bool byPlayer) {
    // Passing refuse as true leaves the choice of answer to OrderWorkerOperation: ignored when an
    // idle trader is not clicked by the player, refused otherwise. The zero actions are never set,
    // and a running trade keeps its settings.
    if (operation.state != kOpIdle || !byPlayer || !CanPayOperation(kOpTypeCollect)) {
        return OrderWorkerOperation(*this, byPlayer, true, kOpTypeCollect, 0, 0, 0);
    }
    operation.toHomeWhenEmpty = true;
    const int back = gain.kind < kResourceKinds ? GetCollectKind(gain.kind) : kActMove;
    if (!actionSound.Empty()) {
        // A trade with a sound lasts 3000 ms whatever time was loaded. The value has to be in
        // place before the order below starts the operation.
        params.time[kOpTypeCollect] = kSoundTradeMs;
    }
    return OrderWorkerOperation(*this, byPlayer, false, kOpTypeCollect,
                                CarryActionFor(*this, kOpTypeCollect), kActTalk, back);
}

bool cMoneyChanger::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    if (isPlayAnimOnAction) {
        // Holds idleTimer in Animate until OnOperationComplete clears it.
        actionPlaying = true;
        SetAnimation(3, false);
        if (!actionSound.Empty()) {
            PlayLevelSound(actionSound.c_str(), mathRoundToInt(x), 1.0f);
        }
    }
    operation.SetWorkersCargo(gain.kind, gain.amount);
    sEventData shop(116);
    shop.x = mathTruncToInt(x);
    shop.y = mathTruncToInt(y);
    PostEvent(shop);
    if (quest != 0) {
        // The copy keeps the position of event 116. Quest 0 posts 116 alone, quest 3 posts 116 and
        // 12, and quest 15 posts 116, 12 and 74, the last two with value 15.
        sEventData step = shop;
        step.id = 12;
        step.value0 = quest;
        PostEvent(step);
        if (quest == 15) {
            step.id = 74;
            PostEvent(step);
        }
    }
    return true;
}

bool cMoneyChanger::OnOperationComplete() {
    if (isOnlyOneExchange) {
        SetDisabled(true);
    }
    if (isPlayAnimOnAction) {
        actionPlaying = false;
        SetAnimation(0, false);
        // The timer stood still during the trade, so it starts anew with one full period of
        // animation 0.
        RestartTimer(idleTimer, GetAnimPlayer(0).timer.period);
    }
    cSubjectObject::OnOperationComplete();
    return true;
}

} // namespace Map
