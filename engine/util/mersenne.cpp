// The process-wide Mersenne Twister (MT19937) and its seeding.

#include "engine/util/math.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

constexpr int kN = kMTStateSize;
constexpr int kM = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

struct sMTState {
    uint32_t state[kN];
    int next; // position of the next unused word
    int left; // words left before the next reload
};

// Being constexpr, it serves both the compile-time default state and seeding at run time. The
// multiplication wraps modulo 2^32, as the recurrence needs.
constexpr void FillFromSeed(sMTState &mt, uint32_t seed) {
    mt.state[0] = seed;
    for (int i = 1; i < kN; ++i) {
        uint32_t prev = mt.state[i - 1];
        mt.state[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
    }
    mt.next = 0;
    mt.left = 0; // the next draw reloads
}

constexpr sMTState DefaultState() {
    sMTState mt{};
    FillFromSeed(mt, 5489u);
    return mt;
}

// Until seeded the generator runs from the authors' default seed 5489 (set at
// compile time: nothing runs before main).
constinit sMTState g_MT = DefaultState();

// Goes into each hashed seed, so that two seeds made from the same time and clock values still
// differ.
uint32_t g_HashCalls = 0;

// Joins the top bit of a to the low 31 bits of b, shifts right by one and mixes in m. With a =
// 0x80000000, b = 1 and m = 0, y is 0x80000001; its low bit is set, so the result is 0x40000000 ^
// kMatrixA = 0xD908B0DF.
inline uint32_t Twist(uint32_t a, uint32_t b, uint32_t m) {
    uint32_t y = (a & kUpperMask) | (b & kLowerMask);
    return m ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
}

} // namespace

void mathMTInit(uint32_t seed) {
    FillFromSeed(g_MT, seed);
}

// Mixes a key of any length into a state first filled from a fixed seed. A null or empty key
// leaves just that fixed seed. The fill also set left to 0, so the mixed words go through a reload
// before the first draw.
void mathMTInitByArray(const uint32_t *key, int length) {
    mathMTInit(19650218u);
    if (key == nullptr || length <= 0) {
        return;
    }
    uint32_t *mt = g_MT.state;
    int i = 1;
    int j = 0;
    // Runs for the longer of the state and the key, so a short key is repeated and a long one is
    // still used to its last word.
    for (int k = kN > length ? kN : length; k > 0; --k) {
        uint32_t prev = mt[i - 1];
        mt[i] = (mt[i] ^ ((prev ^ (prev >> 30)) * 1664525u)) + key[j] + static_cast<uint32_t>(j);
        ++i;
        ++j;
        if (i >= kN) {
            // The state is treated as a ring: word 0 takes the last word, because the step for
            // word 1 reads its predecessor.
            mt[0] = mt[kN - 1];
            i = 1;
        }
        if (j >= length) {
            j = 0;
        }
    }
    for (int k = kN - 1; k > 0; --k) {
        uint32_t prev = mt[i - 1];
        mt[i] = (mt[i] ^ ((prev ^ (prev >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        ++i;
        if (i >= kN) {
            mt[0] = mt[kN - 1];
            i = 1;
        }
    }
    mt[0] = 0x80000000u; // the most significant bit keeps the state non-zero
}

// Replaces all words in place, so the order matters: later steps read words that earlier ones have
// already renewed.
void mathMTReload() {
    uint32_t *mt = g_MT.state;
    int k = 0;
    for (; k < kN - kM; ++k) {
        mt[k] = Twist(mt[k], mt[k + 1], mt[k + kM]);
    }
    // From here k + kM would pass the end, so the index wraps to the renewed words at the front;
    // the first step here reads word 0.
    for (; k < kN - 1; ++k) {
        mt[k] = Twist(mt[k], mt[k + 1], mt[k + kM - kN]);
    }
    mt[kN - 1] = Twist(mt[kN - 1], mt[0], mt[kM - 1]);
    g_MT.next = 0;
    g_MT.left = kN;
}

uint32_t mathMTRand() {
    if (g_MT.left <= 0) {
        mathMTReload();
    }
    --g_MT.left;
    uint32_t y = g_MT.state[g_MT.next++];
    // Tempering changes only the returned value; the stored word stays as it is for the next
    // reload.
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

uint32_t mathMTHashSeed(uint64_t time, uint32_t clock) {
    unsigned char bytes[8];
    std::memcpy(bytes, &time, sizeof(time));
    uint32_t h1 = 0;
    for (unsigned char byte : bytes) {
        h1 = h1 * 257u + byte;
    }
    unsigned char clockBytes[4];
    std::memcpy(clockBytes, &clock, sizeof(clock));
    uint32_t h2 = 0;
    for (unsigned char byte : clockBytes) {
        h2 = h2 * 257u + byte;
    }
    return (h1 + g_HashCalls++) ^ h2;
}

// Succeeds only with a full state's worth of words, read as little-endian on every host. A missing
// or short file returns false and leaves the generator untouched.
bool mathMTSeedFromFile(const char *path) {
    std::FILE *file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    uint32_t key[kN];
    int count = 0;
    for (; count < kN; ++count) {
        unsigned char word[4];
        if (std::fread(word, 4, 1, file) != 1) {
            break;
        }
        key[count] = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                     static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24;
    }
    std::fclose(file);
    if (count < kN) {
        return false;
    }
    mathMTInitByArray(key, kN);
    return true;
}

void mathMTSeed() {
    if (mathMTSeedFromFile("/dev/urandom")) {
        return;
    }
    uint64_t now = static_cast<uint64_t>(static_cast<int64_t>(std::time(nullptr)));
    uint32_t clock = static_cast<uint32_t>(std::clock());
    // Fallback when the random device can't fill a key. The reload only brings forward what the
    // first draw would do, so the sequence is the same without it.
    mathMTInit(mathMTHashSeed(now, clock));
    mathMTReload();
}
