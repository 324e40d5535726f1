/*
 * Tests the TGA, JPEG and PNG loaders, and the copy, scale and dither steps that work on a decoded
 * picture. Inputs are mostly encoded in memory by the image fixtures, decoded through one helper
 * and compared as ARGB words, top row first. Later cases patch size fields inside valid files and
 * look in the error log, a file in the working directory, for the reason of a refusal. One of them
 * decodes in a child process to measure peak memory.
 */
#include "engine/gfx/image_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <png.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include "engine/data/error_log.h"
#include "engine/util/memory.h"
#include "engine/util/strings.h"
#include "tests/engine/gfx/image_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// Takes over the image and returns it even when loading fails, so callers can check that no pixels
// were left behind. The load result goes to *result.
std::unique_ptr<cFileImage> Decode(cFileImage *image, const std::string &bytes, int *result) {
    // The extra byte keeps the allocation above zero for empty input; the length passed to the
    // loader does not include it.
    auto *block = static_cast<uint8_t *>(memAlloc(bytes.size() + 1));
    std::memcpy(block, bytes.data(), bytes.size());
    *result = image->LoadFromMemory(block, static_cast<int>(bytes.size()));
    return std::unique_ptr<cFileImage>(image);
}

// Sizes the buffer from the image itself, so it must be called after a successful load.
std::vector<uint32_t> Argb(cFileImage &image) {
    std::vector<uint32_t> out(static_cast<size_t>(image.Width()) * image.Height());
    EXPECT_EQ(imgCopyToArgb(image, out.data()), 0);
    return out;
}

TEST(ImageFileTest, ClassIsChosenByTheFirstExtensionFound) {
    // Letter case does not matter, and "a.tga.png" gives a TGA loader: the name is searched for
    // known extensions, and its ending alone does not decide.
    struct Case {
        const char *name;
        const char *kind; // "tga", "jpg", "png" or ""
    } cases[] = {
        {"Pics/Title.JPG", "jpg"}, {"a.tga.png", "tga"},  {"data\\menu\\button.png", "png"},
        {"picture.bmp", ""},       {"DATA/X.TGA", "tga"}, {"noextension", ""},
    };
    for (const Case &c : cases) {
        std::unique_ptr<cFileImage> image(grCreateImageFile(c.name));
        // A null image counts as "", and "?" would expose a class other than the three expected
        // ones.
        const char *kind = !image                                              ? ""
                           : dynamic_cast<cTGAImage *>(image.get()) != nullptr ? "tga"
                           : dynamic_cast<cJPGImage *>(image.get()) != nullptr ? "jpg"
                           : dynamic_cast<cPNGImage *>(image.get()) != nullptr ? "png"
                                                                               : "?";
        EXPECT_STREQ(kind, c.kind) << c.name;
    }
}

