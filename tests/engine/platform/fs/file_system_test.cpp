/*
 * Runs the path, folder, temporary-folder, deletion and atomic-replace functions against real
 * files and checks their results and what is left on disk. The FsTest fixture gives each test its
 * own folder and makes it the current one, so relative names in the tests refer to it. FsReplace
 * builds on that fixture and replaces one file in three writes, while an injected failure stops it
 * at a chosen step. The working folder and the environment belong to the whole process, so
 * TearDown and EnvGuard put them back, and the tests cannot run side by side in threads.
 */
#include "engine/platform/fs/atomic_file.h"
#include "engine/platform/fs/file_system.h"

#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using qvtest::ReadFile;
using qvtest::WorkDir;
using qvtest::WriteFile;

// Makes one level only: the parent must exist and the folder must not. A failed ASSERT returns
// from this helper, not from the test that called it.
void MakeDir(const std::string &path) {
    ASSERT_EQ(0, mkdir(path.c_str(), 0755)) << path;
}

// Names come in whatever order readdir gives, so a caller expecting several must sort them. A
// missing folder gives the same empty list as an empty one.
std::vector<std::string> Listing(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") {
                names.push_back(n);
            }
        }
        closedir(d);
    }
    return names;
}

// Every test works in a fresh folder of its own under the process's working
// folder, so that the tests also run one after another in one process.
class FsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Gives a name such as FsReplace.KeepsTheModeOfTheReplacedFile. The mkdir below fails if
        // it is already there, so leftovers cannot slip into a test.
        here_ = WorkDir() + "/" + info->test_suite_name() + "." + info->name();
        ASSERT_EQ(0, mkdir(here_.c_str(), 0755));
        ASSERT_EQ(0, chdir(here_.c_str()));
    }
    // Runs even after a failed ASSERT, so a failure injected by a test that stopped early does not
    // hit the next one.
    void TearDown() override {
        fsClearInjectedFailures();
        ASSERT_EQ(0, chdir(WorkDir().c_str()));
    }
    const std::string &Here() const { return here_; }

private:
    std::string here_;
};

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    explicit EnvGuard(const char *name) : name_(name) {
        const char *v = std::getenv(name);
        had_ = v != nullptr;
        // The value is copied because a later setenv may overwrite what getenv points to. had_
        // keeps unset apart from empty, and the destructor restores each as it was.
        if (had_) {
            value_ = v;
        }
    }
    ~EnvGuard() {
        if (had_) {
            setenv(name_, value_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char *name_;
    bool had_ = false;
    std::string value_;
};

TEST_F(FsTest, ResolveFindsNamesWithoutRegardToCaseOrSeparator) {
    MakeDir("Data");
    MakeDir("Data/Snd");
    ASSERT_TRUE(WriteFile("Data/Snd/Click.WAV", "x"));
    ASSERT_TRUE(WriteFile("Data/Snd/both.ini", "lower"));
    // Needs a file system that tells case apart, or this would overwrite both.ini. 'B' (0x42)
    // sorts before 'b' (0x62), so BOTH.ini is the smallest name.
    ASSERT_TRUE(WriteFile("Data/Snd/BOTH.ini", "upper"));
    const std::string abs = Here() + "/Data/Snd/Click.WAV";

    struct Case {
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"data\\snd\\click.wav", "Data/Snd/Click.WAV"},
        {"DATA/SND/CLICK.WAV", "Data/Snd/Click.WAV"},
        {"Data/Snd/Click.WAV", "Data/Snd/Click.WAV"},
        // The exact spelling wins over another that differs in case only.
        {"Data/Snd/BOTH.ini", "Data/Snd/BOTH.ini"},
        // Without an exact one, the smallest name in byte order.
        {"data/snd/Both.INI", "Data/Snd/BOTH.ini"},
        // Missing parts keep their spelling, found parts are corrected.
        {"data\\snd\\New\\File.ini", "Data/Snd/New/File.ini"},
        {"./data/snd/click.wav", "./Data/Snd/Click.WAV"},
        {Here() + "/DATA/snd/click.wav", abs},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, fsResolvePath(c.name.c_str())) << c.name;
    }
    EXPECT_EQ("", fsResolvePath(nullptr));
    EXPECT_EQ("", fsResolvePath(""));
}

TEST_F(FsTest, UserDataDirFollowsXdgRules) {
    EnvGuard data("XDG_DATA_HOME");
    EnvGuard home("HOME");
    // The trailing slash must not be doubled: /home/someone/ gives /home/someone/.local/share.
    // These folders are not created here, so the answer must come from the variables alone.
    setenv("HOME", "/home/someone/", 1);
    setenv("XDG_DATA_HOME", "/srv/data/", 1);
    EXPECT_EQ("/srv/data", fsUserDataDir());
    // A relative value is ignored, as is an empty one.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    EXPECT_EQ("/home/someone/.local/share", fsUserDataDir());
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ("/home/someone/.local/share", fsUserDataDir());
}

