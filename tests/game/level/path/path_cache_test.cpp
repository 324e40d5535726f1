#include <vector>

#include <gtest/gtest.h>

#include "game/core/test_switches.h"
#include "game/level/path/path_finder.h"
#include "tests/game/level/path/path_test_support.h"

using Map::cPathFinder;
using Map::sPathCache;
using pathtest::Centre;
using pathtest::ToVector;
using Points = std::vector<sPoint>;

namespace {

class PathCache : public ::testing::Test {
protected:
    void SetUp() override { ClearTestSwitches(); }

    std::unique_ptr<cPathFinder> finder = pathtest::MakeOpenFinder();

    Points Find(sPoint from, sPoint to, int mask = 3) {
        tPointPath path;
        return ToVector(finder->FindPath(path, from, to, mask));
    }
    int FreeEntries() {
        int freeCount = 0;
        finder->GetCache().GetStats(&freeCount, nullptr, nullptr);
        return freeCount;
    }
    // A terrain wall at x = 15 over rows 1..40, drawn without telling the
    // cache (only obstacle rectangles empty it).
    void DrawWall() {
        for (int y = 1; y <= 40; ++y) {
            finder->SetCellFlags(15, y, Map::kPathTerrain);
        }
    }
    void DropCache() { finder->SetRectObstacle(99, {1000, 700}, {990, 690}, true); }
};

} // namespace

TEST_F(PathCache, RepeatedAndReversedQueriesComeFromTheCache) {
    const sPoint a{55, 55}, b{255, 55};
    EXPECT_EQ(Find(a, b), (Points{Centre(5, 5), Centre(25, 5)}));
    EXPECT_EQ(FreeEntries(), 98); // both directions stored
    DrawWall();
    EXPECT_EQ(Find(a, b), (Points{Centre(5, 5), Centre(25, 5)}));
    EXPECT_EQ(Find(b, a), (Points{Centre(25, 5), Centre(5, 5)}));
    // Another mask, or points one pixel away, are other keys.
    EXPECT_GT(Find(a, b, 1).size(), 2u);
    EXPECT_GT(Find({56, 55}, b).size(), 2u);
    // Any obstacle change empties the cache: the wall is seen.
    DropCache();
    EXPECT_EQ(FreeEntries(), 100);
    EXPECT_GT(Find(a, b).size(), 2u);
}

TEST_F(PathCache, StoredFailuresAnswerUntilTheCacheEmpties) {
    const sPoint a{55, 55}, goal{405, 405};
    finder->SetCellFlags(40, 40, Map::kPathTerrain);
    EXPECT_TRUE(Find(a, goal).empty());
    finder->SetCellFlags(40, 40, 0);
    EXPECT_TRUE(Find(a, goal).empty());
    DropCache();
    EXPECT_FALSE(Find(a, goal).empty());
}

TEST_F(PathCache, BlockingQueriesStoreOnlyFoundPaths) {
    tIdList ids;
    tPointPath path;
    finder->FindPath(path, {55, 55}, {155, 55}, 3, &ids);
    EXPECT_EQ(FreeEntries(), 98);
    DropCache();
    finder->SetCellFlags(15, 5, Map::kPathTerrain);
    finder->FindPath(path, {55, 55}, {155, 55}, 3, &ids);
    EXPECT_TRUE(path.Empty());
    EXPECT_EQ(FreeEntries(), 100);
}

TEST_F(PathCache, CacheOffNeitherReadsNorFillsNorEmpties) {
    const sPoint a{55, 55}, b{255, 55};
    Find(a, b);
    finder->SetCacheOff(true);
    DrawWall();
    EXPECT_GT(Find(a, b).size(), 2u);
    EXPECT_GT(Find({65, 65}, b).size(), 2u);
    EXPECT_EQ(FreeEntries(), 98);
    finder->SetRectObstacle(5, {600, 600}, {590, 590}, true);
    finder->SetRectObstacle(5, {600, 600}, {590, 590}, false);
    EXPECT_EQ(FreeEntries(), 98);
    finder->SetCacheOff(false);
    EXPECT_EQ(Find(a, b), (Points{Centre(5, 5), Centre(25, 5)}));
}

