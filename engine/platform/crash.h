// The crash handler: on SIGSEGV, SIGBUS, SIGFPE, SIGILL or SIGABRT a short
// report (signal, fault address, backtrace) is written to a new file, using
// only async-signal-safe calls, and the process then ends by the signal.
#pragma once

// How much a report holds.
enum eCrashDetail {
    kCrashDetailNormal = 0, // signal, address, process and thread
    kCrashDetailData = 1,   // and the backtrace
    kCrashDetailFull = 2,   // and the process's memory map
};

// Installs the handlers. The report goes to dumpPath, which must end in
// "<digit>.dmp"; when that file exists the digit becomes 1, 2 ... 9 in turn.
// A relative path is taken from the current folder at the time of the call.
// Returns 1, or 0 when the path is unusable or a handler cannot be set.
int crashInstallHandlers(const char *dumpPath, int detail);

// Removes the handlers again (the signals get their default action).
void crashRemoveHandlers();

// The path the next report would be written to first (empty before install).
const char *crashGetDumpPath();
