// The record parts of the worker classes: operation parameters, staged
// costs, the subject part, boats and moorages.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/data/ini_file.h"
#include "game/core/binary_stream.h"
#include "game/core/name_hash.h"
#include "game/level/boats.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"
#include "tests/game/level/level_fixtures.h"

namespace {

// A single file in the working directory, written afresh by each call of Write, so one record has
// to be read before the next is written.
constexpr const char *kRecordFile = "workers_record.bin";

class WorkersRecords : public leveltest::LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // The refusal sounds are written to this directory, and it must exist before a test puts
        // an ini file there.
        std::filesystem::create_directories("data/obstacles");
    }
    // Writes through the writer and opens the bytes for reading.
    template <class W> int Write(W write, cBinaryStream &in) {
        cBinaryStream out;
        EXPECT_TRUE(out.OpenWrite(kRecordFile));
        write(out);
        // Closing comes first: until then bytes may still be buffered, and both the size and the
        // reader would miss them.
        out.Close();
        const int size = int(std::filesystem::file_size(kRecordFile));
        EXPECT_TRUE(in.OpenRead(kRecordFile));
        return size;
    }
};

} // namespace

TEST_F(WorkersRecords, OperationParamsStoreTimesAndKindsOneToTwentyFourOnly) {
    sOperationParams params;
    for (int t = 0; t < kOperationTypes; ++t) {
        // Each cell gets a value of its own, so an entry read into the wrong type or kind cannot
        // pass unnoticed.
        params.time[t] = 100 * t + 7;
        for (int k = 0; k < kResourceSlots; ++k) {
            params.cost[t][k] = 1000 * t + k;
        }
    }
    cBinaryStream in;
    // Eight times and seven types with 24 costs each, at 4 bytes: 32 + 672 = 704.
    EXPECT_EQ(Write([&](cBinaryStream &s) { WriteOperationParamsBin(params, s); }, in), 704);
    sOperationParams read;
    read.cost[0][3] = -5; // type 0's costs are not stored: kept
    read.cost[2][0] = -6; // kind 0 and the slot 25 are not stored: kept
    read.cost[2][25] = -7;
    ReadOperationParamsBin(read, in);
    // Reading has to consume exactly what was written; a leftover would shift whatever record came
    // next in a stream.
    EXPECT_TRUE(in.IsAtEnd());
    for (int t = 0; t < kOperationTypes; ++t) {
        EXPECT_EQ(read.time[t], params.time[t]);
    }
    EXPECT_EQ(read.cost[0][3], -5);
    EXPECT_EQ(read.cost[2][0], -6);
    EXPECT_EQ(read.cost[2][25], -7);
    // The last stored type and kind, followed by the first, to check both ends of the range.
    EXPECT_EQ(read.cost[7][24], 7024);
    EXPECT_EQ(read.cost[1][1], 1001);
    // Outside the types and kinds: shared neutral values.
    EXPECT_EQ(GetOperationCost(read, 8, 3), 0);
    EXPECT_EQ(GetOperationTime(read, 9), kDefaultOperationTime);
    EXPECT_EQ(GetOperationCost(read, 2, 40), 0);
}

