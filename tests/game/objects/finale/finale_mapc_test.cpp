// The finale's classes go through the map compiler and back: a level source
// with every one of them compiles, dumps to a source that keeps their keys,
// and that source compiles to the same bytes.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/ini_file.h"
#include "game/level/map_compiler.h"
#include "tests/game/objects/finale/finale_fixture.h"
#include "tests/support/test_support.h"

namespace finaletest {
namespace {

using FinaleMapTest = FinaleTest;

// Nine sections, one for each class, which is where the 9 expected from the compiler and the dump
// comes from. The battle is reached through type and subType together, unlike the others. The
// grandpa sets chain names 0 and 3 and leaves the middle ones out, so a name that slips to another
// index would show.
const char *const kSource =
    "[Chain1]\ntype=cDragonChain\nx=500\ny=300\nexplosionSound=ChainExplosion\n"
    "bombPlacedSound=BombPlaced\n"
    "[Grandpa]\ntype=cBomberGrandpa\nx=400\ny=500\nchainName0=Chain1\nchainName3=Chain4\n"
    "Person_Get_Resource_Time=1500\n"
    "[Dragon]\ntype=cChinaDragon\nx=600\ny=200\nchainName1=Chain2\nsoundFree=DragonFree\n"
    "[EvilShaman]\ntype=cEvilShaman\nx=700\ny=250\nradius=90\nattackTimeout=4000\n"
    "attackPeriodMin=12000\nattackPeriodMax=16000\n"
    "[Rod1]\ntype=cEvilRod\nx=620\ny=300\n"
    "[Slot1]\ntype=cCrystalSlot\nx=300\ny=650\nrod=Rod1\n"
    "Person_Get_Resource_Time_MagicCrystals=1\n"
    "[GoodShaman]\ntype=cGoodShaman\nx=580\ny=230\n"
    "[PrincessInCage]\ntype=cPrincessInCage\nx=880\ny=380\n"
    "[Battle]\ntype=bonus\nsubType=cDragonBattle\nx=640\ny=380\ntreeX=-200\nleafY=-60\n"
    "alphaShowTime=1500\ntimeHappy=3000\nbattleSound=DragonBattle\n"
    "Person_Repair_Time_Weapons=1\n";

// Two checks complement each other: single keys are looked up in the dump, then the dump is
// compiled again and compared as a whole.
TEST_F(FinaleMapTest, SourceCompilesDumpsAndCompilesToTheSameBytes) {
    leveltest::WriteIni("finale_src.ini", kSource);
    Map::sMapTail tail;
    // The source holds objects alone, so the first compile gets an empty tail. The second gets the
    // tail read back by the dump, which keeps that part equal as well.
    tail.SetEmpty();
    Map::tMapError error;
    ASSERT_EQ(Map::CompileMapSource("finale_src.ini", tail, "finale.bin", error), 9)
        << error.c_str();
    Map::sMapTail dumped;
    ASSERT_EQ(Map::DumpMapBin("finale.bin", "finale_out.ini", dumped, error), 9) << error.c_str();
    // Drops the ini files held in memory, so that the lookups below read the dump as written to
    // disk.
    iniUnloadAll();
    const char *out = "finale_out.ini";
    EXPECT_STREQ(iniGetString(out, "Chain1", "bombPlacedSound", ""), "BombPlaced");
    EXPECT_STREQ(iniGetString(out, "Grandpa", "chainName3", ""), "Chain4");
    EXPECT_STREQ(iniGetString(out, "Dragon", "soundFree", ""), "DragonFree");
    EXPECT_EQ(iniGetInt(out, "EvilShaman", "attackPeriodMax", 0), 16000);
    EXPECT_STREQ(iniGetString(out, "Slot1", "rod", ""), "Rod1");
    EXPECT_EQ(iniGetInt(out, "Slot1", "Person_Get_Resource_Time_MagicCrystals", 0), 1);
    EXPECT_EQ(iniGetInt(out, "Battle", "treeX", 0), -200);
    EXPECT_EQ(iniGetInt(out, "Battle", "timeHappy", 0), 3000);
    EXPECT_STREQ(iniGetString(out, "Battle", "battleSound", ""), "DragonBattle");
    EXPECT_EQ(iniGetInt(out, "Battle", "Person_Repair_Time_Weapons", 0), 1);

    ASSERT_EQ(Map::CompileMapSource(out, dumped, "finale2.bin", error), 9) << error.c_str();
    std::string first;
    std::string second;
    ASSERT_TRUE(qvtest::ReadFile("finale.bin", &first));
    ASSERT_TRUE(qvtest::ReadFile("finale2.bin", &second));
    // Reaches the fields that have no lookup above: a value changed on the way through the dump
    // alters the bytes.
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace finaletest
