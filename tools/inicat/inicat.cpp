// inicat FILE: prints an ini file as the engine parses it, one "[name]" line
// per section and one "key=value" line per key (UTF-8), in the engine's
// order, duplicates included. Exits 1 when the file cannot be read or holds
// text the engine rejects.

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"

#include <cstdio>

namespace {

void Print(void *, const char *name, const char *value) {
    if (value) {
        std::printf("%s=%s\n", name, value);
    } else {
        std::printf("[%s]\n", name);
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: inicat FILE\n");
        return 2;
    }
    // The engine's own warnings stay quiet: the output is the file's entries.
    logSetLevel(-1);
    const char *name = argv[1];
    if (!fileExists(sFilePath(name))) {
        std::fprintf(stderr, "inicat: cannot read %s\n", name);
        return 1;
    }
    iniVisit(sFilePath(name), Print, nullptr);
    if (iniIsBroken(sFilePath(name))) {
        std::fprintf(stderr, "inicat: %s holds broken text; the engine reads it as empty\n", name);
        return 1;
    }
    std::fflush(stdout);
    return 0;
}
