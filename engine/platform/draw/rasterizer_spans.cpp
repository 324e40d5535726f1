/*
 * Turns a render state into a per-draw setup and fills horizontal runs of pixels from it. Prepare
 * matches the state against a few cheap forms, records the result as flags and constants in
 * sSetup, and ends by having PickSpan choose one span function from them. The span functions share
 * one signature and read the setup without changing it; each pixel goes through colour, alpha test
 * on the source alpha, blend and, where the function supports it, write mask. Combine,
 * BlendGeneric and SpanGeneric handle the setups no shortcut covers, so the shortcuts have to
 * agree with their arithmetic.
 */
#include "engine/platform/draw/rasterizer_internal.h"

// The per-draw set-up of the rasterizer and the code that writes runs of
// pixels: the portable spans, the vector ones and the one that picks them.
// The strips of cells are in rasterizer_cells.cpp, the rows at texel scale in
// rasterizer_rows.cpp, the vector span of the general combiner setups in
// rasterizer_stages.cpp.

namespace qv_raster {

// PickSpan reads this while Prepare runs, so a change affects the chosen span only from the next
// Prepare on, whereas ColorRun looks at it on every call.
bool g_portable = false;

namespace {

// The full two-stage combiner that the shortcuts in Prepare are measured against. A missing
// texture reads as opaque white. A disabled stage 0 yields the diffuse colour and stage 1 is then
// not looked at, even if it is enabled.
uint32_t Combine(const sRasterState &st, bool hasTex0, bool hasTex1, uint32_t tex0, uint32_t tex1,
                 uint32_t diffuse, uint32_t specular) {
    // The fourth value is the "current" input. Stage 0 has no stage before it, so current starts
    // as the diffuse colour; IsDiffuseArg relies on this.
    sPixelInputs in{diffuse, specular, hasTex0 ? tex0 : 0xFFFFFFFFu, diffuse, st.textureFactor};
    const sRasterStage &s0 = st.stage[0];
    uint32_t cur;
    if (s0.colorOp == kOpDisable) {
        cur = diffuse;
    } else {
        const uint32_t rgb =
            OpColor(s0.colorOp, ArgValue(s0.colorArg1, in), ArgValue(s0.colorArg2, in));
        uint32_t a;
        // A disabled alpha operation falls back to the diffuse alpha here, while in stage 1 it
        // keeps the alpha that stage 0 produced.
        if (s0.alphaOp == kOpDisable) {
            a = diffuse >> 24;
        } else {
            a = OpChannel(s0.alphaOp, ArgValue(s0.alphaArg1, in) >> 24,
                          ArgValue(s0.alphaArg2, in) >> 24);
        }
        cur = a << 24 | rgb;
        const sRasterStage &s1 = st.stage[1];
        if (s1.colorOp != kOpDisable) {
            // Stage 1 reads the same input block, so both its current colour and its texel have to
            // be replaced before the arguments are fetched.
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
    // Specular is added after both stages, to red, green and blue only; the alpha of the combined
    // colour stays. Sums saturate, so a red of 200 plus 100 ends as 255.
    if (st.specular && (specular & 0x00FFFFFFu) != 0) {
        cur = (cur & 0xFF000000u) | Sat8(Chan(cur, 16) + Chan(specular, 16)) << 16 |
              Sat8(Chan(cur, 8) + Chan(specular, 8)) << 8 | Sat8(Chan(cur, 0) + Chan(specular, 0));
    }
    return cur;
}

// Blends with factors looked up at run time, one channel after the other. Both products are summed
// before the division and the result saturates: with s = d = 200 and both factors 255, the sum is
// 102000, which divides to 400 and is stored as 255.
uint32_t BlendGeneric(uint32_t src, uint32_t dst, uint32_t sf, uint32_t df) {
    const uint32_t sa = src >> 24;
    const uint32_t da = dst >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t s = Chan(src, shift);
        const uint32_t d = Chan(dst, shift);
        // For the alpha channel, source factor 3 is replaced by 5 and 4 by 6, and below
        // destination factor 9 by 7 and 10 by 8. The colour channels use the factors as given.
        const uint32_t fs = shift == 24 ? Factor(sf == 3 ? 5 : (sf == 4 ? 6 : sf), s, sa, d, da)
                                        : Factor(sf, s, sa, d, da);
        const uint32_t fd = shift == 24 ? Factor(df == 9 ? 7 : (df == 10 ? 8 : df), s, sa, d, da)
                                        : Factor(df, s, sa, d, da);
        out |= Sat8(Div255(s * fs + d * fd)) << shift;
    }
    return out;
}

// Declared ahead because Prepare calls it, while the span functions it chooses from are defined
// further down.
SpanFn PickSpan(const sSetup &s);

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
    // The direct fields tell where a 2x2 texel block can be loaded without clamping. With a
    // bordered copy the pointer has to address texel (0,0) inside that copy, because row -1 and
    // column -1 are reached with negative offsets. For a width of 64 the allowed left column runs
    // from -1 to 63, which is 65 positions.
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
        // Without a border the right and lower neighbours must exist too, so a width of 64 allows
        // left columns 0 to 62. A texture one texel wide gives a count of 0, and every pixel takes
        // the clamped path.
        s.directCountU = s.width - 1;
        s.directCountV = s.height - 1;
    }
    return s;
}

bool IsTextureArg(uint32_t arg) {
    return arg == kArgTexture;
}
// Counting current as diffuse holds for stage 0 only, where Combine starts current from the
// diffuse colour. Do not use this on the arguments of stage 1.
bool IsDiffuseArg(uint32_t arg) {
    return arg == kArgDiffuse || arg == kArgCurrent;
}

} // namespace

