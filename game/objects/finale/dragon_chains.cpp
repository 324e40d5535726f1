/*
 * Plays the freeing of a chained dragon through three kinds of objects that find each other by
 * name hash and talk through events. A chain that becomes reachable reports its hash to the
 * grandpa, who sends a worker there with a bomb. Event 92 for that chain lights its fuse and also
 * lets the grandpa release the worker. The explosion posts event 131, which the dragon counts
 * until it can fly off and post event 129. The grandpa must have run OnLoaded before a chain
 * reports, as its hashes are computed there.
 */
#include "game/objects/finale/dragon_chains.h"

#include "engine/data/ini_file.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"

namespace Map {

namespace {

constexpr const char *kChainType = "cDragonChain";
constexpr const char *kGrandpaType = "cBomberGrandpa";

// The array reference ties the loop to exactly kDragonChains names. The stream carries no count,
// so changing that constant changes the record layout.
void ReadChainNamesBin(tFinaleText (&names)[kDragonChains], cBinaryStream &s) {
    for (tFinaleText &name : names) {
        name.FromText(s.ReadString());
    }
}

void WriteChainNamesBin(const tFinaleText (&names)[kDragonChains], cBinaryStream &s) {
    for (const tFinaleText &name : names) {
        s.WriteString(name.c_str());
    }
}

void ReadChainNamesIni(tFinaleText (&names)[kDragonChains], sFilePath file, const char *section) {
    gFixedStr<32> key;
    for (int i = 0; i < kDragonChains; ++i) {
        // Keys are numbered from 0, as in chainName0 and chainName1. A missing key leaves an empty
        // name in its slot without moving the others.
        key.Format("chainName%d", i);
        names[i].FromText(iniGetString(file, section, key.c_str(), ""));
    }
}

void WriteChainNamesIni(const tFinaleText (&names)[kDragonChains], sFilePath file,
                        const char *section) {
    const IniWriter w{file, section};
    gFixedStr<32> key;
    for (int i = 0; i < kDragonChains; ++i) {
        key.Format("chainName%d", i);
        w.Text(key.c_str(), names[i].c_str());
    }
}

void HashChainNames(const tFinaleText (&names)[kDragonChains], int32_t (&hashes)[kDragonChains]) {
    for (int i = 0; i < kDragonChains; ++i) {
        hashes[i] = FinaleNameHash(names[i].c_str());
    }
}

// Returns the first chain with this name hash, or null if none matches or the object is not a
// cDragonChain. Chains therefore need distinct names.
cDragonChain *FindChainByHash(int32_t hash) {
    sObjectQuery query(kChainType, nullptr);
    while (cObject *object = query.Next()) {
        if (object->nameHash == hash) {
            return dynamic_cast<cDragonChain *>(object);
        }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Chain
// ---------------------------------------------------------------------------

cDragonChain::cDragonChain() {
    // The player does not click chains; the bombing is ordered at the grandpa.
    SetFlag(kObjClickable, false);
}

bool cDragonChain::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    explosionSound.FromText(s.ReadString());
    bombPlacedSound.FromText(s.ReadString());
    return true;
}

bool cDragonChain::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    explosionSound.FromText(iniGetString(file, section, "explosionSound", ""));
    bombPlacedSound.FromText(iniGetString(file, section, "bombPlacedSound", ""));
    return true;
}

void cDragonChain::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteString(explosionSound.c_str());
    s.WriteString(bombPlacedSound.c_str());
}

void cDragonChain::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Text("explosionSound", explosionSound.c_str());
    w.Text("bombPlacedSound", bombPlacedSound.c_str());
}

void cDragonChain::OnLoaded() {
    cObject::OnLoaded();
    if (cObjectManager *registry = GetObjectManager()) {
        if (cPathFinder *finder = registry->GetPathFinder()) {
            // Enters the chain in the path finder's list of buildings not yet reached. OnReachable
            // is the other half, passing the news on to the grandpa.
            finder->AddUnreachedBuilding(this);
        }
    }
    SetAnimation(1, false);
}

