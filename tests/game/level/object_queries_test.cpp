// The walks over the registry, the shared object helpers and the list
// readers of records.

#include <gtest/gtest.h>

#include "game/core/binary_stream.h"
#include "game/level/object_queries.h"
#include "tests/game/level/level_fixtures.h"

namespace {

using leveltest::LevelTest;

// Checks that each query object hands out matching registry entries in the order they were added,
// one per call, and then null. The fixture's Add fills the registry and returns the raw object, so
// the tests compare pointers. The helper tests move, measure and cross such objects, while the
// RecordLists tests need no level and feed the readers from memory or a small ini file.
class QueryTest : public LevelTest {};

TEST_F(QueryTest, BuildingWalks) {
    Map::cObject *barn = Add("building", "barn", 0, 0);
    Map::cObject *mill = Add("building", "sawMill", 0, 10);
    Map::cObject *school = Add("building", "school", 0, 20);
    Map::cObject *farm = Add("building", "grainFarm", 0, 30);
    Add("simple", "back", 0, 40);
    Map::sObjectQuery all("building", "");
    EXPECT_EQ(all.Next(), barn);
    EXPECT_EQ(all.Next(), mill);
    EXPECT_EQ(all.Next(), school);
    EXPECT_EQ(all.Next(), farm);
    EXPECT_EQ(all.Next(), nullptr);
    // A query keeps its own position and the first one has run to its end, so a second walk needs
    // a new query.
    Map::sObjectQuery production("building", "");
    EXPECT_EQ(production.NextProductionBuilding(), mill);
    EXPECT_EQ(production.NextProductionBuilding(), farm);
    EXPECT_EQ(production.NextProductionBuilding(), nullptr);
    Map::sObjectQuery mills("building", "sawMill");
    EXPECT_EQ(mills.Next(), mill);
    EXPECT_EQ(mills.Next(), nullptr);
    EXPECT_FALSE(Map::IsProductionBuilding(barn));
    EXPECT_TRUE(Map::IsProductionBuilding(farm));
}

TEST_F(QueryTest, ChildrenMoveWithTheirParent) {
    Map::cObject *parent = Add("building", "x", 100, 100);
    Map::cObject *child = Add("icon", "bar", 110, 90);
    Map::cObject *stranger = Add("icon", "bar", 0, 0);
    child->parentId = parent->id;
    Map::sChildQuery children(parent->id);
    EXPECT_EQ(children.Next(), child);
    EXPECT_EQ(children.Next(), nullptr);
    EXPECT_EQ(Map::sChildQuery(-1).Next(), nullptr);
    // The parent moves by (50.5, -20), and the same shift takes the child from (110, 90) to
    // (160.5, 70).
    Map::MoveObjectWithChildren(sPointF{150.5f, 80.0f}, parent);
    EXPECT_EQ(parent->GetPosition(), (sPointF{150.5f, 80.0f}));
    EXPECT_EQ(child->GetPosition(), (sPointF{160.5f, 70.0f}));
    EXPECT_EQ(stranger->GetPosition(), (sPointF{0.0f, 0.0f}));
    EXPECT_EQ(Map::GetDirectionToObject(parent->id, sPoint{150, 180}), 0);
    EXPECT_EQ(Map::GetDirectionToObject(-1, sPoint{0, 0}), 4);
}

TEST_F(QueryTest, PathsCrossingObjects) {
    Map::cObject *rock = Add("simple", "rock", 100, 100);
    rock->boundXS = 10;
    rock->boundYS = 10;
    tPointPath path;
    path.PushBack(sPoint{50, 100});
    EXPECT_FALSE(Map::PathCrossesObject(path, rock)); // one point never crosses
    path.PushBack(sPoint{150, 100});
    EXPECT_TRUE(Map::PathCrossesObject(path, rock));
    EXPECT_FALSE(Map::PathCrossesObject(path, nullptr));
}

TEST(RecordLists, CountsThatTheDataCannotHold) {
    // The first value announces a million entries but only 4 and 5 follow, so the list ends with
    // two.
    const int32_t ints[] = {1000000, 4, 5};
    cBinaryStream s;
    s.OpenMemory(ints, sizeof(ints));
    gArray<int32_t> list;
    Map::ReadIntListBin(list, &s);
    EXPECT_EQ(list.Count(), 2);
    // A null stream leaves the list as it was.
    Map::ReadIntListBin(list, nullptr);
    EXPECT_EQ(list.Count(), 2);
}

TEST(RecordLists, IniListsStopAtTheFirstGap) {
    leveltest::WriteIni("l.ini",
                        "[R]\nreveiveCost0=3\nreveiveCost2=9\nitem0=a\nitem1=b\nitem3=d\n");
    gArray<int32_t> costs;
    // Index 1 is absent, so the 9 under index 2 is not reached.
    Map::ReadIniReceiveCosts(costs, "l.ini", "R");
    ASSERT_EQ(costs.Count(), 1);
    EXPECT_EQ(costs[0], 3);
    gArray<gFixedStr<100>> items;
    Map::ReadIniStringList("l.ini", "R", "item", items);
    ASSERT_EQ(items.Count(), 2);
    EXPECT_STREQ(items[1].c_str(), "b");
}

} // namespace
