/*
 * Checks the ini cache from raw bytes to saved file: parsing and encodings, lookup, typed reads,
 * writes, saves that fail, links and translated texts. A test writes a file with WriteFile, works
 * on it through the cache, and looks at the entries with Dump or at the disk with ReadFile. The
 * cache belongs to the process and keeps a file after its first use, so bytes changed on disk
 * count only after iniUnloadAll. Unlike the file layer's fixture, this one does not change the
 * current folder, so tests are kept apart by their file names.
 */
#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/platform/fs/atomic_file.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <cstring>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using qvtest::ReadFile;
using qvtest::WriteFile;

// The UTF-8 signature. The saves checked here begin with it, whatever the encoding the file was
// read in; input without it may be read as cp1251.
const std::string kBom = "\xEF\xBB\xBF";

// The entries as the cache holds them: "[name]" and "key=value" lines.
std::string Dump(const char *file) {
    std::string out;
    // The callback captures nothing and reaches the output string through ctx, which iniVisit
    // passes on.
    iniVisit(
        file,
        [](void *ctx, const char *name, const char *value) {
            std::string &s = *static_cast<std::string *>(ctx);
            // A null value marks a section. A key without a value comes as an empty string and so
            // prints as "key=".
            if (value) {
                s += std::string(name) + "=" + value + "\n";
            } else {
                s += "[" + std::string(name) + "]\n";
            }
        },
        &out);
    return out;
}

// Writes the little-endian mark and then each unit low byte first: U+041F becomes 1F 04. Units are
// not checked, which lets the tests build lone surrogates.
std::string Utf16File(const std::u16string &text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

std::string Utf8(const char16_t *w) {
    std::string out;
    if (!w) {
        // Shown as text so that a null result fails a comparison instead of crashing, and cannot
        // be mistaken for an empty string.
        return "(null)";
    }
    char buf[8192];
    strWideToUtf8(w, buf, sizeof(buf));
    return buf;
}

// IniFileTest does not empty the log between tests, so lines of earlier tests may be in it. That
// is why the searches include the name of the file they are about.
std::string ErrLogText() {
    std::string text;
    ReadFile("gerr.log", &text);
    return text;
}

// Names come in the order of readdir, which is no fixed one. Hidden files are included; a folder
// that cannot be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") {
                names.push_back(n);
            }
        }
        closedir(d);
    }
    return names;
}

class IniFileTest : public ::testing::Test {
protected:
    // Runs the same clean-up as TearDown, since an earlier suite in this process may have left
    // files cached or failures armed.
    void SetUp() override {
        iniUnloadAll();
        fsClearInjectedFailures();
        logSetLevel(-1);
    }
    void TearDown() override {
        iniUnloadAll();
        fsClearInjectedFailures();
    }
};

// ---------------------------------------------------------------------------
// Syntax and encodings
// ---------------------------------------------------------------------------

struct ParseCase {
    const char *what;
    std::string bytes;
    // The expected Dump text. Its lines end in "\n" whatever line ends the bytes use.
    std::string dump;
};

TEST_F(IniFileTest, ParsesLinesAsTheEngineDoes) {
    // Mixes the line ends "\r\n", "\n" and a lone "\r", each of which ends a line, with blank
    // lines and a comment that leave no entry.
    const std::string body = "top=1\r\n"
                             "\r\n\n"
                             "  ; a comment\r\n"
                             "[Main]\r\n"
                             "a=1\n"
                             "b = 2\r"
                             "c 3\r\n"
                             "d==4\r\n"
                             "\te\t=\t  x = y ; z \"q\"  \r\n"
                             "empty\r\n"
                             "empty2 =  \r\n"
                             "[Main];x\r\n"
                             "[My Section]\r\n"
                             "[ ]\r\n"
                             "[a]]b\r\n"
                             "[noclose\r\n"
                             "[\r\n"
                             "a=dup\r\n"
                             "A=dup2\r\n";
    // White space or a run of '=' ends a key, so "c 3" gives c=3 and "d==4" gives d=4. A section
    // name ends at its first ']' or at white space; without a ']' it loses its last character. So
    // "[My Section]" is cut to "[My" and becomes "[M]", "[noclose" becomes "[noclos]", and "[ ]"
    // becomes "[]". Duplicate keys and sections all stay as entries.
    const std::string dump = "top=1\n[Main]\na=1\nb=2\nc=3\nd=4\ne=x = y ; z \"q\"\nempty=\n"
                             "empty2=\n[Main]\n[M]\n[]\n[a]\n[noclos]\n[]\na=dup\nA=dup2\n";
    // The same body must give the same entries in three encodings. Bytes that have no signature
    // and are not valid UTF-8 are read as cp1251: CF F0 E8 becomes three Cyrillic letters, and the
    // lone mark FE FF becomes a two-letter key with no value. The no-break space C2 A0 stays
    // inside its key, as it does not separate.
    const std::vector<ParseCase> cases = {
        {"utf8 with signature", kBom + body, dump},
        {"utf8 without signature", body, dump},
        {"utf16", Utf16File(std::u16string(body.begin(), body.end())), dump},
        {"utf8 text", kBom + "[\xD0\x9F]\nk=\xE2\x82\xAC \xF0\x9F\x98\x80\n",
         "[\xD0\x9F]\nk=\xE2\x82\xAC \xF0\x9F\x98\x80\n"},
        {"utf16 text", Utf16File(u"[\u041F]\nk=\u20AC \U0001F600\n"),
         "[\xD0\x9F]\nk=\xE2\x82\xAC \xF0\x9F\x98\x80\n"},
        {"unsigned cp1251", "[\xCF\xF0\xE8]\r\nk=\xC0\xB8\r\n",
         "[\xD0\x9F\xD1\x80\xD0\xB8]\nk=\xD0\x90\xD1\x91\n"},
        {"high bytes are no white space", kBom + "k\xC2\xA0v=1\n", "k\xC2\xA0v=1\n"},
        {"signature only", kBom, ""},
        {"big-endian mark is no signature", "\xFE\xFF", "\xD1\x8E\xD1\x8F=\n"},
        // A section without its ']' loses its last whole character, never
        // half of one (a cut name would be saved as broken UTF-8).
        {"unclosed section ends in a multi-byte character", kBom + "[ab\xD0\x9F\nk=1\n",
         "[ab]\nk=1\n"},
        {"unclosed cp1251 section", "[\xCF\xF0\xE8\r\nk=1\r\n", "[\xD0\x9F\xD1\x80]\nk=1\n"},
        {"unclosed utf16 section ends in a pair", Utf16File(u"[a\U0001F600\nk=1\n"), "[a]\nk=1\n"},
    };
    int n = 0;
    for (const ParseCase &c : cases) {
        // A new name for each case: under a used name the cache would answer with the entries of
        // the case before.
        const std::string name = "parse" + std::to_string(n++) + ".ini";
        ASSERT_TRUE(WriteFile(name, c.bytes));
        EXPECT_EQ(Dump(name.c_str()), c.dump) << c.what;
        EXPECT_EQ(iniIsBroken(name.c_str()), 0) << c.what;
    }
}

