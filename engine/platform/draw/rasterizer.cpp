#include "engine/platform/draw/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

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

namespace {

// ---------------------------------------------------------------------------
// Channel arithmetic
// ---------------------------------------------------------------------------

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

uint32_t Combine(const sRasterState &st, bool hasTex0, bool hasTex1, uint32_t tex0, uint32_t tex1,
                 uint32_t diffuse, uint32_t specular) {
    sPixelInputs in{diffuse, specular, hasTex0 ? tex0 : 0xFFFFFFFFu, diffuse, st.textureFactor};
    const sRasterStage &s0 = st.stage[0];
    uint32_t cur;
    if (s0.colorOp == kOpDisable) {
        cur = diffuse;
    } else {
        const uint32_t rgb =
            OpColor(s0.colorOp, ArgValue(s0.colorArg1, in), ArgValue(s0.colorArg2, in));
        uint32_t a;
        if (s0.alphaOp == kOpDisable) {
            a = diffuse >> 24;
        } else {
            a = OpChannel(s0.alphaOp, ArgValue(s0.alphaArg1, in) >> 24,
                          ArgValue(s0.alphaArg2, in) >> 24);
        }
        cur = a << 24 | rgb;
        const sRasterStage &s1 = st.stage[1];
        if (s1.colorOp != kOpDisable) {
            in.current = cur;
            in.tex = hasTex1 ? tex1 : 0xFFFFFFFFu;
            const uint32_t rgb1 =
                OpColor(s1.colorOp, ArgValue(s1.colorArg1, in), ArgValue(s1.colorArg2, in));
            uint32_t a1 = cur >> 24;
            if (s1.alphaOp != kOpDisable) {
                a1 = OpChannel(s1.alphaOp, ArgValue(s1.alphaArg1, in) >> 24,
                               ArgValue(s1.alphaArg2, in) >> 24);
            }
            cur = a1 << 24 | rgb1;
        }
    }
    if (st.specular && (specular & 0x00FFFFFFu) != 0) {
        cur = (cur & 0xFF000000u) | Sat8(Chan(cur, 16) + Chan(specular, 16)) << 16 |
              Sat8(Chan(cur, 8) + Chan(specular, 8)) << 8 | Sat8(Chan(cur, 0) + Chan(specular, 0));
    }
    return cur;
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

uint32_t BlendGeneric(uint32_t src, uint32_t dst, uint32_t sf, uint32_t df) {
    const uint32_t sa = src >> 24;
    const uint32_t da = dst >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = Chan(src, shift);
        const uint32_t d = Chan(dst, shift);
        const uint32_t fs = shift == 24 ? Factor(sf == 3 ? 5 : (sf == 4 ? 6 : sf), s, sa, d, da)
                                        : Factor(sf, s, sa, d, da);
        const uint32_t fd = shift == 24 ? Factor(df == 9 ? 7 : (df == 10 ? 8 : df), s, sa, d, da)
                                        : Factor(df, s, sa, d, da);
        out |= Sat8(Div255(s * fs + d * fd)) << shift;
    }
    return out;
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

bool Passes(uint32_t func, uint32_t a, uint32_t ref) {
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
SpanFn PickSpan(const sSetup &s);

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

sSampler MakeSampler(const sRasterTexture &t) {
    sSampler s;
    s.texels = t.texels;
    s.width = std::max(1, t.width);
    s.height = std::max(1, t.height);
    s.pitch = std::max(1, t.pitch);
    s.alphaOr = t.alphaOr;
    s.wrapU = t.wrapU;
    s.wrapV = t.wrapV;
    s.linear = t.linear;
    if (t.bordered != nullptr) {
        s.direct = t.bordered;
        s.directPitch = s.width + 2;
        s.directLow = -1;
        s.directCountU = s.width + 1;
        s.directCountV = s.height + 1;
    } else {
        s.direct = s.texels;
        s.directPitch = s.pitch;
        s.directLow = 0;
        s.directCountU = s.width - 1;
        s.directCountV = s.height - 1;
    }
    return s;
}

bool IsTextureArg(uint32_t arg) {
    return arg == kArgTexture;
}
bool IsDiffuseArg(uint32_t arg) {
    return arg == kArgDiffuse || arg == kArgCurrent;
}

void Prepare(const sRasterState &st, bool varying, uint32_t diffuse, uint32_t specular,
             bool specularZero, sSetup *out) {
    sSetup &s = *out;
    s.st = &st;
    s.has0 = st.tex[0].texels != nullptr;
    s.has1 = st.tex[1].texels != nullptr;
    if (s.has0) {
        s.s0 = MakeSampler(st.tex[0]);
    }
    if (s.has1) {
        s.s1 = MakeSampler(st.tex[1]);
    }
    s.varying = varying;
    s.diffuse = diffuse;
    s.specular = specular;

    // Is the result the stage-0 texel times a constant colour (with alpha
    // 255 where the alpha is a constant 255)?
    s.texOnly = false;
    s.modulate = 0xFFFFFFFFu;
    const sRasterStage &s0 = st.stage[0];
    if (s.has0 && !varying && st.stage[1].colorOp == kOpDisable &&
        (!st.specular || (specular & 0x00FFFFFFu) == 0)) {
        auto texTimesDiffuse = [](uint32_t a1, uint32_t a2) {
            return (IsTextureArg(a1) && IsDiffuseArg(a2)) || (IsTextureArg(a2) && IsDiffuseArg(a1));
        };
        bool colorTex = false;
        uint32_t colorK = 0x00FFFFFFu;
        if (s0.colorOp == kOpSelect1) {
            colorTex = IsTextureArg(s0.colorArg1);
        } else if (s0.colorOp == kOpSelect2) {
            colorTex = IsTextureArg(s0.colorArg2);
        } else if (s0.colorOp == kOpModulate && texTimesDiffuse(s0.colorArg1, s0.colorArg2)) {
            colorTex = true;
            colorK = diffuse & 0x00FFFFFFu;
        }
        const bool alpha255 = (diffuse >> 24) == 255;
        int alphaKind = 0; // 0 other, 1 texture alpha times alphaK, 2 constant 255
        uint32_t alphaK = 255;
        if (s0.alphaOp == kOpDisable) {
            alphaKind = alpha255 ? 2 : 0;
        } else if (s0.alphaOp == kOpSelect1 || s0.alphaOp == kOpSelect2) {
            const uint32_t arg = s0.alphaOp == kOpSelect1 ? s0.alphaArg1 : s0.alphaArg2;
            alphaKind = IsTextureArg(arg) ? 1 : ((IsDiffuseArg(arg) && alpha255) ? 2 : 0);
        } else if (s0.alphaOp == kOpModulate && texTimesDiffuse(s0.alphaArg1, s0.alphaArg2)) {
            alphaKind = 1;
            alphaK = diffuse >> 24;
        }
        if (colorTex && alphaKind != 0) {
            s.texOnly = true;
            s.modulate = alphaK << 24 | colorK;
            if (alphaKind == 2) {
                s.s0.alphaOr = 0xFF000000u;
            }
        }
    }

    // Texture times a varying diffuse colour.
    s.texVarying = false;
    if (s.has0 && varying && st.stage[1].colorOp == kOpDisable && (!st.specular || specularZero)) {
        int color = -1; // 0 texture, 1 texture x diffuse
        int alpha = -1;
        if ((s0.colorOp == kOpSelect1 && IsTextureArg(s0.colorArg1)) ||
            (s0.colorOp == kOpSelect2 && IsTextureArg(s0.colorArg2))) {
            color = 0;
        } else if (s0.colorOp == kOpModulate &&
                   ((IsTextureArg(s0.colorArg1) && IsDiffuseArg(s0.colorArg2)) ||
                    (IsTextureArg(s0.colorArg2) && IsDiffuseArg(s0.colorArg1)))) {
            color = 1;
        }
        if ((s0.alphaOp == kOpSelect1 && IsTextureArg(s0.alphaArg1)) ||
            (s0.alphaOp == kOpSelect2 && IsTextureArg(s0.alphaArg2))) {
            alpha = 0;
        } else if (s0.alphaOp == kOpModulate &&
                   ((IsTextureArg(s0.alphaArg1) && IsDiffuseArg(s0.alphaArg2)) ||
                    (IsTextureArg(s0.alphaArg2) && IsDiffuseArg(s0.alphaArg1)))) {
            alpha = 1;
        }
        if (color >= 0 && alpha >= 0) {
            s.texVarying = true;
            s.modColor = color == 1;
            s.modAlpha = alpha == 1;
        }
    }

    s.constant = !s.has0 && !s.has1 && !varying;
    if (s.constant) {
        s.constantColor = Combine(st, false, false, 0xFFFFFFFFu, 0xFFFFFFFFu, diffuse, specular);
    }

    if (!st.blend) {
        s.blend = kBlendOff;
    } else if (st.srcBlend == 5 && st.dstBlend == 6) {
        s.blend = kBlendAlpha;
    } else if (st.srcBlend == 2 && st.dstBlend == 2) {
        s.blend = kBlendAdd;
    } else if (st.srcBlend == 5 && st.dstBlend == 2) {
        s.blend = kBlendAddAlpha;
    } else {
        s.blend = kBlendGeneric;
    }
    // The alpha test as "alpha >= alphaMin" where it has that form.
    s.simpleTest = true;
    s.alphaFunc = st.alphaTest ? st.alphaFunc : 8;
    s.alphaRef = st.alphaRef;
    switch (s.alphaFunc) {
    case 1: // never
        s.alphaMin = 256;
        break;
    case 5: // greater
        s.alphaMin = st.alphaRef + 1;
        break;
    case 7: // greater or equal
        s.alphaMin = st.alphaRef;
        break;
    case 8: // always
        s.alphaMin = 0;
        break;
    default:
        s.alphaMin = 0;
        s.simpleTest = false;
        break;
    }
    uint32_t write = 0;
    if (st.writeMask & 1) {
        write |= 0x00FF0000u;
    }
    if (st.writeMask & 2) {
        write |= 0x0000FF00u;
    }
    if (st.writeMask & 4) {
        write |= 0x000000FFu;
    }
    if (st.writeMask & 8) {
        write |= 0xFF000000u;
    }
    s.keep = ~write;
#if defined(QV_RASTER_AVX2)
    s.wide = s.simpleTest && HasAvx2();
#endif
    s.span = PickSpan(s);
}

inline uint32_t ColorFromAttrs(const int64_t *a, int first) {
    uint32_t c = 0;
    for (int i = 0; i < 4; ++i) {
        int64_t v = (a[first + i] + 32768) >> 16;
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        c = c << 8 | static_cast<uint32_t>(v);
    }
    return c;
}

inline uint32_t SpecularFromAttrs(const int64_t *a) {
    uint32_t c = 0;
    for (int i = 0; i < 3; ++i) {
        int64_t v = (a[kAttrSR + i] + 32768) >> 16;
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        c = c << 8 | static_cast<uint32_t>(v);
    }
    return c;
}

inline void Write(const sSetup &s, uint32_t *dst, uint32_t c) {
    if (!s.Pass(c >> 24)) {
        return;
    }
    const uint32_t d = *dst;
    switch (s.blend) {
    case kBlendAlpha:
        c = BlendAlpha(c, d);
        break;
    case kBlendAdd:
        c = BlendAdd(c, d);
        break;
    case kBlendAddAlpha:
        c = BlendAddAlpha(c, d);
        break;
    case kBlendGeneric:
        c = BlendGeneric(c, d, s.st->srcBlend, s.st->dstBlend);
        break;
    default:
        break;
    }
    *dst = (c & ~s.keep) | (d & s.keep);
}

// One span of pixels; attrs are the values at the first pixel, steps the
// change per pixel, both 16.16.
template <int Blend>
void SpanTexOnly(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                 const int64_t *steps) {
    int64_t u = attrs[kAttrU0];
    int64_t v = attrs[kAttrV0];
    const int64_t du = steps[kAttrU0];
    const int64_t dv = steps[kAttrV0];
    const bool fullMask = s.keep == 0;
    const bool modulated = s.modulate != 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        uint32_t c = Sample(s.s0, u, v);
        if (modulated) {
            c = ModulateConst(c, s.modulate);
        }
        if (!s.Pass(c >> 24)) {
            continue;
        }
        const uint32_t d = dst[i];
        if constexpr (Blend == kBlendAlpha) {
            c = BlendAlpha(c, d);
        } else if constexpr (Blend == kBlendAdd) {
            c = BlendAdd(c, d);
        } else if constexpr (Blend == kBlendAddAlpha) {
            c = BlendAddAlpha(c, d);
        } else if constexpr (Blend == kBlendGeneric) {
            c = BlendGeneric(c, d, s.st->srcBlend, s.st->dstBlend);
        }
        dst[i] = fullMask ? c : ((c & ~s.keep) | (d & s.keep));
    }
}

void SpanGeneric(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                 const int64_t *steps) {
    int64_t a[kAttrCount];
    std::memcpy(a, attrs, sizeof(a));
    for (int i = 0; i < count; ++i) {
        const uint32_t t0 = s.has0 ? Sample(s.s0, a[kAttrU0], a[kAttrV0]) : 0xFFFFFFFFu;
        const uint32_t t1 = s.has1 ? Sample(s.s1, a[kAttrU1], a[kAttrV1]) : 0xFFFFFFFFu;
        const uint32_t diffuse = s.varying ? ColorFromAttrs(a, kAttrA) : s.diffuse;
        const uint32_t specular = s.varying ? SpecularFromAttrs(a) : s.specular;
        Write(s, dst + i, Combine(*s.st, s.has0, s.has1, t0, t1, diffuse, specular));
        for (int k = 0; k < kAttrCount; ++k) {
            a[k] += steps[k];
        }
    }
}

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

#endif

bool g_portable = false; // tests compare the vector spans with the portable ones

#if defined(__SSE2__)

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

// t00 t10 t01 t11 as four 32-bit texels to the pixel in the low four lanes.
inline __m128i Bilinear(__m128i mixed, uint32_t fu, uint32_t fv) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_unpacklo_epi8(mixed, zero);  // t00 | t10
    const __m128i right = _mm_unpackhi_epi8(mixed, zero); // t01 | t11
    const __m128i h = LerpAcross(left, right, _mm_set1_epi16(static_cast<short>(fu)));
    return LerpAcross(h, _mm_unpackhi_epi64(h, h), _mm_set1_epi16(static_cast<short>(fv)));
}

// The texels around a texel-space position (24.8 fixed point) with the
// clamped addressing of Sample, for pixels at the texture's border.
inline __m128i ClampedTexels(const sSampler &sm, int64_t iu, int64_t iv, __m128i orBits) {
    const int x0 = Address(iu, sm.width, false);
    const int x1 = Address(iu + 1, sm.width, false);
    const uint32_t *r0 = sm.texels + static_cast<size_t>(Address(iv, sm.height, false)) * sm.pitch;
    const uint32_t *r1 =
        sm.texels + static_cast<size_t>(Address(iv + 1, sm.height, false)) * sm.pitch;
    const __m128i top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r0[x0])),
                                           _mm_cvtsi32_si128(static_cast<int>(r0[x1])));
    const __m128i bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r1[x0])),
                                              _mm_cvtsi32_si128(static_cast<int>(r1[x1])));
    return _mm_or_si128(_mm_unpacklo_epi32(top, bottom), orBits); // t00 t10 t01 t11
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

