// datalint GAME_DIR: checks a built game folder against the rules the game's
// readers rely on. Prints one line per fault, "file: [section] key: reason"
// (or "file: reason" for a whole file), and exits 1 when there is any.
// datalint --names: the names the game's code looks up, "kind name" a line.

#include <cstdio>
#include <cstring>

#include "engine/data/error_log.h"
#include "tools/datalint/bounds_checks.h"
#include "tools/datalint/data_lint.h"
#include "tools/datalint/looked_up_names.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: datalint GAME_DIR | --names\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--names") == 0) {
        for (const sLookedUpName &n : lintLookedUpNames()) {
            std::printf("%s %s\n", lintLookedUpKindName(n.kind), n.name.c_str());
        }
        return 0;
    }
    // The engine's own warnings about the files stay quiet: the faults are
    // the report.
    logSetLevel(-1);
    CDataLint lint(argv[1]);
    lint.Run();
    for (const std::string &fault : lint.Faults()) {
        std::printf("%s\n", fault.c_str());
    }
    const size_t boundFaults = size_t(lintCheckBounds(argv[1]));
    if (!lint.Faults().empty() || boundFaults > 0) {
        std::fprintf(stderr, "datalint: %zu faults in %s\n", lint.Faults().size() + boundFaults,
                     argv[1]);
        return 1;
    }
    return 0;
}
