#pragma once

// The rasterizer's shared inner parts: channel arithmetic, fixed point,
// texture sampling, blending, the per-draw set-up and its spans, used by
// the triangle, quad, line and row code of the rasterizer's files. Not
// for use outside the rasterizer.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/platform/draw/rasterizer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// The blending rows also have a 256-bit form, chosen at run time where the
// processor has it.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) &&                             \
    (defined(__GNUC__) || defined(__clang__))
#define QV_RASTER_AVX2 1
#include <immintrin.h>
#endif

namespace qv_raster {

// ---------------------------------------------------------------------------
// Channel arithmetic
// ---------------------------------------------------------------------------

namespace {

// x / 255 rounded to the nearest integer; exact for x up to 65662 and never
// below 255 where the exact value is above it, so saturating callers stay
// exact over their whole range.
inline uint32_t Div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
inline uint32_t Mul8(uint32_t a, uint32_t b) {
    return Div255(a * b);
}
inline uint32_t Sat8(uint32_t x) {
    return x > 255 ? 255 : x;
}
inline uint32_t Chan(uint32_t c, int shift) {
    return (c >> shift) & 255;
}

// Packed lerp of all four channels: a + (b - a) x f / 256, f in 0..256,
// rounded; f 0 gives a exactly, f 256 gives b exactly.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t inv = 256 - f;
    const uint32_t rb =
        (((a & 0x00FF00FFu) * inv + (b & 0x00FF00FFu) * f + 0x00800080u) >> 8) & 0x00FF00FFu;
    const uint32_t ag =
        (((a >> 8) & 0x00FF00FFu) * inv + ((b >> 8) & 0x00FF00FFu) * f + 0x00800080u) & 0xFF00FF00u;
    return rb | ag;
}

// ---------------------------------------------------------------------------
// Fixed point helpers
// ---------------------------------------------------------------------------

constexpr int kSubBits = 8; // positions snapped to 1/256 pixel
constexpr int64_t kSub = 1 << kSubBits;
constexpr double kCoordLimit = 1 << 21; // screen coordinates are clamped to this

inline int64_t FloorDiv(int64_t a, int64_t b) { // b > 0
    // One less where the remainder is negative (a < 0 and inexact), without
    // a branch on the sign.
    const int64_t q = a / b;
    return q + ((a % b) >> 63);
}
// Floor and ceiling of a division by kSub: an arithmetic shift floors.
inline int64_t FloorSub(int64_t a) {
    return a >> kSubBits;
}
inline int64_t CeilSub(int64_t a) {
    return -((-a) >> kSubBits);
}

// floor(v) as an integer, for |v| below 2^62: the truncation, one less
// where it lies above v. Exact, and no library call.
inline int64_t FloorToInt(double v) {
    const int64_t t = static_cast<int64_t>(v);
    return static_cast<double>(t) > v ? t - 1 : t;
}

// Snaps a screen coordinate to the subpixel grid; false for NaN.
inline bool Snap(float v, int64_t *out) {
    if (!(v == v)) {
        return false;
    }
    double d = static_cast<double>(v);
    d = std::clamp(d, -kCoordLimit, kCoordLimit);
    *out = FloorToInt(d * kSub + 0.5);
    return true;
}

// 16.16 fixed point of a double, clamped far outside any useful range so
// that stepping across the widest span cannot overflow.
inline int64_t ToFixedLimited(double v, double limit) {
    if (!(v == v)) {
        return 0;
    }
    v = std::clamp(v * 65536.0, -limit, limit);
    return FloorToInt(v + 0.5);
}
inline int64_t ToFixed(double v) {
    return ToFixedLimited(v, 1125899906842624.0);
} // 2^50
inline int64_t ToFixedStep(double v) {
    return ToFixedLimited(v, 1099511627776.0);
} // 2^40

} // namespace

// ---------------------------------------------------------------------------
// Texture sampling
// ---------------------------------------------------------------------------

