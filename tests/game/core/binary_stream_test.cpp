/*
 * Checks the binary stream byte by byte, and the list of section names read from ini files. Values
 * are written to a file, compared with the exact bytes expected and read back in the same order.
 * Writing over an existing file goes through a replacement that takes effect only on commit, and
 * tests spoil it in several ways. Reads past the end give zero or empty values and set a failure
 * flag that lasts until the stream is closed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/data/ini_file.h"
#include "engine/platform/fs/atomic_file.h"
#include "game/core/binary_stream.h"
#include "tests/support/test_support.h"

namespace {

// Each value is cut to one byte, so 200 or 0xFF can be given directly. Zero bytes are kept, which
// a string built from a plain literal would lose.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) {
        s.push_back(char(v));
    }
    return s;
}

TEST(BinaryStream, WrittenRecordReadsBack) {
    {
        cBinaryStream out;
        ASSERT_TRUE(out.OpenWrite("record.bin"));
        EXPECT_TRUE(out.WriteInt(-123456));
        EXPECT_TRUE(out.WriteFloat(1.5f));
        EXPECT_TRUE(out.WriteByte(200));
        EXPECT_TRUE(out.WriteIntPair(sPoint{-7, 768}));
        EXPECT_TRUE(out.WriteColor(sColor(0xFF102030u)));
        EXPECT_TRUE(out.WriteString("abc"));
        EXPECT_TRUE(out.WriteString(""));
        EXPECT_TRUE(out.WriteString(std::string(127, 'n').c_str()));
        // A null string is refused and adds no byte, as the exact file size checked below
        // confirms.
        EXPECT_FALSE(out.WriteString(nullptr));
    }
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile("record.bin", &bytes));
    // Stored forms: little-endian, colour as R, G, B, A, strings with a length
    // byte and a 0 byte only after characters.
    const std::string head =
        Bytes({0xC0, 0x1D, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F, 200, 0xF9, 0xFF, 0xFF, 0xFF, 0x00,
               0x03, 0x00, 0x00, 0x10, 0x20, 0x30, 0xFF, 3,    'a', 'b',  'c',  0,    0,    127});
    // The head is 28 bytes and ends with the length byte 127 of the last string. Its 127
    // characters and closing 0 byte follow, 156 bytes in all.
    ASSERT_EQ(bytes.size(), head.size() + 127 + 1);
    EXPECT_EQ(bytes.substr(0, head.size()), head);

    cBinaryStream in;
    ASSERT_TRUE(in.OpenRead("record.bin"));
    EXPECT_EQ(in.GetSize(), int(bytes.size()));
    EXPECT_EQ(in.ReadInt(), -123456);
    EXPECT_EQ(in.ReadFloat(), 1.5f);
    // Bytes are read as signed values, so the 200 written comes back as -56.
    EXPECT_EQ(in.ReadByte(), int8_t(200));
    sPoint p = in.ReadIntPair();
    EXPECT_EQ(p.x, -7);
    EXPECT_EQ(p.y, 768);
    EXPECT_EQ(in.ReadColor().argb, 0xFF102030u);
    EXPECT_STREQ(in.ReadString(), "abc");
    int before = in.GetPos();
    EXPECT_STREQ(in.ReadString(), "");
    // An empty string is a length byte of 0 with no closing 0 byte, so reading it moves on by one.
    EXPECT_EQ(in.GetPos(), before + 1);
    EXPECT_EQ(std::string(in.ReadString()), std::string(127, 'n'));
    // Reading exactly up to the end is not a failure; the flag is set only by a read that needs
    // more than is left.
    EXPECT_TRUE(in.IsAtEnd());
    EXPECT_FALSE(in.HasFailed());
}

// The length byte is signed, so 127 characters is the longest string; 128 would read back as a
// negative length. The refusal comes before the length byte is written, and the stream can still
// be used afterwards.
TEST(BinaryStream, TooLongStringIsRefusedAndNothingWritten) {
    cBinaryStream out;
    ASSERT_TRUE(out.OpenWrite("long.bin"));
    EXPECT_FALSE(out.WriteString(std::string(128, 'x').c_str()));
    EXPECT_TRUE(out.WriteInt(1));
    out.Close();
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile("long.bin", &bytes));
    EXPECT_EQ(bytes, Bytes({1, 0, 0, 0}));
    // Without a file the writers do nothing.
    EXPECT_FALSE(out.WriteInt(1));
    EXPECT_FALSE(out.WriteString("a"));
}

// A replacement takes the place of the old file only when every write went
// out: a refused string, a failed write (a full disk), or a close before the
// commit keep the old bytes, and no temporary file stays behind.
TEST(BinaryStream, ReplacementIsWholeOrNotAtAll) {
    std::filesystem::create_directory("replace");
    const std::string path = "replace/map.bin";
    ASSERT_TRUE(qvtest::WriteFile(path, "old"));
    // spoil runs between two writes that are fine in themselves. commit tells whether the case
    // then tries to commit or just closes the stream.
    struct sCase {
        const char *what;
        void (*spoil)(cBinaryStream &);
        bool commit;
    };
    const sCase cases[] = {
        {"a refused string", [](cBinaryStream &s) { s.WriteString(std::string(128, 'x').c_str()); },
         true},
        {"a failed write", [](cBinaryStream &) { fsInjectFailure(kFsStepWrite, 0); }, true},
        {"a close before the commit", [](cBinaryStream &) {}, false},
    };
    for (const sCase &c : cases) {
        cBinaryStream out;
        ASSERT_TRUE(out.OpenReplace(path.c_str())) << c.what;
        out.WriteInt(7);
        c.spoil(out);
        // An earlier failure is not forgotten when a later write follows: the commit still has to
        // be refused.
        out.WriteInt(8);
        if (c.commit) {
            EXPECT_FALSE(out.CommitReplace()) << c.what;
        } else {
            out.Close();
        }
        // Cleared before any other file is touched, so that an injected failure cannot reach the
        // checks below or the next case.
        fsClearInjectedFailures();
        std::string bytes;
        ASSERT_TRUE(qvtest::ReadFile(path, &bytes));
        EXPECT_EQ(bytes, "old") << c.what;
        // The directory was made for this test and should hold map.bin alone, so a second entry
        // can only be a leftover.
        int entries = 0;
        for (const auto &e : std::filesystem::directory_iterator("replace")) {
            (void)e;
            ++entries;
        }
        EXPECT_EQ(entries, 1) << c.what << ": a temporary file was left";
    }
    cBinaryStream out;
    ASSERT_TRUE(out.OpenReplace(path.c_str()));
    EXPECT_TRUE(out.WriteInt(1));
    EXPECT_TRUE(out.CommitReplace());
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile(path, &bytes));
    EXPECT_EQ(bytes, Bytes({1, 0, 0, 0}));
    EXPECT_FALSE(out.CommitReplace()); // nothing open any more
}

// A read that runs short gives 0 or an empty string, moves the position to the end and sets the
// flag. No part of a value is returned.
TEST(BinaryStream, ShortDataFailsCleanlyAndStaysFailed) {
    struct sCase {
        const char *what;
        std::string data;
        int (*read)(cBinaryStream &);
        int expected;
    };
    // In the pair case x is complete with its 4 bytes, but only 2 are left for y, so y is 0. The
    // string 3, a, b, c has all its characters and still reads as empty, because its closing 0
    // byte is missing.
    const sCase cases[] = {
        {"int from 3 bytes", Bytes({1, 2, 3}), [](cBinaryStream &s) { return int(s.ReadInt()); },
         0},
        {"float from 2 bytes", Bytes({0, 0}), [](cBinaryStream &s) { return int(s.ReadFloat()); },
         0},
        {"byte from nothing", "", [](cBinaryStream &s) { return int(s.ReadByte()); }, 0},
        {"pair from 6 bytes", Bytes({5, 0, 0, 0, 1, 0}),
         [](cBinaryStream &s) { return s.ReadIntPair().y; }, 0},
        {"colour from 3 bytes", Bytes({1, 2, 3}),
         [](cBinaryStream &s) { return int(s.ReadColor().argb); }, 0},
        {"string cut before its 0 byte", Bytes({3, 'a', 'b', 'c'}),
         [](cBinaryStream &s) { return int(std::string(s.ReadString()).size()); }, 0},
        {"string longer than the data", Bytes({100, 'a'}),
         [](cBinaryStream &s) { return int(std::string(s.ReadString()).size()); }, 0},
    };
    for (const sCase &c : cases) {
        cBinaryStream s;
        ASSERT_TRUE(s.OpenMemory(c.data.data(), int(c.data.size()))) << c.what;
        EXPECT_EQ(c.read(s), c.expected) << c.what;
        EXPECT_TRUE(s.HasFailed()) << c.what;
        EXPECT_EQ(s.GetPos(), s.GetSize()) << c.what;
        // Later reads stay at the end and keep the flag.
        EXPECT_EQ(s.ReadInt(), 0) << c.what;
        EXPECT_TRUE(s.HasFailed()) << c.what;
        // Closing clears the flag, so one stream object can be used again for other data.
        s.Close();
        EXPECT_FALSE(s.HasFailed()) << c.what;
    }
}

TEST(BinaryStream, NegativeLengthReadsEmptyAndConsumesOneByte) {
    // 0x80 is -128 as a signed length. Only that byte is consumed, so the next read starts at the
    // 2 and finds "hi".
    const std::string data = Bytes({0x80, 2, 'h', 'i', 0});
    cBinaryStream s;
    ASSERT_TRUE(s.OpenMemory(data.data(), int(data.size())));
    EXPECT_STREQ(s.ReadString(), "");
    EXPECT_EQ(s.GetPos(), 1);
    EXPECT_STREQ(s.ReadString(), "hi");
    EXPECT_FALSE(s.HasFailed());
}

TEST(BinaryStream, OpenReadResults) {
    cBinaryStream s;
    EXPECT_FALSE(s.OpenRead(""));
    EXPECT_FALSE(s.OpenRead(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(s.OpenRead("missing.bin"));
    ASSERT_TRUE(qvtest::WriteFile("empty.bin", ""));
    // An empty file opens like any other, and the failure shows only at the first read.
    EXPECT_TRUE(s.OpenRead("empty.bin"));
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.ReadInt(), 0);
    EXPECT_TRUE(s.HasFailed());
}

TEST(IniSectionList, OwnSectionsThenIncludedFilesInKeyOrder) {
    // Include keys are followed from 0 upwards and end at the first gap: key 1 is missing, so
    // 2=c.ini is not reached. The Include section inside b.ini is listed by name but not followed,
    // so C1 does not appear by that way either.
    ASSERT_TRUE(qvtest::WriteFile("a.ini", "[One]\nk=1\n[Include]\n0=b.ini\n2=c.ini\n[Two]\n"));
    ASSERT_TRUE(qvtest::WriteFile("b.ini", "[B1]\n[B2]\n[Include]\n0=c.ini\n"));
    ASSERT_TRUE(qvtest::WriteFile("c.ini", "[C1]\n"));
    cIniSectionList list;
    list.Load("a.ini");
    ASSERT_EQ(list.GetCount(), 6);
    const char *expected[] = {"One", "Include", "Two", "B1", "B2", "Include"};
    for (int i = 0; i < 6; i++) {
        EXPECT_STREQ(list.GetName(i), expected[i]) << i;
    }
    EXPECT_EQ(list.GetName(6), nullptr);
    EXPECT_EQ(list.GetName(-1), nullptr);
    // A file that cannot be read empties the list instead of leaving the names of the previous
    // load.
    list.Load("missing.ini");
    EXPECT_EQ(list.GetCount(), 0);
    list.Load("");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(IniSectionList, KeepsEveryNameOfALargeFile) {
    // More than 10,000 bytes of names.
    std::string text;
    // 1500 names of at least 15 characters come to more than 22,000 bytes.
    for (int i = 0; i < 1500; i++) {
        text += "[Object_number_" + std::to_string(i) + "]\nx=1\n";
    }
    ASSERT_TRUE(qvtest::WriteFile("big.ini", text));
    cIniSectionList list;
    list.Load("big.ini");
    ASSERT_EQ(list.GetCount(), 1500);
    EXPECT_STREQ(list.GetName(0), "Object_number_0");
    EXPECT_STREQ(list.GetName(1499), "Object_number_1499");
}

} // namespace
