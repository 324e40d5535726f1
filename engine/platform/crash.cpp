/*
 * Writes a report file when the process crashes. crashInstallHandlers does the work that would be
 * unsafe during a crash: it checks and fixes the dump path, loads the unwinder, sets an alternate
 * stack and registers OnCrash. OnCrash then opens a new file, has WriteReport fill it and ends the
 * process by the same signal. The path and the settings pass between the two sides through static
 * storage, so the handler allocates no memory for them. crashRemoveHandlers puts back the actions
 * that the first install saved.
 */
#include "engine/platform/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPathMax = 4096;
constexpr int kFrameMax = 64;
constexpr int kAltStackSize = 64 * 1024;

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

char gDumpPath[kPathMax];
int gDigitPos = -1; // index of the digit before ".dmp"
int gDetail = kCrashDetailData;
bool gInstalled = false;
// Set once a report has begun, so that a second entry skips the report and goes straight to ending
// the process.
volatile sig_atomic_t gInHandler = 0;
// Runs parallel to kSignals: entry i holds the earlier action of kSignals[i].
struct sigaction gOldActions[sizeof(kSignals) / sizeof(kSignals[0])];
alignas(16) char gAltStack[kAltStackSize];

const char *SignalName(int sig) {
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// Async-signal-safe output helpers.
void PutText(int fd, const char *text) {
    // write may take fewer bytes than asked or be interrupted, so the loop advances by what was
    // written and retries on EINTR. On another error the rest of the text is dropped, since a
    // crash report has nowhere to report its own failure.
    size_t n = strlen(text);
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w <= 0) {
            if (w < 0 && errno == EINTR)
                continue;
            return;
        }
        text += w;
        n -= static_cast<size_t>(w);
    }
}

// Digits come out lowest first, are padded with zeros at the high end and are then reversed. For
// value 255, base 16 and minDigits 4, buf holds "ff00" and "00ff" is written. The do loop makes 0
// print as one digit.
void PutUnsigned(int fd, unsigned long long value, unsigned base, int minDigits) {
    char buf[32];
    int len = 0;
    do {
        unsigned digit = static_cast<unsigned>(value % base);
        buf[len++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0 && len < 30);
    while (len < minDigits && len < 30)
        buf[len++] = '0';
    char out[33];
    for (int i = 0; i < len; ++i)
        out[i] = buf[len - 1 - i];
    out[len] = 0;
    PutText(fd, out);
}

void PutHex(int fd, unsigned long long value) {
    PutText(fd, "0x");
    PutUnsigned(fd, value, 16, 1);
}

// The first attempt uses the path as installed; attempts 1 to 9 overwrite its digit. If
// "crash0.dmp" exists, "crash1.dmp" is tried next. gDumpPath keeps the digit of the last attempt.
int OpenNewDump() {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0)
            gDumpPath[gDigitPos] = static_cast<char>('0' + attempt);
        // O_EXCL makes open fail with EEXIST instead of reusing a file, so an earlier report is
        // not overwritten.
        int fd = open(gDumpPath, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0)
            return fd;
        // Another digit helps when the name is taken, but not against an error such as a missing
        // folder.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

void CopyMaps(int fd) {
    int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char buf[1024];
    for (;;) {
        // One byte stays free for the terminator that PutText needs.
        ssize_t r = read(maps, buf, sizeof(buf) - 1);
        if (r <= 0)
            break;
        buf[r] = 0;
        PutText(fd, buf);
    }
    close(maps);
}

void WriteReport(int fd, int sig, siginfo_t *info) {
    PutText(fd, "Quorvane crash report\n");
    PutText(fd, "signal: ");
    PutText(fd, SignalName(sig));
    PutText(fd, " (");
    PutUnsigned(fd, static_cast<unsigned>(sig), 10, 1);
    PutText(fd, ") code ");
    PutUnsigned(fd, static_cast<unsigned>(info ? info->si_code : 0), 10, 1);
    PutText(fd, "\naddress: ");
    PutHex(fd, reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr));
    PutText(fd, "\nprocess: ");
    PutUnsigned(fd, static_cast<unsigned long long>(getpid()), 10, 1);
    PutText(fd, " thread: ");
    PutUnsigned(fd, static_cast<unsigned long long>(syscall(SYS_gettid)), 10, 1);
    PutText(fd, "\n");
    // The levels are cumulative: kCrashDetailFull passes this test and the one below.
    if (gDetail >= kCrashDetailData) {
        void *frames[kFrameMax];
        int count = backtrace(frames, kFrameMax);
        PutText(fd, "backtrace:\n");
        // This variant writes straight to the descriptor, whereas backtrace_symbols would allocate
        // its result with malloc.
        backtrace_symbols_fd(frames, count, fd);
    }
    if (gDetail >= kCrashDetailFull) {
        PutText(fd, "memory map:\n");
        CopyMaps(fd);
    }
}