TEST_F(IniFileTest, InvalidTextReadsAsReplacementAndKeepsEveryKey) {
    const std::string fffd = "\xEF\xBF\xBD";
    // A signature settles the encoding, so a stray E9 makes the file broken even inside a comment
    // that is dropped. In C3 28 only C3 is replaced, and 28 stays as "(". A sequence cut short,
    // such as E2 82, gives a single U+FFFD. Literals with zero bytes need the s suffix, or they
    // would end at the first zero; "\x1B" stands apart from "2" because a hex escape takes in all
    // hex digits that follow.
    const std::vector<ParseCase> cases = {
        {"code-page byte in a comment after the signature",
         kBom + "; caf\xE9\r\n[s]\r\na=1\r\nb=2\r\n", "[s]\na=1\nb=2\n"},
        {"utf8 bad sequence in a value", kBom + "[s]\na=1\nb=\xC3\x28\n",
         "[s]\na=1\nb=" + fffd + "(\n"},
        {"utf8 cut in a sequence", kBom + "[s]\na=1\nb=\xE2\x82", "[s]\na=1\nb=" + fffd + "\n"},
        {"utf16 odd byte count", Utf16File(u"[s]\na=1\nb=2\n") + "x", "[s]\na=1\nb=2\n"},
        {"utf16 lone high surrogate", Utf16File(u"[s]\na=1\nb=\xD800\n"),
         "[s]\na=1\nb=" + fffd + "\n"},
        {"utf16 lone low surrogate", Utf16File(u"[s]\na=1\nb=\xDC00x\n"),
         "[s]\na=1\nb=" + fffd + "x\n"},
        {"utf16 high surrogate at the end", Utf16File(u"[s]\na=1\nb=2\xD83D"),
         "[s]\na=1\nb=2" + fffd + "\n"},
        // A zero byte ends its line, never the file; other control characters
        // read as U+FFFD, in every encoding.
        {"zero byte in a value", kBom + "[s]\na=1\nb=2\0c=3\nd=4\n"s, "[s]\na=1\nb=2\nc=3\nd=4\n"},
        {"zero bytes in a key name", kBom + "[s]\na=1\nke\0\0y=5\nb=2\n"s,
         "[s]\na=1\nke=\ny=5\nb=2\n"},
        {"zero byte without a signature", "[s]\na=1\0b=2\n"s, "[s]\na=1\nb=2\n"},
        {"zero byte in code-page text", "[s]\na=1\0b=\xC0\n"s, "[s]\na=1\nb=\xD0\x90\n"},
        {"utf16 zero unit", Utf16File(u"[s]\na=1\0b=2\n"s), "[s]\na=1\nb=2\n"},
        {"control characters", kBom + "[s]\na=1\x01\nb=\x1B" + "2\n",
         "[s]\na=1" + fffd + "\nb=" + fffd + "2\n"},
    };
    int n = 0;
    for (const ParseCase &c : cases) {
        const std::string name = "badtext" + std::to_string(n++) + ".ini";
        ASSERT_TRUE(WriteFile(name, c.bytes));
        EXPECT_EQ(Dump(name.c_str()), c.dump) << c.what;
        // Broken does not mean unusable: the file is flagged, yet its keys can be read, as the
        // next check shows.
        EXPECT_EQ(iniIsBroken(name.c_str()), 1) << c.what;
        EXPECT_EQ(iniGetInt(name.c_str(), "s", "a", -3), 1) << c.what;
        // The file is named in the error log once, however many bad sequences.
        const std::string log = ErrLogText();
        // The second search starts one past the first hit, so it finds something only if the line
        // was logged twice.
        const size_t first = log.find("Ini file (" + name + ") holds");
        EXPECT_NE(first, std::string::npos) << c.what << log;
        EXPECT_EQ(log.find("Ini file (" + name + ") holds", first + 1), std::string::npos)
            << c.what;

        // The next save writes the new key and keeps every old one; the bytes
        // that were not text are kept whole beside the file, once.
        EXPECT_EQ(iniSetInt(name.c_str(), "s", "k", 9, 1), 1) << c.what;
        std::string saved, kept;
        ASSERT_TRUE(ReadFile(name, &saved));
        EXPECT_NE(saved.find("a=1"), std::string::npos) << c.what;
        EXPECT_NE(saved.find("b="), std::string::npos) << c.what;
        EXPECT_NE(saved.find("k=9\r\n"), std::string::npos) << c.what;
        ASSERT_TRUE(ReadFile(name + ".broken", &kept)) << c.what;
        // The kept copy holds the original bytes, not the text with its replacements, so nothing
        // is lost by the save.
        EXPECT_EQ(kept, c.bytes) << c.what;
        EXPECT_NE(ErrLogText().find("kept as (" + name + ".broken)"), std::string::npos) << c.what;
        // The first save left a clean file on disk, so the second has nothing to keep and makes no
        // ".broken.1".
        EXPECT_EQ(iniSetInt(name.c_str(), "s", "k", 10, 1), 1) << c.what;
        EXPECT_FALSE(ReadFile(name + ".broken.1", &kept)) << c.what;
        // What the save wrote reads cleanly.
        iniUnloadAll();
        EXPECT_EQ(iniGetInt(name.c_str(), "s", "k", 0), 10) << c.what;
        EXPECT_EQ(iniIsBroken(name.c_str()), 0) << c.what;
    }
    // Two bad sequences in one file: still one line.
    ASSERT_TRUE(WriteFile("twice.ini", kBom + "a=\xFF\nb=\xFE\n"));
    EXPECT_EQ(Dump("twice.ini"), "a=" + fffd + "\nb=" + fffd + "\n");
    const std::string log = ErrLogText();
    // The inner search finds the first line about the file and the outer one looks for another
    // after it.
    EXPECT_EQ(log.find("(twice.ini) holds", log.find("(twice.ini) holds") + 1), std::string::npos);
}

