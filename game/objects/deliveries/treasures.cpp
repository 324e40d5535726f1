/*
 * Opens treasures, chests and ledges on top of the shared bonus behaviour. A treasure's Open posts
 * its events and starts a jump and a fade; Animate and Draw show them, and Tick kills the treasure
 * when the fade ends. A chest takes a worker operation that needs keys, then Tick carries it
 * through two timers, first the lid and then the release of the workers. The level 9 rule changes
 * quest on treasures still unopened, which Open later reads to decide whether a quest step is
 * posted.
 */
#include "game/objects/deliveries/treasures.h"

#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/level_parts.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/objects/buildings/building.h"
#include "game/objects/deliveries/deliveries_common.h"
#include "game/objects/deliveries/item_receivers.h"

namespace Map {

namespace {

void PostQuestStep(int quest) {
    sEventData e(12);
    e.value0 = quest;
    PostEvent(e);
}

// Hides or shows the object a treasure is linked to: hidden on load, shown on opening. Either way
// it stops being clickable. A hash of 0 means no link, and a hash that matches no object is
// ignored.
void ShowPit(int32_t pitHash, bool shown) {
    const cObjectManager *registry = GetObjectManager();
    if (pitHash == 0 || registry == nullptr) {
        return;
    }
    if (cObject *pit = registry->FindByNameHash(pitHash)) {
        pit->SetFlag(kObjClickable, false);
        pit->SetHidden(!shown);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Treasure
// ---------------------------------------------------------------------------

bool cTreasure::ReadBin(cBinaryStream &s) {
    if (!cBonus::ReadBin(s)) {
        return false;
    }
    quest = s.ReadInt();
    fx = s.ReadByte() != 0;
    // The stored flag has the opposite sense, as has disappearFx in the ini: 0 means the opened
    // treasure is shown. WriteBin and WriteIni invert it back.
    showOpened = s.ReadByte() == 0;
    isHidden = s.ReadInt() != 0;
    pitHash = s.ReadInt();
    // The record carries only the hash, so a name left from earlier must not stay beside it.
    pitName.Clear();
    return !s.HasFailed();
}

bool cTreasure::ReadIni(sFilePath file, const char *section) {
    if (!cBonus::ReadIni(file, section)) {
        return false;
    }
    quest = iniGetInt(file, section, "quest", 0);
    fx = iniGetInt(file, section, "fx", 0) != 0;
    showOpened = iniGetInt(file, section, "disappearFx", 0) == 0;
    isHidden = iniGetInt(file, section, "isHidden", 0) != 0;
    pitName.FromText(iniGetString(file, section, "pit", ""));
    pitHash = HashOfName(pitName.c_str());
    return true;
}

void cTreasure::WriteBin(cBinaryStream &s) const {
    cBonus::WriteBin(s);
    s.WriteInt(quest);
    s.WriteByte(fx ? 1 : 0);
    s.WriteByte(showOpened ? 0 : 1);
    s.WriteInt(isHidden ? 1 : 0);
    s.WriteInt(pitHash);
}

void cTreasure::WriteIni(sFilePath file, const char *section) const {
    cBonus::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("quest", quest);
    w.Int("fx", fx ? 1 : 0);
    w.Int("disappearFx", showOpened ? 0 : 1);
    w.Int("isHidden", isHidden ? 1 : 0);
    w.Text("pit", pitName.c_str());
}

void cTreasure::OnEvent(const sEventData *event) {
    cBonus::OnEvent(event);
    // Clearing isHidden after the reveal makes this happen once; later events of the same kind
    // leave the treasure alone.
    if (isHidden && event != nullptr && event->id == 2 &&
        event->value2 == int32_t(HashString("altar"))) {
        Reveal();
        isHidden = false;
    }
}

void cTreasure::OnLoaded() {
    if (fx) {
        delete placeEffect0;
        placeEffect0 = CreatePlaceEffect("totemFire");
        PlaceEffect(0);
    }
    ShowPit(pitHash, false);
    if (isHidden) {
        SetHidden(true);
    }
}

void cTreasure::Animate(int ms) {
    // At the end of the jump the timer is stopped and the value reset, so the offset below is no
    // longer updated.
    if (jump.Update(ms)) {
        jump.timer.Stop();
        jump.current = jump.from;
    }
    if (!jump.timer.IsStopped()) {
        // The lift follows a sine on top of a fixed 20: with an amplitude of 20, a sine of 0 gives
        // -20 and a sine of 1 gives -40.
        animOffsets[1].y = -mathRoundToInt(std::sin(jump.current) * jump.amplitude) - 20;
    }
    cBonus::Animate(ms);
}

bool cTreasure::Tick(int ms) {
    // Only Open starts the fade, so its end means the opening has played out.
    if (fade.Update(ms)) {
        Kill();
    }
    // This is worked out on each tick because Level9TreasureRule can assign a quest long after
    // loading.
    pickValue = quest != 0;
    return cBonus::Tick(ms);
}

void cTreasure::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr) {
        return;
    }
    if (opened == 0) {
        cBonus::Draw(ctx);
        return;
    }
    // An opened treasure that is not to be shown draws nothing, yet it stays in place until the
    // fade kills it.
    if (!showOpened) {
        return;
    }
    sObjectDrawContext faded = *ctx;
    faded.alpha = mathRoundToInt(fade.current);
    // The base draws whichever animation is current, so switching it between two calls layers
    // animation 2 over animation 1 at the same fading alpha.
    currentAnimation = 1;
    cBonus::Draw(&faded);
    currentAnimation = 2;
    cBonus::Draw(&faded);
}

bool cTreasure::Disappear() {
    Open();
    return true;
}

// Disabling comes first, so the treasure is already closed to further use when the events go out.
// Jump and fade both last kOpenMs, and setting opened switches Draw to the fading picture.
void cTreasure::Open() {
    SetDisabled(true);
    if (quest != 0) {
        PostQuestStep(quest);
    }
    sEventData e = MakeAtEvent(*this, 80, true);
    e.subTypeHash = subTypeHash;
    e.value0 = quest != 0 ? 1 : 0;
    e.value2 = showOpened ? 1 : 0;
    PostEvent(e);
    ShowPit(pitHash, true);
    opened = 1;
    jump.Set(kOpenMs, 20.0f, 0.0f, 1.57f);
    jump.Restart();
    fade.Set(kOpenMs, 255.0f, 0.0f);
    fade.Restart();
    StartObjectSound(2, bonusSounds, mathTruncToInt(x), 0);
}

void cTreasure::Reveal() {
    SetHidden(false);
    // The slot holds a single effect, so a fire placed by OnLoaded is replaced by the appearing
    // effect.
    delete placeEffect0;
    placeEffect0 = CreatePlaceEffect("bonusAppear");
    PlaceEffect(0);
}

// ---------------------------------------------------------------------------
// Chest
// ---------------------------------------------------------------------------

bool cChest::ReadBin(cBinaryStream &s) {
    if (!cBonus::ReadBin(s)) {
        return false;
    }
    quest = s.ReadByte();
    keysAmount = s.ReadInt();
    return !s.HasFailed();
}

bool cChest::ReadIni(sFilePath file, const char *section) {
    if (!cBonus::ReadIni(file, section)) {
        return false;
    }
    // The binary record keeps the quest in one byte, so the ini value is narrowed to match: 300
    // would become 44.
    quest = int8_t(iniGetInt(file, section, "quest", 0));
    keysAmount = iniGetInt(file, section, "keysAmount", 0);
    return true;
}

void cChest::WriteBin(cBinaryStream &s) const {
    cBonus::WriteBin(s);
    s.WriteByte(static_cast<uint8_t>(int8_t(quest)));
    s.WriteInt(keysAmount);
}

void cChest::WriteIni(sFilePath file, const char *section) const {
    cBonus::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("quest", quest);
    w.Int("keysAmount", keysAmount);
}

void cChest::OnEvent(const sEventData *event) {
    cBonus::OnEvent(event);
    // Each event 118 for the treasure subtype counts as one key. The tally is not written to
    // either record, unlike keysAmount.
    if (event != nullptr && event->id == 118 &&
        event->subTypeHash == int32_t(HashString("treasure"))) {
        keysFound += 1;
    }
}

int cChest::GetOperationState() {
    if (!HasAllKeys() || !IsKindUsable()) {
        return 3;
    }
    return cSubjectObject::GetOperationState();
}

void cChest::OnLoaded() {
    cBonus::OnLoaded();
    // Set after the base has loaded, so nothing the base does to the operation can undo it.
    operation.repeat = true;
}

bool cChest::IsOperationAllowed() {
    return IsKindUsable() && HasAllKeys();
}

const char *cChest::GetHint() {
    const char *own = cBonus::GetHint();
    if (clickInfoShown && (own == nullptr || own[0] == 0) && !HasAllKeys()) {
        return "#OBJECT_HINT_NOKEYS";
    }
    return "";
}

// The order of the tests decides the answer. A busy chest refuses anyone, an automatic start is
// then ignored even if keys are missing, and only a player's click is refused for lack of keys.
// Payment has been checked by the time the order is given, hence the false passed below.
int cChest::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!HasAllKeys()) {
        return kStartRefuse;
    }
    if (!CanPayOperation(kOpTypeCollect)) {
        return kStartIgnore;
    }
    return OrderWorkerOperation(*this, byPlayer, false, kOpTypeCollect, kActMove,
                                personVisibleState, kActMove);
}

