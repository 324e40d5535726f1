/*
 * Checks the text, limits and level filter of the error log, and the report left by a crash, using
 * real files in the working directory. Log, clock, level and loaded ini files are shared by the
 * whole process, so the fixture puts them in a known state before a test and resets them
 * afterwards. Messages go through errLog directly or through logPrint, which compares their level
 * with a threshold read from an ini file on first use. The crash test runs in a forked child
 * because the signal ends the process.
 */
#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

namespace {

using qvtest::ReadFile;
using qvtest::WriteFile;

// The one-digit hour, minute, second and millisecond expose padding: the log header prints them as
// 6:7:8, the message stamps as 06:07:08.009.
sLocalTime FixedClock() {
    sLocalTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 21;
    t.hour = 6;
    t.minute = 7;
    t.second = 8;
    t.millisecond = 9;
    return t;
}

std::string ErrLogText() {
    std::string text;
    ReadFile("gerr.log", &text);
    return text;
}

// The messages of the log without its header and their stamps.
std::string LogMessages() {
    const std::string text = ErrLogText();
    std::string out;
    // The header lines contain no arrow, so the search passes over them.
    for (size_t at = text.find(" -> "); at != std::string::npos; at = text.find(" -> ", at)) {
        const size_t end = text.find('\n', at);
        // Skips the four characters of the arrow and keeps the line break: from at + 4 up to and
        // including end is end - at - 3 characters.
        out += text.substr(at + 4, end - at - 3);
        // Continuing from the line's end keeps an arrow inside a message from being taken for a
        // new one.
        at = end;
    }
    return out;
}

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        iniUnloadAll();
        settingsResetPaths();
        errLogSetClock(FixedClock);
        errLogReset();
        unlink("gerr.log");
        // Marks the threshold as not yet read, so the next use takes it from the ini file rather
        // than from an earlier test.
        logSetLevel(kLogLevelUnread);
    }
    // Keeps the fixed clock and the loaded ini files from reaching tests outside this fixture.
    void TearDown() override {
        errLogSetClock(nullptr);
        errLogReset();
        iniUnloadAll();
        logSetLevel(kLogLevelUnread);
    }

    static std::string QuorvaneIni() {
        return std::string(settingsGetProfileDir()) + "/Quorvane.ini";
    }
};

TEST_F(ErrorLogTest, FirstMessageStartsTheLogWithItsHeader) {
    // The result counts the 27-character stamp and arrow plus the 8 characters of "hello 5" and
    // its line break, but not the header written by the same call.
    EXPECT_EQ(errLog("hello %d\n", 5), 35);
    errLog("second\n");
    const std::string text = ErrLogText();
    const size_t header = text.find('\n');
    ASSERT_NE(header, std::string::npos);
    EXPECT_EQ(text.substr(0, 27), "Quorvane error log, build o");
    EXPECT_EQ(text.substr(header + 1),
              "------------------- Run data: 21:12:2026 time: 6:7:8 -------------------\n"
              "21-12-2026 06:07:08.009 -> hello 5\n"
              "21-12-2026 06:07:08.009 -> second\n");
    // A new run empties the log.
    errLogReset();
    // The old file is still on disk here, so this message has to replace it rather than append to
    // it.
    errLog("third\n");
    EXPECT_EQ(ErrLogText().find("second"), std::string::npos);
    EXPECT_NE(ErrLogText().find("-> third\n"), std::string::npos);
}

TEST_F(ErrorLogTest, EveryMessageIsOneLineEndedByItsLineBreak) {
    // A missing line break is added, an empty message still gets its stamped line, and a break
    // already present is not doubled.
    errLog("no break %d", 1);
    errLog("%s", "");
    errLog("kept\n");
    const std::string text = ErrLogText();
    EXPECT_EQ(text.substr(text.find("\n", text.find("Run data")) + 1),
              "21-12-2026 06:07:08.009 -> no break 1\n"
              "21-12-2026 06:07:08.009 -> \n"
              "21-12-2026 06:07:08.009 -> kept\n");
}