TEST(ImageFileTest, TgaTrueColourRowsAndChannels) {
    // 2 x 2, 24-bit, stored bottom-up: the file's first row is the bottom row.
    const std::vector<uint8_t> bgr = {
        0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, // bottom: red, green
        0xFF, 0x00, 0x00, 0x10, 0x20, 0x30, // top: blue, (0x30,0x20,0x10)
    };
    // The arguments are the TGA type, width, height, depth and whether the top row comes first;
    // type 2 is uncompressed true colour.
    int rc = -1;
    auto image = Decode(new cTGAImage, imgfix::MakeTga(2, 2, 2, 24, false, bgr), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(image->BitsPerPixel(), 24);
    EXPECT_EQ(image->HasFlags(kImageFlagAlpha), 0);
    // The output begins with the top row, which is stored last. The bytes 10 20 30 are blue,
    // green, red and so read as 0xFF302010, with alpha filled in as 255.
    EXPECT_EQ(Argb(*image),
              (std::vector<uint32_t>{0xFF0000FF, 0xFF302010, 0xFFFF0000, 0xFF00FF00}));

    // 32-bit, top-down, with an id field that must be skipped.
    const std::vector<uint8_t> bgra = {0x01, 0x02, 0x03, 0x80, 0x04, 0x05, 0x06, 0x00};
    auto image32 =
        Decode(new cTGAImage, imgfix::MakeTga(2, 2, 1, 32, true, bgra, {}, "id text"), &rc);
    ASSERT_EQ(rc, 0);
    // The stored alpha is kept as it is, and a pixel with alpha 0 keeps its colour: 04 05 06 00
    // becomes 0x00060504.
    EXPECT_EQ(Argb(*image32), (std::vector<uint32_t>{0x80030201, 0x00060504}));
}

TEST(ImageFileTest, TgaEightBitKeyColourAndGrey) {
    // Entries are stored blue first, so 11 22 33 reads as 0xFF332211. All the other entries stay
    // black, including entry 0, which the second pixel uses.
    std::vector<uint8_t> palette(768, 0);
    palette[3] = 0x11, palette[4] = 0x22, palette[5] = 0x33; // entry 1
    int rc = -1;
    auto mapped = Decode(new cTGAImage, imgfix::MakeTga(1, 2, 1, 8, true, {1, 0}, palette), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NE(mapped->HasFlags(kImageFlagAlpha), 0) << "black is used, so it is the key";
    EXPECT_EQ(mapped->HasFlags(kImageFlagNoPalette), 0);
    EXPECT_EQ(Argb(*mapped), (std::vector<uint32_t>{0xFF332211, 0x00000000}));

    // Type 3 has no palette: the byte is the grey level itself, 0x40 giving 0xFF404040, and no key
    // colour applies.
    auto grey = Decode(new cTGAImage, imgfix::MakeTga(3, 2, 1, 8, true, {0x40, 0xC0}), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NE(grey->HasFlags(kImageFlagNoPalette), 0);
    EXPECT_EQ(grey->HasFlags(kImageFlagAlpha), 0);
    EXPECT_EQ(Argb(*grey), (std::vector<uint32_t>{0xFF404040, 0xFFC0C0C0}));
}

TEST(ImageFileTest, TgaHeadersAreCheckedAgainstTheFile) {
    // Sixteen bytes are exactly the data of a 2 x 2 picture at 32 bits, so the cases built on it
    // fail for their header or their cut and not for a wrong amount of pixels.
    const std::vector<uint8_t> four(16, 0x7F);
    std::string shortPalette =
        imgfix::MakeTga(1, 2, 2, 8, true, {0, 0, 0, 0}, std::vector<uint8_t>(16 * 3, 0x10));
    std::string rle = imgfix::MakeTga(10, 2, 2, 32, true, four);
    // The 18-byte header is followed by 15 of the 16 pixel bytes, so a single missing byte must be
    // enough to refuse the file.
    std::string truncated = imgfix::MakeTga(2, 2, 2, 32, true, four).substr(0, 18 + 15);
    std::string zeroWidth = imgfix::MakeTga(2, 0, 2, 32, true, four);
    std::string badDepth = imgfix::MakeTga(2, 2, 2, 12, true, four);
    std::string negative = imgfix::MakeTga(2, 2, 2, 32, true, four);
    negative[13] = static_cast<char>(0x80); // width 0x8002 reads as negative
    const std::string cases[] = {
        shortPalette, rle, truncated, zeroWidth, badDepth, negative, std::string(10, '\0'), ""};
    for (const std::string &bytes : cases) {
        // Starts as success, so the -1 has to come from the loader.
        int rc = 0;
        auto image = Decode(new cTGAImage, bytes, &rc);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(image->Pixels(), nullptr);
    }
}

TEST(ImageFileTest, TgaSaveWritesItsHeaderAndReadsBack) {
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    cTGAImage writer;
    // The arguments after the pixels are depth, width and height. A negative height marks the rows
    // as top-down, and the file stores its absolute value.
    ASSERT_EQ(writer.Save("down.tga", pixels, 32, 2, -1), 0);
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile("down.tga", &bytes));
    ASSERT_EQ(bytes.size(), 18u + 8u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 2);
    EXPECT_EQ(static_cast<uint8_t>(bytes[14]), 1) << "height written positive";
    // Bit 0x20 of the descriptor byte puts the origin at the top left. The bottom-up file below
    // has 8 there instead, the number of alpha bits.
    EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 0x20);
    ASSERT_EQ(writer.Save("up.tga", pixels, 32, 2, 1), 0);
    ASSERT_TRUE(qvtest::ReadFile("up.tga", &bytes));
    EXPECT_EQ(static_cast<uint8_t>(bytes[17]), 8);

    cTGAImage reader;
    ASSERT_EQ(reader.Load("down.tga"), 0);
    // The bytes go out unchanged in B, G, R, A order, so 1 2 3 4 comes back as 0x04030201.
    EXPECT_EQ(Argb(reader), (std::vector<uint32_t>{0x04030201, 0x08070605}));

    cJPGImage jpeg;
    // The JPEG class has no writer, so its Save reports failure.
    EXPECT_EQ(jpeg.Save("x.jpg", pixels, 32, 2, 1), -1);
}

TEST(ImageFileTest, PngVariantsDecodeToTheSamePixels) {
    // Every variant encodes the same two pixels: (R, G, B, A).
    struct Case {
        const char *what;
        int colorType, bitDepth;
        // One value per channel at the file's own bit depth, or one palette index per pixel: {1,
        // 0} in "palette4" picks entry 1 and then entry 0.
        std::vector<uint16_t> samples;
        std::vector<uint8_t> palette;
        bool interlaced;
        // Samples of 16 bits keep their high byte without rounding: 0x14FF gives 0x14. One-bit
        // grey is stretched to the full range, so 1 becomes 255.
        std::vector<uint32_t> expected;
        // The depth after decoding, not that of the file: palette and plain grey images end at 8
        // bits, while grey with alpha is widened to 32.
        int bitsPerPixel;
    } cases[] = {
        {"rgba8",
         PNG_COLOR_TYPE_RGB_ALPHA,
         8,
         {10, 20, 30, 255, 40, 50, 60, 128},
         {},
         false,
         {0xFF0A141E, 0x8028323C},
         32},
        {"rgb8",
         PNG_COLOR_TYPE_RGB,
         8,
         {10, 20, 30, 40, 50, 60},
         {},
         false,
         {0xFF0A141E, 0xFF28323C},
         24},
        {"rgb16",
         PNG_COLOR_TYPE_RGB,
         16,
         {0x0A00, 0x14FF, 0x1E00, 0x2800, 0x3200, 0x3C00},
         {},
         false,
         {0xFF0A141E, 0xFF28323C},
         24},
        {"palette4",
         PNG_COLOR_TYPE_PALETTE,
         4,
         {1, 0},
         {9, 9, 9, 10, 20, 30},
         false,
         {0xFF0A141E, 0xFF090909},
         8},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, {1, 0}, {}, false, {0xFFFFFFFF, 0xFF000000}, 8},
        {"grey16",
         PNG_COLOR_TYPE_GRAY,
         16,
         {0x8000, 0x4000},
         {},
         false,
         {0xFF808080, 0xFF404040},
         8},
        {"greyalpha",
         PNG_COLOR_TYPE_GRAY_ALPHA,
         8,
         {0x80, 0x40, 0x20, 0xFF},
         {},
         false,
         {0x40808080, 0xFF202020},
         32},
        {"interlaced",
         PNG_COLOR_TYPE_RGB_ALPHA,
         8,
         {10, 20, 30, 255, 40, 50, 60, 128},
         {},
         true,
         {0xFF0A141E, 0x8028323C},
         32},
    };
    for (const Case &c : cases) {
        int rc = -1;
        auto image = Decode(
            new cPNGImage,
            imgfix::MakePng(2, 1, c.colorType, c.bitDepth, c.samples, c.palette, c.interlaced),
            &rc);
        ASSERT_EQ(rc, 0) << c.what;
        EXPECT_EQ(image->BitsPerPixel(), c.bitsPerPixel) << c.what;
        EXPECT_EQ(Argb(*image), c.expected) << c.what;
    }
}