bool cChest::Disappear() {
    SetAnimation(1, false);
    // The wait is taken from the lid animation's own period, so Tick goes on when that animation
    // has had time to finish.
    RestartTimer(lidTimer, GetAnimPlayer(1).timer.period);
    opened = 1;
    StartObjectSound(2, bonusSounds, mathTruncToInt(x), 0);
    return false;
}

bool cChest::Tick(int ms) {
    // When the lid is done the quest step is posted, the way and the fog are opened and the chest
    // is disabled. The workers are kept until the second timer ends.
    if (opened != 0 && lidTimer.Update(ms)) {
        if (quest != 0) {
            PostQuestStep(quest);
        }
        RestartTimer(releaseTimer, kReleaseMs);
        SetAnimation(2, false);
        FreeObstacle(*this);
        OpenFogArea(0, 0, true);
        SetDisabled(true);
    }
    // This runs in the same tick that starts the timer, so that tick's ms already counts towards
    // kReleaseMs.
    if (releaseTimer.Update(ms)) {
        operation.ReleaseWorkers(0, 0);
        operation.state = kOpIdle;
    }
    return cBonus::Tick(ms);
}

// ---------------------------------------------------------------------------
// Ledge
// ---------------------------------------------------------------------------

bool cLedge::Disappear() {
    // With a score below 1 the ledge skips the base's disappearance and only clears what was
    // collected.
    if (score >= 1) {
        return cBonus::Disappear();
    }
    ClearCollected();
    return false;
}