TEST_F(IniFileTest, UnreadableFileIsMovedAsideOnSave) {
    // A compressed file that does not unpack exists but cannot be read.
    ASSERT_TRUE(WriteFile("damaged.iniz", std::string("0123456789abcdefNOT ZLIB", 24)));
    // The final 'z' makes the loader unpack the file. After the 16 header bytes come 8 that are no
    // zlib stream, so nothing can be read.
    EXPECT_EQ(Dump("damaged.iniz"), "");
    EXPECT_EQ(iniIsBroken("damaged.iniz"), 1);
    EXPECT_NE(ErrLogText().find("Ini file (damaged.iniz) exists but cannot be read"),
              std::string::npos);
    // The last argument 1 saves at once; with 0 the change stays in memory until a save.
    EXPECT_EQ(iniSetInt("damaged.iniz", "s", "k", 1, 1), 1);
    std::string kept;
    ASSERT_TRUE(ReadFile("damaged.iniz.broken", &kept));
    EXPECT_EQ(kept, std::string("0123456789abcdefNOT ZLIB", 24));
    // A missing file is no broken file.
    EXPECT_EQ(Dump("never.ini"), "");
    EXPECT_EQ(iniIsBroken("never.ini"), 0);
    // Nor is a plain file that may not be read replaced as if it were missing
    // (the superuser reads it all the same).
    if (geteuid() != 0) {
        ASSERT_TRUE(WriteFile("locked.ini", kBom + "[s]\nk=1\n"));
        ASSERT_EQ(chmod("locked.ini", 0), 0);
        EXPECT_EQ(Dump("locked.ini"), "");
        // Tells "cannot be read" from "not there": both dump as nothing, but only this one must be
        // kept before a save.
        EXPECT_EQ(iniIsBroken("locked.ini"), 1);
        EXPECT_EQ(iniSetInt("locked.ini", "s", "k", 2, 1), 1);
        struct stat st;
        // The file moved aside still has no read permission, so its size is checked in place of
        // its text: 3 bytes of signature, 4 of "[s]\n" and 4 of "k=1\n" make 11.
        ASSERT_EQ(stat("locked.ini.broken", &st), 0);
        EXPECT_EQ(st.st_size, 11); // the old bytes, moved whole
    }
}

// Every file that did not read cleanly gets a copy of its own, whether it is
// moved aside (unreadable) or copied (junk read as far as it goes): a later
// copy never replaces an earlier one, nor a file that answers to the name in
// another letter case.
TEST_F(IniFileTest, EveryBrokenFileIsKeptUnderANewName) {
    struct Case {
        const char *file;
        // The contents the file has in turn; each is broken in its own way and must end up in a
        // copy of its own.
        std::vector<std::string> olds;
    };
    // The first file does not unpack and is moved aside. The second can be read in part and is
    // copied before the save replaces it.
    const std::vector<Case> cases = {
        {"keep.iniz",
         {"0123456789abcdefNOT ZLIB", "0123456789abcdefSTILL NOT", "0123456789abcdef?"}},
        {"keep.ini", {"\x01\x02junk\0\0\x7F\x80\x81\xFE"s, "\x03more junk\0"s, "[s]\na=\x04\n"}},
    };
    for (const Case &c : cases) {
        const std::string taken = std::string(c.file) + ".BROKEN.2";
        ASSERT_TRUE(WriteFile(taken, "someone else's"));
        // The copies are numbered from the plain ".broken" on. Number 2 is passed over because
        // ".BROKEN.2" counts as the same name, so the third copy gets 3.
        const std::vector<std::string> copies = {std::string(c.file) + ".broken",
                                                 std::string(c.file) + ".broken.1",
                                                 std::string(c.file) + ".broken.3"};
        for (size_t i = 0; i < c.olds.size(); ++i) {
            // Without this the cache would keep the entries of the last round and never see the
            // new bytes.
            iniUnloadAll();
            ASSERT_TRUE(WriteFile(c.file, c.olds[i]));
            // Called only to load the file.
            Dump(c.file);
            EXPECT_EQ(iniIsBroken(c.file), 1) << c.file << " " << i;
            EXPECT_EQ(iniSetInt(c.file, "s", "k", int(i), 1), 1) << c.file << " " << i;
            EXPECT_NE(ErrLogText().find("(" + copies[i] + ")"), std::string::npos)
                << c.file << " " << i;
        }
        // Compared after all rounds, so that a later copy written over an earlier one would be
        // caught.
        for (size_t i = 0; i < c.olds.size(); ++i) {
            std::string kept;
            ASSERT_TRUE(ReadFile(copies[i], &kept)) << copies[i];
            EXPECT_EQ(kept, c.olds[i]) << copies[i];
        }
        std::string other;
        ASSERT_TRUE(ReadFile(taken, &other));
        EXPECT_EQ(other, "someone else's");
    }
    // The junk file was replaced by a clean one holding the last save.
    iniUnloadAll();
    // The rounds saved k as 0, 1 and 2; only the last save is in the file.
    EXPECT_EQ(iniGetInt("keep.ini", "s", "k", -1), 2);
    EXPECT_EQ(iniIsBroken("keep.ini"), 0);
}

