// The engine's image loaders, and imgcheck's report of them, against an
// independent decoder (stb_image, with its own PNG inflater and JPEG IDCT)
// on real files: the fonts and animation strips of the content build, the
// PNG seeds of the fuzz corpus and two photographic JPEG fixtures.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/image_file.h"
#include "tests/support/test_support.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

namespace {

struct Decoded {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// Asks stb_image for four channels whatever the file holds, so grey and palette pictures also
// arrive as R, G, B, A bytes and one packing loop serves them all.
bool DecodeIndependently(const std::string &path, Decoded *out) {
    std::string bytes;
    if (!qvtest::ReadFile(path, &bytes))
        return false;
    int w = 0, h = 0, channels = 0;
    stbi_uc *rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc *>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!rgba)
        return false;
    out->width = w;
    out->height = h;
    // Widened before multiplying, so the pixel count is not computed in int.
    out->argb.resize(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < out->argb.size(); ++i) {
        const stbi_uc *p = rgba + i * 4;
        // Bytes 1, 2, 3, 255 become 0xFF010203, the layout the engine side is compared in.
        out->argb[i] =
            (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
    stbi_image_free(rgba);
    return true;
}

// Load returns 0 on success, and the size is read only after it. The vector must be sized before
// imgCopyToArgb, which gets a bare pointer to fill.
bool DecodeWithTheEngine(const std::string &path, Decoded *out) {
    std::unique_ptr<cFileImage> image(grCreateImageFile(path.c_str()));
    if (!image || image->Load(path.c_str()) != 0)
        return false;
    out->width = image->Width();
    out->height = image->Height();
    out->argb.resize(static_cast<size_t>(out->width) * out->height);
    return imgCopyToArgb(*image, out->argb.data()) == 0;
}

// FNV-1a over each pixel from its top byte down, so the order is A, R, G, B on a host of either
// byte order.
uint64_t Fnv(const std::vector<uint32_t> &argb) {
    uint64_t h = 14695981039346656037ull;
    for (uint32_t p : argb)
        for (int shift = 24; shift >= 0; shift -= 8) {
            h ^= (p >> shift) & 0xFF;
            h *= 1099511628211ull;
        }
    return h;
}

// The hash imgcheck prints for a file (the last word of its line).
std::string ImgcheckHash(const std::string &path) {
    std::string out;
    if (qvtest::RunCommand(qvtest::BinaryPath("bin/imgcheck") + " '" + path + "'", &out) != 0)
        return "";
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    // Trailing newlines are gone by now, so the last space stands before the hash. With no space
    // at all, npos + 1 wraps to 0 and the whole text is returned.
    return out.substr(out.rfind(' ') + 1);
}

// Padded to 16 digits because hashes are compared as text: 0x1f must give 000000000000001f.
std::string Hex(uint64_t h) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, h);
    return buf;
}

// PNG is lossless, so every pixel must match without tolerance.
TEST(ImageDecodersTest, PngFilesDecodeExactlyAsAnIndependentDecoderDoes) {
    const std::vector<std::string> files = {
        qvtest::BinaryPath("game/data/fonts/main18.png"),
        qvtest::BinaryPath("game/data/fonts/title32.png"),
        qvtest::SourcePath("tests/fuzz/corpus/png/rgba.png"),
        qvtest::SourcePath("tests/fuzz/corpus/png/palette.png"),
        qvtest::SourcePath("tests/fuzz/corpus/png/grey16_interlaced.png"),
        qvtest::SourcePath("tests/fuzz/corpus/png/greyalpha.png"),
    };
    for (const std::string &path : files) {
        Decoded ours, theirs;
        ASSERT_TRUE(DecodeIndependently(path, &theirs)) << path;
        ASSERT_TRUE(DecodeWithTheEngine(path, &ours)) << path;
        EXPECT_EQ(ours.width, theirs.width) << path;
        EXPECT_EQ(ours.height, theirs.height) << path;
        EXPECT_TRUE(ours.argb == theirs.argb) << path;
        // Hashing the independent decoder's pixels ties imgcheck's output to a result the engine
        // had no part in.
        EXPECT_EQ(ImgcheckHash(path), Hex(Fnv(theirs.argb))) << path;
    }
}

TEST(ImageDecodersTest, JpegFilesAgreeWithAnIndependentDecoderWithinRounding) {
    for (const char *name : {"photo.jpg", "grey.jpg"}) {
        const std::string path = qvtest::SourcePath(std::string("tests/tools/fixtures/") + name);
        Decoded ours, theirs;
        ASSERT_TRUE(DecodeIndependently(path, &theirs)) << path;
        ASSERT_TRUE(DecodeWithTheEngine(path, &ours)) << path;
        // Assertions here, unlike in the PNG test: the loop below indexes both vectors by the
        // length of ours.
        ASSERT_EQ(ours.width, theirs.width) << path;
        ASSERT_EQ(ours.height, theirs.height) << path;
        // Two IDCTs and chroma upsamplers round differently; a wrong channel
        // order, row order or colour conversion would be far off.
        int worst = 0;
        for (size_t i = 0; i < ours.argb.size(); ++i)
            for (int shift = 0; shift <= 24; shift += 8) {
                // Taken out as int so that a difference may go negative: 10 against 12 gives -2,
                // and abs makes it 2.
                const int a = int((ours.argb[i] >> shift) & 0xFF);
                const int b = int((theirs.argb[i] >> shift) & 0xFF);
                worst = std::max(worst, std::abs(a - b));
            }
        // The bound applies to the worst single channel of the picture, not to an average, so one
        // stray pixel is enough to fail.
        EXPECT_LE(worst, 3) << path;
        // Uses the engine's pixels this time, since a difference of one level, allowed above,
        // would already change the hash.
        EXPECT_EQ(ImgcheckHash(path), Hex(Fnv(ours.argb))) << path;
    }
}

} // namespace
