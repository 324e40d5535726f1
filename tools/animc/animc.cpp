// animc: the animation table compiler.
//
//   animc compile SOURCE.ini TABLE.bin   one record per section of the source
//   animc dump TABLE.bin [OUT.ini]       the table back in the source form
//
// Faults of the source or the table are written to the error log and to the
// standard error; the exit status is 1 then, 2 for a wrong command line.

#include <cstdio>
#include <cstring>

#include "engine/data/error_log.h"
#include "game/core/animation_table.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: animc compile SOURCE.ini TABLE.bin\n"
                         "       animc dump TABLE.bin [OUT.ini]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    SetAnimationTableEcho(true);
    if (argc < 3) {
        return Usage();
    }
    if (std::strcmp(argv[1], "compile") == 0 && argc == 4) {
        const int count = CompileAnimationTable(argv[2], argv[3]);
        if (count < 0) {
            std::fprintf(stderr, "animc: %s: not compiled (see gerr.log)\n", argv[2]);
            return 1;
        }
        std::printf("animc: %d animations written to %s\n", count, argv[3]);
        return 0;
    }
    if (std::strcmp(argv[1], "dump") == 0 && (argc == 3 || argc == 4)) {
        gHeapStr text;
        if (!DumpAnimationTable(argv[2], &text)) {
            std::fprintf(stderr, "animc: %s: not a readable animation table (see gerr.log)\n",
                         argv[2]);
            return 1;
        }
        FILE *out = argc == 4 ? std::fopen(argv[3], "wb") : stdout;
        if (out == nullptr) {
            std::fprintf(stderr, "animc: cannot write %s\n", argv[3]);
            return 1;
        }
        const size_t length = std::strlen(text.c_str());
        const bool ok = std::fwrite(text.c_str(), 1, length, out) == length;
        if (out != stdout && std::fclose(out) != 0) {
            return 1;
        }
        return ok ? 0 : 1;
    }
    return Usage();
}
