// Files on disk, loading through the pack, the system's folders and the
// atomic replacement of saved files.

#include "engine/data/files.h"

#include "engine/data/error_log.h"
#include "engine/data/files_internal.h"
#include "engine/data/ini_file.h"
#include "engine/platform/fs/atomic_file.h"
#include "engine/platform/fs/file_system.h"
#include "engine/util/memory.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// A handle of one of two kinds: fileOpen fills stream, while fileOpenReplace sets replacing and
// leaves stream null. Seek, size and read need a stream and so refuse a replacement. The handle is
// owned by the caller until fileClose or fileCommitReplace deletes it.
struct gFile {
    FILE *stream = nullptr; // an ordinary open file
    bool replacing = false; // a replacement from fileOpenReplace
    sFsReplace replace;
    int error = 0; // errno of the first failed write into a replacement
};

namespace {

// The strings behind the path getters, which return pointers into them. Such a pointer must not be
// kept across fileInitPaths or fileResetPaths, which replace the strings.
struct sFolders {
    bool ready = false;
    std::string gameDir; // ends with '/'
    std::string profileDir;
    std::string gameIni = "game.ini";
    std::string profileIni;
    std::string scoresIni;
    std::string profGameIni;
    bool tempChecked = false;
    std::string tempDir;
};
sFolders g_folders;

// The one place where the file layer reads "game.ini" [main].
std::string GameIniMain(const char *key) {
    const char *value = iniGetString(sFilePath(g_folders.gameIni.c_str()), "main", key, "");
    return value != nullptr ? value : "";
}

// A profile folder name of "game.ini": one folder inside the data home. A
// name that could lead out of it ("..", a separator) is refused, logged, and
// read as empty, so that the default takes its place.
std::string ProfileFolderName(const char *key) {
    std::string name = GameIniMain(key);
    // The backslash is refused as well because fileInitPaths turns backslashes into '/', which
    // would make it a separator.
    if (name.find("..") != std::string::npos || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos) {
        errLog("game.ini [main] %s \"%s\" is not one folder name; it is not used for the "
               "profile folder\n",
               key, name.c_str());
        name.clear();
    }
    return name;
}

// Cuts the text to size - 1 bytes and ends it with a null: "abcdef" into a size of 4 gives "abc".
// A null buffer or a size of 0 or less is ignored, so callers may leave the output out.
void CopyOut(char *buffer, int size, const std::string &text) {
    if (buffer == nullptr || size <= 0) {
        return;
    }
    const size_t n =
        text.size() < static_cast<size_t>(size) - 1 ? text.size() : static_cast<size_t>(size) - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

std::string Slashes(std::string path) {
    for (char &c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

// Opens the disk file for reading; folders do not count as files.
FILE *OpenForReading(const std::string &name) {
    const std::string path = fsResolvePath(name.c_str());
    if (path.empty()) {
        return nullptr;
    }
    FILE *f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return nullptr;
    }
    struct stat st;
    // Opening a folder for reading can succeed on POSIX systems, so the open file is asked what it
    // is. Asking the handle and not the name also rules out a change between test and open.
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

// Returns the byte count and hands the caller a block to release with fileFree. On failure it
// returns 0 and leaves *out alone, which is why fileLoad sets it to null beforehand. An empty file
// counts as a failure.
int LoadFromDisk(const std::string &name, const void **out) {
    FILE *f = OpenForReading(name);
    if (f == nullptr) {
        return 0;
    }
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || st.st_size <= 0) {
        std::fclose(f);
        return 0;
    }
    // The count is returned as an int, and the block needs one byte more for the closing null.
    if (st.st_size > INT_MAX - 1) {
        errLog("File is too large to load (%s)\n", name.c_str());
        std::fclose(f);
        return 0;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    unsigned char *block = static_cast<unsigned char *>(memAlloc(size + 1));
    if (block == nullptr) {
        errLog("No memory to load file (%s)\n", name.c_str());
        std::fclose(f);
        return 0;
    }
    const size_t n = std::fread(block, 1, size, f);
    std::fclose(f);
    if (n == 0) {
        memFree(block);
        return 0;
    }
    // Ends at the bytes really read, so text files can be used as C strings even after a short
    // read.
    block[n] = 0;
    // The name alone decides whether the data is unpacked. The packed block is freed on each path
    // through this branch; only the unpacked one can reach the caller.
    if (qvfiles::EndsWithZ(name)) {
        void *unpacked = nullptr;
        const char *reason = "";
        const int m = qvfiles::Unpack(block, static_cast<long long>(n), &unpacked, &reason);
        memFree(block);
        if (unpacked == nullptr) {
            errLog("Cannot unpack compressed file (%s): %s\n", name.c_str(), reason);
            return 0;
        }
        // A stream that unpacks to nothing succeeds with a block but a count of 0. The block is
        // freed here, since the caller would take 0 for a failure and never free it.
        if (m == 0) {
            memFree(unpacked);
            return 0;
        }
        *out = unpacked;
        return m;
    }
    // A read error leaves the bytes read so far.
    *out = block;
    return static_cast<int>(n);
}

} // namespace

namespace qvfiles {

// Gives each path as narrow text, wide ones converted to UTF-8. A null path becomes the empty
// name, which the callers treat as a failure.
std::string NarrowName(const sFilePath &path) {
    if (path.IsNull()) {
        return std::string();
    }
    if (path.isWide == 0) {
        return path.Narrow();
    }
    const char16_t *wide = path.Wide();
    const int length = strWideToUtf8Length(wide);
    // One char more than the text needs leaves room for a terminator; the resize below drops it,
    // so that it does not become part of the name.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    strWideToUtf8(wide, text.data(), text.size());
    text.resize(static_cast<size_t>(length));
    return text;
}

// Tests the last letter, not the extension, and only in lower case: "map.datz" and "mapz" both
// count, "MAPZ" does not.
bool EndsWithZ(const std::string &name) {
    return !name.empty() && name.back() == 'z';
}

} // namespace qvfiles

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

gFile *fileOpen(const sFilePath &path, int mode) {
    const std::string name = qvfiles::NarrowName(path);
    if (name.empty()) {
        return nullptr;
    }
    FILE *f = nullptr;
    if (mode == kFileRead) {
        f = OpenForReading(name);
    } else {
        const std::string resolved = fsResolvePath(name.c_str());
        // kFileWrite asks for an emptied file; any mode other than read and write asks for "r+b",
        // which updates a file in place and keeps its contents.
        f = fsOpenForWriting(resolved, mode == kFileWrite ? "wb" : "r+b");
    }
    if (f == nullptr) {
        return nullptr;
    }
    gFile *file = new gFile;
    file->stream = f;
    return file;
}

int fileClose(gFile *file) {
    if (file == nullptr) {
        return 0;
    }
    int ok = 1;
    // Closing a replacement gives it up; only fileCommitReplace puts the new contents in place.
    if (file->replacing) {
        fsReplaceAbort(&file->replace);
    } else if (file->stream != nullptr && std::fclose(file->stream) != 0) {
        ok = 0; // what was written may not all have reached the file
    }
    delete file;
    return ok;
}

// Returns 0 on success and 1 on failure, the reverse of fileClose and fileExists.
int fileSeek(gFile *file, int offset) {
    if (file == nullptr || file->stream == nullptr || offset < 0) {
        return 1;
    }
    return fseeko(file->stream, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : 1;
}

int fileGetSize(gFile *file) {
    if (file == nullptr || file->stream == nullptr) {
        return 0;
    }
    // fstat does not see bytes still waiting in the stdio buffer, so they are pushed out before
    // the size is asked.
    std::fflush(file->stream);
    struct stat st;
    if (fstat(fileno(file->stream), &st) != 0 || st.st_size < 0) {
        return 0;
    }
    return st.st_size > INT_MAX ? INT_MAX : static_cast<int>(st.st_size);
}

int fileRead(gFile *file, void *buffer, int n) {
    if (file == nullptr || file->stream == nullptr || buffer == nullptr || n <= 0) {
        return 0;
    }
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(n), file->stream));
}

// A replacement write is all or nothing and returns n or 0. A write to a stream returns what
// fwrite accepted, or 0 when the flush fails.
int fileWrite(gFile *file, const void *buffer, int n) {
    if (file == nullptr || buffer == nullptr || n <= 0) {
        return 0;
    }
    if (file->replacing) {
        // Cleared so that a failure that sets no errno is not blamed on an older error. Only the
        // first non-zero code is kept, for the message of fileCommitReplace.
        errno = 0;
        if (!fsReplaceWrite(&file->replace, buffer, static_cast<size_t>(n))) {
            if (file->error == 0) {
                file->error = errno;
            }
            return 0;
        }
        return n;
    }
    if (file->stream == nullptr) {
        return 0;
    }
    const size_t written = std::fwrite(buffer, 1, static_cast<size_t>(n), file->stream);
    // Flushing at once makes an error such as a full disk show up in this call instead of a later
    // one.
    if (std::fflush(file->stream) != 0) {
        return 0;
    }
    return static_cast<int>(written);
}

int fileExists(const sFilePath &path) {
    const std::string name = qvfiles::NarrowName(path);
    if (name.empty()) {
        return 0;
    }
    // Looks in the pack before the disk, the same order as fileLoad.
    if (qvfiles::PackHas(name)) {
        return 1;
    }
    FILE *f = OpenForReading(name);
    if (f == nullptr) {
        return 0;
    }
    std::fclose(f);
    return 1;
}

int fileLoad(const sFilePath &path, const void **out) {
    if (out == nullptr) {
        return 0;
    }
    *out = nullptr;
    const std::string name = qvfiles::NarrowName(path);
    if (name.empty()) {
        return 0;
    }
    int size = 0;
    // An entry in the pack hides a disk file of the same name; the disk is tried only when the
    // pack does not deliver.
    if (qvfiles::PackLoad(name, out, &size)) {
        return size;
    }
    return LoadFromDisk(name, out);
}

void fileFree(const void *block) {
    memFree(const_cast<void *>(block));
}

void fileChangeExtension(const char *source, const char *extension, char *destination, int size) {
    if (destination == nullptr || size <= 0) {
        return;
    }
    // Works on a copy, so source and destination may be the same buffer.
    std::string name = source != nullptr ? source : "";
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("/\\");
    // Only a dot after the last separator starts an extension. With "ini", "maps/level.txt"
    // becomes "maps/level.ini", but "maps.v2/level" becomes "maps.v2/level.ini". The extension is
    // passed without its dot.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        name.resize(dot + 1);
    } else {
        name += '.';
    }
    name += extension != nullptr ? extension : "";
    CopyOut(destination, size, name);
}

// ---------------------------------------------------------------------------
// Atomic replacement
// ---------------------------------------------------------------------------

namespace {

// The file a replacement writes: the disk file of that name, or, when that is
// a symbolic link, the plain file it names (renaming over the link itself
// would turn it into a plain file and cut it from what it named). Empty, and
// logged, for a link that names nothing or no plain file.
std::string ReplaceTarget(const std::string &name) {
    const std::string path = fsResolvePath(name.c_str());
    struct stat st;
    // lstat looks at the link itself, not at what it names. A file that does not exist yet, as on
    // a first save, also leaves here with its plain path.
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    char *real = realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        errLog("Cannot save file (%s): it is a link that names no file (%s)\n", name.c_str(),
               std::strerror(errno));
        return std::string();
    }
    const std::string resolved = real;
    // realpath allocated this buffer with malloc, so it goes back through free and not memFree.
    std::free(real);
    if (stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        errLog("Cannot save file (%s): it is a link to %s, which is no plain file\n", name.c_str(),
               resolved.c_str());
        return std::string();
    }
    return resolved;
}

// A name no file or link has yet, for the first name of target + suffix,
// then target + suffix + ".1", ".2", ...; empty when every one is taken.
std::string FreeBesideName(const std::string &target, const char *suffix) {
    constexpr int kMaxCopies = 10000;
    const std::string base = target + (suffix != nullptr ? suffix : "");
    // Only ENOENT shows that a name is free. Other errors, such as a folder that may not be
    // searched, count as taken, and the limit makes sure the loop still ends.
    for (int n = 0; n < kMaxCopies; ++n) {
        const std::string candidate = n == 0 ? base : base + "." + std::to_string(n);
        struct stat st;
        // Also taken when a file answers to the name in another letter case.
        if (lstat(candidate.c_str(), &st) != 0 && errno == ENOENT &&
            lstat(fsResolvePath(candidate.c_str()).c_str(), &st) != 0 && errno == ENOENT) {
            return candidate;
        }
    }
    return std::string();
}

} // namespace

