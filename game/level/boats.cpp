/*
 * Lets workers cross water or rails by boat: moorages own slots of boats, boats draw the
 * travelling worker, and the planning functions rebuild a walking path around the crossings.
 * Station events open slots and set the shared speed; a slot's state is 0 closed, 1 free or 2
 * taken. PlanBoatTrip takes a free boat, stores its id and stops in the person, and event 73 frees
 * the slot again. UpdatePassenger then moves the boat along with its passenger. Event 82 withdraws
 * the boats for the whole level, after which paths are accepted unchanged.
 */
#include "game/level/boats.h"

#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/gfx/sprite_base.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/person.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

// The position in this table is the set number, and the name is part of the ini keys
// ("anim_stay0"), so the order has to agree with the kBoatSet constants.
const char *const kSetNames[kBoatAnimSets] = {
    "stay", "move", "womanMove", "moveRabbit", "womanMoveRabbit", "collect", "womanCollect",
};

constexpr float kFirstBoatSpeed = 0.07f;
constexpr float kBoatSpeedStep = 0.02f;
constexpr int kBoatShowMs = 1000;

// Both values are shared by all moorages: the speed is that of the last activation, and the
// withdrawn flag lasts until a moorage is loaded.
float g_boatSpeed = kFirstBoatSpeed;
bool g_boatsWithdrawn = false;

bool IsStationHash(int32_t hash) {
    return hash == int32_t(HashString("boatStation")) || hash == int32_t(HashString("railStation"));
}

cObjectManager *Registry() {
    return GetObjectManager();
}

// The moorage whose slot holds the boat; null when none does.
cBoatMoorage *FindMoorageOfBoat(int boatId) {
    if (boatId == -1) {
        return nullptr;
    }
    sObjectQuery query("boatMoorage", nullptr);
    while (cObject *object = query.Next()) {
        auto *moorage = dynamic_cast<cBoatMoorage *>(object);
        if (moorage == nullptr) {
            continue;
        }
        for (const sBoatSlot &slot : moorage->slots) {
            if (slot.boatId == boatId) {
                return moorage;
            }
        }
    }
    return nullptr;
}

// Appends the leg's points, without its first point when skipFirst is set
// and without any point equal to the path's last one (a zero-length
// segment would end the walk there).
void AppendLeg(tPointPath &out, const tPointPath &leg, bool skipFirst) {
    // If the path ends in B and the leg is B, C, C, D, then C and D are added: B equals the last
    // point, and so does the second C.
    for (int i = skipFirst ? 1 : 0; i < leg.Count(); ++i) {
        if (out.Count() > 0 && out[out.Count() - 1] == leg[i]) {
            continue;
        }
        out.PushBack(leg[i]);
    }
}

} // namespace

const char *GetBoatSetName(int s) {
    return s >= 0 && s < kBoatAnimSets ? kSetNames[s] : "";
}

float GetBoatSpeed() {
    return g_boatSpeed;
}

void SetBoatSpeed(float speed) {
    g_boatSpeed = speed;
}

bool AreBoatsWithdrawn() {
    return g_boatsWithdrawn;
}

void SetBoatsWithdrawn(bool on) {
    g_boatsWithdrawn = on;
}

// ---------------------------------------------------------------------------
// Moorage
// ---------------------------------------------------------------------------

cBoatMoorage::cBoatMoorage() {
    SetFlag(kObjClickable, false);
}

// Reads in the order WriteBin writes, the base object's data first. Any non-zero value becomes 1.
bool cBoatMoorage::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    isRails = stream.ReadInt() != 0 ? 1 : 0;
    return true;
}

bool cBoatMoorage::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    isRails = iniGetInt(file, section, "isRails", 0) != 0 ? 1 : 0;
    return true;
}

void cBoatMoorage::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(isRails);
}

void cBoatMoorage::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    IniWriter{file, section}.Int("isRails", isRails);
}

