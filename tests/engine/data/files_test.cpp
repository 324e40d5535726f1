/*
 * Checks the engine's file calls against files on disk, from single handles to saves by
 * replacement and the folders the game uses. A test plants its files with WriteFile, runs the
 * engine call, often on a name in another letter case or separator, and reads the bytes back with
 * ReadFile, so that a call does not vouch for its own result. The current folder, the injected
 * failures, the computed paths and the error log are shared by the whole process; the fixture
 * resets them around each test.
 */
#include "engine/data/files.h"

#include "tests/engine/data/file_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qvtest::BuildCompressed;
using qvtest::FileLayerTest;
using qvtest::ReadFile;
using qvtest::WriteFile;

// The suite name becomes part of the test's folder, as in "Files.CreateDir" under WorkDir(). SetUp
// makes that folder with mkdir, which fails if it exists, so a second run needs a fresh WorkDir().
class Files : public FileLayerTest {};

TEST_F(Files, HandleOperationsWriteReadSeekAndRefuseNulls) {
    gFile *w = fileOpen("out.bin", kFileWrite);
    ASSERT_NE(nullptr, w);
    EXPECT_EQ(5, fileWrite(w, "hello", 5));
    // Written bytes are on disk at once.
    std::string bytes;
    // Read while w is still open: bytes held back in a buffer until fileClose would be missing
    // here.
    ASSERT_TRUE(ReadFile("out.bin", &bytes));
    EXPECT_EQ("hello", bytes);
    EXPECT_EQ(5, fileGetSize(w));
    EXPECT_EQ(1, fileClose(w));

    gFile *u = fileOpen("OUT.BIN", kFileUpdate); // found without regard to case
    ASSERT_NE(nullptr, u);
    // fileSeek gives 0 for success and 1 for failure, the reverse of fileClose, which gives 1 for
    // success.
    EXPECT_EQ(0, fileSeek(u, 1));
    // Overwrites offsets 1 and 2 in place, so "hello" becomes "hELlo" and the length stays 5.
    EXPECT_EQ(2, fileWrite(u, "EL", 2));
    EXPECT_EQ(0, fileSeek(u, 0));
    char buffer[16] = {};
    // Asks for 16 bytes and gets the 5 there are. The zeros the buffer was filled with end the
    // string for the comparison.
    EXPECT_EQ(5, fileRead(u, buffer, sizeof buffer));
    EXPECT_STREQ("hELlo", buffer);
    // Offset 4 is the last byte. If measuring the size moved the position, the read after it would
    // not give 'o'.
    EXPECT_EQ(0, fileSeek(u, 4));
    EXPECT_EQ(5, fileGetSize(u));
    EXPECT_EQ(1, fileRead(u, buffer, 1)); // the size kept the position
    EXPECT_EQ('o', buffer[0]);
    EXPECT_EQ(1, fileSeek(u, -1));
    EXPECT_EQ(0, fileRead(u, buffer, 0));
    EXPECT_EQ(0, fileRead(u, nullptr, 4));
    EXPECT_EQ(0, fileWrite(u, nullptr, 4));
    EXPECT_EQ(0, fileWrite(u, "x", 0));
    EXPECT_EQ(1, fileClose(u));

    // Without a handle each call gives its own failure value: 1 from fileSeek, 0 from the others.
    EXPECT_EQ(0, fileClose(nullptr));
    EXPECT_EQ(1, fileSeek(nullptr, 0));
    EXPECT_EQ(0, fileGetSize(nullptr));
    EXPECT_EQ(0, fileRead(nullptr, buffer, 1));
    EXPECT_EQ(0, fileWrite(nullptr, "x", 1));
    // Names may be narrow or wide; the cast says which kind of null is meant.
    EXPECT_EQ(nullptr, fileOpen(static_cast<const char *>(nullptr), kFileRead));
    EXPECT_EQ(nullptr, fileOpen("", kFileRead));
    EXPECT_EQ(nullptr, fileOpen("missing.bin", kFileRead));
    EXPECT_EQ(nullptr, fileOpen("missing.bin", kFileUpdate)); // update needs the file
}