// The order of calls is fileOpenReplace, any number of fileWrite, then fileCommitReplace to save
// or fileClose to give up. Null means that nothing was begun and there is nothing to close.
gFile *fileOpenReplace(const sFilePath &target) {
    const std::string name = qvfiles::NarrowName(target);
    if (name.empty()) {
        return nullptr;
    }
    const std::string path = ReplaceTarget(name);
    if (path.empty()) {
        return nullptr;
    }
    gFile *file = new gFile;
    file->replacing = true;
    if (!fsReplaceBegin(&file->replace, path)) {
        errLog("Cannot create a file to replace (%s)\n", name.c_str());
        delete file;
        return nullptr;
    }
    return file;
}

// Uses up the handle whatever the result, so it must not be closed afterwards. A handle from
// fileOpen is merely closed and gives 0.
int fileCommitReplace(gFile *file) {
    if (file == nullptr) {
        return 0;
    }
    if (!file->replacing) {
        fileClose(file);
        return 0;
    }
    // Target, write state and error are copied out now because the message below is written after
    // the handle is deleted.
    const std::string target = file->replace.target;
    const bool wroteAll = !file->replace.failed;
    int error = file->error;
    errno = 0;
    const int ok = fsReplaceCommit(&file->replace);
    // If every write succeeded, the cause of a failure is the errno the commit left. Otherwise the
    // error of the first failed write is the real cause and is kept.
    if (wroteAll) {
        error = errno;
    }
    delete file;
    if (!ok) {
        errLog("Cannot save file (%s): %s%s%s%s; the old file is kept\n", target.c_str(),
               wroteAll ? "it could not be flushed or renamed" : "a write failed",
               error != 0 ? " (" : "", error != 0 ? std::strerror(error) : "",
               error != 0 ? ")" : "");
    }
    return ok;
}

