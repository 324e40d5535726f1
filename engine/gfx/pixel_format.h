#pragma once

#include <cstdint>

// Texture format numbers, as the drawing device knows them.
enum : uint32_t {
    kFmtUnknown = 0,
    kFmtR8G8B8 = 20,
    kFmtA8R8G8B8 = 21,
    kFmtX8R8G8B8 = 22,
    kFmtR5G6B5 = 23,
    kFmtX1R5G5B5 = 24,
    kFmtA1R5G5B5 = 25,
    kFmtA4R4G4B4 = 26,
};

// One texture pixel layout: per channel bit count and shift, and the size of
// a pixel. A record of a format the device refused keeps zeroes.
struct sPixelFormat {
    uint32_t format = kFmtUnknown;
    int8_t redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int8_t redShift = 0, greenShift = 0, blueShift = 0, alphaShift = 0;
    int bytesPerPixel = 0;
};

// The layouts of the formats the engine uses.
inline sPixelFormat PixelFormatA8R8G8B8() {
    return {kFmtA8R8G8B8, 8, 8, 8, 8, 16, 8, 0, 24, 4};
}
inline sPixelFormat PixelFormatX8R8G8B8() {
    return {kFmtX8R8G8B8, 8, 8, 8, 0, 16, 8, 0, 0, 4};
}
