#include <algorithm>
#include <vector>

#include "engine/platform/draw/rasterizer_internal.h"

// Strips of axis-aligned cells, as the fog and the dark draw them: the
// colours of a whole strip are worked out row by row across its cells and
// blended into the target with the row blender.

namespace qv_raster {

namespace {

// count pixel colours from the channel values (16.16, blue, green, red,
// alpha) and their steps a pixel, written as they are (rounded and clamped
// as ColorFromAttrs does).
#if defined(__SSE2__)
inline void ColorFillLanes(uint32_t *out, int count, __m128i v, __m128i d) {
    int i = 0;
    const __m128i d2 = _mm_add_epi32(d, d);
    const __m128i half = _mm_set1_epi32(32768);
    __m128i next = _mm_add_epi32(v, d);
    for (; i + 1 < count; i += 2) {
        const __m128i r0 = _mm_srai_epi32(_mm_add_epi32(v, half), 16);
        const __m128i r1 = _mm_srai_epi32(_mm_add_epi32(next, half), 16);
        v = _mm_add_epi32(v, d2);
        next = _mm_add_epi32(next, d2);
        const __m128i words = _mm_packs_epi32(r0, r1);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(words, words));
    }
    if (i < count) {
        const __m128i r0 = _mm_srai_epi32(_mm_add_epi32(v, half), 16);
        const __m128i words = _mm_packs_epi32(r0, r0);
        out[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}
#endif

inline void ColorFill(uint32_t *out, int count, const int32_t *value, const int32_t *step) {
#if defined(__SSE2__)
    ColorFillLanes(out, count, _mm_loadu_si128(reinterpret_cast<const __m128i *>(value)),
                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(step)));
#else
    int64_t channel[4] = {value[0], value[1], value[2], value[3]};
    for (int i = 0; i < count; ++i) {
        uint32_t c = 0;
        for (int k = 3; k >= 0; --k) {
            int64_t x = (channel[k] + 32768) >> 16;
            x = x < 0 ? 0 : (x > 255 ? 255 : x);
            c = c << 8 | static_cast<uint32_t>(x);
            channel[k] += step[k];
        }
        out[i] = c;
    }
#endif
}

// A vertex coordinate in whole half pixels once snapped to the 256th of a
// pixel as the triangles snap it (a transformed corner may lie a rounding
// step off its half pixel).
bool HalfPixels(float v, int64_t *out) {
    int64_t sub = 0;
    if (!Snap(v, &sub) || sub % (kSub / 2) != 0) {
        return false;
    }
    *out = sub / (kSub / 2);
    return true;
}

// a / b rounded up, for b > 0.
int64_t CeilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// The first pixel whose centre is at or after a position in half pixels.
int64_t CeilHalf(int64_t halves) {
    return CeilDiv(halves, 2);
}

// The planes of a cell's two triangles: its corner channels (16.16, blue,
// green, red, alpha) and their gradients per half pixel, rounded to the
// nearest step.
struct sCellPlanes {
    int32_t upperBase[4];
    int32_t upperX[4];
    int32_t upperY[4];
    int32_t lowerBase[4];
    int32_t lowerX[4];
    int32_t lowerY[4];

    sCellPlanes(uint32_t tl, uint32_t bl, uint32_t tr, uint32_t br, float perWidth,
                float perHeight) {
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        auto channels = [&zero](uint32_t c) {
            const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(c));
            return _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero);
        };
        const __m128 cTl = _mm_cvtepi32_ps(channels(tl));
        const __m128 cBl = _mm_cvtepi32_ps(channels(bl));
        const __m128 cTr = _mm_cvtepi32_ps(channels(tr));
        const __m128 cBr = _mm_cvtepi32_ps(channels(br));
        const __m128 across = _mm_set1_ps(65536.0f * perWidth);
        const __m128 down = _mm_set1_ps(65536.0f * perHeight);
        auto store = [](int32_t *out, __m128 value) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_cvtps_epi32(value));
        };
        const __m128 unit = _mm_set1_ps(65536.0f);
        store(upperBase, _mm_mul_ps(cTl, unit));
        store(lowerBase, _mm_mul_ps(cBr, unit));
        store(upperX, _mm_mul_ps(_mm_sub_ps(cTr, cTl), across));
        store(upperY, _mm_mul_ps(_mm_sub_ps(cBl, cTl), down));
        store(lowerX, _mm_mul_ps(_mm_sub_ps(cBr, cBl), across));
        store(lowerY, _mm_mul_ps(_mm_sub_ps(cBr, cTr), down));
#else
        for (int k = 0; k < 4; ++k) {
            auto at = [k](uint32_t c) { return static_cast<float>(Chan(c, 8 * k)); };
            auto step = [](float d, float per) {
                return static_cast<int32_t>(std::lrint(d * 65536.0f * per));
            };
            upperBase[k] = static_cast<int32_t>(Chan(tl, 8 * k)) << 16;
            lowerBase[k] = static_cast<int32_t>(Chan(br, 8 * k)) << 16;
            upperX[k] = step(at(tr) - at(tl), perWidth);
            upperY[k] = step(at(bl) - at(tl), perHeight);
            lowerX[k] = step(at(br) - at(bl), perWidth);
            lowerY[k] = step(at(br) - at(tr), perHeight);
        }
