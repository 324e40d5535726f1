/*
 * Shades textured spans two pixels at a time with SSE2 and hands the span function out through
 * PickStagesSpan, which returns null where these spans do not apply or SSE2 is absent.
 * SpanStagesVector decodes the stage settings into lane operations once per span. For each pair it
 * then samples, combines, adds specular, blends and writes back under the keep mask. Between the
 * steps colours stay as 16-bit lanes holding 0 to 255, a range the clamps preserve. Positions are
 * 64-bit attributes that advance two steps per pair.
 */
#include "engine/platform/draw/rasterizer_internal.h"

// The vector span of the textured setups that the texture-only spans do not
// take: two texture stages, wrapped addressing, any operation and argument
// of the colour combiner. Two pixels ride side by side in 16-bit lanes
// (blue, green, red, alpha each); the sampling is Sample's, the combiner
// Combine's and the blend Write's, lane for lane, so the pixels are those
// of the generic span.

namespace qv_raster {

#if defined(__SSE2__)

namespace {

// The combiner's inputs, as ArgValue indexes them.
enum : int { kInDiffuse, kInCurrent, kInTexture, kInFactor, kInSpecular, kInCount };

// One decoded combiner argument. The input is a direct index into the span's in[] array, so the
// enum above must keep the numbering of the low four argument bits.
struct sLaneArg {
    int input = kInDiffuse;
    bool complement = false;
    bool replicate = false; // alpha in every channel
};

// One colour or alpha operation with both arguments decoded, built once per span so that the pixel
// loop does no bit picking.
struct sLaneOp {
    uint32_t op = kOpSelect1;
    sLaneArg a;
    sLaneArg b;
};

// Splits a packed argument: the low four bits select the input, 0x10 asks for the complement and
// 0x20 for alpha replication. For example 0x31 gives input 1 with both flags set. A selector above
// kArgSpec falls back to diffuse, which keeps the index inside in[].
sLaneArg LaneArg(uint32_t arg) {
    sLaneArg out;
    const uint32_t which = arg & 0xF;
    out.input = which <= kArgSpec ? static_cast<int>(which) : kInDiffuse;
    out.complement = (arg & 0x10) != 0;
    out.replicate = (arg & 0x20) != 0;
    return out;
}

// Each shuffle works on one 64-bit half, so lane 3 fills the first pixel and lane 7 the second,
// and the two alphas never mix.
inline __m128i AlphaEverywhere(__m128i px16) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)),
                               _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i ArgLanes(const __m128i *in, const sLaneArg &arg) {
    __m128i v = in[arg.input];
    if (arg.complement) {
        // For a lane in 0 to 255, XOR with 255 equals 255 minus the value: 200 becomes 55. The
        // high byte stays zero, so the lane remains in range.
        v = _mm_xor_si128(v, _mm_set1_epi16(255));
    }
    return arg.replicate ? AlphaEverywhere(v) : v;
}

// OpChannel in every lane.
__attribute__((always_inline)) inline __m128i OpLanes(const sLaneOp &o, const __m128i *in) {
    // Both arguments are in 0 to 255, so a product is at most 65025 and fits a lane only as an
    // unsigned number. After the division the largest intermediate is 255 shifted left by 2, which
    // is 1020, so the signed minimum clamps correctly. An operation without a case of its own
    // yields the first argument.
    const __m128i a = ArgLanes(in, o.a);
    const __m128i b = ArgLanes(in, o.b);
    const __m128i top = _mm_set1_epi16(255);
    switch (o.op) {
    case kOpSelect2:
        return b;
    case kOpModulate:
        return Div255x8(_mm_mullo_epi16(a, b));
    case kOpModulate2x:
        return _mm_min_epi16(_mm_slli_epi16(Div255x8(_mm_mullo_epi16(a, b)), 1), top);
    case kOpModulate4x:
        return _mm_min_epi16(_mm_slli_epi16(Div255x8(_mm_mullo_epi16(a, b)), 2), top);
    case kOpAdd:
        return _mm_min_epi16(_mm_add_epi16(a, b), top);
    default:
        return a;
    }
}