TEST_F(IniFileTest, MissingFileCachesEmptyAndSaveCreatesIt) {
    // Reading a missing file gives the defaults and leaves an empty file in the cache, to which
    // the set below adds its section and key.
    EXPECT_EQ(iniGetInt("missing.ini", "s", "k", 7), 7);
    EXPECT_STREQ(iniGetString("missing.ini", "s", "k", "def"), "def");
    EXPECT_EQ(iniSetString("missing.ini", "s", "k", "v", 1), 1);
    std::string saved;
    ASSERT_TRUE(ReadFile("missing.ini", &saved));
    EXPECT_EQ(saved, kBom + "[s]\r\nk=v\r\n");
}

// ---------------------------------------------------------------------------
// Lookup and typed reads
// ---------------------------------------------------------------------------

TEST_F(IniFileTest, FirstSectionAndFirstKeyWin) {
    ASSERT_TRUE(WriteFile("find.ini", kBom + "x=0\nlone=1\n[Main]\nx=5\nx=6\n[Other]\nx=7\n"
                                             "[Main]\ny=1\n"));
    // x stands twice in the first [Main]; the first one, 5, is taken.
    EXPECT_EQ(iniGetInt("find.ini", "Main", "x", -1), 5);
    EXPECT_EQ(iniGetInt("find.ini", "main", "X", -1), 5);
    // y exists only in the second [Main]. The search ends with the first section of that name, so
    // the default comes back.
    EXPECT_EQ(iniGetInt("find.ini", "Main", "y", -1), -1);
    EXPECT_EQ(iniGetInt("find.ini", "Other", "x", -1), 7);
    // A null section searches the whole file from the top and ignores sections: x=0 comes first,
    // and y is found in the second [Main].
    EXPECT_EQ(iniGetInt("find.ini", nullptr, "x", -1), 0);
    EXPECT_EQ(iniGetInt("find.ini", nullptr, "y", -1), 1);
    // An empty section name means the keys above the first section. It finds "lone" but not y, so
    // it is not the same as null.
    EXPECT_EQ(iniGetInt("find.ini", "", "lone", -1), 1);
    EXPECT_EQ(iniGetInt("find.ini", "", "y", -1), -1);
    EXPECT_EQ(iniGetInt("find.ini", "Main", nullptr, -1), -1);
    EXPECT_EQ(iniGetInt("find.ini", "Nope", "x", -1), -1);
    // The cache knows the file under any case of its name, narrow or wide.
    EXPECT_EQ(iniGetInt("FIND.INI", "Main", "x", -1), 5);
    EXPECT_EQ(iniGetInt(u"Find.ini", "Main", "x", -1), 5);
    // Set under a wide name without a save and read under a narrow one: both must reach the same
    // cache entry.
    iniSetInt(u"find.ini", "Main", "x", 8, 0);
    EXPECT_EQ(iniGetInt("find.ini", "Main", "x", -1), 8);
}