#if defined(QV_RASTER_AVX2)

bool HasAvx2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return has;
}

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

// The texture-only bilinear span four pixels at a time, for blocks whose
// sixteen texels lie inside the texture. Texture coordinates are stepped in
// 32 bits, which the caller has checked they fit. Returns the pixels drawn:
// blocks from the start, the last one of fewer pixels where count runs out,
// up to the first block that reaches outside the texture. Without Check the
// caller has found every pixel's texels inside and the blocks do not look.
template <int Blend, bool Check>
__attribute__((target("avx2"))) int TexBlocksAvx2(const sSetup &s, uint32_t *dst, int count,
                                                  int64_t u, int64_t v, int64_t du, int64_t dv) {
    sTexBlocks c;
    MakeTexBlocks(s, &c);
    const int32_t du32 = static_cast<int32_t>(du);
    const int32_t dv32 = static_cast<int32_t>(dv);
    __m128i uu = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(u)), LaneSteps(du32));
    __m128i vv = _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(v)), LaneSteps(dv32));
    const __m128i du4 = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du32) * 4u));
    const __m128i dv4 = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv32) * 4u));
    int i = 0;
    for (; i < count; i += 4) {
        if (!TexBlock4<Blend, Check>(c, dst + i, count - i, uu, vv)) {
            return i;
        }
        uu = _mm_add_epi32(uu, du4);
        vv = _mm_add_epi32(vv, dv4);
    }
    return count;
}

#undef QV_PICK16
#undef QV_PICK8
#undef QV_PICK2

#endif

// The bilinear texture-only span in vector form: the same arithmetic as
// Sample and the Blend functions, channel by channel in 16-bit lanes, two
// pixels at a time where both have their four texels inside the texture;
// texels at the border are fetched with Sample's clamping. With Varying,
// the texel is multiplied by the interpolated diffuse colour in the
// channels the setup names, as the MODULATE operation of the portable
// combiner.
template <int Blend, bool Varying>
void SpanTexOnlyVector(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                       const int64_t *steps) {
    const sSampler &sm = s.s0;
    int64_t u = attrs[kAttrU0];
    int64_t v = attrs[kAttrV0];
    const int64_t du = steps[kAttrU0];
    const int64_t dv = steps[kAttrV0];
    const __m128i zero = _mm_setzero_si128();
    const __m128i orBits = _mm_set1_epi32(static_cast<int>(sm.alphaOr));
    const uint64_t uLimit = static_cast<uint64_t>(sm.directCountU);
    const uint64_t vLimit = static_cast<uint64_t>(sm.directCountV);
    const int64_t low = sm.directLow;
    const std::ptrdiff_t pitch = sm.directPitch;
    const bool modulated = s.modulate != 0xFFFFFFFFu;
    const __m128i k16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(s.modulate)), zero);
    const __m128i k16x2 = _mm_unpacklo_epi64(k16, k16);
    const bool anyAlpha = s.simpleTest && s.alphaMin == 0;
    int64_t ca = attrs[kAttrA];
    int64_t cr = attrs[kAttrR];
    int64_t cg = attrs[kAttrG];
    int64_t cb = attrs[kAttrB];
    auto channel = [](int64_t a) -> short {
        const int64_t v = (a + 32768) >> 16;
        return static_cast<short>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    auto inside = [&](const uint32_t *r0) {
        const __m128i top =
            _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0)), orBits);
        const __m128i bottom =
            _mm_or_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0 + pitch)), orBits);
        return _mm_unpacklo_epi32(top, bottom); // t00 t10 t01 t11
    };