void OnCrash(int sig, siginfo_t *info, void *) {
    if (!gInHandler) {
        gInHandler = 1;
        int fd = OpenNewDump();
        if (fd >= 0) {
            WriteReport(fd, sig, info);
            // Pushes the report to storage before the process ends.
            fsync(fd);
            close(fd);
        }
    }
    // End by the signal itself, with its default action.
    struct sigaction dfl;
    memset(&dfl, 0, sizeof(dfl));
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // The default action must be in place before raise, or the signal would enter OnCrash again.
    sigaction(sig, &dfl, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, sig);
    // The signal is blocked while its handler runs, so without this raise would leave it pending.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(sig);
    // Reached if raise did not end the process. The status follows the shell convention, so
    // SIGSEGV (11) gives 139.
    _exit(128 + sig);
}

} // namespace

int crashInstallHandlers(const char *dumpPath, int detail) {
    if (!dumpPath || !*dumpPath)
        return 0;
    size_t len = strlen(dumpPath);
    // The shortest accepted path is five characters, such as "0.dmp". The length test comes first
    // because the later ones index back from the end.
    if (len < 5 || strcmp(dumpPath + len - 4, ".dmp") != 0 || dumpPath[len - 5] < '0' ||
        dumpPath[len - 5] > '9')
        return 0;
    size_t prefix = 0;
    if (dumpPath[0] != '/') {
        // Fix the folder now: the report must not depend on a later change of the
        // current folder.
        if (!getcwd(gDumpPath, kPathMax - 2))
            return 0;
        prefix = strlen(gDumpPath);
        // The root folder already ends in a slash, so it gets no second one.
        if (prefix == 0 || gDumpPath[prefix - 1] != '/')
            gDumpPath[prefix++] = '/';
    }
    // Leaves room for the terminator, which the memcpy below copies as well.
    if (prefix + len >= static_cast<size_t>(kPathMax))
        return 0;
    memcpy(gDumpPath + prefix, dumpPath, len + 1);
    // For "/tmp/c0.dmp", with length 11 and no prefix, this gives 6, the index of the '0'.
    gDigitPos = static_cast<int>(prefix + len - 5);
    gDetail = detail;

    // backtrace() loads its unwinder on first use, which allocates: do that now,
    // outside any signal handler.
    void *warm[2];
    backtrace(warm, 2);

    stack_t ss;
    memset(&ss, 0, sizeof(ss));
    ss.ss_sp = gAltStack;
    ss.ss_size = sizeof(gAltStack);
    // With SA_ONSTACK the handler can run even when a stack overflow caused the SIGSEGV. The
    // setting applies to the calling thread.
    sigaltstack(&ss, nullptr);

    struct sigaction sa;
    memset(&sa, 0, sizeof(sa));
    sa.sa_sigaction = OnCrash;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    // Blocks all five signals during the handler, so that one of them sent meanwhile does not
    // interrupt the report.
    for (int sig : kSignals)
        sigaddset(&sa.sa_mask, sig);
    int i = 0;
    for (int sig : kSignals) {
        // Earlier actions are saved on the first install only. Saving them on a repeated install
        // would record OnCrash itself as the action to restore.
        if (sigaction(sig, &sa, gInstalled ? nullptr : &gOldActions[i]) != 0)
            return 0;
        ++i;
    }
    gInstalled = true;
    gInHandler = 0;
    return 1;
}

void crashRemoveHandlers() {
    if (!gInstalled)
        return;
    int i = 0;
    for (int sig : kSignals)
        sigaction(sig, &gOldActions[i++], nullptr);
    gInstalled = false;
}

const char *crashGetDumpPath() {
    // Points at the static buffer itself, so a later install changes the text a caller sees.
    return gDumpPath;
}
