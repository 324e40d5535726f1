#include "engine/platform/draw/rasterizer_internal.h"

// The rows at texel scale: a run of source pixels blended into the target
// (copied, alpha, added, added by alpha), portable and in vector lanes.

using namespace qv_raster;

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
        if (failBits == 0xFFFF ||
            ((Mode == RASTER_ROW_ALPHA || Mode == RASTER_ROW_ADDALPHA) &&
             _mm_movemask_epi8(_mm_or_si128(fail, _mm_cmpeq_epi32(alpha, _mm_setzero_si128()))) ==
                 0xFFFF)) {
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
    // The alpha bytes: groups with none set (blending by 0 keeps the target)
    // or all set (an opaque group is copied, when 255 passes the test) are
    // told by one test each.
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const bool opaquePasses = alphaMin <= 255;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i)), orBits);
        __m256i *dp = reinterpret_cast<__m256i *>(dst + i);
        if constexpr (Mode == RASTER_ROW_ALPHA || Mode == RASTER_ROW_ADDALPHA) {
            if (_mm256_testz_si256(s, alphaBits)) {
                continue;
            }
        }
        if (Mode == RASTER_ROW_ALPHA && opaquePasses && _mm256_testc_si256(s, alphaBits)) {
            _mm256_storeu_si256(dp, s);
            continue;
        }
        const __m256i alpha = _mm256_srli_epi32(s, 24);
        const __m256i fail = _mm256_cmpgt_epi32(minAlpha, alpha);
        const int failBits = _mm256_movemask_epi8(fail);
        // Pixels that fail the test, or blend by an alpha of 0 and so keep
        // the target as it is, are not written.
        if (failBits == -1 ||
            ((Mode == RASTER_ROW_ALPHA || Mode == RASTER_ROW_ADDALPHA) &&
             _mm256_movemask_epi8(_mm256_or_si256(fail, _mm256_cmpeq_epi32(alpha, zero))) == -1)) {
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