// A size of 0 is valid, with data null or not: nothing is written and the commit saves an empty
// file.
int fileSaveWhole(const sFilePath &target, const void *data, int size) {
    if (size < 0 || (size > 0 && data == nullptr)) {
        return 0;
    }
    gFile *file = fileOpenReplace(target);
    if (file == nullptr) {
        return 0;
    }
    if (size > 0 && fileWrite(file, data, size) != size) {
        // The commit fails and logs; the old file stays.
    }
    return fileCommitReplace(file);
}

int fileRename(const sFilePath &from, const sFilePath &to) {
    const std::string a = qvfiles::NarrowName(from);
    const std::string b = qvfiles::NarrowName(to);
    if (a.empty() || b.empty()) {
        return 0;
    }
    return fsRenameOver(fsResolvePath(a.c_str()), fsResolvePath(b.c_str()));
}

int fileKeepBeside(const sFilePath &target, const char *suffix, const void *data, int size,
                   char *chosen, int chosenSize) {
    // Emptied first, so that after a failure the caller does not read an old name as the copy's.
    CopyOut(chosen, chosenSize, "");
    const std::string name = qvfiles::NarrowName(target);
    if (name.empty()) {
        return 0;
    }
    const std::string copy = FreeBesideName(fsResolvePath(name.c_str()), suffix);
    if (copy.empty()) {
        errLog("Cannot keep a copy of %s: every copy name is taken\n", name.c_str());
        return 0;
    }
    if (fileSaveWhole(sFilePath(copy.c_str()), data, size) != 1) {
        errLog("Cannot keep a copy of %s as %s\n", name.c_str(), copy.c_str());
        return 0;
    }
    CopyOut(chosen, chosenSize, copy);
    return 1;
}

