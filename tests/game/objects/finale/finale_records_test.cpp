// The record forms of the finale's classes: what is written reads back in
// both forms with the stream ending where the writer stopped, stored texts
// longer than their fields are cut, and the factory makes each class from its
// type names.

#include <gtest/gtest.h>

#include <string>

#include "game/core/binary_stream.h"
#include "game/objects/finale/dragon_battle.h"
#include "game/objects/finale/dragon_chains.h"
#include "game/objects/finale/end_scene.h"
#include "game/objects/finale/evil_shaman.h"
#include "tests/game/objects/finale/finale_fixture.h"

namespace finaletest {
namespace {

using RecordsTest = FinaleTest;

// ASSERT macros need a function returning void and leave just this helper when they fail, so the
// caller still goes on to its own comparisons. The target should be a fresh object, or values it
// already held could pass for ones read back.
template <class T> void RoundTrip(bool ini, const T &source, T &target) {
    if (ini) {
        // Empties the file first. Every class is written under the same section name, and keys
        // left by the one before could otherwise be read in place of missing ones.
        leveltest::WriteIni("record.ini", "");
        source.WriteIni("record.ini", "rec");
        ASSERT_TRUE(target.ReadIni("record.ini", "rec"));
        return;
    }
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("record.bin"));
    source.WriteBin(out);
    // Closed before the file is opened for reading, so that what was written is complete on disk.
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("record.bin"));
    ASSERT_TRUE(target.ReadBin(in));
    // A reader that takes more than was written runs past the end and fails here; one that takes
    // less is caught by the next check. In a level file either would shift the records that
    // follow.
    EXPECT_FALSE(in.HasFailed());
    EXPECT_TRUE(in.IsAtEnd()) << "the reader and the writer disagree on the length";
}

TEST_F(RecordsTest, EveryClassRoundTripsItsFieldsInBothForms) {
    for (bool ini : {false, true}) {
        SCOPED_TRACE(ini ? "ini" : "bin");
        // Source and target are created anew for each form, so the ini pass can't succeed on
        // values left by the binary one.
        Map::cDragonChain chainOut, chainIn;
        chainOut.explosionSound.FromText("Boom");
        chainOut.bombPlacedSound.FromText("Fuse");
        RoundTrip(ini, chainOut, chainIn);
        EXPECT_STREQ(chainIn.explosionSound.c_str(), "Boom");
        EXPECT_STREQ(chainIn.bombPlacedSound.c_str(), "Fuse");

        Map::cBomberGrandpa grandpaOut, grandpaIn;
        Map::cChinaDragon dragonOut, dragonIn;
        for (int i = 0; i < Map::kDragonChains; ++i) {
            const std::string name = "Chain" + std::to_string(i);
            // The grandpa gets the names in order and the dragon in reverse: Chain0 goes to his
            // index 0 and to the dragon's index 3. The fixed 3 relies on kDragonChains being 4.
            grandpaOut.chainName[i].FromText(name.c_str());
            dragonOut.chainName[3 - i].FromText(name.c_str());
        }
        dragonOut.soundFree.FromText("Roar");
        RoundTrip(ini, grandpaOut, grandpaIn);
        RoundTrip(ini, dragonOut, dragonIn);
        for (int i = 0; i < Map::kDragonChains; ++i) {
            EXPECT_STREQ(grandpaIn.chainName[i].c_str(), grandpaOut.chainName[i].c_str());
            EXPECT_STREQ(dragonIn.chainName[i].c_str(), dragonOut.chainName[i].c_str());
        }
        EXPECT_STREQ(dragonIn.soundFree.c_str(), "Roar");

        Map::cEvilShaman shamanOut, shamanIn;
        shamanOut.radius = 120;
        shamanOut.attackTimeout = 5000;
        shamanOut.attackPeriodMin = 10000;
        shamanOut.attackPeriodMax = 20000;
        RoundTrip(ini, shamanOut, shamanIn);
        EXPECT_EQ(shamanIn.radius, 120);
        EXPECT_EQ(shamanIn.attackTimeout, 5000);
        EXPECT_EQ(shamanIn.attackPeriodMin, 10000);
        EXPECT_EQ(shamanIn.attackPeriodMax, 20000);

        Map::cCrystalSlot slotOut, slotIn;
        slotOut.rod.FromText("Rod3");
        RoundTrip(ini, slotOut, slotIn);
        EXPECT_STREQ(slotIn.rod.c_str(), "Rod3");

        Map::cDragonBattle battleOut, battleIn;
        // The numbers all differ, so two fields swapped between writer and reader would show, and
        // the negative ones check that the sign survives.
        battleOut.grassX = 1;
        battleOut.grassY = 2;
        battleOut.treeX = -3;
        battleOut.treeY = 4;
        battleOut.leafX = 5;
        battleOut.leafY = -6;
        battleOut.alphaShowTime = 700;
        battleOut.timeHappy = 900;
        battleOut.battleSound.FromText("Fight");
        battleOut.treeRebornSound.FromText("Leaves");
        RoundTrip(ini, battleOut, battleIn);
        EXPECT_EQ(battleIn.grassX, 1);
        EXPECT_EQ(battleIn.grassY, 2);
        EXPECT_EQ(battleIn.treeX, -3);
        EXPECT_EQ(battleIn.treeY, 4);
        EXPECT_EQ(battleIn.leafX, 5);
        EXPECT_EQ(battleIn.leafY, -6);
        EXPECT_EQ(battleIn.alphaShowTime, 700);
        EXPECT_EQ(battleIn.timeHappy, 900);
        EXPECT_STREQ(battleIn.battleSound.c_str(), "Fight");
        EXPECT_STREQ(battleIn.treeRebornSound.c_str(), "Leaves");
    }
}