#if defined(QV_RASTER_AVX2)
    // Four pixels at a time where the coordinates fit 32 bits all along.
    auto fits = [](int64_t a) { return a > -(int64_t{1} << 30) && a < (int64_t{1} << 30); };
    const bool wide = !Varying && s.wide && count >= 2 && fits(u) && fits(v) &&
                      fits(u + (count - 1) * du) && fits(v + (count - 1) * dv);
    if (wide) {
        // The texel position moves one way along the span, so the texels of
        // every pixel are inside when those of the first and the last are.
        auto in = [&](int64_t pu, int64_t pv) {
            const int64_t iu = ((pu - 32768 + 128) >> 8) >> 8;
            const int64_t iv = ((pv - 32768 + 128) >> 8) >> 8;
            return static_cast<uint64_t>(iu - low) < uLimit &&
                   static_cast<uint64_t>(iv - low) < vLimit;
        };
        if (in(u, v) && in(u + (count - 1) * du, v + (count - 1) * dv)) {
            TexBlocksAvx2<Blend, false>(s, dst, count, u, v, du, dv);
            return;
        }
    }
#endif
    for (int i = 0; i < count;) {
#if defined(QV_RASTER_AVX2)
        if (wide) {
            const int done = TexBlocksAvx2<Blend, true>(s, dst + i, count - i, u, v, du, dv);
            if (done > 0) {
                i += done;
                u += done * du;
                v += done * dv;
                continue;
            }
        }
#endif
        const int64_t tu = (u - 32768 + 128) >> 8;
        const int64_t tv = (v - 32768 + 128) >> 8;
        const int64_t iu = tu >> 8;
        const int64_t iv = tv >> 8;
        const bool in =
            static_cast<uint64_t>(iu - low) < uLimit && static_cast<uint64_t>(iv - low) < vLimit;
        if constexpr (!Varying) {
            // Two pixels whose texels are all inside: the second pixel's
            // lanes ride in the upper half of each register.
            const int64_t tu1 = (u + du - 32768 + 128) >> 8;
            const int64_t tv1 = (v + dv - 32768 + 128) >> 8;
            const int64_t iu1 = tu1 >> 8;
            const int64_t iv1 = tv1 >> 8;
            if (in && i + 1 < count && static_cast<uint64_t>(iu1 - low) < uLimit &&
                static_cast<uint64_t>(iv1 - low) < vLimit) {
                const __m128i m0 = inside(sm.direct + iv * pitch + iu);
                const __m128i m1 = inside(sm.direct + iv1 * pitch + iu1);
                const __m128i h0 =
                    LerpAcross(_mm_unpacklo_epi8(m0, zero), _mm_unpackhi_epi8(m0, zero),
                               _mm_set1_epi16(static_cast<short>(tu & 255)));
                const __m128i h1 =
                    LerpAcross(_mm_unpacklo_epi8(m1, zero), _mm_unpackhi_epi8(m1, zero),
                               _mm_set1_epi16(static_cast<short>(tu1 & 255)));
                const __m128i fv =
                    _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(tv & 255)),
                                       _mm_set1_epi16(static_cast<short>(tv1 & 255)));
                __m128i src16 =
                    LerpAcross(_mm_unpacklo_epi64(h0, h1), _mm_unpackhi_epi64(h0, h1), fv);
                if (modulated) {
                    src16 = Div255x8(_mm_mullo_epi16(src16, k16x2));
                }
                u += 2 * du;
                v += 2 * dv;
                uint32_t *d = dst + i;
                i += 2;
                const __m128i out =
                    BlendLanes<Blend>(src16, _mm_loadl_epi64(reinterpret_cast<const __m128i *>(d)));
                if (anyAlpha) {
                    _mm_storel_epi64(reinterpret_cast<__m128i *>(d), out);
                    continue;
                }
                if (s.Pass(static_cast<uint32_t>(_mm_extract_epi16(src16, 3)))) {
                    d[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
                }
                if (s.Pass(static_cast<uint32_t>(_mm_extract_epi16(src16, 7)))) {
                    d[1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
                }
                continue;
            }
        }
        __m128i diffuse16 = k16;
        if constexpr (Varying) {
            diffuse16 = _mm_setr_epi16(s.modColor ? channel(cb) : short{255},
                                       s.modColor ? channel(cg) : short{255},
                                       s.modColor ? channel(cr) : short{255},
                                       s.modAlpha ? channel(ca) : short{255}, 0, 0, 0, 0);
            ca += steps[kAttrA];
            cr += steps[kAttrR];
            cg += steps[kAttrG];
            cb += steps[kAttrB];
        }
        u += du;
        v += dv;
        uint32_t *d = dst + i;
        ++i;
        const __m128i texels =
            in ? inside(sm.direct + iv * pitch + iu) : ClampedTexels(sm, iu, iv, orBits);
        __m128i src16 =
            Bilinear(texels, static_cast<uint32_t>(tu & 255), static_cast<uint32_t>(tv & 255));
        if (Varying || modulated) {
            src16 = Div255x8(_mm_mullo_epi16(src16, diffuse16));
        }
        if (!anyAlpha && !s.Pass(static_cast<uint32_t>(_mm_extract_epi16(src16, 3)))) {
            continue;
        }
        *d = static_cast<uint32_t>(
            _mm_cvtsi128_si32(BlendLanes<Blend>(src16, _mm_cvtsi32_si128(static_cast<int>(*d)))));
    }
}

#endif

// Untextured, one colour: the row blends with a run of that colour.
void SpanConstant(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                  const int64_t *steps) {
    (void)attrs;
    (void)steps;
    const int mode = s.blend == kBlendOff     ? RASTER_ROW_COPY
                     : s.blend == kBlendAlpha ? RASTER_ROW_ALPHA
                     : s.blend == kBlendAdd   ? RASTER_ROW_ADD
                                              : RASTER_ROW_ADDALPHA;
    uint32_t run[64];
    for (uint32_t &c : run) {
        c = s.constantColor;
    }
    for (int done = 0; done < count; done += 64) {
        rasterBlendRow(dst + done, run, std::min(64, count - done), 0, mode, s.alphaMin);
    }
}

SpanFn PickSpan(const sSetup &s) {
    if (s.constant && s.keep == 0 && s.simpleTest && s.blend != kBlendGeneric) {
        return SpanConstant;
    }
#if defined(__SSE2__)
    if (s.texVarying && !g_portable && s.s0.linear && !s.s0.wrapU && !s.s0.wrapV && s.keep == 0) {
        switch (s.blend) {
        case kBlendOff:
            return SpanTexOnlyVector<kBlendOff, true>;
        case kBlendAlpha:
            return SpanTexOnlyVector<kBlendAlpha, true>;
        case kBlendAdd:
            return SpanTexOnlyVector<kBlendAdd, true>;
        case kBlendAddAlpha:
            return SpanTexOnlyVector<kBlendAddAlpha, true>;
        default:
            break;
        }
    }
#endif
    if (!s.texOnly) {
        return SpanGeneric;
    }
#if defined(__SSE2__)
    if (!g_portable && s.s0.linear && !s.s0.wrapU && !s.s0.wrapV && s.keep == 0) {
        switch (s.blend) {
        case kBlendOff:
            return SpanTexOnlyVector<kBlendOff, false>;
        case kBlendAlpha:
            return SpanTexOnlyVector<kBlendAlpha, false>;
        case kBlendAdd:
            return SpanTexOnlyVector<kBlendAdd, false>;
        case kBlendAddAlpha:
            return SpanTexOnlyVector<kBlendAddAlpha, false>;
        default:
            break;
        }
    }
#endif
    switch (s.blend) {
    case kBlendOff:
        return SpanTexOnly<kBlendOff>;
    case kBlendAlpha:
        return SpanTexOnly<kBlendAlpha>;
    case kBlendAdd:
        return SpanTexOnly<kBlendAdd>;
    case kBlendAddAlpha:
        return SpanTexOnly<kBlendAddAlpha>;
    default:
        return SpanTexOnly<kBlendGeneric>;
    }
}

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

