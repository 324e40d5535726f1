// The ways' classes: each bound to its type names, each record read from
// "map.ini", written to "map.bin" and read back into the same record.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <typeinfo>

#include "game/core/binary_stream.h"
#include "game/objects/ways/boulder.h"
#include "game/objects/ways/broken_path.h"
#include "game/objects/ways/dam.h"
#include "game/objects/ways/decor_boat.h"
#include "game/objects/ways/door.h"
#include "game/objects/ways/gate.h"
#include "game/objects/ways/restorable.h"
#include "game/objects/ways/rope.h"
#include "game/objects/ways/swamp.h"
#include "tests/game/objects/ways/ways_fixture.h"

namespace waystest {
namespace {

class WaysRecords : public WaysTest {
protected:
    // The bytes a class writes for an object.
    static std::string Bytes(const Map::cObject &object) {
        // Sends the record through a file and returns it as a string, so that two objects compare
        // by what their class writes. The file is closed before it is opened for reading, or part
        // of it might not be there yet. EXPECT is used because a failing ASSERT returns without a
        // value, which a function returning a string cannot do.
        cBinaryStream out;
        EXPECT_TRUE(out.OpenWrite("record.bin"));
        object.WriteBin(out);
        out.Close();
        cBinaryStream in;
        EXPECT_TRUE(in.OpenRead("record.bin"));
        std::string bytes;
        for (int i = 0; i < in.GetSize(); ++i) {
            bytes.push_back(char(in.ReadByte()));
        }
        return bytes;
    }
};

struct sClassCase {
    const char *type;
    const char *subType;
    // Held by reference, since std::type_info cannot be copied; the objects that typeid yields
    // live until the program ends.
    const std::type_info &cls;
};

TEST_F(WaysRecords, EveryTypeNameMakesItsClass) {
    const sClassCase cases[] = {
        {"boulder", "rock", typeid(Map::cBoulder)},
        {"door", "gate", typeid(Map::cDoor)},
        {"brokenPath", "bridge", typeid(Map::cBrokenPathPatch)},
        {"swamp", "mud", typeid(Map::cSwamp)},
        {"rope", "gorge", typeid(Map::cRope)},
        {"cGateButton", "stone", typeid(Map::cGateButton)},
        {"cGate", "stone", typeid(Map::cGate)},
        {"restoratableObject", "windmill", typeid(Map::cRestoratableObject)},
        {"restoratableObject", "cRestoratableCrane", typeid(Map::cRestoratableCrane)},
        {"restoratableObject", "dam", typeid(Map::cDam)},
        {"simple", "back", typeid(Map::cBack)},
        {"boatDecor", "boat", typeid(Map::cDecorBoat)},
    };
    for (const sClassCase &c : cases) {
        Map::cObject *object = factory->Create(c.type, c.subType);
        // typeid of the dereferenced pointer gives the class of the object itself, so a plain
        // restorable object would not pass for the crane or the dam, which share its type name and
        // differ only in subType.
        EXPECT_EQ(typeid(*object), c.cls) << c.type << "/" << c.subType;
        // Create only makes the object and the test adds it to no registry, so the test has to
        // destroy it.
        factory->DestroyObject(object);
    }
}

TEST_F(WaysRecords, DoorKindsFollowTheirSubTypes) {
    const struct {
        const char *subType;
        int mode;
    } cases[] = {{"gate", 0}, {"CrocodileBridge", 1}, {"listener", 2}};
    for (const auto &c : cases) {
        // No record is read here, so the opening mode must already follow from the subType when
        // Create returns.
        auto *door = dynamic_cast<Map::cDoor *>(factory->Create("door", c.subType));
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->openingMode, c.mode) << c.subType;
        factory->DestroyObject(door);
    }
}

// Each class with every key of its own given a value other than its default.
const struct {
    // The section serves twice: it is what LoadObject loads the object from, and the ini test
    // writes and reads the record under the same name.
    const char *section;
    const char *keys;
} kRecords[] = {
    {"Boulder1", "type=boulder\nsubType=rock\nresourceType1=Wood\nresourceValue1=3\n"
                 "resourceType2=Stone\nresourceValue2=2\ntime0=1500\ntime1=700\nleverX=-40\n"
                 "leverY=12\nboulderX=90\nboulderY=-8\nsoundScript=data/obstacles/sounds.ini\n"},
    {"Door1", "type=door\nsubType=gate\nrandomAnimFactor=0.25\ntargetEggCounter=3\n"
              "targetCounter=4\nselfCounter=2\ntarget=Receiver1\nopenSound=DoorOpen\n"
              "anim_closed_idle0=WayStill\nanim_closed_idle1=WayOnce\nanimDelta_closed_idle1x=4\n"
              "anim_opened_idle0=WayHold\nanim_open=WayOnce\nanimDelta_openy=-6\n"},
    {"Bridge1", "type=brokenPath\nsubType=bridge\nisBroken=1\nisHidden=1\nisDrawAfterRepair=1\n"
                "angle=0.5\nimageAngle=0.25\nheightMax=40\nisConvex=1\nisFlipY=1\n"
                "canBeBroken=1\n"},
    {"Swamp1", "type=swamp\nsubType=mud\nslowDown=0.5\ndirX=120\ndirY=-30\nrndSeed=77\n"
               "rndDelta=6\nrndAngle=9\n"},
    {"Rope1", "type=rope\nsubType=gorge\nisFlip=1\nregionDeltaX=5\nregionDeltaY=-7\n"
              "regionSizeX=80\nregionSizeY=20\nisCanThrow=1\n"},
    {"Mill1", "type=restoratableObject\nsubType=windmill\nisWindMill=1\nisHighlightAble=1\n"
              "stageMax=3\nartefact=Rune1\nartefactX=14\nartefactY=-20\nfreeWorkersAmount=2\n"
              "resourceType1=Water\nresourceValue1=2\nresourceType3=Wood\nresourceValue3=5\n"
              "time0=900\ntime2=1200\nsoundKey=Mill\n"},
    {"Crane1", "type=restoratableObject\nsubType=cRestoratableCrane\nstageMax=2\n"
               "workSound=CraneWork\ndoneSound=CraneDone\n"},
    {"Dam1", "type=restoratableObject\nsubType=dam\nstageMax=4\nfx0x=10\nfx0y=-5\nfx7x=-30\n"
             "fx7y=44\n"},
    {"Back1", "type=simple\nsubType=back\nanim0=WayStill\nanim1=WayStill\n"},
    {"Boat1", "type=boatDecor\nsubType=boat\nStartPositionX=100\nStartPositionY=200\n"
              "EndPositionX=700\nEndPositionY=260\nMoveTime=4000\nStarterObject=Mill1\n"
              "anim_hold=WayStill\nanim_move=WayOnce\nanimDelta_movex=3\n"},
};

TEST_F(WaysRecords, BinaryRecordsReadBackIntoTheSameRecord) {
    for (const auto &r : kRecords) {
        Map::cObject *object = LoadObject(r.section, r.keys);
        ASSERT_NE(object, nullptr) << r.section;
        const std::string bytes = Bytes(*object);
        cBinaryStream in;
        ASSERT_TRUE(in.OpenMemory(bytes.data(), int(bytes.size())));
        // ReadBin fills an object that already exists, so one of the right class is first made
        // from the type and subType of the original.
        Map::cObject *copy = factory->Create(object->type.c_str(), object->subType.c_str());
        // HasFailed shows a reader that wants more bytes than were written, IsAtEnd one that
        // leaves some over. Writing the copy out again then compares the values themselves.
        EXPECT_TRUE(copy->ReadBin(in)) << r.section;
        EXPECT_FALSE(in.HasFailed()) << r.section;
        EXPECT_TRUE(in.IsAtEnd()) << r.section;
        EXPECT_EQ(Bytes(*copy), bytes) << r.section;
        factory->DestroyObject(copy);
    }
}

TEST_F(WaysRecords, IniRecordsWriteEveryKeyTheyRead) {
    for (const auto &r : kRecords) {
        Map::cObject *object = LoadObject(r.section, r.keys);
        ASSERT_NE(object, nullptr) << r.section;
        object->WriteIni("written.ini", r.section);
        // The copy starts from its defaults. As the records give keys other values, a key that
        // WriteIni leaves out keeps its default in the copy and the bytes differ.
        Map::cObject *copy = factory->Create(object->type.c_str(), object->subType.c_str());
        EXPECT_TRUE(copy->ReadIni("written.ini", r.section)) << r.section;
        // The original has been through OnLoaded and the copy has not, so a stored field that
        // loading changes must also reach the ini text for the two to match.
        EXPECT_EQ(Bytes(*copy), Bytes(*object)) << r.section;
        factory->DestroyObject(copy);
    }
}

TEST_F(WaysRecords, LongStoredNamesAreCutTo99Characters) {
    const std::string longName(150, 'a');
    auto *door = Load<Map::cDoor>("Door2", "type=door\nsubType=gate\ntarget=" + longName +
                                               "\nopenSound=" + longName + "\n");
    ASSERT_NE(door, nullptr);
    // strlen counts up to the first zero, so 99 shows that the text itself was cut and ended
    // there, whatever size the string type keeps.
    EXPECT_EQ(std::strlen(door->target.c_str()), 99u);
    EXPECT_EQ(std::strlen(door->openSound.c_str()), 99u);
    auto *boat = Load<Map::cDecorBoat>("Boat2", "type=boatDecor\nStarterObject=" + longName + "\n");
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(std::strlen(boat->starterObject.c_str()), 99u);
}

TEST_F(WaysRecords, DoorListCountsBeyondTheDataStopAtItsEnd) {
    auto *door = Load<Map::cDoor>("Door3", "type=door\nsubType=gate\n");
    ASSERT_NE(door, nullptr);
    // A negative closed count and an opened count far past the bytes given.
    const int32_t words[] = {-5, 1000000, 7, 0};
    cBinaryStream in;
    ASSERT_TRUE(in.OpenMemory(words, int(sizeof(words))));
    // The data is 16 bytes long. A closed count of -5 must give no entries, so the second word is
    // read as the opened count, and only the eight bytes of 7 and 0 remain for the million entries
    // it asks for.
    door->ReadAnimsBin(in);
    EXPECT_EQ(door->closedIdle.Count(), 0);
    // An upper limit instead of an exact count leaves open whether an entry cut short by the end
    // of the data is kept.
    EXPECT_LE(door->openedIdle.Count(), 1);
}

} // namespace
} // namespace waystest
