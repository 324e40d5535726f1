// The record forms of the quest animals and the captives: what each class
// writes reads back in both forms, the stream ends where the record ends,
// and over-long stored names are cut to what the fields hold.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/data/ini_file.h"
#include "game/core/binary_stream.h"
#include "game/level/map_compiler.h"
#include "game/objects/animals/captives.h"
#include "game/objects/animals/cow.h"
#include "game/objects/animals/crocodile.h"
#include "game/objects/animals/eagle.h"
#include "game/objects/animals/mammoth.h"
#include "game/objects/animals/spider.h"
#include "game/objects/animals/yeti.h"
#include "tests/game/objects/animals/animals_fixture.h"
#include "tests/support/test_support.h"

namespace animalstest {
namespace {

using RecordsTest = AnimalsTest;

// One row of the round-trip table. The type string goes to the factory, fill sets fields on the
// source object, and check runs twice, once on the object read from the binary file and once on
// the one read from the ini file. Set a field in fill without comparing it in check and a lost
// value goes unnoticed.
struct sRecordCase {
    const char *type;
    std::function<void(Map::cObject &)> fill;
    std::function<void(const Map::cObject &)> check;
};

// Wraps a function on a concrete class so that it fits the table's common signature. The cast is
// by reference, so it throws std::bad_cast if the factory built another class. T has to be named
// at the call, because it cannot be deduced from a lambda through std::function. The lambda copies
// f, so the result outlives the argument.
template <class T> std::function<void(Map::cObject &)> Fill(std::function<void(T &)> f) {
    return [f](Map::cObject &o) { f(dynamic_cast<T &>(o)); };
}
template <class T>
std::function<void(const Map::cObject &)> Check(std::function<void(const T &)> f) {
    // The const reference lets a check compare fields but not change them, so the same check can
    // serve both readers.
    return [f](const Map::cObject &o) { f(dynamic_cast<const T &>(o)); };
}

std::vector<sRecordCase> Cases() {
    using namespace Map;
    return {
        {"cMammoth", Fill<cMammoth>([](cMammoth &m) {
             m.mammothType = 1;
             m.stageMax = 3;
             // Only the third stage and the fourth time are set. Using different indexes means
             // that a record which shifted or swapped the two arrays would put a wrong number
             // where the check looks.
             m.stageCosts.stage[2] = {2, 7};
             m.stageCosts.time[3] = 4321;
             m.fire.FromText("campFire");
             m.firePeriod = 6000;
             m.targetX = 700;
             m.targetY = 420;
         }),
         Check<cMammoth>([](const cMammoth &m) {
             EXPECT_EQ(m.mammothType, 1);
             EXPECT_EQ(m.stageMax, 3);
             EXPECT_EQ(m.stageCosts.stage[2].kind, 2);
             EXPECT_EQ(m.stageCosts.stage[2].amount, 7);
             EXPECT_EQ(m.stageCosts.time[3], 4321);
             EXPECT_STREQ(m.fire.c_str(), "campFire");
             EXPECT_EQ(m.firePeriod, 6000);
             EXPECT_EQ(m.targetX, 700);
             EXPECT_EQ(m.targetY, 420);
         })},
        {"crocodile", Fill<cCrocodile>([](cCrocodile &c) {
             c.stageCosts.stage[0] = {1, 3};
             c.stageCosts.time[1] = 999;
             for (int i = 0; i < 4; ++i) {
                 // The x values rise while the y values fall, so points in the wrong order and
                 // swapped coordinates both show. The last point is {103, 197}; with its
                 // coordinates swapped it would read back as 197 and 103.
                 c.targets[i] = sPoint{100 + i, 200 - i};
             }
         }),
         Check<cCrocodile>([](const cCrocodile &c) {
             EXPECT_EQ(c.stageCosts.stage[0].amount, 3);
             EXPECT_EQ(c.stageCosts.time[1], 999);
             EXPECT_EQ(c.targets[3].x, 103);
             EXPECT_EQ(c.targets[3].y, 197);
         })},
        {"cCow", Fill<cCow>([](cCow &c) { c.cowHouse.FromText("cowHouse1"); }),
         Check<cCow>([](const cCow &c) { EXPECT_STREQ(c.cowHouse.c_str(), "cowHouse1"); })},
        {"cSpider", Fill<cSpider>([](cSpider &s) { s.fire.FromText("spiderFire"); }),
         Check<cSpider>([](const cSpider &s) { EXPECT_STREQ(s.fire.c_str(), "spiderFire"); })},
        {"cYety", Fill<cYety>([](cYety &y) {
             // The middle meal stays unset on purpose. The check expects kResourceNone there and
             // the third meal still at index 2, so an empty slot has to keep its place instead of
             // being closed up. In the same way soundEat is left out and has to come back as an
             // empty string between two filled ones.
             y.food[0] = {2, 1};
             y.food[2] = {4, 5};
             y.soundAngry.FromText("YetiAngry");
             y.soundSleep.FromText("YetiSleep");
         }),
         Check<cYety>([](const cYety &y) {
             EXPECT_EQ(y.food[0].kind, 2);
             EXPECT_EQ(y.food[1].kind, kResourceNone);
             EXPECT_EQ(y.food[2].amount, 5);
             EXPECT_STREQ(y.soundAngry.c_str(), "YetiAngry");
             EXPECT_STREQ(y.soundEat.c_str(), "");
             EXPECT_STREQ(y.soundSleep.c_str(), "YetiSleep");
         })},
        {"frozenPerson", Fill<cFrozenPerson>([](cFrozenPerson &f) {
             f.firePeriod = 2500;
             f.isAddWorkerToBarn = true;
         }),
         Check<cFrozenPerson>([](const cFrozenPerson &f) {
             EXPECT_EQ(f.firePeriod, 2500);
             EXPECT_TRUE(f.isAddWorkerToBarn);
         })},
        {"bewitchedWorker", Fill<cWorkerBewitchedToRabbit>([](cWorkerBewitchedToRabbit &r) {
             r.isAddWorkerToBarn = true;
         }),
         Check<cWorkerBewitchedToRabbit>(
             [](const cWorkerBewitchedToRabbit &r) { EXPECT_TRUE(r.isAddWorkerToBarn); })},
        {"cCocoon", Fill<cCocoon>([](cCocoon &c) {
             c.isAddToBarn = true;
             c.sex = 1;
         }),
         Check<cCocoon>([](const cCocoon &c) {
             EXPECT_TRUE(c.isAddToBarn);
             EXPECT_EQ(c.sex, 1);
         })},
        {"cEagleNest", [](cObject &) {}, [](const cObject &) {}},
        {"cEagleEgg", [](cObject &) {}, [](const cObject &) {}},
    };
}

// Writes each kind once in each form and reads it into a new object, so no value can be left over
// from the source. An ASSERT that fails ends the whole test, not just the current pass, so the
// kinds after it in the table are not tried.
TEST_F(RecordsTest, EveryClassReadsBackWhatItWritesInBothForms) {
    for (const sRecordCase &c : Cases()) {
        // Adds the type to the failure messages, which would otherwise not tell the passes of the
        // loop apart.
        SCOPED_TRACE(c.type);
        std::unique_ptr<Map::cObject> source(factory->Create(c.type, ""));
        // A null from the factory is caught here as well, since dynamic_cast of a null pointer
        // gives null. The lines below dereference source without another test.
        ASSERT_NE(dynamic_cast<Map::cSubjectObject *>(source.get()), nullptr)
            << "the factory binds a class for the type";
        source->SetType(c.type);
        source->SetName("animal");
        c.fill(*source);

        cBinaryStream out;
        ASSERT_TRUE(out.OpenWrite("record.bin"));
        source->WriteBin(out);
        // The writer is closed before the same file is opened for reading, so the reader meets the
        // finished record.
        out.Close();
        std::unique_ptr<Map::cObject> fromBin(factory->Create(c.type, ""));
        cBinaryStream in;
        ASSERT_TRUE(in.OpenRead("record.bin"));
        ASSERT_TRUE(fromBin->ReadBin(in));
        // This check and the next one work as a pair: a reader that wants more bytes than were
        // written fails the stream, and one that wants fewer leaves it short of its end.
        EXPECT_FALSE(in.HasFailed());
        EXPECT_TRUE(in.IsAtEnd()) << "the reader and the writer disagree on the length";
        c.check(*fromBin);

        // Every pass uses the same file and section, so the file is emptied first. Without this
        // the fire key written for cMammoth could still be there when cSpider is read, and would
        // hide a name that cSpider failed to write.
        leveltest::WriteIni("record.ini", "");
        source->WriteIni("record.ini", "rec");
        std::unique_ptr<Map::cObject> fromIni(factory->Create(c.type, ""));
        ASSERT_TRUE(fromIni->ReadIni("record.ini", "rec"));
        c.check(*fromIni);
    }
}

TEST_F(RecordsTest, StoredNamesLongerThanTheirFieldsAreCut) {
    // 150 characters go in and 99 are expected back. The four classes read one shared section,
    // each taking its own keys; the mammoth and the spider both use fire.
    const std::string longName(150, 'f');
    leveltest::WriteIni("long.ini", "[m]\nfire=" + longName + "\ncowHouse=" + longName +
                                        "\nsoundEat=" + longName + "\n");
    Map::cMammoth mammoth;
    ASSERT_TRUE(mammoth.ReadIni("long.ini", "m"));
    EXPECT_EQ(mammoth.fire.Length(), 99);
    Map::cCow cow;
    ASSERT_TRUE(cow.ReadIni("long.ini", "m"));
    EXPECT_EQ(cow.cowHouse.Length(), 99);
    Map::cSpider spider;
    ASSERT_TRUE(spider.ReadIni("long.ini", "m"));
    EXPECT_EQ(spider.fire.Length(), 99);
    Map::cYety yeti;
    ASSERT_TRUE(yeti.ReadIni("long.ini", "m"));
    EXPECT_EQ(yeti.soundEat.Length(), 99);
}

// Measures the record by file size: the frozen person's file must be exactly five bytes longer
// than that of a bare cSubjectObject. One byte is the flag, which leaves four for the other data
// the class adds.
TEST_F(RecordsTest, TheFrozenWorkerStoresItsFlagAsOneByte) {
    Map::cFrozenPerson frozen;
    frozen.isAddWorkerToBarn = true;
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("frozen.bin"));
    frozen.WriteBin(out);
    out.Close();
    // The base record is written and measured, not given as a number, so a change to the common
    // part moves both sizes alike. Neither object is given a name or a type, which keeps their
    // common parts equally long.
    Map::cSubjectObject base;
    cBinaryStream measure;
    ASSERT_TRUE(measure.OpenWrite("base.bin"));
    base.WriteBin(measure);
    // Both streams must be closed before the sizes are taken, or bytes not yet written out could
    // be missing from the count.
    measure.Close();
    EXPECT_EQ(std::filesystem::file_size("frozen.bin"), std::filesystem::file_size("base.bin") + 5);
}

} // namespace
} // namespace animalstest

