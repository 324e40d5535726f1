#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "game/core/binary_stream.h"
#include "game/level/level_seams.h"

class cArenaAllocator;
class CBaseSprite;

namespace Map {

class cObject;
class cObjectManager;
class cPathFinder;

// The size of the grid part and of the fog part at the end of every
// "map.bin", and of the empty map (a count of 0 and both parts).
constexpr int kMapGridRows = 77;
constexpr int kMapGridColumns = 103;
constexpr int kMapGridBytes = kMapGridRows * kMapGridColumns * 4;
constexpr int kMapFogBytes = kFogValues * 4;
constexpr int kMapTailBytes = kMapGridBytes + kMapFogBytes;
constexpr int kEmptyMapBytes = 4 + kMapTailBytes;
// The smallest object record: type, sub-type, name, childsKey and child
// script as empty strings (five length bytes) and the fixed fields.
constexpr int kMinObjectRecordBytes = 291;
constexpr int kMapWidth = 1024;
constexpr int kMapHeight = 768;
constexpr int kFirstMenuMap = 50;
constexpr int kSecondMenuMap = 51;

// The whole of a "map.bin" in memory with a reading stream that can start
// again at any offset (the grid and fog sit at a fixed distance from the end).
class cMapFile {
public:
    // Reads the file whole from the disk (never from the pack). False when it
    // is missing or cannot be read; an empty file is read as no data.
    bool Load(const char *path);
    // The same from bytes in memory.
    void LoadMemory(const void *bytes, int count);
    void Clear();

    cBinaryStream &Stream() { return m_stream; }
    // The absolute read position.
    int Position() const { return m_base + m_stream.GetPos(); }
    int Size() const { return m_bytes.Count(); }
    // Restarts reading at an absolute offset (clamped to the data).
    void Seek(int offset);
    // The start of the grid part; 0 when the data is shorter than the tail.
    int TailStart() const { return Size() >= kMapTailBytes ? Size() - kMapTailBytes : 0; }
    // Where the grid is read from: the tail; in a file too short to hold one,
    // the end for the binary form (nothing is read), the start for the ini
    // form (as its seek to size - 96,620 gives).
    int GridStart(bool binary) const {
        return Size() >= kMapTailBytes ? Size() - kMapTailBytes : (binary ? Size() : 0);
    }

private:
    gArray<uint8_t> m_bytes;
    cBinaryStream m_stream;
    int m_base = 0;
};

// The level map containers and their staged loading, and the map part of the
// application loading (factory, fog, effect prototypes, menu maps).
class cMap {
public:
    cMap();
    ~cMap();
    cMap(const cMap &) = delete;
    cMap &operator=(const cMap &) = delete;

    // Level load stage 0: registry, path finder, darkness, arena; the factory
    // counts ids from 1 again and allocates from the arena.
    void CreateLevel();
    // The level flow opens the level's "map.bin" before the first map stage.
    bool OpenMapStream(const char *path);
    void OpenMapMemory(const void *bytes, int count);
    // Returns N + 3, the number of map load steps.
    int BeginLoad(const char *mapPath, bool binary);
    bool LoadStep(int step, bool binary, const char *mapPath);
    void FreeLevel();

    void InitStage(int stage);
    bool LoadMapFile(int number, cObjectManager *registry, cPathFinder *finder);
    void FreeAll();

    cObjectManager *GetRegistry() const { return m_registry; }
    cPathFinder *GetPathFinder() const { return m_pathFinder; }
    cArenaAllocator *GetArena() const { return m_arena; }
    cObject *GetDarkness() const { return m_darkness; }
    cObjectManager *GetMenuRegistry(int i) const { return m_menu[i & 1].registry; }
    cPathFinder *GetMenuPathFinder(int i) const { return m_menu[i & 1].pathFinder; }
    int GetObjectCount() const { return m_objectCount; }
    const sFogLayers &GetFogLayers() const { return m_fog; }
    float &DistanceWalked() { return m_distanceWalked; }
    cMapFile &GetMapFile() { return m_file; }

    // The object count of a "map.bin" checked against what the data can hold;
    // -1 (with a content error naming the path) for a broken map.
    static int CheckedObjectCount(cMapFile &file, const char *path);

private:
    struct sMenuMap {
        cObjectManager *registry = nullptr;
        cPathFinder *pathFinder = nullptr;
    };
    void LoadMenuMap(int index, int number);
    void ReadGrid(cPathFinder *finder, bool binary);
    static void SeekToGrid(cMapFile &file, const char *path, bool binary);

    cObjectManager *m_registry = nullptr;
    cPathFinder *m_pathFinder = nullptr;
    cObject *m_darkness = nullptr;
    cArenaAllocator *m_arena = nullptr;
    sMenuMap m_menu[2];
    cMapFile m_file;
    gFixedStr<260> m_filePath;
    cIniSectionList m_sections;
    int m_readPos = -1;
    int m_objectCount = 0;
    float m_distanceWalked = 0.0f;
    sFogLayers m_fog;
    CBaseSprite *m_caustic = nullptr;
    bool m_ownsFactory = false;
};

} // namespace Map