TEST_F(Files, NamesAreFoundWithEitherSeparatorAnyCaseAndAnyScript) {
    ASSERT_EQ(0, mkdir("Data", 0755));
    ASSERT_TRUE(WriteFile("Data/A.ini", "[a]"));
    // Reads are relative to the current folder.
    gFile *f = fileOpen("data\\a.INI", kFileRead);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(3, fileGetSize(f));
    fileClose(f);
    EXPECT_EQ(1, fileExists("DATA/a.ini"));
    // In an absolute path the folder and file names are matched without regard to case too.
    EXPECT_EQ(1, fileExists((Here() + "/data/A.ini").c_str()));
    EXPECT_EQ("[a]", Load("./data\\a.ini"));

    // A folder is not a file.
    EXPECT_EQ(nullptr, fileOpen("data", kFileRead));
    // The folder is there under this very name, so the 0 comes from its being a folder, not from a
    // failed lookup.
    EXPECT_EQ(0, fileExists("Data"));
    EXPECT_EQ("<none>", Load("Data"));

    // Non-ASCII names, narrow (UTF-8) and wide (UTF-16).
    const char *cyrillic = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.ini"; // "Igra" in Cyrillic
    gFile *w = fileOpen(cyrillic, kFileWrite);
    ASSERT_NE(nullptr, w);
    fileWrite(w, "ru", 2);
    fileClose(w);
    EXPECT_EQ("ru", Load(cyrillic));
    // The wide name is the same as the narrow one: bytes D0 98 are U+0418, D0 B3 are U+0433, and
    // so on. Both must lead to one file.
    EXPECT_EQ("ru", Load(u"\u0418\u0433\u0440\u0430.ini"));
    EXPECT_EQ(1, fileExists(u"\u0418\u0433\u0440\u0430.ini"));
}

TEST_F(Files, LoadGivesTheWholeFileOrNothing) {
    ASSERT_TRUE(WriteFile("text.ini", "key=value"));
    ASSERT_TRUE(WriteFile("empty.ini", ""));
    EXPECT_EQ("key=value", Load("text.ini"));
    // An empty file looks like a missing one to the caller: length 0 and a null block, so there is
    // nothing to free.
    EXPECT_EQ("<none>", Load("empty.ini"));
    EXPECT_EQ("<none>", Load("missing.ini"));
    EXPECT_EQ("<none>", Load(static_cast<const char *>(nullptr)));
    EXPECT_EQ("<none>", Load(""));
    EXPECT_EQ(0, fileExists(""));
    EXPECT_EQ(0, fileExists(static_cast<const char *>(nullptr)));
    // The file exists and holds 9 bytes, but with nowhere to put the block the call gives 0.
    EXPECT_EQ(0, fileLoad("text.ini", nullptr));
}

TEST_F(Files, OnlyALowerCaseFinalZMarksACompressedFile) {
    // Both files get the same bytes, so the name alone decides whether they are unpacked.
    const std::string packed = BuildCompressed("unpacked text");
    ASSERT_TRUE(WriteFile("a.txtz", packed));
    ASSERT_TRUE(WriteFile("b.txtZ", packed));
    EXPECT_EQ("unpacked text", Load("a.txtz"));
    // Taken as plain data, the file comes back with its 16 header bytes and the zlib stream
    // untouched.
    EXPECT_EQ(packed, Load("b.txtZ"));

    // A damaged one loads as nothing and says so in the error log.
    ASSERT_TRUE(WriteFile("bad.txtz", packed.substr(0, packed.size() - 3)));
    // The three bytes cut off belong to the 4-byte checksum that ends a zlib stream. The text
    // itself could still be unpacked, but a stream without its full ending must not pass as whole.
    EXPECT_EQ("<none>", Load("bad.txtz"));
    EXPECT_NE(std::string::npos, Log().find("Cannot unpack compressed file (bad.txtz)"));
}

