// What the content tools share about their files: an output that names one
// of the tool's own inputs is refused before anything is written, and names
// are made absolute before a tool changes its current folder.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

// True when both names lead to one existing file (the same device and inode,
// links followed), however they are spelled.
inline bool toolSameFile(const std::string &a, const std::string &b) {
    struct stat sa;
    struct stat sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The name made absolute against the current folder (unchanged when it is
// already absolute or the folder cannot be read).
inline std::string toolAbsolute(const std::string &name) {
    if (name.empty() || name[0] == '/') {
        return name;
    }
    char *here = getcwd(nullptr, 0);
    if (here == nullptr) {
        return name;
    }
    std::string full = std::string(here) + "/" + name;
    free(here);
    return full;
}
