#pragma once

#include <cstdint>

#include "engine/util/strings.h"

// Shared pieces of the map-object record readers and writers.

namespace Map {

// True for a null or empty file name.
bool IsEmptyPath(const sFilePath &file);

// HashString("null"): the stored animation hash that means "no animation".
uint32_t NullAnimHash();

// True when an ini animation value names an animation: not empty and not
// "null" in any letter case.
bool IsAnimName(const char *value);

// The shortest plain decimal (no exponent, at most nine fraction digits) that
// reads back through iniParseFloat as exactly value; false (the text holding
// nine fraction digits) when none does.
bool FormatIniFloat(float value, gFixedStr<64> &out);

// Writes keys of one section into the cached ini file (not saved).
struct IniWriter {
    sFilePath file;
    const char *section;

    void Int(const char *key, int value) const;
    void Float(const char *key, float value) const;
    void Text(const char *key, const char *value) const;
};

} // namespace Map