void cDragonChain::OnReachable() {
    cObject::OnReachable();
    sObjectQuery query(kGrandpaType, nullptr);
    // Only the first grandpa found is told. With none on the level, Next returns null, the cast
    // stays null and nothing happens.
    if (auto *grandpa = dynamic_cast<cBomberGrandpa *>(query.Next())) {
        grandpa->SetChainReachable(nameHash);
    }
}

void cDragonChain::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // Event 92 concerns many objects, so objectId2 must match this chain. The pointer is read
    // without a test, so callers must pass a real event.
    if (event->id != 92 || event->objectId2 != id) {
        return;
    }
    // A worker with the bomb has arrived: the fuse burns.
    PlayFinaleSound(bombPlacedSound.c_str(), x);
    state = kBombPlaced;
    // The burning fuse has its own player beside the current animation, so it has to be started
    // here and updated by hand in Animate.
    GetAnimPlayer(4).Start(0);
    fuseTimer.period = kFuseMs;
    fuseTimer.Restart();
}

// Setting kBlown ends the fuse check in Tick, so one bomb gives one explosion and one event 131,
// the event the dragon counts.
void cDragonChain::Explode() {
    if (cObjectManager *registry = GetObjectManager()) {
        registry->StartShake(kShakeMs);
    }
    SetAnimation(3, false);
    state = kBlown;
    PlayFinaleSound(explosionSound.c_str(), x);
    sEventData e = MakeObjectEvent(131, *this, false);
    e.value0 = 1;
    PostEvent(e);
}

bool cDragonChain::Tick(int ms) {
    // The state is tested first, so the fuse timer advances only while a bomb is in place.
    if (state == kBombPlaced && fuseTimer.Update(ms)) {
        Explode();
    }
    cSubjectObject::Tick(ms);
    // The base result is dropped, whereas the grandpa hands it on as "remove". The chain never
    // asks to be removed, even after it is blown.
    return false;
}

void cDragonChain::Animate(int ms) {
    cObject::Animate(ms);
    if (IsCurrentAnimFinished(*this)) {
        // Animation 1 repeats, and the shake that the dragon starts with animation 2 falls back to
        // it. The explosion, animation 3, leads to 5, which no branch here leaves.
        if (currentAnimation == 1 || currentAnimation == 2) {
            SetAnimation(1, false);
        } else if (currentAnimation == 3) {
            SetAnimation(5, false);
        }
    }
    if (state == kBombPlaced) {
        GetAnimPlayer(4).Update(ms);
    }
}

void cDragonChain::Draw(const sObjectDrawContext *ctx) {
    // Player 0 lies beneath the current animation until the chain is blown, and the fuse is drawn
    // on top of both.
    if (state != kBlown) {
        DrawAnimPlayer(GetAnimPlayer(0), ctx, sPoint{0, 0});
    }
    cSubjectObject::Draw(ctx);
    if (state == kBombPlaced) {
        DrawAnimPlayer(GetAnimPlayer(4), ctx, GetAnimOffset(4));
    }
}

// ---------------------------------------------------------------------------
// Bomber grandpa
// ---------------------------------------------------------------------------

cBomberGrandpa::cBomberGrandpa() {
    // The worker stays with the operation after the bomb is handed over: the
    // grandpa sends it on to the chain himself.
    operation.repeat = true;
}

bool cBomberGrandpa::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    ReadChainNamesBin(chainName, s);
    return true;
}

bool cBomberGrandpa::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadChainNamesIni(chainName, file, section);
    return true;
}

void cBomberGrandpa::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    WriteChainNamesBin(chainName, s);
}

void cBomberGrandpa::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteChainNamesIni(chainName, file, section);
}

void cBomberGrandpa::OnLoaded() {
    cObject::OnLoaded();
    // The hashes come from the names, so this has to follow ReadBin or ReadIni. SetChainReachable
    // and FindChainByHash work with the hashes alone.
    HashChainNames(chainName, chainHash);
}

bool cBomberGrandpa::AnyChainReachable() const {
    for (bool flag : chainReachable) {
        if (flag) {
            return true;
        }
    }
    return false;
}

// Marks each slot with this hash; an unknown hash changes nothing.
void cBomberGrandpa::SetChainReachable(int32_t hash) {
    for (int i = 0; i < kDragonChains; ++i) {
        if (chainHash[i] == hash) {
            chainReachable[i] = true;
        }
    }
}

