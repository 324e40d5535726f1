// Fuzz target of the ini parser: parses the input as a cached file, then
// reads every entry back through the typed reads and changes a few of them.

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct sSeen {
    std::vector<std::string> sections;
    std::vector<std::string> keys;
};

// A null value marks a section name and anything else a key, so a key is kept without the section
// it came from.
void Collect(void *context, const char *name, const char *value) {
    sSeen &seen = *static_cast<sSeen *>(context);
    // The test runs before the push, so with 64 names held one more still goes in and the lists
    // stop at 65 together.
    if (seen.keys.size() + seen.sections.size() > 64) {
        return;
    }
    (value ? seen.keys : seen.sections).push_back(name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    logSetLevel(-1);
    iniUnloadAll();
    const char *file = "fuzz.ini";
    iniLoadFromMemory(file, data, static_cast<int>(size));

    sSeen seen;
    iniVisit(file, Collect, &seen);
    // Keys from later sections are also looked up under this first one. The pointer borrows from
    // seen, which must not change while it is in use.
    const char *section = seen.sections.empty() ? "" : seen.sections.front().c_str();
    for (const std::string &key : seen.keys) {
        iniGetString(file, section, key.c_str(), "d");
        iniGetString(file, nullptr, key.c_str(), "d");
        iniGetStringW(file, section, key.c_str(), u"d");
        iniGetInt(file, section, key.c_str(), 0);
        iniGetFloat(file, nullptr, key.c_str(), 0.0f);
        iniGetTextW(file, nullptr, key.c_str(), u"d");
    }
    char names[64];
    // The size offered runs from 0 to 63: an input of 130 bytes gives 2, one of 128 gives 0, so
    // very short buffers are tried too.
    iniGetSectionNames(file, names, static_cast<int>(size % sizeof(names)));
    if (!seen.keys.empty()) {
        iniSetString(file, section, seen.keys.back().c_str(), "v", 0);
        iniSetStringW(file, "new", seen.keys.front().c_str(), u"w", 0);
        iniGetString(file, "new", seen.keys.front().c_str(), "");
    }
    if (!seen.sections.empty()) {
        iniSetInt(file, seen.sections.back().c_str(), "k", 1, 0);
    }
    iniVisit(file, nullptr, nullptr);
    iniUnloadAll();
    return 0;
}