// Every attribute of a vertex.
void VertexAttrs(const sSetup &s, const sRasterVertex &v, double *out) {
    for (int k = 0; k < kAttrCount; ++k) {
        out[k] = VertexAttr(s, v, k);
    }
}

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
            for (int k = kAttrA; k <= kAttrSB; ++k) {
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

void rasterSetPortable(bool portable) {
    g_portable = portable;
}

// ---------------------------------------------------------------------------
// Triangles
// ---------------------------------------------------------------------------

namespace {

// The pixels of one row that an edge admits, walked from row to row with
// the exact integer arithmetic of the triangle path. Edge a->b: E(p) =
// (bx - ax)(py - ay) - (by - ay)(px - ax) > 0 inside; pixels on a top or
// left edge are inside too. On row py the pixels px with E >= threshold
// are those with -dy * kSub * px >= -m, where m = dx * (py * kSub - ay) +
// dy * ax - threshold: a left bound -floor(m / k) for k = -dy * kSub > 0,
// a right bound floor(m / -k) for k < 0, and all or nothing (m >= 0) for
// k = 0. m grows by dx * kSub a row, so floor(m / |k|) is carried from row
// to row as a quotient and remainder, without a division per row.
struct sEdgeWalk {
    enum : int { kLeft = 0, kRight = 1, kFlat = 2 };
    // Every field is set by Start (no initialisers: the quad path makes
    // five walks per quad).
    int kind;
    int64_t q;  // floor(m / d), m itself when flat
    int64_t r;  // m - q x d, in 0..d-1
    int64_t d;  // |k|
    int64_t qs; // row steps of q and r
    int64_t rs;
    // The rows the edge spans (pixel centres from one end to the other),
    // within the shape's: on the others it cannot cut into a convex shape
    // whose other edges span them (the shape's slice of such a row lies
    // strictly inside it), so it is only walked over these.
    int64_t first;
    int64_t last;

    void Start(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t rowFirst, int64_t rowLast) {
        const int64_t from = std::max(rowFirst, CeilSub(std::min(ay, by)));
        const int64_t to = std::min(rowLast, FloorSub(std::max(ay, by)));
        const int64_t row = from;
        const int64_t dx = bx - ax;
        const int64_t dy = by - ay;
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        const int64_t threshold = topLeft ? 0 : 1;
        const int64_t m = dx * (row * kSub - ay) + dy * ax - threshold;
        const int64_t k = -dy * kSub;
        const int64_t step = dx * kSub;
        first = from;
        last = to;
        if (k == 0) {
            kind = kFlat;
            q = m;
            r = 0;
            d = 1;
            qs = step;
            rs = 0;
            return;
        }
        kind = k > 0 ? kLeft : kRight;
        d = k > 0 ? k : -k;
        q = FloorDiv(m, d);
        r = m - q * d;
        qs = FloorDiv(step, d);
        rs = step - qs * d;
    }
    // Narrows the bounds of the rows band .. band + count - 1 that the edge
    // spans to the pixels it admits (inside false: those it does not admit,
    // the pixels of the same edge run the other way, whose top-left rule is
    // the opposite), and moves the edge past them; bands come in order. An
    // empty row ends with left > right.
    void Rows(int64_t band, int rows, bool inside, int64_t *left, int64_t *right) {
        const int64_t from = std::max(band, first);
        const int64_t to = std::min(band + rows - 1, last);
        if (from > to) {
            return;
        }
        const int count = static_cast<int>(to - from + 1);
        left += from - band;
        right += from - band;
        if (kind == kFlat) {
            for (int i = 0; i < count; ++i, q += qs) {
                if ((q >= 0) != inside) {
                    right[i] = left[i] - 1;
                }
            }
            return;
        }
        // Pixels px >= -q for a left bound, px <= q for a right one; the
        // complement of the one is the other, moved by a pixel.
        const bool lower = (kind == kLeft) == inside;
        const int64_t sign = kind == kLeft ? -1 : 1;
        const int64_t shift = inside ? 0 : (kind == kLeft ? -1 : 1);
        if (lower) {
            Walk(count, sign, shift, left, [](int64_t a, int64_t b) { return std::max(a, b); });
        } else {
            Walk(count, sign, shift, right, [](int64_t a, int64_t b) { return std::min(a, b); });
        }
    }
    // The same narrowing a row at a time (inside true), for shapes that
    // walk several edges side by side: every row from the shape's first, in
    // order.
    inline void Row(int64_t py, int64_t *left, int64_t *right) {
        if (py < first || py > last) {
            return;
        }
        if (kind == kFlat) {
            if (q < 0) {
                *right = *left - 1;
            }
        } else if (kind == kLeft) {
            *left = std::max(*left, -q);
        } else {
            *right = std::min(*right, q);
        }
        Advance();
    }
    // Row for the edge and for the same edge run the other way at once, in
    // one walk: the other way's pixels are the rest of the row (Rows with
    // inside false), narrowing left2 .. right2.
    inline void RowBoth(int64_t py, int64_t *left, int64_t *right, int64_t *left2,
                        int64_t *right2) {
        if (py < first || py > last) {
            return;
        }
        if (kind == kFlat) {
            if (q < 0) {
                *right = *left - 1;
            } else {
                *right2 = *left2 - 1;
            }
        } else if (kind == kLeft) {
            *left = std::max(*left, -q);
            *right2 = std::min(*right2, -q - 1);
        } else {
            *right = std::min(*right, q);
            *left2 = std::max(*left2, q + 1);
        }
        Advance();
    }
    // On to the next row.
    inline void Advance() {
        if (kind == kFlat) {
            q += qs;
            return;
        }
        r += rs;
        const int64_t carry = Carry(r, d);
        r -= d & carry;
        q += qs - carry;
    }
    // -1 where r (in 0 .. 2d - 2) has reached d, else 0: without a branch,
    // which the carries' pattern along an edge would defeat.
    static inline int64_t Carry(int64_t r, int64_t d) { return (d - 1 - r) >> 63; }
    template <class Narrow>
    void Walk(int count, int64_t sign, int64_t shift, int64_t *bounds, Narrow narrow) {
        int64_t wq = q;
        int64_t wr = r;
        for (int i = 0; i < count; ++i) {
            bounds[i] = narrow(bounds[i], sign * wq + shift);
            wr += rs;
            const int64_t carry = Carry(wr, d);
            wr -= d & carry;
            wq += qs - carry;
        }
        q = wq;
        r = wr;
    }
};

// Rows are bounded a band at a time.
constexpr int kBandRows = 64;

// Whether a + d == b + c exactly for values of float precision.
inline bool LinearF(float a, float b, float c, float d) {
    return static_cast<double>(a) + static_cast<double>(d) ==
           static_cast<double>(b) + static_cast<double>(c);
}
inline bool LinearC(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (Chan(a, shift) + Chan(d, shift) != Chan(b, shift) + Chan(c, shift)) {
            return false;
        }
    }
    return true;
}

// The planes of the used attributes through three corners (subpixel
// positions x, y).
void PlanesThrough(const sSetup &s, const sRasterVertex *const v[3], const int64_t x[3],
                   const int64_t y[3], sPlanes *planes) {
    planes->Use(s);
    double attr[3][kAttrCount];
    for (int i = 0; i < 3; ++i) {
        for (int u = 0; u < planes->usedCount; ++u) {
            const int k = planes->used[u];
            attr[i][k] = VertexAttr(s, *v[i], k);
        }
    }
    const double ex1 = static_cast<double>(x[1] - x[0]) / kSub;
    const double ey1 = static_cast<double>(y[1] - y[0]) / kSub;
    const double ex2 = static_cast<double>(x[2] - x[0]) / kSub;
    const double ey2 = static_cast<double>(y[2] - y[0]) / kSub;
    const double det = ex1 * ey2 - ex2 * ey1;
    planes->x0 = static_cast<double>(x[0]) / kSub;
    planes->y0 = static_cast<double>(y[0]) / kSub;
    // Only the planes the spans read; each one as it always was.
    for (int i = 0; i < planes->usedCount; ++i) {
        const int k = planes->used[i];
        const double d1 = attr[1][k] - attr[0][k];
        const double d2 = attr[2][k] - attr[0][k];
        planes->base[k] = attr[0][k];
        planes->dx[k] = (d1 * ey2 - d2 * ey1) / det;
        planes->dy[k] = (d2 * ex1 - d1 * ex2) / det;
    }
    planes->FinishUsedSteps();
}

// The pixels left..right of row py.
inline void Span(const sSetup &s, const sPlanes &planes, const sRasterState &st, int64_t py,
                 int64_t left, int64_t right, int64_t *attrs) {
    planes.At(static_cast<int>(left), static_cast<int>(py), attrs);
    RunSpan(s, st.target + py * st.pitch + left, static_cast<int>(right - left + 1), attrs,
            planes.step);
}

} // namespace