// Fills the setup for one draw. It keeps a pointer to st, so the state must stay alive and
// unchanged while the setup is in use. With varying set, colours come from the interpolated
// attributes and specularZero is the caller's word that the specular part is zero; otherwise the
// given diffuse and specular apply to every pixel and specular is examined directly.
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
    // The test needs a texture, because s.s0 is filled only then, and a constant colour. An active
    // stage 1 or a visible specular part would change the result after the multiplication, so both
    // rule the shortcut out.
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
        // With the alpha operation disabled Combine takes the diffuse alpha, not the texel's. That
        // fits this form only when the diffuse alpha is 255; other values stay kind 0 and go the
        // general way.
        if (s0.alphaOp == kOpDisable) {
            alphaKind = alpha255 ? 2 : 0;
        } else if (s0.alphaOp == kOpSelect1 || s0.alphaOp == kOpSelect2) {
            const uint32_t arg = s0.alphaOp == kOpSelect1 ? s0.alphaArg1 : s0.alphaArg2;
            alphaKind = IsTextureArg(arg) ? 1 : ((IsDiffuseArg(arg) && alpha255) ? 2 : 0);
        } else if (s0.alphaOp == kOpModulate && texTimesDiffuse(s0.alphaArg1, s0.alphaArg2)) {
            alphaKind = 1;
            alphaK = diffuse >> 24;
        }
        // Colour and alpha must both fit. With both operations modulating and a diffuse of
        // 0x80FF8040, colorK is 0xFF8040 and alphaK is 0x80, so modulate becomes 0x80FF8040.
        // Selecting the texture for both leaves 0xFFFFFFFF, which the spans take as a sign to skip
        // the multiplication.
        if (colorTex && alphaKind != 0) {
            s.texOnly = true;
            s.modulate = alphaK << 24 | colorK;
            if (alphaKind == 2) {
                // The texel's own alpha must not show here, so it is forced to 255 as the texel is
                // read. This changes the setup's sampler, not the texture, and alphaK is still 255
                // in this case.
                s.s0.alphaOr = 0xFF000000u;
            }
        }
    }

    // Texture times a varying diffuse colour.
    s.texVarying = false;
    if (s.has0 && varying && st.stage[1].colorOp == kOpDisable && (!st.specular || specularZero)) {
        // Both start at -1 for "no match" and both must be set below. A disabled alpha operation,
        // which means the plain diffuse alpha, has no code here and leaves the draw to the general
        // spans.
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

    // Untextured with a varying colour that the stages pass through as it
    // is (an empty stage reads as opaque white, so texture x diffuse is the
    // diffuse): the fog and the dark are drawn so.
    s.colorOnly = false;
    if (!s.has0 && !s.has1 && varying && st.stage[1].colorOp == kOpDisable &&
        (!st.specular || specularZero)) {
        // Tells whether an operation returns the diffuse value unchanged. Modulating with the
        // texture argument qualifies because no texture is bound: white times diffuse is diffuse.
        auto passes = [](uint32_t op, uint32_t a1, uint32_t a2) {
            return op == kOpDisable || (op == kOpSelect1 && IsDiffuseArg(a1)) ||
                   (op == kOpSelect2 && IsDiffuseArg(a2)) ||
                   (op == kOpModulate && ((IsTextureArg(a1) && IsDiffuseArg(a2)) ||
                                          (IsTextureArg(a2) && IsDiffuseArg(a1))));
        };
        // A disabled colour operation is enough by itself, since Combine then returns the diffuse
        // colour without looking at the alpha operation.
        s.colorOnly = s0.colorOp == kOpDisable || (passes(s0.colorOp, s0.colorArg1, s0.colorArg2) &&
                                                   passes(s0.alphaOp, s0.alphaArg1, s0.alphaArg2));
    }

    // With no texture and no interpolated colour every pixel gets the same source colour, so the
    // combiner runs once here instead of once a pixel. Blending still depends on the destination
    // and stays in the span.
    s.constant = !s.has0 && !s.has1 && !varying;
    if (s.constant) {
        s.constantColor = Combine(st, false, false, 0xFFFFFFFFu, 0xFFFFFFFFu, diffuse, specular);
    }

    // Only these exact factor pairs have their own blend code. Any other pair is kBlendGeneric,
    // which reads both factors from the state for each pixel.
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
    // A disabled test is treated as "always", so the spans need no separate flag for it.
    s.alphaFunc = st.alphaTest ? st.alphaFunc : 8;
    s.alphaRef = st.alphaRef;
    switch (s.alphaFunc) {
    case 1: // never
        // An 8-bit alpha cannot reach 256, so every pixel fails.
        s.alphaMin = 256;
        break;
    case 5: // greater
        // For whole numbers "greater than ref" is "at least ref + 1": a reference of 128 gives
        // 129, and 255 gives 256, which no pixel reaches.
        s.alphaMin = st.alphaRef + 1;
        break;
    case 7: // greater or equal
        s.alphaMin = st.alphaRef;
        break;
    case 8: // always
        s.alphaMin = 0;
        break;
    default:
        // This 0 is a filler and does not mean "all pass". Code that uses alphaMin has to look at
        // simpleTest first.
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
    // Holds the destination bits to preserve. A writeMask of 7 allows the three colours and gives
    // 0xFF000000, so the destination alpha survives; 15 gives 0, which the spans test for as
    // "write everything".
    s.keep = ~write;
#if defined(QV_RASTER_AVX2)
    s.wide = s.simpleTest && HasAvx2();
#endif
    // Has to come last: PickSpan reads the form flags, the samplers, the blend mode, keep and
    // simpleTest set above.
    s.span = PickSpan(s);
}

namespace {

// Finishes one pixel for the spans without a fixed blend mode. The alpha test looks at the source
// alpha before blending, and a rejected pixel leaves the destination untouched.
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
    // White would leave each channel as it is, so the multiplication is skipped.
    const bool modulated = s.modulate != 0xFFFFFFFFu;
    // The position advances in the loop header so that a pixel dropped by the alpha test still
    // moves the texture along.
    for (int i = 0; i < count; ++i, u += du, v += dv) {
        uint32_t c = Sample(s.s0, u, v);
        if (modulated) {
            c = ModulateConst(c, s.modulate);
        }
        if (!s.Pass(c >> 24)) {
            continue;
        }
        const uint32_t d = dst[i];
        // The blend mode is a template argument, so the choice is settled at compile time and
        // costs nothing in the loop. With kBlendOff no branch applies and c is stored as sampled.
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

// The fallback that takes any setup: it samples what is bound, builds the colours and hands
// Combine's result to Write. The attributes are copied first because they are stepped here and the
// caller's array is const.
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
        // All attributes advance after each pixel, whether or not Write stored it.
        for (int k = 0; k < kAttrCount; ++k) {
            a[k] += steps[k];
        }
    }
}

#if defined(__SSE2__)

// t00 t10 t01 t11 as four 32-bit texels to the pixel in the low four lanes.
inline __m128i Bilinear(__m128i mixed, uint32_t fu, uint32_t fv) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_unpacklo_epi8(mixed, zero);  // t00 | t10
    const __m128i right = _mm_unpackhi_epi8(mixed, zero); // t01 | t11
    // In the texel names the first digit is the row and the second the column. The first blend
    // goes across the columns for both rows at once, leaving the upper row in the low half and the
    // lower row in the high half; the second blends those halves by fv.
    const __m128i h = LerpAcross(left, right, _mm_set1_epi16(static_cast<short>(fu)));
    return LerpAcross(h, _mm_unpackhi_epi64(h, h), _mm_set1_epi16(static_cast<short>(fv)));
}

