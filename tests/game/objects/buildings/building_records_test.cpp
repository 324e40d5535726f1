// The record forms of every building class: what is written reads back, and
// the stored defaults and special values are read as the game reads them.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/core/binary_stream.h"
#include "game/level/record_io.h"
#include "game/objects/buildings/building_extras.h"
#include "game/objects/buildings/building_place.h"
#include "game/objects/buildings/resource_building.h"
#include "tests/game/objects/buildings/buildings_fixture.h"

namespace buildingstest {
namespace {

using RecordsTest = BuildingsTest;

// Writes the object's binary record to a file and reads it into a fresh
// object of the same class; the stream must end exactly there.
template <class T> void BinRoundTrip(const T &source, T &target) {
    // The ASSERT lines here return from this helper only, so a caller's checks on the target still
    // run after a failure.
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("record.bin"));
    source.WriteBin(out);
    // Closed first, because the same file is opened for reading next.
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("record.bin"));
    ASSERT_TRUE(target.ReadBin(in));
    // The two checks cover both directions: reading past the record makes the stream fail, and
    // reading too little leaves it short of its end.
    EXPECT_FALSE(in.HasFailed());
    EXPECT_TRUE(in.IsAtEnd()) << "the reader and the writer disagree on the length";
}

// The file is emptied first. The section is named rec each time, so a key left from an earlier
// object could otherwise stand in for one that was not written.
template <class T> void IniRoundTrip(const T &source, T &target) {
    leveltest::WriteIni("record.ini", "");
    source.WriteIni("record.ini", "rec");
    ASSERT_TRUE(target.ReadIni("record.ini", "rec"));
}

// ExpectBuilding checks these values, so the two functions have to change together. The levels and
// the fire sources are 2, 3 and 4, all different, so that fields read in the wrong order are
// noticed.
void FillBuilding(Map::cBuilding &b) {
    b.SetType("building");
    b.SetName("mill");
    b.isBreak = true;
    b.isBreakRogue = true;
    b.isWaitAnimal = true;
    b.upgradeLevel = 2;
    b.upgradeLevelMax = 3;
    b.fireSourcesMax = 4;
    b.isStateNormalAfterFire = true;
    // The initial state would not do here, since it reads back as normal.
    b.state = Map::kBuildingFrozen;
    b.params.time[Map::kOpTypeUpgrade] = 1234;
}

void ExpectBuilding(const Map::cBuilding &b) {
    EXPECT_TRUE(b.isBreak);
    EXPECT_TRUE(b.isBreakRogue);
    EXPECT_TRUE(b.isWaitAnimal);
    EXPECT_EQ(b.upgradeLevel, 2);
    EXPECT_EQ(b.upgradeLevelMax, 3);
    EXPECT_EQ(b.fireSourcesMax, 4);
    EXPECT_TRUE(b.isStateNormalAfterFire);
    EXPECT_EQ(b.state, Map::kBuildingFrozen);
    EXPECT_EQ(b.params.time[Map::kOpTypeUpgrade], 1234);
}

TEST_F(RecordsTest, BuildingAndBarnRoundTripInBothForms) {
    // Both objects are made anew in each pass, so nothing read from the binary form can carry over
    // to the ini form.
    for (bool ini : {false, true}) {
        Map::cBarn barnOut;
        Map::cBarn barnIn;
        FillBuilding(barnOut);
        barnOut.iconsX = 5;
        // A negative offset shows that the sign survives both forms.
        barnOut.iconsY = -6;
        barnOut.workerX = 7;
        barnOut.workerY = 8;
        if (ini) {
            IniRoundTrip(barnOut, barnIn);
        } else {
            BinRoundTrip(barnOut, barnIn);
        }
        ExpectBuilding(barnIn);
        EXPECT_EQ(barnIn.iconsX, 5);
        EXPECT_EQ(barnIn.iconsY, -6);
        EXPECT_EQ(barnIn.workerX, 7);
        EXPECT_EQ(barnIn.workerY, 8);
    }
}

