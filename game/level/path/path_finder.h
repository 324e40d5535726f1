#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"

class cAllocator;
class cBinaryStream;

// A point path: the world points a walker follows.
using tPointPath = gSmallArray<sPoint, 300>;
// Ids of obstacle objects (the blocking list of a search).
using tIdList = gArray<int>;

namespace Map {

class cObject;
class cObjectManager;

// Cell size of the path grid in pixels.
constexpr int kPathCellSize = 10;

// Passability bits of a cell: 0 terrain (map file), 1 obstacle objects (set
// at run time, may also come from the map file), 2..6 loaded and never tested.
// Bit 7 is spare: every search clears it.
constexpr uint8_t kPathTerrain = 0x01;
constexpr uint8_t kPathObstacle = 0x02;
constexpr uint8_t kPathFlagBits = 0x7F;
constexpr uint8_t kPathSpareBit = 0x80;

// The masks in use: terrain and obstacles (workers and every query),
// terrain only, obstacles only.
constexpr int kPathMaskWalk = 3;
constexpr int kPathMaskTerrain = 1;
constexpr int kPathMaskObstacles = 2;

// One cell of the grid: the search state of the last search (g, h, parent,
// closed, open-list slot), the obstacle that set bit 1 and the passability
// flags.
struct sPathCell {
    int32_t g = 0;          // cost from the start cell
    int32_t openIndex = -1; // slot in the open list, -1 when not in it
    int32_t occupant = -1;  // id of the obstacle object that set bit 1
    int16_t h = 0;          // heuristic to the goal cell
    int16_t parentX = -1;
    int16_t parentY = -1;
    uint8_t closed = 0;
    uint8_t flags = 0;
};

// The cells, row after row, with the allocator that supplied them (null:
// the heap).
struct sPathGrid {
    sPathCell *cells = nullptr;
    cAllocator *allocator = nullptr;
    bool fromAllocator = false;
};

struct sOpenNode {
    int32_t f;
    int32_t x;
    int32_t y;
};

// The open list: a binary min-heap on f (children of i at 2i + 1 and 2i + 2)
// in a growable array that starts with room for 100 items and doubles.
struct sOpenList {
    gArray<sOpenNode> nodes;
};

// The key of a cached path. The time is an insertion counter: eviction goes
// by insertion order.
struct sPathCacheKey {
    sPoint from;
    sPoint to;
    uint64_t time;
    uint8_t mask;
    uint8_t free;
};

// The 100 most recent point-to-point answers of FindPath, stored for both
// directions.
class sPathCache {
public:
    static constexpr int kEntries = 100;
    // The memory the debug overlay reports.
    static constexpr int kReportedMemory = 244400;

    sPathCache();

    // The first entry in use with the same mask and points: its path copied
    // into out, true. The entry is left as it was.
    bool Lookup(sPoint from, sPoint to, tPointPath &out, int mask) const;
    // Stores the path under (from, to, mask), and reversed under (to, from,
    // mask) unless some entry (free or not) already has that key.
    void Insert(sPoint from, sPoint to, const tPointPath &path, int mask);
    // The entry stored first (the lowest index on equal times), set free.
    int TakeOldest();
    // Every entry free; keys and paths stay until overwritten.
    void Clear();
    void GetStats(int *freeCount, int *total, int *memory) const;

    const sPathCacheKey &GetKey(int i) const { return m_keys[i]; }

private:
    void Store(sPoint from, sPoint to, const tPointPath &path, bool reversed, int mask);

