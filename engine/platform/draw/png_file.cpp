/*
 * Converts between packed ARGB words and PNG files with libpng's simplified image interface.
 * Writing unpacks the pixels into tight byte rows, encodes them in memory and passes the finished
 * bytes to fsReplaceFile. Reading goes the other way: the whole file is loaded, its chunks are
 * checked, libpng decodes to RGBA bytes and these are packed into words. The caller's pixels and
 * size are set only after decoding has succeeded.
 */
#include "engine/platform/draw/png_file.h"

#include "engine/platform/fs/atomic_file.h"
#include "engine/platform/fs/file_system.h"
#include "engine/util/png_chunks.h"

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

bool drawWritePng(const char *path, const uint32_t *argb, int width, int height, int pitchPixels,
                  bool keepAlpha) {
    // The pitch counts pixels, not bytes, and may exceed the width. The size limit also keeps
    // width * channels, at most 262140, well within an int.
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
            // Shifts give PNG's byte order on any machine: 0x80FF4020 is written FF 40 20, then 80
            // if alpha is kept.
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
    // Encoded in memory, then written whole through a temporary file beside
    // the target: a failed write (a full disk) keeps the old picture.
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second call encodes for real.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), width * channels,
                                   nullptr)) {
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> encoded(size);
    const int ok = png_image_write_to_memory(&image, encoded.data(), &size, 0, bytes.data(),
                                             width * channels, nullptr);
    png_image_free(&image);
    // A link planted in the picture's place is neither followed nor replaced.
    struct stat st;
    // lstat looks at the link itself, where stat would follow it. If it fails, as when no file
    // exists yet, the write goes ahead.
    if (ok == 0 || (lstat(path, &st) == 0 && S_ISLNK(st.st_mode))) {
        return false;
    }
    return fsReplaceFile(path, encoded.data(), size) != 0;
}

bool drawReadPng(const char *path, std::vector<uint32_t> *argb, int *width, int *height,
                 std::string *error) {
    if (!path || !argb || !width || !height) {
        return false;
    }
    // Read whole and its chunks checked first: a chunk's length is not
    // allocated before it is known to be in the file.
    std::vector<uint8_t> file;
    // A file that cannot be opened leaves the vector empty, and libpng's refusal below then
    // supplies the error.
    if (std::FILE *f = std::fopen(path, "rb")) {
        uint8_t block[65536];
        size_t n = 0;
        while ((n = std::fread(block, 1, sizeof(block), f)) > 0)
            file.insert(file.end(), block, block + n);
        std::fclose(f);
    }
    // png_sig_cmp returns 0 on a match. Data without the signature skips the chunk check and is
    // left for libpng to reject.
    if (file.size() >= 8 && png_sig_cmp(file.data(), 0, 8) == 0) {
        if (const char *fault = pngChunkFault(file.data(), file.size())) {
            if (error) {
                *error = fault;
            }
            return false;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
        if (error) {
            *error = image.message;
        }
        png_image_free(&image);
        return false;
    }
    // Must stand between begin, which fills in the file's own format, and finish, which converts
    // to the one set here.
    image.format = PNG_FORMAT_RGBA;
    // Checked before the buffer is allocated: the largest picture takes 16384 * 16384 * 4 bytes, 1
    // GiB.
    if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
        if (error) {
            *error = "picture size out of range";
        }
        png_image_free(&image);
        return false;
    }
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // Row stride 0 means tightly packed rows, which the i * 4 indexing below relies on.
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
