#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Every chunk of PNG data (after its 8-byte signature) up to "IEND" must lie
// inside the data: the PNG library would otherwise allocate what a chunk's
// length claims before finding out that the bytes are not there. Null when
// they fit, else the fault.
inline const char *pngChunkFault(const uint8_t *data, size_t size) {
    size_t pos = 8;
    while (size >= pos && size - pos >= 12) {
        const uint32_t length = uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 |
                                uint32_t(data[pos + 2]) << 8 | data[pos + 3];
        if (length > size - pos - 12)
            return "a chunk runs past the end of the data";
        const bool end = std::memcmp(data + pos + 4, "IEND", 4) == 0;
        pos += 12 + size_t(length);
        if (end)
            return nullptr;
    }
    return "the data ends before its IEND chunk";
}
