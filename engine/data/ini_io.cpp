/*
 * Wraps the engine's file calls for callers that want byte strings and true or false, turning away
 * null or empty names before those calls.
 */
#include "engine/data/ini_io.h"

#include "engine/data/files.h"
#include "engine/platform/fs/file_system.h"

#include <climits>
#include <sys/stat.h>

bool iniIoLoad(const char *name, std::string *bytes) {
    // Cleared first, so a failed load leaves no earlier bytes behind.
    bytes->clear();
    if (!name || !*name) {
        return false;
    }
    const void *block = nullptr;
    const int size = fileLoad(sFilePath(name), &block);
    if (!block) {
        return false;
    }
    // Copied before the release, since the block may be a pack entry shared with other holders.
    bytes->assign(static_cast<const char *>(block), static_cast<size_t>(size));
    fileFree(block);
    return true;
}

bool iniIoReplace(const char *name, const void *data, size_t size) {
    // The size is cast to int below: 2147483647 still passes, one more would not fit.
    if (!name || !*name || size > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    return fileSaveWhole(sFilePath(name), data, static_cast<int>(size)) == 1;
}

bool iniIoExists(const char *name) {
    if (!name || !*name) {
        return false;
    }
    if (fileExists(sFilePath(name)) == 1) {
        return true;
    }
    // A plain file that cannot be opened (no permission) is there all the same.
    struct stat st;
    // S_ISREG keeps a directory of that name from counting as a file.
    return stat(fsResolvePath(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool iniIoKeepBeside(const char *name, const char *suffix, const void *data, size_t size,
                     std::string *chosen) {
    char used[4096];
    if (!name || !*name || size > static_cast<size_t>(INT_MAX) ||
        fileKeepBeside(sFilePath(name), suffix, data, static_cast<int>(size), used, sizeof(used)) !=
            1) {
        return false;
    }
    *chosen = used;
    return true;
}

bool iniIoMoveBeside(const char *name, const char *suffix, std::string *chosen) {
    char used[4096];
    // On failure *chosen keeps its old value, so use it only after true.
    if (!name || !*name || fileMoveBeside(sFilePath(name), suffix, used, sizeof(used)) != 1) {
        return false;
    }
    *chosen = used;
    return true;
}