TEST_F(Files, ChangeExtension) {
    struct Case {
        const char *source;
        const char *extension;
        const char *expected;
    };
    // The last '.' after the last separator is where the old extension starts: "data/a.b.png"
    // keeps "a.b". Where there is none, a '.' is added, so even an empty name becomes ".ini".
    const Case cases[] = {
        {"data/a.png", "ini", "data/a.ini"},
        {"data/a.b.png", "ini", "data/a.b.ini"},
        {"data/a", "ini", "data/a.ini"},
        {"data.v2/a", "ini", "data.v2/a.ini"},   // a '.' in a folder name does not count
        {"data.v2\\a", "ini", "data.v2\\a.ini"}, // with either separator
        {"a.", "ini", "a.ini"},
        {"", "ini", ".ini"},
    };
    for (const Case &c : cases) {
        char out[64];
        fileChangeExtension(c.source, c.extension, out, sizeof out);
        EXPECT_STREQ(c.expected, out) << c.source;
    }
    // The full result "data/a.ini" needs 10 characters and a zero. Six bytes hold the first five
    // and the zero, so the result is cut but still ended.
    char small[6];
    fileChangeExtension("data/a.png", "ini", small, sizeof small);
    EXPECT_STREQ("data/", small);
    // In place.
    char name[32] = "sprite.tga";
    // Source and output are one buffer, so the source must not be needed again once writing has
    // begun.
    fileChangeExtension(name, "png", name, sizeof name);
    EXPECT_STREQ("sprite.png", name);
}

TEST_F(Files, ReplaceWritesAsideAndKeepsTheOldFileOnAnyFailure) {
    const std::string oldContent = "[main]\r\nold=1\r\n";
    // Far longer than the 15 old bytes, so new content written over the old file, even in part,
    // would show.
    const std::string newContent(5000, 'n');
    const eFsStep steps[] = {kFsStepOpen, kFsStepWrite, kFsStepFlush, kFsStepClose, kFsStepRename};
    for (eFsStep step : steps) {
        // Written again for each step, so that one step's result does not depend on the step
        // before.
        ASSERT_TRUE(WriteFile("profile.ini", oldContent));
        fsInjectFailure(step, 0);
        EXPECT_EQ(
            0, fileSaveWhole("PROFILE.INI", newContent.data(), static_cast<int>(newContent.size())))
            << "step " << step;
        // Disarmed here so that the failure cannot carry over into the next step or the checks
        // below the loop.
        fsClearInjectedFailures();
        std::string bytes;
        ASSERT_TRUE(ReadFile("profile.ini", &bytes));
        EXPECT_EQ(oldContent, bytes) << "step " << step;
    }
    EXPECT_NE(std::string::npos, Log().find("Cannot save file"));

    // Through a handle: closing without the commit abandons the new content.
    gFile *f = fileOpenReplace("profile.ini");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(3, fileWrite(f, "new", 3));
    EXPECT_EQ(0, fileGetSize(f)); // nothing to read back from a replacement
    fileClose(f);
    std::string bytes;
    ASSERT_TRUE(ReadFile("profile.ini", &bytes));
    EXPECT_EQ(oldContent, bytes);

    f = fileOpenReplace("Profile.ini"); // the existing file, not a second one
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(3, fileWrite(f, "new", 3));
    // The commit also ends the use of the handle: f is not closed after it, whether the commit
    // succeeds or, as further down, fails.
    EXPECT_EQ(1, fileCommitReplace(f));
    ASSERT_TRUE(ReadFile("profile.ini", &bytes));
    EXPECT_EQ("new", bytes);
    // fileExists ignores case, so this one check would find a leftover temporary file under either
    // spelling of the name.
    EXPECT_EQ(0, fileExists("Profile.ini.tmp"));

    // A failed write makes the commit fail even though later writes succeed.
    fsInjectFailure(kFsStepWrite, 0);
    f = fileOpenReplace("profile.ini");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0, fileWrite(f, "lost", 4));
    EXPECT_EQ(0, fileWrite(f, "rest", 4)); // nothing more goes into a failed one
    EXPECT_EQ(0, fileCommitReplace(f));
    ASSERT_TRUE(ReadFile("profile.ini", &bytes));
    // "new" is what the last good commit left; neither "lost" nor "rest" reached the file.
    EXPECT_EQ("new", bytes);
    EXPECT_EQ(0, fileCommitReplace(nullptr));
}

