// Every creature class goes through the map compiler and back: a source
// compiles, dumps to a source that compiles to the same bytes, and the
// records read back into the same fields.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"
#include "game/level/map_compiler.h"
#include "game/objects/creatures/moving_creature.h"
#include "game/objects/creatures/shaman.h"
#include "tests/game/objects/creatures/creatures_fixture.h"
#include "tests/support/test_support.h"

namespace creaturestest {
namespace {

using RecordsTest = CreaturesTest;

// Eight sections, each with its own type or sub-type. The compile and dump calls below are checked
// against that 8, so a section added here means changing all three checks. The keys are of
// different sorts: fractions such as scale=0.75, negative numbers such as bonus=-678, names such
// as sound=Moo, and a path of three points.
const char *const kSource =
    "[Cow]\ntype=creature\nsubType=simple\nx=100\ny=120\nanim0=idle\nanim1=cr_act\n"
    "idlePeriodMin=1000\nidlePeriodMax=2000\nactionPeriodMin=300\nactionPeriodMax=600\n"
    "flipX=1\nscale=0.75\nlockActionFromTake=Gate\nsound=Moo\n"
    "[Penguin]\ntype=creature\nsubType=slidingPenguin\nx=300\ny=100\nanim3=cr_walk\n"
    "idlePeriodMin=500\nidlePeriodMax=500\npathLen=3\npath0x=300\npath0y=100\npath1x=350\n"
    "path1y=150\npath2x=420\npath2y=160\n"
    "[Boar]\ntype=bonus\nsubType=boar\nx=200\ny=300\nboundXS=20\nboundYS=15\nanim0=idle\n"
    "anim3=cr_once\nidlePeriodMin=700\nidlePeriodMax=900\nshowFinalAnim=1\n"
    "Person_Get_Resource_Time=3000\n"
    "[Wasps]\ntype=creature\nsubType=wasps\nx=500\ny=300\nboundXS=30\nboundYS=20\n"
    "anim0=cr_act\namount=12\n"
    "[Shaman]\ntype=bonus\nsubType=shaman\nx=600\ny=400\nanim0=idle\nanim1=cr_act\n"
    "bridge=12345\nbonus=-678\nquest=3\nisPayment=2\nisInvisible=1\n"
    "objectToVisibleName=Elder\ndisappearSound=Vanish\n"
    "[Switch]\ntype=bonus\nsubType=cShamanSwitchman\nx=650\ny=420\nanim0=idle\n"
    "isPayment=3\nmarkedObjectName=Quarry\n"
    "[Goat]\ntype=creature\nsubType=moving\nx=700\ny=500\nanim0=idle\nanim4=cr_walk\n"
    "arealXS=40\narealYS=25\nidlePeriodMin=400\nidlePeriodMax=800\nactivityFactor=5\n"
    "scale=1.25\nspeed=45\n"
    "[Rabbit]\ntype=creatureToCatch\nx=800\ny=600\nboundXS=15\nboundYS=10\nanim0=idle\n"
    "anim9=cr_once\narealXS=20\narealYS=10\nactivityFactor=4\nspeed=20\n";

// The first compile makes creatures.bin, the dump turns it back into text, and the second compile
// must give the same bytes. The byte comparison can catch a field that none of the single checks
// names.
TEST_F(RecordsTest, SourceCompilesDumpsAndCompilesToTheSameBytes) {
    leveltest::WriteIni("creatures_src.ini", kSource);
    Map::sMapTail tail;
    tail.SetEmpty();
    Map::tMapError error;
    ASSERT_EQ(Map::CompileMapSource("creatures_src.ini", tail, "creatures.bin", error), 8)
        << error.c_str();
    Map::sMapTail dumped;
    ASSERT_EQ(Map::DumpMapBin("creatures.bin", "creatures_out.ini", dumped, error), 8)
        << error.c_str();
    iniUnloadAll();
    const char *out = "creatures_out.ini";
    // The source names the lock as lockActionFromTake=Gate, but the dump gives it as the number
    // lockHash, since a name cannot be had back from its hash. The cast matches the signed value
    // that iniGetInt returns.
    EXPECT_EQ(iniGetInt(out, "Cow", "lockHash", 0), int32_t(HashString("Gate")));
    EXPECT_STREQ(iniGetString(out, "Cow", "sound", ""), "Moo");
    EXPECT_EQ(iniGetInt(out, "Penguin", "path2x", 0), 420);
    EXPECT_EQ(iniGetInt(out, "Boar", "showFinalAnim", 0), 1);
    EXPECT_EQ(iniGetInt(out, "Boar", "idlePeriodMax", 0), 900);
    EXPECT_EQ(iniGetInt(out, "Wasps", "amount", 0), 12);
    EXPECT_EQ(iniGetInt(out, "Shaman", "bonus", 0), -678);
    EXPECT_EQ(iniGetInt(out, "Shaman", "isPayment", 0), 2);
    EXPECT_STREQ(iniGetString(out, "Shaman", "objectToVisibleName", ""), "Elder");
    EXPECT_STREQ(iniGetString(out, "Switch", "markedObjectName", ""), "Quarry");
    EXPECT_FLOAT_EQ(iniGetFloat(out, "Goat", "speed", 0.0f), 45.0f);
    EXPECT_EQ(iniGetInt(out, "Rabbit", "arealXS", 0), 20);

    // The second compile takes the tail the dump filled in, not the empty one from above, so the
    // tail makes the round trip along with the records.
    ASSERT_EQ(Map::CompileMapSource(out, dumped, "creatures2.bin", error), 8) << error.c_str();
    std::string first;
    std::string second;
    // Both reads are asserted, because two files that could not be read would leave two empty
    // strings, and those compare equal.
    ASSERT_TRUE(qvtest::ReadFile("creatures.bin", &first));
    ASSERT_TRUE(qvtest::ReadFile("creatures2.bin", &second));
    EXPECT_EQ(first, second);
}

TEST_F(RecordsTest, LongStoredNamesAreCutToTheirFields) {
    const std::string longName(150, 'n');
    auto *shaman = LoadAs<Map::cShaman>("[S]\ntype=bonus\nsubType=shaman\nx=10\ny=10\n"
                                        "disappearSound=" +
                                        longName + "\nobjectToVisibleName=" + longName + "\n");
    ASSERT_NE(shaman, nullptr);
    // Of the 150 letters the first 99 are kept, and the two names are cut independently of each
    // other.
    EXPECT_EQ(std::string(shaman->disappearSound.c_str()), longName.substr(0, 99));
    EXPECT_EQ(std::string(shaman->objectToVisibleName.c_str()), longName.substr(0, 99));
}

TEST_F(RecordsTest, CreatureToCatchTakesItsPlaceAndBoundFromTheHolder) {
    // The section describes the holder alone, yet position, bound and animation have to arrive in
    // the creature it carries as a member. The checks on c below are therefore about what the
    // holder passes on.
    auto *rabbit = LoadAs<Map::cCreatureToCatch>(
        "[R]\ntype=creatureToCatch\nx=320\ny=240\nboundX=3\nboundXS=15\nboundYS=10\n"
        "isOnWater=1\nanim7=idle\narealXS=20\narealYS=10\n");
    ASSERT_NE(rabbit, nullptr);
    const Map::cMovingCreature &c = rabbit->creature;
    EXPECT_EQ(c.GetPositionInt(), (sPoint{320, 240}));
    EXPECT_EQ(c.boundXS, 15);
    EXPECT_EQ(c.boundX, 3);
    // With isOnWater=1 the water idle is the base pose, and it is also what plays after loading;
    // anim7 is the only animation the section gives.
    EXPECT_EQ(c.basePose, Map::cMovingCreature::kIdleOnWater);
    EXPECT_EQ(c.currentAnimation, Map::cMovingCreature::kIdleOnWater);
    // The section has neither scale nor speed, so these two are the defaults.
    EXPECT_EQ(c.scale, 1.0f);
    EXPECT_EQ(c.speed, 30.0f);
    // Clicks belong to the holder: the creature inside must not be clickable itself.
    EXPECT_EQ(c.flags & Map::kObjClickable, 0u);
    EXPECT_NE(rabbit->flags & Map::kObjClickable, 0u);
}

} // namespace
} // namespace creaturestest
