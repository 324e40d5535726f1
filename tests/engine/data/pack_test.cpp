/*
 * Checks how pack archives are opened, listed, looked up and loaded through the same file calls
 * that read the disk. The tests build the bytes of a pack in memory, write them to a file under a
 * relative path, open it and read entries back by name or index. Open packs are shared state and
 * add up, so a test that opens one anew under the same name calls Forget first. Opening gives 1
 * for a sound pack, 0 when nothing was opened and -1 for a damaged one, whose leading entries stay
 * usable.
 */
#include "engine/data/files.h"
#include "engine/util/memory.h"

#include "tests/engine/data/file_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using qvtest::BuildCompressed;
using qvtest::BuildPack;
using qvtest::FileLayerTest;
using qvtest::PackRecord;
using qvtest::WriteFile;

class Pack : public FileLayerTest {
protected:
    // Writes the pack and opens it; returns filePackOpen's result.
    static int Open(const std::string &bytes, const char *name = "test.pak") {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so only compiles in
        // void functions.
        EXPECT_TRUE(WriteFile(name, bytes));
        return filePackOpen(name);
    }
    // Lists the names in index order, which is the order of the records with repeated and skipped
    // ones left out. The count must bound the loop: past the end filePackGetEntryName gives
    // nullptr, from which no std::string can be built.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < filePackGetEntryCount(); ++i) {
            names.push_back(filePackGetEntryName(i));
        }
        return names;
    }
};

TEST_F(Pack, PadByteOnlyFromVersionTwoWhenTheOffsetIsOdd) {
    // "a.ini" ends with its zero at offset 11: version 2 pads to 12.
    const std::vector<PackRecord> records = {{"a.ini", "AAAA"}, {"bb.ini", "B"}, {"c", "CC"}};
    for (int version : {1, 2}) {
        // Both rounds use the name test.pak, and a pack that is already open is not opened again:
        // without this the second Open would give 0.
        Forget();
        const std::string bytes = BuildPack(version, records);
        // One version byte, four size bytes and the six of "a.ini" with its zero fill offsets 0 to
        // 10. The next offset, 11, is odd, so version 2 puts a pad byte there and the data moves
        // to 12.
        EXPECT_EQ('A', bytes[version == 2 ? 12 : 11]) << "version " << version;
        ASSERT_EQ(1, Open(bytes)) << "version " << version;
        EXPECT_EQ((std::vector<std::string>{"a.ini", "bb.ini", "c"}), Names());
        EXPECT_EQ("AAAA", Load("a.ini")) << "version " << version;
        EXPECT_EQ("B", Load("bb.ini")) << "version " << version;
        EXPECT_EQ("CC", Load("c")) << "version " << version;
    }
    // Read as version 1, a version-2 pack's pad byte becomes data and its
    // last byte the start of a broken record.
    Forget();
    std::string v2 = BuildPack(2, {{"a.ini", "AAAA"}});
    // Byte 0 holds the version. The 16 bytes are otherwise unchanged, but the four data bytes are
    // now taken from 11 to 14, which leaves the one at 15 over.
    v2[0] = 1;
    ASSERT_EQ(-1, Open(v2));
    EXPECT_EQ(std::string("\0AAA", 4), Load("a.ini"));
}

TEST_F(Pack, EntriesAreFoundWithoutCaseAndBeforeTheDisk) {
    ASSERT_EQ(0, mkdir("data", 0755));
    ASSERT_TRUE(WriteFile("data/loose.ini", "from disk"));
    ASSERT_TRUE(WriteFile("data/menu.ini", "from disk"));
    // Two names differ only in case; the second gets no index, so data/empty.ini becomes entry 2.
    ASSERT_EQ(1, Open(BuildPack(2, {{"Data\\Snd\\A.WAV", "wave"},
                                    {"data/menu.ini", "from pack"},
                                    {"DATA/MENU.INI", "second of the name"},
                                    {"data/empty.ini", ""}})));
    // Backslashes are stored as '/'; the first of a name wins.
    EXPECT_EQ((std::vector<std::string>{"Data/Snd/A.WAV", "data/menu.ini", "data/empty.ini"}),
              Names());
    EXPECT_EQ(0, filePackFind("data/snd/a.wav"));
    EXPECT_EQ(0, filePackFind(u"DATA\\SND\\a.wav"));
    EXPECT_EQ(-1, filePackFind("data/snd/b.wav"));
    EXPECT_EQ(-1, filePackFind(""));
    EXPECT_EQ("wave", Load("data\\snd\\a.wav"));
    EXPECT_EQ("from pack", Load("Data/Menu.ini"));
    EXPECT_EQ(1, fileExists("data/snd/a.wav"));
    EXPECT_EQ("from disk", Load("data/loose.ini"));
    // An entry of size 0 counts as missing: the disk decides.
    EXPECT_EQ(0, fileExists("data/empty.ini"));
    EXPECT_EQ("<none>", Load("data/empty.ini"));
    // The entry is still in the pack and still empty; only the new file on disk makes the name
    // exist.
    ASSERT_TRUE(WriteFile("data/empty.ini", "loose"));
    EXPECT_EQ(1, fileExists("data/empty.ini"));
    EXPECT_EQ("loose", Load("data/empty.ini"));
    // fileOpen reads the disk only.
    EXPECT_EQ(nullptr, fileOpen("data/snd/a.wav", kFileRead));
}