// A default depends on where the object comes from: a new building may break, while one read from
// an ini without isBreak may not. A barn starts with it off in the constructor already.
TEST_F(RecordsTest, InitialStateIsReadAsNormalAndIniDefaultsDifferFromTheConstructor) {
    Map::cBuilding out;
    out.state = Map::kBuildingInitial;
    Map::cBuilding in;
    BinRoundTrip(out, in);
    EXPECT_EQ(in.state, Map::kBuildingNormal);

    leveltest::WriteIni("bare.ini", "[b]\ntype=building\n");
    Map::cBuilding bare;
    EXPECT_TRUE(bare.isBreak) << "the constructor allows breaking";
    ASSERT_TRUE(bare.ReadIni("bare.ini", "b"));
    EXPECT_FALSE(bare.isBreak) << "the ini form defaults to 0";
    EXPECT_EQ(bare.state, Map::kBuildingNormal);
    EXPECT_FALSE(Map::cBarn().isBreak);
    EXPECT_FALSE(Map::cBarn().upgradeAtOnce);
}

TEST_F(RecordsTest, ResourceBuildingRoundTripsAndClampsItsKind) {
    Map::cResourceBuilding out;
    FillBuilding(out);
    out.resource = 2;
    out.levelAmounts.amounts[0] = 1;
    out.levelAmounts.amounts[3] = 9;
    out.productionTimer.period = 4000;
    out.supplyTimer.period = 6000;
    out.resourceDeltaX = -30;
    out.resourceDeltaY = 12;
    for (bool ini : {false, true}) {
        Map::cResourceBuilding in;
        if (ini) {
            IniRoundTrip(out, in);
        } else {
            BinRoundTrip(out, in);
        }
        ExpectBuilding(in);
        EXPECT_EQ(in.resource, 2);
        EXPECT_EQ(in.levelAmounts.amounts[3], 9);
        EXPECT_EQ(in.productionTimer.period, 4000);
        EXPECT_EQ(in.supplyTimer.period, 6000);
        EXPECT_EQ(in.resourceDeltaX, -30);
        EXPECT_EQ(in.resourceDeltaY, 12);
    }
    // Stored kinds outside the known range become kResourceNone when read. 25 is already too high,
    // and so is not kept as a kind.
    for (int stored : {-1, 25, 99}) {
        out.resource = stored;
        Map::cResourceBuilding in;
        BinRoundTrip(out, in);
        EXPECT_EQ(in.resource, kResourceNone) << stored;
    }
    Map::cResourceBuilding levels;
    levels.levelAmounts.amounts[0] = 3;
    // Levels run from 0 to 3, and -1 and 4 lie just outside. They give 0, not the 3 stored for
    // level 0, so the level is refused and not moved to the nearest valid one.
    for (int level : {-1, 4, 100}) {
        EXPECT_EQ(levels.GetResourceAmount(level), 0) << level;
    }
    EXPECT_EQ(levels.GetResourceAmount(0), 3);
}

TEST_F(RecordsTest, PlaceOptionsRoundTripWithoutAnAnimationBlock) {
    leveltest::WriteIni(Map::kPlaceIni, "[Place]\n");
    Map::cBuildingPlace out;
    out.SetType("buildingPlace");
    // The fields follow the index in different ways: option 5 has level 2, is disabled and carries
    // 105 as its second period. Options that were swapped or dropped while the list grew would
    // therefore show.
    for (int i = 0; i < 22; ++i) { // past the inline room of 20
        Map::sBuildingOption o;
        o.id.Format("opt%d", i);
        o.upgradeLevel = i % 3;
        o.enabled = i % 2 == 0;
        o.levelAmounts.amounts[2] = i;
        o.placeResourcePeriod2 = 100 + i;
        o.params.cost[Map::kOpTypeBuild][2] = i;
        out.options.PushBack(o);
    }
    for (bool ini : {false, true}) {
        Map::cBuildingPlace in;
        if (ini) {
            IniRoundTrip(out, in);
        } else {
            BinRoundTrip(out, in);
        }
        ASSERT_EQ(in.GetOptionCount(), 22);
        for (int i = 0; i < 22; ++i) {
            const Map::sBuildingOption &o = in.GetOption(i);
            EXPECT_EQ(std::string(o.id.c_str()), "opt" + std::to_string(i));
            EXPECT_EQ(o.upgradeLevel, i % 3);
            EXPECT_EQ(o.enabled, i % 2 == 0);
            EXPECT_EQ(o.levelAmounts.amounts[2], i);
            EXPECT_EQ(o.placeResourcePeriod2, 100 + i);
            EXPECT_EQ(o.params.cost[Map::kOpTypeBuild][2], i);
        }
    }
}

