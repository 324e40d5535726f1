/*
 * Converts floats to integers and colours, measures and scales 2D vectors, evaluates
 * piecewise-linear curves and serves sine and cosine from a fixed-point table. Point rounding,
 * colour packing and integer rounding all pass through one range-checked truncation. The table is
 * shared by the whole process and must be built before the lookups give useful values.
 */
#include "engine/util/math.h"

#include <climits>
#include <cmath>

// The lower bound is the first float below -2^31, so -2^31 itself still converts. The test is
// negated because NaN fails both comparisons and must take the INT_MIN branch.
int mathTruncToInt(float value) {
    // 2^31 is exactly representable; every float below it and at or above
    // -2^31 truncates into the int range.
    if (!(value > -2147483904.0f && value < 2147483648.0f)) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

int mathRoundToInt(float value) {
    return mathTruncToInt(std::nearbyint(value));
}

sPoint sPoint::FromFloats(float x, float y) {
    return sPoint{mathRoundToInt(x), mathRoundToInt(y)};
}

sPoint sPoint::FromPointF(const sPointF &point) {
    return FromFloats(point.x, point.y);
}

sColor sColorF::ToARGB() const {
    // Masking keeps the channel inside its own 8 bits but does not clamp: 0.5 gives 127, while 2.0
    // gives 510 and keeps 0xFE.
    auto byte = [](float channel) {
        return static_cast<uint32_t>(mathTruncToInt(channel * 255.0f)) & 0xFFu;
    };
    return sColor(byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b));
}

float mathSqrt(float value) {
    return std::sqrt(value);
}

float mathCeil(float value) {
    return std::ceil(value);
}

float mathDistanceI(const sPoint &a, const sPoint &b) {
    // The differences are taken in 64 bits so that far-apart points cannot
    // overflow; for every realistic coordinate this equals the int difference.
    float dx = static_cast<float>(static_cast<int64_t>(a.x) - b.x);
    float dy = static_cast<float>(static_cast<int64_t>(a.y) - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

float mathDistanceF(const sPointF &a, const sPointF &b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

sPointF &mathVecDiv(sPointF &destination, const sPointF &source, float divisor) {
    float k = divisor == 0.0f ? 0.0001f : 1.0f / divisor;
    destination.x = source.x * k;
    destination.y = source.y * k;
    return destination;
}

// A zero vector has no direction to scale and would divide by zero, so it is handled first. For
// (3, 4) and length 10, current is 5 and k is 2, giving (6, 8).
sPointF &mathVecSetLength(sPointF &vector, float length) {
    float current = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    if (current == 0.0f) {
        vector = sPointF{0.0f, 0.0f};
        return vector;
    }
    float k = length / current;
    vector.x *= k;
    vector.y *= k;
    return vector;
}

sPointF &mathVecNormalize(sPointF &vector) {
    float length = std::sqrt(vector.x * vector.x + vector.y * vector.y);
    if (length != 0.0f) {
        vector.x /= length;
        vector.y /= length;
    }
    return vector;
}

namespace {

// Where two segments share a key, the earlier one answers. With keys 0, 0.5, 1 and values 0, 10,
// 20, x = 0.25 lies halfway through the first segment and gives 5.
template <int N> float EvalCurve(const float (&key)[N], const float (&value)[N], float x) {
    if (x > 1.0f) {
        return value[N - 1];
    }
    if (!(x >= 0.0f)) {
        return 0.0f; // below 0 (or NaN)
    }
    for (int i = 0; i + 1 < N; ++i) {
        if (key[i] <= x && x <= key[i + 1]) {
            float width = key[i + 1] - key[i];
            if (width == 0.0f) {
                // A step in the curve: 0 / 0 would give NaN.
                return value[i];
            }
            return value[i] + (x - key[i]) / width * (value[i + 1] - value[i]);
        }
    }
    return 0.0f;
}

int g_SineTable[kSineTableSize];

} // namespace

float mathEvalCurve3(const sCurve3 &curve, float x) {
    return EvalCurve<3>(curve.key, curve.value, x);
}

float mathEvalCurve4(const sCurve4 &curve, float x) {
    return EvalCurve<4>(curve.key, curve.value, x);
}

// Entry 256, a quarter turn, becomes 4096 and entry 768 becomes -4096.
void mathBuildSineTable() {
    const float pi = 3.14159f; // the float 3.141590118408203
    for (int i = 0; i < kSineTableSize; ++i) {
        float angle = static_cast<float>(i) * 2.0f * pi / static_cast<float>(kSineTableSize);
        float sine = static_cast<float>(std::sin(static_cast<double>(angle)));
        g_SineTable[i] = static_cast<int>(sine * static_cast<float>(kSineTableScale));
    }
}

const int *mathGetSineTable() {
    return g_SineTable;
}

// The mask wraps correctly because the table size is a power of two: index -1 reads entry 1023.
int mathSinFixed(int index) {
    return g_SineTable[index & (kSineTableSize - 1)];
}

// Cosine is sine a quarter turn ahead, so index 0 reads entry 256.
int mathCosFixed(int index) {
    // Unsigned arithmetic keeps index + a quarter turn defined for any int.
    unsigned shifted = static_cast<unsigned>(index) + kSineTableSize / 4;
    return g_SineTable[shifted & (kSineTableSize - 1)];
}
