// Unpacks the input as a compressed data file.

#include "engine/data/files.h"
#include "engine/util/memory.h"

#include <climits>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > INT_MAX) {
        return 0;
    }
    void *block = nullptr;
    const int n = fileUnpack(data, static_cast<int>(size), &block);
    if (block != nullptr) {
        // Reads the byte just past the n unpacked ones, so the block must hold at least n + 1
        // bytes; volatile keeps the read from being dropped.
        volatile unsigned char sink = static_cast<unsigned char *>(block)[n];
        (void)sink;
    }
    memFree(block);
    return 0;
}