struct sSampler {
    const uint32_t *texels = nullptr;
    int width = 1;
    int height = 1;
    int pitch = 1;
    // Where the vector spans fetch the four texels of a pixel without
    // clamping: texel (0, 0) of texels, or of a copy inside a border of
    // edge texels (pitch direct apart), for the corner texel indices
    // directLow .. directLow + directCount - 1 in each direction.
    const uint32_t *direct = nullptr;
    int directPitch = 1;
    int directLow = 0;
    int directCountU = 0;
    int directCountV = 0;
    uint32_t alphaOr = 0;
    bool wrapU = false;
    bool wrapV = false;
    bool linear = true;
};

namespace {

inline int Address(int64_t i, int n, bool wrap) {
    if (wrap) {
        int64_t m = i % n;
        return static_cast<int>(m < 0 ? m + n : m);
    }
    return static_cast<int>(i < 0 ? 0 : (i >= n ? n - 1 : i));
}

// u and v are texel-space coordinates in 16.16 fixed point; texel centres
// lie at half-integers.
inline uint32_t Sample(const sSampler &s, int64_t u, int64_t v) {
    if (!s.linear) {
        const int x = Address(u >> 16, s.width, s.wrapU);
        const int y = Address(v >> 16, s.height, s.wrapV);
        return s.texels[static_cast<size_t>(y) * s.pitch + x] | s.alphaOr;
    }
    const int64_t tu = (u - 32768 + 128) >> 8; // 24.8, rounded
    const int64_t tv = (v - 32768 + 128) >> 8;
    const int64_t iu = tu >> 8;
    const int64_t iv = tv >> 8;
    const uint32_t fu = static_cast<uint32_t>(tu & 255);
    const uint32_t fv = static_cast<uint32_t>(tv & 255);
    const int x0 = Address(iu, s.width, s.wrapU);
    const int y0 = Address(iv, s.height, s.wrapV);
    const uint32_t *row0 = s.texels + static_cast<size_t>(y0) * s.pitch;
    if ((fu | fv) == 0) {
        return row0[x0] | s.alphaOr;
    }
    const int x1 = Address(iu + 1, s.width, s.wrapU);
    const int y1 = Address(iv + 1, s.height, s.wrapV);
    const uint32_t *row1 = s.texels + static_cast<size_t>(y1) * s.pitch;
    const uint32_t top = Lerp(row0[x0] | s.alphaOr, row0[x1] | s.alphaOr, fu);
    const uint32_t bottom = Lerp(row1[x0] | s.alphaOr, row1[x1] | s.alphaOr, fu);
    return Lerp(top, bottom, fv);
}

} // namespace

// ---------------------------------------------------------------------------
// Colour combiner and blending
// ---------------------------------------------------------------------------

enum : uint32_t {
    kOpDisable = 1,
    kOpSelect1 = 2,
    kOpSelect2 = 3,
    kOpModulate = 4,
    kOpModulate2x = 5,
    kOpModulate4x = 6,
    kOpAdd = 7,
};
enum : uint32_t { kArgDiffuse = 0, kArgCurrent = 1, kArgTexture = 2, kArgFactor = 3, kArgSpec = 4 };

struct sPixelInputs {
    uint32_t diffuse;
    uint32_t specular;
    uint32_t tex;
    uint32_t current;
    uint32_t factor;
};