TEST_F(ErrorLogTest, LongMessagesAreCutToTheBufferAndStillEndTheLine) {
    const std::string big(10000, 'x');
    const int prefix = 27;
    // The message part is kErrLogBufferSize - 2 characters of text plus the line break, hence the
    // buffer size less one after the prefix.
    EXPECT_EQ(errLog("%s", big.c_str()), prefix + kErrLogBufferSize - 1);
    std::string text = ErrLogText();
    const size_t start = text.find("-> ") + 3;
    EXPECT_EQ(text.substr(start), big.substr(0, kErrLogBufferSize - 2) + "\n");

    errLogReset();
    unlink("gerr.log");
    // Setting the threshold to 0 lets a level 0 message through without consulting an ini file.
    // The text overflows before "tail" is reached, so logPrint must cut it exactly as errLog does.
    logSetLevel(0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(logPrint(0, "%s%s", big.c_str(), "tail"), prefix + kErrLogBufferSize - 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    text = ErrLogText();
    EXPECT_EQ(text.substr(text.find("-> ") + 3), big.substr(0, kErrLogBufferSize - 2) + "\n");
}

TEST_F(ErrorLogTest, ASinkTakesTheMessagesInsteadOfTheFile) {
    // Static because a lambda passed as a plain function pointer cannot capture a local; it is
    // cleared in case the test runs again in the same process.
    static std::string got;
    got.clear();
    errLogSetSink([](const char *message) { got += message; });
    errLog("one %d", 1);
    logSetLevel(0);
    logPrint(0, "two\n");
    // TearDown does not remove the sink, so it has to be taken off here, or later tests would find
    // no log file.
    errLogSetSink(nullptr);
    // The sink gets the bare messages, without stamp or header.
    EXPECT_EQ(got, "one 1\ntwo\n");
    EXPECT_NE(access("gerr.log", F_OK), 0);
    errLog("three\n");
    EXPECT_NE(ErrLogText().find("-> three\n"), std::string::npos);
}

TEST_F(ErrorLogTest, UnopenableLogWritesNothingAndRetries) {
    errLogReset();
    unlink("gerr.log");
    ASSERT_EQ(mkdir("gerr.log", 0755), 0); // a folder in the way
    EXPECT_EQ(errLog("lost\n"), 0);
    ASSERT_EQ(rmdir("gerr.log"), 0);
    // No reset comes between the two calls, so this shows that a failed open is not remembered and
    // the next message tries again.
    EXPECT_GT(errLog("kept\n"), 0);
    EXPECT_NE(ErrLogText().find("-> kept\n"), std::string::npos);
}

TEST_F(ErrorLogTest, VerboseThresholdFiltersTheIniMessagesIntoTheLog) {
    // The three leading bytes are the UTF-8 signature, which spares this file the warning that
    // unsigned.ini is meant to trigger.
    ASSERT_TRUE(WriteFile(QuorvaneIni(), "\xEF\xBB\xBF[Quorvane]\nverbose=1\n"));
    ASSERT_TRUE(WriteFile("unsigned.ini", "[s]\nnovalue\n"));
    iniUnloadAll();
    logSetLevel(kLogLevelUnread);
    testing::internal::CaptureStdout();
    // These reads are made for the messages they cause; the first also has to fetch the threshold,
    // which the level check below confirms.
    iniGetInt("absent.ini", "s", "k", 0);
    iniGetInt("unsigned.ini", "s", "k", 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(logGetLevel(), 1);
    // One line each, the missing-file message ended like the others.
    const std::string messages = LogMessages();
    EXPECT_NE(messages.find("Cannot load ini from file (absent.ini)\n"
                            "Performance warning: please use utf-8 or utf-16 files with "
                            "signatures (unsigned.ini)\n"),
              std::string::npos)
        << messages;
}

TEST_F(ErrorLogTest, ThresholdLevels) {
    struct Case {
        const char *file; // Quorvane.ini contents, null for none
        int level;
    };
    // A missing file and a missing section both give 0, while a negative value is kept as it is.
    for (const Case &c : {Case{nullptr, 0}, Case{"\xEF\xBB\xBF[Quorvane]\nverbose=4\n", 4},
                          Case{"\xEF\xBB\xBF[Other]\nverbose=4\n", 0},
                          Case{"\xEF\xBB\xBF[Quorvane]\nverbose=-1\n", -1}}) {
        unlink(QuorvaneIni().c_str());
        if (c.file) {
            ASSERT_TRUE(WriteFile(QuorvaneIni(), c.file));
        }
        iniUnloadAll();
        logSetLevel(kLogLevelUnread);
        errLogReset();
        unlink("gerr.log");
        // The threshold is inclusive: with verbose=4 a level 4 message is logged and level 5
        // dropped, and with -1 even level 0 is dropped.
        logPrint(c.level, "at %d\n", c.level);
        logPrint(c.level + 1, "above\n");
        EXPECT_EQ(LogMessages(), "at " + std::to_string(c.level) + "\n")
            << (c.file ? c.file : "none");
    }
}

TEST_F(ErrorLogTest, KeysWithoutValueAreLevelFour) {
    ASSERT_TRUE(WriteFile("novalue.ini", "\xEF\xBB\xBF[s]\nlonely\n"));
    // Builds a UTF-16 little-endian file: the signature FF FE, then each ASCII character followed
    // by a zero byte.
    std::string wide = "\xFF\xFE";
    for (char c : std::string("w\n")) {
        wide += c;
        wide += '\0';
    }
    ASSERT_TRUE(WriteFile("novaluew.ini", wide));
    // Level 4 also admits the lower-level signature warning, so both files carry signatures to
    // leave exactly two lines in the log.
    logSetLevel(4);
    iniGetInt("novalue.ini", "s", "k", 0);
    iniGetInt("novaluew.ini", "s", "k", 0);
    EXPECT_EQ(LogMessages(), "(gIniKey): Key wihout a value (lonely)!\n"
                             "Warning (gIniKey): Key wihout a value (QV)!\n");
}

// The "crash" key of "game.ini" chooses how much the report holds.
TEST_F(ErrorLogTest, CrashInstallWritesTheDumpOfTheStartUpArguments) {
    struct Case {
        const char *gameIni;
        bool backtrace;
        bool memoryMap;
    };
    for (const Case &c :
         {Case{"", true, false}, Case{"crash=1\n", false, false}, Case{"crash=2\n", true, true}}) {
        // Removes the previous round's report, which could otherwise satisfy the checks when the
        // child writes none.
        unlink("dump0.0.0.dmp");
        ASSERT_TRUE(WriteFile("game.ini", std::string("\xEF\xBB\xBF[main]\n") + c.gameIni));
        iniUnloadAll();
        // Output still buffered at the fork would be copied into the child and might be written
        // twice.
        fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (crashInstall("dump", "", "0.0") != 1) {
                // Leaves without running the test program's exit handlers in the child. Status 3
                // means the install failed, 4 that the signal did not end the process.
                _exit(3);
            }
            raise(SIGSEGV);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die from the signal itself, so the crash handler may write its report but
        // must not swallow the signal or exit normally.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), SIGSEGV);
        std::string report;
        ASSERT_TRUE(ReadFile("dump0.0.0.dmp", &report)) << c.gameIni;
        EXPECT_NE(report.find("signal: SIGSEGV"), std::string::npos);
        // Without a crash key the report has a backtrace but no memory map; 1 leaves out both and
        // 2 includes both.
        EXPECT_EQ(report.find("backtrace:") != std::string::npos, c.backtrace) << c.gameIni;
        EXPECT_EQ(report.find("memory map:") != std::string::npos, c.memoryMap) << c.gameIni;
    }
}

} // namespace
