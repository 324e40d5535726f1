// Shared inside the file layer (files.cpp, pack.cpp, compressed_file.cpp).
#pragma once

#include "engine/util/strings.h"

#include <string>

namespace qvfiles {

// The name as UTF-8 (wide names converted); empty for a null name.
std::string NarrowName(const sFilePath &path);

// True when the name's last character is a lower-case 'z'.
bool EndsWithZ(const std::string &name);

// The pack side of fileLoad. Returns true when the pack had a non-empty entry
// of that name (then *size is the result of the load, 0 on failure), false
// when the name is to be looked for on disk.
bool PackLoad(const std::string &name, const void **out, int *size);

// True when the pack holds a non-empty entry of that name.
bool PackHas(const std::string &name);

// Unpacks a compressed data file held in memory; on failure returns 0 and
// sets *reason to a short text for the log.
int Unpack(const unsigned char *data, long long size, void **out, const char **reason);

} // namespace qvfiles