namespace {

inline uint32_t ArgValue(uint32_t arg, const sPixelInputs &in) {
    uint32_t v;
    switch (arg & 0xF) {
    case kArgDiffuse:
        v = in.diffuse;
        break;
    case kArgCurrent:
        v = in.current;
        break;
    case kArgTexture:
        v = in.tex;
        break;
    case kArgFactor:
        v = in.factor;
        break;
    case kArgSpec:
        v = in.specular;
        break;
    default:
        v = in.diffuse;
        break;
    }
    if (arg & 0x10) { // complement
        v = ~v;
    }
    if (arg & 0x20) { // alpha replicate
        const uint32_t a = v >> 24;
        v = a * 0x01010101u;
    }
    return v;
}

inline uint32_t OpChannel(uint32_t op, uint32_t a, uint32_t b) {
    switch (op) {
    case kOpSelect1:
        return a;
    case kOpSelect2:
        return b;
    case kOpModulate:
        return Mul8(a, b);
    case kOpModulate2x:
        return Sat8(Mul8(a, b) * 2);
    case kOpModulate4x:
        return Sat8(Mul8(a, b) * 4);
    case kOpAdd:
        return Sat8(a + b);
    default:
        return a;
    }
}

inline uint32_t OpColor(uint32_t op, uint32_t a, uint32_t b) {
    return OpChannel(op, Chan(a, 16), Chan(b, 16)) << 16 |
           OpChannel(op, Chan(a, 8), Chan(b, 8)) << 8 | OpChannel(op, Chan(a, 0), Chan(b, 0));
}
inline uint32_t Factor(uint32_t f, uint32_t sc, uint32_t sa, uint32_t dc, uint32_t da) {
    switch (f) {
    case 1:
        return 0;
    case 2:
        return 255;
    case 3:
        return sc;
    case 4:
        return 255 - sc;
    case 5:
        return sa;
    case 6:
        return 255 - sa;
    case 7:
        return da;
    case 8:
        return 255 - da;
    case 9:
        return dc;
    case 10:
        return 255 - dc;
    default:
        return 0;
    }
}

inline uint32_t BlendAlpha(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    if (a == 255) {
        return src;
    }
    const uint32_t ia = 255 - a;
    return Div255(a * a + Chan(dst, 24) * ia) << 24 |
           Div255(Chan(src, 16) * a + Chan(dst, 16) * ia) << 16 |
           Div255(Chan(src, 8) * a + Chan(dst, 8) * ia) << 8 |
           Div255(Chan(src, 0) * a + Chan(dst, 0) * ia);
}

inline uint32_t BlendAdd(uint32_t src, uint32_t dst) {
    return Sat8(Chan(src, 24) + Chan(dst, 24)) << 24 | Sat8(Chan(src, 16) + Chan(dst, 16)) << 16 |
           Sat8(Chan(src, 8) + Chan(dst, 8)) << 8 | Sat8(Chan(src, 0) + Chan(dst, 0));
}

inline uint32_t BlendAddAlpha(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24;
    return Sat8(Chan(dst, 24) + Mul8(a, a)) << 24 |
           Sat8(Chan(dst, 16) + Mul8(Chan(src, 16), a)) << 16 |
           Sat8(Chan(dst, 8) + Mul8(Chan(src, 8), a)) << 8 |
           Sat8(Chan(dst, 0) + Mul8(Chan(src, 0), a));
}

// Each channel times the same channel of k, as the MODULATE operation.
inline uint32_t ModulateConst(uint32_t c, uint32_t k) {
    return Mul8(Chan(c, 24), Chan(k, 24)) << 24 | Mul8(Chan(c, 16), Chan(k, 16)) << 16 |
           Mul8(Chan(c, 8), Chan(k, 8)) << 8 | Mul8(Chan(c, 0), Chan(k, 0));
}

} // namespace

enum : int { kBlendOff = 0, kBlendAlpha = 1, kBlendAdd = 2, kBlendAddAlpha = 3, kBlendGeneric = 4 };

// ---------------------------------------------------------------------------
// Per-draw set-up
// ---------------------------------------------------------------------------

enum : int {
    kAttrU0,
    kAttrV0,
    kAttrU1,
    kAttrV1,
    kAttrA,
    kAttrR,
    kAttrG,
    kAttrB,
    kAttrSR,
    kAttrSG,
    kAttrSB,
    kAttrCount
};

inline bool Passes(uint32_t func, uint32_t a, uint32_t ref) {
    switch (func) {
    case 1:
        return false;
    case 2:
        return a < ref;
    case 3:
        return a == ref;
    case 4:
        return a <= ref;
    case 5:
        return a > ref;
    case 6:
        return a != ref;
    case 7:
        return a >= ref;
    default:
        return true;
    }
}

#if defined(QV_RASTER_AVX2)
bool HasAvx2();
#endif

struct sSetup;
// The span code for a setup: one row of count pixels from attrs, stepping by
// steps each pixel.
using SpanFn = void (*)(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                        const int64_t *steps);