// Where a sampler's four texels of a pixel can be read without addressing
// each: the corner indices low .. low + count - 1 of direct in each
// direction (the interior only, for wrapped addressing).
struct sLaneSampler {
    // The sampler is borrowed, not copied, so it must outlive this object.
    const sSampler *sm = nullptr;
    const uint32_t *direct = nullptr;
    std::ptrdiff_t pitch = 0;
    int64_t lowU = 0;
    int64_t lowV = 0;
    uint64_t countU = 0;
    uint64_t countV = 0;
    // width - 1 and height - 1 where they are powers of two and wrap, else -1.
    int64_t maskU = -1;
    // The sentinel is -1 because 0 is a real mask: a wrapped axis of width 1 has mask 0, which
    // sends every index to texel 0.
    int64_t maskV = -1;
    __m128i orBits;

    explicit sLaneSampler(const sSampler &s) : sm(&s) {
        direct = s.direct;
        pitch = s.directPitch;
        auto axis = [&s](bool wrap, int n, int count, int64_t *low, uint64_t *out, int64_t *mask) {
            // A corner also reads its right and lower neighbours, so a wrapped axis of n texels
            // has only n - 1 direct corners. With a width of 64, corners 0 to 62 are direct, while
            // corner 63 needs texel 64 wrapped to 0 and takes the addressed path.
            if (wrap) {
                *low = 0;
                *out = static_cast<uint64_t>(n - 1);
                *mask = (n & (n - 1)) == 0 ? n - 1 : -1;
            } else {
                *low = s.directLow;
                *out = static_cast<uint64_t>(count);
                *mask = -1;
            }
        };
        axis(s.wrapU, s.width, s.directCountU, &lowU, &countU, &maskU);
        axis(s.wrapV, s.height, s.directCountV, &lowV, &countV, &maskV);
        orBits = _mm_set1_epi32(static_cast<int>(s.alphaOr));
    }

    int AddressU(int64_t i) const {
        // The mask wraps negative indices too, thanks to two's complement: with width 64, -1 & 63
        // is 63.
        return maskU >= 0 ? static_cast<int>(i & maskU) : Address(i, sm->width, sm->wrapU);
    }
    int AddressV(int64_t i) const {
        return maskV >= 0 ? static_cast<int>(i & maskV) : Address(i, sm->height, sm->wrapV);
    }

