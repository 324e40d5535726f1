/*
 * Runs a figure as a state machine on top of the bonus and obstacle creature classes: the state
 * decides what a click orders, what it costs, how he is drawn and which timer Tick advances. A
 * finished talk may lead on to payment or to leaving, as isPayment selects. Leaving and appearing
 * are timed fades, and Tick finishes the change of state when the fade ends. Shamans are chained
 * by event 32, which a leaving one posts with his name hash and an invisible one waits for. The
 * switchman resolves his marked object in Tick and uses it in OnClick.
 */
#include "game/objects/creatures/shaman.h"

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "game/level/level_model.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/resources.h"
#include "game/objects/effects/effect_links.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/screen_effects.h"

namespace Map {

namespace {

constexpr int kPayType = 1; // "Person_Get_Resource_Time"

// A hash of 0 means that no object is named, so an unset bridge or bonus gives null here without a
// search. Callers must also expect null for a name that is not on the level.
cObject *FindNamed(int32_t hash) {
    const cObjectManager *registry = GetObjectManager();
    return hash != 0 && registry != nullptr ? registry->FindByNameHash(hash) : nullptr;
}

// The cyclic flag is cleared first so that the fade runs through once. Tick takes its end as the
// moment to change state, and that must not come round again.
void StartFade(sInterpolator &fade, int ms, float from, float to) {
    fade.timer.flags &= uint8_t(~sTimer::kCyclic);
    fade.Set(ms, from, to);
    fade.Restart();
}

} // namespace

// ---------------------------------------------------------------------------
// cShaman
// ---------------------------------------------------------------------------

void cShaman::OnEvent(const sEventData *event) {
    cObstacleCreature::OnEvent(event);
    if (event == nullptr || state != kInvisible) {
        return;
    }
    // Event 72 with value0 1 wakes an invisible shaman whatever its tag, while event 32 must carry
    // the hash of the shaman he waits for. The test for 0 keeps a leaving shaman without a name
    // hash from waking one who waits for nobody.
    if ((event->id == 72 && event->value0 == 1) ||
        (event->id == 32 && visibleHash != 0 && event->tag == visibleHash)) {
        Appear();
    }
}

bool cShaman::ReadBin(cBinaryStream &stream) {
    if (!cObstacleCreature::ReadBin(stream)) {
        return false;
    }
    // The reads must follow the order and widths of WriteBin exactly, because the record has no
    // keys. A new field has to be added to both at the same place.
    bridge = stream.ReadInt();
    bonus = stream.ReadInt();
    quest = stream.ReadInt();
    isPayment = stream.ReadByte();
    isInvisible = stream.ReadInt() != 0;
    objectToVisibleName.FromText(stream.ReadString());
    disappearSound.FromText(stream.ReadString());
    return !stream.HasFailed();
}

bool cShaman::ReadIni(sFilePath file, const char *section) {
    if (!cObstacleCreature::ReadIni(file, section)) {
        return false;
    }
    // Here bridge and bonus are name hashes, not names. A section without isPayment gives 0, talk
    // only, although the field itself starts as kTalkThenPay.
    bridge = iniGetInt(file, section, "bridge", 0);
    bonus = iniGetInt(file, section, "bonus", 0);
    quest = iniGetInt(file, section, "quest", 0);
    // Held to what the binary record's signed byte holds.
    isPayment = int8_t(iniGetInt(file, section, "isPayment", 0));
    isInvisible = iniGetInt(file, section, "isInvisible", 0) != 0;
    objectToVisibleName.FromText(iniGetString(file, section, "objectToVisibleName", ""));
    disappearSound.FromText(iniGetString(file, section, "disappearSound", ""));
    return true;
}

void cShaman::WriteBin(cBinaryStream &stream) const {
    cObstacleCreature::WriteBin(stream);
    stream.WriteInt(bridge);
    stream.WriteInt(bonus);
    stream.WriteInt(quest);
    stream.WriteByte(uint8_t(isPayment));
    stream.WriteInt(isInvisible ? 1 : 0);
    stream.WriteString(objectToVisibleName.c_str());
    stream.WriteString(disappearSound.c_str());
}

void cShaman::WriteIni(sFilePath file, const char *section) const {
    cObstacleCreature::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("bridge", bridge);
    w.Int("bonus", bonus);
    w.Int("quest", quest);
    w.Int("isPayment", isPayment);
    w.Int("isInvisible", isInvisible ? 1 : 0);
    w.Text("objectToVisibleName", objectToVisibleName.c_str());
    w.Text("disappearSound", disappearSound.c_str());
}

// Talking is free, so the store is not asked in that state. Otherwise a resource kind that the
// player's store has not enabled, or a missing store, answers 3 before the base is consulted.
int cShaman::GetOperationState() {
    // A kind read from the record outside the store's kinds counts as none.
    const int kind = resource.kind;
    if (state != kTalk && kind >= 0 && kind < kResourceKinds) {
        sResourceStore *store = GetPlayerStore();
        if (store == nullptr || store->Enabled(kind) <= 0) {
            return 3;
        }
    }
    return cSubjectObject::GetOperationState();
}

void cShaman::PostQuest() {
    sEventData e(12);
    e.value0 = quest;
    PostEvent(e);
}

bool cShaman::Tick(int ms) {
    // While talking, the obstacle tick and the fade are skipped. The talk timer posts the quest
    // event partway through the worker's operation, and OnOperationComplete later moves the state
    // on.
    if (state == kTalk) {
        if (talkTimer.Update(ms)) {
            PostQuest();
        }
        cSubjectObject::Tick(ms);
        return IsDead();
    }
    // One fade serves both directions, so the state tells which one has ended. An appearing shaman
    // becomes clickable only now, and goes straight to payment if he has no talk.
    if (fade.Update(ms)) {
        if (state == kLeaving) {
            Leave();
        } else if (state == kAppearing) {
            flags |= kObjClickable;
            state = isPayment == kPayOnly ? kPayment : kTalk;
        }
    }
    return TickObstacle(ms);
}

void cShaman::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    sObjectDrawContext faded = *ctx;
    if (state == kLeaving || state == kAppearing) {
        // The leaving fade starts at 3000, far above full opacity, so the value is cut to 255. If
        // it falls evenly over 2000 ms, he stays solid for about 1830 ms and fades in the last
        // 170.
        const int alpha = mathRoundToInt(fade.current);
        faded.alpha = alpha > 255 ? 255 : alpha;
    } else if (state == kInvisible) {
        faded.alpha = 0;
    }
    DrawObstacle(&faded);
}

