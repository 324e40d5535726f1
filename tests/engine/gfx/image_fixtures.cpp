/*
 * Builds PNG, JPEG and TGA images from the caller's samples and returns each as the bytes of a
 * std::string. PNG and JPEG are encoded by libpng and libjpeg; the TGA is laid out by hand and its
 * pixels go in unchanged. libpng streams its output through a callback into the result string,
 * while libjpeg fills a buffer it allocates, which is then copied. Calls share no state.
 */
#include "tests/engine/gfx/image_fixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace imgfix {

namespace {

// libpng delivers the file in chunks; the io pointer is the string registered with
// png_set_write_fn, so appending keeps them in order.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<std::string *>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char *>(data), length);
}

void PngFlush(png_structp) {}

// Samples per pixel. A palette image stores one index per pixel, so it counts as one channel; RGBA
// takes the default.
int Channels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

} // namespace

std::string MakePng(int width, int height, int colorType, int bitDepth,
                    const std::vector<uint16_t> &samples, const std::vector<uint8_t> &palette,
                    bool interlaced) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // Leftover bytes that do not fill a triple are ignored: 7 bytes give two colours.
        for (size_t i = 0; i + 2 < palette.size(); i += 3)
            pal.push_back({palette[i], palette[i + 1], palette[i + 2]});
        png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    }
    png_write_info(png, info);
    const int channels = Channels(colorType);
    // Rounds each row up to whole bytes: 10 grey pixels at 1 bit need (10 + 7) / 8 = 2.
    const size_t rowBytes = (static_cast<size_t>(width) * channels * bitDepth + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width * channels; ++i) {
            // samples must hold at least width * height * channels values.
            const uint16_t v = samples[static_cast<size_t>(y) * width * channels + i];
            if (bitDepth == 16) {
                // PNG stores 16-bit samples high byte first: 0x1234 becomes 0x12, 0x34.
                rows[y][i * 2] = static_cast<uint8_t>(v >> 8);
                rows[y][i * 2 + 1] = static_cast<uint8_t>(v);
            } else if (bitDepth == 8) {
                rows[y][i] = static_cast<uint8_t>(v);
            } else {
                const int perByte = 8 / bitDepth;
                // The leftmost pixel takes the highest bits: at 2 bits, i = 0 to 3 shift by 6, 4,
                // 2 and 0. The OR relies on zeroed rows and on v fitting in bitDepth bits, else it
                // would disturb the neighbouring pixel.
                const int shift = 8 - bitDepth * (1 + i % perByte);
                rows[y][i / perByte] |= static_cast<uint8_t>(v << shift);
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto &r : rows)
        pointers.push_back(r.data());
    // Runs all the Adam7 passes itself when interlacing is on, so full rows are enough here.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string MakeJpeg(int width, int height, int components, const std::vector<uint8_t> &samples,
                     int quality) {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // The standard handler exits the process on a fatal error, so unlike MakePng there is no
    // empty-string result.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // Reads in_color_space, so that must be set first; it also resets the quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data()) +
                       static_cast<size_t>(info.next_scanline) * width * components;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress. Destroying the compressor does
    // not free the buffer, hence the separate free.
    std::string out(reinterpret_cast<const char *>(buffer), size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

std::string MakeTga(int imageType, int width, int height, int bitsPerPixel, bool topDown,
                    const std::vector<uint8_t> &pixels, const std::vector<uint8_t> &palette,
                    const std::string &id) {
    std::string out(18, '\0');
    out[0] = static_cast<char>(id.size());
    out[1] = palette.empty() ? 0 : 1;
    out[2] = static_cast<char>(imageType);
    if (!palette.empty()) {
        const int entries = static_cast<int>(palette.size() / 3);
        out[5] = static_cast<char>(entries & 0xFF);
        out[6] = static_cast<char>(entries >> 8);
        out[7] = 24;
    }
    // Sizes are little-endian: a width of 300 is stored as 0x2C, 0x01.
    out[12] = static_cast<char>(width & 0xFF);
    out[13] = static_cast<char>(width >> 8);
    out[14] = static_cast<char>(height & 0xFF);
    out[15] = static_cast<char>(height >> 8);
    out[16] = static_cast<char>(bitsPerPixel);
    // Only declares the row order; the caller must supply pixels already in that order.
    out[17] = topDown ? 0x20 : 0;
    out += id;
    out.append(palette.begin(), palette.end());
    out.append(pixels.begin(), pixels.end());
    return out;
}

} // namespace imgfix
