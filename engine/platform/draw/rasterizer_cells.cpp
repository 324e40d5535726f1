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

#if defined(QV_RASTER_AVX2)

// The widest cell the 256-bit rows take, in pixels.
constexpr int kWideCellMax = 16;

// Pixel pair j of a cell row as one 256-bit register: the channels of
// pixel 2j in the low half, of pixel 2j + 1 in the high half, from the
// upper plane left of the split and the lower plane from it on, rounded
// and shifted down (packing them clamps them as ColorFill does).
__attribute__((target("avx2"))) inline __m256i CellPair(__m256i upper, __m256i lower,
                                                        const __m256i *upperOff,
                                                        const __m256i *lowerOff, __m256i split,
                                                        int j) {
    const __m256i index =
        _mm256_setr_epi32(2 * j, 2 * j, 2 * j, 2 * j, 2 * j + 1, 2 * j + 1, 2 * j + 1, 2 * j + 1);
    const __m256i above = _mm256_cmpgt_epi32(split, index);
    const __m256i value = _mm256_blendv_epi8(_mm256_add_epi32(lower, lowerOff[j]),
                                             _mm256_add_epi32(upper, upperOff[j]), above);
    return _mm256_srai_epi32(value, 16);
}

// Four channels in both halves of a register.
__attribute__((target("avx2"))) inline __m256i BothHalves(const int32_t *p) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
}

// A cell's rows, count pixels wide (up to kWideCellMax), into the block from
// row on, pitch apart: the planes at the cell's first pixel of its first row,
// their steps across and down, and each row's pixels above the diagonal.
__attribute__((target("avx2"))) void
CellRowsAvx2(uint32_t *row, int64_t pitch, int rows, int count, const int *upperCounts,
             const int32_t *upperRow, const int32_t *lowerRow, const int32_t *upperStep,
             const int32_t *lowerStep, const int32_t *upperDown, const int32_t *lowerDown) {
    const __m256i half = _mm256_set1_epi32(32768);
    __m256i upper = _mm256_add_epi32(BothHalves(upperRow), half);
    __m256i lower = _mm256_add_epi32(BothHalves(lowerRow), half);
    const __m256i upperDownV = BothHalves(upperDown);
    const __m256i lowerDownV = BothHalves(lowerDown);
    const int pairs = (count + 1) / 2;
    __m256i upperOff[kWideCellMax / 2];
    __m256i lowerOff[kWideCellMax / 2];
    {
        const __m256i zero = _mm256_setzero_si256();
        const __m128i ua = _mm_loadu_si128(reinterpret_cast<const __m128i *>(upperStep));
        const __m128i la = _mm_loadu_si128(reinterpret_cast<const __m128i *>(lowerStep));
        upperOff[0] = _mm256_inserti128_si256(zero, ua, 1);
        lowerOff[0] = _mm256_inserti128_si256(zero, la, 1);
        const __m256i ua2 = _mm256_broadcastsi128_si256(_mm_add_epi32(ua, ua));
        const __m256i la2 = _mm256_broadcastsi128_si256(_mm_add_epi32(la, la));
        for (int j = 1; j < pairs; ++j) {
            upperOff[j] = _mm256_add_epi32(upperOff[j - 1], ua2);
            lowerOff[j] = _mm256_add_epi32(lowerOff[j - 1], la2);
        }
    }
    // packus leaves pixels 0 2 4 6 in the low half and 1 3 5 7 in the high.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int r = 0; r < rows; ++r, row += pitch) {
        const __m256i split = _mm256_set1_epi32(upperCounts[r]);
        int j = 0;
        for (; 2 * j + 8 <= count; j += 4) {
            const __m256i p01 = CellPair(upper, lower, upperOff, lowerOff, split, j);
            const __m256i p23 = CellPair(upper, lower, upperOff, lowerOff, split, j + 1);
            const __m256i p45 = CellPair(upper, lower, upperOff, lowerOff, split, j + 2);
            const __m256i p67 = CellPair(upper, lower, upperOff, lowerOff, split, j + 3);
            const __m256i bytes =
                _mm256_packus_epi16(_mm256_packs_epi32(p01, p23), _mm256_packs_epi32(p45, p67));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(row + 2 * j),
                                _mm256_permutevar8x32_epi32(bytes, order));
        }
        for (; j < pairs; ++j) {
            const __m256i p = CellPair(upper, lower, upperOff, lowerOff, split, j);
            const __m128i words =
                _mm_packs_epi32(_mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1));
            const __m128i bytes = _mm_packus_epi16(words, words);
            if (2 * j + 1 < count) {
                _mm_storel_epi64(reinterpret_cast<__m128i *>(row + 2 * j), bytes);
            } else {
                row[2 * j] = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
            }
        }
        upper = _mm256_add_epi32(upper, upperDownV);
        lower = _mm256_add_epi32(lower, lowerDownV);
    }
}

