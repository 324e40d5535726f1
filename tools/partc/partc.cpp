// partc: the particle parameter files of the screen effects.
//
//   partc build SOURCE.ini OUT.bin   the 128-byte block from named fields
//   partc dump IN.bin                the block back in the source form
//   partc sheet OUT.png              the default particle sheet, 8 x 2 cells
//                                    of 32 x 32 pixels
//
// Faults go to the standard error with the file and line; the exit status is
// 1 then (nothing is written), 2 for a wrong command line. Every output is
// written into a temporary file beside it, every write, the flush and the
// close checked, and renamed over it only when whole: a failure (a full disk)
// keeps the old file. An output that is the source is refused; a dump that
// cannot be written whole to the standard output fails.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/fs/atomic_file.h"
#include "game/objects/effects/emitter_params.h"
#include "tools/tool_files.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: partc build SOURCE.ini OUT.bin\n"
                         "       partc dump IN.bin\n"
                         "       partc sheet OUT.png\n");
    return 2;
}

bool ReadWhole(const char *path, std::string *out) {
    std::FILE *f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    char buffer[4096];
    size_t n = 0;
    out->clear();
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        out->append(buffer, n);
        if (out->size() > (1u << 20)) {
            break; // no particle source is this long
        }
    }
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

int Build(const char *source, const char *target) {
    if (toolSameFile(source, target)) {
        std::fprintf(stderr, "partc: %s: the output is the source; nothing is written\n", target);
        return 1;
    }
    std::string text;
    if (!ReadWhole(source, &text)) {
        std::fprintf(stderr, "partc: %s cannot be read\n", source);
        return 1;
    }
    sEmitterParams params;
    char message[512];
    if (!ParseEmitterSource(text.data(), static_cast<int>(text.size()), source, &params, message,
                            sizeof message)) {
        std::fprintf(stderr, "partc: %s\n", message);
        return 1;
    }
    uint8_t block[kEmitterParamsSize];
    EncodeEmitterParams(params, block);
    if (!fsReplaceFile(target, block, sizeof block)) {
        std::fprintf(stderr, "partc: %s cannot be written (the old file is kept)\n", target);
        return 1;
    }
    return 0;
}

int Dump(const char *path) {
    std::string bytes;
    if (!ReadWhole(path, &bytes)) {
        std::fprintf(stderr, "partc: %s cannot be read\n", path);
        return 1;
    }
    sEmitterParams params;
    if (!DecodeEmitterParams(reinterpret_cast<const uint8_t *>(bytes.data()),
                             static_cast<int>(bytes.size()), &params)) {
        std::fprintf(stderr, "partc: %s: %zu bytes where a particle file has 128\n", path,
                     bytes.size());
        return 1;
    }
    std::vector<char> text(static_cast<size_t>(FormatEmitterSource(params, nullptr, 0)) + 1);
    FormatEmitterSource(params, text.data(), static_cast<int>(text.size()));
    if (std::fputs(text.data(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "partc: the dump of %s cannot be written\n", path);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The particle sheet: white shapes on transparency (the particles tint them).
// Only exact arithmetic and square roots, so the bytes are the same on every
// machine.
// ---------------------------------------------------------------------------

constexpr int kCell = 32;
constexpr int kColumns = 8;
constexpr int kRows = 2;

double Clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// A small integer hash for the lumps of the smoke puff.
uint32_t Hash(uint32_t x, uint32_t y) {
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// The coverage 0..1 of shape s at (dx, dy) from the cell centre, in cell
// radii (1 = 16 pixels); r is the shape's own radius.
double Shape(int shape, double dx, double dy, double r) {
    const double d = std::sqrt(dx * dx + dy * dy) / r;
    const double ax = std::fabs(dx) / r;
    const double ay = std::fabs(dy) / r;
    switch (shape) {
    case 0: // soft dot
        return Clamp01(1.0 - d) * Clamp01(1.0 - d);
    case 1: // hard dot with a one-pixel edge
        return Clamp01((1.0 - d) * 16.0 * r);
    case 2: // ring
        return Clamp01(1.0 - std::fabs(d - 0.7) * 5.0);
    case 3: { // four-point sparkle
        const double arm = Clamp01(1.0 - ax * ay * 40.0) * Clamp01(1.0 - d);
        return Clamp01(arm + Clamp01(1.0 - d * 3.0));
    }
    case 4: { // smoke puff: a soft dot with lumps
        const double lump =
            0.75 + 0.25 * double(Hash(uint32_t(dx * 4 + 64), uint32_t(dy * 4 + 64)) & 255) / 255.0;
        return Clamp01(1.0 - d) * lump;
    }
    case 5: { // flame drop, pointed at the top
        const double w = dy < 0.0 ? 1.0 + dy * 0.6 : 1.0;
        const double q = std::sqrt(dx * dx / (w * w + 1e-9) + dy * dy) / r;
        return Clamp01(1.0 - q) * Clamp01((1.0 - q) * 3.0);
    }
    case 6: { // eight-point flake
        const double diag = std::fabs(ax - ay);
        const double arms = std::fmin(std::fmin(ax, ay), diag);
        return Clamp01(1.0 - arms * 8.0) * Clamp01(1.0 - d);
    }
    default: // streak, long across
        return Clamp01(1.0 - std::sqrt(dx * dx * 0.0625 + dy * dy * 4.0) / r);
    }
}

int Sheet(const char *path) {
    const int width = kCell * kColumns;
    const int height = kCell * kRows;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int row = 0; row < kRows; ++row) {
        const double radius = row == 0 ? 1.0 : 0.5; // the second row: half size
        for (int shape = 0; shape < kColumns; ++shape) {
            for (int y = 0; y < kCell; ++y) {
                for (int x = 0; x < kCell; ++x) {
                    // Four samples per pixel.
                    double sum = 0;
                    for (int s = 0; s < 4; ++s) {
                        const double sx = (x + 0.25 + 0.5 * (s & 1) - kCell / 2.0) / 16.0;
                        const double sy = (y + 0.25 + 0.5 * (s >> 1) - kCell / 2.0) / 16.0;
                        sum += Shape(shape, sx, sy, radius * 0.94);
                    }
                    const uint32_t a = uint32_t(Clamp01(sum / 4.0) * 255.0 + 0.5);
                    pixels[size_t(row * kCell + y) * width + size_t(shape * kCell + x)] =
                        a << 24 | 0xFFFFFFu;
                }
            }
        }
    }
    if (!drawWritePng(path, pixels.data(), width, height, width, true)) {
        std::fprintf(stderr, "partc: %s cannot be written (the old file is kept)\n", path);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // The engine's messages are the tool's errors: on the standard error.
    errLogSetSink(errLogToStderr);
    if (argc == 4 && std::strcmp(argv[1], "build") == 0) {
        return Build(argv[2], argv[3]);
    }
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0) {
        return Dump(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "sheet") == 0) {
        return Sheet(argv[2]);
    }
    return Usage();
}
