// Compressed data files: bytes 0 to 7 are not read, bytes 8 to 15 hold the
// unpacked size in ASCII decimal, and a zlib stream follows from byte 16.

#include "engine/data/files.h"
#include "engine/data/files_internal.h"
#include "engine/util/memory.h"

#include <climits>
#include <cstring>
#include <zlib.h>

namespace {

constexpr int kHeaderSize = 16;
// Room beyond the stated size that the unpacked data may take.
constexpr int kSlack = 256;

// The stated size, read like atoi: leading blanks, a sign, then digits up
// to the first other character, within bytes 8 to 15.
long long StatedSize(const unsigned char *data) {
    int i = 8;
    const int end = 16;
    while (i < end && (data[i] == ' ' || (data[i] >= '\t' && data[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < end && (data[i] == '+' || data[i] == '-')) {
        negative = data[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < end && data[i] >= '0' && data[i] <= '9') {
        value = value * 10 + (data[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

} // namespace

namespace qvfiles {

int Unpack(const unsigned char *data, long long size, void **out, const char **reason) {
    *out = nullptr;
    if (data == nullptr || size < kHeaderSize) {
        *reason = "shorter than its 16-byte header";
        return 0;
    }
    long long stated = StatedSize(data);
    if (stated < 0) {
        stated = 0; // no room is claimed; the slack still applies
    }
    const long long capacity = stated + kSlack; // at most 99,999,999 + 256
    unsigned char *block =
        static_cast<unsigned char *>(memAlloc(static_cast<size_t>(capacity) + 1));
    if (block == nullptr) {
        *reason = "no memory for the unpacked data";
        return 0;
    }
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (inflateInit(&z) != Z_OK) {
        memFree(block);
        *reason = "zlib cannot start";
        return 0;
    }
    // zlib counts in uInt; feed the input in chunks so that any length works.
    const unsigned char *in = data + kHeaderSize;
    long long inLeft = size - kHeaderSize;
    z.next_out = block;
    z.avail_out = static_cast<uInt>(capacity);
    // Z_OK means zlib made progress, so the loop ends: with the stream's end,
    // an error, the input used up, or Z_BUF_ERROR when the room is full.
    int ret = Z_OK;
    while (ret == Z_OK) {
        if (z.avail_in == 0) {
            if (inLeft == 0) {
                break;
            }
            const uInt chunk =
                inLeft > INT_MAX ? static_cast<uInt>(INT_MAX) : static_cast<uInt>(inLeft);
            z.next_in = const_cast<Bytef *>(in);
            z.avail_in = chunk;
            in += chunk;
            inLeft -= chunk;
        }
        ret = inflate(&z, Z_NO_FLUSH);
    }
    const long long produced = static_cast<long long>(z.total_out);
    const bool full = z.avail_out == 0;
    inflateEnd(&z);
    if (ret != Z_STREAM_END) {
        memFree(block);
        if (ret == Z_BUF_ERROR && full) {
            *reason = "unpacks to more than its stated size";
        } else if (ret == Z_OK || ret == Z_BUF_ERROR) {
            *reason = "its zlib stream does not end";
        } else {
            *reason = "its zlib stream is damaged";
        }
        return 0;
    }
    block[produced] = 0;
    *out = block;
    return static_cast<int>(produced);
}

} // namespace qvfiles

int fileUnpack(const void *data, int size, void **out, const char **reason) {
    if (out == nullptr) {
        return 0;
    }
    const char *why = nullptr;
    const int n = qvfiles::Unpack(static_cast<const unsigned char *>(data), size, out, &why);
    if (reason != nullptr) {
        *reason = why;
    }
    return n;
}