void rasterTriangle(const sRasterState &st, const sRasterVertex &va, const sRasterVertex &vb,
                    const sRasterVertex &vc, sRasterCounters *counters) {
    int64_t x[3];
    int64_t y[3];
    const sRasterVertex *v[3] = {&va, &vb, &vc};
    for (int i = 0; i < 3; ++i) {
        if (!Snap(v[i]->x, &x[i]) || !Snap(v[i]->y, &y[i])) {
            return;
        }
    }
    int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area == 0) {
        return;
    }
    if ((st.cull == 2 && area > 0) || (st.cull == 3 && area < 0)) {
        return;
    }
    if (area < 0) {
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
        std::swap(v[1], v[2]);
        area = -area;
    }
    if (counters) {
        ++counters->triangles;
    }
    const int64_t minY = std::min({y[0], y[1], y[2]});
    const int64_t maxY = std::max({y[0], y[1], y[2]});
    const int64_t minX = std::min({x[0], x[1], x[2]});
    const int64_t maxX = std::max({x[0], x[1], x[2]});
    int64_t rowFirst = std::max<int64_t>(CeilSub(minY), st.clipY0);
    int64_t rowLast = std::min<int64_t>(FloorSub(maxY), st.clipY1 - 1);
    const int64_t colFirst = std::max<int64_t>(CeilSub(minX), st.clipX0);
    const int64_t colLast = std::min<int64_t>(FloorSub(maxX), st.clipX1 - 1);
    if (rowFirst > rowLast || colFirst > colLast) {
        return;
    }

    const sRasterVertex &first = va; // flat shading takes the first vertex
    const bool sameColor = (va.diffuse == vb.diffuse && va.diffuse == vc.diffuse &&
                            va.specular == vb.specular && va.specular == vc.specular);
    const bool varying = !(st.flat || sameColor);
    sSetup s;
    Prepare(st, varying, first.diffuse, first.specular,
            ((va.specular | vb.specular | vc.specular) & 0x00FFFFFFu) == 0, &s);

    sPlanes planes;
    PlanesThrough(s, v, x, y, &planes);

    sEdgeWalk edges[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        edges[i].Start(x[i], y[i], x[j], y[j], rowFirst, rowLast);
    }

    int64_t attrs[kAttrCount] = {};
    int64_t left[kBandRows];
    int64_t right[kBandRows];
    for (int64_t band = rowFirst; band <= rowLast; band += kBandRows) {
        const int rows = static_cast<int>(std::min<int64_t>(kBandRows, rowLast - band + 1));
        std::fill(left, left + rows, colFirst);
        std::fill(right, right + rows, colLast);
        for (sEdgeWalk &e : edges) {
            e.Rows(band, rows, true, left, right);
        }
        for (int i = 0; i < rows; ++i) {
            if (left[i] <= right[i]) {
                Span(s, planes, st, band + i, left[i], right[i], attrs);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Axis-aligned quads
// ---------------------------------------------------------------------------

bool rasterAxisQuad(const sRasterState &st, const sRasterVertex &tl, const sRasterVertex &tr,
                    const sRasterVertex &bl, const sRasterVertex &br, sRasterCounters *counters) {
    // A turned quad leaves at once: corners a 256th of a pixel or more apart
    // (within the coordinate limit) snap apart.
    auto apart = [](float a, float b) {
        return std::fabs(static_cast<double>(a) - static_cast<double>(b)) >= 1.0 / kSub &&
               std::fabs(static_cast<double>(a)) < kCoordLimit &&
               std::fabs(static_cast<double>(b)) < kCoordLimit;
    };
    if (apart(tl.x, bl.x) || apart(tl.y, tr.y)) {
        return false;
    }
    int64_t x0, x1, y0, y1, check;
    if (!Snap(tl.x, &x0) || !Snap(tr.x, &x1) || !Snap(tl.y, &y0) || !Snap(bl.y, &y1)) {
        return false;
    }
    if (!Snap(bl.x, &check) || check != x0 || !Snap(br.x, &check) || check != x1 ||
        !Snap(tr.y, &check) || check != y0 || !Snap(br.y, &check) || check != y1) {
        return false;
    }
    if (x1 <= x0 || y1 <= y0) {
        return false;
    }
    if (tl.u0 != bl.u0 || tr.u0 != br.u0 || tl.v0 != tr.v0 || bl.v0 != br.v0 || tl.u1 != bl.u1 ||
        tr.u1 != br.u1 || tl.v1 != tr.v1 || bl.v1 != br.v1) {
        return false;
    }
    if (tl.diffuse != tr.diffuse || tl.diffuse != bl.diffuse || tl.diffuse != br.diffuse ||
        tl.specular != tr.specular || tl.specular != bl.specular || tl.specular != br.specular) {
        return false;
    }
    if (counters) {
        ++counters->fastRects;
    }
    // Both triangles run clockwise on screen.
    if (st.cull == 2) {
        return true;
    }
    const int64_t colFirst = std::max<int64_t>(CeilSub(x0), st.clipX0);
    const int64_t colEnd = std::min<int64_t>(CeilSub(x1), st.clipX1);
    const int64_t rowFirst = std::max<int64_t>(CeilSub(y0), st.clipY0);
    const int64_t rowEnd = std::min<int64_t>(CeilSub(y1), st.clipY1);
    if (colFirst >= colEnd || rowFirst >= rowEnd) {
        return true;
    }
    sSetup s;
    Prepare(st, false, tl.diffuse, tl.specular, (tl.specular & 0x00FFFFFFu) == 0, &s);

    sPlanes planes;
    double a0[kAttrCount];
    double a1[kAttrCount];
    double a2[kAttrCount];
    VertexAttrs(s, tl, a0);
    VertexAttrs(s, tr, a1);
    VertexAttrs(s, bl, a2);
    const double w = static_cast<double>(x1 - x0) / kSub;
    const double h = static_cast<double>(y1 - y0) / kSub;
    planes.x0 = static_cast<double>(x0) / kSub;
    planes.y0 = static_cast<double>(y0) / kSub;
    for (int k = 0; k < kAttrCount; ++k) {
        planes.base[k] = a0[k];
        planes.dx[k] = (a1[k] - a0[k]) / w;
        planes.dy[k] = (a2[k] - a0[k]) / h;
    }
    planes.FinishSteps();
    planes.Use(s);

    const int count = static_cast<int>(colEnd - colFirst);
    int64_t attrs[kAttrCount] = {};
    planes.At(static_cast<int>(colFirst), static_cast<int>(rowFirst), attrs);

    // Texel scale: one texel per pixel, texel centres on pixel centres and
    // the whole rectangle inside the texture.
    if (s.texOnly && s.modulate == 0xFFFFFFFFu && s.keep == 0 && s.blend != kBlendGeneric &&
        s.simpleTest && planes.dx[kAttrU0] == 1.0 && planes.dy[kAttrV0] == 1.0 &&
        planes.dy[kAttrU0] == 0.0 && planes.dx[kAttrV0] == 0.0) {
        const int64_t tu = (attrs[kAttrU0] - 32768 + 128) >> 8;
        const int64_t tv = (attrs[kAttrV0] - 32768 + 128) >> 8;
        const int64_t rows = rowEnd - rowFirst;
        if ((tu & 255) == 0 && (tv & 255) == 0 && (tu >> 8) >= 0 && (tv >> 8) >= 0 &&
            (tu >> 8) + count <= s.s0.width && (tv >> 8) + rows <= s.s0.height) {
            const int mode = s.blend == kBlendOff     ? RASTER_ROW_COPY
                             : s.blend == kBlendAlpha ? RASTER_ROW_ALPHA
                             : s.blend == kBlendAdd   ? RASTER_ROW_ADD
                                                      : RASTER_ROW_ADDALPHA;
            const uint32_t *src = s.s0.texels + (tv >> 8) * s.s0.pitch + (tu >> 8);
            uint32_t *dst = st.target + rowFirst * st.pitch + colFirst;
            rasterBlendRows(dst, st.pitch, src, s.s0.pitch, count, static_cast<int>(rows),
                            s.s0.alphaOr, mode, s.alphaMin);
            return true;
        }
    }
    for (int64_t py = rowFirst; py < rowEnd; ++py) {
        if (py != rowFirst) {
            planes.At(static_cast<int>(colFirst), static_cast<int>(py), attrs);
        }
        RunSpan(s, st.target + py * st.pitch + colFirst, count, attrs, planes.step);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Parallelogram quads
// ---------------------------------------------------------------------------

namespace {

// The rows of a parallelogram quad: its four outer edges and the diagonal
// of its two triangles, walked row by row in order.
struct sQuadRows {
    // First triangle: outer edges 0 and 3 and the diagonal; second
    // triangle: outer edges 1 and 2 and the rest of the row. The diagonal
    // is walked once for both.
    // Every field is set before the rows are walked.
    sEdgeWalk outer[4];
    sEdgeWalk diagonal;
    int64_t colFirst;
    int64_t colLast;
    // The rows of each triangle: (tl, tr, bl) and (bl, tr, br).
    int64_t rows1First;
    int64_t rows1Last;
    int64_t rows2First;
    int64_t rows2Last;

    // The spans of row py as left, right pairs in spans; returns how many
    // (0 to 2). Every row from the quad's first, in order.
    __attribute__((always_inline)) inline int Row(int64_t py, int64_t *spans) {
        // Each triangle's own rows start open, the others empty; its edges
        // narrow them in the order the triangle path applies them.
        int64_t l1 = colFirst;
        int64_t l2 = colFirst;
        int64_t r1 = py >= rows1First && py <= rows1Last ? colLast : colFirst - 1;
        int64_t r2 = py >= rows2First && py <= rows2Last ? colLast : colFirst - 1;
        outer[0].Row(py, &l1, &r1);
        outer[3].Row(py, &l1, &r1);
        outer[1].Row(py, &l2, &r2);
        outer[2].Row(py, &l2, &r2);
        diagonal.RowBoth(py, &l1, &r1, &l2, &r2);
        const bool has1 = l1 <= r1;
        const bool has2 = l2 <= r2;
        if (has1 && has2 && r1 + 1 >= l2 && r2 + 1 >= l1) {
            // The two meet: one span.
            spans[0] = std::min(l1, l2);
            spans[1] = std::max(r1, r2);
            return 1;
        }
        int n = 0;
        if (has1) {
            spans[0] = l1;
            spans[1] = r1;
            n = 1;
        }
        if (has2) {
            spans[2 * n] = l2;
            spans[2 * n + 1] = r2;
            ++n;
        }
        return n;
    }
};

#if defined(QV_RASTER_AVX2)

// The rows of a quad whose every pixel has its texels inside the texture,
// with the four-pixel blocks of the texture-only spans and no look at the
// texture's edge: the pixels the spans give, without their per-span set-up.
// A block past a span's end writes the target's own pixels back, in the
// same row or at the start of the next (a row's last pixel is at most
// pitch - 1 on); on the clip rectangle's last row, where the target may
// end, the blocks keep to their own pixels.
template <int Blend, int Known>
__attribute__((target("avx2"))) void QuadRowsAvx2(const sSetup &s, const sPlanes &planes,
                                                  const sRasterState &st, sQuadRows *rows,
                                                  int64_t rowFirst, int64_t rowLast) {
    sTexBlocks c;
    MakeTexBlocks(s, &c);
    const int32_t du32 = static_cast<int32_t>(planes.step[kAttrU0]);
    const int32_t dv32 = static_cast<int32_t>(planes.step[kAttrV0]);
    // The lanes' steps with the sampling bias taken off once.
    const __m128i uLanes = _mm_sub_epi32(LaneSteps(du32), c.bias);
    const __m128i vLanes = _mm_sub_epi32(LaneSteps(dv32), c.bias);
    const __m128i du4 = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(du32) * 4u));
    const __m128i dv4 = _mm_set1_epi32(static_cast<int32_t>(static_cast<uint32_t>(dv32) * 4u));
    // Each span's first texel position as the planes give it (sPlanes::At,
    // without its limits, which the caller has found it keeps inside), u
    // and v side by side.
    const __m128d base = _mm_setr_pd(planes.base[kAttrU0], planes.base[kAttrV0]);
    const __m128d dx = _mm_setr_pd(planes.dx[kAttrU0], planes.dx[kAttrV0]);
    const __m128d dy = _mm_setr_pd(planes.dy[kAttrU0], planes.dy[kAttrV0]);
    const __m128d scale = _mm_set1_pd(65536.0);
    const __m128d half = _mm_set1_pd(0.5);
    int64_t spans[4];
    for (int64_t py = rowFirst; py <= rowLast; ++py) {
        const int n = rows->Row(py, spans);
        const bool exact = py + 1 >= st.clipY1;
        const __m128d oy = _mm_set1_pd(static_cast<double>(static_cast<int>(py)) - planes.y0);
        for (int k = 0; k < n; ++k) {
            const int64_t left = spans[2 * k];
            const __m128d ox = _mm_set1_pd(static_cast<double>(static_cast<int>(left)) - planes.x0);
            const __m128d at = _mm_add_pd(_mm_add_pd(base, _mm_mul_pd(dx, ox)), _mm_mul_pd(dy, oy));
            const __m128i uv =
                _mm_cvttpd_epi32(_mm_floor_pd(_mm_add_pd(_mm_mul_pd(at, scale), half)));
            __m128i uu = _mm_add_epi32(_mm_shuffle_epi32(uv, 0x00), uLanes);
            __m128i vv = _mm_add_epi32(_mm_shuffle_epi32(uv, 0x55), vLanes);
            uint32_t *dst = st.target + py * st.pitch + left;
            const int count = static_cast<int>(spans[2 * k + 1] - left + 1);
            if (exact) {
                for (int i = 0; i < count; i += 4) {
                    TexBlock4<Blend, false, false, Known, true>(c, dst + i, count - i, uu, vv);
                    uu = _mm_add_epi32(uu, du4);
                    vv = _mm_add_epi32(vv, dv4);
                }
                continue;
            }
            for (int i = 0; i < count; i += 4) {
                TexBlock4<Blend, false, true, Known, true>(c, dst + i, count - i, uu, vv);
                uu = _mm_add_epi32(uu, du4);
                vv = _mm_add_epi32(vv, dv4);
            }
        }
    }
}

template <int Blend>
void QuadRowsKnown(int known, const sSetup &s, const sPlanes &planes, const sRasterState &st,
                   sQuadRows *rows, int64_t rowFirst, int64_t rowLast) {
    switch (known) {
    case 0:
        QuadRowsAvx2<Blend, 0>(s, planes, st, rows, rowFirst, rowLast);
        break;
    case kKnownModulate:
        QuadRowsAvx2<Blend, kKnownModulate>(s, planes, st, rows, rowFirst, rowLast);
        break;
    case kKnownAlphaTest:
        QuadRowsAvx2<Blend, kKnownAlphaTest>(s, planes, st, rows, rowFirst, rowLast);
        break;
    default:
        QuadRowsAvx2<Blend, kKnownModulate | kKnownAlphaTest>(s, planes, st, rows, rowFirst,
                                                              rowLast);
        break;
    }
}

// Draws the quad's rows with QuadRowsAvx2 where the setup's spans are the
// texture-only vector ones with their four-pixel blocks and the stage-0
// coordinates keep every pixel's texels inside the texture: the plane's
// values at the snapped corners bound those of every pixel centre inside,
// and a margin of 1/64 texel covers the rounding of each span's start and
// steps (at most half a unit of 16.16 a pixel, over rows of at most 1024
// pixels). Coordinates stay below 2^13 texels, so the 32-bit lanes hold
// them. A target of rows narrower than a block is left to the spans.
// Returns false, drawing nothing, otherwise.
bool QuadRowsFast(const sSetup &s, const sPlanes &planes, const sRasterState &st,
                  const int64_t x[4], const int64_t y[4], sQuadRows *rows, int64_t rowFirst,
                  int64_t rowLast) {
    if (!s.texOnly || !s.wide || g_portable || !s.s0.linear || s.s0.wrapU || s.s0.wrapV ||
        s.keep != 0 || s.blend == kBlendGeneric || rows->colLast - rows->colFirst >= 1024 ||
        st.pitch < 4) {
        return false;
    }
    constexpr double kMargin = 1.0 / 64.0;
    constexpr double kLimit = 8192.0;
    double ox[4];
    double oy[4];
    for (int i = 0; i < 4; ++i) {
        ox[i] = static_cast<double>(x[i]) / kSub - planes.x0;
        oy[i] = static_cast<double>(y[i]) / kSub - planes.y0;
    }
    auto bounded = [&](int k, double low, double count) {
        if (!(std::fabs(planes.dx[k]) < kLimit && std::fabs(planes.dy[k]) < kLimit)) {
            return false;
        }
        double lo = 0;
        double hi = 0;
        for (int i = 0; i < 4; ++i) {
            const double v = planes.base[k] + planes.dx[k] * ox[i] + planes.dy[k] * oy[i];
            lo = i == 0 ? v : std::min(lo, v);
            hi = i == 0 ? v : std::max(hi, v);
        }
        // Pixel texel index floor(value - 0.498) in low .. low + count - 1.
        return lo >= low + 0.5 + kMargin && hi <= low + count + 0.49 - kMargin && lo > -kLimit &&
               hi < kLimit;
    };
    const sSampler &sm = s.s0;
    if (!bounded(kAttrU0, sm.directLow, sm.directCountU) ||
        !bounded(kAttrV0, sm.directLow, sm.directCountV)) {
        return false;
    }
    const int known =
        (s.modulate != 0xFFFFFFFFu ? kKnownModulate : 0) | (s.alphaMin != 0 ? kKnownAlphaTest : 0);
    switch (s.blend) {
    case kBlendOff:
        QuadRowsKnown<kBlendOff>(known, s, planes, st, rows, rowFirst, rowLast);
        return true;
    case kBlendAlpha:
        QuadRowsKnown<kBlendAlpha>(known, s, planes, st, rows, rowFirst, rowLast);
        return true;
    case kBlendAdd:
        QuadRowsKnown<kBlendAdd>(known, s, planes, st, rows, rowFirst, rowLast);
        return true;
    default:
        QuadRowsKnown<kBlendAddAlpha>(known, s, planes, st, rows, rowFirst, rowLast);
        return true;
    }
}

#endif

} // namespace

// How far, in subpixel units, a parallelogram's fourth corner may lie from
// where the other three put it.
constexpr int64_t kQuadSlack = 2;

bool rasterQuad(const sRasterState &st, const sRasterVertex &tl, const sRasterVertex &tr,
                const sRasterVertex &bl, const sRasterVertex &br, sRasterCounters *counters) {
    // Corners around the boundary: tl, tr, br, bl.
    const sRasterVertex *v[4] = {&tl, &tr, &br, &bl};
    int64_t x[4];
    int64_t y[4];
    for (int i = 0; i < 4; ++i) {
        if (!Snap(v[i]->x, &x[i]) || !Snap(v[i]->y, &y[i])) {
            return false;
        }
    }
    // A parallelogram to within the rounding of corners computed in single
    // precision: br at most kQuadSlack subpixel units from tr + bl - tl.
    // Each triangle keeps its own edges, so the pixels are those of the two
    // triangles in any case; the slack only bounds how far the second
    // triangle's own planes would lie from the shared ones.
    const int64_t offX = x[0] + x[2] - x[1] - x[3];
    const int64_t offY = y[0] + y[2] - y[1] - y[3];
    if (offX < -kQuadSlack || offX > kQuadSlack || offY < -kQuadSlack || offY > kQuadSlack) {
        return false;
    }
    // Every attribute linear across the quad, so one plane serves both
    // triangles; flat shading takes the first vertex of each triangle (tl
    // and bl), which must agree.
    if (!LinearF(tl.u0, tr.u0, bl.u0, br.u0) || !LinearF(tl.v0, tr.v0, bl.v0, br.v0) ||
        !LinearF(tl.u1, tr.u1, bl.u1, br.u1) || !LinearF(tl.v1, tr.v1, bl.v1, br.v1)) {
        return false;
    }
    if (st.flat ? (tl.diffuse != bl.diffuse || tl.specular != bl.specular)
                : (!LinearC(tl.diffuse, tr.diffuse, bl.diffuse, br.diffuse) ||
                   !LinearC(tl.specular, tr.specular, bl.specular, br.specular))) {
        return false;
    }
    // The triangles (tl, tr, bl) and (bl, tr, br) must turn the same way;
    // a quad folded over its diagonal or flat goes the triangles' way.
    const int64_t area = (x[1] - x[0]) * (y[3] - y[0]) - (x[3] - x[0]) * (y[1] - y[0]);
    const int64_t area2 = (x[1] - x[3]) * (y[2] - y[3]) - (x[2] - x[3]) * (y[1] - y[3]);
    if (area == 0 || area2 == 0 || (area > 0) != (area2 > 0)) {
        return false;
    }
    if (counters) {
        ++counters->quads;
    }
    if ((st.cull == 2 && area > 0) || (st.cull == 3 && area < 0)) {
        return true;
    }
    const int64_t minY = std::min({y[0], y[1], y[2], y[3]});
    const int64_t maxY = std::max({y[0], y[1], y[2], y[3]});
    const int64_t minX = std::min({x[0], x[1], x[2], x[3]});
    const int64_t maxX = std::max({x[0], x[1], x[2], x[3]});
    const int64_t rowFirst = std::max<int64_t>(CeilSub(minY), st.clipY0);
    const int64_t rowLast = std::min<int64_t>(FloorSub(maxY), st.clipY1 - 1);
    const int64_t colFirst = std::max<int64_t>(CeilSub(minX), st.clipX0);
    const int64_t colLast = std::min<int64_t>(FloorSub(maxX), st.clipX1 - 1);
    if (rowFirst > rowLast || colFirst > colLast) {
        return true;
    }

    const bool sameColor = tl.diffuse == tr.diffuse && tl.diffuse == bl.diffuse &&
                           tl.specular == tr.specular && tl.specular == bl.specular;
    const bool varying = !(st.flat || sameColor);
    sSetup s;
    Prepare(st, varying, tl.diffuse, tl.specular,
            ((tl.specular | tr.specular | bl.specular | br.specular) & 0x00FFFFFFu) == 0, &s);

    // The planes through tl, tr and bl.
    sPlanes planes;
    {
        const sRasterVertex *const corners[3] = {&tl, &tr, &bl};
        const int64_t cx[3] = {x[0], x[1], x[3]};
        const int64_t cy[3] = {y[0], y[1], y[3]};
        PlanesThrough(s, corners, cx, cy, &planes);
    }

    // With a positive area the boundary runs tl, tr, br, bl and the first
    // triangle's diagonal tr -> bl, as the triangle path orders the corners;
    // with a negative one, the other way round.
    const int order[4] = {0, area > 0 ? 1 : 3, 2, area > 0 ? 3 : 1};
    sQuadRows rows;
    for (int i = 0; i < 4; ++i) {
        const int a = order[i];
        const int b = order[(i + 1) % 4];
        rows.outer[i].Start(x[a], y[a], x[b], y[b], rowFirst, rowLast);
    }
    rows.diagonal.Start(x[order[1]], y[order[1]], x[order[3]], y[order[3]], rowFirst, rowLast);
    rows.colFirst = colFirst;
    rows.colLast = colLast;
    rows.rows1First = std::max(rowFirst, CeilSub(std::min({y[0], y[1], y[3]})));
    rows.rows1Last = std::min(rowLast, FloorSub(std::max({y[0], y[1], y[3]})));
    rows.rows2First = std::max(rowFirst, CeilSub(std::min({y[3], y[1], y[2]})));
    rows.rows2Last = std::min(rowLast, FloorSub(std::max({y[3], y[1], y[2]})));

#if defined(QV_RASTER_AVX2)
    if (QuadRowsFast(s, planes, st, x, y, &rows, rowFirst, rowLast)) {
        return true;
    }
#endif
    int64_t attrs[kAttrCount] = {};
    int64_t spans[4];
    for (int64_t py = rowFirst; py <= rowLast; ++py) {
        const int n = rows.Row(py, spans);
        for (int k = 0; k < n; ++k) {
            Span(s, planes, st, py, spans[2 * k], spans[2 * k + 1], attrs);
        }
    }
    return true;
}

void rasterPrefetch(const sRasterState &st, const sRasterVertex *const *corners, int count) {
#if defined(__SSE2__)
    float x0 = corners[0]->x;
    float x1 = x0;
    float y0 = corners[0]->y;
    float y1 = y0;
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, corners[i]->x);
        x1 = std::max(x1, corners[i]->x);
        y0 = std::min(y0, corners[i]->y);
        y1 = std::max(y1, corners[i]->y);
    }
    // Rows a row pitch apart, where the processor's own prefetching does not
    // follow; only boxes of a modest size, inside the clip rectangle.
    if (!(x0 >= static_cast<float>(st.clipX0) && x1 < static_cast<float>(st.clipX1) &&
          y0 >= static_cast<float>(st.clipY0) && y1 < static_cast<float>(st.clipY1) &&
          x1 - x0 < 64.0f && y1 - y0 < 64.0f)) {
        return;
    }
    const int left = static_cast<int>(x0);
    const int right = static_cast<int>(x1);
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y) {
        const uint32_t *row = st.target + static_cast<std::ptrdiff_t>(y) * st.pitch;
        _mm_prefetch(reinterpret_cast<const char *>(row + left), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char *>(row + right), _MM_HINT_T0);
    }
#else
    (void)st;
    (void)corners;
    (void)count;
#endif
}

