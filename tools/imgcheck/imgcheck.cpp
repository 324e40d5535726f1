// imgcheck FILE...
// Loads each image through the engine's own loaders and prints one line per
// file: the name, width, height, the texture format the engine chooses for
// it, and the FNV-1a 64-bit hash of its pixels, each pixel taken as the four
// bytes A, R, G, B (A = 255 where the image has no alpha), rows from the top.
// A file that cannot be read gives an error line; the exit status is then 1.

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/gfx/image_file.h"

namespace {

uint64_t Fnv1a64(const std::vector<uint32_t> &pixels) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint32_t p : pixels) {
        const uint8_t bytes[4] = {static_cast<uint8_t>(p >> 24), static_cast<uint8_t>(p >> 16),
                                  static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
        for (uint8_t b : bytes) {
            h ^= b;
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

} // namespace

int main(int argc, char **argv) {
    // The engine's messages are the tool's errors: on the standard error.
    errLogSetSink(errLogToStderr);
    if (argc < 2) {
        std::fprintf(stderr, "usage: imgcheck FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const char *name = argv[i];
        std::unique_ptr<cFileImage> image(grCreateImageFile(name));
        if (!image) {
            std::fprintf(stderr, "imgcheck: %s: not a TGA, JPEG or PNG file name\n", name);
            status = 1;
            continue;
        }
        if (image->Load(name) != 0) {
            std::fprintf(stderr, "imgcheck: %s: cannot read the image\n", name);
            status = 1;
            continue;
        }
        std::vector<uint32_t> pixels(static_cast<size_t>(image->Width()) * image->Height());
        if (imgCopyToArgb(*image, pixels.data()) != 0) {
            std::fprintf(stderr, "imgcheck: %s: cannot convert the pixels\n", name);
            status = 1;
            continue;
        }
        // The texture format: with alpha (32-bit images) or a key colour the
        // image needs an alpha format, else the opaque one.
        const bool alpha = image->BitsPerPixel() == 32 || image->HasFlags(kImageFlagAlpha);
        std::printf("%s %d %d %s %016" PRIx64 "\n", name, image->Width(), image->Height(),
                    alpha ? "A8R8G8B8" : "X8R8G8B8", Fnv1a64(pixels));
    }
    return status;
}
