#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/test_switches.h"
#include "game/level/map_object.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"

using Map::cObject;
using Map::cPathFinder;

namespace {

// A building that counts how often the workers' home first reaches it.
class cCountingObject : public cObject {
public:
    void OnReachable() override {
        calls += 1;
        cObject::OnReachable();
    }
    int calls = 0;
};

sPoint Centre(int cx, int cy) {
    return sPoint{cx * 10 + 5, cy * 10 + 5};
}

class PathObjectQueries : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTestSwitches();
        finder->LoadGrid(1024, 768, nullptr);
    }

    // An object at a cell centre with support points given as cell offsets.
    static void Place(cObject &object, int id, int cx, int cy, std::vector<sPoint> supportCells) {
        object.id = id;
        object.x = static_cast<float>(Centre(cx, cy).x);
        object.y = static_cast<float>(Centre(cx, cy).y);
        object.supportsAmount = static_cast<int>(supportCells.size());
        for (int i = 0; i < static_cast<int>(supportCells.size()); ++i) {
            object.SetSupportPoint(i, sPoint{supportCells[i].x * 10, supportCells[i].y * 10});
        }
    }
    // A box of obstacle cells of the object around a cell: (cx - r .. cx + r).
    void Fence(int id, int cx, int cy, int r) {
        const int left = (cx - r) * 10, top = (cy - r) * 10;
        const int right = (cx + r + 1) * 10, bottom = (cy + r + 1) * 10;
        finder->SetRectObstacle(id, {right, top + 10}, {left, top}, true);
        finder->SetRectObstacle(id, {right, bottom}, {left, bottom - 10}, true);
        finder->SetRectObstacle(id, {left + 10, bottom}, {left, top}, true);
        finder->SetRectObstacle(id, {right, bottom}, {right - 10, top}, true);
    }

    std::unique_ptr<cPathFinder> finder = std::make_unique<cPathFinder>();
};

} // namespace

TEST_F(PathObjectQueries, NearestAccessPointSkipsUnreachableAndKeepsTheLowerIndexOnTies) {
    cObject from, target;
    Place(from, 1, 10, 40, {{0, 0}});
    // Access points: 0 enclosed, 1 and 2 at the same distance from `from`.
    Place(target, 2, 40, 40, {{10, 0}, {0, -10}, {0, 10}});
    finder->SetCellFlags(50, 40, Map::kPathTerrain);
    EXPECT_EQ(finder->FindNearestAccessPoint(3, &from, &target), 1);

    tPointPath path;
    finder->FindPathToObject(-1, &from, path, &target);
    ASSERT_GE(path.Count(), 2);
    EXPECT_EQ(path[0], Centre(10, 40));
    EXPECT_EQ(path[path.Count() - 1], Centre(40, 30));
    finder->FindPathToObject(2, &from, path, &target);
    EXPECT_EQ(path[path.Count() - 1], Centre(40, 50));

    // From the person's own position, not its support point.
    cObject person;
    Place(person, 3, 20, 30, {{0, 5}});
    EXPECT_EQ(finder->GetPersonPathLength(&person, &target, 3), 200);
}

TEST_F(PathObjectQueries, NeutralAnswersWithoutAWay) {
    cObject from, target, bare;
    Place(from, 1, 10, 10, {{0, 0}});
    Place(target, 2, 60, 60, {{0, -1}, {-1, 0}, {1, 0}});
    Place(bare, 4, 30, 30, {});
    Fence(7, 60, 60, 2);
    tPointPath path;
    path.PushBack({1, 1});

    EXPECT_EQ(finder->FindNearestAccessPoint(3, &from, &target), -1);
    EXPECT_TRUE(finder->FindPathToObject(-1, &from, path, &target).Empty());
    EXPECT_EQ(finder->GetPersonPathLength(&from, &target, 3), 0);
    EXPECT_EQ(finder->FindNearestAccessPoint(3, &from, &bare), -1);
    EXPECT_EQ(finder->FindNearestAccessPoint(3, nullptr, &target), -1);
    EXPECT_TRUE(finder->FindPathToObject(-1, &from, path, nullptr).Empty());
    EXPECT_EQ(finder->GetPersonPathLength(nullptr, &target, 3), 0);

    // Ignoring path obstacles (switch 39) opens the fence.
    SetTestSwitch(Came_Map_Ignore_Path_Obstacles, 1);
    EXPECT_EQ(finder->FindNearestAccessPoint(3, &from, &target), 0);
    ClearTestSwitches();
}