// The texels around a texel-space position (24.8 fixed point) with the
// clamped addressing of Sample, for pixels at the texture's border.
inline __m128i ClampedTexels(const sSampler &sm, int64_t iu, int64_t iv, __m128i orBits) {
    // The false argument turns wrapping off, which matches the setups PickSpan sends here. The
    // position may lie outside the texture, so all four addresses are computed separately, and the
    // rows come from texels and pitch, not from the direct fields.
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

#if defined(QV_RASTER_AVX2)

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
    // Multiplied as unsigned because a step can be close to 2^31 when count is 2, and four times
    // that would overflow a signed int. The lanes may wrap then, but only in positions past the
    // end of the span.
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
    // Not i, which runs past the end when the last block is short: a count of 6 leaves i at 8.
    return count;
}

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
    // Nothing below looks at keep, the wrap flags or the linear flag. PickSpan must choose this
    // span only for a full write mask and a bilinear texture clamped in both directions.
    const sSampler &sm = s.s0;
    int64_t u = attrs[kAttrU0];
    int64_t v = attrs[kAttrV0];
    const int64_t du = steps[kAttrU0];
    const int64_t dv = steps[kAttrV0];
    const __m128i zero = _mm_setzero_si128();
    const __m128i orBits = _mm_set1_epi32(static_cast<int>(sm.alphaOr));
    // The limits are unsigned so that one comparison checks both ends: with a low of 0, a column
    // of -1 turns into a huge number and fails just as one past the right edge does.
    const uint64_t uLimit = static_cast<uint64_t>(sm.directCountU);
    const uint64_t vLimit = static_cast<uint64_t>(sm.directCountV);
    const int64_t low = sm.directLow;
    const std::ptrdiff_t pitch = sm.directPitch;
    const bool modulated = s.modulate != 0xFFFFFFFFu;
    const __m128i k16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(s.modulate)), zero);
    const __m128i k16x2 = _mm_unpacklo_epi64(k16, k16);
    // True when no pixel can fail the alpha test. simpleTest is part of it because alphaMin is
    // also 0 for the tests that have no minimum form.
    const bool anyAlpha = s.simpleTest && s.alphaMin == 0;
    int64_t ca = attrs[kAttrA];
    int64_t cr = attrs[kAttrR];
    int64_t cg = attrs[kAttrG];
    int64_t cb = attrs[kAttrB];
    // Rounds a 16.16 value to the nearest integer and clamps it to 0..255, so 127.5 becomes 128
    // and an interpolated value slightly below zero becomes 0.
    auto channel = [](int64_t a) -> short {
        const int64_t v = (a + 32768) >> 16;
        return static_cast<short>(v < 0 ? 0 : (v > 255 ? 255 : v));
    };
    // Loads two neighbouring texels from each of two rows, so it may be used only after the range
    // check has passed for the upper left texel.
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
    // Checking the two ends covers the pixels between them, as the position is linear. At least
    // two pixels are needed for the check to bound the step as well: with one pixel (count - 1) *
    // du is 0, and a step too large for 32 bits would go unnoticed.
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
        // Every block then lies inside, so the version without checks draws the whole span and its
        // return value can be ignored.
        if (in(u, v) && in(u + (count - 1) * du, v + (count - 1) * dv)) {
            TexBlocksAvx2<Blend, false>(s, dst, count, u, v, du, dv);
            return;
        }
    }