TEST_F(IniFileTest, TypedReads) {
    ASSERT_TRUE(WriteFile("typed.ini", kBom + "[s]\n"
                                              "q=\"Hello\"\n"
                                              "i1=  -12abc\n"
                                              "i2=abc\n"
                                              "i3\n"
                                              "i4=+42\n"
                                              "i5=99999999999\n"
                                              "f1=-0.5\n"
                                              "f2=3.\n"
                                              "f3=.25\n"
                                              "f4=1.1234567891\n"
                                              "f5=2e3\n"
                                              "w=\"\xD0\x9F\n"));
    // One leading quote is taken off the value, while a closing one stays.
    EXPECT_STREQ(iniGetString("typed.ini", "s", "q", ""), "Hello\"");
    struct IntCase {
        const char *key;
        int expected;
    };
    // A key that exists never gives the default 77: "abc" and a missing value read as 0. Digits
    // are read up to the first other character, so "-12abc" gives -12. Too large a number wraps at
    // 32 bits: 99999999999 less 23 times 4294967296 is 1215752191.
    for (const IntCase &c : {IntCase{"i1", -12}, IntCase{"i2", 0}, IntCase{"i3", 0},
                             IntCase{"i4", 42}, IntCase{"i5", 1215752191}}) {
        EXPECT_EQ(iniGetInt("typed.ini", "s", c.key, 77), c.expected) << c.key;
    }
    struct FloatCase {
        const char *key;
        float expected;
    };
    // Exponents are not read: "2e3" stops at the 'e' and gives 2. Digits may be missing on either
    // side of the point, as in "3." and ".25".
    for (const FloatCase &c :
         {FloatCase{"f1", -0.5f}, FloatCase{"f2", 3.0f}, FloatCase{"f3", 0.25f},
          FloatCase{"f4", 1.123456789f}, FloatCase{"f5", 2.0f}}) {
        EXPECT_FLOAT_EQ(iniGetFloat("typed.ini", "s", c.key, 77.0f), c.expected) << c.key;
    }
    EXPECT_FLOAT_EQ(iniGetFloat("typed.ini", "s", "none", 1.5f), 1.5f);
    EXPECT_EQ(Utf8(iniGetStringW("typed.ini", "s", "w", u"d")), "\xD0\x9F");
    EXPECT_EQ(Utf8(iniGetStringW("typed.ini", "s", "", u"d")), "d");
    EXPECT_EQ(Utf8(iniGetStringW("typed.ini", "s", nullptr, u"d")), "d");
    EXPECT_EQ(iniParseInt(nullptr), 0);
    // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
    // written as an int constant.
    EXPECT_EQ(iniParseInt("-2147483648"), -2147483647 - 1);
    EXPECT_FLOAT_EQ(iniParseFloat(nullptr), 0.0f);
}

TEST_F(IniFileTest, FifthStringReadReusesTheFirstBuffer) {
    ASSERT_TRUE(WriteFile("rot.ini", kBom + "a=1\nb=2\nc=3\nd=4\ne=5\n"));
    const char *a = iniGetString("rot.ini", nullptr, "a", "");
    const char *b = iniGetString("rot.ini", nullptr, "b", "");
    // The result is not needed; the read is there to use up the third buffer.
    iniGetString("rot.ini", nullptr, "c", "");
    // The wide read takes a buffer in the same rotation as the narrow ones, so it counts as the
    // fourth.
    const char16_t *d = iniGetStringW("rot.ini", nullptr, "d", u"");
    EXPECT_STREQ(a, "1");
    EXPECT_STREQ(b, "2");
    EXPECT_EQ(Utf8(d), "4");
    iniGetString("rot.ini", nullptr, "e", "");
    // Pointer a now shows the text of the fifth read. A caller that needs a value for longer than
    // the next three string reads must copy it.
    EXPECT_STREQ(a, "5");
    EXPECT_STREQ(b, "2");
}

TEST_F(IniFileTest, LongValuesAreCutAtACharacterAndLogged) {
    const std::string ascii(3000, 'a');
    // A narrow read holds 2047 bytes and a zero. Here byte 2047 would be the first half of the
    // two-byte character, so the value is cut to 2046 of its 2046 + 2 + 4 = 2052 bytes.
    const std::string multi = std::string(2046, 'b') + "\xC3\xA9" + "tail";
    // The wide counterpart: unit 1023 would be the first half of a surrogate pair, so 1022 of 1022
    // + 2 + 2 = 1026 units remain.
    std::u16string wide(1022, u'c');
    wide += u"\U0001F600zz";
    ASSERT_TRUE(WriteFile("long.ini", kBom + "a=" + ascii + "\nm=" + multi + "\n"));
    ASSERT_TRUE(WriteFile("longw.ini", Utf16File(u"w=" + wide + u"\n")));

    EXPECT_EQ(std::string(iniGetString("long.ini", nullptr, "a", "")), ascii.substr(0, 2047));
    EXPECT_EQ(std::string(iniGetString("long.ini", nullptr, "m", "")), multi.substr(0, 2046));
    const char16_t *w = iniGetStringW("longw.ini", nullptr, "w", u"");
    EXPECT_EQ(std::u16string(w), wide.substr(0, 1022));
    EXPECT_NE(ErrLogText().find("Ini value too long, cut to 2046 of 2052 bytes (long.ini: m)"),
              std::string::npos);
    EXPECT_NE(ErrLogText().find("cut to 1022 of 1026 UTF-16 units (longw.ini: w)"),
              std::string::npos);
    // Exactly at the limit nothing is cut.
    ASSERT_TRUE(WriteFile("fit.ini", kBom + "a=" + ascii.substr(0, 2047) + "\n"));
    EXPECT_EQ(strlen(iniGetString("fit.ini", nullptr, "a", "")), 2047u);
}

TEST_F(IniFileTest, SectionNamesFitTheBufferWholeNamesOnly) {
    ASSERT_TRUE(WriteFile("names.ini", kBom + "k=0\n[Alpha]\na=1\n[Be]\n[Alpha]\n"));
    char buf[64];
    // Each name takes its length and a zero, and one more zero ends the list: 6 + 3 + 6 + 1 = 16.
    // Repeated sections are listed again.
    EXPECT_EQ(iniGetSectionNames("names.ini", buf, sizeof(buf)), 16);
    EXPECT_EQ(std::string(buf, 16), std::string("Alpha\0Be\0Alpha\0\0", 16));

    struct SizeCase {
        int size;
        std::string written; // including the final zero
    };
    // A name goes in only if it and the final zero both fit. Size 10 just takes "Alpha" and "Be",
    // 6 + 3 + 1; size 9 has room for "Alpha" alone; size 6 is one short even for that and gets the
    // final zero only. The return value stays 16, the size that would hold everything.
    for (const SizeCase &c :
         {SizeCase{15, std::string("Alpha\0Be\0\0", 10)},
          SizeCase{10, std::string("Alpha\0Be\0\0", 10)}, SizeCase{9, std::string("Alpha\0\0", 7)},
          SizeCase{6, std::string("\0", 1)}, SizeCase{1, std::string("\0", 1)}}) {
        std::string out(32, '#');
        EXPECT_EQ(iniGetSectionNames("names.ini", out.data(), c.size), 16) << c.size;
        EXPECT_EQ(out.substr(0, c.written.size()), c.written) << c.size;
        // The byte after the expected text still has its fill, so nothing was written beyond it.
        EXPECT_EQ(out[c.written.size()], '#') << c.size;
    }
    char untouched = '#';
    // With size 0 not even the final zero is written, so a caller can ask for the needed size
    // first.
    EXPECT_EQ(iniGetSectionNames("names.ini", &untouched, 0), 16);
    EXPECT_EQ(untouched, '#');
}