void cShaman::OnLoaded() {
    cBonus::OnLoaded();
    if (objectToVisibleName.c_str()[0] != 0) {
        visibleHash = int32_t(HashString(objectToVisibleName.c_str()));
    }
    // The order matters: an invisible shaman who only takes payment ends up in kInvisible, and
    // Tick picks kPayment again from isPayment once he has appeared.
    if (isPayment == kPayOnly) {
        state = kPayment;
    }
    if (isInvisible) {
        flags &= ~kObjClickable;
        state = kInvisible;
        // Events 72 and 32 matter only to an invisible shaman, so they are subscribed here, after
        // the record has been read, and not in SubscribeEvents.
        if (g_eventDispatcher != nullptr) {
            g_eventDispatcher->Subscribe(72, this);
            g_eventDispatcher->Subscribe(32, this);
        }
    }
    // The object he covers is hidden from the start of the level, and Leave shows it again.
    if (cObject *hidden = FindNamed(bonus)) {
        hidden->SetHidden(true);
    }
}

void cShaman::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
}

bool cShaman::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (state == kTalk) {
        return true;
    }
    if (state == kLeaving) {
        return false;
    }
    // A caller may pass no cost. The scratch amounts then take the result, and the answer still
    // tells whether there is an offer.
    sResourceAmounts scratch;
    return FillOperationCost(kPayType, cost != nullptr ? *cost : scratch, true);
}

const char *cShaman::GetHint() {
    return state == kPayment && operation.state == kOpWorking ? "#SHAMAN_HINT_PAY" : "";
}

// The talk timer starts when the worker arrives, not when the operation is ordered, so the walk
// does not use up the talk. Outside the talk state the result is false even if the base accepted
// the worker.
bool cShaman::OnWorkerArrived(int workerId) {
    const bool accepted = cBonus::OnWorkerArrived(workerId);
    if (state == kTalk && accepted) {
        talkTimer.flags &= uint8_t(~sTimer::kCyclic);
        talkTimer.Restart();
        return true;
    }
    return false;
}

// With kTalkOnly neither branch applies, so he stays in kTalk and can be talked to again.
bool cShaman::OnOperationComplete() {
    if (state == kTalk) {
        if (isPayment == kTalkThenPay) {
            state = kPayment;
        } else if (isPayment == kTalkThenLeave) {
            Disappear();
        }
    }
    return true;
}

int cShaman::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    // The talk is ordered with empty amounts, so it costs nothing, but it lasts as long as the pay
    // operation's time. Half of that goes to the talk timer: for a time of 3000 the quest event
    // comes 1500 ms after the worker arrives.
    if (state == kTalk) {
        operation.SetKinds(kActMove, kActTalk, kActMove);
        const int time = GetOperationTime(params, kPayType);
        talkTimer.period = time / 2;
        operation.Order(kPayType, sResourceAmounts(), time);
        return kStartAccept;
    }
    if (state == kPayment) {
        return cBonus::OnStartOperation(byPlayer);
    }
    return kStartIgnore;
}

