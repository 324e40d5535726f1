// The scenery's classes in the factory and their records: every kind goes
// through the map compiler and back to the same bytes, and the own part of
// each binary record is laid out field by field as the map files hold it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

#include "engine/data/ini_file.h"
#include "game/level/map_compiler.h"
#include "game/objects/scenery/ambient_fx.h"
#include "game/objects/scenery/caravans.h"
#include "game/objects/scenery/caustic.h"
#include "game/objects/scenery/decorations.h"
#include "game/objects/scenery/water_animals.h"
#include "tests/game/objects/scenery/scenery_fixture.h"
#include "tests/support/test_support.h"

namespace scenerytest {
namespace {

using SceneryRecordsTest = SceneryTest;

// Checks the exact class behind each pair of names. A pair that fell back to the plain object
// would still create something, so a non-null result alone would prove little.
TEST_F(SceneryRecordsTest, FactoryBuildsEveryScenicClassByItsNames) {
    struct Row {
        const char *type;
        const char *subType;
        const std::type_info &cls;
    };
    const Row rows[] = {
        {"fx", "particle", typeid(Fx::cParticleFx)},
        {"fx", "caustic", typeid(Fx::cCaustic)},
        {"fx", "birds", typeid(Fx::cBirds)},
        {"fx", "flies", typeid(Fx::cFlies)},
        {"fish", "", typeid(Map::cFish)},
        {"creature", "crab", typeid(Map::cCrab)},
        {"cCaravan", "", typeid(Map::cCaravan)},
        {"cCaravan2", "", typeid(Map::cCaravan2)},
        {"simple", "simpleObject", typeid(Map::cSimpleObject)},
        {"simple", "tree", typeid(Map::cTree)},
        {"simple", "flower", typeid(Map::cFlower)},
        {"simple", "water", typeid(Map::cWater)},
        {"simple", "wave", typeid(Map::cWave)},
        {"cClouds", "", typeid(Map::cClouds)},
        // Other sub-types of "simple" stay plain objects.
        {"simple", "ground", typeid(Map::cObject)},
    };
    for (const Row &row : rows) {
        Map::cObject *object = factory->Create(row.type, row.subType);
        // Has to stop the test on null, because typeid of a dereferenced null pointer throws
        // instead of failing the row.
        ASSERT_NE(object, nullptr);
        // Through the dereferenced pointer typeid gives the dynamic type, so a class derived from
        // the expected one does not pass either.
        EXPECT_EQ(typeid(*object), row.cls) << row.type << "/" << row.subType;
        // These objects never enter the registry, so each goes straight back to the factory that
        // made it.
        factory->DestroyObject(object);
    }
}

// One section of every kind, with values that differ from the defaults.
const char *const kSource =
    "[Fall]\ntype=fx\nsubType=particle\nx=100\ny=100\nfxtype=1\n"
    "[Shine]\ntype=fx\nsubType=caustic\nx=200\ny=100\ncausticPeriod=7000\ncausticDir=0.5\n"
    "xScalePeriod=3000\nyScalePeriod=-4000\nxScaleAmplitude=0.25\nyScaleAmplitude=0.125\n"
    "alpha=140\n"
    "[Flock]\ntype=fx\nsubType=birds\ntimeOutMin=1000\ntimeOutMax=2000\nvelMin=3\nvelMax=5\n"
    "sinPeriodMin=900\nsinPeriodMax=1900\nsinAmplMin=2\nsinAmplMax=6\nanimFactorMin=0.5\n"
    "animFactorMax=1.5\nstartTimeOutMin=100\nstartTimeOutMax=300\namount=7\n"
    "firstBirdProbability=30\nscaleMin=0.5\nscaleMax=0.75\n"
    "[Swarm]\ntype=fx\nsubType=flies\nx=300\ny=300\nboundXS=20\nboundYS=10\namount=12\n"
    "r=10\ng=20\nb=30\na=200\n"
    "[Carp]\ntype=fish\nstartX=10\nstartY=20\nfinX=110\nfinY=40\nvel=0.05\ntimeoutMin=700\n"
    "timeoutMax=900\nisFlip=1\n"
    "[Crab]\ntype=creature\nsubType=crab\nscale=0.75\nvel=0.5\nstartX=400\nstartY=500\n"
    "len=-120\n"
    "[Camels]\ntype=cCaravan\nx=50\ny=60\nstartEvent=72\neventSenderName1=well\n"
    "eventSenderName2=gate\nmoveHideTimer=2500\nisClickable=1\nspeed=0.08\nwayPointX_0=1\n"
    "wayPointY_0=2\nwayPointX_1=3\nwayPointY_1=4\nwayPointX_2=5\nwayPointY_2=6\n"
    "wayPointX_3=7\nwayPointY_3=8\n"
    "[Porters]\ntype=cCaravan2\nx=70\ny=80\nstartEvent=16\neventSenderName1=a\n"
    "eventSenderName3=c\nspeed=0.06\n"
    "[Rock]\ntype=simple\nsubType=simpleObject\nx=90\ny=90\n"
    "[Palm]\ntype=simple\nsubType=tree\nampl=3.5\nperiod=2200\nphase=0.75\nscale=1.25\n"
    "[Rose]\ntype=simple\nsubType=flower\nperiodMin=3000\nperiodMax=6000\n"
    "[Pond]\ntype=simple\nsubType=water\nperiod=1800\n"
    "[Surf]\ntype=simple\nsubType=wave\nangle=0.3\nscaleX=1.5\nscaleY=0.5\n"
    "[Sky]\ntype=cClouds\nscaleMin=0.5\nscaleMax=1.5\nvelMin=0.25\nvelMax=0.75\n";

// Source text is compiled to binary, dumped to text and compiled again. The key table checks the
// text in the middle and the byte comparison checks both ends, so a value lost on the first
// compile shows up in the table even when the two binaries agree.
TEST_F(SceneryRecordsTest, EveryKindCompilesDumpsAndCompilesToTheSameBytes) {
    leveltest::WriteIni("scenery_src.ini", kSource);
    Map::sMapTail tail;
    tail.SetEmpty();
    Map::tMapError error;
    // The result is the number of objects compiled, and kSource has 14 sections. A section added
    // there changes this count in all three calls below.
    ASSERT_EQ(Map::CompileMapSource("scenery_src.ini", tail, "scenery.bin", error), 14)
        << error.c_str();
    Map::sMapTail dumped;
    ASSERT_EQ(Map::DumpMapBin("scenery.bin", "scenery_out.ini", dumped, error), 14)
        << error.c_str();
    // Unloads the INI files first, so that the lookups below see what the dump wrote and not a
    // copy still held in memory.
    iniUnloadAll();
    struct Key {
        const char *section;
        const char *key;
        const char *value;
    };
    // Values are compared as text, not as numbers. A float cannot hold 0.05 exactly, so the dump
    // has to print it back in the short form it had in the source.
    const Key keys[] = {
        {"Fall", "fxtype", "1"},
        {"Shine", "causticPeriod", "7000"},
        {"Shine", "yScalePeriod", "-4000"},
        {"Shine", "yScaleAmplitude", "0.125"},
        {"Shine", "alpha", "140"},
        {"Flock", "sinPeriodMax", "1900"},
        {"Flock", "animFactorMin", "0.5"},
        {"Flock", "firstBirdProbability", "30"},
        {"Flock", "scaleMax", "0.75"},
        {"Swarm", "amount", "12"},
        {"Swarm", "g", "20"},
        {"Swarm", "a", "200"},
        {"Carp", "finY", "40"},
        {"Carp", "vel", "0.05"},
        {"Carp", "isFlip", "1"},
        {"Crab", "len", "-120"},
        {"Crab", "scale", "0.75"},
        {"Camels", "eventSenderName2", "gate"},
        {"Camels", "moveHideTimer", "2500"},
        {"Camels", "isClickable", "1"},
        {"Camels", "wayPointY_3", "8"},
        {"Porters", "eventSenderName3", "c"},
        {"Porters", "eventSenderName2", ""},
        {"Porters", "speed", "0.06"},
        {"Palm", "phase", "0.75"},
        {"Palm", "scale", "1.25"},
        {"Rose", "periodMax", "6000"},
        {"Pond", "period", "1800"},
        {"Surf", "scaleY", "0.5"},
        {"Sky", "velMax", "0.75"},
    };
    for (const Key &k : keys) {
        // A key the dump leaves out reads as the fallback "?", which matches no row, so an absent
        // key cannot pass for a present one.
        EXPECT_STREQ(iniGetString("scenery_out.ini", k.section, k.key, "?"), k.value)
            << k.section << "." << k.key;
    }
    // Takes the tail that came out of the dump, not the empty one of the first compile, so the
    // tail has to survive the round trip as well.
    ASSERT_EQ(Map::CompileMapSource("scenery_out.ini", dumped, "scenery2.bin", error), 14)
        << error.c_str();
    std::string first;
    std::string second;
    ASSERT_TRUE(qvtest::ReadFile("scenery.bin", &first));
    ASSERT_TRUE(qvtest::ReadFile("scenery2.bin", &second));
    EXPECT_EQ(first, second);
}

// Four raw bytes in the order of the machine: on a little-endian one 7000, or 0x1B58, becomes 58
// 1B 00 00.
std::string I32(int32_t v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}
// Copies the bits without converting the number, so 0.5f gives the bytes of 0x3F000000. Expected
// and written floats must therefore match to the last bit, with no tolerance.
std::string F32(float v) {
    std::string s(4, '\0');
    std::memcpy(s.data(), &v, 4);
    return s;
}
// Keeps the low byte alone: 200 becomes C8 whether or not char is signed.
std::string U8(int v) {
    return std::string(1, char(v));
}
// A length byte, the text, and a closing zero that the length does not count: "well" takes six
// bytes, 04, its four letters and 00. An empty text is just its length byte, with no closing zero.
// The single length byte limits the text to 255 characters.
std::string Str(const char *text) {
    const std::string t(text);
    return U8(int(t.size())) + t + (t.empty() ? "" : std::string(1, '\0'));
}

// The whole record an object of the class writes for a section of "own.ini".
std::string RecordBytes(Map::cObjectFactory &factory, const char *section, const char *type,
                        const char *subType) {
    Map::cObject *o = factory.Create(type, subType);
    o->ReadIni("own.ini", section);
    cBinaryStream out;
    EXPECT_TRUE(out.OpenWrite("own.bin"));
    o->WriteBin(out);
    // The stream is closed before ReadFile opens the same file. Every call writes to own.bin, so
    // its bytes are read back before the function returns.
    out.Close();
    factory.DestroyObject(o);
    std::string bytes;
    EXPECT_TRUE(qvtest::ReadFile("own.bin", &bytes));
    return bytes;
}

// The last bytes of a record, where the own fields of its class stand.
std::string Tail(const std::string &record, size_t count) {
    // A record shorter than count comes back whole. Otherwise the unsigned subtraction would wrap
    // and substr would throw, where the caller can simply report a mismatch.
    return record.size() < count ? record : record.substr(record.size() - count);
}

// Pins the binary layout itself. The round trip above would still pass if two fields changed
// places in both the reader and the writer, while existing map files would then be misread.
TEST_F(SceneryRecordsTest, OwnFieldsStandInTheirRecordOrder) {
    leveltest::WriteIni("own.ini", kSource);
    struct Case {
        const char *section;
        const char *type;
        const char *subType;
        std::string bytes;
    };
    // Each row joins the own fields in the order they are written. Order and width both matter:
    // Shine has six fields of four bytes and one of a single byte, 25 in all, and the colours of
    // Swarm take one byte each where its amount takes four.
    const Case cases[] = {
        {"Fall", "fx", "particle", I32(1)},
        {"Shine", "fx", "caustic",
         I32(7000) + F32(0.5f) + I32(3000) + I32(-4000) + F32(0.25f) + F32(0.125f) + U8(140)},
        {"Flock", "fx", "birds",
         I32(1000) + I32(2000) + F32(3) + F32(5) + I32(900) + I32(1900) + F32(2) + F32(6) +
             F32(0.5f) + F32(1.5f) + I32(100) + I32(300) + I32(7) + I32(30) + F32(0.5f) +
             F32(0.75f)},
        {"Swarm", "fx", "flies", I32(12) + U8(10) + U8(20) + U8(30) + U8(200)},
        {"Carp", "fish", "",
         I32(10) + I32(20) + I32(110) + I32(40) + F32(0.05f) + I32(700) + I32(900) + I32(1)},
        {"Crab", "creature", "crab", F32(0.75f) + F32(0.5f) + I32(400) + I32(500) + I32(-120)},
        {"Palm", "simple", "tree", F32(3.5f) + I32(2200) + F32(0.75f) + F32(1.25f)},
        {"Rose", "simple", "flower", I32(3000) + I32(6000)},
        {"Pond", "simple", "water", I32(1800)},
        {"Surf", "simple", "wave", F32(0.3f) + F32(1.5f) + F32(0.5f)},
        {"Rock", "simple", "simpleObject", ""},
        {"Sky", "cClouds", "", F32(0.5f) + F32(1.5f) + F32(0.25f) + F32(0.75f)},
    };
    for (const Case &c : cases) {
        // A plain object of the same section writes the shared part alone.
        const std::string base = RecordBytes(*factory, c.section, "simple", "ground");
        // Both records come from the same section, so the difference in their lengths is what the
        // class adds: four bytes for Pond, none for Rock.
        const std::string all = RecordBytes(*factory, c.section, c.type, c.subType);
        // The tail comparison alone would miss an extra field written ahead of the expected ones;
        // the total length catches it.
        EXPECT_EQ(all.size(), base.size() + c.bytes.size()) << c.section;
        EXPECT_EQ(Tail(all, c.bytes.size()), c.bytes) << c.section;
    }
    // The caravans' own fields close their records.
    const std::string camels = RecordBytes(*factory, "Camels", "cCaravan", "");
    // The names make this part vary in length, so it is built from the same texts as the source.
    // Here isClickable takes a full int, and the four way points follow as x and y pairs, giving
    // 60 bytes in all.
    const std::string camelsOwn = I32(72) + Str("well") + Str("gate") + I32(2500) + I32(1) +
                                  F32(0.08f) + I32(1) + I32(2) + I32(3) + I32(4) + I32(5) + I32(6) +
                                  I32(7) + I32(8);
    EXPECT_EQ(Tail(camels, camelsOwn.size()), camelsOwn);
    const std::string porters = RecordBytes(*factory, "Porters", "cCaravan2", "");
    // All three sender names are written, the unset second one too, or the fields after it would
    // shift. The zero int stands between the last name and the speed.
    const std::string portersOwn = I32(16) + Str("a") + Str("") + Str("c") + I32(0) + F32(0.06f);
    EXPECT_EQ(Tail(porters, portersOwn.size()), portersOwn);
}

} // namespace
} // namespace scenerytest