// The ini form stops at the first option without an id, the binary form at its stored count or at
// the end of the data, whichever comes first.
TEST_F(RecordsTest, PlaceOptionListsEndWhereTheirDataEnds) {
    leveltest::WriteIni(Map::kPlaceIni, "[Place]\n");
    // P_B4 has a valid id but is not reached, because P_B3 before it is empty. Options therefore
    // have to be numbered without a gap.
    leveltest::WriteIni("place.ini",
                        "[P]\ntype=buildingPlace\n[P_B1]\nid=sawMill\n[P_B2]\nid=quarry\n"
                        "[P_B3]\nid=\n[P_B4]\nid=barn\n");
    Map::cBuildingPlace fromIni;
    ASSERT_TRUE(fromIni.ReadIni("place.ini", "P"));
    EXPECT_EQ(fromIni.GetOptionCount(), 2) << "an empty id ends the list";

    // A stored count far beyond the data reads what is there and stops.
    Map::cBuildingPlace one;
    Map::sBuildingOption o;
    o.id.FromText("barn");
    one.options.PushBack(o);
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("corrupt.bin"));
    // The record is put together by hand: the part of the base class, a count and then the
    // options. The qualified call leaves out the place's own WriteBin, which would write the true
    // count.
    one.Map::cSubjectObject::WriteBin(out);
    // One option follows where a thousand million are announced. The list must end up with the one
    // that is really there.
    out.WriteInt(1000000000);
    Map::WriteBuildingOptionBin(o, out);
    out.Close();
    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("corrupt.bin"));
    Map::cBuildingPlace read;
    read.ReadBin(in);
    EXPECT_EQ(read.GetOptionCount(), 1);
    EXPECT_STREQ(read.GetOption(0).id.c_str(), "barn");

    // A negative count is an empty list.
    cBinaryStream neg;
    ASSERT_TRUE(neg.OpenWrite("negative.bin"));
    one.Map::cSubjectObject::WriteBin(neg);
    // No options are written after the count, and reading must not take the negative number for a
    // large one.
    neg.WriteInt(-5);
    neg.Close();
    ASSERT_TRUE(in.OpenRead("negative.bin"));
    Map::cBuildingPlace none;
    none.ReadBin(in);
    EXPECT_EQ(none.GetOptionCount(), 0);
}

TEST_F(RecordsTest, SmallCompanionsRoundTrip) {
    Map::cBuildingFire fireOut;
    fireOut.scaleX = 0.5f;
    fireOut.scaleY = 2.0f;
    fireOut.isWithoutDying = true;
    Map::cBuildingFire fireIn;
    BinRoundTrip(fireOut, fireIn);
    EXPECT_EQ(fireIn.scaleX, 0.5f);
    EXPECT_EQ(fireIn.scaleY, 2.0f);
    EXPECT_TRUE(fireIn.isWithoutDying);
    // fireIn still holds 0.5 and 2 from the first round, so the 1 expected below can only come
    // from the second read.
    fireOut.scaleX = 0.0f;
    fireOut.scaleY = 0.0f;
    BinRoundTrip(fireOut, fireIn);
    EXPECT_EQ(fireIn.scaleX, 1.0f) << "a stored 0 x 0 scale draws at 1";
    EXPECT_EQ(fireIn.scaleY, 1.0f);

    Map::cBuildingTable tableOut;
    tableOut.resource = 3;
    Map::cBuildingTable tableIn;
    IniRoundTrip(tableOut, tableIn);
    EXPECT_EQ(tableIn.resource, 3);
    // A table read from its record must not react to clicks.
    EXPECT_EQ(tableIn.flags & Map::kObjClickable, 0u);

    Map::cBuildingForMenuMap menuOut;
    menuOut.episode = 2;
    Map::cBuildingForMenuMap menuIn;
    BinRoundTrip(menuOut, menuIn);
    EXPECT_EQ(menuIn.episode, 2);
}

} // namespace
} // namespace buildingstest