struct sSetup {
    const sRasterState *st = nullptr;
    SpanFn span = nullptr; // picked once per draw
    sSampler s0;
    sSampler s1;
    bool has0 = false;
    bool has1 = false;
    bool constant = false; // every pixel has the colour constantColor
    uint32_t constantColor = 0;
    bool texOnly = false; // the pixel colour is the stage-0 sample times modulate
    uint32_t modulate = 0xFFFFFFFFu;
    // The pixel colour is the stage-0 sample times the interpolated diffuse
    // colour (in its colour channels when modColor, in alpha when modAlpha).
    bool texVarying = false;
    // The pixel colour is the interpolated diffuse colour itself: no
    // texture, no specular, and stage ops that pass the diffuse through.
    bool colorOnly = false;
    bool modColor = false;
    bool modAlpha = false;
    bool varying = true;  // colours are interpolated
    uint32_t diffuse = 0; // the colours when not varying
    uint32_t specular = 0;
    int blend = kBlendOff;
    uint32_t alphaMin = 0;  // for the row helpers
    bool simpleTest = true; // the alpha test is "alpha >= alphaMin"

    bool Pass(uint32_t alpha) const {
        return simpleTest ? alpha >= alphaMin : Passes(alphaFunc, alpha, alphaRef);
    }
    uint32_t alphaFunc = 8;
    uint32_t alphaRef = 0;
    uint32_t keep = 0; // destination bits the write mask keeps
    bool wide = false; // the spans may take four pixels at a time
};

// Fills the set-up of a draw and picks its span code.
void Prepare(const sRasterState &st, bool varying, uint32_t diffuse, uint32_t specular,
             bool specularZero, sSetup *out);

// The vector span of a textured setup that the texture-only spans do not
// take (two stages, wrapped addressing, any combiner operation), or null
// where there is none: the generic span's pixels, two at a time.
SpanFn PickStagesSpan(const sSetup &s);

// pick's span for a blend the vector spans know (pick is called with the
// blend as a std::integral_constant), null for the others.
template <class Pick> SpanFn ForBlend(int blend, Pick pick) {
    switch (blend) {
    case kBlendOff:
        return pick(std::integral_constant<int, kBlendOff>{});
    case kBlendAlpha:
        return pick(std::integral_constant<int, kBlendAlpha>{});
    case kBlendAdd:
        return pick(std::integral_constant<int, kBlendAdd>{});
    case kBlendAddAlpha:
        return pick(std::integral_constant<int, kBlendAddAlpha>{});
    default:
        return nullptr;
    }
}

// count pixels of the setup's blend from the channel values (16.16, blue,
// green, red, alpha) and their steps a pixel, as the colour-only spans.
void ColorRun(const sSetup &s, uint32_t *dst, int count, const int32_t *value, const int32_t *step);

namespace {

#if defined(__SSE2__)
// Div255 of eight 16-bit values: with t = x + 128, (t + (t >> 8)) >> 8
// equals (t x 257) >> 16 for every 16-bit t.
inline __m128i Div255x8(__m128i x) {
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// s x a + d x (255 - a) per 16-bit channel, as d x 255 + (s - d) x a: the
// sum lies in 0..65025, so wrapping 16-bit arithmetic gives it exactly.
inline __m128i Mix(__m128i s, __m128i d, __m128i a) {
    const __m128i d255 = _mm_sub_epi16(_mm_slli_epi16(d, 8), d);
    return _mm_add_epi16(d255, _mm_mullo_epi16(_mm_sub_epi16(s, d), a));
}

// Bilinear filtering of one pixel in 16-bit lanes, as Sample does it:
// the four texels t00 t01 (row 0) and t10 t11 (row 1) lerped across by fu,
// then down by fv.
inline __m128i LerpAcross(__m128i left, __m128i right, __m128i f) {
    // left x (256 - f) + right x f + 128, over 256; every term fits 16 bits.
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), f);
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(left, inv), _mm_mullo_epi16(right, f)),
                      _mm_set1_epi16(128)),
        8);
}