// Ties each boat of the map to the slot its order names: order 1 goes to slots[0], and orders
// outside 1 to kBoatSlots are passed over. The boat's position at this moment becomes the slot's
// boarding point, so it has to be read before the boat travels. If two boats share an order, the
// later one in the query takes the slot.
void cBoatMoorage::OnLoaded() {
    cObject::OnLoaded();
    g_boatsWithdrawn = false;
    sObjectQuery query("boat", nullptr);
    while (cObject *object = query.Next()) {
        auto *boat = dynamic_cast<cBoat *>(object);
        if (boat == nullptr || boat->order < 1 || boat->order > kBoatSlots) {
            continue;
        }
        sBoatSlot &slot = slots[boat->order - 1];
        slot.boatId = boat->id;
        const sPoint at = boat->GetPositionInt();
        slot.x = at.x;
        slot.y = at.y;
        if (slot.state == 1) {
            boat->Show();
        }
    }
}

void cBoatMoorage::SubscribeEvents(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    for (int event : {92, 73, 16, 20, 21, 82}) {
        hub->Subscribe(event, this);
    }
}

// Events 16 and 20 name the station as the subtype of a building, while event 21 carries it as the
// type itself; hence the two different tests.
void cBoatMoorage::OnEvent(const sEventData *event) {
    cObject::OnEvent(event);
    const bool station =
        event->typeHash == int32_t(HashString("building")) && IsStationHash(event->subTypeHash);
    switch (event->id) {
    case 16:
        if (station) {
            ActivateSlots(1);
        }
        break;
    case 20:
        if (station) {
            // value1 counts from 0 here: a value of 2 opens three slots.
            ActivateSlots(event->value1 + 1);
        }
        break;
    case 21:
        if (IsStationHash(event->typeHash)) {
            ActivateSlots(1);
        }
        break;
    case 73:
        // The event reaches every moorage, so the moorage id is checked first; then the slot of
        // the returned boat becomes free again.
        if (event->objectId == id) {
            for (sBoatSlot &slot : slots) {
                if (slot.boatId == event->objectId2 && slot.boatId != -1) {
                    slot.state = 1;
                }
            }
        }
        break;
    case 82:
        for (const sBoatSlot &slot : slots) {
            cObjectManager *registry = Registry();
            if (auto *boat = dynamic_cast<cBoat *>(
                    registry != nullptr ? registry->FindById(slot.boatId) : nullptr)) {
                boat->Disable();
            }
        }
        // Set even if no boat was found, since the planning functions look at this flag and not at
        // the boats.
        g_boatsWithdrawn = true;
        break;
    default:
        break;
    }
}

// Opens the first n slots. Slots already free or taken are left alone, so a boat that is under way
// is not handed out twice.
void cBoatMoorage::ActivateSlots(int n) {
    const int count = n < kBoatSlots ? n : kBoatSlots;
    for (int i = 0; i < count; ++i) {
        if (slots[i].state != 0) {
            continue;
        }
        slots[i].state = 1;
        cObjectManager *registry = Registry();
        if (auto *boat = dynamic_cast<cBoat *>(
                registry != nullptr ? registry->FindById(slots[i].boatId) : nullptr)) {
            boat->Show();
        }
    }
    // Uses n itself, not the capped count: n = 1 gives 0.07, n = 3 gives 0.11, and an n above
    // kBoatSlots still raises the speed.
    g_boatSpeed = kFirstBoatSpeed + kBoatSpeedStep * float(n - 1);
}

// Hands out the first free boat in slot order and marks it taken; -1 when none is free. The caller
// has to give it back with ReturnBoat if the trip is dropped.
int cBoatMoorage::TakeBoat() {
    for (sBoatSlot &slot : slots) {
        if (slot.state == 1) {
            slot.state = 2;
            return slot.boatId;
        }
    }
    return -1;
}

// Requires the taken state, so a return cannot open a slot that no station has activated yet.
void cBoatMoorage::ReturnBoat(int boatId) {
    for (sBoatSlot &slot : slots) {
        if (slot.boatId == boatId && slot.state == 2) {
            slot.state = 1;
        }
    }
}

bool cBoatMoorage::HasAvailableBoat() const {
    for (const sBoatSlot &slot : slots) {
        if (slot.state == 1) {
            return true;
        }
    }
    return false;
}