// ---------------------------------------------------------------------------
// Lines
// ---------------------------------------------------------------------------

void rasterLine(const sRasterState &st, const sRasterVertex &a, const sRasterVertex &b,
                bool withEnd) {
    int64_t ax, ay, bx, by;
    if (!Snap(a.x, &ax) || !Snap(a.y, &ay) || !Snap(b.x, &bx) || !Snap(b.y, &by)) {
        return;
    }
    const bool varying = !(st.flat || (a.diffuse == b.diffuse && a.specular == b.specular));
    sSetup s;
    Prepare(st, varying, a.diffuse, a.specular, ((a.specular | b.specular) & 0x00FFFFFFu) == 0, &s);
    double attrA[kAttrCount];
    double attrB[kAttrCount];
    VertexAttrs(s, a, attrA);
    VertexAttrs(s, b, attrB);

    const int64_t dx = bx - ax;
    const int64_t dy = by - ay;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // Pixel index of a coordinate: the pixel whose centre is nearest, ties up.
    auto pixelOf = [](int64_t c) { return FloorSub(c + kSub / 2); };
    const int64_t start = pixelOf(xMajor ? ax : ay);
    const int64_t end = pixelOf(xMajor ? bx : by);
    const int64_t dir = end >= start ? 1 : -1;
    const int64_t last = withEnd ? end : end - dir;
    if ((last - start) * dir < 0) {
        return;
    }
    const int64_t major0 = xMajor ? ax : ay;
    const int64_t majorD = xMajor ? dx : dy;
    const int64_t minor0 = xMajor ? ay : ax;
    const int64_t minorD = xMajor ? dy : dx;
    int64_t attrs[kAttrCount];
    const int64_t zero[kAttrCount] = {};
    // Every pixel of the line has its own major coordinate, so the pixels
    // can be visited in any order: only those inside the clip rectangle.
    const int64_t clipMajor0 = xMajor ? st.clipX0 : st.clipY0;
    const int64_t clipMajor1 = xMajor ? st.clipX1 : st.clipY1;
    const int64_t first = std::max(std::min(start, last), clipMajor0);
    const int64_t final = std::min(std::max(start, last), clipMajor1 - 1);
    for (int64_t p = first; p <= final; ++p) {
        int64_t minor;
        double t = 0.0;
        if (majorD == 0) {
            minor = pixelOf(minor0);
        } else {
            const int64_t along = p * kSub - major0;
            // The minor coordinate at this pixel centre, then its pixel.
            int64_t num = (minor0 + kSub / 2) * majorD + along * minorD;
            int64_t den = kSub * majorD;
            if (den < 0) {
                num = -num;
                den = -den;
            }
            minor = FloorDiv(num, den);
            t = std::clamp(static_cast<double>(along) / static_cast<double>(majorD), 0.0, 1.0);
        }
        const int64_t px = xMajor ? p : minor;
        const int64_t py = xMajor ? minor : p;
        if (px >= st.clipX0 && px < st.clipX1 && py >= st.clipY0 && py < st.clipY1) {
            for (int k = 0; k < kAttrCount; ++k) {
                attrs[k] = ToFixed(attrA[k] + (attrB[k] - attrA[k]) * t);
            }
            RunSpan(s, st.target + py * st.pitch + px, 1, attrs, zero);
        }
    }
}