// The section exists but has no keys, and reading it still succeeds.
TEST_F(RecordsTest, MissingIniKeysGiveTheDefaultsOfTheRecord) {
    leveltest::WriteIni("empty.ini", "[rec]\n");
    Map::cDragonBattle battle;
    ASSERT_TRUE(battle.ReadIni("empty.ini", "rec"));
    EXPECT_EQ(battle.timeHappy, 0);
    EXPECT_EQ(battle.alphaShowTime, 0);
    Map::cEvilShaman shaman;
    // A new shaman has a radius of 100, yet reading a section without the key sets it to 0. The
    // value from the constructor is overwritten, not kept, so a level source has to give the
    // radius itself.
    EXPECT_EQ(shaman.radius, 100);
    ASSERT_TRUE(shaman.ReadIni("empty.ini", "rec"));
    EXPECT_EQ(shaman.radius, 0);
    Map::cCrystalSlot slot;
    ASSERT_TRUE(slot.ReadIni("empty.ini", "rec"));
    EXPECT_TRUE(slot.rod.Empty());
}

TEST_F(RecordsTest, StoredTextsLongerThanTheirFieldsAreCut) {
    // 120 characters go in and 99 are kept. The three classes can share one section because each
    // picks out its own key.
    const std::string longName(120, 'r');
    leveltest::WriteIni("long.ini", "[rec]\nrod=" + longName + "\nchainName2=" + longName +
                                        "\nbattleSound=" + longName + "\n");
    Map::cCrystalSlot slot;
    ASSERT_TRUE(slot.ReadIni("long.ini", "rec"));
    EXPECT_EQ(slot.rod.Length(), 99);
    Map::cBomberGrandpa grandpa;
    ASSERT_TRUE(grandpa.ReadIni("long.ini", "rec"));
    // Index 2 shows that the cut also holds for a name inside the array, not just for a single
    // text field.
    EXPECT_EQ(grandpa.chainName[2].Length(), 99);
    Map::cDragonBattle battle;
    ASSERT_TRUE(battle.ReadIni("long.ini", "rec"));
    EXPECT_EQ(battle.battleSound.Length(), 99);
}

// Checks the real class behind the base pointer, since a factory that returned some other object
// would also pass a test for null.
TEST_F(RecordsTest, TheFactoryMakesEachClassFromItsTypeNames) {
    struct Row {
        const char *type;
        const char *subType;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        bool (*is)(Map::cObject *);
    };
    // The battle is the one row made from a type and a subType, as in a level source; the others
    // go by type alone.
    const Row rows[] = {
        {"cDragonChain", "",
         [](Map::cObject *o) { return dynamic_cast<Map::cDragonChain *>(o) != nullptr; }},
        {"cBomberGrandpa", "",
         [](Map::cObject *o) { return dynamic_cast<Map::cBomberGrandpa *>(o) != nullptr; }},
        {"cChinaDragon", "",
         [](Map::cObject *o) { return dynamic_cast<Map::cChinaDragon *>(o) != nullptr; }},
        {"cEvilShaman", "",
         [](Map::cObject *o) { return dynamic_cast<Map::cEvilShaman *>(o) != nullptr; }},
        {"cEvilRod", "",
         [](Map::cObject *o) { return dynamic_cast<Map::cEvilRod *>(o) != nullptr; }},
        {"cCrystalSlot", "",
         [](Map::cObject *o) { return dynamic_cast<Map::cCrystalSlot *>(o) != nullptr; }},
        {"cGoodShaman", "",
         [](Map::cObject *o) { return dynamic_cast<Map::cGoodShaman *>(o) != nullptr; }},
        {"cPrincessInCage", "",
         [](Map::cObject *o) { return dynamic_cast<Map::cPrincessInCage *>(o) != nullptr; }},
        {"bonus", "cDragonBattle",
         [](Map::cObject *o) { return dynamic_cast<Map::cDragonBattle *>(o) != nullptr; }},
    };
    for (const Row &row : rows) {
        // Checked for null before the cast, so that a name the factory doesn't know is reported as
        // such and not as a wrong class.
        Map::cObject *object = factory->Create(row.type, row.subType);
        ASSERT_NE(object, nullptr) << row.type;
        EXPECT_TRUE(row.is(object)) << row.type << "/" << row.subType;
        // Given back to the factory that made it, not deleted here.
        factory->DestroyObject(object);
    }
}

} // namespace
} // namespace finaletest
