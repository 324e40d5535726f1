/*
 * Crashes forked child processes on purpose and checks from the parent how each one ended and what
 * report it left in the current folder. CrashChild installs the handlers in the child, so the
 * signal behaviour of the test process is untouched; only the last test installs them in-process,
 * and it removes them again. Tests share the file names dump0.0.0.dmp to dump0.0.9.dmp, and a
 * crash picks the first free digit, so the fixture clears all ten around every test.
 */
#include "engine/platform/crash.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

using qvtest::ReadFile;
using qvtest::WriteFile;

enum eHow { kRaise, kBadWrite, kAbort, kDivide };

// A page nobody may touch: writing to it is a real fault at a known address.
void *gGuardPage = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

// A real integer division fault (SIGFPE on x86), past the sanitizer's check.
__attribute__((no_sanitize_undefined)) void DivideByZero() {
    // The volatile operands keep the compiler from folding the division away, so the divide
    // instruction really runs.
    volatile int zero = 0;
    volatile int hundred = 100;
    volatile int r = hundred / zero;
    (void)r;
}

// Runs a child that installs the handler and crashes; returns its wait status.
int CrashChild(const char *dumpPath, int detail, eHow how, int sig) {
    // Empties the stdio buffers before the fork; otherwise the child would hold a copy of pending
    // output that could be printed twice.
    fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (crashInstallHandlers(dumpPath, detail) != 1) {
            // Codes 3 (install refused) and 4 (the crash did not end the child) are normal exits,
            // so WIFSIGNALED is false for both. _exit also skips the exit handlers and buffers
            // inherited from the test runner.
            _exit(3);
        }
        switch (how) {
        case kRaise:
            raise(sig);
            break;
        case kBadWrite: {
            volatile int *p = static_cast<volatile int *>(gGuardPage);
            *p = 1;
            break;
        }
        case kAbort:
            abort();
        case kDivide:
            DivideByZero();
            break;
        }
        _exit(4);
    }
    // If waitpid fails, the status stays 0, which reads as a normal exit and not as a signal.
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

void RemoveDumps() {
    for (char d = '0'; d <= '9'; ++d) {
        std::string name = "dump0.0.0.dmp";
        // Index 8 is the last digit of the name, the one that counts up.
        name[8] = d;
        unlink(name.c_str());
    }
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveDumps(); }
    void TearDown() override { RemoveDumps(); }
};

TEST_F(CrashTest, EachSignalWritesAReportAndEndsTheProcessByIt) {
    struct Case {
        eHow how;
        int sig;
        const char *name;
    };
    // For kRaise the signal is both sent and expected; for the others it is only expected, since
    // the fault itself decides it.
    for (const Case &c : {Case{kBadWrite, SIGSEGV, "SIGSEGV"}, Case{kRaise, SIGBUS, "SIGBUS"},
                          Case{kRaise, SIGFPE, "SIGFPE"}, Case{kRaise, SIGILL, "SIGILL"},
                          Case{kAbort, SIGABRT, "SIGABRT"}, Case{kDivide, SIGFPE, "SIGFPE"}}) {
        // Without this the second case would write dump0.0.1.dmp and the checks would read the
        // first case's report.
        RemoveDumps();
        const int status = CrashChild("dump0.0.0.dmp", kCrashDetailData, c.how, c.sig);
        ASSERT_TRUE(WIFSIGNALED(status)) << c.name << " status " << status;
        EXPECT_EQ(WTERMSIG(status), c.sig) << c.name;
        std::string report;
        ASSERT_TRUE(ReadFile("dump0.0.0.dmp", &report)) << c.name;
        EXPECT_NE(report.find(std::string("signal: ") + c.name), std::string::npos) << report;
        EXPECT_NE(report.find("address: 0x"), std::string::npos) << c.name;
        EXPECT_NE(report.find("backtrace:\n"), std::string::npos) << c.name;
        // The backtrace has frames after its heading.
        EXPECT_GT(report.size(), report.find("backtrace:\n") + 11) << c.name;
    }
}

TEST_F(CrashTest, AFaultReportsItsAddress) {
    ASSERT_NE(gGuardPage, MAP_FAILED);
    CrashChild("dump0.0.0.dmp", kCrashDetailNormal, kBadWrite, 0);
    std::string report;
    ASSERT_TRUE(ReadFile("dump0.0.0.dmp", &report));
    char expected[64];
    // The newline in the expected text makes the whole address match, not just its leading digits.
    snprintf(expected, sizeof(expected), "address: %p\n", gGuardPage);
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    EXPECT_EQ(report.find("backtrace:"), std::string::npos);
}

TEST_F(CrashTest, LaterCrashesTakeTheNextDigitUntilNine) {
    for (char d = '0'; d <= '9'; ++d) {
        // The same path is passed each round; in the third round digits 0 and 1 are taken, so the
        // report lands in dump0.0.2.dmp.
        CrashChild("dump0.0.0.dmp", kCrashDetailNormal, kRaise, SIGSEGV);
        std::string name = "dump0.0.0.dmp";
        name[8] = d;
        std::string report;
        ASSERT_TRUE(ReadFile(name, &report)) << name;
        EXPECT_NE(report.find("SIGSEGV"), std::string::npos);
    }
    // All ten names taken: nothing is overwritten, the process still ends.
    ASSERT_TRUE(WriteFile("dump0.0.0.dmp", "first"));
    const int status = CrashChild("dump0.0.0.dmp", kCrashDetailNormal, kRaise, SIGSEGV);
    EXPECT_TRUE(WIFSIGNALED(status));
    std::string first;
    ASSERT_TRUE(ReadFile("dump0.0.0.dmp", &first));
    EXPECT_EQ(first, "first");
}

TEST_F(CrashTest, FullReportHoldsTheMemoryMap) {
    CrashChild("dump0.0.0.dmp", kCrashDetailFull, kRaise, SIGILL);
    std::string report;
    ASSERT_TRUE(ReadFile("dump0.0.0.dmp", &report));
    EXPECT_NE(report.find("memory map:\n"), std::string::npos);
    // Linux labels the main thread's stack this way in a process's memory map.
    EXPECT_NE(report.find("[stack]"), std::string::npos);
}

TEST_F(CrashTest, UnusablePathsAreRefused) {
    for (const char *bad : {"", "dump.dmp", "dumpx.dmp", "dump0.0.0.txt"}) {
        EXPECT_EQ(crashInstallHandlers(bad, kCrashDetailNormal), 0) << bad;
    }
    EXPECT_EQ(crashInstallHandlers(nullptr, kCrashDetailNormal), 0);
    // A relative path is fixed to the current folder at install time.
    ASSERT_EQ(crashInstallHandlers("dump0.0.0.dmp", kCrashDetailNormal), 1);
    EXPECT_EQ(std::string(crashGetDumpPath()), qvtest::WorkDir() + "/dump0.0.0.dmp");
    crashRemoveHandlers();
}

} // namespace
