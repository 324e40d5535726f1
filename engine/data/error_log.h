// The engine's diagnostic outputs: the error log "gerr.log", the level
// filter of the engine's warnings (written to the error log too), and the
// crash handler installation.
#pragma once

#include <cstdarg>
#include <cstdint>

// Local date and time as the log stamps show it.
struct sLocalTime {
    int year = 0;  // four digits
    int month = 0; // 1..12
    int day = 0;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Size of the buffer every message is formatted into (longer texts are cut).
constexpr int kErrLogBufferSize = 4096;
// The threshold before it has been read from "Quorvane.ini".
constexpr int kLogLevelUnread = -12345;

// Writes one message to "gerr.log" in the current folder. The file is
// opened (emptied) on the first message of a run and headed by the build
// stamp and the run's date; every message is prefixed by the local time
// stamp "dd-mm-yy hh:mm:ss.mmm -> " and ends with a line break (added when
// the text has none, also after a text cut to the buffer). Returns the bytes
// written (0 when the log cannot be opened; the next call tries again).
int errLog(const char *format, ...) __attribute__((format(printf, 1, 2)));
int errLogV(const char *format, va_list args);

// Writes the formatted message to the error log, as errLog does, when its
// level is at most the "verbose" threshold of "Quorvane.ini" and no message
// is being written already. Nothing goes to the standard output, which
// belongs to the program (a tool's result). Returns the bytes written.
int logPrint(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Where the messages go instead of "gerr.log": the tools send them to the
// standard error. The sink gets each message whole, ended by its line break,
// without the time stamp. Null restores the file.
using ErrLogSinkFn = void (*)(const char *message);
void errLogSetSink(ErrLogSinkFn sink);
// A sink that writes the message on the standard error.
void errLogToStderr(const char *message);

// The threshold: "Quorvane.ini" (profile folder) [Quorvane] "verbose",
// read on first use, 0 when the file or key is missing.
int logGetLevel();

// Installs the crash handler. The report goes to the dump folder ("" for
// the current folder) under "dump" + version + ".0.dmp"; "game.ini" [main]
// "crash" chooses how much it holds. Returns 1. The library folder is
// accepted for the callers' sake and not used.
int crashInstall(const char *libraryFolder, const char *dumpFolder, const char *version);

// ---- test seams ----
// Replaces the clock behind the stamps (nullptr restores the system clock).
using ErrLogClockFn = sLocalTime (*)();
void errLogSetClock(ErrLogClockFn clock);
// Closes "gerr.log" so that the next message opens it afresh (a new run).
void errLogReset();
// Forgets the threshold so that the next use reads "Quorvane.ini" again;
// a value other than kLogLevelUnread sets it directly.
void logSetLevel(int level);