TEST(PathCacheEntries, OldestInsertGoesFirstAndReverseIsStoredOnce) {
    auto cache = std::make_unique<sPathCache>();
    tPointPath path;
    path.PushBack({1, 2});
    path.PushBack({3, 4});
    // A query to its own point stores one entry (its reverse is itself).
    for (int i = 0; i < 100; ++i) {
        cache->Insert({i, 0}, {i, 0}, path, 3);
    }
    int freeCount = -1, total = 0, memory = 0;
    cache->GetStats(&freeCount, &total, &memory);
    EXPECT_EQ(freeCount, 0);
    EXPECT_EQ(total, 100);
    EXPECT_EQ(memory, 244400);

    tPointPath out;
    EXPECT_TRUE(cache->Lookup({0, 0}, {0, 0}, out, 3)); // a hit does not refresh
    EXPECT_FALSE(cache->Lookup({0, 0}, {0, 0}, out, 1));
    cache->Insert({100, 0}, {100, 0}, path, 3);
    EXPECT_FALSE(cache->Lookup({0, 0}, {0, 0}, out, 3));
    EXPECT_TRUE(cache->Lookup({1, 0}, {1, 0}, out, 3));
    EXPECT_TRUE(cache->Lookup({100, 0}, {100, 0}, out, 3));

    // Both directions, the way back reversed; asking to store the way back
    // later adds only that one entry.
    cache->Clear();
    cache->Insert({10, 10}, {20, 20}, path, 3);
    EXPECT_TRUE(cache->Lookup({20, 20}, {10, 10}, out, 3));
    EXPECT_EQ(ToVector(out), (Points{{3, 4}, {1, 2}}));
    cache->GetStats(&freeCount, nullptr, nullptr);
    EXPECT_EQ(freeCount, 98);
    cache->Insert({20, 20}, {10, 10}, path, 3);
    cache->GetStats(&freeCount, nullptr, nullptr);
    EXPECT_EQ(freeCount, 97);
}

TEST_F(PathCache, ObstacleRectanglesCoverTheirCellsAndKeepSharedOnes) {
    // Object 1 covers cells x 10..14, object 2 cells 13..17, rows 10..11.
    finder->SetRectObstacle(1, {150, 120}, {100, 100}, true);
    finder->SetRectObstacle(2, {180, 120}, {130, 100}, true);
    EXPECT_EQ(finder->GetCell(10, 10).occupant, 1);
    EXPECT_EQ(finder->GetCell(14, 11).occupant, 2);
    EXPECT_EQ(finder->GetCell(18, 10).flags, 0);
    EXPECT_EQ(finder->GetCell(10, 12).flags, 0);
    EXPECT_FALSE(finder->IsRectFreeOfObjects({110, 110}, {100, 100}));
    EXPECT_TRUE(finder->IsRectFreeOfObjects({300, 300}, {190, 190}));
    // Terrain is not an object.
    finder->SetCellFlags(30, 30, Map::kPathTerrain);
    EXPECT_TRUE(finder->IsRectFreeOfObjects({310, 310}, {300, 300}));

    // Removing object 1 leaves object 2's cells blocked, with its id.
    finder->SetRectObstacle(1, {150, 120}, {100, 100}, false);
    EXPECT_EQ(finder->GetCell(12, 10).flags, 0);
    EXPECT_EQ(finder->GetCell(12, 10).occupant, -1);
    for (int x = 13; x <= 14; ++x) {
        EXPECT_EQ(finder->GetCell(x, 10).flags, Map::kPathObstacle) << x;
        EXPECT_EQ(finder->GetCell(x, 11).occupant, 2) << x;
    }
    // A bit 1 from the map file goes with the first removal over it.
    finder->SetCellFlags(16, 11, Map::kPathObstacle);
    finder->SetRectObstacle(2, {180, 120}, {130, 100}, false);
    for (int x = 10; x <= 17; ++x) {
        EXPECT_EQ(finder->GetCell(x, 11).flags, 0) << x;
    }
    // The cache emptied on every change.
    EXPECT_EQ(FreeEntries(), 100);

    // Set twice and cleared once, a rectangle is gone.
    finder->SetRectObstacle(3, {250, 250}, {200, 200}, true);
    finder->SetRectObstacle(3, {250, 250}, {200, 200}, true);
    finder->SetRectObstacle(3, {250, 250}, {200, 200}, false);
    EXPECT_TRUE(finder->IsRectFreeOfObjects({250, 250}, {200, 200}));
    // Loading the grid again leaves no rectangle behind to come back.
    finder->SetRectObstacle(4, {250, 250}, {200, 200}, true);
    finder->LoadGrid(1024, 768, nullptr);
    finder->SetRectObstacle(5, {260, 260}, {240, 240}, true);
    finder->SetRectObstacle(5, {260, 260}, {240, 240}, false);
    EXPECT_TRUE(finder->IsRectFreeOfObjects({260, 260}, {200, 200}));
}

TEST_F(PathCache, PathLengthsTable) {
    finder->SetCellFlags(30, 30, Map::kPathTerrain);
    struct Case {
        const char *name;
        sPoint to, from;
        int expected;
    };
    const Case cases[] = {
        {"equal points", {77, 77}, {77, 77}, 0},
        {"one cell", {71, 72}, {75, 79}, 0},    // two equal centres
        {"straight", {255, 55}, {55, 55}, 200}, // centre to centre
        {"diagonal", {155, 155}, {55, 55}, 141},
        {"blocked goal", {305, 305}, {55, 55}, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(finder->GetPathLength(c.to, c.from, 3), c.expected) << c.name;
    }
}
