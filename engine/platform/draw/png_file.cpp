#include "engine/platform/draw/png_file.h"

#include "engine/platform/fs/file_system.h"

#include <png.h>

#include <cstdio>
#include <cstring>

bool drawWritePng(const char *path, const uint32_t *argb, int width, int height, int pitchPixels,
                  bool keepAlpha) {
    if (!path || !argb || width <= 0 || height <= 0 || pitchPixels < width || width > 65535 ||
        height > 65535) {
        return false;
    }
    const int channels = keepAlpha ? 4 : 3;
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * channels);
    uint8_t *out = bytes.data();
    for (int y = 0; y < height; ++y) {
        const uint32_t *row = argb + static_cast<size_t>(y) * pitchPixels;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = row[x];
            *out++ = static_cast<uint8_t>(c >> 16);
            *out++ = static_cast<uint8_t>(c >> 8);
            *out++ = static_cast<uint8_t>(c);
            if (keepAlpha) {
                *out++ = static_cast<uint8_t>(c >> 24);
            }
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = keepAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Opened without following a link in the file's place.
    std::FILE *file = fsOpenForWriting(path, "wb");
    if (!file) {
        return false;
    }
    const int ok =
        png_image_write_to_stdio(&image, file, 0, bytes.data(), width * channels, nullptr);
    png_image_free(&image);
    const bool closed = std::fclose(file) == 0;
    return ok != 0 && closed;
}

bool drawReadPng(const char *path, std::vector<uint32_t> *argb, int *width, int *height,
                 std::string *error) {
    if (!path || !argb || !width || !height) {
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        if (error) {
            *error = image.message;
        }
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        if (error) {
            *error = "picture size out of range";
        }
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
        if (error) {
            *error = image.message;
        }
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    argb->resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < argb->size(); ++i) {
        const uint8_t *p = bytes.data() + i * 4;
        (*argb)[i] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 |
                     static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    png_image_free(&image);
    return true;
}
