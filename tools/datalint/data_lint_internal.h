// What the linter's files share: name helpers, the ini collector and the
// lists of the data files the checks read.
#pragma once

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/data/ini_file.h"
#include "tools/datalint/data_lint.h"

namespace {

inline std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

inline bool EqualNoCase(const std::string &a, const std::string &b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

inline bool StartsWith(const std::string &s, const std::string &head) {
    return s.compare(0, head.size(), head) == 0;
}

inline bool EndsWithNoCase(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && EqualNoCase(s.substr(s.size() - tail.size()), tail);
}

// '\' as '/', no "./" in front.
inline std::string Normal(std::string name) {
    std::replace(name.begin(), name.end(), '\\', '/');
    while (StartsWith(name, "./")) {
        name.erase(0, 2);
    }
    return name;
}

inline bool ReadBytes(const std::string &path, std::string *out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

inline int Int(const std::string *v, int fallback) {
    return v && !v->empty() ? iniParseInt(v->c_str()) : fallback;
}

inline float Float(const std::string *v, float fallback) {
    return v && !v->empty() ? iniParseFloat(v->c_str()) : fallback;
}

// The name with its first "%d" or "%0<width>d" replaced by the number; the
// name is data, so it is never used as a format itself.
inline std::string FrameName(const std::string &name, int number) {
    const size_t at = name.find('%');
    if (at == std::string::npos) {
        return name;
    }
    size_t i = at + 1;
    const bool zeros = i < name.size() && name[i] == '0';
    int width = 0;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])) && width < 100) {
        width = width * 10 + (name[i++] - '0');
    }
    if (i >= name.size() || name[i] != 'd') {
        return name;
    }
    std::string digits = std::to_string(number);
    if (int(digits.size()) < width) {
        digits.insert(0, size_t(width) - digits.size(), zeros ? '0' : ' ');
    }
    return name.substr(0, at) + digits + name.substr(i + 1);
}

inline bool IsNone(const std::string &v) {
    return v.empty() || v == "null";
}

struct sVisit {
    sLintIni *ini;
};

inline void Collect(void *context, const char *name, const char *value) {
    sLintIni *ini = static_cast<sVisit *>(context)->ini;
    if (value == nullptr) {
        ini->sections.push_back({name, {}});
    } else if (!ini->sections.empty()) {
        ini->sections.back().keys.emplace_back(name, value);
    }
}

// The widget layouts: every ini of these folders is one screen or panel.
const char *const kLayoutFolders[] = {"data/menu/", "data/interface/"};
// Shown before the sprite list is loaded: their fonts must be files.
const char *const kEarlyLayouts[] = {"data/menu/applicationLoading.ini"};

const char *const kSoundScripts[] = {"data/snd/sounds.ini", "data/snd/music.ini",
                                     "data/snd/gameSounds.ini"};
const char *const kObjectSoundScripts[] = {"data/buildings/sounds.ini", "data/bonus/sounds.ini",
                                           "data/obstacles/sounds.ini", "data/person/sounds.ini",
                                           "data/artefacts/sounds.ini"};
// Files of map-object sections (besides the maps' own "map.ini").
const char *const kObjectFiles[] = {"data/buildings/buildings.ini", "data/bonus/bonuses.ini",
                                    "data/person/persons.ini",      "data/fx/fx.ini",
                                    "data/artefacts/artefacts.ini", "data/buildings/icons.ini",
                                    "data/bonus/icons.ini",         "data/obstacles/icons.ini",
                                    "data/person/icons.ini",        "data/artefacts/icons.ini"};
// Effects whose sub-effects run one after the other ("Gates", "meteorFall"
// and "bookEffect" run theirs all at once and need no delays).
const char *const kCascades[] = {"shamanBridge"};

} // namespace
