/*
 * Handles two kinds of objects that workers serve: a receiver that takes a listed sequence of
 * items, and an item that is touched once. For the receiver, RefreshOffer turns entry nextItem
 * into the cost that is checked and ordered; an arrival sets a flag, and the completion uses that
 * flag up to advance the sequence. The custom receiver also puts the offered goods into the
 * player's store on event 80. The touch item goes through SetTouchState, which chooses the
 * animation, and Animate moves it on whenever a period ends.
 */
#include "game/objects/deliveries/item_receivers.h"

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/level/level_context.h"
#include "game/level/level_parts.h"
#include "game/level/level_seams.h"
#include "game/level/person.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

// Swaps the effect in slot 0, which the object owns: the old one is deleted before its pointer is
// overwritten, and delete accepts an empty slot. PlaceEffect follows because it has to work on the
// new effect.
void ReplaceEffect(cSubjectObject &object, const char *name) {
    delete object.placeEffect0;
    object.placeEffect0 = CreatePlaceEffect(name);
    object.PlaceEffect(0);
}

} // namespace

// ---------------------------------------------------------------------------
// Item receiver
// ---------------------------------------------------------------------------

bool cItemReceiver::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    itemKinds.Clear();
    itemAmounts.Clear();
    // Kinds and amounts are stored as two lists, each with its own count, so their lengths can
    // differ; RefreshOffer copes with a missing amount. The fields must be read in the order in
    // which WriteBin writes them.
    const int kinds = ReadCount(s);
    for (int i = 0; i < kinds && !s.HasFailed(); ++i) {
        gFixedStr<100> kind(s.ReadString());
        // The stream is tested again after the read, so an entry cut off by a failure does not
        // enter the list.
        if (!s.HasFailed()) {
            itemKinds.PushBack(kind);
        }
    }
    const int amounts = ReadCount(s);
    for (int i = 0; i < amounts && !s.HasFailed(); ++i) {
        const int amount = s.ReadInt();
        if (!s.HasFailed()) {
            itemAmounts.PushBack(amount);
        }
    }
    time = s.ReadInt();
    receiverSound.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cItemReceiver::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    itemKinds.Clear();
    itemAmounts.Clear();
    gFixedStr<32> key;
    // Entries are numbered from 0 without gaps: the first missing or empty key ends the list, so
    // with items 0, 1 and 3 in the section only the first two are read. WriteIni uses the same key
    // text, and both must change together.
    for (int i = 0;; ++i) {
        key.Format("reveiveItem%d", i);
        const char *kind = iniGetString(file, section, key.c_str(), "");
        if (kind == nullptr || kind[0] == 0) {
            break;
        }
        itemKinds.PushBack(gFixedStr<100>(kind));
    }
    for (int i = 0;; ++i) {
        key.Format("reveiveCost%d", i);
        // The default of -1 marks a missing key, so an amount of 0 is kept as a real entry and a
        // negative one ends the list.
        const int amount = iniGetInt(file, section, key.c_str(), -1);
        if (amount < 0) {
            break;
        }
        itemAmounts.PushBack(amount);
    }
    time = iniGetInt(file, section, "time", 0);
    receiverSound.FromText(iniGetString(file, section, "receiverSound", ""));
    return true;
}

void cItemReceiver::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(itemKinds.Count());
    for (const gFixedStr<100> &kind : itemKinds) {
        s.WriteString(kind.c_str());
    }
    s.WriteInt(itemAmounts.Count());
    for (int32_t amount : itemAmounts) {
        s.WriteInt(amount);
    }
    s.WriteInt(time);
    s.WriteString(receiverSound.c_str());
}

void cItemReceiver::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    gFixedStr<32> key;
    for (int i = 0; i < itemKinds.Count(); ++i) {
        key.Format("reveiveItem%d", i);
        w.Text(key.c_str(), itemKinds[i].c_str());
    }
    for (int i = 0; i < itemAmounts.Count(); ++i) {
        key.Format("reveiveCost%d", i);
        w.Int(key.c_str(), itemAmounts[i]);
    }
    w.Int("time", time);
    w.Text("receiverSound", receiverSound.c_str());
}

