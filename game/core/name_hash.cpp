#include "game/core/name_hash.h"

#include "engine/util/hash.h"

namespace {
constexpr uint32_t kHashSeed = 12345;
} // namespace

uint32_t HashName(uint32_t length, const void *bytes) {
    // Null bytes hash as nothing, with the length still mixed into the seed.
    if (bytes == nullptr)
        return strMurmurHash2Bytes("", 0, kHashSeed ^ length);
    return strMurmurHash2Bytes(bytes, length, kHashSeed);
}

uint32_t HashString(const char *text) {
    if (text == nullptr || text[0] == '\0') {
        return 0;
    }
    return strMurmurHash2(text, kHashSeed);
}
