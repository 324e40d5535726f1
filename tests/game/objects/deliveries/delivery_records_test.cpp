// Every delivery class goes through the map compiler and back: a source
// compiles, dumps to a source that compiles to the same bytes, and the
// binary readers hold what the source said. Damaged records are read safely.

#include <gtest/gtest.h>

#include <string>

#include "engine/data/ini_file.h"
#include "game/core/binary_stream.h"
#include "game/core/name_hash.h"
#include "game/level/map_compiler.h"
#include "game/objects/deliveries/item_receivers.h"
#include "game/objects/deliveries/money_changer.h"
#include "game/objects/deliveries/plants.h"
#include "game/objects/deliveries/runes.h"
#include "game/objects/deliveries/treasures.h"
#include "game/objects/deliveries/wells.h"
#include "tests/game/objects/deliveries/deliveries_fixture.h"
#include "tests/support/test_support.h"

namespace deliveriestest {
namespace {

// Fourteen sections, counted by kObjects below. Key spellings such as reveiveItem0 belong to the
// format: the dump writes them the same way, so they must not be changed here alone.
const char *const kMapSource =
    "[Chief]\ntype=itemReceiver\nx=400\ny=300\nreveiveItem0=Wood\nreveiveItem1=Stone\n"
    "reveiveCost0=5\nreveiveCost1=3\ntime=1500\nreceiverSound=Chime\n"
    "[Greedy]\ntype=cCustomItemReciever\nx=420\ny=300\nreveiveItem0=Grain\nreveiveCost0=2\n"
    "[Totem]\ntype=touchItem\nx=300\ny=300\nanim_untouched0=idle\nanim_untouched1=walk\n"
    "animDelta_untouched1x=4\nanim_touch=spin\nanimDelta_touchy=-6\nanim_touched0=walk\n"
    "flyAnim=spin\nrandomAnimFactor=0.5\n"
    "[Rune1_1_1]\ntype=cRune\nsubType=rune\nx=500\ny=200\nresourceType1=Wood\n"
    "resourceValue1=2\ntime0=1000\ntime1=2000\ntime2=3000\nsoundScript=data/bonus/sounds.ini\n"
    "[Cup]\ntype=artefact\nsubType=cup\nx=300\ny=200\nlifeTime=4000\nsoundKey=Cup\nisSimple=1\n"
    "[Trader]\ntype=moneyChanger\nx=600\ny=300\nresource=Stone\nresourceValue=5\n"
    "isOnlyOneExchange=1\nisPlayAnimOnAction=1\nquest=15\nactionSound=Trade\n"
    "[Palm]\ntype=growingPlant\nx=650\ny=400\nresourceType1=Wood\nresourceValue1=1\n"
    "growPeriod=-1500\n0lerpPoint=0.25\n3lerpValue=1.5\nisFlip=1\nsoundKey=Palm\n"
    "[Grass]\ntype=oasisGrass\nx=640\ny=420\nTargetObject0=Palm\nTargetObject1=Reed\n"
    "showTime=2000\nanim_idle0=idle\nanim_idle1=spin\nactionSound=Grow\nrandomAnimFactor=0.25\n"
    "[Rope1]\ntype=bonus\nsubType=treasure\nx=200\ny=500\nquest=7\nfx=1\ndisappearFx=1\n"
    "isHidden=1\n"
    "[Box]\ntype=bonus\nsubType=chest\nx=250\ny=500\nquest=-3\nkeysAmount=2\n"
    "[Shelf]\ntype=bonus\nsubType=ledge\nx=280\ny=500\nresource=Stone\nresourceValue=2\n"
    "[Well]\ntype=altar\nx=700\ny=200\nPerson_Repair_Time_Water=3\n"
    "[Ear]\ntype=listener\nx=720\ny=220\ntarget=Chief\ncallCounter=2\nanim_Idle=idle\n"
    "anim_Finish=walk\nanimDelta_Finishx=3\n"
    "[Cave]\ntype=cave\nx=50\ny=600\ndirX=-2\ndirY=0\n";

// Must equal the number of sections in kMapSource, since both compiles and the dump are checked
// against it.
constexpr int kObjects = 14;

using DeliveryRecords = DeliveriesTest;

// Text to binary, binary to text and text to binary again; the two binaries must be equal. The
// single values checked in between show that the dumped text holds the source's names and numbers,
// and not merely something that compiles alike.
TEST_F(DeliveryRecords, SourceCompilesDumpsAndCompilesToTheSameBytes) {
    leveltest::WriteIni("deliveries_src.ini", kMapSource);
    Map::sMapTail tail;
    tail.SetEmpty();
    Map::tMapError error;
    ASSERT_EQ(Map::CompileMapSource("deliveries_src.ini", tail, "deliveries.bin", error), kObjects)
        << error.c_str();
    Map::sMapTail dumped;
    ASSERT_EQ(Map::DumpMapBin("deliveries.bin", "deliveries_out.ini", dumped, error), kObjects)
        << error.c_str();
    iniUnloadAll();
    const char *out = "deliveries_out.ini";
    EXPECT_STREQ(iniGetString(out, "Chief", "reveiveItem1", ""), "Stone");
    EXPECT_EQ(iniGetInt(out, "Chief", "reveiveCost1", 0), 3);
    EXPECT_STREQ(iniGetString(out, "Totem", "anim_untouched1", ""), "walk");
    EXPECT_EQ(iniGetInt(out, "Totem", "animDelta_untouched1x", 0), 4);
    EXPECT_STREQ(iniGetString(out, "Totem", "anim_touch", ""), "spin");
    EXPECT_EQ(iniGetInt(out, "Box", "quest", 0), -3);
    EXPECT_STREQ(iniGetString(out, "Ear", "anim_Finish", ""), "walk");
    EXPECT_STREQ(iniGetString(out, "Grass", "TargetObject1", ""), "Reed");
    // The direction is stored with length one: (-2, 0) is divided by 2 and comes back as (-1, 0).
    // A second compile leaves it as it is, so the bytes can still match.
    EXPECT_FLOAT_EQ(iniGetFloat(out, "Cave", "dirX", 0.0f), -1.0f);
    ASSERT_EQ(Map::CompileMapSource(out, dumped, "deliveries2.bin", error), kObjects)
        << error.c_str();
    std::string first;
    std::string second;
    // Asserted, so that two unread files do not pass as two equal empty strings.
    ASSERT_TRUE(qvtest::ReadFile("deliveries.bin", &first));
    ASSERT_TRUE(qvtest::ReadFile("deliveries2.bin", &second));
    EXPECT_EQ(first, second);
}

// Writes the object's binary record and reads it into a fresh object of the
// same class.
template <class T> T *RoundTrip(Map::cObjectFactory *factory, T &object) {
    cBinaryStream stream;
    EXPECT_TRUE(stream.OpenWrite("record.bin"));
    object.WriteBin(stream);
    // The record must be closed before the same file is opened for reading. Each call writes
    // record.bin anew.
    stream.Close();
    EXPECT_TRUE(stream.OpenRead("record.bin"));
    // The factory chooses the class by type and sub-type, and the cast checks that it is the class
    // of the original; otherwise the result is null.
    auto *copy = dynamic_cast<T *>(factory->Create(object.type.c_str(), object.subType.c_str()));
    EXPECT_NE(copy, nullptr);
    if (copy != nullptr) {
        EXPECT_TRUE(copy->ReadBin(stream));
    }
    return copy;
}

// Goes through WriteBin and ReadBin of single objects, without the compiler, so the fields can be
// compared in memory.
TEST_F(DeliveryRecords, TheBinaryRecordsHoldEveryField) {
    leveltest::WriteIni("deliveries_src.ini", kMapSource);
    Source(kMapSource);
    // The object from Load is registered with the level, while its copy belongs to this test.
    auto *chief = RoundTrip(factory, *Load<Map::cItemReceiver>("Chief"));
    ASSERT_EQ(chief->itemKinds.Count(), 2);
    EXPECT_STREQ(chief->itemKinds[1].c_str(), "Stone");
    EXPECT_EQ(chief->itemAmounts[0], 5);
    EXPECT_EQ(chief->time, 1500);
    EXPECT_STREQ(chief->receiverSound.c_str(), "Chime");
    auto *totem = RoundTrip(factory, *Load<Map::cTouchItem>("Totem"));
    EXPECT_EQ(totem->untouchedAnims.Count(), 2);
    EXPECT_EQ(totem->touchAnim.dy, -6);
    EXPECT_FLOAT_EQ(totem->randomAnimFactor, 0.5f);
    auto *cup = RoundTrip(factory, *Load<Map::cArtefact>("Cup"));
    EXPECT_TRUE(cup->isSimple);
    EXPECT_EQ(cup->lifeTime, 4000);
    auto *trader = RoundTrip(factory, *Load<Map::cMoneyChanger>("Trader"));
    // The source says resource=Stone; the object holds the kind's number, here 3.
    EXPECT_EQ(trader->gain.kind, kStone);
    EXPECT_TRUE(trader->isOnlyOneExchange && trader->isPlayAnimOnAction);
    EXPECT_EQ(trader->quest, 15);
    auto *palm = RoundTrip(factory, *Load<Map::cGrowingPlant>("Palm"));
    EXPECT_EQ(palm->growPeriod, -1500);
    // The digit in front of the key is the index: 0lerpPoint fills key[0] and 3lerpValue fills
    // value[3].
    EXPECT_FLOAT_EQ(palm->crownCurve.key[0], 0.25f);
    EXPECT_FLOAT_EQ(palm->crownCurve.value[3], 1.5f);
    EXPECT_TRUE(palm->isFlipX);
    auto *rope = RoundTrip(factory, *Load<Map::cTreasure>("Rope1"));
    EXPECT_EQ(rope->quest, 7);
    // The section sets fx and isHidden but not showOpened, which must stay false through the
    // record.
    EXPECT_TRUE(rope->fx && rope->isHidden && !rope->showOpened);
    auto *box = RoundTrip(factory, *Load<Map::cChest>("Box"));
    EXPECT_EQ(box->quest, -3);
    EXPECT_EQ(box->keysAmount, 2);
    auto *ear = RoundTrip(factory, *Load<Map::cListener>("Ear"));
    EXPECT_EQ(ear->callCounter, 2);
    EXPECT_EQ(ear->finishAnim.dx, 3);
    // The section names no start animation, and the missing one must come back as null.
    EXPECT_EQ(ear->startAnim.anim, nullptr);
    // The eight copies are in no registry, so they are destroyed by hand.
    for (Map::cObject *copy :
         std::initializer_list<Map::cObject *>{chief, totem, cup, trader, palm, rope, box, ear}) {
        factory->DestroyObject(copy);
    }
}

// Writes records by hand that the class would not write itself, to check what ReadBin does with
// counts and lengths outside their range.
TEST_F(DeliveryRecords, NegativeCountsReadNothingAndLongNamesAreCut) {
    Source(kMapSource);
    Map::cItemReceiver *chief = Load<Map::cItemReceiver>("Chief");
    cBinaryStream stream;
    ASSERT_TRUE(stream.OpenWrite("record.bin"));
    // The qualified call writes the base part alone, even though WriteBin is overridden. The
    // receiver's own fields follow in the order ReadBin takes them: kinds, amounts, time, sound.
    chief->Map::cSubjectObject::WriteBin(stream);
    // A negative count means an empty list, with no entries read for it. If -5 took anything from
    // the stream, the 700 below would not arrive in time.
    stream.WriteInt(-5); // kinds
    stream.WriteInt(-1); // amounts
    stream.WriteInt(700);
    // Of the 120 letters 99 are kept.
    stream.WriteString(std::string(120, 's').c_str());
    stream.Close();
    ASSERT_TRUE(stream.OpenRead("record.bin"));
    auto *copy = static_cast<Map::cItemReceiver *>(factory->Create("itemReceiver", ""));
    EXPECT_TRUE(copy->ReadBin(stream));
    EXPECT_EQ(copy->itemKinds.Count(), 0);
    EXPECT_EQ(copy->itemAmounts.Count(), 0);
    EXPECT_EQ(copy->time, 700);
    EXPECT_EQ(copy->receiverSound.Length(), 99);

    // A record cut short stops reading without running past its data.
    cBinaryStream cut;
    ASSERT_TRUE(cut.OpenWrite("cut.bin"));
    chief->Map::cSubjectObject::WriteBin(cut);
    // A count of a million with nothing behind it: the first entry is already missing, so ReadBin
    // returns false and the list stays empty.
    cut.WriteInt(1000000);
    cut.Close();
    ASSERT_TRUE(cut.OpenRead("cut.bin"));
    auto *shortened = static_cast<Map::cItemReceiver *>(factory->Create("itemReceiver", ""));
    EXPECT_FALSE(shortened->ReadBin(cut));
    EXPECT_EQ(shortened->itemKinds.Count(), 0);
    // Neither object was registered, so both are destroyed here.
    factory->DestroyObject(copy);
    factory->DestroyObject(shortened);
}

} // namespace
} // namespace deliveriestest
