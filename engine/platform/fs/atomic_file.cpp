/*
 * Builds the new content in a uniquely named file and swaps it in with a rename, an sFsReplace
 * carrying the state from call to call. Begin comes first, then any number of writes, then one
 * commit or abort; fsReplaceFile runs the whole sequence. A descriptor of -1 marks a replacement
 * that never began or has ended, and write and commit refuse it. The steps consult Inject, which
 * counts down atomic counters shared by the whole process.
 */
#include "engine/platform/fs/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Per step: -1 no failure pending, else the successful calls still allowed
// before the failing one.
std::atomic<int> g_failAfter[kFsStepCount] = {-1, -1, -1, -1, -1};

// True when this call of the step is to fail.
bool Inject(eFsStep step) {
    std::atomic<int> &slot = g_failAfter[step];
    int n = slot.load();
    while (n >= 0) {
        // With a skip of 2 the slot goes 2, 1, 0 and then -1, so the third call fails and later
        // ones succeed. A lost exchange reloads n and tries again, so two threads cannot both
        // consume the same failure.
        const int next = n == 0 ? -1 : n - 1;
        if (slot.compare_exchange_weak(n, next)) {
            return n == 0;
        }
    }
    return false;
}

// "a/b" gives "a", a bare name gives "." and "/b" gives "/", so the result can always be opened as
// a folder and is never empty.
std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// write may accept fewer bytes than asked, so the loop goes on from where it stopped; a call
// interrupted by a signal is simply repeated. With n of 0 it succeeds without touching data.
bool WriteAll(int fd, const unsigned char *data, size_t n) {
    while (n > 0) {
        const ssize_t done = write(fd, data, n);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

void SyncFolder(const std::string &target) {
    // The rename changes the folder, not the file, so the folder needs its own fsync for the new
    // name to survive a power loss.
    const int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir); // best effort: the rename itself has happened
        close(dir);
    }
}

} // namespace

int fsReplaceBegin(sFsReplace *replace, const std::string &target) {
    if (replace == nullptr) {
        return 0;
    }
    // The fields are reset before any check, so after a failed begin a write or commit returns 0
    // and an abort does nothing. Nothing old is closed here: pass a fresh or finished replacement.
    replace->fd = -1;
    replace->failed = false;
    replace->target = target;
    replace->temp.clear();
    if (target.empty() || target.back() == '/' || Inject(kFsStepOpen)) {
        return 0;
    }
    std::string temp = target + ".tmp-XXXXXX";
    // mkostemp fills in the X characters in place, so temp holds the real name afterwards.
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones for user data.
    struct stat st;
    const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0644;
    // mkostemp creates the file with mode 0600, hence the explicit change; fchmod does not apply
    // the umask.
    fchmod(fd, mode);
    replace->fd = fd;
    replace->temp = temp;
    return 1;
}

int fsReplaceWrite(sFsReplace *replace, const void *data, size_t n) {
    if (replace == nullptr || replace->fd < 0) {
        return 0;
    }
    // One failed write is final: later writes are refused, so content with a gap cannot be
    // committed.
    if (replace->failed) {
        return 0;
    }
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    if (n > 0 && bytes == nullptr) {
        replace->failed = true;
        return 0;
    }
    if (Inject(kFsStepWrite)) {
        // A disk that fills up: part of the bytes went out, then the error.
        WriteAll(replace->fd, bytes, n / 2);
        replace->failed = true;
        return 0;
    }
    if (!WriteAll(replace->fd, bytes, n)) {
        replace->failed = true;
        return 0;
    }
    return 1;
}

void fsReplaceAbort(sFsReplace *replace) {
    if (replace == nullptr) {
        return;
    }
    if (replace->fd >= 0) {
        close(replace->fd);
        replace->fd = -1;
    }
    if (!replace->temp.empty()) {
        unlink(replace->temp.c_str());
        replace->temp.clear();
    }
}

int fsReplaceCommit(sFsReplace *replace) {
    if (replace == nullptr || replace->fd < 0) {
        return 0;
    }
    bool ok = !replace->failed;
    // The content must reach the disk before the rename, or a crash could leave the target's name
    // on incomplete data.
    if (ok && (Inject(kFsStepFlush) || fsync(replace->fd) != 0)) {
        ok = false;
    }
    // The injected result is taken first and close still runs, so a simulated failure does not
    // leak the descriptor.
    const bool closeFailed = Inject(kFsStepClose);
    if (close(replace->fd) != 0 || closeFailed) {
        ok = false;
    }
    replace->fd = -1;
    if (ok && (Inject(kFsStepRename) ||
               std::rename(replace->temp.c_str(), replace->target.c_str()) != 0)) {
        ok = false;
    }
    if (!ok) {
        unlink(replace->temp.c_str());
        replace->temp.clear();
        return 0;
    }
    replace->temp.clear();
    SyncFolder(replace->target);
    return 1;
}

int fsReplaceFile(const std::string &target, const void *data, size_t n) {
    sFsReplace replace;
    if (!fsReplaceBegin(&replace, target)) {
        return 0;
    }
    // Only a failed write needs an abort, since a failed commit removes the temporary file itself.
    if (!fsReplaceWrite(&replace, data, n)) {
        fsReplaceAbort(&replace);
        return 0;
    }
    return fsReplaceCommit(&replace);
}

void fsInjectFailure(eFsStep step, int skip) {
    if (step < 0 || step >= kFsStepCount) {
        return;
    }
    // A negative skip becomes 0, because storing -1 would mean that no failure is pending.
    g_failAfter[step].store(skip < 0 ? 0 : skip);
}

void fsClearInjectedFailures() {
    for (std::atomic<int> &slot : g_failAfter) {
        slot.store(-1);
    }
}
