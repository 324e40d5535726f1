// Every building class goes through the map compiler and back: a source
// compiles, dumps to a source that compiles to the same bytes.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/ini_file.h"
#include "game/level/map_compiler.h"
#include "game/objects/buildings/building_place.h"
#include "tests/game/objects/buildings/buildings_fixture.h"
#include "tests/support/test_support.h"

namespace buildingstest {
namespace {

using BuildingMapTest = BuildingsTest;

// Seven objects: Plot_B1 and Plot_B2 are not objects of their own but the options of Plot, tied to
// it by the name and a number. Flame refers to its building by the name Mill.
const char *const kSource =
    "[Barn]\ntype=building\nsubType=barn\nx=100\ny=100\n"
    "upgradeLevelMax=2\nworkerX=12\nworkerY=20\niconsX=-5\n"
    "[Mill]\ntype=building\nsubType=sawMill\nx=300\ny=200\nstate=4\n"
    "isBreak=1\nresource=Wood\nresourceValue=2\nresourceValue2=5\n"
    "resourcePeriod=4000\nresourceDeltaX=30\nfireSourcesMax=1\n"
    "[Station]\ntype=building\nsubType=boatStation\nx=500\ny=300\n"
    "[Plot]\ntype=buildingPlace\nx=600\ny=100\n"
    "[Plot_B1]\nid=quarry\nupgradeLevelMax=3\ncanBeBroken=1\n"
    "Person_Build_Time=7000\n"
    "[Plot_B2]\nid=barn\n"
    "[Flame]\ntype=buildingFire\nx=310\ny=190\nparentTagStr=Mill\n"
    "scaleX=0.5\nscaleY=0.75\n"
    "[Sign]\ntype=buildingTable\nx=320\ny=240\nresource=Stone\n"
    "[MenuHut]\ntype=menuBuilding\nsubType=sawMill\nx=50\ny=60\nepisode=2\n";

TEST_F(BuildingMapTest, SourceCompilesDumpsAndCompilesToTheSameBytes) {
    leveltest::WriteIni(Map::kPlaceIni, "[Place]\n");
    leveltest::WriteIni("buildings_src.ini", kSource);
    Map::sMapTail tail;
    tail.SetEmpty();
    Map::tMapError error;
    // The result is the number of objects compiled, and the dump below has to report the same 7.
    ASSERT_EQ(Map::CompileMapSource("buildings_src.ini", tail, "buildings.bin", error), 7)
        << error.c_str();
    // Filled by the dump and handed to the second compile, so that what the map holds besides its
    // objects is carried over too.
    Map::sMapTail dumped;
    ASSERT_EQ(Map::DumpMapBin("buildings.bin", "buildings_out.ini", dumped, error), 7)
        << error.c_str();
    // Drops the ini files held in memory, so the checks below read what the dump wrote.
    iniUnloadAll();
    // Each default passed here differs from the expected value, so a key missing from the dump
    // fails its check.
    EXPECT_EQ(iniGetInt("buildings_out.ini", "Barn", "workerX", 0), 12);
    EXPECT_EQ(iniGetInt("buildings_out.ini", "Barn", "iconsX", 0), -5);
    EXPECT_EQ(iniGetInt("buildings_out.ini", "Mill", "state", 0), 4);
    EXPECT_STREQ(iniGetString("buildings_out.ini", "Mill", "resource", ""), "Wood");
    EXPECT_EQ(iniGetInt("buildings_out.ini", "Mill", "resourceValue2", 0), 5);
    EXPECT_STREQ(iniGetString("buildings_out.ini", "Plot_B1", "id", ""), "quarry");
    EXPECT_EQ(iniGetInt("buildings_out.ini", "Plot_B1", "Person_Build_Time", 0), 7000);
    EXPECT_STREQ(iniGetString("buildings_out.ini", "Plot_B2", "id", ""), "barn");
    EXPECT_STREQ(iniGetString("buildings_out.ini", "Sign", "resource", ""), "Stone");
    EXPECT_EQ(iniGetInt("buildings_out.ini", "MenuHut", "episode", 0), 2);

    ASSERT_EQ(Map::CompileMapSource("buildings_out.ini", dumped, "buildings2.bin", error), 7)
        << error.c_str();
    std::string first;
    std::string second;
    ASSERT_TRUE(qvtest::ReadFile("buildings.bin", &first));
    ASSERT_TRUE(qvtest::ReadFile("buildings2.bin", &second));
    // Comparing whole files also covers values that were not looked up above, such as the scale of
    // Flame or the mill's period.
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace buildingstest