int cBomberGrandpa::GetOperationState() {
    // Without a reachable chain the state is fixed at 3, whatever the base would answer.
    return AnyChainReachable() ? cSubjectObject::GetOperationState() : 3;
}

bool cBomberGrandpa::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (cost != nullptr) {
        return FillOperationCost(1, *cost, true);
    }
    return CanPayOperation(1);
}

const char *cBomberGrandpa::GetHint() {
    const char *hint = cSubjectObject::GetHint();
    // A hint from the base has priority. The missing path is explained only when the base has
    // nothing to say and the click info is open.
    if ((hint == nullptr || hint[0] == 0) && clickInfoShown && !AnyChainReachable()) {
        return "#BOMBER_HINT_NO_PATH_TO_CHAIN";
    }
    return hint;
}

int cBomberGrandpa::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    // Unlike a call not made by the player, which is ignored, a missing path or price is refused.
    if (!AnyChainReachable() || !CanPayOperation(1)) {
        return kStartRefuse;
    }
    operation.returnDelay = kReturnDelayMs;
    operation.SetKinds(kActMove, personVisibleState, kActMoveWithBomb);
    StartOperation(1);
    return kStartAccept;
}

bool cBomberGrandpa::OnWorkerArrived(int workerId) {
    SetAnimation(2, false);
    return cSubjectObject::OnWorkerArrived(workerId);
}

bool cBomberGrandpa::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    SetAnimation(0, false);
    int slot = -1;
    // Takes the lowest marked slot: with slots 1 and 2 marked, slot 1 is served now and slot 2 by
    // the next worker.
    for (int i = 0; i < kDragonChains && slot == -1; ++i) {
        if (chainReachable[i]) {
            slot = i;
        }
    }
    if (slot == -1) {
        return true;
    }
    // Cleared before the chain is looked up, so the next operation does not choose this slot
    // again, even if the lookup below fails.
    chainReachable[slot] = false;
    cDragonChain *chain = FindChainByHash(chainHash[slot]);
    Game::cWorkersController *controller = Game::GetWorkersController();
    // Checks the worker count before workers[0] is read below. Leaving here hands out no bomb and
    // does not touch the bomb count.
    if (chain == nullptr || controller == nullptr || operation.workers.Count() == 0) {
        return true;
    }
    // Carrying a bomb is an action the workers load on the chains' level
    // only.
    if (cPerson *carrier = FindPerson(operation.workers[0])) {
        carrier->EnsureActionAnimations(kActMoveWithBomb);
    }
    controller->SendWorker(operation.workers[0], chain->id, kActMoveWithBomb, -1, 0.0f);
    // These two fields arm OnEvent, which waits for the worker to arrive at this very chain.
    carrying = true;
    targetChainId = chain->id;
    bombsHandedOut += 1;
    // The last bomb disables the grandpa while its carrier is still on the way; OnEvent is what
    // later releases that worker.
    if (bombsHandedOut >= kBombs) {
        SetDisabled(true);
    }
    return true;
}

bool cBomberGrandpa::Tick(int ms) {
    // The state is remembered so that only the step into kOpRepeating is caught. Later ticks in
    // that state leave the worker's action alone.
    const int before = operation.state;
    const bool remove = cSubjectObject::Tick(ms);
    if (before != kOpRepeating && operation.state == kOpRepeating &&
        operation.workers.Count() > 0) {
        // The record set the kept worker standing; it walks on with the bomb.
        if (cPerson *worker = FindPerson(operation.workers[0])) {
            worker->action = kActMoveWithBomb;
        }
    }
    return remove;
}

void cBomberGrandpa::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // The carrying flag makes sure that one delivery aborts the operation once. The return delay
    // is cleared before the abort, and OnStartOperation sets it again for the next worker.
    if (carrying && event->id == 92 && event->objectId2 == targetChainId) {
        carrying = false;
        operation.returnDelay = 0;
        operation.Abort();
    }
}

void cBomberGrandpa::Animate(int ms) {
    cObject::Animate(ms);
    if (IsCurrentAnimFinished(*this)) {
        // Runs after any finished animation, so the handover animation 2 also ends in 0 or 1.
        // Draws of 0, 1 and 2 choose animation 1.
        SetAnimation(Random::get(10, 1) < 3 ? 1 : 0, false);
    }
}

