// zfile: writes and reads the engine's compressed data files.
//
//   zfile pack IN OUT   writes OUT: 8 bytes "QVZ1" and four zeros, the size
//                       of IN as 8 ASCII digits, then IN as a zlib stream
//   zfile unpack FILE   writes the unpacked contents of FILE to the standard
//                       output; exits 1 with a message when FILE is broken

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/util/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <zlib.h>

namespace {

constexpr long long kMaxSize = 99999999; // what 8 decimal digits can state

int Usage() {
    std::fprintf(stderr, "usage: zfile pack IN OUT\n       zfile unpack FILE\n");
    return 2;
}

// The whole file, when it holds at most maxSize bytes: the size is checked
// before anything is read or allocated.
enum class eRead { ok, failed, tooLarge };
eRead ReadAll(const char *name, long long maxSize, std::vector<unsigned char> *bytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(name, ec);
    if (ec) {
        return eRead::failed;
    }
    if (size > static_cast<std::uintmax_t>(maxSize)) {
        return eRead::tooLarge;
    }
    gFile *f = fileOpen(name, kFileRead);
    if (f == nullptr) {
        return eRead::failed;
    }
    bytes->resize(static_cast<size_t>(size));
    const int n = bytes->empty() ? 0 : fileRead(f, bytes->data(), static_cast<int>(bytes->size()));
    fileClose(f);
    return n == static_cast<int>(bytes->size()) ? eRead::ok : eRead::failed;
}

int Pack(const char *in, const char *out) {
    std::vector<unsigned char> data;
    const eRead read = ReadAll(in, kMaxSize, &data);
    if (read == eRead::tooLarge) {
        std::fprintf(stderr, "zfile: %s is larger than %lld bytes\n", in, kMaxSize);
        return 1;
    }
    if (read != eRead::ok) {
        std::fprintf(stderr, "zfile: cannot read %s\n", in);
        return 1;
    }
    uLongf packedSize = compressBound(static_cast<uLong>(data.size()));
    std::vector<unsigned char> file(16 + packedSize);
    std::memcpy(file.data(), "QVZ1\0\0\0\0", 8);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%08lld", static_cast<long long>(data.size()));
    std::memcpy(file.data() + 8, digits, 8);
    if (compress2(file.data() + 16, &packedSize, data.data(), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        std::fprintf(stderr, "zfile: zlib cannot compress %s\n", in);
        return 1;
    }
    file.resize(16 + packedSize);
    if (!fileSaveWhole(out, file.data(), static_cast<int>(file.size()))) {
        std::fprintf(stderr, "zfile: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

int Unpack(const char *name) {
    std::vector<unsigned char> data;
    // The engine reads no compressed file larger than an int can count.
    if (ReadAll(name, 0x7FFFFFFF, &data) != eRead::ok) {
        std::fprintf(stderr, "zfile: cannot read %s\n", name);
        return 1;
    }
    void *block = nullptr;
    const char *reason = nullptr;
    const int n = fileUnpack(data.data(), static_cast<int>(data.size()), &block, &reason);
    if (block == nullptr) {
        std::fprintf(stderr, "zfile: %s is broken: %s\n", name, reason ? reason : "unknown");
        return 1;
    }
    const size_t written = std::fwrite(block, 1, static_cast<size_t>(n), stdout);
    memFree(block);
    if (written != static_cast<size_t>(n) || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "zfile: cannot write the standard output\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // The engine's messages are the tool's errors: on the standard error.
    errLogSetSink(errLogToStderr);
    if (argc == 4 && std::strcmp(argv[1], "pack") == 0) {
        return Pack(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "unpack") == 0) {
        return Unpack(argv[2]);
    }
    return Usage();
}
