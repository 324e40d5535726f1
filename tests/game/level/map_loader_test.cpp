// Level map loading: the staged steps, the grid at the tail, and what broken
// or lying "map.bin" files do.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/util/allocator.h"
#include "game/core/binary_stream.h"
#include "game/core/name_hash.h"
#include "game/level/map_loader.h"
#include "game/level/path/path_finder.h"
#include "tests/game/level/level_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using leveltest::LevelTest;

// One object for MapBytes to write; a null parent is written as tag 0, any other as the hash of
// the parent's name.
struct sSpec {
    const char *type;
    const char *subType;
    const char *name;
    int x;
    int y;
    bool obstacle;
    const char *parent;
};

// Writes a map: the records through the object writer, then a grid with one
// blocked cell (40, 30) and clear fog; garbage bytes go between records and
// grid when asked.
std::string MapBytes(const std::vector<sSpec> &objects, int count, int garbage = 0) {
    qvtest::WriteFile("make.bin", "");
    cBinaryStream s;
    s.OpenWrite("make.bin");
    // The count is written as given and not taken from the list, which lets a test claim more
    // records than follow, or a negative number.
    s.WriteInt(count);
    for (const sSpec &spec : objects) {
        Map::cObject o;
        o.SetName(spec.name);
        o.x = float(spec.x);
        o.y = float(spec.y);
        o.SetFlag(Map::kObjObstacle, spec.obstacle);
        o.obstacleXS = 10;
        o.obstacleYS = 10;
        o.parentTag = spec.parent ? int32_t(HashString(spec.parent)) : 0;
        // The type and subtype stand in front of the common record, since the loader must know
        // which object to make before it can read one.
        s.WriteString(spec.type);
        s.WriteString(spec.subType);
        o.WriteBin(s);
        s.WriteString("");
    }
    for (int i = 0; i < garbage; ++i) {
        s.WriteByte(0xAB);
    }
    for (int i = 0; i < Map::kMapGridRows * Map::kMapGridColumns; ++i) {
        // Cells are stored row by row, so cell (40, 30) is at 30 * columns + 40.
        s.WriteInt(i == 30 * Map::kMapGridColumns + 40 ? 1 : 0);
    }
    for (int i = 0; i < Map::kFogValues; ++i) {
        s.WriteFloat(0.25f);
    }
    s.Close();
    std::string bytes;
    qvtest::ReadFile("make.bin", &bytes);
    return bytes;
}

// Holds the map under test and loads it as the game does: create the level, open the bytes, begin,
// then run the steps in order.
class LoaderTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The level's own registry replaces the fixture's.
        delete registry;
        registry = nullptr;
        Map::SetObjectManager(nullptr);
    }
    void TearDown() override {
        // The level goes first, while the fixture's factory still exists: the factory allocates
        // from the level's arena until FreeLevel takes it away.
        map.FreeLevel();
        LevelTest::TearDown();
    }

    // Loads a map from bytes; returns the number of steps it ran.
    int Load(const std::string &bytes) {
        map.CreateLevel();
        map.OpenMapMemory(bytes.data(), int(bytes.size()));
        // Listening starts before the first step, or the events of the first objects would be
        // lost.
        recorder.Listen(hub, {14});
        const int steps = map.BeginLoad("map.bin", true);
        for (int k = 0; k < steps; ++k) {
            map.LoadStep(k, true, "map.bin");
        }
        return steps;
    }
    bool Blocked(int cx, int cy) const {
        return map.GetPathFinder()->GetCell(cx, cy).flags & Map::kPathTerrain;
    }
    Map::cMap map;
};

TEST_F(LoaderTest, EmptyMapRunsItsThreeSteps) {
    EXPECT_EQ(Load(MapBytes({}, 0)), 3);
    Map::cObjectManager *r = map.GetRegistry();
    // The hint marker and the level's darkness.
    ASSERT_EQ(r->GetCount(), 2);
    // The level's own objects take ids apart from each other: the marker gets the first ordinary
    // id, 1, and the darkness 10001.
    EXPECT_EQ(r->FindById(1), r->FindByType("objectHintMarker", "icon"));
    EXPECT_EQ(r->FindById(10001), map.GetDarkness());
    EXPECT_TRUE(Blocked(40, 30));
    EXPECT_EQ(map.GetFogLayers().totemCount, 0);
    ASSERT_EQ(map.GetFogLayers().values.Count(), Map::kFogValues);
    EXPECT_EQ(map.GetFogLayers().values[7], 0.25f);
    const std::string log = leveltest::ErrorLogText();
    // An honest count of 0 is no error, unlike the broken maps further down, which end up with the
    // same two objects.
    EXPECT_EQ(log.find("without objects"), std::string::npos);
    EXPECT_EQ(log.find("grid starts"), std::string::npos);
}