namespace animalstest {
namespace {

// One section of every kind with values away from the defaults, as the map
// compiler reads them from a level's source.
const char *const kMapSource =
    "[Mammoth]\ntype=cMammoth\nx=600\ny=400\nmammothType=0\nstageMax=3\nresourceType1=Wood\n"
    "resourceValue1=2\ntime0=1500\nresourceType3=Water\nresourceValue3=4\ntime3=900\n"
    "fire=MammothFire\nfirePeriod=2500\ntargetX=860\ntargetY=430\n"
    "[Crocodile]\ntype=crocodile\nx=500\ny=430\nresourceType2=Stone\nresourceValue2=3\n"
    "target1X=570\ntarget1Y=431\ntarget4X=780\ntarget4Y=-5\n"
    "[Cow]\ntype=cCow\nx=700\ny=520\ncowHouse=CowHouse\n"
    "[Spider]\ntype=cSpider\nx=640\ny=380\nfire=SpiderFire\n"
    "[Yety]\ntype=cYety\nx=640\ny=380\nresourceType1=CowMilk\nresourceValue1=1\n"
    "resourceType3=Meat\nresourceValue3=2\nsoundAngry=YetyAngry\nsoundSleep=YetySleep\n"
    "[Nest]\ntype=cEagleNest\nx=780\ny=330\n"
    "[Egg]\ntype=cEagleEgg\nx=460\ny=470\nPerson_Get_Resource_Time=1000\n"
    "[Frozen]\ntype=frozenPerson\nx=640\ny=400\nfirePeriod=2000\nisAddWorkerToBarn=1\n"
    "[Rabbit]\ntype=bewitchedWorker\nx=640\ny=420\nisAddWorkerToBarn=1\n"
    "[Cocoon]\ntype=cCocoon\nx=640\ny=380\nisAddToBarn=1\nsex=1\n";

// Takes the source text through binary, back to ini and to binary again. The expected 10 is the
// number of sections in kMapSource, so a section added there changes all three counts.
TEST_F(RecordsTest, EveryKindCompilesDumpsAndCompilesToTheSameBytes) {
    leveltest::WriteIni("animals_src.ini", kMapSource);
    Map::sMapTail tail;
    // The first compile gets an empty tail. The second gets the one the dump filled in, so the
    // tail goes round the circle too and counts in the byte comparison.
    tail.SetEmpty();
    Map::tMapError error;
    ASSERT_EQ(Map::CompileMapSource("animals_src.ini", tail, "animals.bin", error), 10)
        << error.c_str();
    Map::sMapTail dumped;
    ASSERT_EQ(Map::DumpMapBin("animals.bin", "animals_out.ini", dumped, error), 10)
        << error.c_str();
    // Drops the ini files held in memory, so the lookups below and the second compile work from
    // the dumped file on disk.
    iniUnloadAll();
    struct sKey {
        const char *section;
        const char *key;
        const char *value;
    };
    const sKey keys[] = {
        {"Mammoth", "stageMax", "3"},     {"Mammoth", "resourceType3", "Water"},
        {"Mammoth", "time3", "900"},      {"Mammoth", "fire", "MammothFire"},
        {"Mammoth", "targetY", "430"},    {"Crocodile", "resourceValue2", "3"},
        {"Crocodile", "target4Y", "-5"},  {"Cow", "cowHouse", "CowHouse"},
        {"Spider", "fire", "SpiderFire"}, {"Yety", "resourceType3", "Meat"},
        {"Yety", "soundEat", ""},         {"Frozen", "isAddWorkerToBarn", "1"},
        {"Frozen", "firePeriod", "2000"}, {"Rabbit", "isAddWorkerToBarn", "1"},
        {"Cocoon", "sex", "1"},
    };
    for (const sKey &k : keys) {
        // The default "?" tells a missing key from an empty one. The source gives the yeti no
        // soundEat, yet the expected value is an empty string, so the dump has to write the key
        // even when the name is empty.
        EXPECT_STREQ(iniGetString("animals_out.ini", k.section, k.key, "?"), k.value)
            << k.section << "." << k.key;
    }
    ASSERT_EQ(Map::CompileMapSource("animals_out.ini", dumped, "animals2.bin", error), 10)
        << error.c_str();
    std::string first;
    std::string second;
    ASSERT_TRUE(qvtest::ReadFile("animals.bin", &first));
    ASSERT_TRUE(qvtest::ReadFile("animals2.bin", &second));
    // Compares content and length together. The key list above is only a sample; this covers the
    // fields it leaves out.
    EXPECT_EQ(first, second);
}

} // namespace
} // namespace animalstest
