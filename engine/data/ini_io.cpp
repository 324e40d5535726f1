#include "engine/data/ini_io.h"

#include "engine/data/files.h"

#include <climits>

bool iniIoLoad(const char *name, std::string *bytes) {
    bytes->clear();
    if (!name || !*name) {
        return false;
    }
    const void *block = nullptr;
    const int size = fileLoad(sFilePath(name), &block);
    if (!block) {
        return false;
    }
    bytes->assign(static_cast<const char *>(block), static_cast<size_t>(size));
    fileFree(block);
    return true;
}

bool iniIoReplace(const char *name, const void *data, size_t size) {
    if (!name || !*name || size > static_cast<size_t>(INT_MAX)) {
        return false;
    }
    return fileSaveWhole(sFilePath(name), data, static_cast<int>(size)) == 1;
}

bool iniIoExists(const char *name) {
    return name && *name && fileExists(sFilePath(name)) == 1;
}

bool iniIoMoveAside(const char *name, const char *aside) {
    gFile *old = fileOpen(sFilePath(name), kFileRead);
    if (!old) {
        return true;
    }
    fileClose(old);
    return fileRename(sFilePath(name), sFilePath(aside)) == 1;
}