#endif
    for (int i = 0; i < count;) {
#if defined(QV_RASTER_AVX2)
        if (wide) {
            // Tried again at every turn of the loop. A result of 0 means the next block touches
            // the border; the code below then draws one or two pixels and the blocks get another
            // chance, so a span that starts outside speeds up once it is inside.
            const int done = TexBlocksAvx2<Blend, true>(s, dst + i, count - i, u, v, du, dv);
            if (done > 0) {
                i += done;
                u += done * du;
                v += done * dv;
                continue;
            }
        }
#endif
        // Texel centres lie at half positions, hence the 32768; the 128 rounds to 8 fraction bits.
        // A u of 3.0 (196608) gives 640, which is column 2 with fraction 128, halfway between
        // texels 2 and 3. A u of 0 gives -128, which the shift floors to column -1, again with
        // fraction 128.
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
            // Needs a second pixel in the span and both blocks inside; otherwise only the first
            // pixel is drawn below and pairing starts again at the next.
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
                // h0 and h1 each hold the upper and lower row of one pixel. Regrouping them puts
                // both upper rows in one register and both lower rows in the other, so one blend
                // finishes the two pixels, each half with its own fv.
                __m128i src16 =
                    LerpAcross(_mm_unpacklo_epi64(h0, h1), _mm_unpackhi_epi64(h0, h1), fv);
                if (modulated) {
                    // The largest product, 255 * 255 = 65025, still fits an unsigned 16-bit lane.
                    src16 = Div255x8(_mm_mullo_epi16(src16, k16x2));
                }
                // Position and index move on before the tests, so every way out of this block
                // leaves them at the next pixel.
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
                // Lanes 3 and 7 are the alphas of the two pixels. They are read from src16, not
                // from out, because the test applies to the colour before blending.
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
            // A channel that is not modulated is multiplied by 255, which gives the texel back
            // after the division, so one multiplication serves all combinations of modColor and
            // modAlpha.
            diffuse16 = _mm_setr_epi16(s.modColor ? channel(cb) : short{255},
                                       s.modColor ? channel(cg) : short{255},
                                       s.modColor ? channel(cr) : short{255},
                                       s.modAlpha ? channel(ca) : short{255}, 0, 0, 0, 0);
            // The colours step here, ahead of the alpha test, so that a rejected pixel does not
            // hold them back.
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

// Untextured with the interpolated colour as it is (the fog's and the
// dark's strips): the four channels step side by side in 32-bit lanes
// (blue, green, red, alpha: a pixel's byte order), each pixel rounded and
// clamped as ColorFromAttrs does and blended as Write does.
#if defined(__SSE2__)
template <int Blend>
void ColorRunVector(const sSetup &s, uint32_t *dst, int count, __m128i value, __m128i step) {
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi16(255);
    const bool fullMask = s.keep == 0;
    int i = 0;
    // The pair loop stores without masking, so it runs only when all bits may be written. With a
    // partial mask i stays 0 and the loop at the end draws everything.
    if (fullMask) {
        // Two pixels at a time while both pass the alpha test.
        const __m128i step2 = _mm_add_epi32(step, step);
        __m128i next = _mm_add_epi32(value, step);
        for (; i + 1 < count; i += 2) {
            const __m128i r0 = _mm_srai_epi32(_mm_add_epi32(value, half), 16);
            const __m128i r1 = _mm_srai_epi32(_mm_add_epi32(next, half), 16);
            // Packing narrows the lanes with signed saturation, then the limits cut them to
            // 0..255: 300 becomes 255 and -4 becomes 0.
            const __m128i src16 = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(r0, r1), zero), top);
            value = _mm_add_epi32(value, step2);
            next = _mm_add_epi32(next, step2);
            const bool pass0 = s.Pass(static_cast<uint32_t>(_mm_extract_epi16(src16, 3)));
            const bool pass1 = s.Pass(static_cast<uint32_t>(_mm_extract_epi16(src16, 7)));
            if (pass0 && pass1) {
                __m128i *at = reinterpret_cast<__m128i *>(dst + i);
                _mm_storel_epi64(at, BlendLanes<Blend>(src16, _mm_loadl_epi64(at)));
                continue;
            }
            // At most one of the two passed, so it is blended and stored alone and its neighbour
            // is not written.
            for (int k = 0; k < 2; ++k) {
                if (k == 0 ? pass0 : pass1) {
                    const __m128i one = k == 0 ? src16 : _mm_srli_si128(src16, 8);
                    dst[i + k] = static_cast<uint32_t>(_mm_cvtsi128_si32(
                        BlendLanes<Blend>(one, _mm_cvtsi32_si128(static_cast<int>(dst[i + k])))));
                }
            }
        }
    }
    // Continues from i: the odd last pixel after the pairs, or the whole run when the mask is
    // partial.
    for (; i < count; ++i) {
        const __m128i rounded = _mm_srai_epi32(_mm_add_epi32(value, half), 16);
        value = _mm_add_epi32(value, step);
        const __m128i src16 =
            _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(rounded, rounded), zero), top);
        if (!s.Pass(static_cast<uint32_t>(_mm_extract_epi16(src16, 3)))) {
            continue;
        }
        const uint32_t d = dst[i];
        const uint32_t c = static_cast<uint32_t>(
            _mm_cvtsi128_si32(BlendLanes<Blend>(src16, _mm_cvtsi32_si128(static_cast<int>(d)))));
        dst[i] = fullMask ? c : ((c & ~s.keep) | (d & s.keep));
    }
}
#endif

