// The content tools through their built commands: they refuse what they
// cannot carry, check sizes before reading, and report unreadable input by
// their exit status.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

// Runs a command with its standard error folded into the output.
int RunTool(const std::string &tool, const std::string &arguments, std::string *out) {
    return qvtest::RunCommand(qvtest::BinaryPath("bin/" + tool) + " " + arguments + " 2>&1", out);
}

// A sparse file of the given size: no disk blocks, but a reader that trusts
// it allocates all of it.
bool Sparse(const std::string &path, off_t size) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 && ftruncate(fd, size) == 0;
    if (fd >= 0)
        close(fd);
    return ok;
}

TEST(ContentToolsTest, InicatExitStatusFollowsWhatTheEngineCouldRead) {
    struct Case {
        const char *what;
        const char *file;
        std::string bytes;
        int status;
        const char *shown;
    } cases[] = {
        {"good", "good.ini", "\xEF\xBB\xBF[s]\r\na=1\r\n", 0, "[s]\na=1\n"},
        {"code-page byte in a comment", "cp.ini", "\xEF\xBB\xBF; caf\xE9\r\n[s]\r\na=1\r\n", 1,
         "[s]\na=1\n"},
        {"damaged compressed file", "cut.iniz", std::string("0123456789abcdefnot zlib"), 1,
         "cannot read cut.iniz"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(qvtest::WriteFile(c.file, c.bytes));
        std::string out;
        EXPECT_EQ(RunTool("inicat", c.file, &out), c.status) << c.what;
        EXPECT_NE(out.find(c.shown), std::string::npos) << c.what << ": " << out;
    }
    std::string out;
    EXPECT_EQ(RunTool("inicat", "absent.ini", &out), 1);
}

TEST(ContentToolsTest, PackBuildRefusesLinksOutOfTheFolderAndWarns) {
    ASSERT_EQ(mkdir("tree", 0755), 0);
    ASSERT_EQ(mkdir("tree/sub", 0755), 0);
    ASSERT_TRUE(qvtest::WriteFile("tree/a.txt", "alpha"));
    ASSERT_TRUE(qvtest::WriteFile("tree/empty.txt", ""));
    ASSERT_TRUE(qvtest::WriteFile("tree/sub/back\\slash.txt", "b"));
    ASSERT_EQ(symlink("../a.txt", "tree/sub/inside.txt"), 0);
    std::string out;
    ASSERT_EQ(RunTool("pack", "build tree tree.pak", &out), 0) << out;
    EXPECT_NE(out.find("warning: empty.txt is empty"), std::string::npos) << out;
    EXPECT_NE(out.find("warning: sub/back\\slash.txt holds \"\\\""), std::string::npos) << out;
    ASSERT_EQ(RunTool("pack", "list tree.pak", &out), 0);
    EXPECT_NE(out.find("sub/inside.txt 5"), std::string::npos) << out;

    ASSERT_TRUE(qvtest::WriteFile("secret.txt", "not for the pack"));
    ASSERT_EQ(symlink((qvtest::WorkDir() + "/secret.txt").c_str(), "tree/sub/out.txt"), 0);
    std::string before;
    ASSERT_TRUE(qvtest::ReadFile("tree.pak", &before));
    EXPECT_EQ(RunTool("pack", "build tree tree.pak", &out), 1);
    EXPECT_NE(out.find("sub/out.txt is a link that leaves the folder"), std::string::npos) << out;
    std::string after;
    ASSERT_TRUE(qvtest::ReadFile("tree.pak", &after));
    EXPECT_EQ(after, before) << "the old pack stays";
}

TEST(ContentToolsTest, SizesAreCheckedBeforeReading) {
    // Both would take the whole file into memory first; now they refuse it
    // from its size alone.
    ASSERT_EQ(mkdir("big", 0755), 0);
    ASSERT_TRUE(Sparse("big/huge.bin", off_t(0x80000000LL) + 4096));
    ASSERT_TRUE(Sparse("large.bin", 100000000));
    std::string out;
    EXPECT_EQ(RunTool("pack", "build big big.pak", &out), 1);
    EXPECT_NE(out.find("huge.bin is too large"), std::string::npos) << out;
    EXPECT_EQ(RunTool("zfile", "pack large.bin large.binz", &out), 1);
    EXPECT_NE(out.find("large.bin is larger than 99999999 bytes"), std::string::npos) << out;
    struct stat st;
    EXPECT_NE(stat("large.binz", &st), 0) << "nothing is written";
}

} // namespace
