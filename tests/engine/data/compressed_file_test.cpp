/*
 * Feeds fileUnpack compressed files built in memory, a 16-byte size header followed by a zlib
 * stream, and checks both the unpacked bytes and the refusals. The Unpack helper turns the block,
 * count and reason into one string, so the tables can compare success and failure alike. It also
 * checks the terminating 0 byte and frees the block, which belongs to the caller.
 */
#include "engine/data/files.h"
#include "engine/util/memory.h"

#include "tests/engine/data/file_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qvtest::BuildCompressed;

// fileUnpack as a string; "<none>" when it fails (then with a reason).
std::string Unpack(const std::string &bytes) {
    void *block = nullptr;
    const char *reason = nullptr;
    // A null block marks failure, not a count of 0: empty data also returns 0 but comes with a
    // block to free.
    const int n = fileUnpack(bytes.data(), static_cast<int>(bytes.size()), &block, &reason);
    if (block == nullptr) {
        EXPECT_EQ(0, n);
        EXPECT_NE(nullptr, reason);
        return "<none>";
    }
    // Index n is one past the data, so the block needs n + 1 bytes. With 1256 bytes unpacked from
    // a stated 1000, the terminator lies beyond the 1000 + 256 bytes of room.
    EXPECT_EQ(0, static_cast<const char *>(block)[n]) << "no 0 byte after the data";
    std::string s(static_cast<const char *>(block), static_cast<size_t>(n));
    memFree(block);
    return s;
}

TEST(CompressedFile, UnpacksWithinTheStatedSizeAndItsSlack) {
    const std::string data1000(1000, 'd');
    const std::string data1256(1256, 'e');
    const std::string data1257(1257, 'f');
    struct Case {
        const char *what;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"exact size", BuildCompressed("hello"), "hello"},
        {"zero-padded digits", BuildCompressed(data1000, "00001000"), data1000},
        // Room is the stated size + 256; the result is what zlib produced.
        {"smaller than stated", BuildCompressed("abc", "00001000"), "abc"},
        {"fills the slack", BuildCompressed(data1256, "00001000"), data1256},
        {"one past the slack", BuildCompressed(data1257, "00001000"), "<none>"},
        // Parsed like atoi: leading blanks, digits up to the first other char.
        {"blanks and a tail", BuildCompressed("hello", "   5xyz"), "hello"},
        {"no digits", BuildCompressed(std::string(200, 'g'), "size"), std::string(200, 'g')},
        {"a negative size", BuildCompressed("hi", "-5"), "hi"},
        {"empty data", BuildCompressed(""), ""},
    };
    // A stated 1000 gives room for 1256 bytes, so 1256 fit and 1257 fail outright instead of being
    // cut. Text without digits counts as 0, and the 200 bytes then fit in the slack alone.
    for (const Case &c : cases) {
        EXPECT_EQ(c.expected, Unpack(c.bytes)) << c.what;
    }
}

TEST(CompressedFile, BrokenFilesFailWithoutPartialData) {
    const std::string good = BuildCompressed(std::string(5000, 'x') + "end");
    std::string flipped = good;
    // Offset 18 is the third byte of the stream, just past the two-byte zlib header, so the damage
    // hits the compressed data itself.
    flipped[18] = static_cast<char>(flipped[18] ^ 0x55);
    std::string badHeader = good;
    badHeader[16] = 0x00; // not a zlib header
    std::string badCheck = good;
    // All the data has been decoded by the time this mismatch can be noticed, so the case shows
    // that even complete output is withheld when the checksum fails.
    badCheck[badCheck.size() - 1] = static_cast<char>(badCheck.back() ^ 1); // the Adler-32
    const std::string cases[] = {
        "",
        std::string(15, '0'),
        std::string(16, '0'), // a header and no stream
        good.substr(0, 20),   // a stream that does not end
        good.substr(0, good.size() - 1),
        flipped,
        badHeader,
        badCheck,
    };
    for (const std::string &bytes : cases) {
        EXPECT_EQ("<none>", Unpack(bytes)) << bytes.size() << " bytes";
    }
    // Starts as a non-null value to prove that a failed call overwrites it with null. Without an
    // output pointer the result is 0 even for good data.
    void *block = reinterpret_cast<void *>(1);
    EXPECT_EQ(0, fileUnpack(nullptr, 100, &block));
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ(0, fileUnpack(good.data(), static_cast<int>(good.size()), nullptr));
}

TEST(CompressedFile, BytesAfterTheStreamAreIgnored) {
    // Decoding stops at the end of the zlib stream, so the input size may exceed what the stream
    // uses.
    EXPECT_EQ("payload", Unpack(BuildCompressed("payload") + "trailing junk"));
}

} // namespace