TEST_F(PathObjectQueries, BlockingObjectsAreCollectedOnce) {
    cObject from, target;
    Place(from, 1, 10, 10, {{0, 0}});
    Place(target, 2, 60, 60, {{0, -1}, {1, 0}});
    Fence(11, 60, 60, 2);
    Fence(12, 60, 60, 3);
    tIdList ids;
    finder->CollectBlockingObjects(&from, &target, ids);
    ASSERT_EQ(ids.Count(), 1);
    EXPECT_EQ(ids[0], 12); // the outer fence hides the inner one
    finder->CollectBlockingObjects(nullptr, &target, ids);
    EXPECT_EQ(ids.Count(), 1);
}

TEST_F(PathObjectQueries, BuildingsBecomeReachableOnceWhenTheirObstacleGoes) {
    cObject barn;
    cCountingObject behind, open;
    Place(barn, 1, 10, 10, {{0, 1}});
    Place(behind, 2, 60, 60, {{0, 1}});
    Place(open, 3, 30, 10, {{0, 1}});
    Fence(5, 60, 61, 2);

    finder->SetBarn(&barn);
    finder->AddUnreachedBuilding(&behind);
    finder->AddUnreachedBuilding(&open);
    finder->AddUnreachedBuilding(&open);
    EXPECT_EQ(finder->GetUnreachedCount(), 2);
    finder->RecheckUnreachedBuildings();
    EXPECT_EQ(open.calls, 1);
    EXPECT_TRUE(open.reachable);
    EXPECT_EQ(behind.calls, 0);
    ASSERT_EQ(finder->GetUnreachedCount(), 1);
    EXPECT_EQ(finder->GetUnreachedId(0), 2);

    // Setting an obstacle re-checks nothing and adds nothing.
    finder->SetRectObstacle(6, {500, 200}, {490, 190}, true);
    EXPECT_EQ(finder->GetUnreachedCount(), 1);
    // Removing one elsewhere re-checks, but the fence still closes the way.
    finder->SetRectObstacle(6, {500, 200}, {490, 190}, false);
    EXPECT_EQ(behind.calls, 0);

    // Taking the fence away reaches the building, once.
    const int left = 580, top = 590, right = 630, bottom = 640;
    finder->SetRectObstacle(5, {right, top + 10}, {left, top}, false);
    finder->SetRectObstacle(5, {right, bottom}, {left, bottom - 10}, false);
    finder->SetRectObstacle(5, {left + 10, bottom}, {left, top}, false);
    finder->SetRectObstacle(5, {right, bottom}, {right - 10, top}, false);
    EXPECT_EQ(behind.calls, 1);
    EXPECT_EQ(finder->GetUnreachedCount(), 0);
    finder->RecheckUnreachedBuildings();
    EXPECT_EQ(behind.calls, 1);
    EXPECT_EQ(open.calls, 1);
}

TEST_F(PathObjectQueries, BuildingsGoneFromTheRegistryAreDropped) {
    cObject barn;
    cCountingObject kept, removed;
    Map::cObjectManager registry;
    registry.SetPathFinder(finder.get());
    Place(barn, 1, 10, 10, {{0, 1}});
    Place(kept, 2, 30, 10, {{0, 1}});
    Place(removed, 3, 50, 10, {{0, 1}});
    registry.AddObject(&kept); // `removed` was never registered, or has gone
    finder->SetObjectManager(&registry);
    finder->SetBarn(&barn);
    finder->AddUnreachedBuilding(&removed);
    finder->AddUnreachedBuilding(&kept);
    finder->RecheckUnreachedBuildings();
    EXPECT_EQ(removed.calls, 0);
    EXPECT_EQ(kept.calls, 1);
    EXPECT_EQ(finder->GetUnreachedCount(), 0);
    // The objects are this test's own: out of the registry before it goes.
    registry.RemoveFromLists(&kept);
}
