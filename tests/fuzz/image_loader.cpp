// Fuzz target of the image loaders: any bytes must load or be refused, and a
// loaded image must convert without reading outside its pixels.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/gfx/image_file.h"
#include "engine/util/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20))
        return 0;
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