TEST(ImageFileTest, InterlacedPngMatchesTheSameImageNotInterlaced) {
    // Neither side is a multiple of 8, the block size of PNG interlacing, so the passes end in
    // partial blocks at the right and bottom edges.
    const int w = 13, h = 11;
    std::vector<uint16_t> samples;
    // The values change from pixel to pixel and between the four channels, so a misplaced pixel or
    // swapped channel shows up in the comparison.
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c)
            samples.push_back(static_cast<uint16_t>((i * 7 + c * 50) & 0xFF));
    int rc1 = -1, rc2 = -1;
    auto plain = Decode(new cPNGImage, imgfix::MakePng(w, h, 6, 8, samples), &rc1);
    auto laced = Decode(new cPNGImage, imgfix::MakePng(w, h, 6, 8, samples, {}, true), &rc2);
    ASSERT_EQ(rc1, 0);
    ASSERT_EQ(rc2, 0);
    EXPECT_EQ(Argb(*plain), Argb(*laced));
}

TEST(ImageFileTest, BrokenPngAndJpegFailCleanly) {
    const std::string png =
        imgfix::MakePng(8, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<uint16_t>(8 * 8 * 3, 77));
    // The cuts fall before and inside the 8-byte signature, right after it, inside the checksum of
    // the header chunk, in the middle, and one byte before the 12-byte end chunk.
    for (size_t cut :
         {size_t(0), size_t(7), size_t(8), size_t(30), png.size() / 2, png.size() - 13}) {
        int rc = 0;
        auto image = Decode(new cPNGImage, png.substr(0, cut), &rc);
        EXPECT_EQ(rc, -1) << "cut at " << cut;
        EXPECT_EQ(image->Pixels(), nullptr);
    }
    std::string notPng = png;
    notPng[1] = 'X';
    int rc = 0;
    // The comma makes the decode finish before rc is read; the returned image is dropped at the
    // end of the statement.
    EXPECT_EQ((Decode(new cPNGImage, notPng, &rc), rc), -1);
    EXPECT_EQ((Decode(new cJPGImage, "not a jpeg at all", &rc), rc), -1);
    EXPECT_EQ((Decode(new cJPGImage, "", &rc), rc), -1);
}

