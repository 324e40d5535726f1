#pragma once

// Small image files made in memory for the image tests.

#include <cstdint>
#include <string>
#include <vector>

namespace imgfix {

// A PNG of the given libpng colour type and bit depth. `samples` holds one
// value per channel per pixel, row by row, at the given depth (palette
// images: indices). `palette` holds RGB triples for palette images.
std::string MakePng(int width, int height, int colorType, int bitDepth,
                    const std::vector<uint16_t> &samples, const std::vector<uint8_t> &palette = {},
                    bool interlaced = false);

// A baseline JPEG of RGB (components 3) or grey (components 1) samples.
std::string MakeJpeg(int width, int height, int components, const std::vector<uint8_t> &samples,
                     int quality = 95);

// A TGA file: the 18-byte header, an id field, an optional colour map of
// 256 BGR entries, then the pixel bytes as given.
std::string MakeTga(int imageType, int width, int height, int bitsPerPixel, bool topDown,
                    const std::vector<uint8_t> &pixels, const std::vector<uint8_t> &palette = {},
                    const std::string &id = "");

} // namespace imgfix
