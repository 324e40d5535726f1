#pragma once

#include <cstdint>

// The game's random streams. Two linear congruential streams of the same rule
// (state x 214013 + 2531011, result bits 16 to 30): the logic stream, whose
// every draw writes a line with the game clock to the game log so that two runs
// from one seed compare line by line, and the visual stream, never logged. Every
// draw takes a final visual flag: 0 draws from the logic stream, non-zero from
// the visual stream.
namespace Random {

// Both states = seed, seed remembered, game clock = 0, log "[Random]:Init %d".
void Init(int seed);

// The last seed given to Init.
int GetSeed();

// (r x n) / 32768 truncated toward zero: 0 .. n-1 for n > 0.
int get(int n, int visual = 0);

// min + round-half-even((max - min) x r / 32767) in single precision.
int getPeriod(int min, int max, int visual = 0);

// r x x / 32768 in single precision: [0, x).
float getf(float x, int visual = 0);

// min + (max - min) x r / 32768 in single precision: [min, max).
float getPeriodf(float min, float max, int visual = 0);

// getPeriodf of the two ints as floats, always on the logic stream.
float getPeriodfInt(int min, int max);

// For i = 0 .. n-1: j = get(n), swap entries i and j.
void ShufflePtrs(void **items, int n, int visual);

template <class T> void Shuffle(T *items, int n, int visual) {
    for (int i = 0; i < n; i++) {
        int j = get(n, visual);
        T t = items[i];
        items[i] = items[j];
        items[j] = t;
    }
}

// The 13 music track numbers, on the visual stream. The other shuffles of the
// game (snow-drift places and break candidates on the logic stream, the
// playlist on the visual one) are Shuffle over their lists.
void ShuffleTrackList(int *tracks);

// The third generator (touch item, oasis grass): the same rule on a state of
// its own that starts at 1 and is never reseeded or logged. Returns 0..32767.
int NextAuxiliary();

// Fixing the seed of a run: a fixed seed replaces the clock value that the start
// hook would seed with; the log records the same "[Random]:Init" line either way.
void SetFixedSeed(int seed);
void ClearFixedSeed();
bool HasFixedSeed();

// Parses a decimal seed (optional sign, digits, nothing else, within 32 bits)
// and fixes it; false and nothing changed for any other text.
bool SetFixedSeedFromText(const char *text);

// The start hook's seeding: Init with the fixed seed when one is set, else with
// the given clock value. Returns the seed used.
int InitForRun(int clockSeed);

// Raw stream states, for tests and diagnostics.
uint32_t GetState(int visual);

} // namespace Random