// The blend of sources and destinations in 16-bit lanes, any number of
// pixels side by side; the result packed back to bytes.
template <int Blend> inline __m128i BlendLanes(__m128i src16, __m128i dst8) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (Blend == kBlendOff) {
        return _mm_packus_epi16(src16, src16);
    } else if constexpr (Blend == kBlendAlpha) {
        // With alpha 255 this is the source exactly: Div255(s x 255) = s.
        const __m128i d16 = _mm_unpacklo_epi8(dst8, zero);
        const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src16, _MM_SHUFFLE(3, 3, 3, 3)),
                                                _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i r = Div255x8(Mix(src16, d16, a16));
        return _mm_packus_epi16(r, r);
    } else {
        if constexpr (Blend == kBlendAddAlpha) {
            // Every channel, alpha too, times the source alpha first.
            const __m128i a16 = _mm_shufflehi_epi16(
                _mm_shufflelo_epi16(src16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
            src16 = Div255x8(_mm_mullo_epi16(src16, a16));
        }
        return _mm_adds_epu8(_mm_packus_epi16(src16, src16), dst8);
    }
}

#endif

} // namespace

extern bool g_portable; // tests compare the vector spans with the portable ones

namespace {

#if defined(QV_RASTER_AVX2)

// LerpAcross in 256-bit registers, for f in 0..255: the sum left x 256 + (right - left) x f + 128
// lies in 0..65408, so wrapping 16-bit arithmetic gives it exactly with one product.
__attribute__((target("avx2"))) inline __m256i LerpAcross8(__m256i left, __m256i right, __m256i f) {
    const __m256i scaled = _mm256_or_si256(_mm256_slli_epi16(left, 8), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(
        _mm256_add_epi16(scaled, _mm256_mullo_epi16(_mm256_sub_epi16(right, left), f)), 8);
}

__attribute__((target("avx2"))) inline __m256i Div255x16(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Byte picks of _mm256_shuffle_epi8 that spread the 16-bit value in the
// low half of 32-bit element a (first 128-bit half) or b (second) over
// groups of n 16-bit lanes; -128 picks zero.
#define QV_PICK2(a) static_cast<char>(4 * (a)), static_cast<char>(4 * (a) + 1)
#define QV_PICK8(a) QV_PICK2(a), QV_PICK2(a), QV_PICK2(a), QV_PICK2(a)
#define QV_PICK16(a) QV_PICK8(a), QV_PICK8(a)

// What the four-pixel bilinear blocks need of a setup, made once per span
// or once per quad.
struct sTexBlocks {
    __m256i zero;
    __m256i orBits;
    __m256i k16;
    __m256i minAlpha;
    __m256i pickU0;
    __m256i pickU1;
    __m256i pickV;
    __m256i order;
    __m128i bias;
    __m128i lowByte;
    __m128i uEnd;
    __m128i vEnd;
    __m128i below;
    __m128i pitch;
    __m128i none;
    __m128i lanes;
    const uint32_t *direct;
    std::ptrdiff_t directPitch;
    bool modulated;
    bool anyAlpha;
};

__attribute__((target("avx2"))) inline void MakeTexBlocks(const sSetup &s, sTexBlocks *out) {
    const sSampler &sm = s.s0;
    sTexBlocks &c = *out;
    c.zero = _mm256_setzero_si256();
    c.orBits = _mm256_set1_epi32(static_cast<int>(sm.alphaOr));
    c.k16 = _mm256_cvtepu8_epi16(_mm_set1_epi32(static_cast<int>(s.modulate)));
    c.modulated = s.modulate != 0xFFFFFFFFu;
    c.anyAlpha = s.alphaMin == 0;
    c.minAlpha = _mm256_set1_epi16(static_cast<short>(s.alphaMin));
    c.pickU0 = _mm256_setr_epi8(QV_PICK16(0), QV_PICK16(1));
    c.pickU1 = _mm256_setr_epi8(QV_PICK16(2), QV_PICK16(3));
    c.pickV = _mm256_setr_epi8(QV_PICK8(0), QV_PICK8(2), QV_PICK8(1), QV_PICK8(3));
    c.order = _mm256_setr_epi32(0, 4, 1, 5, 0, 4, 1, 5);
    c.bias = _mm_set1_epi32(32768 - 128);
    c.lowByte = _mm_set1_epi32(255);
    c.uEnd = _mm_set1_epi32(sm.directLow + sm.directCountU);
    c.vEnd = _mm_set1_epi32(sm.directLow + sm.directCountV);
    c.below = _mm_set1_epi32(sm.directLow - 1);
    c.pitch = _mm_set1_epi32(sm.directPitch);
    c.none = _mm_set1_epi32(-1);
    c.lanes = _mm_setr_epi32(0, 1, 2, 3);
    c.direct = sm.direct;
    c.directPitch = sm.directPitch;
}

// t00 t10 t01 t11 of the pixel at texel offset a, then of the one at b.
__attribute__((target("avx2"), always_inline)) inline __m256i TexelPairsAvx2(const sTexBlocks &c,
                                                                             int32_t a, int32_t b) {
    const uint32_t *ra = c.direct + a;
    const uint32_t *rb = c.direct + b;
    const __m128i ma =
        _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(ra)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(ra + c.directPitch)));
    const __m128i mb =
        _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(rb)),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(rb + c.directPitch)));
    return _mm256_or_si256(_mm256_inserti128_si256(_mm256_castsi128_si256(ma), mb, 1), c.orBits);
}

