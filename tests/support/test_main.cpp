// The main of every test program. Before any test runs it makes a folder of
// its own for this process and points the user's data home, the temporary
// folder, the runtime folder, HOME and the current folder into it, so that
// tests never touch the user's real folders and ctest can run them in
// parallel. The folder is removed at exit unless QV_KEEP_TEST_DIRS is set.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qvtest {
extern std::string g_workDir;
}

namespace {

void MakeDir(const std::string &path, mode_t mode) {
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "test main: cannot create %s: %s\n", path.c_str(),
                     std::strerror(errno));
        std::exit(2);
    }
}

std::string g_root;
pid_t g_owner = 0;

void RemoveRoot() {
    // Forked children (crash tests, death tests) leave the folder to their parent.
    if (!g_root.empty() && getpid() == g_owner && !std::getenv("QV_KEEP_TEST_DIRS")) {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    }
}

} // namespace

int main(int argc, char **argv) {
    const char *base = std::getenv("QV_TEST_ROOT");
    std::string parent = base && *base ? base : "/tmp";
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    std::string templ = parent + "/qvtest-XXXXXX";
    if (!mkdtemp(templ.data())) {
        std::fprintf(stderr, "test main: cannot create a folder in %s: %s\n", parent.c_str(),
                     std::strerror(errno));
        return 2;
    }
    g_root = templ;
    g_owner = getpid();
    const std::string work = g_root + "/work";
    const std::string data = g_root + "/data";
    const std::string tmp = g_root + "/tmp";
    const std::string run = g_root + "/run";
    const std::string home = g_root + "/home";
    MakeDir(work, 0755);
    MakeDir(data, 0755);
    MakeDir(tmp, 0700);
    MakeDir(run, 0700);
    MakeDir(home, 0755);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    if (chdir(work.c_str()) != 0) {
        std::fprintf(stderr, "test main: cannot enter %s\n", work.c_str());
        return 2;
    }
    qvtest::g_workDir = work;
    std::atexit(RemoveRoot);

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