TEST_F(Files, RenameReplacesTheTarget) {
    ASSERT_TRUE(WriteFile("a.ini", "a"));
    ASSERT_TRUE(WriteFile("b.ini", "b"));
    // The source is found in any letter case, and a target that exists is replaced instead of
    // stopping the rename.
    EXPECT_EQ(1, fileRename("A.INI", "b.ini"));
    std::string bytes;
    ASSERT_TRUE(ReadFile("b.ini", &bytes));
    EXPECT_EQ("a", bytes);
    EXPECT_EQ(0, fileExists("a.ini"));
    // The first rename took "a.ini" away, so there is no source now.
    EXPECT_EQ(0, fileRename("a.ini", "c.ini"));
    EXPECT_EQ(0, fileRename("", "c.ini"));
}

TEST_F(Files, InitPathsPutsTheProfileUnderTheDataHome) {
    const std::string dataHome = Here() + "/xdg";
    const char *saved = std::getenv("XDG_DATA_HOME");
    // A copy, because setenv may invalidate the text getenv pointed to.
    const std::string savedValue = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);

    struct Case {
        const char *gameIni;
        std::string profileDir;
        const char *logged; // null: nothing refused
    };
    // A name that could lead out of the data home is refused and logged; the
    // default takes its place ("name" for "path", the data home for "name").
    const Case cases[] = {
        {"\xEF\xBB\xBF[main]\r\nname=Waystone Test\r\n", dataHome + "/Waystone Test", nullptr},
        {"\xEF\xBB\xBF[main]\r\nname=Waystone\r\npath=Waystone Saves\r\n",
         dataHome + "/Waystone Saves", nullptr},
        {"\xEF\xBB\xBF[main]\r\nname=Waystone\r\npath=Studio\\Waystone\r\n", dataHome + "/Waystone",
         "path \"Studio\\Waystone\" is not one folder name"},
        {"\xEF\xBB\xBF[main]\r\nname=Waystone\r\npath=../../etc\r\n", dataHome + "/Waystone",
         "path \"../../etc\" is not one folder name"},
        {"\xEF\xBB\xBF[main]\r\nname=Waystone\r\npath=a/b\r\n", dataHome + "/Waystone",
         "path \"a/b\" is not one folder name"},
        {"\xEF\xBB\xBF[main]\r\nname=..\r\n", dataHome, "name \"..\" is not one folder name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.gameIni);
        // Drops the paths of the previous case, so that fileInitPaths works them out again from
        // the new game.ini.
        Forget();
        // Emptied for each case: a refusal logged earlier would otherwise satisfy, or spoil, the
        // log check below.
        WriteFile("gerr.log", "");
        errLogReset();
        ASSERT_TRUE(WriteFile("game.ini", c.gameIni));
        EXPECT_STREQ("game.ini", fileGetGameIniPath()); // before the paths are set
        EXPECT_EQ(1, fileInitPaths());
        char buffer[512];
        fileGetProfileDir(buffer, sizeof buffer);
        EXPECT_EQ(c.profileDir, buffer);
        struct stat st;
        // Nothing in this test makes the "xdg" folder, so fileInitPaths has to create the missing
        // parent as well.
        EXPECT_EQ(0, stat(buffer, &st)) << "profile folder not created";
        fileGetGameDir(buffer, sizeof buffer);
        // The game folder ends in '/', the profile folder does not; code that joins names to them
        // must mind this.
        EXPECT_EQ(Here() + "/", buffer);
        EXPECT_EQ(Here() + "/game.ini", fileGetGameIniPath());
        EXPECT_EQ(c.profileDir + "/profile.ini", fileGetProfileIniPath());
        EXPECT_EQ(c.profileDir + "/scores.ini", fileGetScoresIniPath());
        EXPECT_EQ(c.profileDir + "/profgame.ini", fileGetProfGameIniPath());
        std::string log;
        ReadFile("gerr.log", &log);
        if (c.logged != nullptr) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("is not one folder name"), std::string::npos) << log;
        }
    }
    // The environment outlives the test. A variable that was not set is removed again, since an
    // empty value is not the same as none.
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", savedValue.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST_F(Files, WritesNeverFollowALinkInTheFilesPlace) {
    // A link planted where the engine writes ("gerr.log", a saved file, a
    // screenshot) would send the bytes to the file it names.
    ASSERT_TRUE(WriteFile("victim.txt", "precious"));
    errLogReset();
    unlink("gerr.log");
    ASSERT_EQ(symlink("victim.txt", "gerr.log"), 0);
    // errLog gives 0 when it writes nothing and a positive number when it writes, as the plain
    // file shows below.
    EXPECT_EQ(errLog("through the link\n"), 0);
    ASSERT_EQ(symlink("victim.txt", "out.bin"), 0);
    EXPECT_EQ(fileOpen("out.bin", kFileWrite), nullptr);
    EXPECT_EQ(fileOpen("out.bin", kFileUpdate), nullptr);
    std::string text;
    ASSERT_TRUE(ReadFile("victim.txt", &text));
    // Unchanged text also shows that the target was not truncated by opening it for writing.
    EXPECT_EQ(text, "precious");
    // Plain files are written as before.
    ASSERT_EQ(unlink("gerr.log"), 0);
    EXPECT_GT(errLog("plain\n"), 0);
    gFile *f = fileOpen("plain.bin", kFileWrite);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fileWrite(f, "ab", 2), 2);
    fileClose(f);
    ASSERT_TRUE(ReadFile("plain.bin", &text));
    EXPECT_EQ(text, "ab");
}