TEST_F(Pack, SharedBlocksAreCountedAndFreedByTheLastHolder) {
    ASSERT_EQ(1, Open(BuildPack(2, {{"a.ini", "shared bytes"}})));
    const void *first = nullptr;
    const void *second = nullptr;
    ASSERT_EQ(12, fileLoad("a.ini", &first));
    ASSERT_EQ(12, fileLoad("A.INI", &second));
    // Equal pointers show that the second load hands out the block of the first and adds a holder.
    EXPECT_EQ(first, second);
    EXPECT_EQ(2, filePackGetEntryUseCount(0));
    memFree(const_cast<void *>(first));
    EXPECT_EQ(1, filePackGetEntryUseCount(0));
    // A pointer inside the block (its 0 byte after the data included) counts.
    memFree(const_cast<char *>(static_cast<const char *>(second) + 12));
    EXPECT_EQ(0, filePackGetEntryUseCount(0));

    // Loaded again it is read afresh; many holders do not wrap the count.
    std::vector<const void *> holders;
    // 300 is more than a byte can hold: an 8-bit count would show 44 and reach 0 while holders
    // remain.
    for (int i = 0; i < 300; ++i) {
        const void *block = nullptr;
        ASSERT_EQ(12, fileLoad("a.ini", &block));
        holders.push_back(block);
    }
    EXPECT_EQ(300, filePackGetEntryUseCount(0));
    // fileFree gives back a holder just as memFree does above.
    for (const void *block : holders) {
        fileFree(block);
    }
    EXPECT_EQ(0, filePackGetEntryUseCount(0));

    // Ordinary blocks still go back to the heap while a pack is open.
    void *heap = memAlloc(32);
    memFree(heap);
}

TEST_F(Pack, BlocksLentOutOutliveTheClose) {
    ASSERT_EQ(1, Open(BuildPack(2, {{"a.ini", "still here"}})));
    const void *block = nullptr;
    ASSERT_EQ(10, fileLoad("a.ini", &block));
    filePackClose();
    // Closing drops the entry list, but a block that still has a holder must stay readable until
    // it is freed.
    EXPECT_EQ(0, filePackGetEntryCount());
    EXPECT_EQ("still here", std::string(static_cast<const char *>(block), 10));
    fileFree(block); // the sanitizer build sees a double or a wrong free here
    EXPECT_EQ("<none>", Load("a.ini"));
}

TEST_F(Pack, CompressedEntriesAreUnpackedIntoTheCallersOwnBlock) {
    ASSERT_EQ(1, Open(BuildPack(2, {{"data/level.binz", BuildCompressed("level data")},
                                    {"data/bad.binz", "not a compressed file at all"}})));
    const void *a = nullptr;
    const void *b = nullptr;
    // The result is the unpacked length, the 10 bytes of "level data", not the size stored in the
    // pack.
    ASSERT_EQ(10, fileLoad("data/level.binz", &a));
    ASSERT_EQ(10, fileLoad("data/level.binz", &b));
    EXPECT_NE(a, b);
    EXPECT_EQ(0, filePackGetEntryUseCount(0)); // nothing kept between loads
    fileFree(a);
    fileFree(b);
    // Bytes that do not unpack make the load fail; they are not handed out raw.
    EXPECT_EQ("<none>", Load("data/bad.binz"));
    EXPECT_NE(std::string::npos, Log().find("Cannot unpack compressed file (data/bad.binz)"));
}

TEST_F(Pack, DamagedPacksKeepTheEntriesBeforeTheDamageAndSaySo) {
    // Ends at offset 34: the version byte, then 4 + 10 + 1 pad + 1 for the first record and 4 + 11
    // + 2 for the second. The damage in each case comes after that.
    const std::string good = BuildPack(2, {{"first.ini", "1"}, {"second.ini", "22"}});
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<std::string> kept;
        const char *logged;
    };
    // The tail lets the file go on beyond the 1024 name bytes, so the search stops at its limit
    // and not at the end of the file.
    std::string noZero = good;
    noZero += std::string("\x05\0\0\0", 4) + std::string(1024, 'n') + "tail";
    std::string cutName = good + std::string("\x01\0\0\0", 4) + "no-zero";
    std::string cutSize = good + std::string("\x01\0", 2);
    std::string pastEnd = BuildPack(2, {{"first.ini", "1"}, {"second.ini", "22"}, {"third", "3"}});
    // Cuts off the one data byte of "third": its size and name are whole, but the data would start
    // at 44 in a file of 44 bytes.
    pastEnd.resize(pastEnd.size() - 1);
    // The data starts at 48, and 48 + 0xFFFFFFF0 wraps to 32 in 32 bits, which lies inside the
    // file. The end check must not be misled by such a sum.
    std::string huge =
        BuildPack(2, {{"first.ini", "1"}, {"second.ini", "22"}, {"huge.ini", "x", 0xFFFFFFF0LL}});
    const Case cases[] = {
        {"no zero within 1024 bytes", noZero, {"first.ini", "second.ini"}, "no end of name"},
        {"name cut by the end", cutName, {"first.ini", "second.ini"}, "is cut short"},
        {"size cut by the end", cutSize, {"first.ini", "second.ini"}, "is cut short"},
        {"data past the end", pastEnd, {"first.ini", "second.ini"}, "runs past the end"},
        {"a lying size", huge, {"first.ini", "second.ini"}, "runs past the end"},
    };
    for (const Case &c : cases) {
        Forget();
        EXPECT_EQ(-1, Open(c.bytes)) << c.what;
        EXPECT_EQ(c.kept, Names()) << c.what;
        // This is the last entry before the damage, so it would be the first one lost if reading
        // gave up too early.
        EXPECT_EQ("22", Load("second.ini")) << c.what;
        EXPECT_NE(std::string::npos, Log().find(c.logged)) << c.what << ": " << Log();
        EXPECT_NE(std::string::npos, Log().find("test.pak")) << c.what;
    }
}

