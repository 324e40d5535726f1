// The common part of a map object's record and keys: the byte layout, the
// rules of the readers and the writers that mirror them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/core/binary_stream.h"
#include "game/core/name_hash.h"
#include "tests/game/level/level_fixtures.h"
#include "tests/support/test_support.h"

namespace {

using leveltest::LevelTest;

// Builds the bytes of a record part field by field.
class cRecordBytes {
public:
    // Numbers go in as their raw memory bytes, which on a little-endian machine puts the lowest
    // byte first.
    void Int(int32_t v) { Put(&v, 4); }
    void Float(float v) { Put(&v, 4); }
    void Byte(int8_t v) { Put(&v, 1); }
    void Str(const char *s) {
        // A string is a length byte, its characters and a closing zero, so "Hut7" takes 6 bytes.
        // An empty string is the length byte 0 alone, with no closing zero.
        const auto n = static_cast<int8_t>(std::strlen(s));
        Byte(n);
        if (n > 0) {
            Put(s, n + 1);
        }
    }
    int Offset() const { return int(bytes.size()); }
    std::string bytes;

private:
    void Put(const void *p, int n) { bytes.append(static_cast<const char *>(p), size_t(n)); }
};

// The place of a field in the record, counted in bytes from its start.
struct sFieldAt {
    const char *field;
    int offset;
};

// A record of the base part with distinct values, noting where each field
// starts.
cRecordBytes BaseRecord(std::vector<sFieldAt> *where, float scale, int8_t supports, int8_t obstacle,
                        int32_t radius, int32_t radius2, int32_t anim0, int8_t current) {
    cRecordBytes r;
    // Called before a field is written, so it notes where the field starts; without a list it does
    // nothing.
    auto at = [&](const char *f) {
        if (where) {
            where->push_back({f, r.Offset()});
        }
    };
    at("name");
    r.Str("Hut7");
    at("x");
    r.Int(130);
    r.Int(-40);
    at("objectScale");
    r.Float(scale);
    at("isFlipX");
    // Any value but 0 means true here; 5 shows later that the writer turns it into 1.
    r.Int(5);
    at("layer");
    r.Int(12);
    at("bound");
    for (int v : {1, 2, 30, 40}) {
        r.Int(v);
    }
    at("supportsAmount");
    r.Byte(supports);
    at("supports");
    // Three points as x and y pairs: (11, 12), (13, 14) and (15, 16). All three are stored,
    // whatever the amount before them says.
    for (int v : {11, 12, 13, 14, 15, 16}) {
        r.Int(v);
    }
    at("isObstacle");
    r.Byte(obstacle);
    at("isOnWater");
    r.Byte(3);
    at("obstacle");
    // The offset comes first and the size second, so obstacleXS is 20.
    for (int v : {-1, -2, 20, 10}) {
        r.Int(v);
    }
    at("isFogArea");
    r.Byte(1);
    at("fogAreaDelta");
    r.Int(7);
    r.Int(-8);
    at("fogAreaRadius");
    r.Int(radius);
    r.Int(radius2);
    at("parentTag");
    // The parent is stored as the signed hash of its name, not as text.
    r.Int(int32_t(HashString("Barn1")));
    at("childsKey");
    r.Str("big");
    at("level");
    r.Byte(-2);
    at("angle");
    r.Float(0.5f);
    at("animations");
    // Fifteen slots of 12 bytes, a hash and an offset pair, make 180 bytes: from 116 to 296. The
    // offsets (i, -i) differ in each slot, so a mixed-up slot shows.
    for (int i = 0; i < 15; ++i) {
        r.Int(i == 0 ? anim0 : (i == 4 ? int32_t(HashString("walk")) : 0));
        r.Int(i);
        r.Int(-i);
    }
    at("currentAnimation");
    r.Byte(current);
    at("end");
    return r;
}

// Reads a record from memory and returns a copy of the object. The copy has no name, so callers
// can check any field but that one.
Map::cObject ReadRecord(const cRecordBytes &r, bool *failed = nullptr) {
    cBinaryStream s;
    s.OpenMemory(r.bytes.data(), int(r.bytes.size()));
    Map::cObject o;
    o.ReadBin(s);
    // Bytes left over count as a failure as well as a stream error, since a short read would put
    // the following record out of place.
    if (failed) {
        *failed = s.HasFailed() || !s.IsAtEnd();
    }
    return Map::cObject(o);
}

class RecordTest : public LevelTest {};

TEST_F(RecordTest, FieldsSitAtTheirOffsets) {
    std::vector<sFieldAt> where;
    BaseRecord(&where, 2.0f, 3, 1, 90, 60, int32_t(HashString("idle")), 4);
    // name "Hut7" is a length byte, four chars and the zero; then the fixed
    // fields: 286 bytes of them plus the two strings.
    const std::vector<sFieldAt> expected = {{"name", 0},
                                            {"x", 6},
                                            {"objectScale", 14},
                                            {"isFlipX", 18},
                                            {"layer", 22},
                                            {"bound", 26},
                                            {"supportsAmount", 42},
                                            {"supports", 43},
                                            {"isObstacle", 67},
                                            {"isOnWater", 68},
                                            {"obstacle", 69},
                                            {"isFogArea", 85},
                                            {"fogAreaDelta", 86},
                                            {"fogAreaRadius", 94},
                                            {"parentTag", 102},
                                            {"childsKey", 106},
                                            {"level", 111},
                                            {"angle", 112},
                                            {"animations", 116},
                                            {"currentAnimation", 296},
                                            {"end", 297}};
    // Has to stop the test on a mismatch, because the loop indexes both lists by the size of one.
    ASSERT_EQ(where.size(), expected.size());
    for (size_t i = 0; i < where.size(); ++i) {
        EXPECT_STREQ(where[i].field, expected[i].field);
        EXPECT_EQ(where[i].offset, expected[i].offset) << expected[i].field;
    }
}

TEST_F(RecordTest, ReaderAppliesEveryField) {
    bool failed = true;
    // Copies made by the copy constructor drop the name, so read in place.
    const cRecordBytes r = BaseRecord(nullptr, 2.0f, 3, 1, 90, 60, int32_t(HashString("idle")), 4);
    cBinaryStream s;
    s.OpenMemory(r.bytes.data(), int(r.bytes.size()));
    Map::cObject o;
    EXPECT_TRUE(o.ReadBin(s));
    // A true result from ReadBin does not show that the whole record was used, so the end of the
    // stream is checked too.
    failed = s.HasFailed() || !s.IsAtEnd();
    EXPECT_FALSE(failed);
    EXPECT_STREQ(o.name.c_str(), "Hut7");
    EXPECT_EQ(o.nameHash, int32_t(HashString("Hut7")));
    EXPECT_EQ(o.x, 130.0f);
    EXPECT_EQ(o.y, -40.0f);
    EXPECT_EQ(o.objectScale, 2.0f);
    EXPECT_TRUE(o.isFlipX);
    EXPECT_EQ(o.layer, 12);
    EXPECT_EQ(o.boundXS, 30);
    EXPECT_EQ(o.supportsAmount, 3);
    // Point 2 is the last of the three pairs, which shows that the points are read in order and
    // without a gap.
    EXPECT_EQ(o.GetSupportPoint(2), (sPoint{15, 16}));
    EXPECT_TRUE(o.IsObstacle());
    EXPECT_TRUE(o.flags & Map::kObjOnWater);
    EXPECT_TRUE(o.flags & Map::kObjFogArea);
    EXPECT_EQ(o.obstacleXS, 20);
    EXPECT_EQ(o.fogAreaDeltaY, -8);
    EXPECT_EQ(o.fogAreaRadius, 90);
    EXPECT_EQ(o.fogAreaRadius2, 60);
    EXPECT_EQ(o.parentTag, int32_t(HashString("Barn1")));
    EXPECT_STREQ(o.childsKey.c_str(), "big");
    EXPECT_EQ(o.level, -2);
    EXPECT_EQ(o.angle, 0.5f);
    EXPECT_EQ(o.players[0].idHash, HashString("idle"));
    EXPECT_EQ(o.players[4].idHash, HashString("walk"));
    EXPECT_EQ(o.players[1].idHash, 0u);
    EXPECT_EQ(o.GetAnimOffset(14), (sPoint{14, -14}));
    EXPECT_EQ(o.currentAnimation, 4);

    // The writer gives back the same bytes.
    qvtest::WriteFile("record.bin", "");
    cBinaryStream w;
    ASSERT_TRUE(w.OpenWrite("record.bin"));
    // Comparing the written bytes covers the whole record at once, including fields that have no
    // check above.
    o.WriteBin(w);
    w.Close();
    std::string written;
    ASSERT_TRUE(qvtest::ReadFile("record.bin", &written));
    // isFlipX 5, isOnWater 3 and the stored "null" hash are normalised.
    cRecordBytes expected = BaseRecord(nullptr, 2.0f, 3, 1, 90, 60, int32_t(HashString("idle")), 4);
    // Offsets 18 and 68 are isFlipX and isOnWater. The 5 is stored as 05 00 00 00, so changing its
    // first byte makes the whole number 1.
    expected.bytes[18] = 1;
    expected.bytes[68] = 1;
    EXPECT_EQ(written, expected.bytes);
}

// The fix-ups of the reader, one row per rule.
struct sFixUp {
    // Doubles as the trace text, so a failed check names its rule.
    const char *what;
    float scale;
    int8_t supports;
    int8_t obstacle;
    int32_t radius;
    int32_t radius2;
    int32_t anim0;
    int8_t current;
};

TEST_F(RecordTest, ReaderFixUps) {
    const int32_t idle = int32_t(HashString("idle"));
    const int32_t null = int32_t(HashString("null"));
    // Each row departs from ordinary values in one field, so a failure points to a single rule.
    const sFixUp rows[] = {
        {"scale 0 reads as 1", 0.0f, 3, 1, 90, 60, idle, 0},
        {"supports 0 reads as 1", 1.0f, 0, 1, 90, 60, idle, 0},
        {"radius2 0 is the radius", 1.0f, 1, 1, 90, 0, idle, 0},
        {"obstacle byte 2 is false", 1.0f, 1, 2, 90, 60, idle, 0},
        {"radius 65537 keeps its low bits", 1.0f, 1, 1, 65537, 60, idle, 0},
        {"the hash of null leaves the slot", 1.0f, 1, 1, 90, 60, null, 0},
        {"an unknown hash leaves the slot", 1.0f, 1, 1, 90, 60, 12345, 0},
        {"a negative current slot", 1.0f, 1, 1, 90, 60, idle, -1},
    };
    for (const sFixUp &row : rows) {
        SCOPED_TRACE(row.what);
        const Map::cObject o =
            ReadRecord(BaseRecord(nullptr, row.scale, row.supports, row.obstacle, row.radius,
                                  row.radius2, row.anim0, row.current));
        EXPECT_EQ(o.objectScale, row.scale == 0.0f ? 1.0f : row.scale);
        EXPECT_EQ(o.supportsAmount, row.supports == 0 ? 1 : row.supports);
        // Just the lowest bit counts for the obstacle byte: 2 is false, though it is not 0.
        EXPECT_EQ(o.IsObstacle(), (row.obstacle & 1) != 0);
        // The radius is kept in 16 bits, so 65537, which is 65536 + 1, becomes 1.
        EXPECT_EQ(o.fogAreaRadius, uint16_t(row.radius));
        // A second radius of 0 takes the value of the first, after that one has been cut to 16
        // bits.
        EXPECT_EQ(o.fogAreaRadius2, row.radius2 == 0 ? uint16_t(row.radius) : row.radius2);
        // A hash that is not in the animation table is not kept; the slot stays empty just as for
        // "null".
        EXPECT_EQ(o.players[0].idHash, row.anim0 == idle ? uint32_t(idle) : 0u);
    }
}

TEST_F(RecordTest, OutOfRangeSlotsUseTheSharedDefault) {
    Map::cObject o;
    o.SetAnimation(-1, false);
    // Slots run from 0 to 14, so writing to 20 must leave all fifteen untouched instead of running
    // past the array.
    o.SetAnimPlayer(20, *Core::cAnimationManager::Instance().Get("walk"));
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(o.players[i].idHash, 0u);
    }
    EXPECT_EQ(o.GetAnimPlayer(-1).idHash, o.GetAnimPlayer(99).idHash);
    o.SetSupportPoint(3, sPoint{5, 6});
    // Points run from 0 to 2. Index 3 and index -2 both lead to the one shared default, so what
    // was written through the first is read through the second.
    EXPECT_EQ(o.GetSupportPoint(-2), (sPoint{5, 6}));
    EXPECT_EQ(o.GetSupportPoint(0), (sPoint{0, 0}));
    // The shared default outlives this object, so it is set back to zero for the tests that
    // follow.
    o.SetSupportPoint(7, sPoint{0, 0});
}