    // t00 t10 t01 t11 of the texel corner (iu, iv), alphaOr included.
    __attribute__((always_inline)) __m128i Texels(int64_t iu, int64_t iv) const {
        // The unsigned cast folds both bounds into one comparison: an index below the low bound
        // turns into a huge number and fails. Both axes must pass before anything is read through
        // direct.
        if (static_cast<uint64_t>(iu - lowU) < countU &&
            static_cast<uint64_t>(iv - lowV) < countV) {
            // Each 8-byte load takes two neighbouring texels of a row. Interleaving the rows then
            // puts the left column in the low half and the right column in the high half, the
            // layout Pair relies on.
            const uint32_t *r0 = direct + iv * pitch + iu;
            const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0));
            const __m128i bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(r0 + pitch));
            return _mm_or_si128(_mm_unpacklo_epi32(top, bottom), orBits);
        }
        // Outside the direct window each of the four texels is addressed separately, since
        // wrapping or edge handling may place neighbours far apart in memory. The result has the
        // same layout as the direct path.
        const int x0 = AddressU(iu);
        const int x1 = AddressU(iu + 1);
        const uint32_t *r0 = sm->texels + static_cast<size_t>(AddressV(iv)) * sm->pitch;
        const uint32_t *r1 = sm->texels + static_cast<size_t>(AddressV(iv + 1)) * sm->pitch;
        const __m128i top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r0[x0])),
                                               _mm_cvtsi32_si128(static_cast<int>(r0[x1])));
        const __m128i bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r1[x0])),
                                                  _mm_cvtsi32_si128(static_cast<int>(r1[x1])));
        return _mm_or_si128(_mm_unpacklo_epi32(top, bottom), orBits);
    }

    // The samples at two positions (16.16 texel space), the first pixel in
    // the low four lanes.
    __attribute__((always_inline)) __m128i Pair(int64_t u0, int64_t v0, int64_t u1,
                                                int64_t v1) const {
        const __m128i zero = _mm_setzero_si128();
        // Without linear filtering there is nothing to interpolate, so both pixels go through the
        // scalar Sample and are only widened to lanes here.
        if (!sm->linear) {
            const __m128i two =
                _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(Sample(*sm, u0, v0))),
                                   _mm_cvtsi32_si128(static_cast<int>(Sample(*sm, u1, v1))));
            return _mm_unpacklo_epi8(two, zero);
        }
        // Moves the position back half a texel, because texel centres lie at .5, and rounds it to
        // 8 fraction bits. For u = 2.75 texels (180224) this gives 147584 >> 8 = 576, that is
        // corner 2 with fraction 64, a quarter of the way to texel 3. The arithmetic shift also
        // floors negative positions, which keeps the fraction in 0 to 255.
        const int64_t tu0 = (u0 - 32768 + 128) >> 8;
        const int64_t tv0 = (v0 - 32768 + 128) >> 8;
        const int64_t tu1 = (u1 - 32768 + 128) >> 8;
        const int64_t tv1 = (v1 - 32768 + 128) >> 8;
        const __m128i m0 = Texels(tu0 >> 8, tv0 >> 8);
        const __m128i m1 = Texels(tu1 >> 8, tv1 >> 8);
        // The first interpolation goes from the left column to the right one by the u fraction,
        // leaving the upper row in the low half and the lower row in the high half.
        const __m128i h0 = LerpAcross(_mm_unpacklo_epi8(m0, zero), _mm_unpackhi_epi8(m0, zero),
                                      _mm_set1_epi16(static_cast<short>(tu0 & 255)));
        const __m128i h1 = LerpAcross(_mm_unpacklo_epi8(m1, zero), _mm_unpackhi_epi8(m1, zero),
                                      _mm_set1_epi16(static_cast<short>(tu1 & 255)));
        // The two pixels have their own v fractions, so each fills its own half. Regrouping h0 and
        // h1 puts both upper rows in one register and both lower rows in the other, and a single
        // interpolation finishes both pixels.
        const __m128i fv = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(tv0 & 255)),
                                              _mm_set1_epi16(static_cast<short>(tv1 & 255)));
        return LerpAcross(_mm_unpacklo_epi64(h0, h1), _mm_unpackhi_epi64(h0, h1), fv);
    }
};

// Widens two packed colours into lanes, a in the low four. For a = 0xFF102030 the lanes are 0x30,
// 0x20, 0x10, 0xFF.
inline __m128i PairOf(uint32_t a, uint32_t b) {
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                _mm_cvtsi32_si128(static_cast<int>(b))),
                             _mm_setzero_si128());
}

// The stage-0 texture times a constant colour in every channel, plus the
// stage-1 texture in the colour channels: the caustic light on the water.
// TexPlusTex has the span assume that program; it is known to hold.
bool IsTexPlusTex(const sSetup &s) {
    const sRasterStage &g0 = s.st->stage[0];
    const sRasterStage &g1 = s.st->stage[1];
    auto texTimes = [](uint32_t op, uint32_t a1, uint32_t a2) {
        // Current counts as diffuse here because the span loads the current input with diffuse
        // before stage 0. The comparison is with the whole argument, so a complement or replicate
        // flag rules the shortcut out.
        auto diffuse = [](uint32_t a) { return a == kArgDiffuse || a == kArgCurrent; };
        return op == kOpModulate &&
               ((a1 == kArgTexture && diffuse(a2)) || (a2 == kArgTexture && diffuse(a1)));
    };
    // A varying diffuse is excluded because the short path multiplies by the constant set before
    // the loop and never refreshes it. Stage 1 must have its alpha operation off, as that path
    // masks the second texture down to its colour channels.
    return s.has0 && s.has1 && !s.varying && texTimes(g0.colorOp, g0.colorArg1, g0.colorArg2) &&
           texTimes(g0.alphaOp, g0.alphaArg1, g0.alphaArg2) && g1.colorOp == kOpAdd &&
           ((g1.colorArg1 == kArgTexture && g1.colorArg2 == kArgCurrent) ||
            (g1.colorArg2 == kArgTexture && g1.colorArg1 == kArgCurrent)) &&
           g1.alphaOp == kOpDisable;
}