// Rebuilds the cost from nextItem and must run after each change of it. Params and offer are
// cleared first; otherwise the kind of the previous item would stay in the cost, and a step from 5
// of one kind to 3 of another would ask for both. With no items left, both stay cleared.
void cItemReceiver::RefreshOffer() {
    InitOperationParams(params);
    offer = sResourceAmounts();
    if (!HasItemsLeft()) {
        return;
    }
    const int kind = FindResourceKind(&GetResourceKinds(), itemKinds[nextItem].c_str());
    // A delivery without its amount in the map asks for nothing.
    const int amount = nextItem < itemAmounts.Count() ? itemAmounts[nextItem] : 0;
    offer[kind] = amount;
    params.cost[kOpTypeDeliver][kind] = amount;
    params.time[kOpTypeDeliver] = time;
}

int cItemReceiver::GetOperationState() {
    // A running operation is tested before the price, so it reports 4 even when the store could no
    // longer pay for another delivery. An operation that is only ordered goes on to the later
    // tests.
    if (operation.state != kOpIdle && operation.state != kOpOrdered) {
        return 4;
    }
    if (!CanPayOperation(kOpTypeDeliver)) {
        return 3;
    }
    return cSubjectObject::GetOperationState();
}

void cItemReceiver::OnLoaded() {
    cObject::OnLoaded();
    // The sequence starts over at each load, and RefreshOffer needs the index to be reset first.
    nextItem = 0;
    RefreshOffer();
}

bool cItemReceiver::OnMouseEnter(sPoint point) {
    // Once the sequence is finished the base handling is skipped and the answer is simply true.
    return HasItemsLeft() ? cSubjectObject::OnMouseEnter(point) : true;
}

bool cItemReceiver::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (cost != nullptr) {
        // The cost record has no "none" slot to show: kinds 0..24 only.
        for (int kind = 0; kind < kResourceKinds; ++kind) {
            (*cost)[kind] = offer[kind];
        }
    }
    return HasItemsLeft();
}

bool cItemReceiver::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // Set only after the base class has accepted the worker. This flag is what makes the next
    // completion count as a delivery.
    arrived = true;
    return true;
}

bool cItemReceiver::OnOperationComplete() {
    // A completion without an arrival leaves the sequence where it is. The flag is saved here
    // because it is cleared below, while the result still has to report it.
    const bool delivered = arrived;
    if (delivered) {
        if (!receiverSound.Empty()) {
            PlayLevelSound(receiverSound.c_str(), mathRoundToInt(x), 1.0f);
        }
        // The index moves before RefreshOffer reads it, and event 86 then carries the number of
        // deliveries made. With two items the first completion posts 86 with value 1; the second
        // posts 86 with value 2 and then event 129.
        nextItem += 1;
        arrived = false;
        RefreshOffer();
        sEventData e = MakeAtEvent(*this, 86, false);
        e.value0 = nextItem;
        PostEvent(e);
    }
    if (!HasItemsLeft()) {
        sEventData e = MakeAtEvent(*this, 129, true);
        e.value0 = 1;
        PostEvent(e);
    }
    return delivered;
}

int cItemReceiver::OnStartOperation(bool byPlayer) {
    // Orders are also refused between an arrival and its completion. CancelOperation must
    // therefore clear the flag, or the receiver would go on refusing.
    const bool refuse = !CanPayOperation(kOpTypeDeliver) || arrived;
    return OrderWorkerOperation(*this, byPlayer, refuse, kOpTypeDeliver, kActMove,
                                personVisibleState, kActMove);
}

