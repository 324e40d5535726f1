// animc: the animation table compiler.
//
//   animc compile SOURCE.ini TABLE.bin   one record per section of the source
//   animc dump TABLE.bin [OUT.ini]       the table back in the source form
//
// Faults of the source or the table are written to the error log and to the
// standard error; the exit status is 1 then, 2 for a wrong command line.
// Outputs are replaced whole: a failed write leaves the old file as it was.

#include <cstdio>
#include <cstring>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "game/core/animation_table.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: animc compile SOURCE.ini TABLE.bin\n"
                         "       animc dump TABLE.bin [OUT.ini]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    // The engine's messages are the tool's errors: on the standard error.
    errLogSetSink(errLogToStderr);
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
        const size_t length = std::strlen(text.c_str());
        if (argc == 4) {
            // Replaced whole or not at all.
            if (fileSaveWhole(argv[3], text.c_str(), int(length)) != 1) {
                std::fprintf(stderr, "animc: cannot write %s\n", argv[3]);
                return 1;
            }
            return 0;
        }
        const bool ok = std::fwrite(text.c_str(), 1, length, stdout) == length;
        return ok && std::fflush(stdout) == 0 ? 0 : 1;
    }
    return Usage();
}