TEST_F(LoaderTest, ObjectsLoadOnePerStepThenLinkAndCount) {
    const std::string bytes =
        MapBytes({{"totem", "", "Totem1", 500, 300, false, nullptr},
                  {"building", "school", "School1", 205, 105, true, "Totem1"}},
                 2);
    map.CreateLevel();
    map.OpenMapMemory(bytes.data(), int(bytes.size()));
    recorder.Listen(hub, {14});
    // Two record steps followed by grid, links and fog.
    ASSERT_EQ(map.BeginLoad("map.bin", true), 5);
    map.LoadStep(0, true, "map.bin");
    // One object and no more: the darkness and the hint marker are added by later steps.
    EXPECT_EQ(map.GetRegistry()->GetCount(), 1);
    map.LoadStep(1, true, "map.bin");
    map.LoadStep(2, true, "map.bin"); // grid
    EXPECT_TRUE(Blocked(40, 30));
    // The school stands on this cell already, but obstacles are not entered until the next step.
    EXPECT_FALSE(Blocked(20, 10));
    map.LoadStep(3, true, "map.bin"); // obstacles and links
    Map::cObjectManager *r = map.GetRegistry();
    Map::cObject *school = r->FindByName("School1");
    Map::cObject *totem = r->FindByName("Totem1");
    ASSERT_NE(school, nullptr);
    // The file holds just the hash of the parent's name. It becomes an id after all records are
    // loaded, so a parent may also come after its child in the file.
    EXPECT_EQ(school->parentId, totem->id);
    // The school at (205, 105) falls in cell (20, 10), by dividing by 10 and dropping the rest.
    EXPECT_TRUE(map.GetPathFinder()->GetCell(20, 10).flags & Map::kPathObstacle);
    map.LoadStep(4, true, "map.bin"); // fog, totems, hint marker
    map.LoadStep(5, true, "map.bin"); // past the end: nothing
    EXPECT_EQ(map.GetFogLayers().totemCount, 1);
    EXPECT_EQ(r->GetCount(), 4); // with the darkness
    // One event for each of the four objects, with the hint marker's last.
    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(r->FindById(recorder.events.back().objectId),
              r->FindByType("objectHintMarker", "icon"));
}

// The level flow's order: the map is opened before the first stage creates
// the level, and creating it frees the level before (here a first one).
TEST_F(LoaderTest, TheMapOpenedBeforeTheLevelIsCreatedIsStillRead) {
    const std::string bytes = MapBytes({{"totem", "", "Totem1", 500, 300, false, nullptr}}, 1);
    map.CreateLevel();
    map.OpenMapMemory(bytes.data(), int(bytes.size()));
    ASSERT_EQ(map.BeginLoad("map.bin", true), 4);
    // The second creation frees the first level but must leave the opened map and its read
    // position alone, since the steps below still read from it.
    map.CreateLevel();
    for (int k = 0; k < 4; ++k) {
        map.LoadStep(k, true, "map.bin");
    }
    ASSERT_NE(map.GetRegistry()->FindByName("Totem1"), nullptr);
    EXPECT_EQ(map.GetFogLayers().totemCount, 1);
}

TEST_F(LoaderTest, BrokenMapsLoadNoObjectsAndKeepTheTail) {
    const std::string one = MapBytes({{"simple", "", "A", 0, 0, false, nullptr}}, 1);
    struct sCase {
        const char *what;
        std::string bytes;
        bool tail; // the file still holds a grid
    };
    // The fixed fields of a record alone take 286 bytes, so 200 bytes end inside the first record
    // and leave no grid.
    std::string cut = one.substr(0, 200);
    std::string negative = MapBytes({}, -4);
    const sCase cases[] = {
        {"two records claimed, one there", MapBytes({{"simple", "", "A", 0, 0, false, nullptr}}, 2),
         true},
        {"a count beyond the file", MapBytes({}, 1000000), true},
        {"a negative count", negative, true},
        {"cut inside the first record", cut, false},
        {"no data at all", std::string(), false},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Just the three closing steps remain. In the first case the readable record "A" is given
        // up too: a map loads with all its records or with none.
        EXPECT_EQ(Load(c.bytes), 3);
        EXPECT_EQ(map.GetRegistry()->GetCount(), 2); // the hint marker and the darkness
        // The grid is still used whenever the file is long enough to hold one, whatever became of
        // the records.
        EXPECT_EQ(Blocked(40, 30), c.tail);
        EXPECT_NE(leveltest::ErrorLogText().find("the map is loaded without objects"),
                  std::string::npos);
        // Frees the level before the next row creates its own.
        map.FreeLevel();
    }
}