// ---------------------------------------------------------------------------
// Chained dragon
// ---------------------------------------------------------------------------

cChinaDragon::cChinaDragon() {
    SetFlag(kObjClickable, false);
}

bool cChinaDragon::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    ReadChainNamesBin(chainName, s);
    soundFree.FromText(s.ReadString());
    return true;
}

bool cChinaDragon::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    ReadChainNamesIni(chainName, file, section);
    soundFree.FromText(iniGetString(file, section, "soundFree", ""));
    return true;
}

void cChinaDragon::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    WriteChainNamesBin(chainName, s);
    s.WriteString(soundFree.c_str());
}

void cChinaDragon::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    WriteChainNamesIni(chainName, file, section);
    IniWriter{file, section}.Text("soundFree", soundFree.c_str());
}

void cChinaDragon::OnLoaded() {
    cObject::OnLoaded();
    if (g_eventDispatcher != nullptr) {
        // Explosions are broadcast as event 131; without this subscription the count in OnEvent
        // would rely on other routes to the dragon.
        g_eventDispatcher->Subscribe(131, this);
    }
    HashChainNames(chainName, chainHash);
}

// Looks the chain up by id on every call instead of keeping a pointer, so a chain that has left
// the registry comes back as null. An index out of range and an unresolved slot, marked -1, also
// give null.
cDragonChain *cChinaDragon::Chain(int i) const {
    cObjectManager *registry = GetObjectManager();
    if (i < 0 || i >= kDragonChains || chainId[i] == -1 || registry == nullptr) {
        return nullptr;
    }
    return dynamic_cast<cDragonChain *>(registry->FindById(chainId[i]));
}

bool cChinaDragon::Tick(int ms) {
    // The names are resolved once, on the first tick. A slot with hash 0 or without a matching
    // chain gets -1 for good, and Chain then skips it.
    if (!resolved) {
        for (int i = 0; i < kDragonChains; ++i) {
            cDragonChain *chain = chainHash[i] != 0 ? FindChainByHash(chainHash[i]) : nullptr;
            chainId[i] = chain != nullptr ? chain->id : -1;
        }
        resolved = true;
    }
    // Animation 3 is the flight. The dragon moves right 1.8 times as fast as it rises: with ms 20
    // and speed 0.1, x grows by 3.6 and y falls by 2. The speed then increases by kSpeedGain for
    // the next tick.
    if (currentAnimation == 3 && y > kGoneY) {
        const float dt = float(ms);
        x += dt * speed * 1.8f;
        y -= dt * speed;
        speed += kSpeedGain;
        // Passing kGoneY switches to animation 4, which closes the outer condition, so event 129
        // is posted a single time.
        if (y <= kGoneY) {
            SetAnimation(4, false);
            sEventData e = MakeObjectEvent(129, *this, false);
            e.value0 = 1;
            PostEvent(e);
        }
    }
    return cSubjectObject::Tick(ms);
}

void cChinaDragon::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event->id == 131) {
        // Counts explosions without asking which chain sent them. The last one needed cuts short
        // whatever the dragon is playing and starts animation 2.
        explosions += 1;
        if (explosions >= kDragonChains) {
            SetAnimation(2, false);
        }
    }
}

void cChinaDragon::Animate(int ms) {
    cObject::Animate(ms);
    if (!IsCurrentAnimFinished(*this)) {
        return;
    }
    if (currentAnimation == 0 || currentAnimation == 1) {
        // A draw of 0 or 1 makes the dragon roar and shakes the chains along with it. Blown chains
        // are left out, since animation 2 would lead them back to the intact look of animation 1.
        const bool roar = Random::get(10, 1) < 2;
        SetAnimation(roar ? 1 : 0, false);
        for (int i = 0; roar && i < kDragonChains; ++i) {
            cDragonChain *chain = Chain(i);
            if (chain != nullptr && chain->state != cDragonChain::kBlown) {
                chain->SetAnimation(2, false);
            }
        }
    } else if (currentAnimation == 2) {
        PlayFinaleSound(soundFree.c_str(), x);
        // Starting animation 3 is also the signal for Tick to begin the flight.
        SetAnimation(3, false);
    }
}

} // namespace Map
