/*
 * Holds the animation definitions in one array that is filled from the binary table, sorted by id
 * hash and then searched by hash. BeginLoad or BeginLoadMemory checks the record count, LoadStage
 * or LoadAll reads the records, and FinishLoad sorts them; the binary search behind the lookups
 * depends on that sort. Sprites arrive later, on demand through GetByHash or for a whole group,
 * and the reference count in each definition decides when a release call gives its sprite back.
 */
#include "game/core/animation_manager.h"

#include <algorithm>

#include "engine/data/error_log.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_table.h"
#include "game/core/game_log.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"

namespace {

// Copies a text of 1 .. size - 1 characters; nothing for others.
void SetBounded(char *target, int size, const char *text) {
    if (text == nullptr || text[0] == 0) {
        return;
    }
    int n = 0;
    // The scan stops at size, so a text that leaves no room for its closing zero is refused whole,
    // not cut: with size 10, 9 characters are copied and 10 change nothing.
    while (n < size && text[n] != 0) {
        ++n;
    }
    if (n >= size) {
        return;
    }
    for (int i = 0; i < n; ++i) {
        target[i] = text[i];
    }
    target[n] = 0;
}

// The game's one manager, and whether it was destroyed at exit.
Core::cAnimationManager *s_instance = nullptr;
// A plain bool needs no destructor, so it can still be read after the static manager is gone.
bool s_instanceDestroyed = false;

} // namespace

// ---- sAnimationDef ----

void sAnimationDef::SetId(const char *text) {
    SetBounded(id, kIdSize, text);
    // Hashed from the stored id, not from text, so a refused text leaves id and hash matching.
    // Changing the id of a definition in a sorted array calls for a new Sort before the next
    // lookup.
    anim.idHash = HashString(id);
}

void sAnimationDef::SetGroup(const char *text) {
    SetBounded(group, kGroupSize, text);
    groupHash = HashString(group);
}

void sAnimationDef::SetPath(const char *text) {
    SetBounded(path, kPathSize, text);
}

void sAnimationDef::SetAlphaPath(const char *text) {
    if (text == nullptr || text[0] == 0) {
        alphaPath.Clear();
        return;
    }
    char buffer[kAlphaSize];
    strCopyN(buffer, text, kAlphaSize);
    alphaPath.Assign(buffer);
}

void sAnimationDef::LoadSprite() {
    // A sprite already present is kept even if the path was changed since. After a failed load the
    // pointer is still null, so the next call tries again.
    if (anim.sprite != nullptr) {
        return;
    }
    const sAnimEngineCalls &calls = animEngineCalls();
    anim.sprite = calls.loadSprite(path, GetAlphaPath());
    if (anim.sprite != nullptr) {
        calls.setSpriteFrames(anim.sprite, anim.timer.period, anim.FrameCount());
    }
}