// ---------------------------------------------------------------------------
// Writes and saves
// ---------------------------------------------------------------------------

TEST_F(IniFileTest, SetsPlaceKeysAndSaveWritesOnlyEntries) {
    ASSERT_TRUE(WriteFile("set.ini", "; comment\r\n[A]\r\n  x = 1 \r\n\r\n[B]\r\ny=2\r\n[A]\r\n"));
    // A new key goes right after its section line, ahead of the keys already there, so "new" is
    // saved before "x".
    EXPECT_EQ(iniSetString("set.ini", "A", "new", "v=1;\"2\"", 0), 1);
    EXPECT_EQ(iniSetInt("set.ini", "B", "y", -5, 0), 1);
    // There is no [C] yet, so the section is added at the end of the file.
    EXPECT_EQ(iniSetStringW("set.ini", "C", "w", u"\u041F", 0), 1);
    // The empty section is the part above the first section line, so "top" becomes the first
    // entry.
    EXPECT_EQ(iniSetString("set.ini", "", "top", "t", 0), 1);
    EXPECT_EQ(iniSetString("set.ini", "A", nullptr, "ignored", 0), 0);
    // Nothing on disk before the save.
    std::string disk;
    ASSERT_TRUE(ReadFile("set.ini", &disk));
    EXPECT_EQ(disk.substr(0, 9), "; comment");

    EXPECT_EQ(iniSave("set.ini"), 1);
    ASSERT_TRUE(ReadFile("set.ini", &disk));
    // Comments, blank lines and the spaces around "x = 1" are gone, as the cache holds entries
    // only. The second, empty [A] is an entry and stays.
    EXPECT_EQ(disk, kBom + "top=t\r\n[A]\r\nnew=v=1;\"2\"\r\nx=1\r\n[B]\r\ny=-5\r\n[A]\r\n"
                           "[C]\r\nw=\xD0\x9F\r\n");
    // What was saved reads back the same.
    iniUnloadAll();
    EXPECT_STREQ(iniGetString("set.ini", "A", "new", ""), "v=1;\"2\"");
    EXPECT_EQ(iniGetInt("set.ini", "B", "y", 0), -5);
    EXPECT_EQ(iniGetInt("set.ini", "", "top", 0), 0);
    // A file that was never loaded has nothing to save: the call fails and must not create an
    // empty file.
    EXPECT_EQ(iniSave("not-cached.ini"), 0);
    EXPECT_FALSE(ReadFile("not-cached.ini", &disk));
}

// Makes a locale with a decimal comma in the test's own folder when the
// system has none installed.
bool UseCommaLocale() {
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        return true;
    }
    const char *tmp = getenv("TMPDIR");
    if (!tmp) {
        return false;
    }
    const std::string dir = std::string(tmp) + "/locales";
    mkdir(dir.c_str(), 0700);
    // The quotes keep a folder name with spaces in one piece for the shell.
    const std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir + "/de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        return false;
    }
    // glibc looks for locales in LOCPATH, so it must be set before setlocale is tried again.
    setenv("LOCPATH", dir.c_str(), 1);
    return setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST_F(IniFileTest, FloatsAreWrittenWithAPointInAnyLocale) {
    const bool comma = UseCommaLocale();
    char probe[16];
    // Formatted by the C library under the locale now set, as proof that a comma really was in use
    // while the engine wrote.
    snprintf(probe, sizeof(probe), "%.1f", 1.5);
    iniSetFloat("float.ini", "s", "a", 1.5f, 0);
    iniSetFloat("float.ini", "s", "b", -0.125f, 0);
    iniSetFloat("float.ini", "s", "c", 123456.0f, 0);
    const std::string a = iniGetString("float.ini", "s", "a", "");
    const std::string b = iniGetString("float.ini", "s", "b", "");
    const std::string c = iniGetString("float.ini", "s", "c", "");
    // The locale applies to the whole process, so it is put back before the checks and before the
    // test can skip. The three values were copied out first.
    setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(a, "1.500000");
    EXPECT_EQ(b, "-0.125000");
    EXPECT_EQ(c, "123456.000000");
    // Skips only after the three checks, so the plain format has been tested even on a system
    // without such a locale.
    if (!comma) {
        GTEST_SKIP() << "no locale with a decimal comma could be had; checked in C only";
    }
    EXPECT_STREQ(probe, "1,5"); // the locale really was in effect
}