TEST_F(LoaderTest, GridIsReadAtTheTailWhenRecordsMisread) {
    // A reader that left bytes behind would shift the grid.
    EXPECT_EQ(Load(MapBytes({{"simple", "", "A", 0, 0, false, nullptr}}, 1, 6)), 4);
    // The grid is found by counting back from the end of the file. Read straight after the record,
    // the six extra bytes would shift its four-byte cells by one and a half.
    EXPECT_TRUE(Blocked(40, 30));
    EXPECT_NE(leveltest::ErrorLogText().find("but the grid starts at byte"), std::string::npos);
}

TEST_F(LoaderTest, IniModeTakesTheGridFromTheTail) {
    leveltest::WriteIni("map.ini", "[Rock]\ntype=simple\nsubType=rock\nx=10\ny=20\n"
                                   "[Note]\ncomment=no type here\n");
    // The binary file carries an object of its own, "Other", to show that in this mode nothing but
    // its tail is used.
    const std::string bytes = MapBytes({{"simple", "", "Other", 0, 0, false, nullptr}}, 1);
    map.CreateLevel();
    map.OpenMapMemory(bytes.data(), int(bytes.size()));
    const int steps = map.BeginLoad("map.ini", false);
    // Both sections take a step, though the one without a type makes no object, and the three
    // closing steps follow.
    ASSERT_EQ(steps, 5);
    // Runs two steps past the end, which must change nothing.
    for (int k = 0; k < steps + 2; ++k) {
        map.LoadStep(k, false, "map.ini");
    }
    Map::cObjectManager *r = map.GetRegistry();
    EXPECT_EQ(r->GetCount(), 3); // with the hint marker and the darkness
    EXPECT_NE(r->FindByName("Rock"), nullptr);
    EXPECT_EQ(r->FindByName("Other"), nullptr);
    EXPECT_TRUE(Blocked(40, 30));
}

TEST_F(LoaderTest, IdsRestartAndTheArenaGoesWithTheLevel) {
    const std::string bytes = MapBytes({}, 0);
    Load(bytes);
    EXPECT_NE(map.GetArena(), nullptr);
    // The cast makes both sides the same pointer type for the comparison, adjusting the address if
    // the base needs it.
    EXPECT_EQ(factory->GetAllocator(), static_cast<cAllocator *>(map.GetArena()));
    map.FreeLevel();
    // The factory must drop the arena together with the level, or the next object would be
    // allocated from freed memory.
    EXPECT_EQ(factory->GetAllocator(), nullptr);
    EXPECT_EQ(map.GetRegistry(), nullptr);
    Load(bytes);
    // Id 1 is in use again, so numbering starts over with the new level instead of going on from
    // the old one.
    EXPECT_NE(map.GetRegistry()->FindById(1), nullptr);
}

TEST_F(LoaderTest, MenuMapsLoadWholeWithoutEventsOrChildren) {
    // Creates the folder of map 50 but not that of 51, which the second half of the test relies
    // on.
    ASSERT_EQ(std::system("mkdir -p data/maps/50"), 0);
    qvtest::WriteFile("data/maps/50/map.bin",
                      MapBytes({{"building", "school", "MenuSchool", 10, 10, false, nullptr}}, 1));
    // Stage 3 loads the first menu map in one go, without the BeginLoad and LoadStep calls a level
    // needs.
    map.InitStage(3);
    Map::cObjectManager *menu = map.GetMenuRegistry(0);
    ASSERT_NE(menu, nullptr);
    // Exactly the one object from the file: a menu map gets neither hint marker nor darkness.
    ASSERT_EQ(menu->GetCount(), 1);
    EXPECT_NE(menu->FindByName("MenuSchool"), nullptr);
    EXPECT_EQ(hub.GetObserverList(30).Count(), 0);
    // The factory's menu mode lasts for the load alone; left on, it would also affect the objects
    // of the next level.
    EXPECT_FALSE(factory->IsMenuMap());
    EXPECT_TRUE(map.GetMenuPathFinder(0)->GetCell(40, 30).flags & Map::kPathTerrain);
    // The second menu map is missing: an empty registry and a message.
    map.InitStage(6);
    // The registry exists but is empty, so code that walks the menu maps needs no null check for
    // this one.
    EXPECT_EQ(map.GetMenuRegistry(1)->GetCount(), 0);
    EXPECT_NE(leveltest::ErrorLogText().find("data/maps/51/map.bin"), std::string::npos);
    map.FreeAll();
    EXPECT_EQ(map.GetMenuRegistry(0), nullptr);
}

} // namespace
