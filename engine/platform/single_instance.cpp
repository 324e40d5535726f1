// Single instance: a per-user lock file in the profile folder, held with
// flock for the life of the process, and a named pipe beside it through which
// a second copy asks the holder to raise its window.

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/platform.h"

namespace {

int g_lockFd = -1;
int g_pipeFd = -1;
std::string g_pipePath;

// A name from the window title may hold anything: keep it one plain file name.
std::string SafeFileName(const char *name) {
    std::string out;
    for (const char *p = name; p != nullptr && *p != 0; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        out += (c == '/' || c == '\\' || c < 0x20) ? '_' : static_cast<char>(c);
    }
    if (out.empty() || out == "." || out == "..") {
        out = "instance";
    }
    return out;
}

// Asks the holder to raise its window: one byte into its pipe, when it
// listens. A missing or stale pipe is simply not answered.
void SendRaise(const std::string &pipePath) {
    const int fd = open(pipePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) {
        const char byte = 'R';
        ssize_t n = write(fd, &byte, 1);
        (void)n;
    }
    close(fd);
}

} // namespace

int platClaimSingleInstance(const char *folder, const char *name) {
    if (g_lockFd >= 0) {
        return 1;
    }
    if (folder == nullptr || *folder == 0) {
        return -1;
    }
    const std::string base = std::string(folder) + "/" + SafeFileName(name);
    const std::string lockPath = base + ".lock";
    const std::string pipePath = base + ".raise";
    const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return -1;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        if (!held) {
            return -1;
        }
        SendRaise(pipePath);
        return 0;
    }
    g_lockFd = fd;
    // A fresh pipe for this holder: an old one may be left from a crash.
    unlink(pipePath.c_str());
    if (mkfifo(pipePath.c_str(), 0600) == 0) {
        g_pipeFd = open(pipePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (g_pipeFd >= 0) {
            g_pipePath = pipePath;
        } else {
            unlink(pipePath.c_str());
        }
    }
    return 1;
}

void platReleaseSingleInstance() {
    if (g_pipeFd >= 0) {
        close(g_pipeFd);
        g_pipeFd = -1;
        unlink(g_pipePath.c_str());
        g_pipePath.clear();
    }
    if (g_lockFd >= 0) {
        close(g_lockFd); // releases the lock
        g_lockFd = -1;
    }
}

int platServiceRaiseRequests() {
    if (g_pipeFd < 0) {
        return 0;
    }
    int requests = 0;
    char buffer[64];
    for (;;) {
        const ssize_t n = read(g_pipeFd, buffer, sizeof(buffer));
        if (n <= 0) {
            break;
        }
        requests += static_cast<int>(n);
    }
    if (requests > 0 && platGetWindow() != nullptr) {
        platMinimizeWindow();
        platRestoreWindow();
    }
    return requests;
}
