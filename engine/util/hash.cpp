/*
 * Hashes raw bytes, texts and paths to 32 bits. The text and path functions both end in the byte
 * hash, which mixes four bytes at a time, then the tail, then scrambles the result; the path
 * function first folds case and slashes into a local buffer.
 */
#include "engine/util/hash.h"

#include <cstring>

uint32_t strMurmurHash2Bytes(const void *bytes, size_t length, uint32_t seed) {
    const uint32_t m = 0x5bd1e995u;
    const int r = 24;
    const unsigned char *data = static_cast<const unsigned char *>(bytes);
    uint32_t h = seed ^ static_cast<uint32_t>(length);
    while (length >= 4) {
        // Assembling the word byte by byte allows unaligned data and gives the same hash on any
        // byte order.
        uint32_t k = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                     (static_cast<uint32_t>(data[2]) << 16) |
                     (static_cast<uint32_t>(data[3]) << 24);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        length -= 4;
    }
    switch (length) {
    case 3:
        h ^= static_cast<uint32_t>(data[2]) << 16;
        [[fallthrough]];
    case 2:
        h ^= static_cast<uint32_t>(data[1]) << 8;
        [[fallthrough]];
    case 1:
        h ^= data[0];
        h *= m;
        break;
    default:
        break;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

uint32_t strMurmurHash2(const char *text, uint32_t seed) {
    return strMurmurHash2Bytes(text ? text : "", text ? std::strlen(text) : 0, seed);
}

uint32_t strHashPath(const char *name) {
    if (!name || !name[0])
        return 0;
    char folded[260];
    size_t n = 0;
    // One place is kept for the terminator, so names that agree in their first 259 characters hash
    // alike.
    for (; name[n] && n < sizeof folded - 1; ++n) {
        char c = name[n];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c == '/')
            c = '\\';
        folded[n] = c;
    }
    folded[n] = 0;
    return strMurmurHash2Bytes(folded, n, 12345);
}