TEST_F(RecordTest, IniKeysAndTheirRules) {
    leveltest::WriteIni("map.ini", "[Hut]\n"
                                   "x=15\ny=25\nobjectScale=0\nsupportsAmount=0\n"
                                   "isObstacle=3\nfogAreaRadius=40\nparentTagStr=Barn1\n"
                                   "anim0=NULL\nanim1=walk\nanim2=nosuch\n"
                                   "animDelta1x=4\nanimDelta1y=-6\ncurrentAnimation=1\n"
                                   "[Named]\nparentTag=77\nparentTagStr=Barn1\n");
    Map::cObject o;
    EXPECT_TRUE(o.ReadIni("map.ini", "Hut"));
    // The name is not a key of its own: the section's name becomes the object's name.
    EXPECT_STREQ(o.name.c_str(), "Hut");
    EXPECT_EQ(o.x, 15.0f);
    EXPECT_EQ(o.objectScale, 1.0f);
    EXPECT_EQ(o.supportsAmount, 1);
    // The ini form follows the same rule as the record: 3 has its lowest bit set and so is true.
    EXPECT_TRUE(o.IsObstacle());
    // The key for the second radius is absent, so it takes the first radius, 40.
    EXPECT_EQ(o.fogAreaRadius2, 40);
    EXPECT_EQ(o.parentTag, int32_t(HashString("Barn1")));
    // "NULL" in capitals empties the slot too, and so does the unknown name "nosuch" in slot 2;
    // neither makes the read fail.
    EXPECT_EQ(o.players[0].idHash, 0u);
    EXPECT_EQ(o.players[1].idHash, HashString("walk"));
    EXPECT_EQ(o.players[2].idHash, 0u);
    EXPECT_EQ(o.GetAnimOffset(1), (sPoint{4, -6}));
    EXPECT_EQ(o.currentAnimation, 1);

    Map::cObject named;
    EXPECT_TRUE(named.ReadIni("map.ini", "Named"));
    // With both keys present the number wins, and the hash of the name is not used.
    EXPECT_EQ(named.parentTag, 77);
    Map::cObject none;
    // An empty file name or section name is refused outright instead of giving an object with
    // default values.
    EXPECT_FALSE(none.ReadIni("", "Hut"));
    EXPECT_FALSE(none.ReadIni("map.ini", ""));
}