// The same one pixel at a time in plain arithmetic.
void ColorRunPortable(const sSetup &s, uint32_t *dst, int count, const int32_t *value,
                      const int32_t *step) {
    // Held in 64 bits so that stepping cannot overflow, whatever 32-bit values and steps come in.
    int64_t v[4] = {value[0], value[1], value[2], value[3]};
    for (int i = 0; i < count; ++i) {
        uint32_t c = 0;
        // Goes from alpha down to blue because each turn shifts the earlier channels up; alpha,
        // taken first, ends in the top byte.
        for (int k = 3; k >= 0; --k) {
            int64_t channel = (v[k] + 32768) >> 16;
            channel = channel < 0 ? 0 : (channel > 255 ? 255 : channel);
            c = c << 8 | static_cast<uint32_t>(channel);
            v[k] += step[k];
        }
        Write(s, dst + i, c);
    }
}

} // namespace

// count pixels from the channel values (16.16, blue, green, red, alpha) and
// their steps a pixel.
void ColorRun(const sSetup &s, uint32_t *dst, int count, const int32_t *value,
              const int32_t *step) {
#if defined(__SSE2__)
    // The vector run steps in 32-bit lanes, so the values along the run must stay well inside that
    // range; SpanColorOnly checks this before it calls. A generic blend has no vector form and
    // leaves the switch for the portable run.
    if (!g_portable) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(value));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(step));
        switch (s.blend) {
        case kBlendOff:
            return ColorRunVector<kBlendOff>(s, dst, count, v, d);
        case kBlendAlpha:
            return ColorRunVector<kBlendAlpha>(s, dst, count, v, d);
        case kBlendAdd:
            return ColorRunVector<kBlendAdd>(s, dst, count, v, d);
        case kBlendAddAlpha:
            return ColorRunVector<kBlendAddAlpha>(s, dst, count, v, d);
        default:
            break;
        }
    }