bool cItemReceiver::StartOperation(int operationType) {
    if (operationType != kOpTypeDeliver) {
        return false;
    }
    // The order is paid from offer, so RefreshOffer must have run for the current item. The click
    // info is hidden only when the order was taken, while the sign restarts in both cases.
    // OrderWorkerOperation does not use the returned value.
    const bool ordered = operation.Order(kOpTypeDeliver, offer, time);
    RestartSign(true);
    if (ordered) {
        ShowClickInfo(false);
    }
    return false;
}

void cItemReceiver::CancelOperation() {
    cSubjectObject::CancelOperation();
    arrived = false;
}

// ---------------------------------------------------------------------------
// Custom item receiver
// ---------------------------------------------------------------------------

void cCustomItemReceiver::SubscribeEvents(cEventDispatcher *hub) {
    cItemReceiver::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(80, this);
    }
}

void cCustomItemReceiver::OnEvent(const sEventData *event) {
    cItemReceiver::OnEvent(event);
    if (event == nullptr || event->id != 80) {
        return;
    }
    // The count goes up before the store is looked at, so a treasure opened while there is no
    // store still counts. The first two events only count; the third and each later one add the
    // current offer. nextItem does not move here, so workers still have to make the delivery.
    treasuresSeen += 1;
    sResourceStore *store = GetPlayerStore();
    if (treasuresSeen < 3 || store == nullptr) {
        return;
    }
    sResourceAmounts given;
    for (int kind = 0; kind < kResourceKinds; ++kind) {
        if (offer[kind] > 0) {
            given[kind] = offer[kind];
        }
    }
    AddResources(given, sPoint{0, 0}, *store);
}

// ---------------------------------------------------------------------------
// Touch item
// ---------------------------------------------------------------------------

bool cTouchItem::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    randomAnimFactor = s.ReadFloat();
    flyAnim.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cTouchItem::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    randomAnimFactor = iniGetFloat(file, section, "randomAnimFactor", 0.0f);
    flyAnim.FromText(iniGetString(file, section, "flyAnim", ""));
    return true;
}

void cTouchItem::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteFloat(randomAnimFactor);
    s.WriteString(flyAnim.c_str());
}

void cTouchItem::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("randomAnimFactor", randomAnimFactor);
    w.Text("flyAnim", flyAnim.c_str());
}

// The item's own lists come before the base part, unlike in ReadBin, where the base goes first.
// WriteAnimsBin keeps the same order, and the two must stay matched.
bool cTouchItem::ReadAnimsBin(cBinaryStream &s) {
    untouchedAnims.Clear();
    touchedAnims.Clear();
    ReadAnimRefListBin(untouchedAnims, s);
    ReadAnimRefListBin(touchedAnims, s);
    touchAnim.ReadBin(s);
    return cSubjectObject::ReadAnimsBin(s);
}

bool cTouchItem::ReadAnimsIni(sFilePath file, const char *section) {
    untouchedAnims.Clear();
    touchedAnims.Clear();
    ReadAnimRefListIni("untouched", file, section, untouchedAnims);
    ReadAnimRefListIni("touched", file, section, touchedAnims);
    // The member is reset before reading so that nothing from an earlier load remains in it.
    touchAnim = sAnimRef();
    touchAnim.ReadIni("touch", file, section);
    return cSubjectObject::ReadAnimsIni(file, section);
}

void cTouchItem::WriteAnimsBin(cBinaryStream &s) const {
    WriteAnimRefListBin(s, untouchedAnims);
    WriteAnimRefListBin(s, touchedAnims);
    touchAnim.WriteBin(s);
    cSubjectObject::WriteAnimsBin(s);
}

void cTouchItem::WriteAnimsIni(sFilePath file, const char *section) const {
    WriteAnimRefListIni(file, section, "untouched", untouchedAnims);
    WriteAnimRefListIni(file, section, "touched", touchedAnims);
    if (touchAnim.anim != nullptr) {
        touchAnim.WriteIni(file, section, "touch");
    }
    cSubjectObject::WriteAnimsIni(file, section);
}

