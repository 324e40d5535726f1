// The map compiler's pictures and number forms, and a source compiled and
// loaded back by the game's own reader.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/ini_file.h"
#include "game/level/map_compiler.h"
#include "game/level/map_loader.h"
#include "game/level/path/path_finder.h"
#include "game/level/record_io.h"
#include "tests/game/level/level_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using leveltest::LevelTest;

TEST(MapPictures, GridFlagsSurviveThePicture) {
    Map::sMapTail tail;
    tail.SetEmpty();
    // The flags range from 0 to 0x7F, so the picture must carry more than free or blocked. Spaced
    // 11 apart, they all fall in the first row of 103 cells.
    const int values[] = {0, 1, 2, 5, 0x7E, 0x7F, 0x40};
    for (int i = 0; i < 7; ++i) {
        tail.grid[i * 11] = values[i];
    }
    gArray<uint32_t> pixels;
    Map::GridToPicture(tail, pixels);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu);  // free is white
    EXPECT_EQ(pixels[11], 0xFF000000u); // blocked is black
    Map::sMapTail back;
    Map::tMapError error;
    // The size is passed along with the pixels and has to be exactly 103 by 77.
    ASSERT_TRUE(Map::GridFromPicture(pixels.begin(), 103, 77, back, error));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(back.grid[i * 11], values[i]) << values[i];
    }
    // Painted greys read as free or blocked with no other bits.
    const uint32_t painted[] = {0xFF808080u, 0xFF7F7F7Fu, 0xFFFFFF00u};
    // The border lies between 0x7F, which is blocked, and 0x80, which is free; pure yellow counts
    // as light and so is free.
    const int expected[] = {0, 1, 0};
    std::vector<uint32_t> picture(103 * 77, 0xFFFFFFFFu);
    for (int i = 0; i < 3; ++i) {
        picture[i] = painted[i];
    }
    ASSERT_TRUE(Map::GridFromPicture(picture.data(), 103, 77, back, error));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.grid[i], expected[i]) << i;
    }
    // 104 by 78 is the size of the fog picture, so swapping the two pictures is refused with a
    // message.
    EXPECT_FALSE(Map::GridFromPicture(picture.data(), 104, 78, back, error));
    EXPECT_NE(std::string(error.c_str()).find("not 103 x 77"), std::string::npos);
}

TEST(MapPictures, FogLevelsRoundTrip) {
    Map::sMapTail tail;
    tail.SetEmpty();
    tail.fog[0] = 1.0f;
    tail.fog[1] = 0.5f;
    // 64/255 is an exact byte level and returns unchanged, unlike the 0.5 above, which has no
    // exact byte.
    tail.fog[Map::kFogValues - 1] = 64.0f / 255.0f;
    gArray<uint32_t> pixels;
    Map::FogToPicture(tail, pixels);
    // One pixel carries more than one level: 1.0 gives the byte 0xFF and 0.5 gives 0x80.
    EXPECT_EQ(pixels[0], 0xFFFF8000u);
    Map::sMapTail back;
    Map::tMapError error;
    ASSERT_TRUE(Map::FogFromPicture(pixels.begin(), 104, 78, back, error));
    EXPECT_EQ(back.fog[0], 1.0f);
    // 0.5 * 255 is 127.5, which is stored as 128, so about 0.502 comes back.
    EXPECT_EQ(back.fog[1], 128.0f / 255.0f);
    EXPECT_EQ(back.fog[Map::kFogValues - 1], tail.fog[Map::kFogValues - 1]);
}

TEST(MapNumbers, FloatsAreWrittenInAFormTheReaderTakesBack) {
    const float values[] = {0.0f, -0.0f,     1.0f,         0.1f,       -2.75f,
                            1.3f, 123456.7f, 0.000000001f, 3.14159274f};
    for (float v : values) {
        gFixedStr<64> text;
        Map::FormatIniFloat(v, text);
        // Compared for exact equality: the text must hold enough digits to give back the same
        // float.
        EXPECT_EQ(iniParseFloat(text.c_str()), v) << text.c_str();
        // Even 0.000000001 has to be spelled out in plain decimals, without an exponent.
        EXPECT_EQ(std::string(text.c_str()).find('e'), std::string::npos);
    }
}

class CompiledMapTest : public LevelTest {};