#endif
    }
};

} // namespace

} // namespace qv_raster

using namespace qv_raster;

bool rasterCellStrip(const sRasterState &st, const sRasterVertex *const *v, int count,
                     sRasterCounters *counters) {
    constexpr int kMaxColumns = kCellStripMaxVertices / 2;
    if (count < 4 || (count & 1) != 0 || count > kCellStripMaxVertices || st.flat || st.cull != 1) {
        return false;
    }
    bool specularZero = true;
    for (int i = 0; i < count; ++i) {
        specularZero = specularZero && (v[i]->specular & 0x00FFFFFFu) == 0;
    }
    sSetup s;
    Prepare(st, true, v[0]->diffuse, v[0]->specular, specularZero, &s);
    if (!s.colorOnly || !s.simpleTest || s.blend == kBlendGeneric) {
        return false;
    }
    // Positions in half pixels: pixel centre px lies at 2 px.
    int64_t top = 0;
    int64_t bottom = 0;
    if (!HalfPixels(v[0]->y, &top) || !HalfPixels(v[1]->y, &bottom) || bottom <= top) {
        return false;
    }
    int64_t xs[kMaxColumns];
    const int columns = count / 2;
    for (int c = 0; c < columns; ++c) {
        int64_t x = 0;
        int64_t check = 0;
        int64_t y0 = 0;
        int64_t y1 = 0;
        if (!HalfPixels(v[2 * c]->x, &x) || !HalfPixels(v[2 * c + 1]->x, &check) || check != x ||
            !HalfPixels(v[2 * c]->y, &y0) || !HalfPixels(v[2 * c + 1]->y, &y1) || y0 != top ||
            y1 != bottom || (c > 0 && x <= xs[c - 1])) {
            return false;
        }
        xs[c] = x;
    }
    if (counters) {
        counters->triangles += static_cast<uint64_t>(count - 2);
        ++counters->cellStrips;
    }
    // A pixel belongs to a shape when its centre is inside, or on a left or
    // top edge: the rows with top <= 2 py < bottom, the columns likewise.
    const int64_t h = bottom - top;
    const int64_t rowFirst = std::max<int64_t>(CeilHalf(top), st.clipY0);
    const int64_t rowEnd = std::min<int64_t>(CeilHalf(bottom), st.clipY1);
    const int64_t stripFirst = std::max<int64_t>(CeilHalf(xs[0]), st.clipX0);
    const int64_t stripEnd = std::min<int64_t>(CeilHalf(xs[columns - 1]), st.clipX1);
    if (rowFirst >= rowEnd || stripFirst >= stripEnd) {
        return true;
    }
    // The colours go into a block of the strip's rows first, blended into
    // the target with the row blender at the end; the portable code and
    // masked writes take them span by span.
    const int64_t blockWidth = stripEnd - stripFirst;
    const int64_t blockRows = rowEnd - rowFirst;
    const bool block = !g_portable && s.keep == 0 && blockWidth * blockRows <= kCellBlockPixels;
    static thread_local std::vector<uint32_t> blockPixels;
    if (block && blockPixels.size() < static_cast<size_t>(blockWidth * blockRows)) {
        blockPixels.resize(static_cast<size_t>(kCellBlockPixels));
    }
    // Where each row meets the diagonal, in half pixels from a cell's left
    // side, for the width of the last cell that asked (the cells of a strip
    // are mostly alike).
    constexpr int kRowTable = 64;
    int64_t diagonal[kRowTable];
    int64_t diagonalWidth = -1;
    float perWidth = 1.0f;
    const float perHeight = 1.0f / static_cast<float>(h);
    const bool tabled = blockRows <= kRowTable;
    for (int c = 0; c + 1 < columns; ++c) {
        const int64_t x0 = xs[c];
        const int64_t x1 = xs[c + 1];
        const int64_t colFirst = std::max<int64_t>(CeilHalf(x0), st.clipX0);
        const int64_t colEnd = std::min<int64_t>(CeilHalf(x1), st.clipX1);
        if (colFirst >= colEnd) {
            continue;
        }
        const int64_t w = x1 - x0;
        if (w != diagonalWidth) {
            if (tabled) {
                for (int64_t py = rowFirst; py < rowEnd; ++py) {
                    diagonal[py - rowFirst] = CeilDiv(w * (h - (2 * py - top)), h);
                }
            }
            perWidth = 1.0f / static_cast<float>(w);
            diagonalWidth = w;
        }
        // Corners top left, bottom left, top right, bottom right: the strip's
        // triangles (tl, bl, tr) above the diagonal and (tr, bl, br) on and
        // below it (the diagonal is the lower one's left edge), each with its
        // own plane: the channels (16.16) and their gradients per half pixel
        // across and down, and both planes at the cell's first column on the
        // first row, stepped down a row at a time.
        const sCellPlanes planes(v[2 * c]->diffuse, v[2 * c + 1]->diffuse, v[2 * c + 2]->diffuse,
                                 v[2 * c + 3]->diffuse, perWidth, perHeight);
        int32_t upperRow[4];
        int32_t lowerRow[4];
        int32_t upperStep[4];
        int32_t lowerStep[4];
        int32_t upperDown[4];
        int32_t lowerDown[4];
        for (int k = 0; k < 4; ++k) {
            upperRow[k] = static_cast<int32_t>(planes.upperBase[k] +
                                               int64_t{planes.upperX[k]} * (2 * colFirst - x0) +
                                               int64_t{planes.upperY[k]} * (2 * rowFirst - top));
            lowerRow[k] = static_cast<int32_t>(planes.lowerBase[k] +
                                               int64_t{planes.lowerX[k]} * (2 * colFirst - x1) +
                                               int64_t{planes.lowerY[k]} * (2 * rowFirst - bottom));
            upperStep[k] = 2 * planes.upperX[k];
            lowerStep[k] = 2 * planes.lowerX[k];
            upperDown[k] = 2 * planes.upperY[k];
            lowerDown[k] = 2 * planes.lowerY[k];
        }
#if defined(__SSE2__)
        // The block's rows with the channels in registers: the lower plane
        // at the split from a table of its steps, 0 .. the cell's width.
        constexpr int kStepTable = 64;
        if (block && tabled && colEnd - colFirst < kStepTable) {
            auto load = [](const int32_t *p) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            };
            __m128i upper = load(upperRow);
            __m128i lower = load(lowerRow);
            const __m128i upperAcross = load(upperStep);
            const __m128i lowerAcross = load(lowerStep);
            const __m128i upperDownV = load(upperDown);
            const __m128i lowerDownV = load(lowerDown);
            __m128i lowerAt[kStepTable];
            lowerAt[0] = _mm_setzero_si128();
            for (int64_t k = 1; k <= colEnd - colFirst; ++k) {
                lowerAt[k] = _mm_add_epi32(lowerAt[k - 1], lowerAcross);
            }
            uint32_t *row = blockPixels.data() - stripFirst;
            for (int64_t py = rowFirst; py < rowEnd; ++py, row += blockWidth) {
                const int64_t need = x0 + diagonal[py - rowFirst];
                const int64_t split = std::clamp<int64_t>(CeilHalf(need), colFirst, colEnd);
                const int upperCount = static_cast<int>(split - colFirst);
                ColorFillLanes(row + colFirst, upperCount, upper, upperAcross);
                ColorFillLanes(row + split, static_cast<int>(colEnd - split),
                               _mm_add_epi32(lower, lowerAt[upperCount]), lowerAcross);
                upper = _mm_add_epi32(upper, upperDownV);
                lower = _mm_add_epi32(lower, lowerDownV);
            }
            continue;
        }
#endif
        for (int64_t py = rowFirst; py < rowEnd; ++py) {
            // The first pixel on or below the diagonal:
            // (2 px - x0) h >= w (h - (2 py - top)).
            const int64_t dy = 2 * py - top;
            const int64_t need = x0 + (tabled ? diagonal[py - rowFirst] : CeilDiv(w * (h - dy), h));
            const int64_t split = std::clamp<int64_t>(CeilHalf(need), colFirst, colEnd);
            const int upperCount = static_cast<int>(split - colFirst);
            const int lowerCount = static_cast<int>(colEnd - split);
            int32_t lower[4];
            for (int k = 0; k < 4; ++k) {
                lower[k] = lowerRow[k] + lowerStep[k] * upperCount;
            }
            if (block) {
                uint32_t *row = blockPixels.data() + (py - rowFirst) * blockWidth - stripFirst;
                ColorFill(row + colFirst, upperCount, upperRow, upperStep);
                ColorFill(row + split, lowerCount, lower, lowerStep);
            } else {
                uint32_t *row = st.target + py * st.pitch;
                if (upperCount > 0) {
                    ColorRun(s, row + colFirst, upperCount, upperRow, upperStep);
                }
                if (lowerCount > 0) {
                    ColorRun(s, row + split, lowerCount, lower, lowerStep);
                }
            }
            for (int k = 0; k < 4; ++k) {
                upperRow[k] += upperDown[k];
                lowerRow[k] += lowerDown[k];
            }
        }
    }
    if (block) {
        const int mode = s.blend == kBlendOff     ? RASTER_ROW_COPY
                         : s.blend == kBlendAlpha ? RASTER_ROW_ALPHA
                         : s.blend == kBlendAdd   ? RASTER_ROW_ADD
                                                  : RASTER_ROW_ADDALPHA;
        rasterBlendRows(st.target + rowFirst * st.pitch + stripFirst, st.pitch, blockPixels.data(),
                        static_cast<int>(blockWidth), static_cast<int>(blockWidth),
                        static_cast<int>(blockRows), 0, mode, s.alphaMin);
    }
    return true;
}