// The point comes from loading, not from the boat's present position, so it stays valid while the
// boat is away. An unknown boat gives (0, 0).
sPoint cBoatMoorage::GetSlotPoint(int boatId) const {
    for (const sBoatSlot &slot : slots) {
        if (slot.boatId == boatId && boatId != -1) {
            return sPoint{slot.x, slot.y};
        }
    }
    return sPoint{0, 0};
}

bool cBoatMoorage::Tick(int ms) {
    cObject::Tick(ms);
    return false;
}

// ---------------------------------------------------------------------------
// Boat
// ---------------------------------------------------------------------------

cBoat::cBoat() {
    SetFlag(kObjClickable, false);
    moveSoundTimer.flags = sTimer::kStopped | sTimer::kCyclic;
}

cBoat::~cBoat() {
    for (auto &row : anims) {
        for (sAnimInstance &anim : row) {
            anim.Release();
        }
    }
}

// The hash is stored before any check, so that saving writes back the same value even where no
// animation could be loaded. The old instance is released before the new one is assigned.
void cBoat::LoadAnim(int s, int d, uint32_t hash) {
    animHashes[s][d] = hash;
    if (hash == 0 || hash == NullAnimHash()) {
        return;
    }
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    if (sAnimInstance *anim = manager.GetByHash(hash)) {
        anims[s][d].Release();
        // The manager loads the sprite on demand (and logs it).
        anims[s][d].Assign(*anim);
    }
}

// The order of the reads is the file format and has to match WriteBin: the four plain values, then
// the hashes set by set with eight directions each.
bool cBoat::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    order = stream.ReadInt();
    sound.FromText(stream.ReadString());
    moveSound.FromText(stream.ReadString());
    moveSoundTimer.period = stream.ReadInt();
    for (int s = 0; s < kBoatAnimSets; ++s) {
        for (int d = 0; d < 8; ++d) {
            LoadAnim(s, d, static_cast<uint32_t>(stream.ReadInt()));
        }
    }
    return true;
}

bool cBoat::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    order = iniGetInt(file, section, "order", 0);
    sound.FromText(iniGetString(file, section, "sound", ""));
    moveSound.FromText(iniGetString(file, section, "moveSound", ""));
    moveSoundTimer.period = iniGetInt(file, section, "moveSoundPeriod", 0);
    gFixedStr<64> key;
    for (int s = 0; s < kBoatAnimSets; ++s) {
        for (int d = 0; d < 8; ++d) {
            // Set 1, direction 3 reads "anim_move3". A value that is no animation name gives hash
            // 0, which WriteIni leaves out again.
            key.Format("anim_%s%d", kSetNames[s], d);
            const char *value = iniGetString(file, section, key.c_str(), "");
            LoadAnim(s, d, IsAnimName(value) ? HashString(value) : 0u);
        }
    }
    return true;
}

void cBoat::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(order);
    stream.WriteString(sound.c_str());
    stream.WriteString(moveSound.c_str());
    stream.WriteInt(moveSoundTimer.period);
    for (const auto &row : animHashes) {
        for (uint32_t hash : row) {
            stream.WriteInt(static_cast<int32_t>(hash));
        }
    }
}

void cBoat::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("order", order);
    w.Text("sound", sound.c_str());
    w.Text("moveSound", moveSound.c_str());
    w.Int("moveSoundPeriod", moveSoundTimer.period);
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    gFixedStr<64> key;
    for (int s = 0; s < kBoatAnimSets; ++s) {
        for (int d = 0; d < 8; ++d) {
            if (animHashes[s][d] == 0) {
                continue;
            }
            // The ini holds names, not hashes, so the manager has to translate back; a hash it has
            // no name for is written as "null".
            const char *name = manager.GetIdByHash(animHashes[s][d]);
            key.Format("anim_%s%d", kSetNames[s], d);
            w.Text(key.c_str(), name != nullptr ? name : "null");
        }
    }
}

// Boats start hidden and appear through Show once their slot is opened. A boat without a sound of
// its own gets the default one.
void cBoat::OnLoaded() {
    cObject::OnLoaded();
    if (sound.Empty()) {
        sound.FromText("WorkerInsideBoat");
    }
    SetHidden(true);
}