    sPathCacheKey m_keys[kEntries];
    tPointPath m_paths[kEntries];
    uint64_t m_clock = 0;
};

// The path finder of a level (or of a menu map): the passability grid over
// the 1024 x 768 map in cells of 10 x 10 pixels, the A* search with eight
// neighbours, the path cache, the obstacle rectangles of obstacle objects and
// the buildings that the workers' home cannot reach yet. One search at a time:
// the grid carries the search state. Large (the cache holds 100 paths):
// create it on the heap.
class cPathFinder {
public:
    // Empty grid (0 x 0); the grid storage comes from the allocator when one
    // is given and it can supply the block, else from the heap.
    explicit cPathFinder(cAllocator *allocator = nullptr);
    ~cPathFinder();
    cPathFinder(const cPathFinder &) = delete;
    cPathFinder &operator=(const cPathFinder &) = delete;

    // --- the grid ---
    // Sizes the grid for a map of the given pixel size (W / 10 + 1 by
    // H / 10 + 1 cells), resets every cell, then, when the stream is given and
    // holds data, ORs the low 7 bits of height x width int32 values (row after
    // row) into the cells. A grid part that ends early keeps what was read and
    // is reported in the error log. Always succeeds.
    bool LoadGrid(int mapWidth, int mapHeight, cBinaryStream *stream);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // The cell at (cx, cy); a cell outside the grid reads as a default cell.
    const sPathCell &GetCell(int cx, int cy) const;
    // The cell of a world point (x / 10, y / 10).
    const sPathCell &GetCellAt(sPoint point) const;
    // Replaces the passability bits of a cell (0x7F-limited); for tools and
    // checks. Nothing outside the grid.
    void SetCellFlags(int cx, int cy, int flags);

    // True when the point's cell has none of the mask's bits.
    bool IsPassable(sPoint point, int mask) const;
    // With set: bit 1 and the occupant id on the point's cell; without:
    // bit 1 cleared, occupant -1. Nothing outside the grid.
    void SetCellObstacle(sPoint point, int occupantId, bool set);

    // --- the search ---
    // The open neighbours of a cell in the fixed order (up, down, left, right,
    // then the diagonals), with their step costs; returns how many (0..8).
    // With a blocking list, the occupants of closed-off obstacle cells next to
    // the cell are appended once each.
    int GetOpenNeighbours(sPoint cell, int mask, sPoint outCells[8], int outCosts[8],
                          tIdList *blocking);
    // A* from the start cell to the goal cell; true with the cells from start
    // to goal in out, false (out untouched) when there is no path.
    bool Search(sPoint startCell, sPoint goalCell, gArray<sPoint> &out, int mask,
                tIdList *blocking);
    // The g of the goal cell after a successful search (the cost of the cell
    // path in tenths of a cell).
    int GetLastCost() const { return m_lastCost; }
    bool HasLineOfSight(sPoint a, sPoint b, int mask) const;
    void SmoothPath(const gArray<sPoint> &path, tPointPath &out, int mask) const;
    // The entry point of every walk: the smoothed path from the centre of
    // from's cell to the centre of to's cell (through the cache), or an empty
    // path. Returns out.
    tPointPath &FindPath(tPointPath &out, sPoint from, sPoint to, int mask,
                         tIdList *blocking = nullptr);

    // --- the cache ---
    // While set, FindPath neither reads nor fills the cache and obstacle
    // changes keep it.
    void SetCacheOff(bool off) { m_cacheOff = off ? 1 : 0; }
    bool IsCacheOff() const { return m_cacheOff != 0; }
    sPathCache &GetCache() { return m_cache; }

    // --- point queries ---
    // The length of the path from `from` to `to` (summed truncated segment
    // lengths), 0 for equal points or a one-point path, -1 when there is none.
    int GetPathLength(sPoint to, sPoint from, int mask);
    // True when no point of the 5-pixel lattice in the rectangle lies on a cell
    // with bit 1.
    bool IsRectFreeOfObjects(sPoint bottomRight, sPoint topLeft) const;
    // Sets or clears the cells the rectangle touches as occupied by the
    // object. A cleared cell keeps bit 1, with the last live occupant, while
    // another live rectangle covers it. Empties the cache (when on); a clear
    // re-checks the unreached buildings.
    void SetRectObstacle(int objectId, sPoint bottomRight, sPoint topLeft, bool set);