void cTouchItem::PlayRandomAnim(const gArray<sAnimRef> &list) {
    // The Map:: prefix is needed because the member function hides the free function of the same
    // name; without it the call would look only at the member.
    Map::PlayRandomAnim(extra, list, randomAnimFactor);
}

void cTouchItem::PlayAnimRef(const sAnimRef &ref) {
    extra.Play(ref);
}

void cTouchItem::SetTouchState(int state) {
    touchState = state;
    switch (state) {
    case kUntouched:
        PlayRandomAnim(untouchedAnims);
        break;
    case kTouched:
        PlayRandomAnim(touchedAnims);
        break;
    case kTouching: {
        ReplaceEffect(*this, "bonusDisappear");
        PlayAnimRef(touchAnim);
        // Without a touch animation no period would ever end, and Animate could not leave the
        // touching state. The item then goes straight to touched through the nested call, and
        // event 59 is still posted once afterwards.
        if (!extra.playing) {
            SetTouchState(kTouched);
        }
        sEventData e = MakeAtEvent(*this, 59, false);
        e.value0 = 1;
        PostEvent(e);
        const Game::sLevelHooks &hooks = Game::LevelHooks();
        // The hook is an optional function pointer, so it is tested as well as the picture name.
        if (!flyAnim.Empty() && hooks.showFlyingMessage != nullptr) {
            hooks.showFlyingMessage(u" ", flyAnim.c_str(), GetPositionInt());
        }
        break;
    }
    default:
        break;
    }
}

// Acts only when the extra animation completes a period. The end of the touch animation makes the
// item touched; in the two resting states the same state is set again, which draws a new random
// entry for the next period.
void cTouchItem::Animate(int ms) {
    cSubjectObject::Animate(ms);
    if (!extra.Update(ms)) {
        return;
    }
    if (touchState == kTouching) {
        touchState = kTouched;
        PlayRandomAnim(touchedAnims);
    } else if (touchState == kUntouched || touchState == kTouched) {
        SetTouchState(touchState);
    }
}

void cTouchItem::Draw(const sObjectDrawContext *ctx) {
    // Drawn before the base class, so the object's regular pictures lie on top. The alpha of 256
    // means no fading.
    extra.Draw(*this, ctx, 256);
    cSubjectObject::Draw(ctx);
}

void cTouchItem::OnLoaded() {
    cObject::OnLoaded();
    // Pins are taken once, so a repeated load does not add a second set. They come before
    // SetTouchState so that the pictures are held when playing begins.
    if (extra.pins.Empty()) {
        extra.Pin(untouchedAnims);
        extra.Pin(touchedAnims);
        extra.Pin(touchAnim);
    }
    SetTouchState(kUntouched);
}

bool cTouchItem::OnMouseEnter(sPoint point) {
    return touchState == kTouched ? false : cSubjectObject::OnMouseEnter(point);
}

// Covers the two resting states, while GetHint covers the touching state; each returns null where
// the other one answers.
const char *cTouchItem::GetStateHint() {
    if (touchState == kUntouched) {
        return "#OBJECT_HINT_SIMPLE_UNTOUCHED";
    }
    return touchState == kTouched ? "#OBJECT_HINT_SIMPLE_TOUCHED" : nullptr;
}

const char *cTouchItem::GetHint() {
    return touchState == kTouching ? "#OBJECT_HINT_SIMPLE_TOUCH" : nullptr;
}

bool cTouchItem::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // A worker arriving during or after the touch is still accepted, but it does not replay the
    // effect or post event 59 again.
    if (touchState == kUntouched) {
        SetTouchState(kTouching);
    }
    return true;
}

int cTouchItem::OnStartOperation(bool byPlayer) {
    // Any state but untouched refuses the order, which limits the item to one touch until it is
    // loaded again.
    return OrderWorkerOperation(*this, byPlayer, touchState != kUntouched, kOpTypeTouch, kActMove,
                                personVisibleState, kActMove);
}

} // namespace Map
