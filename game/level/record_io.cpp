/*
 * Supports map-object records with small checks on file and animation names and with typed writes
 * into one section of a cached ini file. Floats become text that reads back unchanged where
 * possible.
 */
#include "game/level/record_io.h"

#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"

namespace Map {

bool IsEmptyPath(const sFilePath &file) {
    return file.IsNull() || file.Length() == 0;
}

uint32_t NullAnimHash() {
    static const uint32_t hash = HashString("null");
    return hash;
}

bool IsAnimName(const char *value) {
    return value != nullptr && value[0] != 0 && strCmpNoCase(value, "null") != 0;
}

bool FormatIniFloat(float value, gFixedStr<64> &out) {
    // Precision grows until the text parses back to the same float: 0.25 fails as "0" and "0.2",
    // then passes as "0.25".
    for (int digits = 0; digits <= 9; ++digits) {
        out.Format("%.*f", digits, double(value));
        if (iniParseFloat(out.c_str()) == value) {
            return true;
        }
    }
    return false;
}

void IniWriter::Int(const char *key, int value) const {
    iniSetInt(file, section, key, value, 0);
}

void IniWriter::Float(const char *key, float value) const {
    gFixedStr<64> text;
    FormatIniFloat(value, text);
    iniSetString(file, section, key, text.c_str(), 0);
}

void IniWriter::Text(const char *key, const char *value) const {
    iniSetString(file, section, key, value != nullptr ? value : "", 0);
}

} // namespace Map
