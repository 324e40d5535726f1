/*
 * Wraps POSIX file calls for the rest of the engine and reports failure through the return value:
 * an empty string, 0, -1 or null. The functions share no state, so each answer reflects the disk
 * at the time of the call. fsResolvePath walks a name part by part, using the case-insensitive
 * folder search where the exact spelling is missing. fsPrivateTempDir takes its path from
 * fsPrivateTempPlace and returns it only if fsIsPrivateDir accepts what is there.
 */
#include "engine/platform/fs/file_system.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool Exists(const std::string &path) {
    struct stat st;
    // lstat does not follow a link, so a link whose target is gone still counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

// Folds only A to Z, independent of the locale; bytes above 127 must match exactly. The terminator
// takes part in the comparison, so "save" and "save1" differ at the fifth byte.
bool EqualNoCase(const char *a, const char *b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') {
            ca = static_cast<unsigned char>(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = static_cast<unsigned char>(cb - 'A' + 'a');
        }
        if (ca != cb) {
            return false;
        }
        if (ca == 0) {
            return true;
        }
    }
}

// The entry of folder dir whose name equals part without case; "" for none.
std::string FindNoCase(const std::string &dir, const std::string &part) {
    DIR *d = opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) {
        return std::string();
    }
    std::string best;
    bool found = false;
    while (dirent *e = readdir(d)) {
        if (EqualNoCase(e->d_name, part.c_str())) {
            // readdir returns entries in no fixed order, so the smallest name is chosen to make
            // the result repeatable: "SAVE" wins over "Save" because 'A' sorts before 'a'.
            if (!found || std::strcmp(e->d_name, best.c_str()) < 0) {
                best = e->d_name;
                found = true;
            }
        }
    }
    closedir(d);
    return best;
}

std::string HomeDir() {
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    struct passwd pw;
    struct passwd *result = nullptr;
    // getpwuid_r places its strings in this buffer, so pw_dir is valid only while the buffer
    // lives; returning it as a std::string copies it in time.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && pw.pw_dir != nullptr) {
        return pw.pw_dir;
    }
    return "/";
}

void StripTrailingSlashes(std::string *path) {
    // The size check keeps a lone "/" from becoming an empty path.
    while (path->size() > 1 && path->back() == '/') {
        path->pop_back();
    }
}

} // namespace

std::string fsResolvePath(const char *name) {
    if (name == nullptr || name[0] == 0) {
        return std::string();
    }
    std::string path(name);
    for (char &c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    // An exact match returns at once, with only its separators changed; doubled slashes, for
    // instance, stay.
    if (Exists(path)) {
        return path;
    }

    const bool absolute = path[0] == '/';
    const bool trailing = path.size() > 1 && path.back() == '/';
    std::vector<std::string> parts;
    size_t start = 0;
    // Empty pieces are dropped, so "a//b" yields "a" and "b". After the last piece start becomes
    // size + 1, which ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }

    std::string result = absolute ? "/" : "";
    bool searching = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string &part = parts[i];
        std::string candidate = result + part;
        // Result already carries the corrected spelling of the earlier parts, so each search runs
        // in the folder really on disk. With "data/Maps" on disk, "DATA/maps/new.bin" becomes
        // "data/Maps/new.bin". The dot parts are left for the system to interpret.
        if (searching && part != "." && part != ".." && !Exists(candidate)) {
            std::string match = FindNoCase(result, part);
            if (match.empty()) {
                searching = false; // the rest does not exist: keep its spelling
            } else {
                candidate = result + match;
            }
        }
        result = candidate;
        if (i + 1 < parts.size()) {
            result += '/';
        }
    }
    // Splitting lost the final separator, so it is put back here.
    if (trailing) {
        result += '/';
    }
    return result;
}

std::string fsUserDataDir() {
    const char *data = std::getenv("XDG_DATA_HOME");
    std::string dir;
    if (data != nullptr && data[0] == '/') {
        dir = data;
    } else {
        dir = HomeDir();
        StripTrailingSlashes(&dir);
        // When the home folder is the root, its slash already serves as the separator, and adding
        // another would give "//.local/share".
        dir += dir == "/" ? ".local/share" : "/.local/share";
    }
    StripTrailingSlashes(&dir);
    return dir;
}