int fileMoveBeside(const sFilePath &target, const char *suffix, char *chosen, int chosenSize) {
    CopyOut(chosen, chosenSize, "");
    const std::string name = qvfiles::NarrowName(target);
    if (name.empty()) {
        return 0;
    }
    const std::string path = fsResolvePath(name.c_str());
    struct stat st;
    // With nothing to move, this is a success and chosen stays empty, which tells it apart from a
    // real move. lstat makes a link that names nothing count as present.
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return 1;
    }
    const std::string copy = FreeBesideName(path, suffix);
    if (copy.empty()) {
        errLog("Cannot move %s aside: every copy name is taken\n", name.c_str());
        return 0;
    }
    if (fsRenameOver(path, copy) != 1) {
        errLog("Cannot move %s aside as %s (%s)\n", name.c_str(), copy.c_str(),
               std::strerror(errno));
        return 0;
    }
    CopyOut(chosen, chosenSize, copy);
    return 1;
}

// ---------------------------------------------------------------------------
// Pack from the settings
// ---------------------------------------------------------------------------

void filePackOpenFromSettings() {
    // Without a "pack" key no pack is opened and that is no error. Before fileInitPaths the key
    // comes from the "game.ini" of the current folder.
    const std::string pack = GameIniMain("pack");
    if (!pack.empty()) {
        filePackOpen(sFilePath(pack.c_str()));
    }
}

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------