template <int Blend, bool TexPlusTex>
void SpanStagesVector(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                      const int64_t *steps) {
    const sRasterState &st = *s.st;
    const sRasterStage &g0 = st.stage[0];
    const sRasterStage &g1 = st.stage[1];
    const bool stage0 = g0.colorOp != kOpDisable;
    // A disabled colour operation in stage 0 ends the chain, so stage 1 runs only when both are
    // enabled.
    const bool stage1 = stage0 && g1.colorOp != kOpDisable;
    const bool alpha0 = g0.alphaOp != kOpDisable;
    const bool alpha1 = g1.alphaOp != kOpDisable;
    const sLaneOp color0{g0.colorOp, LaneArg(g0.colorArg1), LaneArg(g0.colorArg2)};
    const sLaneOp alphaOp0{g0.alphaOp, LaneArg(g0.alphaArg1), LaneArg(g0.alphaArg2)};
    const sLaneOp color1{g1.colorOp, LaneArg(g1.colorArg1), LaneArg(g1.colorArg2)};
    const sLaneOp alphaOp1{g1.alphaOp, LaneArg(g1.alphaArg1), LaneArg(g1.alphaArg2)};
    const sLaneSampler t0(s.s0);
    const sLaneSampler t1(s.s1);
    const __m128i white = _mm_set1_epi16(255);
    // Lanes 3 and 7 hold the two alphas. The colour mask is the exact inverse, so ORing the two
    // masked halves neither loses nor overlaps a lane.
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i colorLanes = _mm_xor_si128(alphaLanes, _mm_set1_epi16(-1));
    const __m128i keep = _mm_set1_epi32(static_cast<int>(s.keep));
    __m128i in[kInCount];
    in[kInFactor] = PairOf(st.textureFactor, st.textureFactor);
    __m128i diffuse = PairOf(s.diffuse, s.diffuse);
    __m128i specular = PairOf(s.specular, s.specular);
    // Only the attributes the span reads move.
    int used[kAttrCount];
    int usedCount = 0;
    for (int k = 0; k < kAttrCount; ++k) {
        const bool tex0 = k == kAttrU0 || k == kAttrV0;
        const bool tex1 = k == kAttrU1 || k == kAttrV1;
        if ((tex0 && s.has0) || (tex1 && s.has1) || (!tex0 && !tex1 && s.varying)) {
            used[usedCount++] = k;
        }
    }
    int64_t a[kAttrCount];
    int64_t b[kAttrCount];
    // All kAttrCount values are copied, so attrs must hold that many even when only some of them
    // move. From here on a belongs to the first pixel of the pair and b to the second.
    std::memcpy(a, attrs, sizeof(a));
    std::memcpy(b, attrs, sizeof(b));
    for (int i = 0; i < count; i += 2) {
        // A last odd pixel takes its own position twice.
        const int n = count - i >= 2 ? 2 : 1;
        for (int u = 0; u < usedCount; ++u) {
            const int k = used[u];
            b[k] = n == 2 ? a[k] + steps[k] : a[k];
        }
        __m128i cur = diffuse;
        if constexpr (TexPlusTex) {
            // With the program known, no operation is dispatched per pair. The second texture's
            // alpha lanes are cleared before the add, so the alpha stays that of stage 0.
            cur = Div255x8(
                _mm_mullo_epi16(t0.Pair(a[kAttrU0], a[kAttrV0], b[kAttrU0], b[kAttrV0]), diffuse));
            const __m128i tex1 = t1.Pair(a[kAttrU1], a[kAttrV1], b[kAttrU1], b[kAttrV1]);
            cur = _mm_min_epi16(_mm_add_epi16(cur, _mm_and_si128(tex1, colorLanes)), white);
        } else {
            if (s.varying) {
                diffuse = PairOf(ColorFromAttrs(a, kAttrA), ColorFromAttrs(b, kAttrA));
                specular = PairOf(SpecularFromAttrs(a), SpecularFromAttrs(b));
                cur = diffuse;
            }
            // One stage: its colour operation in the colour lanes, its alpha
            // operation (or the current alpha, with alpha off) in the alpha ones.
            auto stage = [&](const sLaneOp &color, const sLaneOp &alphaOp, bool alphaOn,
                             const sLaneSampler &t, bool has, int u, int v) {
                // A stage without a texture reads 255 in every lane, which makes modulating by it
                // leave the other argument unchanged.
                in[kInTexture] = has ? t.Pair(a[u], a[v], b[u], b[v]) : white;
                // Colour and alpha operations both read the same inputs. The current value is
                // replaced only after the stage returns, so neither sees the other's result.
                const __m128i alpha = alphaOn ? OpLanes(alphaOp, in) : in[kInCurrent];
                return _mm_or_si128(_mm_and_si128(OpLanes(color, in), colorLanes),
                                    _mm_and_si128(alpha, alphaLanes));
            };
            if (stage0) {
                in[kInDiffuse] = diffuse;
                in[kInCurrent] = diffuse;
                in[kInSpecular] = specular;
                cur = stage(color0, alphaOp0, alpha0, t0, s.has0, kAttrU0, kAttrV0);
                if (stage1) {
                    // Only the current input changes between the stages. Diffuse, specular and
                    // factor remain as they were loaded, and the stage call replaces the texture
                    // itself.
                    in[kInCurrent] = cur;
                    cur = stage(color1, alphaOp1, alpha1, t1, s.has1, kAttrU1, kAttrV1);
                }
            }
        }
        // Specular is added after the stages and only to colour, so the alpha used by the pass
        // test and the blend is still the combiner's.
        if (st.specular) {
            cur = _mm_min_epi16(_mm_add_epi16(cur, _mm_and_si128(specular, colorLanes)), white);
        }
        uint32_t *d = dst + i;
        // For a lone last pixel only four bytes are loaded, so the span does not read past its
        // end. With count 5 the pairs start at 0, 2 and 4, and the last one touches only dst[4].
        const __m128i d8 = n == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i *>(d))
                                  : _mm_cvtsi32_si128(static_cast<int>(d[0]));
        __m128i out = BlendLanes<Blend>(cur, d8);
        // Bits set in keep come from the destination and the others from the blend, so protected
        // channels survive whatever the blend produced.
        out = _mm_or_si128(_mm_andnot_si128(keep, out), _mm_and_si128(keep, d8));
        // The test takes the source alpha from cur, not the blended one. Each pixel is stored on
        // its own, so one that fails leaves its destination untouched while its neighbour is still
        // written.
        if (s.Pass(static_cast<uint32_t>(_mm_extract_epi16(cur, 3)))) {
            d[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
        }
        if (n == 2 && s.Pass(static_cast<uint32_t>(_mm_extract_epi16(cur, 7)))) {
            d[1] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(out, 4)));
        }
        for (int u = 0; u < usedCount; ++u) {
            const int k = used[u];
            // b is already one step ahead of a, so one more step lands on the first pixel of the
            // next pair.
            a[k] = b[k] + steps[k];
        }
    }
}

} // namespace

SpanFn PickStagesSpan(const sSetup &s) {
    // The setup needs at least one texture and must not be one the texture-only spans handle.
    // g_portable turns the vector spans off at run time.
    if (g_portable || s.texOnly || (!s.has0 && !s.has1)) {
        return nullptr;
    }
    if (IsTexPlusTex(s)) {
        // ForBlend hands over the blend mode as a type, so its value can be a template argument
        // and the loop holds no test of the mode.
        return ForBlend(s.blend, [](auto blend) -> SpanFn {
            return SpanStagesVector<decltype(blend)::value, true>;
        });
    }
    return ForBlend(s.blend, [](auto blend) -> SpanFn {
        return SpanStagesVector<decltype(blend)::value, false>;
    });
}

#else

SpanFn PickStagesSpan(const sSetup &) {
    return nullptr;
}

#endif

} // namespace qv_raster