#endif
    ColorRunPortable(s, dst, count, value, step);
}

namespace {

// The span of the untextured, colour-only setups; spans whose channel
// values could leave 32 bits go the generic way.
void SpanColorOnly(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                   const int64_t *steps) {
    // In 16.16 this is 8192, far beyond any colour, yet small enough that the rounding term and
    // the doubled step of the pair loop still fit 32 bits.
    constexpr int64_t kLimit = int64_t{1} << 29;
    // Maps the attribute order to the byte order of a pixel, which ColorRun expects.
    const int order[4] = {kAttrB, kAttrG, kAttrR, kAttrA};
    int32_t value[4];
    int32_t step[4];
    for (int i = 0; i < 4; ++i) {
        const int k = order[i];
        const int64_t last = attrs[k] + steps[k] * (count - 1);
        // First and last value bound everything between them. The step is checked by itself
        // because it drops out of last when count is 1. One channel out of range sends the whole
        // span to SpanGeneric, and nothing has been drawn by then.
        if (steps[k] <= -kLimit || steps[k] >= kLimit || attrs[k] <= -kLimit ||
            attrs[k] >= kLimit || last <= -kLimit || last >= kLimit) {
            SpanGeneric(s, dst, count, attrs, steps);
            return;
        }
        value[i] = static_cast<int32_t>(attrs[k]);
        step[i] = static_cast<int32_t>(steps[k]);
    }
    ColorRun(s, dst, count, value, step);
}

// Untextured, one colour: the row blends with a run of that colour.
void SpanConstant(const sSetup &s, uint32_t *dst, int count, const int64_t *attrs,
                  const int64_t *steps) {
    (void)attrs;
    (void)steps;
    // The last case also catches kBlendGeneric, which would be blended wrongly, so PickSpan keeps
    // such setups away from this span.
    const int mode = s.blend == kBlendOff     ? RASTER_ROW_COPY
                     : s.blend == kBlendAlpha ? RASTER_ROW_ALPHA
                     : s.blend == kBlendAdd   ? RASTER_ROW_ADD
                                              : RASTER_ROW_ADDALPHA;
    // One block of the colour is reused for the whole span. A count of 150 is drawn as 64, 64 and
    // 22 pixels, with the alpha limit passed along to each call.
    uint32_t run[64];
    for (uint32_t &c : run) {
        c = s.constantColor;
    }
    for (int done = 0; done < count; done += 64) {
        rasterBlendRow(dst + done, run, std::min(64, count - done), 0, mode, s.alphaMin);
    }
}

// Goes from the most specific form to the most general and returns the first that fits. Each test
// must cover everything its span leaves out, such as the write mask or an alpha test without a
// minimum form.
SpanFn PickSpan(const sSetup &s) {
    if (s.constant && s.keep == 0 && s.simpleTest && s.blend != kBlendGeneric) {
        return SpanConstant;
    }
    if (s.colorOnly && !g_portable && s.simpleTest && s.blend != kBlendGeneric) {
        return SpanColorOnly;
    }
#if defined(__SSE2__)
    const bool vectorTex = !g_portable && s.s0.linear && !s.s0.wrapU && !s.s0.wrapV && s.keep == 0;
    // Comes before the texOnly test because a varying colour excludes texOnly; further down, these
    // setups would go to the stages or generic span.
    if (s.texVarying && vectorTex) {
        // ForBlend turns the run-time blend mode into a compile-time tag, so each mode gets its
        // own instance. A null result means there is none for this mode, and the search goes on.
        const SpanFn f = ForBlend(s.blend, [](auto blend) -> SpanFn {
            return SpanTexOnlyVector<decltype(blend)::value, true>;
        });
        if (f != nullptr) {
            return f;
        }
    }
#endif
    // Everything left that is not a plain texture times a constant. PickStagesSpan may decline
    // with null, and SpanGeneric then takes the draw.
    if (!s.texOnly) {
        const SpanFn stages = PickStagesSpan(s);
        return stages != nullptr ? stages : SpanGeneric;
    }
#if defined(__SSE2__)
    if (vectorTex) {
        const SpanFn f = ForBlend(s.blend, [](auto blend) -> SpanFn {
            return SpanTexOnlyVector<decltype(blend)::value, false>;
        });
        if (f != nullptr) {
            return f;
        }
    }
#endif
    // Reached by texture-only setups that the vector span cannot take: unfiltered or wrapping
    // textures, partial write masks, portable mode, or a blend mode without a vector instance.
    const SpanFn f =
        ForBlend(s.blend, [](auto blend) -> SpanFn { return SpanTexOnly<decltype(blend)::value>; });
    return f != nullptr ? f : SpanTexOnly<kBlendGeneric>;
}

} // namespace

#if defined(QV_RASTER_AVX2)
bool HasAvx2() {
    // The static is initialised once, on the first call, and later calls return the stored answer.
    // The comma keeps the order: the processor data is set up before the feature is queried.
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return has;
}
#endif

// Every attribute of a vertex.
void VertexAttrs(const sSetup &s, const sRasterVertex &v, double *out) {
    // Writes kAttrCount values, so out must have room for that many.
    for (int k = 0; k < kAttrCount; ++k) {
        out[k] = VertexAttr(s, v, k);
    }
}

} // namespace qv_raster