TEST_F(IniFileTest, DeleteSectionRemovesTheFirstAndSaves) {
    ASSERT_TRUE(WriteFile("del.ini", kBom + "[A]\na=1\n[B]\nb=1\n[A]\na=2\n"));
    EXPECT_EQ(iniGetInt("del.ini", "A", "a", 0), 1);
    // Matched without regard to case; only the first [A] goes.
    EXPECT_EQ(iniDeleteSection("del.ini", "a"), 1);
    // With the first [A] gone, the second is now the one a lookup finds.
    EXPECT_EQ(iniGetInt("del.ini", "A", "a", 0), 2);
    std::string disk;
    ASSERT_TRUE(ReadFile("del.ini", &disk));
    EXPECT_EQ(disk, kBom + "[B]\r\nb=1\r\n[A]\r\na=2\r\n");
}

// A saved file that is a symbolic link stays a link: the save goes to the
// plain file it names, replaced beside it. A link that names nothing or no
// plain file is refused and left as it is.
TEST_F(IniFileTest, SavingThroughALinkReplacesWhatItNames) {
    ASSERT_EQ(mkdir("links", 0755), 0);
    ASSERT_EQ(mkdir("links/store", 0755), 0);
    ASSERT_EQ(mkdir("links/store/folder", 0755), 0);
    // Matches the relative names in the cases only while WorkDir() is the current folder.
    const std::string absolute = qvtest::WorkDir() + "/links/store/abs.ini";
    struct Case {
        const char *what;
        const char *link;
        std::string to;       // what the link holds
        const char *real;     // the plain file it names, null: refused
        const char *chainEnd; // a second link the first one names, or null
    };
    // A relative link counts from the folder it stands in: "store/rel.ini" in "links" names
    // links/store/rel.ini. The chain goes from links/chain.ini through links/mid.ini to
    // links/store/chain.ini.
    const Case cases[] = {
        {"relative link into a folder", "links/rel.ini", "store/rel.ini", "links/store/rel.ini",
         nullptr},
        {"absolute link", "links/abs.ini", absolute, "links/store/abs.ini", nullptr},
        {"chain of links", "links/chain.ini", "mid.ini", "links/store/chain.ini", "links/mid.ini"},
        {"link that names nothing", "links/dangling.ini", "store/none.ini", nullptr, nullptr},
        {"link to a folder", "links/folder.ini", "store/folder", nullptr, nullptr},
    };
    const std::string old = kBom + "[s]\r\nk=old\r\nkeep=1\r\n";
    for (const Case &c : cases) {
        iniUnloadAll();
        if (c.real != nullptr) {
            ASSERT_TRUE(WriteFile(c.real, old)) << c.what;
        }
        if (c.chainEnd != nullptr) {
            ASSERT_EQ(symlink("store/chain.ini", c.chainEnd), 0) << c.what;
        }
        ASSERT_EQ(symlink(c.to.c_str(), c.link), 0) << c.what;
        const int saved = iniSetString(c.link, "s", "k", "new", 1);
        // readlink adds no final zero, so the buffer is zeroed first and one byte is held back.
        char target[4096] = {};
        ASSERT_GT(readlink(c.link, target, sizeof(target) - 1), 0) << c.what << ": no link now";
        EXPECT_EQ(std::string(target), c.to) << c.what;
        if (c.real == nullptr) {
            EXPECT_EQ(saved, 0) << c.what;
            EXPECT_NE(ErrLogText().find("Cannot save file (" + std::string(c.link) + ")"),
                      std::string::npos)
                << c.what;
            // The refused save must not create the file that the dangling link names.
            EXPECT_NE(access("links/store/none.ini", F_OK), 0) << c.what;
        } else {
            EXPECT_EQ(saved, 1) << c.what;
            std::string disk;
            ASSERT_TRUE(ReadFile(c.real, &disk)) << c.what;
            // keep=1 survives only if the old file was first read through the link.
            EXPECT_EQ(disk, kBom + "[s]\r\nk=new\r\nkeep=1\r\n") << c.what;
        }
    }
    // Both folders are searched, because a temporary file could be left beside the link or beside
    // the file it names.
    for (const char *folder : {"links", "links/store"}) {
        for (const std::string &f : FilesIn(folder)) {
            EXPECT_EQ(f.find(".tmp"), std::string::npos) << "left over: " << folder << "/" << f;
        }
    }
}