TEST_F(WorkersRecords, OperationParamsFromIniDefaultToZeroTime) {
    leveltest::WriteIni("ops.ini", "[Tree]\nPerson_Get_Resource_Time=1500\n"
                                   "Person_Repair_Time_Wood=3\nPerson_Uprade_Time_Stone=4\n"
                                   "[Bare]\n");
    sOperationParams params;
    // Time keys without a material fill time[type], while those ending in a material fill
    // cost[type][kind]: wood is kind 2 and stone kind 3. The key with Uprade is matched in exactly
    // this spelling.
    ReadOperationParamsIni(params, "ops.ini", "Tree");
    EXPECT_EQ(params.time[1], 1500);
    EXPECT_EQ(params.time[2], 0);
    EXPECT_EQ(params.cost[2][2], 3);
    EXPECT_EQ(params.cost[4][3], 4);
    // Read into the same object on purpose: a missing key overwrites the 1500 from the first
    // section with 0 instead of keeping it.
    ReadOperationParamsIni(params, "ops.ini", "Bare");
    for (int t = 0; t < kOperationTypes; ++t) {
        EXPECT_EQ(params.time[t], 0) << t;
    }
    // An order of a zero time runs 2000 ms.
    sPersonOperation op;
    // The zero time is accepted and replaced by the fallback when the order is taken, not when the
    // ini is read.
    ASSERT_TRUE(op.Order(1, params.cost[1], params.time[1]));
    EXPECT_EQ(op.duration, kOrderFallbackTime);
    EXPECT_FALSE(op.Order(1, params.cost[1], 100)); // only from idle
}

TEST_F(WorkersRecords, StageCostsMapForeignKindsToNone) {
    sStageCosts stages;
    stages.stage[0] = {3, 5};
    stages.stage[1] = {-4, 9};  // a raw kind before the records
    stages.stage[2] = {900, 2}; // and past them
    stages.stage[3] = {kResourceNone, 1};
    for (int i = 0; i < 4; ++i) {
        stages.time[i] = 1000 + i;
    }
    cBinaryStream in;
    Write([&](cBinaryStream &s) { WriteStageCostsBin(stages, s); }, in);
    sStageCosts read;
    ReadStageCostsBin(read, in);
    EXPECT_EQ(read.stage[0].kind, 3);
    EXPECT_EQ(read.stage[1].kind, kResourceNone);
    EXPECT_EQ(read.stage[2].kind, kResourceNone);
    sOperationParams params;
    // An old cost under another kind, to show that applying a stage clears the whole row of the
    // type before it sets the new cost.
    params.cost[5][7] = 11;
    // Stage 0 is 5 of kind 3, so row 5 ends up with that one cost. The stage's time goes into
    // time[5] and is returned as well.
    EXPECT_EQ(ApplyStageCost(0, read, 5, params), 1000);
    EXPECT_EQ(params.cost[5][3], 5);
    EXPECT_EQ(params.cost[5][7], 0);
    EXPECT_EQ(params.time[5], 1000);
    // A stage without a kind still sets its time but leaves the row empty; its amount 9 is
    // dropped.
    EXPECT_EQ(ApplyStageCost(1, read, 5, params), 1001);
    EXPECT_TRUE(IsCostEmpty(params.cost[5]));
}

TEST_F(WorkersRecords, SubjectPartKeepsItsFieldsAndRefusalSoundSections) {
    // The section names differ in more than case, and each carries its own sound, so the checks
    // can tell which of the two a reader picked.
    leveltest::WriteIni(
        "data/obstacles/sounds.ini",
        "[canDoOperation]\nsound0=binRefuse\n[CantDoOperation]\nsound0=iniRefuse\n");
    leveltest::WriteIni("subject.ini", "[Rock]\ntype=obstacle\nsubType=rock\nx=40\ny=50\n"
                                       "personVisibleState=6\nname=#ROCK\neffectOffsetX=1.5\n"
                                       "effectOffsetY=-2\ncursor=3\nPerson_Open_Time=800\n");
    Map::cSubjectObject fromIni;
    ASSERT_TRUE(fromIni.ReadIni("subject.ini", "Rock"));
    // The ini holds 6 and the field is one less. The binary record below brings back the same 5,
    // so the shift is not applied twice.
    EXPECT_EQ(fromIni.personVisibleState, 5);
    // Loading from ini takes the refusal sounds from this section; ReadBin takes them from the
    // other, so the sounds are not part of the record.
    EXPECT_STREQ(fromIni.soundScript.section.c_str(), "CantDoOperation");
    EXPECT_STREQ(fromIni.soundScript.slots[0].sound.c_str(), "iniRefuse");
    EXPECT_TRUE(fromIni.flags & Map::kObjClickable);

    cBinaryStream in;
    Write([&](cBinaryStream &s) { fromIni.WriteBin(s); }, in);
    Map::cSubjectObject fromBin;
    ASSERT_TRUE(fromBin.ReadBin(in));
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_EQ(fromBin.personVisibleState, 5);
    EXPECT_STREQ(fromBin.GetNameKey(), "#ROCK");
    EXPECT_EQ(fromBin.effectOffsetX, 1.5f);
    EXPECT_EQ(fromBin.effectOffsetY, -2.0f);
    EXPECT_EQ(fromBin.cursor, 3);
    EXPECT_EQ(fromBin.params.time[7], 800);
    EXPECT_STREQ(fromBin.soundScript.section.c_str(), "canDoOperation");
    EXPECT_STREQ(fromBin.soundScript.slots[0].sound.c_str(), "binRefuse");
    fromBin.SetDisabled(true);
    // The field still holds 3; a disabled object merely reports cursor 0.
    EXPECT_EQ(fromBin.GetCursor(), 0);
}