// The blend of source and target channels in 16-bit lanes, a16 the
// source alpha in each pixel's four.
template <int Blend>
__attribute__((target("avx2"), always_inline)) inline __m256i BlendAvx2(__m256i src16, __m256i d16,
                                                                        __m256i a16) {
    if constexpr (Blend == kBlendOff) {
        return src16;
    } else if constexpr (Blend == kBlendAlpha) {
        const __m256i d255 = _mm256_sub_epi16(_mm256_slli_epi16(d16, 8), d16);
        return Div255x16(
            _mm256_add_epi16(d255, _mm256_mullo_epi16(_mm256_sub_epi16(src16, d16), a16)));
    } else if constexpr (Blend == kBlendAdd) {
        return _mm256_add_epi16(src16, d16); // saturated by the pack
    } else {
        return _mm256_add_epi16(Div255x16(_mm256_mullo_epi16(src16, a16)), d16);
    }
}

// One block of up to four pixels at dst, left of them still to draw (the
// lanes from left on fetch texel 0 and are neither read from the target
// nor written), with the texel-space positions uu, vv of the four lanes
// (16.16). With Check, false (nothing drawn) when a drawn pixel's texels
// reach outside the texture; without it the caller has found them inside.
// The arithmetic of SpanTexOnlyVector: pixels 0 and 2 ride in the first
// 128-bit half, 1 and 3 in the second. The alpha test "alpha >= alphaMin"
// keeps the destination of failing pixels. With WriteBack the block reads
// and writes all four pixels, the lanes from left on writing the target's
// own pixels back (no masked stores, no branch on left): the caller has
// made sure they lie inside the target.
// Known, when not kAsSetup, says whether the setup modulates (kKnownModulate)
// and tests alpha (kKnownAlphaTest), so the block does not look; with
// Biased, uu and vv come with the sampling bias already taken off.
enum : int { kAsSetup = -1, kKnownModulate = 1, kKnownAlphaTest = 2 };
template <int Blend, bool Check, bool WriteBack = false, int Known = kAsSetup, bool Biased = false>
__attribute__((target("avx2"), always_inline)) inline bool
TexBlock4(const sTexBlocks &c, uint32_t *dst, int left, __m128i uu, __m128i vv) {
    const bool modulated = Known == kAsSetup ? c.modulated : (Known & kKnownModulate) != 0;
    const bool anyAlpha = Known == kAsSetup ? c.anyAlpha : (Known & kKnownAlphaTest) == 0;
    const __m128i active = _mm_cmpgt_epi32(_mm_set1_epi32(left), c.lanes);
    const __m128i tu = _mm_srai_epi32(Biased ? uu : _mm_sub_epi32(uu, c.bias), 8);
    const __m128i tv = _mm_srai_epi32(Biased ? vv : _mm_sub_epi32(vv, c.bias), 8);
    const __m128i iu = _mm_srai_epi32(tu, 8);
    const __m128i iv = _mm_srai_epi32(tv, 8);
    if constexpr (Check) {
        const __m128i inside =
            _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(iu, c.below), _mm_cmpgt_epi32(c.uEnd, iu)),
                          _mm_and_si128(_mm_cmpgt_epi32(iv, c.below), _mm_cmpgt_epi32(c.vEnd, iv)));
        if (_mm_movemask_epi8(_mm_or_si128(inside, _mm_xor_si128(active, c.none))) != 0xFFFF) {
            return false;
        }
    }
    const __m128i offset = _mm_and_si128(_mm_add_epi32(_mm_mullo_epi32(iv, c.pitch), iu), active);
    const __m256i fu =
        _mm256_broadcastsi128_si256(_mm_and_si128(tu, c.lowByte)); // fu0..fu3 in each half
    const __m256i fv = _mm256_broadcastsi128_si256(_mm_and_si128(tv, c.lowByte));
    const __m256i m01 = TexelPairsAvx2(c, _mm_cvtsi128_si32(offset), _mm_extract_epi32(offset, 1));
    const __m256i m23 =
        TexelPairsAvx2(c, _mm_extract_epi32(offset, 2), _mm_extract_epi32(offset, 3));
    // Across: the top and bottom rows of each pixel.
    const __m256i h01 =
        LerpAcross8(_mm256_unpacklo_epi8(m01, c.zero), _mm256_unpackhi_epi8(m01, c.zero),
                    _mm256_shuffle_epi8(fu, c.pickU0));
    const __m256i h23 =
        LerpAcross8(_mm256_unpacklo_epi8(m23, c.zero), _mm256_unpackhi_epi8(m23, c.zero),
                    _mm256_shuffle_epi8(fu, c.pickU1));
    // Down: pixels 0 | 2 and 1 | 3.
    __m256i src16 = LerpAcross8(_mm256_unpacklo_epi64(h01, h23), _mm256_unpackhi_epi64(h01, h23),
                                _mm256_shuffle_epi8(fv, c.pickV));
    if (modulated) {
        src16 = Div255x16(_mm256_mullo_epi16(src16, c.k16));
    }
    const __m128i d8 = _mm_shuffle_epi32(
        (WriteBack || left >= 4) ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(dst))
                                 : _mm_maskload_epi32(reinterpret_cast<const int *>(dst), active),
        _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i d16 = _mm256_cvtepu8_epi16(d8);
    const __m256i a16 = _mm256_shufflehi_epi16(
        _mm256_shufflelo_epi16(src16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
    __m256i r16 = BlendAvx2<Blend>(src16, d16, a16);
    if (!anyAlpha) {
        r16 = _mm256_blendv_epi8(r16, d16, _mm256_cmpgt_epi16(c.minAlpha, a16));
    }
    if constexpr (WriteBack) {
        // Pixels 0 and 2 in the low half, 1 and 3 in the high one.
        r16 = _mm256_blendv_epi8(r16, d16,
                                 _mm256_cvtepi32_epi64(_mm_shuffle_epi32(
                                     _mm_xor_si128(active, c.none), _MM_SHUFFLE(3, 1, 2, 0))));
    }
    const __m128i packed =
        _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_packus_epi16(r16, r16), c.order));
    if (WriteBack || left >= 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst), packed);
    } else {
        _mm_maskstore_epi32(reinterpret_cast<int *>(dst), active, packed);
    }
    return true;
}