// ---------------------------------------------------------------------------
// Rows at texel scale
// ---------------------------------------------------------------------------

void rasterBlendRowPortable(uint32_t *dst, const uint32_t *src, int count, uint32_t alphaOr,
                            int mode, uint32_t alphaMin) {
    for (int i = 0; i < count; ++i) {
        const uint32_t c = src[i] | alphaOr;
        if ((c >> 24) < alphaMin) {
            continue;
        }
        switch (mode) {
        case RASTER_ROW_ALPHA:
            dst[i] = BlendAlpha(c, dst[i]);
            break;
        case RASTER_ROW_ADD:
            dst[i] = BlendAdd(c, dst[i]);
            break;
        case RASTER_ROW_ADDALPHA:
            dst[i] = BlendAddAlpha(c, dst[i]);
            break;
        default:
            dst[i] = c;
            break;
        }
    }
}

#if defined(__SSE2__)

namespace {

// Alpha of each of the two pixels in a register of 16-bit channels,
// broadcast to its four channels.
inline __m128i AlphaLanes(__m128i px16) {
    const __m128i lo = _mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_shufflehi_epi16(lo, _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i BlendAlpha4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i slo = _mm_unpacklo_epi8(s, zero);
    const __m128i shi = _mm_unpackhi_epi8(s, zero);
    const __m128i dlo = _mm_unpacklo_epi8(d, zero);
    const __m128i dhi = _mm_unpackhi_epi8(d, zero);
    const __m128i alo = AlphaLanes(slo);
    const __m128i ahi = AlphaLanes(shi);
    const __m128i rlo = Div255x8(Mix(slo, dlo, alo));
    const __m128i rhi = Div255x8(Mix(shi, dhi, ahi));
    return _mm_packus_epi16(rlo, rhi);
}

inline __m128i BlendAddAlpha4(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i slo = _mm_unpacklo_epi8(s, zero);
    const __m128i shi = _mm_unpackhi_epi8(s, zero);
    const __m128i rlo = Div255x8(_mm_mullo_epi16(slo, AlphaLanes(slo)));
    const __m128i rhi = Div255x8(_mm_mullo_epi16(shi, AlphaLanes(shi)));
    return _mm_adds_epu8(d, _mm_packus_epi16(rlo, rhi));
}

} // namespace

namespace {

template <int Mode>
int BlendRowVector(uint32_t *dst, const uint32_t *src, int count, uint32_t alphaOr,
                   uint32_t alphaMin) {
    const __m128i orBits = _mm_set1_epi32(static_cast<int>(alphaOr));
    const __m128i minAlpha = _mm_set1_epi32(static_cast<int>(alphaMin));
    const __m128i opaqueAlpha = _mm_set1_epi32(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i)), orBits);
        __m128i *dp = reinterpret_cast<__m128i *>(dst + i);
        const __m128i alpha = _mm_srli_epi32(s, 24);
        // alpha >= alphaMin, as !(alphaMin > alpha)
        const __m128i fail = _mm_cmpgt_epi32(minAlpha, alpha);
        const int failBits = _mm_movemask_epi8(fail);
        if (failBits == 0xFFFF) {
            continue;
        }
        __m128i r;
        if constexpr (Mode == RASTER_ROW_ALPHA) {
            const int opaqueBits = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaqueAlpha));
            if (opaqueBits == 0xFFFF) {
                _mm_storeu_si128(dp, s);
                continue;
            }
            r = BlendAlpha4(s, _mm_loadu_si128(dp));
        } else if constexpr (Mode == RASTER_ROW_ADD) {
            r = _mm_adds_epu8(s, _mm_loadu_si128(dp));
        } else if constexpr (Mode == RASTER_ROW_ADDALPHA) {
            r = BlendAddAlpha4(s, _mm_loadu_si128(dp));
        } else {
            r = s;
        }
        if (failBits != 0) {
            const __m128i d = _mm_loadu_si128(dp);
            r = _mm_or_si128(_mm_andnot_si128(fail, r), _mm_and_si128(fail, d));
        }
        _mm_storeu_si128(dp, r);
    }
    return i;
}

} // namespace