TEST(ImageFileTest, JpegDecodesRgbAndExpandsGrey) {
    std::vector<uint8_t> rgb;
    for (int i = 0; i < 16 * 16; ++i)
        rgb.insert(rgb.end(), {200, 100, 50});
    int rc = -1;
    auto image = Decode(new cJPGImage, imgfix::MakeJpeg(16, 16, 3, rgb), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(image->BitsPerPixel(), 24);
    for (uint32_t p : Argb(*image)) {
        // JPEG is lossy, so even a flat colour may come back a few levels off.
        EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 200, 3);
        EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 100, 3);
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 50, 3);
        EXPECT_EQ(p >> 24, 0xFFu);
    }
    auto grey = Decode(new cJPGImage, imgfix::MakeJpeg(8, 8, 1, std::vector<uint8_t>(64, 90)), &rc);
    ASSERT_EQ(rc, 0);
    // Grey JPEGs are widened to three equal channels, unlike grey PNGs, which stay at 8 bits.
    EXPECT_EQ(grey->BitsPerPixel(), 24);
    const uint32_t p = Argb(*grey)[0];
    EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 90, 2);

    // A truncated file ends with the library's fake end marker: it decodes or
    // fails, and never reads past its bytes.
    const std::string whole = imgfix::MakeJpeg(16, 16, 3, rgb);
    for (size_t cut : {size_t(2), size_t(100), whole.size() - 40, whole.size() - 2}) {
        auto part = Decode(new cJPGImage, whole.substr(0, cut), &rc);
        // Either outcome is accepted, but a load that reports success must still give the full
        // size from the header.
        if (rc == 0) {
            EXPECT_EQ(part->Width(), 16);
            EXPECT_EQ(part->Height(), 16);
        }
    }
}

TEST(ImageFileTest, CopyColorMirrorsAndScales) {
    // 4 x 1 RGB: values 0, 40, 80, 120 in red.
    int rc = -1;
    auto image = Decode(
        new cPNGImage,
        imgfix::MakePng(4, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 0, 40, 0, 0, 80, 0, 0, 120, 0, 0}),
        &rc);
    ASSERT_EQ(rc, 0);
    uint32_t out[4] = {};
    // The target is a pointer, a pitch in bytes and a pixel format; 16 is four pixels of 4 bytes.
    sImageTarget target{reinterpret_cast<uint8_t *>(out), 16, PixelFormatX8R8G8B8()};
    // A negative width mirrors the row: the last source pixel, 120, lands first and the 0 lands
    // last.
    ASSERT_EQ(image->CopyColor(0, 0, -4, 1, target), 0);
    EXPECT_EQ(out[0], 120u << 16);
    EXPECT_EQ(out[3], 0u);

    // Two source pixels per destination pixel; the destination's own alpha bits stay.
    uint32_t half[2] = {0xAB000000, 0xCD000000};
    sImageTarget halfTarget{reinterpret_cast<uint8_t *>(half), 8, PixelFormatA8R8G8B8()};
    // The source pixels are averaged in pairs: (0 + 40) / 2 = 20 and (80 + 120) / 2 = 100.
    ASSERT_EQ(image->CopyColorScaled(0, 0, 4, 1, halfTarget, 2, 1), 0);
    EXPECT_EQ(half[0], 0xAB000000u | (20u << 16));
    EXPECT_EQ(half[1], 0xCD000000u | (100u << 16));

    // Column 1 plus width 4 needs 5 columns and the image has 4, so the copy is refused rather
    // than clipped.
    EXPECT_EQ(image->CopyColor(1, 0, 4, 1, target), -1) << "rectangle outside the image";
}