// Restarts the fade from alpha 0 before unhiding, so the boat does not flash up at full strength.
// Draw uses the fade value as long as fading is set.
void cBoat::Show() {
    fade.Set(kBoatShowMs, 0.0f, 255.0f);
    fade.Restart();
    fading = 1;
    SetHidden(false);
}

// Each call lowers the layer by one more. From then on Draw leaves the picture to the base object
// instead of the boat's animations.
void cBoat::Disable() {
    layer -= 1;
    disabled = 1;
}

// Puts the boat where its passenger is and picks the animation set from movement, sex and action.
// The old set and direction are needed for the comparisons below, so they are overwritten last.
void cBoat::UpdatePassenger(const sPassengerInfo &info, bool moving) {
    SetPosition(sPointF{float(info.x), float(info.y)});
    int next = kBoatSetStay;
    if (moving) {
        // Both sounds play at the change from standing to moving, not on later calls; after that
        // the timer repeats the move sound.
        if (set == kBoatSetStay) {
            PlayLevelSound(sound.c_str(), info.x, 1.0f);
            PlayLevelSound(moveSound.c_str(), info.x, 1.0f);
            moveSoundTimer.Restart();
        }
        const bool woman = info.isMan == 0;
        if (info.action == kActMoveWithRabbit) {
            next = woman ? kBoatSetWomanMoveRabbit : kBoatSetMoveRabbit;
        } else if (info.action == kActGather) {
            next = woman ? kBoatSetWomanCollect : kBoatSetCollect;
        } else {
            next = woman ? kBoatSetWomanMove : kBoatSetMove;
        }
    } else {
        moveSoundTimer.Stop();
    }
    const int dir = info.direction & 7;
    if (next != set) {
        // A new set starts from its beginning. A mere turn goes on at the same frame in the new
        // direction, so the movement does not jump: frame 4 of direction 2 continues at frame 4 of
        // direction 3. An animation without frames starts at 0.
        anims[next][dir].Start(0);
    } else if (dir != direction) {
        const sAnimInstance &old = anims[set][direction & 7];
        sAnimInstance &now = anims[set][dir];
        const int frame = old.GetFrameIndex();
        now.Start(now.FrameCount() > 0 ? now.FrameToTime(frame) : 0);
    }
    set = next;
    direction = dir;
}

bool cBoat::Tick(int ms) {
    cObject::Tick(ms);
    if (fading != 0 && fade.Update(ms)) {
        fading = 0;
    }
    // A period of 0 means no repetition; the check keeps a cyclic timer from running with it.
    if (moveSoundTimer.period > 0 && moveSoundTimer.Update(ms) && !moveSound.Empty()) {
        PlayLevelSound(moveSound.c_str(), mathTruncToInt(x), 1.0f);
    }
    return false;
}

void cBoat::Animate(int ms) {
    cObject::Animate(ms);
    // The modulo and the mask keep both indices inside the table for non-negative set numbers and
    // any direction.
    sAnimInstance &anim = anims[set % kBoatAnimSets][direction & 7];
    if (anim.Update(ms) && (anim.flags & kAnimLoop)) {
        anim.Start(0);
    }
}

// A withdrawn boat is passed to the base before the context is checked. Otherwise the animation is
// drawn at full alpha unless the boat is still fading in.
void cBoat::Draw(const sObjectDrawContext *ctx) {
    if (disabled != 0) {
        cObject::Draw(ctx);
        return;
    }
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sPoint at = ToScreenPoint(*ctx, GetPosition());
    const int alpha = fading != 0 ? mathTruncToInt(fade.current) : 255;
    anims[set % kBoatAnimSets][direction & 7].DrawScaledAlpha(at, alpha, objectScale, objectScale);
}

// The size comes from direction 0 of the standing set, whatever the boat is showing now; without
// that sprite the result keeps its defaults.
void cBoat::GetSpriteSize(sObjectSpriteSize &out) const {
    out = sObjectSpriteSize();
    if (const CBaseSprite *sprite = anims[0][0].sprite) {
        out.width = sprite->width;
        out.height = sprite->height;
        out.spriteName = sprite->DisplayName();
    }
}

// ---------------------------------------------------------------------------
// Trip planning
// ---------------------------------------------------------------------------