namespace {

void CopyRowVector(uint32_t *dst, const uint32_t *src, int count, uint32_t alphaOr) {
    const __m128i orBits = _mm_set1_epi32(static_cast<int>(alphaOr));
    int done = 0;
    for (; done + 8 <= count; done += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + done));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + done + 4));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + done), _mm_or_si128(a, orBits));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + done + 4), _mm_or_si128(b, orBits));
    }
    for (; done < count; ++done) {
        dst[done] = src[done] | alphaOr;
    }
}

#if defined(QV_RASTER_AVX2)

// Sixteen-bit channels of pixels 0 and 1 (lo) or 2 and 3 (hi) of each
// 128-bit half, their alpha in every channel: the byte picks of
// _mm256_shuffle_epi8, zero-extended.
#define QV_ALPHA_PICK(a, b)                                                                        \
    static_cast<char>(a), -128, static_cast<char>(a), -128, static_cast<char>(a), -128,            \
        static_cast<char>(a), -128, static_cast<char>(b), -128, static_cast<char>(b), -128,        \
        static_cast<char>(b), -128, static_cast<char>(b), -128

// The blending rows eight pixels at a time: the arithmetic of BlendAlpha4,
// BlendAddAlpha4 and the saturating add in 256-bit registers. Groups whose
// pixels all fail the alpha test are left alone and, for the alpha blend,
// fully opaque groups are copied; mixed groups are blended whole (an opaque
// pixel blends to itself exactly) and the failing pixels keep the
// destination.
template <int Mode>
__attribute__((target("avx2"))) int BlendRowAvx2(uint32_t *dst, const uint32_t *src, int count,
                                                 uint32_t alphaOr, uint32_t alphaMin) {
    const __m256i orBits = _mm256_set1_epi32(static_cast<int>(alphaOr));
    const __m256i minAlpha = _mm256_set1_epi32(static_cast<int>(alphaMin));
    const __m256i opaqueAlpha = _mm256_set1_epi32(255);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i pickLo = _mm256_setr_epi8(QV_ALPHA_PICK(3, 7), QV_ALPHA_PICK(3, 7));
    const __m256i pickHi = _mm256_setr_epi8(QV_ALPHA_PICK(11, 15), QV_ALPHA_PICK(11, 15));
    // 128 in every byte: unpacked as the low byte under d, it gives
    // d x 256 + 128, the rounding of Div255 included.
    const __m256i round = _mm256_set1_epi8(static_cast<char>(-128));
    const __m256i k128 = _mm256_set1_epi16(128);
    const __m256i k257 = _mm256_set1_epi16(257);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i)), orBits);
        __m256i *dp = reinterpret_cast<__m256i *>(dst + i);
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i fail = _mm256_cmpgt_epi32(minAlpha, alpha);
        const int failBits = _mm256_movemask_epi8(fail);
        if (failBits == -1) {
            continue;
        }
        if (Mode == RASTER_ROW_ALPHA && failBits == 0 &&
            _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, opaqueAlpha)) == -1) {
            _mm256_storeu_si256(dp, s);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(dp);
        __m256i r;
        if constexpr (Mode == RASTER_ROW_ALPHA) {
            // s x a + d x (255 - a) + 128 as d x 256 + 128 - d + (s - d) x a.
            const __m256i dlo = _mm256_unpacklo_epi8(d, zero);
            const __m256i dhi = _mm256_unpackhi_epi8(d, zero);
            const __m256i dlo256 = _mm256_unpacklo_epi8(round, d);
            const __m256i dhi256 = _mm256_unpackhi_epi8(round, d);
            const __m256i slo = _mm256_unpacklo_epi8(s, zero);
            const __m256i shi = _mm256_unpackhi_epi8(s, zero);
            const __m256i tlo = _mm256_add_epi16(
                _mm256_sub_epi16(dlo256, dlo),
                _mm256_mullo_epi16(_mm256_sub_epi16(slo, dlo), _mm256_shuffle_epi8(s, pickLo)));
            const __m256i thi = _mm256_add_epi16(
                _mm256_sub_epi16(dhi256, dhi),
                _mm256_mullo_epi16(_mm256_sub_epi16(shi, dhi), _mm256_shuffle_epi8(s, pickHi)));
            r = _mm256_packus_epi16(_mm256_mulhi_epu16(tlo, k257), _mm256_mulhi_epu16(thi, k257));
        } else if constexpr (Mode == RASTER_ROW_ADDALPHA) {
            const __m256i tlo = _mm256_add_epi16(
                _mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), _mm256_shuffle_epi8(s, pickLo)),
                k128);
            const __m256i thi = _mm256_add_epi16(
                _mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), _mm256_shuffle_epi8(s, pickHi)),
                k128);
            r = _mm256_adds_epu8(d, _mm256_packus_epi16(_mm256_mulhi_epu16(tlo, k257),
                                                        _mm256_mulhi_epu16(thi, k257)));
        } else {
            r = _mm256_adds_epu8(s, d);
        }
        _mm256_storeu_si256(dp, failBits == 0 ? r : _mm256_blendv_epi8(r, d, fail));
    }
    return i;
}

#undef QV_ALPHA_PICK

#endif

template <int Mode>
void BlendRowsVector(uint32_t *dst, int dstPitch, const uint32_t *src, int srcPitch, int count,
                     int rows, uint32_t alphaOr, uint32_t alphaMin) {
#if defined(QV_RASTER_AVX2)
    const bool wide = Mode != RASTER_ROW_COPY && HasAvx2();
#endif
    for (int r = 0; r < rows; ++r, dst += dstPitch, src += srcPitch) {
        if (Mode == RASTER_ROW_COPY && alphaMin == 0) {
            CopyRowVector(dst, src, count, alphaOr);
            continue;
        }
        // The next row starts on another page of the target, where the
        // processor's own prefetching does not follow: ask for it now.
        if (r + 1 < rows) {
            for (int k = 0; k < count; k += 16) {
                _mm_prefetch(reinterpret_cast<const char *>(dst + dstPitch + k), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char *>(src + srcPitch + k), _MM_HINT_T0);
            }
        }
        int done = 0;
#if defined(QV_RASTER_AVX2)
        if (wide) {
            done = BlendRowAvx2<Mode>(dst, src, count, alphaOr, alphaMin);
        }
#endif
        done += BlendRowVector<Mode>(dst + done, src + done, count - done, alphaOr, alphaMin);
        if (done < count) {
            rasterBlendRowPortable(dst + done, src + done, count - done, alphaOr, Mode, alphaMin);
        }
    }
}

} // namespace

void rasterBlendRows(uint32_t *dst, int dstPitch, const uint32_t *src, int srcPitch, int count,
                     int rows, uint32_t alphaOr, int mode, uint32_t alphaMin) {
    if (g_portable) {
        for (int r = 0; r < rows; ++r, dst += dstPitch, src += srcPitch) {
            rasterBlendRowPortable(dst, src, count, alphaOr, mode, alphaMin);
        }
        return;
    }
    switch (mode) {
    case RASTER_ROW_ALPHA:
        BlendRowsVector<RASTER_ROW_ALPHA>(dst, dstPitch, src, srcPitch, count, rows, alphaOr,
                                          alphaMin);
        break;
    case RASTER_ROW_ADD:
        BlendRowsVector<RASTER_ROW_ADD>(dst, dstPitch, src, srcPitch, count, rows, alphaOr,
                                        alphaMin);
        break;
    case RASTER_ROW_ADDALPHA:
        BlendRowsVector<RASTER_ROW_ADDALPHA>(dst, dstPitch, src, srcPitch, count, rows, alphaOr,
                                             alphaMin);
        break;
    default:
        BlendRowsVector<RASTER_ROW_COPY>(dst, dstPitch, src, srcPitch, count, rows, alphaOr,
                                         alphaMin);
        break;
    }
}

#else

void rasterBlendRows(uint32_t *dst, int dstPitch, const uint32_t *src, int srcPitch, int count,
                     int rows, uint32_t alphaOr, int mode, uint32_t alphaMin) {
    for (int r = 0; r < rows; ++r, dst += dstPitch, src += srcPitch) {
        rasterBlendRowPortable(dst, src, count, alphaOr, mode, alphaMin);
    }
}

#endif

void rasterBlendRow(uint32_t *dst, const uint32_t *src, int count, uint32_t alphaOr, int mode,
                    uint32_t alphaMin) {
    rasterBlendRows(dst, 0, src, 0, count, 1, alphaOr, mode, alphaMin);
}
