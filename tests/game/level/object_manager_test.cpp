// The object registry: draw order, look-ups, the hit test, removal during the
// update, obstacle cells and the shock-wave ring.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/core/name_hash.h"
#include "game/level/path/path_finder.h"
#include "tests/game/level/level_fixtures.h"

namespace {

using leveltest::LevelTest;

std::vector<int> Order(const Map::cObjectManager &r) {
    std::vector<int> ids;
    for (int i = 0; i < r.GetCount(); ++i) {
        ids.push_back(r.GetAt(i)->id);
    }
    return ids;
}

// An object whose tick kills another object or reports itself done.
class cTicker : public Map::cObject {
public:
    int victim = -1;
    bool done = false;
    int ticks = 0;
    bool Tick(int ms) override {
        ++ticks;
        if (victim != -1) {
            if (Map::cObject *o = Map::GetObjectManager()->FindById(victim)) {
                o->Kill();
            }
        }
        return Map::cObject::Tick(ms) || done;
    }
};

int g_destroyed = 0;
class cCounted : public cTicker {
public:
    ~cCounted() override { ++g_destroyed; }
};

class RegistryTest : public LevelTest {
protected:
    cCounted *AddCounted(float x, float y) {
        auto *o = new cCounted();
        o->id = 100 + registry->GetCount();
        o->SetPosition(sPointF{x, y});
        registry->AddObject(o);
        return o;
    }
};

TEST_F(RegistryTest, DrawOrder) {
    Map::cObject *a = Add("simple", "a", 50.0f, 100.9f, 1); // id 1
    Map::cObject *b = Add("simple", "b", 40.0f, 100.2f, 1); // same truncated y: x first
    Map::cObject *c = Add("simple", "c", 40.0f, 100.0f, 1); // same x: id decides
    Map::cObject *d = Add("simple", "d", 0.0f, 500.0f, 0);  // lower layer first
    Map::cObject *e = Add("simple", "e", 0.0f, 0.0f, -5);   // hidden: after all visible
    e->SetHidden(true);
    registry->Sort();
    EXPECT_EQ(Order(*registry), (std::vector<int>{d->id, b->id, c->id, a->id, e->id}));
    // A hidden object also ticks after every visible one.
    registry->TickObjects(25);
    EXPECT_EQ(registry->GetAt(registry->GetCount() - 1), e);
}

TEST_F(RegistryTest, LookUps) {
    Map::cObject *back = Add("simple", "back", 0, 0);
    Map::cObject *hut = Add("building", "school", 10, 10);
    hut->SetName("Hut1");
    EXPECT_EQ(registry->FindById(hut->id), hut);
    EXPECT_EQ(registry->FindById(-1), nullptr);
    EXPECT_EQ(registry->FindById(999), nullptr);
    EXPECT_EQ(registry->FindByName("Hut1"), hut);
    EXPECT_EQ(registry->FindByName("Nobody"), nullptr);
    EXPECT_EQ(registry->FindByType("school", "building"), hut);
    EXPECT_EQ(registry->FindByType("", "building"), nullptr);
    EXPECT_EQ(registry->FindBackground(), back);
    EXPECT_EQ(registry->IndexOfId(back->id), 0);
}

TEST_F(RegistryTest, HitTestTakesTheTopmostAndAsksFlags) {
    Map::cObject *low = Add("simple", "x", 100, 100, 0);
    Map::cObject *high = Add("simple", "x", 100, 100, 2);
    Map::cObject *front = Add("simple", "x", 100, 110, 0);
    for (Map::cObject *o : {low, high, front}) {
        o->SetBoundSize(sPoint{20, 20});
        o->flags |= Map::kObjClickable;
    }
    registry->Sort();
    EXPECT_EQ(registry->ObjectAtPoint(3, sPoint{100, 105}), high);
    high->SetHidden(true);
    registry->Sort();
    EXPECT_EQ(registry->ObjectAtPoint(3, sPoint{100, 105}), front);
    EXPECT_EQ(registry->ObjectAtPoint(0, sPoint{100, 105}), high); // hidden not skipped
    front->flags &= ~Map::kObjClickable;
    EXPECT_EQ(registry->ObjectAtPoint(3, sPoint{100, 105}), low);
    low->flags &= ~Map::kObjPickable;
    EXPECT_EQ(registry->ObjectAtPoint(5, sPoint{100, 105}), front);
    // The bound is strict on all four sides.
    EXPECT_EQ(registry->ObjectAtPoint(1, sPoint{120, 100}), nullptr);
    EXPECT_EQ(registry->ObjectAtPoint(1, sPoint{119, 100}), front);
}

TEST_F(RegistryTest, RemovingAParentTakesEveryDescendantInTheSameStep) {
    Map::cObject *root = Add("simple", "x", 0, 0);
    Map::cObject *child = Add("simple", "x", 0, 0);
    Map::cObject *grandchild = Add("simple", "x", 0, 0);
    Map::cObject *other = Add("simple", "x", 0, 0);
    child->parentId = root->id;
    grandchild->parentId = child->id;
    recorder.Listen(hub, {15});
    root->Kill();
    registry->TickObjects(25);
    EXPECT_EQ(Order(*registry), (std::vector<int>{other->id}));
    EXPECT_EQ(recorder.events.size(), 1u); // only the killed object posts
}

TEST_F(RegistryTest, ParentCyclesInMapDataEnd) {
    Map::cObject *a = Add("simple", "x", 0, 0);
    Map::cObject *b = Add("simple", "x", 0, 0);
    a->parentId = b->id;
    b->parentId = a->id;
    registry->FlagForRemoval(a->id);
    EXPECT_TRUE(a->IsDead());
    EXPECT_TRUE(b->IsDead());
    registry->RemoveFlagged();
    EXPECT_EQ(registry->GetCount(), 0);
}

TEST_F(RegistryTest, DeadObjectsLeaveDuringTheBroadcast) {
    g_destroyed = 0;
    cCounted *killer = AddCounted(0, 0);
    cCounted *victim = AddCounted(0, 10);
    cCounted *selfDone = AddCounted(0, 20);
    const int selfDoneId = selfDone->id;
    cCounted *survivor = AddCounted(0, 30);
    killer->victim = victim->id;
    selfDone->done = true;
    const int survivorId = survivor->id;
    registry->TickObjects(25);
    // The victim was killed before its turn and never ticked; the object
    // that reported itself done is gone in the same step.
    EXPECT_EQ(g_destroyed, 2);
    EXPECT_EQ(registry->GetCount(), 2);
    EXPECT_EQ(registry->FindById(survivorId), survivor);
    EXPECT_EQ(survivor->ticks, 1);
    EXPECT_EQ(registry->FindById(selfDoneId), nullptr);
}

TEST_F(RegistryTest, AddingPostsEventAndSetsDebugFlags) {
    recorder.Listen(hub, {14});
    Map::cObject *o = Add("simple", "x", 0, 0);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].objectId, o->id);
    EXPECT_EQ(registry->AddObject(nullptr), -1);
}

