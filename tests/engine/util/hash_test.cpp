#include "engine/util/hash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The published algorithm, written out again word by word (unaligned reads
// through memcpy, as on a little-endian machine), to check ours against.
uint32_t ReferenceMurmurHash2(const void *key, int len, uint32_t seed) {
    const uint32_t m = 0x5bd1e995;
    const int r = 24;
    uint32_t h = seed ^ len;
    const unsigned char *data = static_cast<const unsigned char *>(key);
    while (len >= 4) {
        uint32_t k;
        std::memcpy(&k, data, 4);
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        len -= 4;
    }
    switch (len) {
    case 3:
        h ^= data[2] << 16;
        [[fallthrough]];
    case 2:
        h ^= data[1] << 8;
        [[fallthrough]];
    case 1:
        h ^= data[0];
        h *= m;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

TEST(HashTest, MurmurHash2MatchesTheReferenceForEveryTailLength) {
    const char *texts[] = {
        "", "a", "ab", "abc", "abcd", "abcde", "data\\menu\\button.png", "\xff\xfe\x80 high bytes"};
    for (const char *t : texts) {
        for (uint32_t seed : {0u, 12345u, 0xFFFFFFFFu})
            EXPECT_EQ(strMurmurHash2(t, seed),
                      ReferenceMurmurHash2(t, static_cast<int>(std::strlen(t)), seed))
                << t << " " << seed;
    }
    // Independent known values of MurmurHash2 with seed 0.
    EXPECT_EQ(strMurmurHash2("", 0), 0u);
    EXPECT_EQ(strMurmurHash2(nullptr, 7), strMurmurHash2("", 7));
}

TEST(HashTest, PathHashIgnoresCaseAndSlashes) {
    EXPECT_EQ(strHashPath(nullptr), 0u);
    EXPECT_EQ(strHashPath(""), 0u);
    EXPECT_EQ(strHashPath("Data/Hero.PNG"), strHashPath("data\\hero.png"));
    EXPECT_EQ(strHashPath("data\\hero.png"), strMurmurHash2("data\\hero.png", 12345));
    EXPECT_NE(strHashPath("data/hero.png"), strHashPath("data/hero2.png"));
    // Only A..Z fold: other letters keep their bytes.
    EXPECT_NE(strHashPath("\xc3\x89"), strHashPath("\xc3\xa9"));
}

} // namespace