namespace Core {

cAnimationManager::cAnimationManager() {
    m_defs.Reserve(kReservedDefs);
}

cAnimationManager::~cAnimationManager() {
    // Sprites are the sprite registry's to free at exit.
    for (sAnimationDef &def : m_defs) {
        def.anim.idHash = 0;
        def.anim.sprite = nullptr;
    }
    // Only the manager handed out by Instance sets the flag; destroying a separately built one
    // leaves IfAlive working.
    if (this == s_instance) {
        s_instance = nullptr;
        s_instanceDestroyed = true;
    }
}

cAnimationManager &cAnimationManager::Instance() {
    static cAnimationManager manager;
    s_instance = &manager;
    return manager;
}

cAnimationManager *cAnimationManager::IfAlive() {
    // The flag must be tested first: after exit destruction, Instance would return a reference to
    // a dead object. Before that, this call builds the manager if nobody has yet.
    return s_instanceDestroyed ? nullptr : &Instance();
}

// Returns the index of the new definition, which holds only until the next Sort. An id that is
// already present is not looked for.
int cAnimationManager::AddDef(const char *id, const char *group) {
    m_defs.PushBack(sAnimationDef());
    sAnimationDef &def = m_defs[m_defs.Count() - 1];
    def.SetId(id);
    def.SetGroup(group);
    return m_defs.Count() - 1;
}

bool cAnimationManager::ReadDef(cBinaryStream &stream) {
    sAnimTableRecord r;
    if (!ReadAnimTableRecord(stream, &r)) {
        return false;
    }
    sAnimationDef &def = m_defs[AddDef(r.id, r.group)];
    def.SetPath(r.path);
    def.SetAlphaPath(r.alpha);
    def.anim.SetPeriod(r.period);
    def.anim.SetFrames(r.frames);
    // Only 1 and 0 touch the bit; with another value the new definition keeps its default for that
    // flag.
    auto flag = [&def](uint8_t value, uint8_t bit) {
        if (value == 1) {
            def.anim.flags |= bit;
        } else if (value == 0) {
            def.anim.flags &= uint8_t(~bit);
        }
    };
    flag(r.flipX, kAnimFlipX);
    flag(r.flipY, kAnimFlipY);
    flag(r.loop, kAnimLoop);
    flag(r.reverse, kAnimReverse);
    flag(r.centre, kAnimCentre);
    // Masked to the lowest bit, so this flag is set or cleared whatever the byte holds: 3 sets it,
    // 2 clears it.
    flag(r.add & 1, kAnimAdd);
    flag(r.holdLastFrame, kAnimHoldLastFrame);
    return true;
}

// Stable, so definitions with equal hashes keep the order they were added in. Sorting moves the
// elements, so pointers and indexes taken earlier may then refer to other definitions.
void cAnimationManager::Sort() {
    std::stable_sort(m_defs.begin(), m_defs.end(),
                     [](const sAnimationDef &a, const sAnimationDef &b) {
                         return a.anim.idHash < b.anim.idHash;
                     });
}

int cAnimationManager::FindIndex(uint32_t hash) const {
    // Hash 0 is "no animation" and never found.
    if (hash == 0) {
        return -1;
    }
    // Needs the array sorted by hash. With hashes 3, 7, 9 a search for 9 tries index 1, moves lo
    // to 2 and finds it there; an empty array starts with hi at -1 and skips the loop.
    int lo = 0;
    int hi = m_defs.Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const uint32_t h = m_defs[mid].anim.idHash;
        if (h == hash) {
            return mid;
        }
        if (h < hash) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return -1;
}

int cAnimationManager::FindIndexByName(const char *name) const {
    return FindIndex(HashString(name));
}

sAnimationDef *cAnimationManager::FindDefByHash(uint32_t hash) {
    const int i = FindIndex(hash);
    return i < 0 ? nullptr : &m_defs[i];
}

sAnimationDef *cAnimationManager::FindDefByName(const char *name) {
    return FindDefByHash(HashString(name));
}

sAnimInstance *cAnimationManager::GetByHash(uint32_t hash) {
    sAnimationDef *def = FindDefByHash(hash);
    if (def == nullptr) {
        return nullptr;
    }
    // A sprite loaded here has no reference behind it, so it stays until Clear, or until
    // references are taken and the last one is released. If the load fails, the instance is still
    // returned, with a null sprite.
    if (def->anim.sprite == nullptr) {
        if (GetTestSwitch(Game_Dump_Animations) != 0) {
            WriteLog("[cAnimationManager] %s loaded on demand refNum : %d", def->id, def->refCount);
        }
        def->LoadSprite();
    }
    return &def->anim;
}

sAnimInstance *cAnimationManager::Get(const char *name) {
    return GetByHash(HashString(name));
}

CBaseSprite *cAnimationManager::GetSprite(const char *name) {
    sAnimInstance *anim = Get(name);
    return anim != nullptr ? anim->sprite : nullptr;
}

const char *cAnimationManager::GetIdByHash(uint32_t hash) const {
    // Does not rely on the sort, so it also works while the table is still being read.
    for (const sAnimationDef &def : m_defs) {
        if (def.anim.idHash == hash) {
            return def.id;
        }
    }
    return nullptr;
}

sAnimationDef &cAnimationManager::GetDef(int i) {
    static sAnimationDef shared;
    if (i < 0 || i >= m_defs.Count()) {
        return shared;
    }
    return m_defs[i];
}

// Only counts: the sprite is not loaded here, and an unknown hash is ignored.
void cAnimationManager::AddRefByHash(uint32_t hash) {
    if (sAnimationDef *def = FindDefByHash(hash)) {
        def->refCount += 1;
    }
}

void cAnimationManager::ReleaseSpriteOf(sAnimationDef &def) {
    if (def.anim.sprite != nullptr) {
        animEngineCalls().releaseSprite(def.anim.sprite);
        // Nulled so that a second release does nothing and the next GetByHash loads the sprite
        // again.
        def.anim.sprite = nullptr;
    }
}

void cAnimationManager::ReleaseByHash(uint32_t hash) {
    sAnimationDef *def = FindDefByHash(hash);
    if (def == nullptr) {
        return;
    }
    // Keeps the count from going below zero; a surplus release is logged and leaves the sprite
    // alone.
    if (def->refCount <= 0) {
        errLog("Animation \"%s\": released without a reference\n", def->id);
        return;
    }
    def->refCount -= 1;
    if (def->refCount == 0) {
        ReleaseSpriteOf(*def);
    }
}

void cAnimationManager::LoadGroup(const char *group) {
    const uint32_t hash = HashString(group);
    // The array is ordered by id hash, not by group, so group members can stand anywhere and the
    // whole array is walked.
    for (sAnimationDef &def : m_defs) {
        if (def.groupHash == hash) {
            def.LoadSprite();
            // Counted even when the sprite failed to load, so that the matching UnloadGroup finds
            // a reference to take back.
            def.refCount += 1;
        }
    }
}

void cAnimationManager::UnloadGroup(const char *group) {
    const uint32_t hash = HashString(group);
    for (sAnimationDef &def : m_defs) {
        if (def.groupHash != hash) {
            continue;
        }
        if (def.refCount <= 0) {
            errLog("Animation \"%s\": group \"%s\" unloaded without a reference\n", def.id,
                   group != nullptr ? group : "");
            continue;
        }
        def.refCount -= 1;
        if (def.refCount == 0) {
            ReleaseSpriteOf(def);
        }
    }
}

void cAnimationManager::LoadSkin(int skin) {
    if (skin == m_skin) {
        return;
    }
    // Large enough for any int: "skin", at most 11 characters of number and the zero make 16 of
    // the 18 bytes.
    char group[sAnimationDef::kGroupSize + 8];
    // Going from skin 0 to skin 2 unloads "skin1" and then loads "skin3". A negative m_skin has no
    // group to unload.
    if (m_skin >= 0) {
        strFormat(group, sizeof group, "skin%d", m_skin + 1);
        UnloadGroup(group);
    }
    strFormat(group, sizeof group, "skin%d", skin + 1);
    LoadGroup(group);
    m_skin = skin;
}

void cAnimationManager::Dump() const {
    static const char *const kRule =
        "[cAnimationManager::Dump]------------------------------------";
    WriteLog("%s", kRule);
    int loaded = 0;
    for (const sAnimationDef &def : m_defs) {
        if (def.anim.sprite != nullptr) {
            WriteLog("[cAnimationManager] %s - refNum: %d", def.id, def.refCount);
            ++loaded;
        }
    }
    WriteLog("[cAnimationManager] loaded %d", loaded);
    WriteLog("[cAnimationManager] total %d", m_defs.Count());
    WriteLog("%s", kRule);
}

// ---- staged loading ----

bool cAnimationManager::BeginLoad(const char *path) {
    // Drops a load still in progress but not the definitions, so the new records are added to
    // those already there; call Clear first to replace them.
    ResetLoad();
    if (!m_stream.OpenRead(path)) {
        errLog("Animation table \"%s\" is missing\n", path != nullptr ? path : "");
        return false;
    }
    return StartReading(path);
}

bool cAnimationManager::BeginLoadMemory(const void *bytes, int count) {
    ResetLoad();
    if (!m_stream.OpenMemory(bytes, count)) {
        errLog("Animation table in memory cannot be read\n");
        return false;
    }
    return StartReading("(memory)");
}

void cAnimationManager::ResetLoad() {
    m_stream.Close();
    m_loading = false;
    m_remaining = 0;
    m_stageCount = 0;
    m_stagesDone = 0;
}

bool cAnimationManager::StartReading(const char *name) {
    const int32_t count = m_stream.ReadInt();
    const int size = m_stream.GetSize();
    // The 4 bytes are the count itself, so a table of 4 bytes can only hold 0 records. Dividing
    // the size avoids the overflow that multiplying a huge count could cause.
    if (m_stream.HasFailed() || count < 0 || count > (size - 4) / kAnimTableMinRecordSize) {
        errLog("Animation table \"%s\": %d records cannot be in %d bytes; no animations "
               "loaded\n",
               name, int(count), size);
        m_stream.Close();
        return false;
    }
    m_remaining = count;
    // Rounded down: 25 records give 2 stages, the second reading 10 and then the last 5. With 7
    // records there are 0 stages and the first LoadStage call reads them all.
    m_stageCount = count / kDefsPerStage;
    m_loading = true;
    return true;
}

void cAnimationManager::ReadRecords(int n) {
    for (int i = 0; i < n && m_remaining > 0; ++i) {
        if (!ReadDef(m_stream)) {
            errLog("Animation table: the file ends inside a record; %d records not read\n",
                   m_remaining);
            // Ends the load for later stages too; the records read so far are kept, and FinishLoad
            // still sorts them.
            m_remaining = 0;
            return;
        }
        m_remaining -= 1;
    }
}

void cAnimationManager::FinishLoad() {
    // The count is passed by value, so the loop limit stays put while m_remaining falls.
    ReadRecords(m_remaining);
    Sort();
    m_stream.Close();
    m_loading = false;
}

bool cAnimationManager::LoadStage() {
    // With no load open the answer is true, so a caller looping until true also ends after a
    // failed BeginLoad; only BeginLoad reports that failure.
    if (!m_loading) {
        return true;
    }
    if (m_stagesDone < m_stageCount) {
        ReadRecords(kDefsPerStage);
        m_stagesDone += 1;
    }
    // Tested again after the stage was counted, so the last stage finishes the load in the same
    // call.
    if (m_stagesDone >= m_stageCount) {
        FinishLoad();
        return true;
    }
    return false;
}

void cAnimationManager::LoadAll() {
    if (m_loading) {
        FinishLoad();
    }
}

void cAnimationManager::Clear() {
    for (sAnimationDef &def : m_defs) {
        // Released whatever the reference count says, and before the array is emptied, since the
        // definitions hold the sprite pointers.
        ReleaseSpriteOf(def);
    }
    m_defs.Clear();
    m_defs.Reserve(kReservedDefs);
    ResetLoad();
    // Forgotten so that the next LoadSkin loads its group even if the skin number is the same as
    // before.
    m_skin = -1;
}

} // namespace Core