TEST_F(RegistryTest, ObstacleCellsAreClampedToTheMap) {
    Map::cPathFinder finder;
    finder.LoadGrid(1024, 768, nullptr);
    registry->SetPathFinder(&finder);
    Map::cObject *rock = Add("simple", "rock", 1015, 5);
    rock->obstacleXS = 30;
    rock->obstacleYS = 30;
    rock->SetObstacle(true);
    EXPECT_TRUE(finder.GetCell(102, 0).flags & Map::kPathObstacle);
    EXPECT_TRUE(finder.GetCell(99, 3).flags & Map::kPathObstacle);
    EXPECT_FALSE(finder.GetCell(98, 4).flags & Map::kPathObstacle);
    // Removal frees the cells.
    rock->Kill();
    registry->TickObjects(25);
    EXPECT_FALSE(finder.GetCell(102, 0).flags & Map::kPathObstacle);
}

// A map record's box can hold any int: its edges neither overflow nor reach
// outside the field, and a box beyond the bounds is logged.
TEST_F(RegistryTest, ObstacleBoxesFromBrokenRecordsStayOnTheField) {
    struct Case {
        int offsetX, halfX, halfY;
        bool rowSet; // cells (0, 30) and (102, 30)
    } cases[] = {
        {0, INT_MAX, 5, true},   // the far edge would wrap below 0
        {INT_MAX, 10, 5, false}, // wholly right of the field
        {INT_MIN, 10, 5, false}, // wholly left of it
        {0, 600, INT_MAX, true}, // tall: both rows edges cut
        {0, INT_MIN, 5, false},  // a negative half size covers nothing
    };
    for (const Case &c : cases) {
        Map::cPathFinder finder;
        finder.LoadGrid(1024, 768, nullptr);
        registry->SetPathFinder(&finder);
        Map::cObject *rock = Add("simple", "rock", 500, 300);
        rock->name.FromText("rock");
        rock->obstacleX = c.offsetX;
        rock->obstacleXS = c.halfX;
        rock->obstacleYS = c.halfY;
        rock->SetObstacle(true);
        EXPECT_EQ((finder.GetCell(0, 30).flags & Map::kPathObstacle) != 0, c.rowSet) << c.offsetX;
        EXPECT_EQ((finder.GetCell(102, 30).flags & Map::kPathObstacle) != 0, c.rowSet) << c.offsetX;
        const std::string log = leveltest::ErrorLogText();
        EXPECT_NE(log.find("the obstacle box of \"rock\" (id " + std::to_string(rock->id) + ")"),
                  std::string::npos)
            << log;
        rock->Kill();
        registry->TickObjects(25);
        EXPECT_FALSE(finder.GetCell(0, 30).flags & Map::kPathObstacle);
        registry->SetPathFinder(nullptr);
    }
}

TEST_F(RegistryTest, ShockWaveRing) {
    Map::cObject *near = Add("simple", "x", 100, 0, 10);
    Map::cObject *top = Add("simple", "x", 100, 0, 50);
    Map::cObject *edge = Add("simple", "x", 140, 0, 10);
    Map::cObject *centre = Add("simple", "x", 0, 0, 10);
    registry->StartShockWave(sPoint{0, 0});
    for (int t = 0; t < 117; t += 25) {
        registry->TickObjects(25); // 125 ms: radius 106.67, rounded 107
    }
    const sPoint none{0, 0};
    // 100 - 107 = -7: just inside the ring, pushed away from the centre.
    EXPECT_EQ(registry->RingOffset(*near, none), (sPoint{1, 0}));
    EXPECT_EQ(registry->RingOffset(*top, none), none);
    // 140 - 107 = 33 pulls toward the centre by 3.
    EXPECT_EQ(registry->RingOffset(*edge, none), (sPoint{-3, 0}));
    EXPECT_EQ(registry->RingOffset(*centre, none), none);
    edge->SetPosition(sPointF{147, 0}); // exactly 40 away: no move
    EXPECT_EQ(registry->RingOffset(*edge, none), none);
}

} // namespace
