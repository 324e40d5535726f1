/*
 * Finds walking routes over a grid of map cells with A*. FindPath first asks the path cache;
 * failing that, Search works on cell coordinates, the cells found become pixel centres, SmoothPath
 * drops points that a straight line can skip, and the answer is cached. The search keeps its
 * costs, parents and open-list slots in the grid cells, so two searches cannot overlap. LoadGrid
 * has to size the grid before Search can link two different cells. SetRectObstacle changes the
 * cells' flags and empties an active cache, so that old routes are not served.
 */
#include "game/level/path/path_finder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/data/error_log.h"
#include "engine/gfx/draw_batch.h"
#include "engine/util/allocator.h"
#include "game/core/binary_stream.h"
#include "game/core/test_switches.h"

namespace Map {

namespace {

// The eight neighbours in search order, with their step costs.
constexpr int kNeighbourDx[8] = {0, 0, -1, 1, -1, -1, 1, 1};
constexpr int kNeighbourDy[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
// A diagonal step costs about 10 times the square root of 2, which keeps the sums in integers. The
// three tables share one index, and the offsets in Search repeat their order, so they must change
// together.
constexpr int kNeighbourCost[8] = {10, 10, 10, 10, 14, 14, 14, 14};

constexpr int kOpenListRoom = 100;
constexpr int kMaxHeapMoves = 10000;
constexpr int kMaxTraceLinks = 100000;
// Grid points of an obstacle rectangle are this many pixels apart.
constexpr int kRectStep = 5;

const sPathCell kDefaultCell{};

int CellOf(int coordinate) {
    return coordinate / kPathCellSize;
}

int CellCentre(int cell) {
    return cell * kPathCellSize + kPathCellSize / 2;
}

// The cell range [first, last] that the 5-pixel lattice from `from` (below
// `to`) touches; false when the range is empty.
bool LatticeCells(int from, int to, int *first, int *last) {
    if (from >= to) {
        return false;
    }
    // The last lattice point lies below `to`: from 3 to 20 the points are 3, 8, 13 and 18, so the
    // cells are 0 to 1.
    const int lastPoint = from + (to - 1 - from) / kRectStep * kRectStep;
    *first = CellOf(from);
    *last = CellOf(lastPoint);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Path cache
// ---------------------------------------------------------------------------

sPathCache::sPathCache() {
    for (sPathCacheKey &key : m_keys) {
        key = sPathCacheKey{{0, 0}, {0, 0}, 0, 0, 1};
    }
}

bool sPathCache::Lookup(sPoint from, sPoint to, tPointPath &out, int mask) const {
    const uint8_t m = static_cast<uint8_t>(mask);
    for (int i = 0; i < kEntries; ++i) {
        const sPathCacheKey &key = m_keys[i];
        // Exact world points are compared, not cells, so two requests between the same pair of
        // cells are separate entries. The free flag matters because Clear leaves old keys in
        // place.
        if (key.free == 0 && key.mask == m && key.from == from && key.to == to) {
            out.Assign(m_paths[i]);
            return true;
        }
    }
    return false;
}

// An empty path is a valid entry too: it records that no route was found.
void sPathCache::Insert(sPoint from, sPoint to, const tPointPath &path, int mask) {
    Store(from, to, path, false, mask);
    const uint8_t m = static_cast<uint8_t>(mask);
    for (const sPathCacheKey &key : m_keys) {
        if (key.mask == m && key.from == to && key.to == from) {
            return;
        }
    }
    Store(to, from, path, true, mask);
}

void sPathCache::Store(sPoint from, sPoint to, const tPointPath &path, bool reversed, int mask) {
    int slot = -1;
    for (int i = 0; i < kEntries; ++i) {
        if (m_keys[i].free != 0) {
            slot = i;
            break;
        }
    }
    // With no free slot the oldest entry gives way, so one Insert can evict two entries, one per
    // direction.
    if (slot < 0) {
        slot = TakeOldest();
    }
    m_clock += 1;
    m_keys[slot] = sPathCacheKey{from, to, m_clock, static_cast<uint8_t>(mask), 0};
    tPointPath &stored = m_paths[slot];
    if (!reversed) {
        stored.Assign(path);
        return;
    }
    stored.Clear();
    for (int i = path.Count() - 1; i >= 0; --i) {
        stored.PushBack(*path.At(i));
    }
}

int sPathCache::TakeOldest() {
    int oldest = 0;
    for (int i = 1; i < kEntries; ++i) {
        if (m_keys[i].time < m_keys[oldest].time) {
            oldest = i;
        }
    }
    m_keys[oldest].free = 1;
    return oldest;
}

void sPathCache::Clear() {
    for (sPathCacheKey &key : m_keys) {
        key.free = 1;
    }
}

void sPathCache::GetStats(int *freeCount, int *total, int *memory) const {
    int n = 0;
    for (const sPathCacheKey &key : m_keys) {
        n += key.free != 0 ? 1 : 0;
    }
    if (freeCount != nullptr) {
        *freeCount = n;
    }
    if (total != nullptr) {
        *total = kEntries;
    }
    if (memory != nullptr) {
        *memory = kReportedMemory;
    }
}

// ---------------------------------------------------------------------------
// Grid
// ---------------------------------------------------------------------------

cPathFinder::cPathFinder(cAllocator *allocator) {
    m_grid.allocator = allocator;
    m_open.nodes.Reserve(kOpenListRoom);
}

cPathFinder::~cPathFinder() {
    FreeGrid();
}

// Returns the block to wherever it came from, as fromAllocator records. An allocator that supplied
// it must therefore outlive this object. Its pointer is kept for the next ResizeGrid.
void cPathFinder::FreeGrid() {
    if (m_grid.cells != nullptr) {
        if (m_grid.fromAllocator) {
            m_grid.allocator->Free(m_grid.cells);
        } else {
            ::operator delete(m_grid.cells);
        }
    }
    m_grid.cells = nullptr;
    m_grid.fromAllocator = false;
    m_width = 0;
    m_height = 0;
}

bool cPathFinder::ResizeGrid(int width, int height) {
    // The old grid goes first, so a failure below leaves 0 x 0 cells, and the bounds tests then
    // treat any cell as outside.
    FreeGrid();
    const long long count = static_cast<long long>(width) * height;
    if (count <= 0) {
        return true;
    }
    const long long bytes = count * static_cast<long long>(sizeof(sPathCell));
    if (bytes > 0x7FFFFFFF) {
        errLog("Path grid: %d x %d cells is too large; the grid stays empty\n", width, height);
        return false;
    }
    void *block = nullptr;
    if (m_grid.allocator != nullptr) {
        block = m_grid.allocator->Alloc(static_cast<int>(bytes));
        m_grid.fromAllocator = block != nullptr;
    }
    if (block == nullptr) {
        block = ::operator new(static_cast<size_t>(bytes), std::nothrow);
    }
    if (block == nullptr) {
        errLog("Path grid: no memory for %d x %d cells; the grid stays empty\n", width, height);
        return false;
    }
    m_grid.cells = static_cast<sPathCell *>(block);
    for (long long i = 0; i < count; ++i) {
        new (&m_grid.cells[i]) sPathCell();
    }
    m_width = width;
    m_height = height;
    // The heuristic of every cell offset, as the search computes it.
    m_distance.Reserve(static_cast<int>(count));
    // Stored row by row: dx 3, dy 4 sits at 4 * width + 3 and holds 5. Fractions are cut off, so
    // dx 1, dy 1 gives 1.
    m_distance.count = 0;
    for (int dy = 0; dy < height; ++dy) {
        for (int dx = 0; dx < width; ++dx) {
            m_distance.PushBack(
                static_cast<int16_t>(std::sqrt(static_cast<float>(dx * dx + dy * dy))));
        }
    }
    return true;
}

bool cPathFinder::LoadGrid(int mapWidth, int mapHeight, cBinaryStream *stream) {
    // The extra cell keeps the far edge inside the grid: a width of 1024 gives 103 columns, and
    // pixel 1024 falls in column 102, the last one.
    const int width = (mapWidth > 0 ? mapWidth : 0) / kPathCellSize + 1;
    const int height = (mapHeight > 0 ? mapHeight : 0) / kPathCellSize + 1;
    // Every cell starts over, so no obstacle rectangle covers any.
    m_obstacles.count = 0;
    if (!ResizeGrid(width, height) || stream == nullptr || stream->IsAtEnd()) {
        return true;
    }
    const int total = m_width * m_height;
    const int available = (stream->GetSize() - stream->GetPos()) / 4;
    const int n = available < total ? available : total;
    for (int i = 0; i < n; ++i) {
        m_grid.cells[i].flags |= static_cast<uint8_t>(stream->ReadInt() & kPathFlagBits);
    }
    if (n < total) {
        errLog("Path grid: the map's grid part holds %d of %d cells; the rest stays passable\n", n,
               total);
    }
    return true;
}

const sPathCell &cPathFinder::GetCell(int cx, int cy) const {
    return IsInGrid(cx, cy) ? m_grid.cells[cy * m_width + cx] : kDefaultCell;
}

const sPathCell &cPathFinder::GetCellAt(sPoint point) const {
    return GetCell(CellOf(point.x), CellOf(point.y));
}

void cPathFinder::SetCellFlags(int cx, int cy, int flags) {
    if (sPathCell *cell = CellAt(cx, cy)) {
        cell->flags = static_cast<uint8_t>(flags & kPathFlagBits);
    }
}

// A point outside the grid counts as passable here, because the default cell has no flags. Search
// makes its own bounds tests and does not rely on this.
bool cPathFinder::IsPassable(sPoint point, int mask) const {
    return (GetCellAt(point).flags & mask & kPathFlagBits) == 0;
}

void cPathFinder::SetCellObstacle(sPoint point, int occupantId, bool set) {
    sPathCell *cell = CellAt(CellOf(point.x), CellOf(point.y));
    if (cell == nullptr) {
        return;
    }
    if (set) {
        cell->flags |= kPathObstacle;
        cell->occupant = occupantId;
    } else {
        cell->flags &= static_cast<uint8_t>(~kPathObstacle);
        cell->occupant = -1;
    }
}

// ---------------------------------------------------------------------------
// Search
// ---------------------------------------------------------------------------

int cPathFinder::Heuristic(int cx, int cy) const {
    // The estimate counts whole cells while a step costs at least 10, so it stays below the real
    // cost. Between neighbours it also changes by less than a step costs, which is why a closed
    // cell need not be reopened. A different scale has to keep both properties.
    const int dx = std::abs(cx - m_goal.x);
    const int dy = std::abs(cy - m_goal.y);
    if (dx < m_width && dy < m_height) {
        return m_distance[dy * m_width + dx];
    }
    // A goal outside the grid (only searched for its blocking list).
    const long long d2 = static_cast<long long>(dx) * dx + static_cast<long long>(dy) * dy;
    const float d = std::sqrt(static_cast<float>(d2));
    return d < 32767.0f ? static_cast<int>(d) : 32767;
}

void cPathFinder::ResetSearch() {
    const int count = m_width * m_height;
    for (int i = 0; i < count; ++i) {
        sPathCell &cell = m_grid.cells[i];
        cell.g = 0;
        cell.openIndex = -1;
        cell.h = 0;
        cell.parentX = -1;
        cell.parentY = -1;
        cell.closed = 0;
        cell.flags &= static_cast<uint8_t>(~kPathSpareBit);
    }
    // The outer ring is never entered: marked closed, it needs no bounds test
    // when an inner cell's neighbours are taken.
    for (int x = 0; x < m_width; ++x) {
        m_grid.cells[x].closed = 1;
        m_grid.cells[(m_height - 1) * m_width + x].closed = 1;
    }
    for (int y = 0; y < m_height; ++y) {
        m_grid.cells[y * m_width].closed = 1;
        m_grid.cells[y * m_width + m_width - 1].closed = 1;
    }
    m_open.nodes.count = 0;
}

// Writes a node and its slot number together. Relax finds a node through its cell's openIndex, so
// a node moved without this would leave the index pointing at another cell's node.
void cPathFinder::PlaceNode(int index, const sOpenNode &node) {
    m_open.nodes.items[index] = node;
    m_grid.cells[node.y * m_width + node.x].openIndex = index;
}

// The node is held aside while larger parents slide down into the gap. With f 20 below parents 30
// and 10 it climbs one level; a tie stops it.
void cPathFinder::MoveUp(int index) {
    const sOpenNode node = m_open.nodes.items[index];
    for (int moves = 0; index > 0 && moves < kMaxHeapMoves; ++moves) {
        const int parent = (index - 1) / 2;
        if (!(node.f < m_open.nodes.items[parent].f)) {
            break;
        }
        PlaceNode(index, m_open.nodes.items[parent]);
        index = parent;
    }
    // Needed even when nothing moved: PushOpen appends the node without setting its cell's
    // openIndex, and this write does it.
    PlaceNode(index, node);
}

// The smaller child rises into the gap until neither is below the node. With f 9 over children 4
// and 6, the 4 rises and the 9 continues from the left slot.
void cPathFinder::MoveDown(int index) {
    const int count = m_open.nodes.count;
    const sOpenNode node = m_open.nodes.items[index];
    for (int moves = 0; moves < kMaxHeapMoves; ++moves) {
        const int left = 2 * index + 1;
        const int right = left + 1;
        int child;
        if (right < count) {
            // Equal children give the right one.
            child = m_open.nodes.items[left].f < m_open.nodes.items[right].f ? left : right;
        } else if (left < count) {
            child = left;
        } else {
            break;
        }
        if (!(m_open.nodes.items[child].f < node.f)) {
            break;
        }
        PlaceNode(index, m_open.nodes.items[child]);
        index = child;
    }
    PlaceNode(index, node);
}

void cPathFinder::PushOpen(int f, int cx, int cy) {
    m_open.nodes.PushBack(sOpenNode{f, cx, cy});
    MoveUp(m_open.nodes.count - 1);
}

// The open list must not be empty. The last node takes the root slot and sinks to its place. The
// popped cell loses its slot number, so Search closes it before expanding it, or Relax would take
// it for a new one.
sOpenNode cPathFinder::PopOpen() {
    const sOpenNode root = m_open.nodes.items[0];
    m_grid.cells[root.y * m_width + root.x].openIndex = -1;
    m_open.nodes.count -= 1;
    if (m_open.nodes.count > 0) {
        PlaceNode(0, m_open.nodes.items[m_open.nodes.count]);
        MoveDown(0);
    }
    return root;
}

// Ring cells are passed over, so an obstacle there adds nothing to the blocking list. Blocked
// cells stay unclosed and can be met from several sides, hence the Find before an id is appended.
// Where bit 1 came from the map file, the occupant listed is -1.
int cPathFinder::GetOpenNeighbours(sPoint cell, int mask, sPoint outCells[8], int outCosts[8],
                                   tIdList *blocking) {
    const int bits = mask & kPathFlagBits;
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        const int nx = cell.x + kNeighbourDx[k];
        const int ny = cell.y + kNeighbourDy[k];
        if (!IsInner(nx, ny)) {
            continue;
        }
        const sPathCell &c = m_grid.cells[ny * m_width + nx];
        if (c.closed != 0) {
            continue;
        }
        if ((c.flags & bits) == 0) {
            outCells[n] = sPoint{nx, ny};
            outCosts[n] = kNeighbourCost[k];
            n += 1;
        } else if (blocking != nullptr && (c.flags & kPathObstacle) != 0 &&
                   blocking->Find(c.occupant) < 0) {
            blocking->PushBack(c.occupant);
        }
    }
    return n;
}

void cPathFinder::Relax(sPathCell &current, int cx, int cy, int nx, int ny, int cost) {
    // From a cell with g 10 a diagonal step gives 24: a neighbour already open at 30 takes the new
    // cost and parent, while one open at 20 stays as it is.
    const int gNew = current.g + cost;
    sPathCell &next = m_grid.cells[ny * m_width + nx];
    // The callers have left out closed cells, so a cell without a slot has not been seen in this
    // search.
    if (next.openIndex < 0) {
        next.g = gNew;
        next.h = static_cast<int16_t>(Heuristic(nx, ny));
        next.parentX = static_cast<int16_t>(cx);
        next.parentY = static_cast<int16_t>(cy);
        PushOpen(gNew + next.h, nx, ny);
    } else if (gNew < next.g) {
        next.g = gNew;
        next.parentX = static_cast<int16_t>(cx);
        next.parentY = static_cast<int16_t>(cy);
        // The goal is fixed during a search, so h is reused. The node's f drops here, so it can
        // need moving up but not down.
        m_open.nodes.items[next.openIndex].f = next.h + gNew;
        MoveUp(next.openIndex);
    }
}

bool cPathFinder::Search(sPoint startCell, sPoint goalCell, gArray<sPoint> &out, int mask,
                         tIdList *blocking) {
    // Start and goal in one cell give that cell twice, without touching the grid, so this holds
    // even outside it.
    if (startCell == goalCell) {
        out.count = 0;
        out.PushBack(startCell);
        out.PushBack(goalCell);
        m_lastCost = 0;
        return true;
    }
    // Nothing outside the grid is written or entered: a start outside has no
    // neighbours to take.
    if (!IsInGrid(startCell.x, startCell.y)) {
        return false;
    }
    // A goal that no neighbour test lets in is never reached; without a
    // blocking list to fill there is nothing to explore for.
    if (blocking == nullptr &&
        (!IsInner(goalCell.x, goalCell.y) ||
         (m_grid.cells[goalCell.y * m_width + goalCell.x].flags & mask & kPathFlagBits) != 0)) {
        return false;
    }

    // Heuristic reads m_goal, so it is set before the first call. The start is pushed without a
    // passability test, so a walker standing on a blocked cell can still leave it.
    m_goal = goalCell;
    ResetSearch();
    PushOpen(0, startCell.x, startCell.y);
    m_grid.cells[startCell.y * m_width + startCell.x].h =
        static_cast<int16_t>(Heuristic(startCell.x, startCell.y));

    sPoint cells[8];
    int costs[8];
    const int bits = mask & kPathFlagBits;
    const int w = m_width;
    const int offsets[8] = {-w, w, -1, 1, -w - 1, w - 1, -w + 1, w + 1};
    for (;;) {
        // The reachable area is used up. A search for a shut-in goal with a blocking list ends
        // here, and the list then names obstacles met along that area.
        if (m_open.nodes.count == 0) {
            return false;
        }
        const sOpenNode node = PopOpen();
        // The goal counts when it leaves the heap, not when it is first seen, since a cheaper
        // parent may turn up while it is open.
        if (node.x == goalCell.x && node.y == goalCell.y) {
            break;
        }
        const int at = node.y * m_width + node.x;
        sPathCell &current = m_grid.cells[at];
        current.closed = 1;
        if (blocking != nullptr || !IsInner(node.x, node.y)) {
            // With a list to fill, or from a start on the ring: the full test.
            const int n = GetOpenNeighbours(sPoint{node.x, node.y}, mask, cells, costs, blocking);
            for (int k = 0; k < n; ++k) {
                Relax(current, node.x, node.y, cells[k].x, cells[k].y, costs[k]);
            }
            continue;
        }
        // An inner cell: its neighbours are all in the grid, and the ring
        // ones are marked closed.
        for (int k = 0; k < 8; ++k) {
            const sPathCell &c = m_grid.cells[at + offsets[k]];
            if (c.closed == 0 && (c.flags & bits) == 0) {
                Relax(current, node.x, node.y, node.x + kNeighbourDx[k], node.y + kNeighbourDy[k],
                      kNeighbourCost[k]);
            }
        }
    }

    // Trace back from the goal to the cell after the start.
    m_cellPath.count = 0;
    // Parents lead from goal to start, so the cells are gathered in m_cellPath and copied
    // backwards. Writing to out after the trace leaves it unchanged when the trace fails.
    sPoint at = goalCell;
    m_cellPath.PushBack(at);
    for (int links = 0;; ++links) {
        const sPathCell &cell = m_grid.cells[at.y * m_width + at.x];
        if (cell.parentX == startCell.x && cell.parentY == startCell.y) {
            break;
        }
        // A parent of (-1, -1) marks a cell without one; this test and the link limit end a chain
        // that does not lead to the start.
        if ((cell.parentX == -1 && cell.parentY == -1) || links >= kMaxTraceLinks) {
            return false;
        }
        at = sPoint{cell.parentX, cell.parentY};
        m_cellPath.PushBack(at);
    }
    out.count = 0;
    out.Reserve(m_cellPath.count + 1);
    out.PushBack(startCell);
    for (int i = m_cellPath.count - 1; i >= 0; --i) {
        out.PushBack(m_cellPath.items[i]);
    }
    m_lastCost = m_grid.cells[goalCell.y * m_width + goalCell.x].g;
    return true;
}

bool cPathFinder::HasLineOfSight(sPoint a, sPoint b, int mask) const {
    // A 4-connected pixel walk from b to a; a cell is looked at once per
    // entry, as every pixel in it gives the same answer.
    const int sx = a.x > b.x ? 1 : -1;
    // The sign of e picks the axis of the next step. From b (0, 0) to a (2, 1), e starts at 1 and
    // the walk is (0, 0), (1, 0), (1, 1), (2, 1). As a diagonal move is split in two, the line
    // cannot slip between blocked cells that touch at a corner.
    const int sy = a.y > b.y ? 1 : -1;
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    int e = dx - dy;
    int x = b.x;
    int y = b.y;
    // Set one column off so that the first cell, b's own, is tested too.
    int lastCx = CellOf(x) + 1;
    int lastCy = CellOf(y);
    for (int i = dx + dy + 1; i > 0; --i) {
        const int cx = CellOf(x);
        const int cy = CellOf(y);
        if (cx != lastCx || cy != lastCy) {
            if ((GetCell(cx, cy).flags & mask & kPathFlagBits) != 0) {
                return false;
            }
            lastCx = cx;
            lastCy = cy;
        }
        if (e > 0) {
            x += sx;
            e -= 2 * dy;
        } else {
            y += sy;
            e += 2 * dx;
        }
    }
    return true;
}

// The anchor is the last point put out. When it no longer sees the current point, the point before
// that one becomes the new anchor. For A, B, C, D with D hidden from A the result is A, C, D.
void cPathFinder::SmoothPath(const gArray<sPoint> &path, tPointPath &out, int mask) const {
    out.Clear();
    const int n = path.count;
    if (n == 0) {
        return;
    }
    out.PushBack(path.items[0]);
    sPoint anchor = path.items[0];
    for (int i = 1; i < n; ++i) {
        // The second point is a neighbour of the first and Search has allowed that step, so it
        // needs no sight test.
        if (i > 1 && !HasLineOfSight(path.items[i], anchor, mask)) {
            anchor = path.items[i - 1];
            out.PushBack(anchor);
        }
    }
    out.PushBack(path.items[n - 1]);
}

tPointPath &cPathFinder::FindPath(tPointPath &out, sPoint from, sPoint to, int mask,
                                  tIdList *blocking) {
    // The mask changes before the cache is asked, so these answers are stored under the terrain
    // mask and do not mix with those of normal walks.
    if (GetTestSwitch(Came_Map_Ignore_Path_Obstacles) != 0) {
        mask = kPathMaskTerrain;
    }
    if (GetTestSwitch(Game_Map_Ignore_Path_Find) != 0) {
        out.Clear();
        out.PushBack(from);
        out.PushBack(to);
        return out;
    }
    const bool useCache = m_cacheOff == 0;
    // A cached answer would leave the blocking list unfilled, so a caller with a list gets a fresh
    // search.
    if (blocking == nullptr && useCache && m_cache.Lookup(from, to, out, mask)) {
        return out;
    }
    gArray<sPoint> cells;
    if (!Search(sPoint{CellOf(from.x), CellOf(from.y)}, sPoint{CellOf(to.x), CellOf(to.y)}, cells,
                mask, blocking)) {
        out.Clear();
        // The failure is kept as an empty path, so the same request is not searched again while
        // the entry lasts.
        if (blocking == nullptr && useCache) {
            m_cache.Insert(from, to, out, mask);
        }
        return out;
    }
    // The route joins cell centres, not the exact points asked for: a walk from (3, 3) starts at
    // (5, 5).
    for (sPoint &cell : cells) {
        cell = sPoint{CellCentre(cell.x), CellCentre(cell.y)};
    }
    SmoothPath(cells, out, mask);
    if (useCache) {
        m_cache.Insert(from, to, out, mask);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Point queries and obstacle rectangles
// ---------------------------------------------------------------------------

int cPathFinder::GetPathLength(sPoint to, sPoint from, int mask) {
    // The goal is the first parameter. Different points in one cell also give 0, as both become
    // the same centre, while a segment from (5, 5) to (15, 15) adds 14.
    if (to == from) {
        return 0;
    }
    tPointPath path;
    FindPath(path, from, to, mask);
    const int n = path.Count();
    if (n == 0) {
        return -1;
    }
    int length = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const float dx = static_cast<float>(path[i + 1].x - path[i].x);
        const float dy = static_cast<float>(path[i + 1].y - path[i].y);
        length += static_cast<int>(std::sqrt(dx * dx + dy * dy));
    }
    return length;
}

bool cPathFinder::IsRectFreeOfObjects(sPoint bottomRight, sPoint topLeft) const {
    // The right and bottom edges are excluded, and an empty rectangle counts as free. A step is
    // half a cell, so no cell between the first and last points is skipped.
    for (int x = topLeft.x; x < bottomRight.x; x += kRectStep) {
        for (int y = topLeft.y; y < bottomRight.y; y += kRectStep) {
            if (!IsPassable(sPoint{x, y}, kPathMaskObstacles)) {
                return false;
            }
        }
    }
    return true;
}

void cPathFinder::SetRectObstacle(int objectId, sPoint bottomRight, sPoint topLeft, bool set) {
    // A clear wipes these cells even where other rectangles share them; ReapplyObstacles restores
    // that share below.
    for (int x = topLeft.x; x < bottomRight.x; x += kRectStep) {
        for (int y = topLeft.y; y < bottomRight.y; y += kRectStep) {
            SetCellObstacle(sPoint{x, y}, objectId, set);
        }
    }
    int match = -1;
    for (int i = 0; i < m_obstacles.count && match < 0; ++i) {
        const sObstacleRect &r = m_obstacles[i];
        if (r.id == objectId && r.topLeft == topLeft && r.bottomRight == bottomRight) {
            match = i;
        }
    }
    if (set) {
        // Setting the same rectangle again changes nothing.
        if (match < 0) {
            m_obstacles.PushBack(sObstacleRect{objectId, topLeft, bottomRight});
        }
    } else {
        // The rectangle that was set goes; when the object moved since, every
        // rectangle of the object goes.
        if (match >= 0) {
            m_obstacles.RemoveAt(match);
        } else {
            // Going from the end, a removal does not shift an entry that is still to be checked.
            for (int i = m_obstacles.count - 1; i >= 0; --i) {
                if (m_obstacles[i].id == objectId) {
                    m_obstacles.RemoveAt(i);
                }
            }
        }
        // The removed rectangle has to be out of the list by now, or it would be put straight
        // back.
        ReapplyObstacles(topLeft, bottomRight);
    }
    if (m_cacheOff == 0) {
        m_cache.Clear();
    }
    // Setting an obstacle opens no new route, so it needs no re-check. The call comes last so that
    // flags, list and cache are up to date for it.
    if (!set && m_barn != nullptr && m_recheck != nullptr) {
        m_recheck(*this);
    }
}

void cPathFinder::ReapplyObstacles(sPoint topLeft, sPoint bottomRight) {
    int cx0, cx1, cy0, cy1;
    if (!LatticeCells(topLeft.x, bottomRight.x, &cx0, &cx1) ||
        !LatticeCells(topLeft.y, bottomRight.y, &cy0, &cy1)) {
        return;
    }
    // In list order, so that the rectangle set last owns a shared cell.
    for (const sObstacleRect &r : m_obstacles) {
        for (int x = r.topLeft.x; x < r.bottomRight.x; x += kRectStep) {
            const int cx = CellOf(x);
            // Cells outside the cleared range kept their flags and occupants, so they are skipped.
            if (cx < cx0 || cx > cx1) {
                continue;
            }
            for (int y = r.topLeft.y; y < r.bottomRight.y; y += kRectStep) {
                const int cy = CellOf(y);
                if (cy >= cy0 && cy <= cy1) {
                    SetCellObstacle(sPoint{x, y}, r.id, true);
                }
            }
        }
    }
}

int cPathFinder::GetUnreachedId(int i) const {
    return i >= 0 && i < m_unreached.Count() ? m_unreached[i].id : -1;
}

// ---------------------------------------------------------------------------
// Debug overlays
// ---------------------------------------------------------------------------

void cPathFinder::DrawGridDebug(int x, int y) const {
    for (int cy = 0; cy < m_height; ++cy) {
        for (int cx = 0; cx < m_width; ++cx) {
            const float left = static_cast<float>(cx * kPathCellSize);
            const float top = static_cast<float>(cy * kPathCellSize);
            grDrawRect(left, top, left + kPathCellSize, top + kPathCellSize, 0x64FFFFFFu);
            const uint8_t flags = m_grid.cells[cy * m_width + cx].flags;
            if ((flags & kPathTerrain) != 0) {
                grFillRect(left + 1, top + 1, left + 9, top + 9, 0x64FF0000u);
            }
            if ((flags & kPathObstacle) != 0) {
                grFillRect(left + 1, top + 1, left + 9, top + 9, 0x640000FFu);
            }
        }
    }
    // An x of 10000 turns the label off; any other value prints the cell of (x, y).
    if (x != 10000) {
        char text[32];
        std::snprintf(text, sizeof text, "%d %d", x / kPathCellSize, y / kPathCellSize);
        grDBGText(100, 100, text, 0xFF000000u);
    }
}

// The free count is taken afresh on each draw, but the memory figure is the constant
// kReportedMemory, not a measurement.
void cPathFinder::DrawCacheDebug() const {
    int freeCount = 0;
    int total = 0;
    int memory = 0;
    m_cache.GetStats(&freeCount, &total, &memory);
    grFillRect(0.0f, 0.0f, 300.0f, 50.0f, 0xFF000000u);
    char text[64];
    std::snprintf(text, sizeof text, "%d free of %d : memory: %d ", freeCount, total, memory);
    grDBGText(10, 10, text, 0xFFFFFFFFu);
}

} // namespace Map