int fileInitPaths() {
    char cwd[PATH_MAX];
    std::string game = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
    // The later names are appended directly, so gameDir must end in '/': "/opt/game" becomes
    // "/opt/game/", while the root "/" stays as it is.
    if (game.empty() || game.back() != '/') {
        game += '/';
    }
    // "game.ini" is read under its first name until the paths are set.
    std::string sub = ProfileFolderName("path");
    // "name" is the fallback for "path", also when "path" was refused by ProfileFolderName and
    // came back empty.
    if (sub.empty()) {
        sub = ProfileFolderName("name");
    }
    g_folders.gameDir = game;
    // Holds the full folder from here on, so a later change of the current folder does not lead to
    // another "game.ini".
    g_folders.gameIni = game + "game.ini";
    std::string profile = fsUserDataDir();
    if (sub.empty()) {
        errLog("game.ini [main] has neither \"path\" nor \"name\"; the profile folder is %s\n",
               profile.c_str());
    } else {
        profile += '/';
        profile += Slashes(sub);
    }
    // Trailing slashes go, so that the file names added below get exactly one separator. The
    // length test keeps a bare "/" from becoming empty.
    while (profile.size() > 1 && profile.back() == '/') {
        profile.pop_back();
    }
    g_folders.profileDir = profile;
    g_folders.profileIni = profile + "/profile.ini";
    g_folders.scoresIni = profile + "/scores.ini";
    g_folders.profGameIni = profile + "/profgame.ini";
    g_folders.ready = true;
    // The paths are already set here: if the folder cannot be created the result is 0, but the
    // getters still return them.
    if (!fsCreateDirs(profile, 0755)) {
        errLog("Cannot create the profile folder (%s)\n", profile.c_str());
        return 0;
    }
    return 1;
}

void fileGetProfileDir(char *buffer, int size) {
    CopyOut(buffer, size, g_folders.profileDir);
}

void fileGetGameDir(char *buffer, int size) {
    CopyOut(buffer, size, g_folders.gameDir);
}

// Before fileInitPaths this is the relative "game.ini", whereas the three getters for the
// profile's files return empty strings.
const char *fileGetGameIniPath() {
    return g_folders.gameIni.c_str();
}
const char *fileGetProfileIniPath() {
    return g_folders.profileIni.c_str();
}
const char *fileGetScoresIniPath() {
    return g_folders.scoresIni.c_str();
}
const char *fileGetProfGameIniPath() {
    return g_folders.profGameIni.c_str();
}

const char *fileGetTempDir() {
    if (!g_folders.tempChecked) {
        // Set before the check, so a refusal is remembered too: it is logged once, and later calls
        // return the empty string without trying again.
        g_folders.tempChecked = true;
        g_folders.tempDir = fsPrivateTempDir();
        if (g_folders.tempDir.empty()) {
            errLog("The temporary folder %s is not a folder private to this user; it is not "
                   "used\n",
                   fsPrivateTempPlace().c_str());
        }
    }
    return g_folders.tempDir.c_str();
}

int fileCreateDir(const sFilePath &path) {
    const std::string name = qvfiles::NarrowName(path);
    if (name.empty()) {
        return 0;
    }
    return fsCreateDirs(fsResolvePath(name.c_str()), 0755);
}

int fileDeleteAllInDir(const sFilePath &path) {
    const std::string name = qvfiles::NarrowName(path);
    if (name.empty()) {
        return -1; // never the current folder by accident
    }
    return fsDeletePlainFiles(fsResolvePath(name.c_str()));
}

// Also clears tempChecked, so the next fileGetTempDir checks the folder afresh.
void fileResetPaths() {
    g_folders = sFolders();
}
