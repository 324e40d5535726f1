/*
 * Three generators share one update rule, Step, and differ in the state word they advance. Draw
 * picks the logic or visual state by the caller's flag, and the range functions scale the 15-bit
 * result it returns. Init gives both of those streams the same starting state and zeroes the game
 * clock. Two runs match only while the logic stream sees the same draws in the same order, so
 * adding or moving a logic draw changes the results after it.
 */
#include "game/core/random_streams.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "game/core/game_clock.h"
#include "game/core/game_log.h"

namespace {

constexpr uint32_t kMul = 214013u;
constexpr uint32_t kAdd = 2531011u;

uint32_t g_logicState = 0;
uint32_t g_visualState = 0;
uint32_t g_auxState = 1;
int g_seed = 0;
bool g_hasFixedSeed = false;
int g_fixedSeed = 0;

int Step(uint32_t &state) {
    // Unsigned wraparound keeps the state modulo 2^32. From state 1 the step gives 2745024, and
    // its bits 16 to 30 are 41.
    state = state * kMul + kAdd;
    return int((state >> 16) & 0x7fffu);
}

// One draw: the logic stream writes its line (with the game clock) first.
int Draw(int visual, const char *logFormat) {
    if (visual != 0) {
        return Step(g_visualState);
    }
    WriteLog(logFormat, Game::GetGameClock());
    return Step(g_logicState);
}

} // namespace

namespace Random {

void Init(int seed) {
    g_logicState = uint32_t(seed);
    g_visualState = uint32_t(seed);
    g_seed = seed;
    Game::SetGameClock(0);
    WriteLog("[Random]:Init %d", seed);
}

int GetSeed() {
    return g_seed;
}

int get(int n, int visual) {
    int r = Draw(visual, "[Random - get ]:%d");
    // The product in 64 bits: r x n overflows an int for |n| above 65,537.
    return int((int64_t(r) * int64_t(n)) / 32768);
}

int getPeriod(int min, int max, int visual) {
    int r = Draw(visual, "[Random - getPeriod ]:%d");
    // Dividing by 32767 makes max reachable: r = 32767 gives f = 1. In get the divisor is 32768,
    // so n itself cannot come out.
    float f = float(double(r) / 32767.0);
    float d = float(int64_t(max) - int64_t(min));
    float product = d * f;
    long rounded = lrintf(product);
    return int(uint32_t(int64_t(min) + int64_t(rounded)));
}

float getf(float x, int visual) {
    int r = Draw(visual, "[Random - getf ]:%d");
    float p = float(r) * x;
    return p * (1.0f / 32768.0f);
}

float getPeriodf(float min, float max, int visual) {
    int r = Draw(visual, "[Random - getPeriodf ]:%d");
    float d = max - min;
    float p = (d * float(r)) * (1.0f / 32768.0f);
    return min + p;
}

float getPeriodfInt(int min, int max) {
    return getPeriodf(float(min), float(max), 0);
}

void ShufflePtrs(void **items, int n, int visual) {
    Shuffle(items, n, visual);
}

void ShuffleTrackList(int *tracks) {
    if (tracks != nullptr) {
        Shuffle(tracks, 13, 1);
    }
}

int NextAuxiliary() {
    return Step(g_auxState);
}

void SetFixedSeed(int seed) {
    g_fixedSeed = seed;
    g_hasFixedSeed = true;
}

void ClearFixedSeed() {
    g_hasFixedSeed = false;
    g_fixedSeed = 0;
}

bool HasFixedSeed() {
    return g_hasFixedSeed;
}

bool SetFixedSeedFromText(const char *text) {
    if (text == nullptr) {
        return false;
    }
    const char *p = text;
    if (*p == '+' || *p == '-') {
        p++;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    // strtoll stops quietly at the first character it cannot use, so trailing text has to be
    // rejected here.
    for (const char *q = p; *q != '\0'; q++) {
        if (*q < '0' || *q > '9') {
            return false;
        }
    }
    // strtoll reports overflow through errno but leaves it alone on success, so an old error must
    // be cleared first.
    errno = 0;
    long long v = strtoll(text, nullptr, 10);
    if (errno != 0 || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    SetFixedSeed(int(v));
    return true;
}

int InitForRun(int clockSeed) {
    int seed = g_hasFixedSeed ? g_fixedSeed : clockSeed;
    Init(seed);
    return seed;
}

uint32_t GetState(int visual) {
    return visual != 0 ? g_visualState : g_logicState;
}

} // namespace Random