void cShaman::RaiseBridge() {
    cObject *patch = FindNamed(bridge);
    static const int32_t kBrokenPath = int32_t(HashString("brokenPath"));
    // The cast also covers a missing patch, since casting null gives null. An object of another
    // type is left untouched even if its hash matches.
    auto *subject = dynamic_cast<cSubjectObject *>(patch);
    if (subject == nullptr || patch->typeHash != kBrokenPath) {
        return;
    }
    if (!MendPathPatch(patch)) {
        // Without the patch kind's own mend: the mended picture, the way
        // and the fog opened at once.
        patch->SetAnimation(0, false);
        if (patch->IsObstacle()) {
            patch->SetObstacle(false);
        }
        patch->OpenFogArea(0, 0, true);
    }
    patch->flags &= ~kObjClickable;
    subject->SetDisabled(true);
    patch->SetHidden(false);
    // The bridge is already mended at this point, and the effect is only its picture. Without the
    // effect nothing else changes.
    if (auto *effect = dynamic_cast<FxManager::cShamanEffect *>(
            FxManager::GetEffect(FxManager::kShamanBridge))) {
        const sPoint from = GetPositionInt();
        const sPoint to = patch->GetPositionInt();
        // The curve bends towards a side edge, at a height one sixth of the way from the shaman to
        // the patch. With y 600 and the patch at 300, the control height is 600 - 300 / 6 = 550.
        const float controlX = x < 0.0f ? 1024.0f : 0.0f;
        const float controlY = y + (patch->y - y) / 6.0f;
        effect->SetBridge(sPointF{float(from.x), float(from.y)}, sPointF{controlX, controlY},
                          sPointF{float(to.x), float(to.y)});
        effect->Start(x, y);
    }
}

// Everything others can notice happens at the start of the fade: the cast, the sound, the bridge
// and event 32. The covered object and the freed way wait for Leave, 2000 ms later.
bool cShaman::Disappear() {
    state = kLeaving;
    StartFade(fade, kLeaveMs, 3000.0f, 0.0f);
    figure.StartActionNow();
    if (disappearSound.c_str()[0] != 0) {
        FxManager::PlaySoundAt(disappearSound.c_str(), mathTruncToInt(x), 1.0f);
    }
    RaiseBridge();
    sEventData e(32);
    e.tag = nameHash;
    PostEvent(e);
    return true;
}

void cShaman::Leave() {
    if (cObject *hidden = FindNamed(bonus)) {
        hidden->SetHidden(false);
        if (auto *subject = dynamic_cast<cSubjectObject *>(hidden)) {
            subject->PlaceEffect(0);
        }
    }
    SetObstacle(false);
    Kill();
}

void cShaman::Appear() {
    SetAnimation(1, false);
    // He can be seen from here on, but kObjClickable is held back until the fade ends in Tick.
    flags |= kObjHovered | kObjHighlighted;
    state = kAppearing;
    StartFade(fade, kAppearMs, 0.0f, 255.0f);
}

// ---------------------------------------------------------------------------
// cShamanSwitchman
// ---------------------------------------------------------------------------

bool cShamanSwitchman::ReadBin(cBinaryStream &stream) {
    if (!cShaman::ReadBin(stream)) {
        return false;
    }
    // The name follows the whole shaman record, so the base must be read first and written first.
    markedObjectName.FromText(stream.ReadString());
    return !stream.HasFailed();
}

bool cShamanSwitchman::ReadIni(sFilePath file, const char *section) {
    if (!cShaman::ReadIni(file, section)) {
        return false;
    }
    markedObjectName.FromText(iniGetString(file, section, "markedObjectName", ""));
    return true;
}

void cShamanSwitchman::WriteBin(cBinaryStream &stream) const {
    cShaman::WriteBin(stream);
    stream.WriteString(markedObjectName.c_str());
}

void cShamanSwitchman::WriteIni(sFilePath file, const char *section) const {
    cShaman::WriteIni(file, section);
    IniWriter{file, section}.Text("markedObjectName", markedObjectName.c_str());
}

bool cShamanSwitchman::Tick(int ms) {
    // The search is repeated on each tick until the object is found, so it may come onto the level
    // after the switchman. Once the id is stored, no further search is made.
    if (markedId == -1 && markedObjectName.c_str()[0] != 0) {
        if (const cObject *marked = FindNamed(int32_t(HashString(markedObjectName.c_str())))) {
            markedId = marked->id;
        }
    }
    return cShaman::Tick(ms);
}

bool cShamanSwitchman::OnClick(bool byPlayer) {
    const cObjectManager *registry = GetObjectManager();
    cObject *marked =
        registry != nullptr && markedId != -1 ? registry->FindById(markedId) : nullptr;
    // The price is checked in whatever state he is, so the hint also comes while he still waits to
    // talk. The click then goes on to the base as usual.
    if (marked != nullptr && !CanPayOperation(kPayType)) {
        marked->SetHighlight(true);
        // At once: the switchman shows what to do next on the first click.
        Game::ShowHintOnObject(marked->id, true);
    }
    return cShaman::OnClick(byPlayer);
}

} // namespace Map