TEST_F(CompiledMapTest, SourceCompilesAndLoads) {
    leveltest::WriteIni("src.ini", "[Hut]\ntype=simple\nsubType=hut\nx=100\ny=50\nanim0=idle\n"
                                   "isObstacle=1\nobstacleXS=5\nobstacleYS=5\n"
                                   "[Comment]\nnote=sections without a type make nothing\n"
                                   "[Pond]\ntype=simple\nsubType=pond\nparentTagStr=Hut\n");
    Map::sMapTail tail;
    tail.SetEmpty();
    tail.grid[3] = 1;
    Map::tMapError error;
    // The result is the number of objects written: Hut and Pond count, the section without a type
    // does not.
    ASSERT_EQ(Map::CompileMapSource("src.ini", tail, "map.bin", error), 2) << error.c_str();
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile("map.bin", &bytes));
    // The map creates its own registry in CreateLevel, so the fixture's is removed first. Clearing
    // the pointer keeps the teardown from deleting it a second time.
    delete registry;
    registry = nullptr;
    Map::SetObjectManager(nullptr);
    Map::cMap map;
    map.CreateLevel();
    ASSERT_TRUE(map.OpenMapStream("map.bin"));
    const int steps = map.BeginLoad("map.bin", true);
    // Two object steps and three closing ones: the grid, the links, then the fog.
    EXPECT_EQ(steps, 5);
    for (int k = 0; k < steps; ++k) {
        map.LoadStep(k, true, "map.bin");
    }
    Map::cObject *hut = map.GetRegistry()->FindByName("Hut");
    Map::cObject *pond = map.GetRegistry()->FindByName("Pond");
    ASSERT_NE(hut, nullptr);
    ASSERT_NE(pond, nullptr);
    EXPECT_EQ(pond->parentId, hut->id);
    // Cells are 10 units wide, so the hut at (100, 50) stands in cell (10, 5).
    EXPECT_TRUE(map.GetPathFinder()->GetCell(10, 5).flags & Map::kPathObstacle);
    // Index 3 of the grid is column 3 of row 0, and it arrives as terrain, a flag separate from
    // the obstacles of objects.
    EXPECT_TRUE(map.GetPathFinder()->GetCell(3, 0).flags & Map::kPathTerrain);
    // This message would mean that the records read back did not end exactly where the grid
    // begins.
    EXPECT_EQ(leveltest::ErrorLogText().find("grid starts"), std::string::npos);

    // Dumping gives the sections back.
    Map::sMapTail dumped;
    EXPECT_EQ(Map::DumpMapBin("map.bin", "out.ini", dumped, error), 2) << error.c_str();
    // The animation is stored as a hash, so the dump has to turn it back into its name.
    EXPECT_STREQ(iniGetString("out.ini", "Hut", "anim0", ""), "idle");
    EXPECT_EQ(dumped.grid[3], 1);
    map.FreeLevel();
}

TEST_F(CompiledMapTest, RefusedSourceWritesNothing) {
    // A missing animation id, and a class of the factory's table that this
    // program has not bound (the map-object families are not linked here).
    const struct {
        const char *source;
        // The whole text is compared: file, section, key and the offending value are all part of
        // what the user is told.
        const char *message;
    } cases[] = {
        {"[Hut]\ntype=simple\nanim1=nosuch\n",
         "bad.ini: [Hut] anim1: animation id missing from the animation table \"nosuch\""},
        {"[Crab1]\ntype=creature\nsubType=crab\n",
         "bad.ini: [Crab1] type: the class Map::cCrab of \"creature\" / \"crab\" is not built"},
    };
    for (const auto &c : cases) {
        leveltest::WriteIni("bad.ini", c.source);
        Map::sMapTail tail;
        tail.SetEmpty();
        Map::tMapError error;
        EXPECT_EQ(Map::CompileMapSource("bad.ini", tail, "bad.bin", error), -1) << c.source;
        EXPECT_STREQ(error.c_str(), c.message);
        std::string bytes;
        EXPECT_FALSE(qvtest::ReadFile("bad.bin", &bytes));
        // The name with .part is tried as well, so output abandoned halfway would be noticed too.
        EXPECT_FALSE(qvtest::ReadFile("bad.bin.part", &bytes));
    }
}

} // namespace