// The ini form holds the support count to the binary record's byte, so a
// huge count cannot make a copy of the points run for hours.
TEST_F(RecordTest, IniSupportCountIsHeldToTheRecordByte) {
    leveltest::WriteIni("map.ini", "[Big]\nsupportsAmount=2000000000\n"
                                   "[Low]\nsupportsAmount=-2147483648\n");
    Map::cObject big;
    ASSERT_TRUE(big.ReadIni("map.ini", "Big"));
    // The value is clamped, not cut to its low byte: 2000000000 is 0x77359400, whose low byte
    // would give 0.
    EXPECT_EQ(big.supportsAmount, 127);
    Map::cObject low;
    ASSERT_TRUE(low.ReadIni("map.ini", "Low"));
    // Here too the low byte of the number is 0, so -128 shows that the lower limit was applied.
    EXPECT_EQ(low.supportsAmount, -128);
    const std::string log = leveltest::ErrorLogText();
    // The message gives the value as it stands in the file, not the clamped one, so that the
    // faulty key can be found.
    EXPECT_NE(log.find("\"map.ini\" [Big] \"supportsAmount\" = 2000000000 is outside -128..127"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("[Low] \"supportsAmount\" = -2147483648"), std::string::npos) << log;
}

TEST_F(RecordTest, IniWriterMirrorsTheReader) {
    leveltest::WriteIni("src.ini", "[Hut]\nx=-15\ny=25\nlayer=3\nobjectScale=1.3\nisFlipX=1\n"
                                   "boundX=1\nboundY=2\nboundXS=3\nboundYS=4\nsupportsAmount=2\n"
                                   "support1X=9\nisOnWater=1\nobstacleXS=8\nisFogArea=1\n"
                                   "fogAreaRadius=50\nfogAreaRadius2=70\nparentTagStr=Barn1\n"
                                   "childsKey=small\nlevel=-4\nangle=-0.1\nanim3=spin\n"
                                   "animDelta3y=5\ncurrentAnimation=3\n");
    Map::cObject a;
    ASSERT_TRUE(a.ReadIni("src.ini", "Hut"));
    // Starts out.ini as an empty ini for WriteIni to fill, so that nothing left from elsewhere can
    // answer for a key that was not written.
    iniLoadFromMemory("out.ini", "", 0);
    a.WriteIni("out.ini", "Hut");
    Map::cObject b;
    ASSERT_TRUE(b.ReadIni("out.ini", "Hut"));
    qvtest::WriteFile("a.bin", "");
    qvtest::WriteFile("b.bin", "");
    cBinaryStream sa;
    cBinaryStream sb;
    ASSERT_TRUE(sa.OpenWrite("a.bin"));
    ASSERT_TRUE(sb.OpenWrite("b.bin"));
    // Both objects go through the binary writer, which turns the comparison of all common fields
    // into a comparison of two strings.
    a.WriteBin(sa);
    b.WriteBin(sb);
    sa.Close();
    sb.Close();
    std::string ba;
    std::string bb;
    qvtest::ReadFile("a.bin", &ba);
    qvtest::ReadFile("b.bin", &bb);
    EXPECT_EQ(ba, bb);
    // Equal bytes alone would also result if the reader dropped a key both times, so a few values
    // are checked against the source. -0.1 and 1.3 have no exact binary form and test the digits
    // written.
    EXPECT_EQ(b.angle, -0.1f);
    EXPECT_EQ(b.objectScale, 1.3f);
    EXPECT_EQ(b.players[3].idHash, HashString("spin"));
}

} // namespace
