/*
 * Collects formatted trace lines in a fixed buffer and writes them to a file in blocks. All
 * functions share g_log: OpenLog sets the file and empties the buffer, EnableLog lets lines in,
 * and WriteLog flushes when the next line would not fit. CloseLog must run for the last buffered
 * lines to reach the file, unless FlushLog is called.
 */
#include "game/core/game_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/data/files.h"
#include "game/core/test_switches.h"

namespace {

constexpr int kBufferSize = 10000;
constexpr int kLineSize = 256;

struct sGameLog {
    bool enabled = false;
    gFile *file = nullptr;
    char buffer[kBufferSize] = {};
    int length = 0;
    char line[kLineSize] = {};
};

sGameLog g_log;

void CloseFile() {
    if (g_log.file != nullptr) {
        fileClose(g_log.file);
        g_log.file = nullptr;
    }
}

} // namespace

void OpenLog(const char *fileName) {
    // Lines still buffered for an earlier file are dropped; flush first to keep them.
    CloseFile();
    if (fileName != nullptr && fileName[0] != '\0') {
        g_log.file = fileOpen(fileName, kFileWrite);
    }
    g_log.length = 0;
    g_log.buffer[0] = '\0';
}

void EnableLog() {
    g_log.enabled = true;
}

bool IsLogEnabled() {
    return g_log.enabled;
}

void WriteLog(const char *format, ...) {
    if (!g_log.enabled || format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    // Room for 254 characters, the line feed and the terminator: a longer line
    // is cut, and its line feed stays.
    int n = vsnprintf(g_log.line, kLineSize - 1, format, args);
    va_end(args);
    if (n < 0) {
        n = 0;
        g_log.line[0] = '\0';
    } else if (n > kLineSize - 2) {
        // vsnprintf returns the uncut length: for a text of 300 characters n is 300 and becomes
        // 254 here.
        n = kLineSize - 2;
    }
    g_log.line[n] = '\n';
    g_log.line[n + 1] = '\0';
    int lineLength = n + 1;
    // Keeps the sum at 9,999 or less, which leaves a byte for the terminator copied below. With
    // 9,800 bytes waiting, a line of 200 causes a flush.
    if (g_log.length + lineLength >= kBufferSize) {
        FlushLog();
    }
    memcpy(g_log.buffer + g_log.length, g_log.line, size_t(lineLength) + 1);
    g_log.length += lineLength;
}

void FlushLog() {
    if (g_log.length > 0) {
        fileWrite(g_log.file, g_log.buffer, g_log.length);
    }
    g_log.length = 0;
    g_log.buffer[0] = '\0';
}

void CloseLog() {
    // Must come before CloseFile, which clears the file pointer.
    FlushLog();
    CloseFile();
    g_log.enabled = false;
}

int GetLogBufferedLength() {
    return g_log.length;
}

bool OpenLogFromTestSwitches() {
    bool wanted = GetTestSwitch(Game_Dump_Memory_Statistics) != 0 ||
                  GetTestSwitch(Game_Dump_Animations) != 0 ||
                  GetTestSwitch(Game_Log_On_Playback) != 0;
    if (!wanted) {
        return false;
    }
    bool playback = GetTestSwitch(Game_Log_On_Playback) != 0 && GetTestSwitch(Game_Playback) != 0;
    OpenLog(playback ? "log_playback.txt" : "log.txt");
    EnableLog();
    return true;
}
