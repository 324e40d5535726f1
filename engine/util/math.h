#pragma once

// Small value types and numeric helpers shared by the whole engine and game:
// integer and float points, the 32-bit ARGB colour every drawing call takes,
// a float colour, 2D vector helpers, piecewise-linear curves, the fixed-point
// sine table and the process-wide Mersenne Twister (MT19937) that drives the
// particle effects.

#include <bit>
#include <cstdint>

// ---------------------------------------------------------------------------
// Float to int conversions
// ---------------------------------------------------------------------------

// Truncates toward zero. NaN and values outside the int range give INT_MIN,
// as the processor's own conversion does, instead of undefined behaviour.
int mathTruncToInt(float value);

// Rounds to the nearest integer, ties to even; NaN and out-of-range values
// give INT_MIN.
int mathRoundToInt(float value);

// ---------------------------------------------------------------------------
// Points
// ---------------------------------------------------------------------------

struct sPointF {
    float x;
    float y;

    bool operator==(const sPointF &) const = default;
};

// Integer point. No constructor on purpose: it fills large arrays (paths)
// that must not pay for zeroing. Use sPointZ where a zeroed point is wanted.
struct sPoint {
    int x;
    int y;

    // Each coordinate rounded to the nearest integer, ties to even.
    static sPoint FromFloats(float x, float y);
    static sPoint FromPointF(const sPointF &point);

    bool operator==(const sPoint &) const = default;
};

// An sPoint that starts at (0, 0).
struct sPointZ : sPoint {
    constexpr sPointZ() : sPoint{0, 0} {}
    constexpr sPointZ(int px, int py) : sPoint{px, py} {}
    constexpr sPointZ(const sPoint &point) : sPoint(point) {}
};

inline sPoint operator+(const sPoint &a, const sPoint &b) {
    return sPoint{a.x + b.x, a.y + b.y};
}
inline sPoint operator-(const sPoint &a, const sPoint &b) {
    return sPoint{a.x - b.x, a.y - b.y};
}
inline sPointF operator+(const sPointF &a, const sPointF &b) {
    return sPointF{a.x + b.x, a.y + b.y};
}
inline sPointF operator-(const sPointF &a, const sPointF &b) {
    return sPointF{a.x - b.x, a.y - b.y};
}
inline sPointF operator*(const sPointF &a, float k) {
    return sPointF{a.x * k, a.y * k};
}

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

// A 32-bit colour 0xAARRGGBB. In memory its bytes are B, G, R, A (texel
// order of 32-bit textures). 0xFFFFFFFF is opaque white, which drawing
// treats as untinted.
struct sColor {
    uint32_t argb;

    sColor() = default;
    constexpr sColor(uint32_t value) : argb(value) {}
    // Each channel above 255 becomes 255; there is no lower clamp, so a
    // negative channel contributes its low byte (-1 gives 0xFF).
    constexpr sColor(int r, int g, int b, int a)
        : argb(Byte(a) << 24 | Byte(r) << 16 | Byte(g) << 8 | Byte(b)) {}

    constexpr int A() const { return static_cast<int>(argb >> 24); }
    constexpr int R() const { return static_cast<int>((argb >> 16) & 0xFF); }
    constexpr int G() const { return static_cast<int>((argb >> 8) & 0xFF); }
    constexpr int B() const { return static_cast<int>(argb & 0xFF); }

    bool operator==(const sColor &) const = default;

private:
    static constexpr uint32_t Byte(int channel) {
        return static_cast<uint32_t>(channel > 255 ? 255 : channel) & 0xFFu;
    }
};

static_assert(sizeof(sColor) == 4);
static_assert(std::endian::native == std::endian::little,
              "sColor's byte order (B, G, R, A) assumes a little-endian machine");

// Float colour, each channel nominally 0..1.
struct sColorF {
    float r;
    float g;
    float b;
    float a;

    // Each channel times 255, truncated toward zero, and its low byte placed
    // in the colour (A bits 24-31, R 16-23, G 8-15, B 0-7).
    sColor ToARGB() const;
};

// ---------------------------------------------------------------------------
// Scalars and vectors
// ---------------------------------------------------------------------------

float mathSqrt(float value);
float mathCeil(float value);

// Distance of two points, computed in float.
float mathDistanceI(const sPoint &a, const sPoint &b);
float mathDistanceF(const sPointF &a, const sPointF &b);

// destination = source * (1 / divisor); a divisor of exactly 0 multiplies by
// 0.0001 instead. Returns the destination.
sPointF &mathVecDiv(sPointF &destination, const sPointF &source, float divisor);

// Scales the vector in place to the given length; a zero vector becomes (0, 0).
sPointF &mathVecSetLength(sPointF &vector, float length);

// Divides the vector in place by its length; a zero vector is left as it is.
sPointF &mathVecNormalize(sPointF &vector);

// ---------------------------------------------------------------------------
// Piecewise-linear curves
// ---------------------------------------------------------------------------

// Keys rise within 0..1; value[i] belongs to key[i].
struct sCurve3 {
    float key[3];
    float value[3];
};

struct sCurve4 {
    float key[4];
    float value[4];
};

// For x in 0..1 the first segment with key[i] <= x <= key[i + 1] is
// interpolated linearly (a segment of zero width gives its first value);
// x in 0..1 outside every segment gives 0, x > 1 the last value, x < 0 gives 0.
float mathEvalCurve3(const sCurve3 &curve, float x);
float mathEvalCurve4(const sCurve4 &curve, float x);

// ---------------------------------------------------------------------------
// Fixed-point sine table
// ---------------------------------------------------------------------------

constexpr int kSineTableSize = 1024;  // entries per full turn
constexpr int kSineTableScale = 4096; // the value of sin = 1

// Fills the table: entry i = sin(i * 2pi / 1024) * 4096 truncated toward
// zero, with pi taken as the float 3.14159 and the angle and the sine each
// rounded to float. Called once by engine start-up.
void mathBuildSineTable();

// The 1,024 entries (all 0 until mathBuildSineTable has run).
const int *mathGetSineTable();

// Table lookups by angle index (1,024 per turn; any int, wrapped).
int mathSinFixed(int index);
int mathCosFixed(int index);

// ---------------------------------------------------------------------------
// Mersenne Twister (MT19937), one instance for the process
// ---------------------------------------------------------------------------

constexpr int kMTStateSize = 624;

// Seeds the generator: with 624 words read from "/dev/urandom" through
// mathMTInitByArray, else from mathMTHashSeed(time, processor clock) through
// mathMTInit and mathMTReload. Called once at the start of main.
void mathMTSeed();

// Seeds from the first 624 little-endian 32-bit words of a file through
// mathMTInitByArray. Returns false, leaving the generator untouched, when the
// file cannot be opened or holds fewer than 624 words.
bool mathMTSeedFromFile(const char *path);

// The generator's initialisation from one 32-bit seed. The next draw reloads.
void mathMTInit(uint32_t seed);

// The generator's initialisation by a key array. The next draw reloads. An
// empty key leaves the state of mathMTInit(19650218).
void mathMTInitByArray(const uint32_t *key, int length);

// Regenerates the 624 words; the next draw takes the first of them.
void mathMTReload();

// The next tempered 32-bit output, reloading when all words are used.
uint32_t mathMTRand();

// A seed from a 64-bit time and a 32-bit clock value: h1 = h1 * 257 + byte
// over the time's 8 bytes in memory order, h2 likewise over the clock's 4
// bytes, seed = (h1 + n) ^ h2 where n counts the calls from 0.
uint32_t mathMTHashSeed(uint64_t time, uint32_t clock);
