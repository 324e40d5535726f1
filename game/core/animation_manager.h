#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/animation_instance.h"
#include "game/core/binary_stream.h"

class CBaseSprite;

// One named animation of the table: a sprite image with an optional alpha
// image, and the embedded instance (hash, sprite, flags, timer, frames) that
// players copy.
struct sAnimationDef {
    static constexpr int kPathSize = 100;
    static constexpr int kAlphaSize = 255;
    static constexpr int kIdSize = 50;
    static constexpr int kGroupSize = 10;

    char path[kPathSize] = {};
    gHeapStr alphaPath; // empty: no alpha image
    uint32_t groupHash = 0;
    sAnimInstance anim;
    int refCount = 0;
    char id[kIdSize] = {};
    char group[kGroupSize] = {};

    // Texts of kIdSize / kGroupSize / kPathSize characters or more, and empty
    // ones, are ignored (the old value stays).
    void SetId(const char *text);
    void SetGroup(const char *text);
    void SetPath(const char *text);
    // Empty or null: no alpha image; longer texts are cut to kAlphaSize - 1.
    void SetAlphaPath(const char *text);
    const char *GetAlphaPath() const { return alphaPath.Empty() ? nullptr : alphaPath.c_str(); }
    // Loads the sprite when none is loaded and hands it period and frame count.
    void LoadSprite();
};

// The table file the application loading reads.
#define ANIMATION_TABLE_FILE "data/animations.bin"

namespace Core {

// Every animation of the game, sorted by id hash after loading. Lookups are
// binary searches by hash; sprites load on first use and are released when
// the last reference goes.
class cAnimationManager {
public:
    static constexpr int kReservedDefs = 2000;
    static constexpr int kDefsPerStage = 10;

    cAnimationManager();
    ~cAnimationManager();
    cAnimationManager(const cAnimationManager &) = delete;
    cAnimationManager &operator=(const cAnimationManager &) = delete;

    // The game's one manager (built on first use).
    static cAnimationManager &Instance();
    // The one manager, or null once it was destroyed at exit.
    static cAnimationManager *IfAlive();

    // Appends a definition with the defaults, then sets its id and group.
    int AddDef(const char *id, const char *group);
    // Reads one record from the stream and adds it; false (and nothing added)
    // when the stream ran out inside the record.
    bool ReadDef(cBinaryStream &stream);
    void Sort();

    int FindIndex(uint32_t hash) const;
    int FindIndexByName(const char *name) const;
    sAnimationDef *FindDefByHash(uint32_t hash);
    sAnimationDef *FindDefByName(const char *name);
    // The embedded instance with its sprite loaded on demand; null when the
    // hash is not in the table. No reference is taken.
    sAnimInstance *GetByHash(uint32_t hash);
    sAnimInstance *Get(const char *name);
    CBaseSprite *GetSprite(const char *name);
    // The id of the first definition with the hash (a linear walk); null when
    // none.
    const char *GetIdByHash(uint32_t hash) const;
    // Definition i; a shared default definition when i is out of range.
    sAnimationDef &GetDef(int i);
    int GetCount() const { return m_defs.Count(); }

    void AddRefByHash(uint32_t hash);
    // One reference fewer; the sprite is released when the last one goes.
    void ReleaseByHash(uint32_t hash);
    void LoadGroup(const char *group);
    void UnloadGroup(const char *group);
    // The workers' skin groups, "skin" followed by skin + 1: a skin other than
    // the last one loaded unloads that one's group and loads its own; the
    // same skin again does nothing. -1: none loaded yet.
    void LoadSkin(int skin);
    int GetLoadedSkin() const { return m_skin; }
    // The loaded definitions with their references, into the game log.
    void Dump() const;

    // Staged loading of the table. BeginLoad opens the file and reads the
    // count; false (and an error-log message) for a missing table or a count
    // the file cannot hold, leaving nothing to read. Each of the
    // GetLoadStageCount() stages reads ten records; the last one (or the
    // first call when there are fewer than ten) also reads the rest, sorts
    // and closes the stream. LoadAll reads whatever is left in one go.
    bool BeginLoad(const char *path = ANIMATION_TABLE_FILE);
    // The same on a copy of bytes in memory (checks and tools).
    bool BeginLoadMemory(const void *bytes, int count);
    int GetLoadStageCount() const { return m_stageCount; }
    // True when the table is complete after this stage.
    bool LoadStage();
    void LoadAll();
    bool IsLoading() const { return m_loading; }

    // Drops every definition (their sprites released) and any open load.
    void Clear();

private:
    void ResetLoad();
    bool StartReading(const char *name);
    void ReadRecords(int n);
    void FinishLoad();
    void ReleaseSpriteOf(sAnimationDef &def);

    gArray<sAnimationDef> m_defs;
    cBinaryStream m_stream;
    int m_remaining = 0;
    int m_stageCount = 0;
    int m_stagesDone = 0;
    bool m_loading = false;
    int m_skin = -1;
};

} // namespace Core