cBoatMoorage *FindMoorageOnPath(const tPointPath &path) {
    cObjectManager *registry = Registry();
    if (registry == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < registry->GetCount(); ++i) {
        auto *moorage = dynamic_cast<cBoatMoorage *>(registry->GetAt(i));
        if (moorage != nullptr && PathCrossesObject(path, moorage)) {
            return moorage;
        }
    }
    return nullptr;
}

// Collects the moorage first and then the shores the path crosses, and puts exactly two of them in
// travel order. The result tells whether a path finder exists, not whether anything was crossed.
bool CollectCrossings(const tPointPath &path, gArray<cObject *> &crossings, cBoatMoorage **moorage,
                      int *moorageIndex) {
    crossings.Clear();
    cBoatMoorage *found = FindMoorageOnPath(path);
    if (moorage != nullptr) {
        *moorage = found;
    }
    if (found != nullptr) {
        crossings.PushBack(found);
    }
    sObjectQuery query("simple", "boatShore");
    while (cObject *shore = query.Next()) {
        if (PathCrossesObject(path, shore)) {
            crossings.PushBack(shore);
        }
    }
    cObjectManager *registry = Registry();
    cPathFinder *finder = registry != nullptr ? registry->GetPathFinder() : nullptr;
    if (crossings.Count() == 2 && finder != nullptr && path.Count() > 0) {
        const int first = finder->GetPathLength(path[0], crossings[0]->GetPositionInt(), 3);
        const int second = finder->GetPathLength(path[0], crossings[1]->GetPositionInt(), 3);
        // A length of -1 means unreachable. With the moorage at 40 and the shore at 15 the two are
        // swapped; with the moorage at -1 any reachable shore goes first.
        if (second != -1 && (first == -1 || second < first)) {
            cObject *t = crossings[0];
            crossings[0] = crossings[1];
            crossings[1] = t;
        }
    }
    // Has to follow the swap, as the index refers to the final order. It stays -1 without a
    // moorage or with more than two crossings, since those are not sorted.
    if (moorageIndex != nullptr) {
        *moorageIndex = -1;
        if (found != nullptr && crossings.Count() <= 2) {
            for (int i = 0; i < crossings.Count(); ++i) {
                if (crossings[i] == found) {
                    *moorageIndex = i;
                }
            }
        }
    }
    return finder != nullptr;
}