TEST(ImageFileTest, CopyColorToSixteenBitKeepsTheTopBits) {
    int rc = -1;
    auto image = Decode(new cPNGImage,
                        imgfix::MakePng(1, 1, PNG_COLOR_TYPE_RGB, 8, {0xFF, 0x84, 0x0F}), &rc);
    ASSERT_EQ(rc, 0);
    uint16_t out = 0;
    // After the format id come the bit counts of red, green, blue and alpha, then their shifts,
    // then the bytes per pixel.
    sPixelFormat r5g6b5{kFmtR5G6B5, 5, 6, 5, 0, 11, 5, 0, 0, 2};
    sImageTarget target{reinterpret_cast<uint8_t *>(&out), 2, r5g6b5};
    ASSERT_EQ(image->CopyColor(0, 0, 1, 1, target), 0);
    // Low bits are cut, not rounded: 0xFF >> 3 = 0x1F, 0x84 >> 2 = 0x21 and 0x0F >> 3 = 1,
    // although 15 lies nearer to level 2.
    EXPECT_EQ(out, (0x1F << 11) | (0x21 << 5) | 0x01);
}

TEST(ImageFileTest, DitherKeepsFlatColoursAndAverages) {
    // A constant grey 0x80 reduced to 5 bits stays 0x80 everywhere.
    std::vector<uint16_t> flat(6 * 3 * 3, 0x80);
    int rc = -1;
    auto image = Decode(new cPNGImage, imgfix::MakePng(6, 3, PNG_COLOR_TYPE_RGB, 8, flat), &rc);
    ASSERT_EQ(rc, 0);
    // 0x80 is a multiple of both 8 and 4, so it is an exact level at 5 and at 6 bits and leaves no
    // error to spread.
    image->Dither(5, 6, 5);
    for (uint32_t p : Argb(*image))
        EXPECT_EQ(p, 0xFF808080u);

    // A smooth ramp keeps its mean and uses only 5-bit levels.
    const int w = 64;
    std::vector<uint16_t> ramp;
    long long before = 0;
    for (int x = 0; x < w; ++x) {
        // The ramp runs from 100 to 115 in steps of four pixels, so most of its values fall
        // between the 5-bit levels 96, 104, 112 and 120.
        const uint16_t v = static_cast<uint16_t>(100 + x / 4);
        before += v;
        ramp.insert(ramp.end(), {v, v, v});
    }
    auto rampImage = Decode(new cPNGImage, imgfix::MakePng(w, 1, 2, 8, ramp), &rc);
    ASSERT_EQ(rc, 0);
    rampImage->Dither(5, 5, 5);
    long long after = 0;
    for (uint32_t p : Argb(*rampImage)) {
        // Reduced values are plain multiples of 8, with the low three bits clear. Checking blue is
        // enough for the mean because the three channels start equal.
        EXPECT_EQ(p & 0x7, 0u);
        after += p & 0xFF;
    }
    EXPECT_NEAR(static_cast<double>(after) / w, static_cast<double>(before) / w, 1.0);

    // Depths that are not dithered are left alone.
    auto grey = Decode(new cTGAImage, imgfix::MakeTga(3, 1, 1, 8, true, {0x83}), &rc);
    ASSERT_EQ(rc, 0);
    grey->Dither(5, 5, 5);
    // 0x83 is not a multiple of 8, so it would have changed if 8-bit images were dithered.
    EXPECT_EQ(grey->Pixels()[0], 0x83);
}