// ---------------------------------------------------------------------------
// The level-9 treasure rule
// ---------------------------------------------------------------------------

void Level9TreasureRule(int foundId) {
    const cObjectManager *registry = GetObjectManager();
    if (registry == nullptr) {
        return;
    }
    gArray<cTreasure *> left;
    for (int i = 0; i < registry->GetCount(); ++i) {
        auto *treasure = dynamic_cast<cTreasure *>(registry->GetAt(i));
        // The cast gives null for other kinds of object. Excluding the found treasure by id works
        // whether or not it is already marked as opened.
        if (treasure != nullptr && treasure->id != foundId && treasure->opened == 0 &&
            !treasure->IsDead()) {
            left.PushBack(treasure);
        }
    }
    if (left.Empty() || left.Count() > 4) {
        return;
    }
    // Shuffling the pointers and taking the first is the random choice; the treasures themselves
    // are not moved.
    Random::ShufflePtrs(reinterpret_cast<void **>(left.begin()), left.Count(), 0);
    left[0]->quest = 3;
    // Forced on so that the chosen treasure's opening is drawn even if its record turned that off.
    left[0]->showOpened = true;
}

void FillDeliveryHooks(Game::sLevelHooks &hooks) {
    hooks.level9TreasureRule = Level9TreasureRule;
}

} // namespace Map
