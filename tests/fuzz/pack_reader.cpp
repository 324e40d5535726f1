// Opens the input as a pack archive, loads every entry it lists (compressed
// ones too) and gives the blocks back, twice for the first entry.

#include "engine/data/files.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const char *name = "fuzz.pak";
    FILE *f = std::fopen(name, "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    filePackOpen(name);
    const int count = filePackGetEntryCount();
    const void *first = nullptr;
    if (count > 0) {
        fileLoad(filePackGetEntryName(0), &first);
    }
    for (int i = 0; i < count; ++i) {
        const void *block = nullptr;
        const int n = fileLoad(filePackGetEntryName(i), &block);
        if (n > 0) {
            // Touch both ends: the data and the 0 byte after it.
            volatile unsigned char sink = static_cast<const unsigned char *>(block)[0];
            sink = static_cast<const unsigned char *>(block)[n];
            (void)sink;
        }
        fileFree(block);
    }
    filePackClose();
    fileFree(first); // a block lent out across the close
    std::remove(name);
    return 0;
}