// The peak resident memory, in MB, of a child process that decodes the bytes.
long ChildPeakMegabytes(cFileImage *(*make)(), const std::string &bytes) {
    // Peak memory never falls again within a process, so the decode runs in its own child, where
    // earlier tests' later growth cannot hide it.
    const pid_t pid = fork();
    if (pid == 0) {
        int rc = 0;
        Decode(make(), bytes, &rc);
        // _exit ends the child without running the exit handlers or flushing the buffers it shares
        // by copy with the test process. The parent does not look at the status.
        _exit(rc == 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    // A negative result means that the measurement failed, so callers must check for it before
    // comparing with a limit.
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid)
        return -1;
    // Linux reports this figure in kilobytes.
    return usage.ru_maxrss / 1024;
}

// Returns the whole file, including lines from earlier steps; a test that needs only its own lines
// must clear the file first.
std::string ErrorLog() {
    std::string log;
    qvtest::ReadFile("gerr.log", &log);
    return log;
}

uint32_t BigEndian32(const std::string &s, size_t at) {
    // Each char goes through uint8_t first: where char is signed, a byte such as 0xC0 would
    // otherwise fill the upper bits with ones.
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

void PutBigEndian32(std::string &s, size_t at, uint32_t v) {
    // The highest byte goes first: 8000 is 0x1F40 and is written as 00 00 1F 40.
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

// A PNG whose IHDR declares another size than its rows hold (CRC fixed up).
std::string PngDeclaring(uint32_t width, uint32_t height) {
    std::string png = imgfix::MakePng(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4});
    // After the 8-byte signature and the chunk's length and type, the header data starts at 16
    // with the width, followed by the height at 20.
    PutBigEndian32(png, 16, width);
    PutBigEndian32(png, 20, height);
    // The checksum covers the 4 type bytes from offset 12 and the 13 data bytes, and is stored
    // right after them at 29. Left stale, it could get the file refused before its size is looked
    // at.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(png.data() + 12), 17);
    PutBigEndian32(png, 29, static_cast<uint32_t>(crc));
    EXPECT_EQ(BigEndian32(png, 16), width);
    return png;
}

// A baseline JPEG whose frame header declares another size, cut after the
// first bytes of its scan.
std::string JpegDeclaring(int width, int height, size_t scanBytes) {
    std::string jpg = imgfix::MakeJpeg(16, 16, 3, std::vector<uint8_t>(16 * 16 * 3, 120));
    // FF C0 starts the baseline frame header. Two marker bytes, two length bytes and one precision
    // byte put the height at +5 and the width at +7, high byte first.
    const size_t sof = jpg.find("\xFF\xC0");
    EXPECT_NE(sof, std::string::npos);
    jpg[sof + 5] = static_cast<char>(height >> 8);
    jpg[sof + 6] = static_cast<char>(height);
    jpg[sof + 7] = static_cast<char>(width >> 8);
    jpg[sof + 8] = static_cast<char>(width);
    // The count starts at the scan marker FF DA itself, so its header is part of scanBytes. A
    // count beyond the end keeps the whole file.
    const size_t keep = jpg.find("\xFF\xDA") + scanBytes;
    return jpg.substr(0, keep < jpg.size() ? keep : jpg.size());
}

TEST(ImageFileTest, PaletteFileWithAHugeChunkIsRefusedWithoutItsMemory) {
    // 94 bytes: a 4 x 2 palette image with an "sPLT" chunk whose length claims
    // about 2 GB; the library used to allocate that before finding the end.
    static const unsigned char kBomb[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x02, 0x03, 0x00, 0x00,
        0x00, 0x02, 0xc6, 0x95, 0xf0, 0x7a, 0x00, 0x00, 0x0c, 0x73, 0x50, 0x4c, 0x54, 0x45,
        0xf8, 0xff, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x9b, 0xc0,
        0x13, 0xdc, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x63, 0x90,
        0x66, 0x78, 0x02, 0x00, 0x01, 0x39, 0x01, 0x00, 0x10, 0x79, 0xbc, 0x2d, 0x00, 0x00,
        0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    const std::string bomb(reinterpret_cast<const char *>(kBomb), sizeof kBomb);
    int rc = 0;
    auto image = Decode(new cPNGImage, bomb, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(image->Pixels(), nullptr);
    // The logged reason matters here: a plain -1 could also come from a decoder that had already
    // tried the allocation.
    EXPECT_NE(ErrorLog().find("PNG image refused: a chunk runs past the end of the data"),
              std::string::npos);
    // The lambda captures nothing and so converts to a function pointer; the image object is
    // created inside the child.
    const long peak = ChildPeakMegabytes([]() -> cFileImage * { return new cPNGImage; }, bomb);
    EXPECT_GE(peak, 0);
    // The limit is far below the claimed 2 GB but leaves room for the memory of the test process
    // itself.
    EXPECT_LT(peak, 400) << "the decode took " << peak << " MB";
}

TEST(ImageFileTest, PicturesLargerThanTheirBytesCanHoldAreRefusedBeforeAllocating) {
    // Each declares a picture within the size cap that its few bytes cannot
    // carry; the loaders used to allocate it (the JPEG even loaded as grey).
    struct Case {
        const char *what;
        // A factory rather than an object, because Decode takes ownership of the image it is
        // given.
        cFileImage *(*make)();
        std::string bytes;
        const char *logged;
    } cases[] = {
        {"png 8000 x 8000", []() -> cFileImage * { return new cPNGImage; },
         PngDeclaring(8000, 8000), "PNG image refused: more pixels than the data can hold"},
        {"jpeg 8000 x 8000", []() -> cFileImage * { return new cJPGImage; },
         JpegDeclaring(8000, 8000, 40), "JPEG image refused: more pixels than the data can hold"},
    };
    for (const Case &c : cases) {
        // Clearing the file and resetting the logger for each case keeps a line from the case
        // before from satisfying the search.
        qvtest::WriteFile("gerr.log", "");
        errLogReset();
        int rc = 0;
        auto image = Decode(c.make(), c.bytes, &rc);
        EXPECT_EQ(rc, -1) << c.what;
        EXPECT_NE(ErrorLog().find(c.logged), std::string::npos) << c.what << ": " << ErrorLog();
    }
    // The same files at a size their bytes can hold still load.
    int rc = -1;
    // 1 x 1 is the true size of the patched file, which shows that the helper's patching alone
    // does not cause a refusal.
    Decode(new cPNGImage, PngDeclaring(1, 1), &rc);
    EXPECT_EQ(rc, 0);
    // 100000 is more than the file holds, so nothing is cut and the declared size is the real one.
    Decode(new cJPGImage, JpegDeclaring(16, 16, 100000), &rc);
    EXPECT_EQ(rc, 0);
}

TEST(ImageFileTest, TruncatedJpegLoadsAsGreyWithAnErrorLogLine) {
    std::vector<uint8_t> rgb;
    // Changing colours give the scan a real amount of data; a flat picture would compress to
    // little beyond its headers.
    for (int i = 0; i < 32 * 32; ++i)
        rgb.insert(rgb.end(), {static_cast<uint8_t>(i * 13), static_cast<uint8_t>(i * 7), 50});
    const std::string whole = imgfix::MakeJpeg(32, 32, 3, rgb);
    ASSERT_TRUE(qvtest::WriteFile("cut.jpg", whole.substr(0, whole.size() * 2 / 3)));
    ASSERT_TRUE(qvtest::WriteFile("whole.jpg", whole));
    qvtest::WriteFile("gerr.log", "");
    errLogReset();
    cJPGImage complete;
    // The complete file is loaded first and must log nothing, so the message found later can only
    // come from the cut one.
    ASSERT_EQ(complete.Load("whole.jpg"), 0);
    EXPECT_EQ(ErrorLog().find("ends early"), std::string::npos);
    cJPGImage cut;
    // A picture cut inside its scan still counts as loaded, at full size; the log line is the only
    // sign of the loss, and it names the file.
    ASSERT_EQ(cut.Load("cut.jpg"), 0);
    EXPECT_EQ(cut.Width(), 32);
    EXPECT_NE(
        ErrorLog().find("JPEG image data ends early: the missing part reads as grey (cut.jpg)"),
        std::string::npos)
        << ErrorLog();
    // The bottom row is the library's grey fill.
    const uint32_t last = Argb(cut)[32 * 32 - 1];
    // The last of the 32 * 32 pixels lies in the missing part; 128 is the middle grey, with a
    // small allowance for the colour conversion.
    EXPECT_NEAR(static_cast<int>((last >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(last & 0xFF), 128, 2);
}

TEST(ImageFileTest, LoadReadsFromTheFileLayer) {
    ASSERT_TRUE(qvtest::WriteFile("pic.png", imgfix::MakePng(1, 1, 2, 8, {1, 2, 3})));
    std::unique_ptr<cFileImage> image(grCreateImageFile("pic.png"));
    ASSERT_NE(image, nullptr);
    // Load reads the file by name itself, where the other PNG cases hand over a block of memory.
    ASSERT_EQ(image->Load("pic.png"), 0);
    EXPECT_EQ(Argb(*image)[0], 0xFF010203u);
    // The same object is used again, so a missing file must be reported even after an earlier load
    // has succeeded.
    EXPECT_EQ(image->Load("missing.png"), -1);
}

} // namespace