TEST_F(FsTest, CreateDirsMakesParentsAndFailsOnAFile) {
    EXPECT_EQ(1, fsCreateDirs("a/b/c/", 0755));
    struct stat st;
    EXPECT_EQ(0, stat("a/b/c", &st));
    EXPECT_EQ(1, fsCreateDirs("a/b/c", 0755)); // exists already
    ASSERT_TRUE(WriteFile("a/plain", "x"));
    // A plain file fails both as a parent and as the last part, although an existing folder counts
    // as success.
    EXPECT_EQ(0, fsCreateDirs("a/plain/sub", 0755));
    EXPECT_EQ(0, fsCreateDirs("a/plain", 0755));
    EXPECT_EQ(0, fsCreateDirs("", 0755));
}

TEST_F(FsTest, TempDirIsMadePrivateUnderTheRuntimeFolder) {
    EnvGuard run("XDG_RUNTIME_DIR");
    const std::string runtime = Here() + "/runtime";
    MakeDir(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string dir = fsPrivateTempDir();
    EXPECT_EQ(runtime + "/QuorvaneTemp", dir);
    struct stat st;
    ASSERT_EQ(0, lstat(dir.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // Masking with 07777 rather than 0777 also rules out setuid, setgid and sticky bits. The
    // runtime folder itself is made with 0755, so only the last folder has to be private.
    EXPECT_EQ(0700u, st.st_mode & 07777);
    EXPECT_EQ(dir, fsPrivateTempDir()); // an existing private folder is used again

    // Without an absolute runtime folder the place is in /tmp, which users share, so the name
    // carries the user id.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ("/tmp/QuorvaneTemp-" + std::to_string(getuid()), fsPrivateTempPlace());
    setenv("XDG_RUNTIME_DIR", "not/absolute", 1);
    EXPECT_EQ("/tmp/QuorvaneTemp-" + std::to_string(getuid()), fsPrivateTempPlace());
}

TEST_F(FsTest, TempDirRefusesALinkOrAFolderOthersCanEnter) {
    EnvGuard run("XDG_RUNTIME_DIR");
    const std::string runtime = Here() + "/runtime2";
    MakeDir(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string place = runtime + "/QuorvaneTemp";

    // A link to a private folder elsewhere is not used.
    const std::string elsewhere = Here() + "/elsewhere";
    // Mode 0700 makes the target acceptable in itself, so being reached through a link is the only
    // ground for refusal.
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
    ASSERT_EQ(0, symlink(elsewhere.c_str(), place.c_str()));
    EXPECT_EQ("", fsPrivateTempDir());
    EXPECT_EQ(0, fsIsPrivateDir(place));
    ASSERT_EQ(0, unlink(place.c_str()));

    // A folder with wider permissions is not used, nor tightened behind the
    // owner's back.
    ASSERT_EQ(0, mkdir(place.c_str(), 0700));
    // chmod sets the mode exactly, while the mode given to mkdir is cut by the umask, which could
    // leave 0700 here.
    ASSERT_EQ(0, chmod(place.c_str(), 0755));
    EXPECT_EQ("", fsPrivateTempDir());
    struct stat st;
    ASSERT_EQ(0, stat(place.c_str(), &st));
    EXPECT_EQ(0755u, st.st_mode & 07777);

    // A plain file in its place.
    ASSERT_EQ(0, rmdir(place.c_str()));
    ASSERT_TRUE(WriteFile(place, "x"));
    EXPECT_EQ("", fsPrivateTempDir());
}

TEST_F(FsTest, DeleteRemovesOnlyRegularFilesAndFollowsNoLink) {
    MakeDir("t");
    MakeDir("t/sub");
    MakeDir("outside");
    ASSERT_TRUE(WriteFile("t/a.tmp", "a"));
    ASSERT_TRUE(WriteFile("t/.hidden", "h"));
    ASSERT_TRUE(WriteFile("t/sub/keep", "k"));
    ASSERT_TRUE(WriteFile("outside/victim", "v"));
    // Absolute targets, because a relative one would be looked up from t, where the link lies.
    ASSERT_EQ(0, symlink((Here() + "/outside/victim").c_str(), "t/link-to-file"));
    ASSERT_EQ(0, symlink((Here() + "/outside").c_str(), "t/link-to-dir"));

    // Counts a.tmp and .hidden. The -1 further down marks a refusal rather than a count.
    EXPECT_EQ(2, fsDeletePlainFiles("t"));
    std::vector<std::string> left = Listing("t");
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::string>{"link-to-dir", "link-to-file", "sub"}), left);
    std::string bytes;
    EXPECT_TRUE(ReadFile("outside/victim", &bytes));
    EXPECT_TRUE(ReadFile("t/sub/keep", &bytes));

    // The folder itself given as a link is refused.
    ASSERT_EQ(0, symlink((Here() + "/outside").c_str(), "dirlink"));
    EXPECT_EQ(-1, fsDeletePlainFiles("dirlink"));
    EXPECT_TRUE(ReadFile("outside/victim", &bytes));
    EXPECT_EQ(-1, fsDeletePlainFiles(""));
    EXPECT_EQ(-1, fsDeletePlainFiles("missing"));
}

// An atomic replacement interrupted at any step leaves the old file whole;
// one that runs through leaves the new file whole.
class FsReplace : public FsTest {
protected:
    static std::string Content(char fill, size_t n) { return std::string(n, fill); }

    // Replaces "save/target.ini" by content in three writes.
    static int Replace(const std::string &content) {
        sFsReplace r;
        if (!fsReplaceBegin(&r, "save/target.ini")) {
            return 0;
        }
        // For 30001 bytes the pieces are 10000, 10000 and 10001, the last taking the remainder.
        const size_t third = content.size() / 3;
        const bool ok = fsReplaceWrite(&r, content.data(), third) &&
                        fsReplaceWrite(&r, content.data() + third, third) &&
                        fsReplaceWrite(&r, content.data() + 2 * third, content.size() - 2 * third);
        // A failed write needs the abort. After a failed begin or commit nothing more is called,
        // so those must clean up by themselves.
        if (!ok) {
            fsReplaceAbort(&r);
            return 0;
        }
        return fsReplaceCommit(&r);
    }
};

TEST_F(FsReplace, AFailureAtAnyStepKeepsTheOldFileWhole) {
    MakeDir("save");
    // Different letters and lengths, so a shortened or mixed file cannot equal either.
    const std::string oldContent = Content('o', 70000);
    const std::string newContent = Content('n', 30001);
    struct Case {
        eFsStep step;
        int skip;
    };
    // Skips 0, 1 and 2 of the write step match the three writes in Replace.
    const Case cases[] = {
        {kFsStepOpen, 0},  {kFsStepWrite, 0}, {kFsStepWrite, 1},  {kFsStepWrite, 2},
        {kFsStepFlush, 0}, {kFsStepClose, 0}, {kFsStepRename, 0},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteFile("save/target.ini", oldContent));
        fsInjectFailure(c.step, c.skip);
        EXPECT_EQ(0, Replace(newContent)) << "step " << c.step << " skip " << c.skip;
        std::string bytes;
        ASSERT_TRUE(ReadFile("save/target.ini", &bytes));
        // Compared with == inside EXPECT_TRUE so that a failure does not print 70000 characters.
        EXPECT_TRUE(bytes == oldContent) << "step " << c.step << ": " << bytes.size() << " bytes";
        EXPECT_EQ(std::vector<std::string>{"target.ini"}, Listing("save"))
            << "a temporary file was left behind at step " << c.step;
        fsClearInjectedFailures();
    }
    EXPECT_EQ(1, Replace(newContent));
    std::string bytes;
    ASSERT_TRUE(ReadFile("save/target.ini", &bytes));
    EXPECT_TRUE(bytes == newContent);
    EXPECT_EQ(std::vector<std::string>{"target.ini"}, Listing("save"));
}

TEST_F(FsReplace, ANewFileAppearsOnlyWhenComplete) {
    MakeDir("save");
    fsInjectFailure(kFsStepFlush, 0);
    EXPECT_EQ(0, fsReplaceFile("save/target.ini", "abc", 3));
    EXPECT_TRUE(Listing("save").empty());
    // Succeeds without fsClearInjectedFailures, so an injected failure must be used up once it has
    // struck.
    EXPECT_EQ(1, fsReplaceFile("save/target.ini", "abc", 3));
    std::string bytes;
    ASSERT_TRUE(ReadFile("save/target.ini", &bytes));
    EXPECT_EQ("abc", bytes);
    // An empty content is a valid replacement.
    EXPECT_EQ(1, fsReplaceFile("save/target.ini", nullptr, 0));
    ASSERT_TRUE(ReadFile("save/target.ini", &bytes));
    EXPECT_EQ("", bytes);
}

TEST_F(FsReplace, KeepsTheModeOfTheReplacedFile) {
    MakeDir("save");
    ASSERT_TRUE(WriteFile("save/target.ini", "old"));
    ASSERT_EQ(0, chmod("save/target.ini", 0600));
    EXPECT_EQ(1, fsReplaceFile("save/target.ini", "new", 3));
    struct stat st;
    ASSERT_EQ(0, stat("save/target.ini", &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // A folder that does not exist gives a failure, not a crash.
    EXPECT_EQ(0, fsReplaceFile("nowhere/target.ini", "new", 3));
}

} // namespace