int fsCreateDirs(const std::string &path, unsigned mode) {
    if (path.empty()) {
        return 0;
    }
    std::string dir = path;
    StripTrailingSlashes(&dir);
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? 1 : 0;
    }
    // Every prefix ending before a separator, then the whole path.
    for (size_t pos = 1; pos <= dir.size(); ++pos) {
        // For "/a/b" this makes "/a" and then "/a/b". Starting at position 1 skips the leading
        // slash, which would otherwise give an empty prefix.
        if (pos != dir.size() && dir[pos] != '/') {
            continue;
        }
        const std::string prefix = dir.substr(0, pos);
        // EEXIST is accepted because a parent may already be there or another process may have
        // just made it. It is also reported for a plain file, so the final stat decides.
        if (mkdir(prefix.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            return 0;
        }
    }
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int fsIsPrivateDir(const std::string &path) {
    struct stat st;
    if (path.empty() || lstat(path.c_str(), &st) != 0) {
        return 0;
    }
    // The 07777 mask includes the set-id and sticky bits, so a folder with mode 01700 is refused
    // as well.
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == 0700 ? 1 : 0;
}

std::string fsPrivateTempPlace() {
    const char *run = std::getenv("XDG_RUNTIME_DIR");
    if (run != nullptr && run[0] == '/') {
        std::string dir(run);
        StripTrailingSlashes(&dir);
        return dir + (dir == "/" ? "QuorvaneTemp" : "/QuorvaneTemp");
    }
    // The text needs at most 18 characters, 10 digits and the terminator, 29 bytes in all.
    char place[64];
    std::snprintf(place, sizeof place, "/tmp/QuorvaneTemp-%u", static_cast<unsigned>(getuid()));
    return place;
}

std::string fsPrivateTempDir() {
    const std::string dir = fsPrivateTempPlace();
    // mkdir fails on anything that exists, a link included; the check below
    // then decides whether what is there may be used.
    if (mkdir(dir.c_str(), 0700) == 0) {
        // The umask may have taken bits away; never adds any.
        chmod(dir.c_str(), 0700);
    }
    return fsIsPrivateDir(dir) ? dir : std::string();
}

int fsDeletePlainFiles(const std::string &path) {
    if (path.empty()) {
        return -1;
    }
    // Everything below works relative to this descriptor, so renaming or replacing the path in the
    // meantime cannot redirect the deletions to another folder.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    DIR *d = fdopendir(fd);
    if (d == nullptr) {
        close(fd);
        return -1;
    }
    // Names are gathered before anything is deleted, because changing a folder while reading it
    // may make readdir skip entries.
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
            continue;
        }
        struct stat st;
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            names.push_back(e->d_name);
        }
    }
    int deleted = 0;
    for (const std::string &n : names) {
        // A file that cannot be removed is left out of the count and does not stop the others.
        if (unlinkat(fd, n.c_str(), 0) == 0) {
            ++deleted;
        }
    }
    closedir(d); // closes fd too
    return deleted;
}

int fsRenameOver(const std::string &from, const std::string &to) {
    if (from.empty() || to.empty()) {
        return 0;
    }
    // rename works only within one file system; across two it fails and this returns 0.
    return std::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

std::FILE *fsOpenForWriting(const std::string &path, const char *mode) {
    if (path.empty() || mode == nullptr) {
        return nullptr;
    }
    int flags = 0;
    if (std::strcmp(mode, "wb") == 0) {
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    } else if (std::strcmp(mode, "ab") == 0) {
        flags = O_WRONLY | O_CREAT | O_APPEND;
    } else if (std::strcmp(mode, "r+b") == 0) {
        // No O_CREAT here: updating requires the file to exist.
        flags = O_RDWR;
    } else {
        return nullptr;
    }
    // O_NOFOLLOW guards only the last part of the path; links among the parent folders are still
    // followed. The 0644 matters only when the file is created, and the umask reduces it.
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE *f = fdopen(fd, mode);
    if (f == nullptr) {
        // The stream owns the descriptor only once fdopen succeeds, so on failure it must be
        // closed here.
        close(fd);
    }
    return f;
}
