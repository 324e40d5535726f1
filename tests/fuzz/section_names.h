#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"

// The first sections of a loaded ini file (at most `most`), for the layout
// fuzz targets.
inline std::vector<std::string> FirstSectionNames(const char *file, size_t most) {
    std::vector<char> buffer(4096);
    iniGetSectionNames(file, buffer.data(), static_cast<int>(buffer.size()));
    std::vector<std::string> names;
    for (const char *at = buffer.data(); *at != 0 && names.size() < most; at += std::strlen(at) + 1)
        names.emplace_back(at);
    return names;
}

// The k-th of the widget kinds that an input's pick byte chooses for one
// section: a few kinds a section, every kind reached as the byte varies.
template <size_t N> const char *PickedKind(const char *const (&kinds)[N], int pick, int k) {
    return kinds[static_cast<size_t>(pick + k * 5) % N];
}
