/*
 * Exercises the buffered game log through the file it leaves on disk and the byte count still
 * waiting in memory. A line passes from WriteLog into the buffer, and reaches the file when the
 * buffer would fill, on FlushLog or on CloseLog. The log is state shared by the whole program, so
 * the fixture closes it after each test. The later tests cover a log without a file, the heap
 * statistics that write through it and the start hook that picks its name from the test switches.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/core/game_log.h"
#include "game/core/heap_statistics.h"
#include "game/core/test_switches.h"
#include "tests/support/test_support.h"

namespace {

class GameLog : public ::testing::Test {
protected:
    // Closing here keeps a log left open by one test from taking the lines of the next.
    void TearDown() override { CloseLog(); }

    static std::string FileText(const char *path) {
        std::string text;
        EXPECT_TRUE(qvtest::ReadFile(path, &text));
        return text;
    }

    // Lines of 221 characters and a line feed: 45 of them fill 9,990 bytes.
    static void Fill(int lines) {
        // With its line feed each line takes 222 bytes, so Fill(45) gives 9,990 and Fill(44) gives
        // 9,768.
        std::string body(221, 'x');
        for (int i = 0; i < lines; i++) {
            WriteLog("%s", body.c_str());
        }
    }
};

TEST_F(GameLog, OffUntilEnabledAndOpeningTruncates) {
    ASSERT_TRUE(qvtest::WriteFile("log.txt", "old contents\n"));
    OpenLog("log.txt");
    EXPECT_EQ(FileText("log.txt"), "");
    // The log is open but not yet enabled, so this line is dropped and not kept for later: it is
    // absent from the file text checked after the flush.
    WriteLog("ignored %d", 1);
    EXPECT_EQ(GetLogBufferedLength(), 0);
    EnableLog();
    EXPECT_TRUE(IsLogEnabled());
    WriteLog("[Random]:Init %d", 5);
    EXPECT_EQ(FileText("log.txt"), ""); // buffered until a flush
    FlushLog();
    EXPECT_EQ(FileText("log.txt"), "[Random]:Init 5\n");
    EXPECT_EQ(GetLogBufferedLength(), 0);
}

TEST_F(GameLog, BufferIsWrittenFirstWhenTheLineWouldFillIt) {
    // 9,990 + 20 reaches 10,000: written first. 9,979 + 20 stays below.
    OpenLog("fill.log");
    EnableLog();
    Fill(45);
    ASSERT_EQ(GetLogBufferedLength(), 9990);
    WriteLog("%s", std::string(19, 'y').c_str());
    EXPECT_EQ(FileText("fill.log").size(), 9990u);
    EXPECT_EQ(GetLogBufferedLength(), 20);

    // Opening a second log starts with an empty buffer, or the 20 bytes left above would shift the
    // sums below. Logging stays enabled, so EnableLog is not repeated.
    OpenLog("fill2.log");
    Fill(44);
    WriteLog("%s", std::string(200, 'z').c_str()); // 9,768 + 201 = 9,969
    WriteLog("%s", std::string(9, 'w').c_str());   // + 10 = 9,979
    ASSERT_EQ(GetLogBufferedLength(), 9979);
    WriteLog("%s", std::string(19, 'y').c_str()); // 9,999: still fits
    EXPECT_EQ(FileText("fill2.log").size(), 0u);
    EXPECT_EQ(GetLogBufferedLength(), 9999);
    // Two more bytes would make 10,001, so the 9,999 waiting bytes go to the file and only "a" and
    // its line feed stay in the buffer.
    WriteLog("a");
    EXPECT_EQ(FileText("fill2.log").size(), 9999u);
    EXPECT_EQ(GetLogBufferedLength(), 2);
}

TEST_F(GameLog, LongLineIsCutAndKeepsItsLineFeed) {
    OpenLog("long.log");
    EnableLog();
    // The formatted text has 302 characters. The first 254 are kept and the line feed is put after
    // them, so the "-7" is lost but "next" still starts on its own line.
    WriteLog("%s-%d", std::string(300, 'q').c_str(), 7);
    WriteLog("next");
    FlushLog();
    EXPECT_EQ(FileText("long.log"), std::string(254, 'q') + "\nnext\n");
}

TEST_F(GameLog, WithoutAFileLinesAreDiscarded) {
    OpenLog("no-such-folder/log.txt");
    EnableLog();
    // 50 lines are 11,100 bytes, more than the buffer takes, so the write for a full buffer also
    // runs without a file, before the explicit flush.
    Fill(50);
    FlushLog();
    EXPECT_EQ(GetLogBufferedLength(), 0);
    OpenLog(nullptr);
    WriteLog("still fine");
    FlushLog();
}

TEST_F(GameLog, HeapStatisticsLogNothingWhenTheHeapCannotBeCounted) {
    // The C library gives no busy-block count: no line is logged, and the
    // error log says so once, however often the statistics are asked for.
    OpenLog("heap.log");
    EnableLog();
    HeapStatistics("[OnAppInit:Start]", 0);
    HeapStatistics("stage", 1);
    FlushLog();
    EXPECT_EQ(FileText("heap.log"), "");
    const std::string errors = FileText("gerr.log");
    const std::string said = "Heap statistics: the heap cannot be counted here";
    const size_t first = errors.find(said);
    EXPECT_NE(first, std::string::npos) << errors;
    EXPECT_EQ(errors.find(said, first + 1), std::string::npos) << "said once";
}

TEST_F(GameLog, StartHookOpensTheLogNamedByTheSwitches) {
    struct sCase {
        int switches[3]; // Dump_Memory_Statistics, Log_On_Playback, Playback
        const char *file;
    };
    // Playback alone opens no log. Dump_Memory_Statistics gives log.txt even during playback,
    // while Log_On_Playback changes to log_playback.txt when Playback is set too.
    const sCase cases[] = {
        {{0, 0, 1}, nullptr},   {{1, 0, 0}, "log.txt"},          {{0, 1, 0}, "log.txt"},
        {{1, 0, 1}, "log.txt"}, {{0, 1, 1}, "log_playback.txt"},
    };
    for (const sCase &c : cases) {
        // Both files are removed first, so a file left by an earlier row cannot satisfy this one.
        remove("log.txt");
        remove("log_playback.txt");
        ClearTestSwitches();
        SetTestSwitch(Game_Dump_Memory_Statistics, c.switches[0]);
        SetTestSwitch(Game_Log_On_Playback, c.switches[1]);
        SetTestSwitch(Game_Playback, c.switches[2]);
        EXPECT_EQ(OpenLogFromTestSwitches(), c.file != nullptr);
        EXPECT_EQ(IsLogEnabled(), c.file != nullptr);
        WriteLog("line");
        // There is no FlushLog here: closing must write the buffered line itself before the file
        // is read.
        CloseLog();
        std::string text;
        if (c.file != nullptr) {
            EXPECT_TRUE(qvtest::ReadFile(c.file, &text)) << c.file;
            EXPECT_EQ(text, "line\n") << c.file;
        } else {
            EXPECT_FALSE(qvtest::ReadFile("log.txt", &text));
        }
    }
    ClearTestSwitches();
}

} // namespace
