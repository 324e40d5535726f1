// datalint GAME_DIR: checks a built game folder against the rules the game's
// readers rely on. Prints one line per fault, "file: [section] key: reason"
// (or "file: reason" for a whole file), and exits 1 when there is any.

#include <cstdio>

#include "engine/data/error_log.h"
#include "tools/datalint/data_lint.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: datalint GAME_DIR\n");
        return 2;
    }
    // The engine's own warnings about the files stay quiet: the faults are
    // the report.
    logSetLevel(-1);
    CDataLint lint(argv[1]);
    lint.Run();
    for (const std::string &fault : lint.Faults()) {
        std::printf("%s\n", fault.c_str());
    }
    if (!lint.Faults().empty()) {
        std::fprintf(stderr, "datalint: %zu faults in %s\n", lint.Faults().size(), argv[1]);
        return 1;
    }
    return 0;
}