    // --- object queries (defined in the level library: they read the map
    // objects' support points, access points being the target's) ---
    // The target's access point nearest to the from object's support point 0
    // (the lowest index on equal lengths), -1 when none is reachable.
    int FindNearestAccessPoint(int mask, const cObject *from, const cObject *target);
    // The path to access point index (-1: the nearest one); empty without one.
    tPointPath &FindPathToObject(int index, const cObject *from, tPointPath &out,
                                 const cObject *target);
    // From the person's own position to the nearest access point; 0 without.
    int GetPersonPathLength(const cObject *person, const cObject *target, int mask);
    // The ids of the obstacles met on the searches to every access point.
    void CollectBlockingObjects(const cObject *from, const cObject *target, tIdList &outIds);

    // --- the workers' home and the buildings it cannot reach yet ---
    // (Defined with the object queries in the level library; linking a barn
    // also lets obstacle removals re-check the unreached list.)
    void SetBarn(cObject *barn);
    cObject *GetBarn() const { return m_barn; }
    // The registry whose objects the unreached list names (null: the
    // registry of GetObjectManager when it holds this path finder).
    void SetObjectManager(cObjectManager *registry) { m_registry = registry; }
    // Appends a building (once) to the unreached list.
    void AddUnreachedBuilding(cObject *building);
    int GetUnreachedCount() const { return m_unreached.Count(); }
    // Id of the i-th building of the unreached list, -1 outside.
    int GetUnreachedId(int i) const;
    // Every building of the list that the barn reaches now is told
    // (OnReachable) and leaves the list; buildings that no longer exist are
    // dropped.
    void RecheckUnreachedBuildings();

    // --- debug overlays ---
    void DrawGridDebug(int x, int y) const;
    void DrawCacheDebug() const;

private:
    struct sUnreached {
        int id;
        cObject *object;
        bool operator==(const sUnreached &) const = default;
    };
    struct sObstacleRect {
        int id;
        sPoint topLeft;
        sPoint bottomRight;
    };

    bool IsInner(int cx, int cy) const {
        return cx > 0 && cx < m_width - 1 && cy > 0 && cy < m_height - 1;
    }
    bool IsInGrid(int cx, int cy) const {
        return cx >= 0 && cx < m_width && cy >= 0 && cy < m_height;
    }
    sPathCell *CellAt(int cx, int cy) {
        return IsInGrid(cx, cy) ? &m_grid.cells[cy * m_width + cx] : nullptr;
    }
    void FreeGrid();
    bool ResizeGrid(int width, int height);
    int Heuristic(int cx, int cy) const;
    void ResetSearch();
    void Relax(sPathCell &current, int cx, int cy, int nx, int ny, int cost);
    void PushOpen(int f, int cx, int cy);
    sOpenNode PopOpen();
    void MoveUp(int index);
    void MoveDown(int index);
    void PlaceNode(int index, const sOpenNode &node);
    // The live obstacle rectangles re-applied on the cells of a cleared one.
    void ReapplyObstacles(sPoint topLeft, sPoint bottomRight);
    cObject *ResolveUnreached(const sUnreached &entry) const;

    int32_t m_width = 0;
    int32_t m_height = 0;
    sPathGrid m_grid;
    sOpenList m_open;
    cObject *m_barn = nullptr;
    gSmallArray<sUnreached, 30> m_unreached;
    sPathCache m_cache;
    uint8_t m_cacheOff = 0;

    cObjectManager *m_registry = nullptr;
    // Installed by SetBarn: the re-check that obstacle removals run.
    void (*m_recheck)(cPathFinder &) = nullptr;
    gArray<sObstacleRect> m_obstacles;
    gArray<sPoint> m_cellPath;
    gArray<int16_t> m_distance; // heuristic by |dx| + |dy| x width
    sPoint m_goal = {0, 0};
    int m_lastCost = 0;
};

} // namespace Map