TEST_F(Files, TempDirIsPrivateAndEmptiedSafely) {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(nullptr, runtime);
    const std::string temp = fileGetTempDir();
    // No mkdir follows: once fileGetTempDir has given the name, the folder must be there to take
    // the file below.
    EXPECT_EQ(std::string(runtime) + "/QuorvaneTemp", temp);
    ASSERT_TRUE(WriteFile(temp + "/left.tmp", "x"));
    ASSERT_EQ(0, mkdir((temp + "/sub").c_str(), 0700));
    // Gives 1 although "sub" stays: files are deleted, folders are left.
    EXPECT_EQ(1, fileDeleteAllInDir(temp.c_str()));
    EXPECT_EQ(0, fileExists((temp + "/left.tmp").c_str()));
    struct stat st;
    EXPECT_EQ(0, stat((temp + "/sub").c_str(), &st));
    // Removed by hand, because the next test's rmdir of the temporary folder works only on an
    // empty one.
    rmdir((temp + "/sub").c_str());

    // An empty name (the temporary folder when it is unusable) deletes nothing
    // here in the current folder.
    ASSERT_TRUE(WriteFile("precious.ini", "keep"));
    EXPECT_EQ(-1, fileDeleteAllInDir(""));
    EXPECT_EQ(-1, fileDeleteAllInDir(static_cast<const char *>(nullptr)));
    EXPECT_EQ(1, fileExists("precious.ini"));
}

TEST_F(Files, AnUnusableTempDirIsEmptyAndLogged) {
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(nullptr, runtime);
    const std::string place = std::string(runtime) + "/QuorvaneTemp";
    // Makes room for the link if an earlier test left the folder here. The result is not checked,
    // as there may be none.
    rmdir(place.c_str());
    // The link leads to this test's own folder, so a delete that followed it would take
    // precious.ini.
    ASSERT_EQ(0, symlink(Here().c_str(), place.c_str()));
    ASSERT_TRUE(WriteFile("precious.ini", "keep"));
    EXPECT_STREQ("", fileGetTempDir());
    EXPECT_EQ(-1, fileDeleteAllInDir(fileGetTempDir()));
    EXPECT_EQ(1, fileExists("precious.ini"));
    EXPECT_NE(std::string::npos, Log().find("is not a folder private to this user"));
    // Left in place, the link would make the temporary folder unusable for whatever runs next.
    unlink(place.c_str());
}

TEST_F(Files, CreateDir) {
    // Creates the missing levels one after another, with '\' taken as a separator and not as part
    // of a name.
    EXPECT_EQ(1, fileCreateDir("one\\two\\three"));
    struct stat st;
    EXPECT_EQ(0, stat("one/two/three", &st));
    EXPECT_EQ(1, fileCreateDir("ONE/two/four")); // joins the existing "one"
    // Would fail on a case-sensitive file system if a second folder "ONE" had been made.
    EXPECT_EQ(0, stat("one/two/four", &st));
    // An empty name is a failure, not the current folder.
    EXPECT_EQ(0, fileCreateDir(""));
}

} // namespace