// Under a file-size limit a save fails like any other write: the game was
// started with SIGXFSZ ignored (as the engine's start-up does), so the write
// reports the error instead of ending the process. The temporary file goes,
// the old file stays, the error log says why, and later saves that fit work.
TEST_F(IniFileTest, AFileSizeLimitFailsTheSaveAndNothingElse) {
    const std::string old = kBom + "[s]\r\nk=old\r\n";
    ASSERT_EQ(mkdir("limitdir", 0755), 0);
    ASSERT_TRUE(WriteFile("limitdir/limit.ini", old));
    errLogReset();
    // The signal setting and the size limit apply to a whole process, so they are changed in a
    // child and the other tests run without them.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        getrlimit(RLIMIT_FSIZE, &limit);
        // Lowers only the soft limit. The 8000-byte value below goes over it, while the short one
        // fits.
        limit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        iniUnloadAll();
        const std::string big(8000, 'x');
        const int failed = iniSetString("limitdir/limit.ini", "s", "k", big.c_str(), 1);
        // Saved in the same process, to show that the failed save leaves nothing behind that
        // blocks the next.
        const int small = iniSetString("limitdir/limit.ini", "s", "k", "small", 1);
        // _exit leaves at once, without running the exit handlers copied from the test program.
        // The exit code is the only result handed to the parent.
        _exit(failed == 0 && small == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string disk;
    ASSERT_TRUE(ReadFile("limitdir/limit.ini", &disk));
    EXPECT_EQ(disk, kBom + "[s]\r\nk=small\r\n");
    // The test has this folder to itself, so any temporary file left behind would show in the
    // list.
    EXPECT_EQ(FilesIn("limitdir"), std::vector<std::string>{"limit.ini"});
    const std::string log = ErrLogText();
    EXPECT_NE(log.find("Cannot save file ("), std::string::npos) << log;
    EXPECT_NE(log.find(std::strerror(EFBIG)), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot save ini file (limitdir/limit.ini)"), std::string::npos) << log;
}

TEST_F(IniFileTest, FailedSaveAtAnyStepKeepsTheOldFileWhole) {
    const std::string old = kBom + "[s]\r\nk=old\r\n";
    const std::string fresh = kBom + "[s]\r\nk=new value that is longer than the old one\r\n";
    // Runs up to kFsStepCount, so a step added before it is tested without a change here.
    for (int step = kFsStepOpen; step < kFsStepCount; ++step) {
        iniUnloadAll();
        ASSERT_TRUE(WriteFile("atomic.ini", old));
        // Loads the file before the failure is armed, so that the failure meets the save and not
        // the read.
        EXPECT_STREQ(iniGetString("atomic.ini", "s", "k", ""), "old");
        fsInjectFailure(static_cast<eFsStep>(step), 0);
        EXPECT_EQ(
            iniSetString("atomic.ini", "s", "k", "new value that is longer than the old one", 1), 0)
            << step;
        std::string disk;
        ASSERT_TRUE(ReadFile("atomic.ini", &disk));
        EXPECT_EQ(disk, old) << step;
        for (const std::string &f : FilesIn(".")) {
            EXPECT_EQ(f.find("atomic.ini."), std::string::npos) << "left over: " << f;
        }
        EXPECT_NE(ErrLogText().find("Cannot save ini file (atomic.ini)"), std::string::npos);
        // The change is still in memory; the next save succeeds.
        fsClearInjectedFailures();
        // Saves from memory without setting the value again, so the failed save must have kept the
        // change.
        EXPECT_EQ(iniSave("atomic.ini"), 1) << step;
        ASSERT_TRUE(ReadFile("atomic.ini", &disk));
        EXPECT_EQ(disk, fresh) << step;
    }
}

TEST_F(IniFileTest, SaveIntoAMissingFolderFails) {
    // A save does not create missing folders; it fails and logs the path as given.
    EXPECT_EQ(iniSetInt("no/such/folder/x.ini", "s", "k", 1, 1), 0);
    EXPECT_NE(ErrLogText().find("Cannot save ini file (no/such/folder/x.ini)"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Translation
// ---------------------------------------------------------------------------

TEST_F(IniFileTest, DisplayTextsGoThroughTheTranslationTable) {
    // Another test may already have made the folder, so EEXIST is accepted.
    ASSERT_EQ(mkdir("data", 0755) == 0 || errno == EEXIST, true);
    ASSERT_TRUE(WriteFile("data/translation.ini",
                          kBom + "[menu]\n#PLAY=\"Play \xE2\x96\xB6\n[misc]\n#UNK=Unknown\n"));
    ASSERT_TRUE(
        WriteFile("layout.ini", kBom + "[w]\nplay=#PLAY\nplain=Hi \xD0\x9F\nempty=\nnone=#NONE\n"));
    // A value that starts with '#' is a key of the translation table, and the text found there is
    // shown in its place.
    EXPECT_EQ(Utf8(iniGetTextW("layout.ini", "w", "play", u"d")), "Play \xE2\x96\xB6");
    EXPECT_EQ(Utf8(iniGetTextW("layout.ini", "w", "plain", u"d")), "Hi \xD0\x9F");
    // An empty value and a key the table lacks, #NONE, both give the caller's default.
    EXPECT_EQ(Utf8(iniGetTextW("layout.ini", "w", "empty", u"d")), "d");
    EXPECT_EQ(Utf8(iniGetTextW("layout.ini", "w", "none", u"d")), "d");
    // A key missing from the layout is different: the table's #UNK entry comes before the default.
    EXPECT_EQ(Utf8(iniGetTextW("layout.ini", "w", "missing", u"d")), "Unknown");
    // The section is not named and case does not matter: "#play" finds #PLAY under [menu].
    EXPECT_EQ(Utf8(iniTranslate("data/translation.ini", "#play")), "Play \xE2\x96\xB6");
    // A missing key gives an empty string; a null would have shown as "(null)".
    EXPECT_EQ(Utf8(iniTranslate("data/translation.ini", "#nothing")), "");

    // Both spellings of the table find the same file, as separate cache entries.
    iniSetString("data/translation.ini", "misc", "#UNK", "changed", 0);
    // The change was made in memory, under the other spelling, so this entry still holds the text
    // from disk.
    EXPECT_EQ(Utf8(iniTranslate(INI_TRANSLATION_FILE, "#UNK")), "Unknown");
    EXPECT_EQ(Utf8(iniTranslate("data/translation.ini", "#UNK")), "changed");
}

TEST_F(IniFileTest, MissingTranslationKeyGivesTheDefault) {
    ASSERT_EQ(mkdir("data", 0755) == 0 || errno == EEXIST, true);
    // Without an #UNK entry a missing key falls through to the caller's default. SetUp emptied the
    // cache, so this table is read and not that of the test before.
    ASSERT_TRUE(WriteFile("data/translation.ini", kBom + "[misc]\n#OTHER=x\n"));
    ASSERT_TRUE(WriteFile("plain.ini", kBom + "[w]\n"));
    EXPECT_EQ(Utf8(iniGetTextW("plain.ini", "w", "missing", u"fallback")), "fallback");
}

} // namespace