// Lane k of a span k steps on from its first pixel (wrapping 32-bit
// products, as the lanes step).
__attribute__((target("avx2"))) inline __m128i LaneSteps(int32_t d) {
    auto times = [](int32_t a, uint32_t k) {
        return static_cast<int32_t>(static_cast<uint32_t>(a) * k);
    };
    return _mm_setr_epi32(0, d, times(d, 2), times(d, 3));
}

#undef QV_PICK16
#undef QV_PICK8
#undef QV_PICK2

#endif

// One span with the span code the setup picked.
inline void RunSpan(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                    const int64_t *steps) {
    if (count > 0) {
        s.span(s, dst, count, attrs, steps);
    }
}

// Attribute k of a vertex, in the units the spans step: texel space for
// texture coordinates, 0..255 for colour channels.
inline double VertexAttr(const sSetup &s, const sRasterVertex &v, int k) {
    switch (k) {
    case kAttrU0:
        return static_cast<double>(v.u0) * s.s0.width;
    case kAttrV0:
        return static_cast<double>(v.v0) * s.s0.height;
    case kAttrU1:
        return static_cast<double>(v.u1) * s.s1.width;
    case kAttrV1:
        return static_cast<double>(v.v1) * s.s1.height;
    case kAttrA:
        return Chan(v.diffuse, 24);
    case kAttrR:
        return Chan(v.diffuse, 16);
    case kAttrG:
        return Chan(v.diffuse, 8);
    case kAttrB:
        return Chan(v.diffuse, 0);
    case kAttrSR:
        return Chan(v.specular, 16);
    case kAttrSG:
        return Chan(v.specular, 8);
    default:
        return Chan(v.specular, 0);
    }
}

} // namespace

