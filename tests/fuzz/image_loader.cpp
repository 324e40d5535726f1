// Fuzz target of the image loaders: any bytes must load or be refused, and a
// loaded image must convert without reading outside its pixels. fuzz_png
// also gives the bytes, as a file, to the second PNG reader (the one of
// frames and reference images).
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gfx/image_file.h"
#include "engine/util/memory.h"
#if QV_FUZZ_IMAGE == 2
#include <cstdio>
#include <string>

#include "engine/platform/draw/png_file.h"
#endif

#if QV_FUZZ_IMAGE == 2
namespace {

void ReadPngFile(const uint8_t *data, size_t size) {
    const char *path = "fuzz_image.png";
    FILE *f = std::fopen(path, "wb");
    if (f == nullptr)
        return;
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written)
        return;
    std::vector<uint32_t> argb;
    int width = 0;
    int height = 0;
    std::string error;
    if (drawReadPng(path, &argb, &width, &height, &error) &&
        argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        __builtin_trap(); // a picture read must fill exactly its pixels
}

} // namespace
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20))
        return 0;
#if QV_FUZZ_IMAGE == 2
    ReadPngFile(data, size);
#endif
#if QV_FUZZ_IMAGE == 1
    std::unique_ptr<cFileImage> image(new cTGAImage);
#elif QV_FUZZ_IMAGE == 2
    std::unique_ptr<cFileImage> image(new cPNGImage);
#else
    std::unique_ptr<cFileImage> image(new cJPGImage);
#endif
    auto *block = static_cast<uint8_t *>(memAlloc(size + 1));
    if (size)
        std::memcpy(block, data, size);
    if (image->LoadFromMemory(block, static_cast<int>(size)) != 0)
        return 0;
    const size_t pixels = static_cast<size_t>(image->Width()) * image->Height();
    if (pixels > (1u << 22))
        return 0;
    std::vector<uint32_t> out(pixels);
    imgCopyToArgb(*image, out.data());
    image->Dither(5, 6, 5);
    return 0;
}
