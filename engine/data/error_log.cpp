/*
 * Formats diagnostic messages, sends them to a sink or to "gerr.log", and installs the crash
 * handler as the game's settings ask. errLog and logPrint both end in errLogV, which holds one
 * mutex while it formats and writes, so messages from different threads do not mix. logPrint first
 * compares its level with a threshold that is read from the profile folder once that folder is
 * known. The file opens with the first message that finds no sink and stays open until
 * errLogReset.
 */
#include "engine/data/error_log.h"

#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/platform/crash.h"
#include "engine/platform/fs/file_system.h"

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace {

FILE *gErrFile = nullptr;
// The sound thread logs too (a decoder fault while streaming).
std::mutex gErrMutex;
ErrLogClockFn gClock = nullptr;
ErrLogSinkFn gSink = nullptr;
int gLevel = kLogLevelUnread;
// True while logPrint is at work or the threshold is being read. A nested logPrint then returns 0,
// which stops endless recursion.
bool gPrinting = false;

sLocalTime SystemClock() {
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t seconds = tv.tv_sec;
    struct tm local;
    localtime_r(&seconds, &local);
    sLocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.millisecond = static_cast<int>(tv.tv_usec / 1000);
    return t;
}

sLocalTime Now() {
    return gClock ? gClock() : SystemClock();
}

// Formats into a buffer of kErrLogBufferSize as one line: cut to what fits
// with the line break, which is added when the text does not end with one.
int FormatLine(char *buffer, const char *format, va_list args) {
    // vsnprintf returns the length the whole text needs, not what it stored. A text of 5000
    // characters is cut to 4094, leaving index 4094 for the line break and 4095 for the null.
    int n = vsnprintf(buffer, kErrLogBufferSize, format, args);
    if (n < 0) {
        n = 0;
    } else if (n > kErrLogBufferSize - 2) {
        n = kErrLogBufferSize - 2;
    }
    if (n == 0 || buffer[n - 1] != '\n') {
        buffer[n++] = '\n';
    }
    buffer[n] = 0;
    return n;
}

// The caller must hold gErrMutex, since gErrFile is tested and set here without a lock.
bool OpenErrLog() {
    if (gErrFile) {
        return true;
    }
    // Never through a link planted in the game folder.
    gErrFile = fsOpenForWriting("gerr.log", "wb");
    if (!gErrFile) {
        return false;
    }
    const sLocalTime t = Now();
    fprintf(gErrFile, "Quorvane error log, build of %s %s\n", __DATE__, __TIME__);
    fprintf(gErrFile, "------------------- Run data: %d:%d:%d time: %d:%d:%d -------------------\n",
            t.day, t.month, t.year, t.hour, t.minute, t.second);
    fflush(gErrFile);
    return true;
}

} // namespace

int errLogV(const char *format, va_list args) {
    std::lock_guard<std::mutex> lock(gErrMutex);
    if (!format) {
        return 0;
    }
    // The sink runs with gErrMutex held. It must not call errLog, errLogSetSink or errLogReset,
    // because the mutex is not recursive.
    if (gSink) {
        char line[kErrLogBufferSize];
        const int n = FormatLine(line, format, args);
        gSink(line);
        return n;
    }
    if (!OpenErrLog()) {
        return 0;
    }
    const sLocalTime t = Now();
    char prefix[64];
    int p = snprintf(prefix, sizeof(prefix), "%02d-%02d-%02d %02d:%02d:%02d.%03d -> ", t.day,
                     t.month, t.year, t.hour, t.minute, t.second, t.millisecond);
    // snprintf too may return more than it stored, so p is held to the 63 characters that prefix
    // can contain before fwrite uses it.
    if (p < 0) {
        p = 0;
    } else if (p >= static_cast<int>(sizeof(prefix))) {
        p = static_cast<int>(sizeof(prefix)) - 1;
    }
    char buffer[kErrLogBufferSize];
    const int n = FormatLine(buffer, format, args);
    size_t written = fwrite(prefix, 1, static_cast<size_t>(p), gErrFile);
    written += fwrite(buffer, 1, static_cast<size_t>(n), gErrFile);
    // Flushed after each message, so that a crash right afterwards does not lose it in the stdio
    // buffer.
    fflush(gErrFile);
    return static_cast<int>(written);
}

int errLog(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int n = errLogV(format, args);
    va_end(args);
    return n;
}

int logGetLevel() {
    if (gLevel == kLogLevelUnread) {
        if (!settingsPathsReady()) {
            // The profile folder is not known yet: read the file once it is.
            return 0;
        }
        // Reading the settings may itself want to print (a missing file):
        // those messages are blocked while the threshold is being read.
        const bool was = gPrinting;
        gPrinting = true;
        std::string path = settingsGetProfileDir();
        path += "/Quorvane.ini";
        gLevel = iniGetInt(path.c_str(), "Quorvane", "verbose", 0);
        // Restored rather than cleared: when logPrint is the caller, the flag was already set and
        // must stay set until logPrint ends.
        gPrinting = was;
    }
    return gLevel;
}

int logPrint(int level, const char *format, ...) {
    if (gPrinting || !format) {
        return 0;
    }
    gPrinting = true;
    int written = 0;
    // With "verbose" at 2, levels up to 2 are written; with the default of 0, level 1 is dropped.
    if (level <= logGetLevel()) {
        va_list args;
        va_start(args, format);
        written = errLogV(format, args);
        va_end(args);
    }
    gPrinting = false;
    return written;
}

int crashInstall(const char *libraryFolder, const char *dumpFolder, const char *version) {
    (void)libraryFolder;
    // A missing key reads as 0 and so selects kCrashDetailData; values other than 0 and 2 keep the
    // normal detail.
    const int crash = iniGetInt(settingsGetGameIniPath(), "main", "crash", 0);
    int detail = kCrashDetailNormal;
    if (crash == 0) {
        detail = kCrashDetailData;
    } else if (crash == 2) {
        detail = kCrashDetailFull;
    }
    // Folder "logs" and version "12" give "logs/dump12.0.dmp".
    std::string path;
    if (dumpFolder && *dumpFolder) {
        path = dumpFolder;
        path += '/';
    }
    path += "dump";
    path += version ? version : "";
    path += ".0.dmp";
    if (!crashInstallHandlers(path.c_str(), detail)) {
        errLog("Crash handler not installed (%s)\n", path.c_str());
    }
    return 1;
}

void errLogSetSink(ErrLogSinkFn sink) {
    std::lock_guard<std::mutex> lock(gErrMutex);
    gSink = sink;
}

void errLogToStderr(const char *message) {
    std::fputs(message, stderr);
}

void errLogSetClock(ErrLogClockFn clock) {
    gClock = clock;
}

void errLogReset() {
    std::lock_guard<std::mutex> lock(gErrMutex);
    if (gErrFile) {
        fclose(gErrFile);
        gErrFile = nullptr;
    }
}

void logSetLevel(int level) {
    gLevel = level;
}
