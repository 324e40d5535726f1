#include <gtest/gtest.h>

#include <cstring>

#include "game/core/name_hash.h"

namespace {

// Values of the published MurmurHash2 (32-bit) reference algorithm with seed
// 12345, computed by a separate implementation outside this code base.
struct sHashCase {
    const char *text;
    uint32_t length;
    uint32_t hash;
};

const sHashCase kHashCases[] = {
    {"", 0, 0x71b7ebf6u},
    {"a", 1, 0xdd6eaa72u},
    {"ab", 2, 0x46c7e4f2u},
    {"abc", 3, 0xe64e1d8au},
    {"abcd", 4, 0x2d36c2a6u},
    {"null", 4, 0x3fc506f0u},
    {"Worker", 6, 0x100c3db3u},
    {"building", 8, 0xc9f79840u},
    {"Fx_Rain", 7, 0x818739d3u},
    {"The quick brown fox jumps over the lazy dog", 43, 0xb508b46du},
    // Bytes above 127 are mixed as unsigned values, and a zero byte counts.
    {"\xff\x80\x7f\x00\xc3", 5, 0x4455b767u},
};

TEST(NameHash, MatchesReferenceValues) {
    for (const sHashCase &c : kHashCases) {
        EXPECT_EQ(HashName(c.length, c.text), c.hash) << "text \"" << c.text << "\"";
    }
}

TEST(NameHash, HashStringIsZeroForEmptyAndNullButHashNameOfNothingIsNot) {
    EXPECT_EQ(HashString(nullptr), 0u);
    EXPECT_EQ(HashString(""), 0u);
    EXPECT_NE(HashName(0, ""), 0u);
    for (const sHashCase &c : kHashCases) {
        if (c.length > 0 && std::strlen(c.text) == c.length) {
            EXPECT_EQ(HashString(c.text), c.hash) << c.text;
        }
    }
}

TEST(NameHash, IsCaseSensitive) {
    EXPECT_NE(HashString("Worker"), HashString("worker"));
}

} // namespace