// Replaces the path with one that leads through the crossings and records a stop for each in the
// person. True also covers cases where the path stays as it was: withdrawn boats, or a single
// crossing on the way to a target on land. False means no trip: no crossing, no boat, a missing
// object or a leg without a path. The person's earlier stops are cleared once the first checks are
// passed.
bool PlanBoatTrip(const cObject *target, cPerson *person, tPointPath &path) {
    if (g_boatsWithdrawn) {
        return true;
    }
    cObjectManager *registry = Registry();
    cPathFinder *finder = registry != nullptr ? registry->GetPathFinder() : nullptr;
    if (finder == nullptr || person == nullptr || target == nullptr || path.Count() == 0) {
        return false;
    }
    const bool inBoat = person->inBoat != 0;
    // A boat taken by an earlier plan whose first stop the worker has not
    // reached yet (a boat it rode keeps its id but has no pending stop).
    int held =
        (!inBoat && person->boatId != -1 && person->nextStop == 0 && person->GetBoatStopCount() > 0)
            ? person->boatId
            : -1;
    person->ClearBoatStops();
    gArray<cObject *> crossings;
    cBoatMoorage *moorage = nullptr;
    int moorageIndex = -1;
    CollectCrossings(path, crossings, &moorage, &moorageIndex);
    // Looks up the boat's own moorage, because a boat held from an earlier plan may belong to a
    // different one than the new path crosses.
    auto giveBack = [&]() {
        if (held == -1) {
            return;
        }
        if (cBoatMoorage *owner = FindMoorageOfBoat(held)) {
            owner->ReturnBoat(held);
        }
        person->boatId = -1;
        held = -1;
    };
    if (crossings.Count() == 0) {
        giveBack();
        return false;
    }
    if (!inBoat && crossings.Count() == 1 && (target->flags & kObjOnWater) == 0) {
        giveBack();
        return true;
    }
    // A worker in a boat has the first of two crossings behind it. Removing it shifts the
    // moorage's index too: 1 becomes 0, and 0 becomes -1.
    if (inBoat && crossings.Count() == 2) {
        crossings.RemoveAt(0);
        moorageIndex -= 1;
    }
    const bool takeAtMoorage = moorage != nullptr && moorageIndex == 0;
    // A held boat is kept only if the new trip starts at the same moorage. Giving it back also
    // clears the person's boat id, so the choice below cannot pick it up again.
    if (held != -1 && !(takeAtMoorage && FindMoorageOfBoat(held) == moorage)) {
        giveBack();
    }
    int boatId = -1;
    bool taken = false;
    // A worker in a boat keeps that boat even if the moorage comes next; just a trip that starts
    // at the moorage may take a new one.
    if (inBoat || !takeAtMoorage) {
        boatId = person->boatId;
    } else if (held != -1) {
        boatId = held;
    } else {
        boatId = moorage->TakeBoat();
        // Remembers that this call took the boat, so a failed plan can undo exactly that.
        taken = boatId != -1;
    }
    if (boatId == -1) {
        return false;
    }
    const tPointPath original = path;
    tPointPath rebuilt;
    sPoint a = path[0];
    const sPoint b = path[path.Count() - 1];
    bool failed = false;
    for (int i = 0; i < crossings.Count() && !failed; ++i) {
        cObject *crossing = crossings[i];
        const bool isMoorage = crossing == moorage;
        const sPoint e = isMoorage ? moorage->GetSlotPoint(boatId) : crossing->GetPositionInt();
        tPointPath leg;
        // On rails the second leg, the one between the crossings, is a straight line and does not
        // ask the path finder.
        if (moorage != nullptr && moorage->isRails != 0 && i == 1) {
            leg.PushBack(a);
            leg.PushBack(e);
        } else {
            finder->FindPath(leg, a, e, 3);
        }
        if (leg.Count() == 0) {
            failed = true;
            break;
        }
        AppendLeg(rebuilt, leg, i > 0);
        // The stop is the index of the last point so far. With legs of 5 and 4 distinct points the
        // stops are 4 and 7, as the second leg drops its shared first point.
        person->AddBoatStop(rebuilt.Count() - 1, crossing->id);
        a = e;
    }
    if (!failed) {
        tPointPath leg;
        finder->FindPath(leg, a, b, 3);
        if (leg.Count() == 0) {
            failed = true;
        } else {
            AppendLeg(rebuilt, leg, true);
        }
    }
    if (failed) {
        // A leg without a path: the plan is dropped and the boat given back.
        person->ClearBoatStops();
        // Both conditions imply that the boat belongs to this moorage, so the pointer is not null
        // here. A boat the worker is riding is not given back.
        if (taken || held != -1) {
            moorage->ReturnBoat(boatId);
            person->boatId = inBoat ? person->boatId : -1;
        }
        path = original;
        return false;
    }
    person->boatId = boatId;
    // The speed is copied when the trip is planned, so a later activation does not alter this
    // value.
    person->boatSpeed = g_boatSpeed;
    path = rebuilt;
    return true;
}

// Tests the same path conditions as PlanBoatTrip without taking a boat or changing the person. A
// boat is needed only if the moorage is the first crossing; any other path gives true.
bool CanUseBoats(const cObject *from, const tPointPath &path) {
    if (g_boatsWithdrawn) {
        return true;
    }
    cObjectManager *registry = Registry();
    if (from == nullptr || registry == nullptr || registry->GetPathFinder() == nullptr) {
        return false;
    }
    gArray<cObject *> crossings;
    cBoatMoorage *moorage = nullptr;
    int moorageIndex = -1;
    CollectCrossings(path, crossings, &moorage, &moorageIndex);
    if (moorage == nullptr || crossings.Count() == 0 || crossings[0] != moorage) {
        return true;
    }
    if (moorage->HasAvailableBoat()) {
        return true;
    }
    // A boat the worker already holds there serves it.
    const auto *person = dynamic_cast<const cPerson *>(from);
    return person != nullptr && person->inBoat == 0 && person->boatId != -1 &&
           FindMoorageOfBoat(person->boatId) == moorage;
}

} // namespace Map
