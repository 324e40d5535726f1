/*
 * Tests the grid search of the path finder, from raw cells up to smoothed pixel paths. Search
 * works on cell coordinates, while FindPath takes pixels, finds their ten-pixel cells and answers
 * with cell centres. Most tests draw walls on an open 103 by 77 grid and check cells, cost or the
 * blocking ids. One compares Search with a plain second implementation on seeded random grids,
 * where ties must fall the same way too. The last ones cover loading the grid from a stream and
 * the switches that change FindPath.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/binary_stream.h"
#include "game/core/test_switches.h"
#include "game/level/path/path_finder.h"
#include "tests/game/level/path/path_test_support.h"

using Map::cPathFinder;
using pathtest::Centre;
using pathtest::ToVector;
using Points = std::vector<sPoint>;

namespace {

// The search written out step by step as the rules state it: the open list
// searched linearly by cell, the heap moved item by item, every cell reset.
// The path finder must choose the same cells, not just a path of the same
// cost.
struct ReferenceSearch {
    // g is the cost from the start and h the estimate to the goal. The parent stays -1 until a
    // neighbour claims the cell.
    struct Cell {
        int g = 0, h = 0, px = -1, py = -1;
        bool closed = false;
    };
    // f is a copy of g + h, so it has to be updated by hand whenever the cell's g drops.
    struct Node {
        int f, x, y;
    };

    // Held by reference, so the finder must outlive this object and its flags are read live. The
    // sizes are copied once, so the grid must be loaded first.
    const cPathFinder &grid;
    int width, height;
    std::vector<Cell> cells;
    std::vector<Node> heap;
    sPoint goal{0, 0};

    explicit ReferenceSearch(const cPathFinder &finder)
        : grid(finder), width(finder.GetWidth()), height(finder.GetHeight()) {}

    // No bounds check: callers must pass a cell inside the grid.
    Cell &At(int x, int y) { return cells[y * width + x]; }
    // Straight distance in cells, cut to a whole number: from (6, 5) to (7, 6) it is 1. As a step
    // costs 10 or more, it never exceeds the real cost.
    int Heuristic(int x, int y) const {
        const int dx = x - goal.x, dy = y - goal.y;
        return static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
    }
    // Only a strictly smaller f rises. Equal entries stay put, which decides which of two equally
    // good cells is expanded first.
    void Up(int i) {
        while (i > 0 && heap[i].f < heap[(i - 1) / 2].f) {
            std::swap(heap[i], heap[(i - 1) / 2]);
            i = (i - 1) / 2;
        }
    }
    // Needs a heap that is not empty. The last item takes the root's place and sinks; with a
    // single item the heap is empty afterwards and the loop ends at once.
    Node Pop() {
        const Node root = heap[0];
        heap[0] = heap.back();
        heap.pop_back();
        int i = 0;
        const int n = static_cast<int>(heap.size());
        for (;;) {
            const int l = 2 * i + 1, r = l + 1;
            int c;
            if (r < n) {
                // On equal children the right one is chosen. Taking the left would still give a
                // valid heap but another order of expansion, and so other cells.
                c = heap[l].f < heap[r].f ? l : r;
            } else if (l < n) {
                c = l;
            } else {
                break;
            }
            if (!(heap[c].f < heap[i].f)) {
                break;
            }
            std::swap(heap[c], heap[i]);
            i = c;
        }
        return root;
    }

    // Takes cells, not pixels. Writes out only when it returns true, and appends to blocking
    // without clearing it. Unless start equals target, start must lie inside the grid because its
    // cell is indexed directly.
    bool Run(sPoint start, sPoint target, int mask, Points *out, std::vector<int> *blocking) {
        if (start == target) {
            *out = {start, target};
            return true;
        }
        // Straight steps come before diagonals. This order settles ties between neighbours, so it
        // is part of the expected result.
        static const int dxs[8] = {0, 0, -1, 1, -1, -1, 1, 1};
        static const int dys[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
        static const int cost[8] = {10, 10, 10, 10, 14, 14, 14, 14};
        goal = target;
        cells.assign(static_cast<size_t>(width * height), Cell{});
        heap.clear();
        // The start enters with f 0 instead of its estimate, which changes nothing as it is alone
        // in the heap.
        heap.push_back({0, start.x, start.y});
        At(start.x, start.y).h = Heuristic(start.x, start.y);
        for (;;) {
            if (heap.empty()) {
                return false;
            }
            const Node node = Pop();
            // The goal is tested when it is popped, not when it is first seen, so a cheaper way
            // can still replace its parent until then.
            if (node.x == goal.x && node.y == goal.y) {
                break;
            }
            Cell &cur = At(node.x, node.y);
            cur.closed = true;
            for (int k = 0; k < 8; ++k) {
                const int nx = node.x + dxs[k], ny = node.y + dys[k];
                // The outermost ring is never entered: with a width of 103, x runs from 1 to 101.
                // A start on the ring can still step inwards.
                if (!(nx > 0 && nx < width - 1 && ny > 0 && ny < height - 1) || At(nx, ny).closed) {
                    continue;
                }
                const Map::sPathCell &gc = grid.GetCell(nx, ny);
                if ((gc.flags & mask & 0x7F) != 0) {
                    // The id is noted when bit 1 is set, whichever bit refused the cell, so mask 1
                    // also reports an obstacle standing on terrain. The find keeps each id once,
                    // in the order met.
                    if (blocking != nullptr && (gc.flags & 2) != 0 &&
                        std::find(blocking->begin(), blocking->end(), gc.occupant) ==
                            blocking->end()) {
                        blocking->push_back(gc.occupant);
                    }
                    continue;
                }
                const int gNew = cur.g + cost[k];
                Cell &next = At(nx, ny);
                int found = -1;
                // A cell has at most one heap entry, since a cheaper way changes the entry in
                // place instead of pushing a second.
                for (int i = 0; i < static_cast<int>(heap.size()); ++i) {
                    if (heap[i].x == nx && heap[i].y == ny) {
                        found = i;
                    }
                }
                if (found < 0) {
                    next.g = gNew;
                    next.h = Heuristic(nx, ny);
                    heap.push_back({next.g + next.h, nx, ny});
                    Up(static_cast<int>(heap.size()) - 1);
                    next.px = node.x;
                    next.py = node.y;
                } else if (gNew < next.g) {
                    // An equal cost does not get here, so the first parent keeps the cell. As f
                    // only shrinks, moving the entry up is enough to restore the heap.
                    next.g = gNew;
                    heap[found].f = next.h + gNew;
                    Up(found);
                    next.px = node.x;
                    next.py = node.y;
                }
            }
        }
        Points back;
        sPoint at = goal;
        back.push_back(at);
        // Stops at the cell whose parent is the start, so the start is not in the list and is put
        // in front below. The early return for equal points guarantees the goal has a parent.
        while (!(At(at.x, at.y).px == start.x && At(at.x, at.y).py == start.y)) {
            at = sPoint{At(at.x, at.y).px, At(at.x, at.y).py};
            back.push_back(at);
        }
        out->assign({start});
        out->insert(out->end(), back.rbegin(), back.rend());
        return true;
    }
};

class PathSearch : public ::testing::Test {
protected:
    void SetUp() override { ClearTestSwitches(); }
    // Cleared afterwards too, because a test may leave switches set.
    void TearDown() override { ClearTestSwitches(); }

    std::unique_ptr<cPathFinder> finder = pathtest::MakeOpenFinder();

    // Calls Search directly, so the cells come back before smoothing and without the step from
    // pixels to cells.
    bool CellPath(sPoint start, sPoint goal, int mask, Points *out) {
        gArray<sPoint> cells;
        const bool found = finder->Search(start, goal, cells, mask, nullptr);
        *out = ToVector(cells);
        return found;
    }
};

} // namespace

TEST_F(PathSearch, GridIsSizedFromTheMapAndStartsPassable) {
    EXPECT_EQ(finder->GetWidth(), 103);
    EXPECT_EQ(finder->GetHeight(), 77);
    // The last map pixel falls in cell (102, 76), the last column and row.
    EXPECT_TRUE(finder->IsPassable({1023, 767}, 3));
    EXPECT_EQ(finder->GetCell(50, 50).occupant, -1);
    // Outside the grid every point reads as a passable default cell.
    EXPECT_TRUE(finder->IsPassable({5000, -4000}, 0x7F));

    // Before its grid is loaded a path finder answers without a way.
    auto unloaded = std::make_unique<cPathFinder>();
    tPointPath path;
    EXPECT_TRUE(unloaded->FindPath(path, {55, 55}, {255, 55}, 3).Empty());
    unloaded->SetRectObstacle(1, {100, 100}, {0, 0}, true);
    EXPECT_EQ(unloaded->GetPathLength({255, 55}, {55, 55}, 3), -1);
}

TEST_F(PathSearch, OpenFieldGoldenCellsAndSmoothedEnds) {
    // (6,5) is expanded before (6,6) and claims the goal first; the later,
    // equally cheap way through (6,6) does not replace it.
    Points cells;
    // (6,5) enters with f 10 + 1 = 11 and (6,6) with 14 + 1 = 15. Both ways to the goal cost 24,
    // so the second is not strictly cheaper.
    ASSERT_TRUE(CellPath({5, 5}, {7, 6}, 3, &cells));
    EXPECT_EQ(cells, (Points{{5, 5}, {6, 5}, {7, 6}}));
    EXPECT_EQ(finder->GetLastCost(), 24);

    // Across an open field the smoothed path is the two cell centres, never
    // the exact points asked.
    tPointPath path;
    finder->FindPath(path, {51, 58}, {209, 101}, 3);
    EXPECT_EQ(ToVector(path), (Points{Centre(5, 5), Centre(20, 10)}));
}

TEST_F(PathSearch, ShortPathsTable) {
    struct Case {
        const char *name;
        sPoint from, to;
        Points expected;
    };
    // Pixel 5 lies in column 0, on the ring that no search enters. Equal cells are answered before
    // the grid is consulted, which is why (5000, 5000) still gives its centre, 5005, twice.
    const Case cases[] = {
        {"same cell", {52, 57}, {58, 51}, {Centre(5, 5), Centre(5, 5)}},
        {"one step", {55, 55}, {65, 55}, {Centre(5, 5), Centre(6, 5)}},
        {"one diagonal", {55, 55}, {65, 65}, {Centre(5, 5), Centre(6, 6)}},
        // Start and goal outside the grid: no path, and nothing written there.
        {"outside start", {-500, 55}, {65, 55}, {}},
        {"outside goal", {55, 55}, {2000, 55}, {}},
        {"ring goal", {55, 55}, {5, 55}, {}},
        {"outside, same cell", {5000, 5000}, {5001, 5001}, {{5005, 5005}, {5005, 5005}}},
    };
    for (const Case &c : cases) {
        tPointPath path;
        finder->FindPath(path, c.from, c.to, 3);
        EXPECT_EQ(ToVector(path), c.expected) << c.name;
    }
}

TEST_F(PathSearch, DiagonalCutsBetweenBlockedCorners) {
    // Only the neighbour's own cell is tested: a diagonal squeezes between two
    // blocked cells.
    pathtest::DrawCells(*finder, 5, 5,
                        {".#", //
                         "#."});
    Points cells;
    ASSERT_TRUE(CellPath({5, 5}, {6, 6}, 3, &cells));
    EXPECT_EQ(cells, (Points{{5, 5}, {6, 6}}));
    EXPECT_EQ(finder->GetLastCost(), 14);
}

TEST_F(PathSearch, WallWithGapAndMasks) {
    // A terrain wall at x = 20 from y = 1 to 60, open below; obstacle cells
    // at x = 30 over the whole height.
    for (int y = 1; y <= 60; ++y) {
        finder->SetCellFlags(20, y, Map::kPathTerrain);
    }
    // Rows 1 to 75 are all that can be entered, so this column splits the grid completely, while
    // the terrain wall leaves rows 61 to 75 open.
    for (int y = 1; y < 76; ++y) {
        finder->SetCellObstacle(Centre(30, y), 9, true);
    }
    Points cells;
    ASSERT_TRUE(CellPath({10, 10}, {25, 10}, 3, &cells));
    bool throughGap = false;
    for (const sPoint &c : cells) {
        EXPECT_TRUE(finder->IsPassable(Centre(c.x, c.y), 3));
        // A step changes x by at most one, so a path from column 10 to 25 must have a cell in
        // column 20.
        throughGap = throughGap || (c.x == 20 && c.y > 60);
    }
    EXPECT_TRUE(throughGap);

    // Mask 2 ignores the terrain: straight across at ten per cell.
    ASSERT_TRUE(CellPath({10, 10}, {25, 10}, 2, &cells));
    EXPECT_EQ(finder->GetLastCost(), 150);
    // The obstacle column closes the way for masks with bit 1 only.
    EXPECT_FALSE(CellPath({25, 10}, {35, 10}, 3, &cells));
    EXPECT_TRUE(CellPath({25, 10}, {35, 10}, 1, &cells));
    EXPECT_EQ(finder->GetLastCost(), 100);
}

TEST_F(PathSearch, BlockedStartIsLeftBlockedGoalIsNeverReached) {
    finder->SetCellFlags(10, 10, Map::kPathTerrain);
    Points cells;
    // The start's own cell is not tested, only the neighbours it expands to.
    EXPECT_TRUE(CellPath({10, 10}, {12, 10}, 3, &cells));
    EXPECT_EQ(cells, (Points{{10, 10}, {11, 10}, {12, 10}}));
    EXPECT_FALSE(CellPath({12, 10}, {10, 10}, 3, &cells));
    // An enclosed goal: a ring of terrain around (40, 40).
    pathtest::DrawCells(*finder, 39, 39, {"###", "#.#", "###"});
    EXPECT_FALSE(CellPath({10, 10}, {40, 40}, 3, &cells));
    tPointPath path;
    finder->FindPath(path, Centre(10, 12), Centre(40, 40), 3);
    EXPECT_TRUE(path.Empty());
}

TEST_F(PathSearch, BlockingListCollectsEachObstacleOnce) {
    // The goal behind a fence of obstacle cells of objects 7 and 8 (bit 1),
    // and terrain that is not an obstacle.
    pathtest::DrawCells(*finder, 49, 49, {"###", "#.#", "###"});
    for (int x = 49; x <= 51; ++x) {
        finder->SetCellObstacle(Centre(x, 49), 7, true);
        finder->SetCellObstacle(Centre(x, 51), 8, true);
    }
    tIdList ids;
    gArray<sPoint> cells;
    EXPECT_FALSE(finder->Search({10, 10}, {50, 50}, cells, 3, &ids));
    ASSERT_EQ(ids.Count(), 2);
    // The search comes from (10, 10), above the fence, so it meets row 49 with object 7 before row
    // 51 with object 8.
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(ids[1], 8);
    // A goal off the grid is never reached, but the area is still explored.
    tIdList offGrid;
    EXPECT_FALSE(finder->Search({10, 10}, {500, -40}, cells, 3, &offGrid));
    EXPECT_EQ(offGrid.Count(), 2);
}

TEST_F(PathSearch, LineOfSightWalksEveryCellEvenOnOneRow) {
    finder->SetCellFlags(10, 5, Map::kPathTerrain);
    EXPECT_FALSE(finder->HasLineOfSight(Centre(15, 5), Centre(5, 5), 3));
    EXPECT_TRUE(finder->HasLineOfSight(Centre(15, 5), Centre(5, 5), 2));
    EXPECT_TRUE(finder->HasLineOfSight(Centre(15, 6), Centre(5, 6), 3));
    // A diagonal through the blocked cell's corner neighbourhood.
    EXPECT_FALSE(finder->HasLineOfSight(Centre(12, 7), Centre(8, 3), 3));
    EXPECT_TRUE(finder->HasLineOfSight(Centre(12, 12), Centre(5, 9), 3));

    // So the smoothed path never joins two points across the blocked cell.
    for (int y = 1; y <= 5; ++y) {
        finder->SetCellFlags(10, y, Map::kPathTerrain);
    }
    tPointPath path;
    finder->FindPath(path, Centre(5, 5), Centre(15, 5), 3);
    ASSERT_GE(path.Count(), 3);
    EXPECT_EQ(path[0], Centre(5, 5));
    // Rows 1 to 5 are walled and row 0 is on the ring, so the way round must lead below the wall,
    // to a larger y.
    EXPECT_GT(path[1].y, Centre(5, 5).y);
}

TEST_F(PathSearch, SmoothingKeepsCornersAndDoublesALonePoint) {
    gArray<sPoint> one;
    one.PushBack({15, 15});
    tPointPath out;
    finder->SmoothPath(one, out, 3);
    EXPECT_EQ(ToVector(out), (Points{{15, 15}, {15, 15}}));

    // Round a wall: every kept point sees the next one.
    for (int y = 1; y <= 20; ++y) {
        finder->SetCellFlags(15, y, Map::kPathTerrain);
    }
    finder->FindPath(out, Centre(10, 10), Centre(20, 10), 3);
    const Points points = ToVector(out);
    // Start and goal share row 10 and the wall stands between them, so at least one bend must
    // remain.
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front(), Centre(10, 10));
    EXPECT_EQ(points.back(), Centre(20, 10));
}

TEST_F(PathSearch, SameCellsAsTheRulesOnSeededGrids) {
    // The standard fixes the output of mt19937 for a seed, so the same grids and queries appear on
    // every platform.
    std::mt19937 random(20261226u);
    const int densities[] = {0, 12, 25, 38};
    for (int density : densities) {
        auto grid = pathtest::MakeOpenFinder();
        for (int y = 0; y < 77; ++y) {
            for (int x = 0; x < 103; ++x) {
                const int roll = static_cast<int>(random() % 100u);
                // With density 25, rolls 0 to 11 give terrain, 12 to 24 an obstacle and the rest
                // stay open.
                if (roll < density / 2) {
                    grid->SetCellFlags(x, y, Map::kPathTerrain);
                } else if (roll < density) {
                    grid->SetCellObstacle(Centre(x, y), static_cast<int>(random() % 5u), true);
                }
            }
        }
        ReferenceSearch reference(*grid);
        for (int q = 0; q < 30; ++q) {
            // Values in braces are evaluated left to right, so x is drawn before y and the
            // sequence is the same everywhere.
            const sPoint start{static_cast<int>(random() % 103u), static_cast<int>(random() % 77u)};
            const sPoint goal{static_cast<int>(random() % 103u), static_cast<int>(random() % 77u)};
            // Over six queries, both masks occur with and without a blocking list.
            const int mask = (q % 3 == 2) ? 1 : 3;
            const bool withList = q % 2 == 1;
            Points expected;
            std::vector<int> expectedIds;
            const bool expectedFound =
                reference.Run(start, goal, mask, &expected, withList ? &expectedIds : nullptr);
            gArray<sPoint> cells;
            tIdList ids;
            const bool found = grid->Search(start, goal, cells, mask, withList ? &ids : nullptr);
            const std::string where =
                "density " + std::to_string(density) + " query " + std::to_string(q);
            ASSERT_EQ(found, expectedFound) << where;
            if (found) {
                EXPECT_EQ(ToVector(cells), expected) << where;
            }
            // Compared for failed searches too, where the whole reachable area was explored.
            // Without a list both sides are empty.
            EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()), expectedIds) << where;
        }
    }
}

TEST_F(PathSearch, GridPartKeepsSevenBitsAndReportsAShortFile) {
    std::vector<int32_t> values(103 * 77, 0);
    values[0] = 0x81;               // bit 7 dropped
    // Cells are stored row by row, so this is index y * 103 + x for cell (20, 10).
    values[103 * 10 + 20] = 0x7FFE; // high bits dropped: 0x7E
    values[103 * 76 + 102] = 0x103; // last cell: 3
    std::string bytes(reinterpret_cast<const char *>(values.data()), values.size() * 4);
    cBinaryStream stream;
    ASSERT_TRUE(stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size())));
    auto finderPtr = std::make_unique<cPathFinder>();
    cPathFinder &grid = *finderPtr;
    EXPECT_TRUE(grid.LoadGrid(1024, 768, &stream));
    EXPECT_EQ(grid.GetCell(0, 0).flags, 0x01);
    EXPECT_EQ(grid.GetCell(20, 10).flags, 0x7E);
    EXPECT_EQ(grid.GetCell(102, 76).flags, 0x03);
    EXPECT_TRUE(stream.IsAtEnd());
    EXPECT_EQ(pathtest::ErrorLogText().find("grid part"), std::string::npos);

    // Loading again resets every cell first; a part cut short keeps what it
    // holds and says so.
    cBinaryStream shortStream;
    // Eleven whole rows, 1133 cells, plus two stray bytes that make no cell. Row 10 is still held,
    // row 76 is not.
    ASSERT_TRUE(shortStream.OpenMemory(bytes.data(), 103 * 11 * 4 + 2));
    EXPECT_TRUE(grid.LoadGrid(1024, 768, &shortStream));
    EXPECT_EQ(grid.GetCell(20, 10).flags, 0x7E);
    EXPECT_EQ(grid.GetCell(102, 76).flags, 0);
    EXPECT_NE(pathtest::ErrorLogText().find("grid part holds 1133 of 7931 cells"),
              std::string::npos);
}

TEST_F(PathSearch, TestSwitchesNineAndThirtyNine) {
    for (int y = 1; y < 76; ++y) {
        finder->SetCellObstacle(Centre(30, y), 4, true);
    }
    tPointPath path;
    finder->FindPath(path, {250, 100}, {350, 100}, 3);
    EXPECT_TRUE(path.Empty());

    SetTestSwitch(Came_Map_Ignore_Path_Obstacles, 1);
    // One pixel off the first query on purpose: the failure is cached under its exact points and
    // would be returned again.
    finder->FindPath(path, {251, 100}, {351, 100}, 3);
    EXPECT_EQ(ToVector(path), (Points{Centre(25, 10), Centre(35, 10)}));

    SetTestSwitch(Game_Map_Ignore_Path_Find, 1);
    finder->SetCellFlags(40, 10, Map::kPathTerrain);
    // The new terrain cell lies between the two points, yet the answer is the exact pixels asked,
    // not centres and not a way round.
    finder->FindPath(path, {352, 103}, {451, 107}, 3);
    EXPECT_EQ(ToVector(path), (Points{{352, 103}, {451, 107}}));
}