TEST_F(WorkersRecords, StoredPersonVisibleStateIsValuePlusOne) {
    // Values of 1 and above lose one, as 5 becomes 4 and 9 becomes 8. Zero and negative values all
    // become 8 and never a negative state.
    const struct {
        int stored;
        int expected;
    } cases[] = {{0, 8}, {-3, 8}, {1, 0}, {9, 8}, {5, 4}};
    for (const auto &c : cases) {
        leveltest::WriteIni(
            "pvs.ini", "[S]\ntype=obstacle\npersonVisibleState=" + std::to_string(c.stored) + "\n");
        // A new object for each case, so no state is left over from the one before.
        Map::cSubjectObject o;
        o.ReadIni("pvs.ini", "S");
        EXPECT_EQ(o.personVisibleState, c.expected) << c.stored;
    }
}

TEST_F(WorkersRecords, BoatAndMoorageRecordsReadBack) {
    leveltest::WriteIni("boats.ini", "[Boat1]\ntype=boat\norder=2\nmoveSound=Oars\n"
                                     "moveSoundPeriod=700\nanim_move3=walk\nanim_stay0=null\n"
                                     "[Moorage]\ntype=boatMoorage\nisRails=5\n");
    Map::cBoat boat;
    ASSERT_TRUE(boat.ReadIni("boats.ini", "Boat1"));
    EXPECT_EQ(boat.animHashes[Map::kBoatSetMove][3], HashString("walk"));
    // The text null stands for no animation and is stored as hash 0 instead of being hashed like a
    // name.
    EXPECT_EQ(boat.animHashes[Map::kBoatSetStay][0], 0u);
    cBinaryStream in;
    Write([&](cBinaryStream &s) { boat.WriteBin(s); }, in);
    Map::cBoat read;
    ASSERT_TRUE(read.ReadBin(in));
    // The boat adds its own fields to the record, so this also checks that its writer and reader
    // agree in length.
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_EQ(read.order, 2);
    EXPECT_STREQ(read.moveSound.c_str(), "Oars");
    EXPECT_EQ(read.moveSoundTimer.period, 700);
    EXPECT_EQ(read.animHashes[Map::kBoatSetMove][3], HashString("walk"));
    // The sound and the hidden state are set up on loading, after the record has been read, so a
    // boat that skips OnLoaded lacks both.
    read.OnLoaded();
    EXPECT_STREQ(read.sound.c_str(), "WorkerInsideBoat");
    EXPECT_TRUE(read.IsHidden());

    Map::cBoatMoorage moorage;
    ASSERT_TRUE(moorage.ReadIni("boats.ini", "Moorage"));
    // A number other than 0 is reduced to 1. Unlike the plain subject object above, a moorage
    // loses the clickable flag.
    EXPECT_EQ(moorage.isRails, 1);
    EXPECT_FALSE(moorage.flags & Map::kObjClickable);
}
