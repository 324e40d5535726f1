// The file access of the ini cache and the settings: loading a whole file and
// replacing one atomically. One small layer so that the cache does not care
// where the bytes come from.
#pragma once

#include <cstddef>
#include <string>

// Loads the whole file (names with '\' or '/', found without regard to case).
// False when it is missing or cannot be read whole; an empty file loads as
// true with no bytes.
bool iniIoLoad(const char *name, std::string *bytes);

// Replaces the file by the given bytes: a new file beside it is written,
// flushed to the disk and renamed over the old one. On any failure the old
// file stays untouched and false is returned.
bool iniIoReplace(const char *name, const void *data, size_t size);

// True when the file can be found (pack entry or disk), readable or not.
bool iniIoExists(const char *name);

// Keeps what could not be read cleanly: a new copy beside the file (name +
// suffix, then name + suffix + ".1", ".2", ...), never replacing an earlier
// one. KeepBeside writes the given bytes there, MoveBeside moves the disk file
// there (true also when there is no disk file). The name used goes to *chosen.
bool iniIoKeepBeside(const char *name, const char *suffix, const void *data, size_t size,
                     std::string *chosen);
bool iniIoMoveBeside(const char *name, const char *suffix, std::string *chosen);