namespace {

// The diffuse colour (attributes first .. first + 3: alpha, red, green,
// blue) and the specular colour of a pixel from its attributes, rounded and
// clamped.
inline uint32_t ChannelsFromAttrs(const int64_t *a, int first, int count) {
    uint32_t c = 0;
    for (int i = 0; i < count; ++i) {
        int64_t v = (a[first + i] + 32768) >> 16;
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        c = c << 8 | static_cast<uint32_t>(v);
    }
    return c;
}
inline uint32_t ColorFromAttrs(const int64_t *a, int first) {
    return ChannelsFromAttrs(a, first, 4);
}
inline uint32_t SpecularFromAttrs(const int64_t *a) {
    return ChannelsFromAttrs(a, kAttrSR, 3);
}

} // namespace

// Every attribute of a vertex.
void VertexAttrs(const sSetup &s, const sRasterVertex &v, double *out);

namespace {

// A linear function of the screen position for every attribute.
struct sPlanes {
    double x0 = 0;
    double y0 = 0;
    double base[kAttrCount];
    double dx[kAttrCount];
    double dy[kAttrCount];
    int64_t step[kAttrCount];
    // The attributes the spans read; the others are left as they are.
    // Filled by Use, which every path calls before the spans read them.
    int used[kAttrCount];
    int usedCount = 0;

    // Only the texture coordinates of the stages that have a texture, and
    // the colours only when they vary: no span reads more.
    void Use(const sSetup &s) {
        usedCount = 0;
        auto add = [this](int k) { used[usedCount++] = k; };
        if (s.has0) {
            add(kAttrU0);
            add(kAttrV0);
        }
        if (s.has1) {
            add(kAttrU1);
            add(kAttrV1);
        }
        if (s.varying) {
            const int last = s.colorOnly ? kAttrB : kAttrSB;
            for (int k = kAttrA; k <= last; ++k) {
                add(k);
            }
        }
    }
    void At(int px, int py, int64_t *out) const {
        const double ox = px - x0;
        const double oy = py - y0;
        if (usedCount == 2 && used[0] == kAttrU0 && used[1] == kAttrV0) {
            // Stage-0 texture coordinates alone, the common case.
            out[kAttrU0] = ToFixed(base[kAttrU0] + dx[kAttrU0] * ox + dy[kAttrU0] * oy);
            out[kAttrV0] = ToFixed(base[kAttrV0] + dx[kAttrV0] * ox + dy[kAttrV0] * oy);
            return;
        }
        for (int i = 0; i < usedCount; ++i) {
            const int k = used[i];
            out[k] = ToFixed(base[k] + dx[k] * ox + dy[k] * oy);
        }
    }
    void FinishSteps() {
        for (int k = 0; k < kAttrCount; ++k) {
            step[k] = ToFixedStep(dx[k]);
        }
    }
    // The steps of the used attributes; the others do not move.
    void FinishUsedSteps() {
        for (int64_t &v : step) {
            v = 0;
        }
        for (int i = 0; i < usedCount; ++i) {
            step[used[i]] = ToFixedStep(dx[used[i]]);
        }
    }
};

} // namespace

} // namespace qv_raster
