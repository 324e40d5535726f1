/*
 * Runs the built imgcheck on a picture assembled byte by byte and compares its whole output line
 * with a hash computed here from the known pixels. A second run adds unreadable files to the same
 * command and expects a failing exit status without losing the good result.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "tests/support/test_support.h"

namespace {

// FNV-1a 64 over the bytes A, R, G, B of each pixel, written here again.
uint64_t Fnv(const std::string &bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

TEST(ImgcheckTest, PrintsSizeFormatAndPixelHash) {
    // A 2 x 1 true-colour TGA, rows top-down: pixels (R,G,B) = (1,2,3), (4,5,6).
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 24;
    tga[17] = 0x20;
    // TGA stores each pixel as B, G, R, hence 3, 2, 1 for the pixel (1,2,3).
    tga += std::string("\x03\x02\x01\x06\x05\x04", 6);
    ASSERT_TRUE(qvtest::WriteFile("two.tga", tga));
    std::string out;
    const std::string exe = qvtest::BinaryPath("bin/imgcheck");
    ASSERT_EQ(qvtest::RunCommand(exe + " two.tga", &out), 0);
    char expected[128];
    // The file has no alpha, so each pixel is hashed with 0xFF in front.
    std::snprintf(expected, sizeof expected, "two.tga 2 1 X8R8G8B8 %016" PRIx64 "\n",
                  Fnv(std::string("\xff\x01\x02\x03\xff\x04\x05\x06", 8)));
    EXPECT_EQ(out, expected);

    ASSERT_TRUE(qvtest::WriteFile("broken.png", "\x89PNG\r\n\x1a\n truncated"));
    EXPECT_EQ(qvtest::RunCommand(exe + " two.tga broken.png missing.jpg 2>/dev/null", &out), 1);
    EXPECT_EQ(out.rfind("two.tga 2 1", 0), 0u) << "good files are still listed";
}

} // namespace