TEST_F(Pack, LongNamesAreSkippedAndTheRestIsRead) {
    // 255 bytes is one more than a name may have, 254 just fits. The data of the skipped record
    // must be stepped over too, or the records after it would be misread.
    const std::string longName(255, 'L');
    const std::string longest(254, 'k');
    ASSERT_EQ(1,
              Open(BuildPack(
                  2, {{"a.ini", "a"}, {longName, "skipped"}, {longest, "kept"}, {"b.ini", "b"}})));
    EXPECT_EQ((std::vector<std::string>{"a.ini", longest, "b.ini"}), Names());
    EXPECT_EQ("kept", Load(longest.c_str()));
    EXPECT_EQ("b", Load("b.ini"));
    EXPECT_NE(std::string::npos, Log().find("longer than 254 bytes"));
}

TEST_F(Pack, OpeningRules) {
    EXPECT_EQ(0, filePackOpen(""));
    EXPECT_EQ(0, filePackOpen("missing.pak"));
    ASSERT_EQ(0, mkdir("folder.pak", 0755));
    EXPECT_EQ(0, filePackOpen("folder.pak"));
    // An empty file opens and adds nothing.
    EXPECT_EQ(1, Open("", "empty.pak"));
    EXPECT_EQ(0, filePackGetEntryCount());
    // The same pack twice adds nothing more; a second pack adds its entries,
    // the first of a name still winning.
    EXPECT_EQ(1, Open(BuildPack(2, {{"a.ini", "one"}}), "one.pak"));
    EXPECT_EQ(0, filePackOpen("ONE.PAK"));
    // The second a.ini is dropped, so b.ini gets index 1 and index 2 is past the end.
    EXPECT_EQ(1, Open(BuildPack(1, {{"a.ini", "two"}, {"b.ini", "two"}}), "two.pak"));
    EXPECT_EQ((std::vector<std::string>{"a.ini", "b.ini"}), Names());
    EXPECT_EQ("one", Load("a.ini"));
    EXPECT_EQ("two", Load("b.ini"));
    EXPECT_EQ(nullptr, filePackGetEntryName(2));
    EXPECT_EQ(-1, filePackGetEntrySize(-1));
}

TEST_F(Pack, AShortReadOfAnEntryFailsTheLoad) {
    ASSERT_EQ(1, Open(BuildPack(2, {{"a.ini", "aaaa"}, {"b.ini", "bbbbbbbb"}})));
    // The pack shrinks on disk after it was read.
    ASSERT_EQ(0, truncate("test.pak", 20));
    EXPECT_EQ("<none>", Load("b.ini"));
    EXPECT_NE(std::string::npos, Log().find("Cannot read \"b.ini\" from pack archive"));
    // A failed load must leave no holder behind, since nobody has a block to give back.
    EXPECT_EQ(0, filePackGetEntryUseCount(1));
    EXPECT_EQ("aaaa", Load("a.ini"));
}

TEST_F(Pack, OpenFromSettingsReadsThePackKeyOfGameIni) {
    ASSERT_TRUE(WriteFile("content.pak", BuildPack(2, {{"data/x.ini", "x"}})));
    // The file starts with a byte order mark and has CRLF line ends; neither may end up in the
    // section name or the pack path.
    ASSERT_TRUE(WriteFile("game.ini", "\xEF\xBB\xBF[main]\r\nname=T\r\npack=content.pak\r\n"));
    filePackOpenFromSettings();
    EXPECT_EQ(1, filePackGetEntryCount());
    EXPECT_EQ("x", Load("data/x.ini"));

    // The pack of the first half would otherwise still be counted, and the 0 below could not show
    // that an empty value opens nothing.
    Forget();
    ASSERT_TRUE(WriteFile("game.ini", "\xEF\xBB\xBF[main]\r\nname=T\r\npack=\r\n"));
    filePackOpenFromSettings();
    EXPECT_EQ(0, filePackGetEntryCount());
}

} // namespace
