// inicat FILE: prints an ini file as the engine parses it, one "[name]" line
// per section and one "key=value" line per key (UTF-8), in the engine's
// order, duplicates included. Exits 1 when the file is missing or cannot be
// read (a damaged compressed file), and after printing it when it holds
// sequences that are not valid text (the engine reads them as U+FFFD).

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
    // The engine's messages are the tool's errors: on the standard error.
    errLogSetSink(errLogToStderr);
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
    const int entries = iniVisit(sFilePath(name), Print, nullptr);
    std::fflush(stdout);
    if (iniIsBroken(sFilePath(name))) {
        if (entries == 0) {
            std::fprintf(stderr, "inicat: cannot read %s\n", name);
        } else {
            std::fprintf(stderr, "inicat: %s holds invalid text, read as U+FFFD\n", name);
        }
        return 1;
    }
    return 0;
}