#endif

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

// The coloured blocks of the strips drawn lately, kept for the next draw of
// a strip at the same place: a cell whose four corners have the colours they
// had then keeps its pixels (the fog's and the dark's colours mostly hold
// from one frame to the next).
struct sStripBlock {
    int64_t top = 0;
    int64_t bottom = 0;
    int64_t rowFirst = 0;
    int64_t rowEnd = 0;
    int64_t stripFirst = 0;
    int64_t stripEnd = 0;
    std::vector<int64_t> xs;
    std::vector<uint32_t> colors; // the corners' colours the pixels were made of
    std::vector<uint32_t> pixels;
};

constexpr size_t kStripBlocksMax = 256;
constexpr size_t kStripBlockPixelsMax = size_t{1} << 22;

struct sStripBlocks {
    std::vector<sStripBlock> blocks;
    size_t next = 0;   // where the search starts: the strips come in the same order
    size_t victim = 0; // the block a new strip takes when all are in use
    size_t pixels = 0;
};

// The block of a strip, and whether it holds that strip's pixels of the
// last draw (otherwise it is new, or taken from another strip, and every
// cell is coloured).
sStripBlock &StripBlockFor(int64_t top, int64_t bottom, int64_t rowFirst, int64_t rowEnd,
                           int64_t stripFirst, int64_t stripEnd, const int64_t *xs, int columns,
                           size_t pixels, bool *kept) {
    static thread_local sStripBlocks cache;
    auto same = [&](const sStripBlock &b) {
        return b.top == top && b.bottom == bottom && b.rowFirst == rowFirst && b.rowEnd == rowEnd &&
               b.stripFirst == stripFirst && b.stripEnd == stripEnd &&
               b.xs.size() == static_cast<size_t>(columns) &&
               std::equal(b.xs.begin(), b.xs.end(), xs);
    };
    const size_t n = cache.blocks.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (cache.next + k) % n;
        if (same(cache.blocks[i])) {
            cache.next = (i + 1) % n;
            *kept = true;
            return cache.blocks[i];
        }
    }
    *kept = false;
    if (cache.pixels + pixels > kStripBlockPixelsMax) {
        cache.blocks.clear();
        cache.pixels = 0;
        cache.victim = 0;
    }
    sStripBlock *b = nullptr;
    if (cache.blocks.size() < kStripBlocksMax) {
        cache.blocks.emplace_back();
        b = &cache.blocks.back();
    } else {
        b = &cache.blocks[cache.victim];
        cache.victim = (cache.victim + 1) % cache.blocks.size();
        cache.pixels -= b->pixels.size();
    }
    b->top = top;
    b->bottom = bottom;
    b->rowFirst = rowFirst;
    b->rowEnd = rowEnd;
    b->stripFirst = stripFirst;
    b->stripEnd = stripEnd;
    b->xs.assign(xs, xs + columns);
    b->colors.clear();
    b->pixels.assign(pixels, 0);
    cache.pixels += pixels;
    cache.next = 0;
    return *b;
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
        const sRasterVertex &upperV = *v[2 * c];
        const sRasterVertex &lowerV = *v[2 * c + 1];
        int64_t x = 0;
        if (!HalfPixels(upperV.x, &x) || (c > 0 && x <= xs[c - 1])) {
            return false;
        }
        // Coordinates equal to the first column's snap alike; others are
        // snapped and compared.
        if (lowerV.x != upperV.x || upperV.y != v[0]->y || lowerV.y != v[1]->y) {
            int64_t check = 0;
            int64_t y0 = 0;
            int64_t y1 = 0;
            if (!HalfPixels(lowerV.x, &check) || check != x || !HalfPixels(upperV.y, &y0) ||
                !HalfPixels(lowerV.y, &y1) || y0 != top || y1 != bottom) {
                return false;
            }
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
    // the target with the row blender at the end; the block is kept for the
    // strip's next draw. The portable code and masked writes take the
    // colours span by span.
    const int64_t blockWidth = stripEnd - stripFirst;
    const int64_t blockRows = rowEnd - rowFirst;
    const bool block = !g_portable && s.keep == 0 && blockWidth * blockRows <= kCellBlockPixels;
    bool kept = false;
    sStripBlock *stripBlock =
        block ? &StripBlockFor(top, bottom, rowFirst, rowEnd, stripFirst, stripEnd, xs, columns,
                               static_cast<size_t>(blockWidth * blockRows), &kept)
              : nullptr;
    uint32_t *const blockPixels = stripBlock ? stripBlock->pixels.data() : nullptr;
    // A cell keeps its pixels when its corners have the colours they had.
    auto keeps = [&](int c) {
        const uint32_t *was = stripBlock->colors.data() + 2 * c;
        return v[2 * c]->diffuse == was[0] && v[2 * c + 1]->diffuse == was[1] &&
               v[2 * c + 2]->diffuse == was[2] && v[2 * c + 3]->diffuse == was[3];
    };
    // Where each row meets the diagonal, in half pixels from a cell's left
    // side, for the width of the last cell that asked (the cells of a strip
    // are mostly alike).
    constexpr int kRowTable = 64;
    int64_t diagonal[kRowTable];
    int64_t diagonalWidth = -1;
    float perWidth = 1.0f;
    const float perHeight = 1.0f / static_cast<float>(h);
    const bool tabled = blockRows <= kRowTable;
#if defined(QV_RASTER_AVX2)
    const bool wide = block && HasAvx2();
    // Each row's pixels above the diagonal, for the last whole cell's width
    // and start.
    int upperCounts[kRowTable];
    int64_t countsWidth = -1;
    int countsParity = -1;
#endif
    for (int c = 0; c + 1 < columns; ++c) {
        const int64_t x0 = xs[c];
        const int64_t x1 = xs[c + 1];
        const int64_t colFirst = std::max<int64_t>(CeilHalf(x0), st.clipX0);
        const int64_t colEnd = std::min<int64_t>(CeilHalf(x1), st.clipX1);
        if (colFirst >= colEnd || (kept && keeps(c))) {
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
#if defined(QV_RASTER_AVX2)
        if (wide && tabled && colEnd - colFirst <= kWideCellMax) {
            // A whole cell's counts depend only on its width and on whether it
            // starts on a pixel centre or between two (x0 = 2 q + p gives
            // ceil((x0 + d) / 2) = q + ceil((p + d) / 2)).
            const bool whole = colFirst == CeilHalf(x0) && colEnd == CeilHalf(x1);
            const int parity = static_cast<int>(x0 & 1);
            if (!whole || w != countsWidth || parity != countsParity) {
                for (int64_t py = rowFirst; py < rowEnd; ++py) {
                    const int64_t split = std::clamp<int64_t>(
                        CeilHalf(x0 + diagonal[py - rowFirst]), colFirst, colEnd);
                    upperCounts[py - rowFirst] = static_cast<int>(split - colFirst);
                }
                countsWidth = whole ? w : -1;
                countsParity = parity;
            }
            CellRowsAvx2(blockPixels + colFirst - stripFirst, blockWidth,
                         static_cast<int>(blockRows), static_cast<int>(colEnd - colFirst),
                         upperCounts, upperRow, lowerRow, upperStep, lowerStep, upperDown,
                         lowerDown);
            continue;
        }
#endif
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
            uint32_t *row = blockPixels - stripFirst;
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
                uint32_t *row = blockPixels + (py - rowFirst) * blockWidth - stripFirst;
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
        stripBlock->colors.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            stripBlock->colors[static_cast<size_t>(i)] = v[i]->diffuse;
        }
        const int mode = s.blend == kBlendOff     ? RASTER_ROW_COPY
                         : s.blend == kBlendAlpha ? RASTER_ROW_ALPHA
                         : s.blend == kBlendAdd   ? RASTER_ROW_ADD
                                                  : RASTER_ROW_ADDALPHA;
        rasterBlendRows(st.target + rowFirst * st.pitch + stripFirst, st.pitch, blockPixels,
                        static_cast<int>(blockWidth), static_cast<int>(blockWidth),
                        static_cast<int>(blockRows), 0, mode, s.alphaMin);
    }
    return true;
}
