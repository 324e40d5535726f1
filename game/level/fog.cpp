/*
 * Draws the fog over a level as a grid of coloured vertices whose colour comes from animated noise
 * and whose alpha says how closed each spot is. FogInit fills the shared noise tables and creates
 * the single fog; loading a map then sets the alphas and counts the totems. Events open ellipses
 * at once or queue timed ones that Tick grows, while Animate advances the noise, recolours the
 * texels without touching their alpha, and fades everything out once the totems burn. Draw
 * requests the next noise pass, so a fog that is not drawn costs no noise. A dark fog keeps its
 * lasting alpha in a second layer, which Tick copies over the drawn one before it applies the
 * timed openings.
 */
#include "game/level/fog.h"

#include <algorithm>
#include <cmath>

// The noise and the colour pass work on several vertices at once; the wider
// form is chosen at run time where the processor has it.
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__)) &&                             \
    (defined(__GNUC__) || defined(__clang__))
#define WS_FOG_SIMD 1
#include <immintrin.h>
#endif

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"

namespace Map {

namespace {

// The lattice repeats after this many points along x, y and time, which is why every index goes
// through Mod64.
constexpr int kLattice = 64;
// Octave k has cells 2^k grid steps wide and the weight 2^k, so the weights add up to 1 + 2 + 4 +
// 8 + 16 = 31.
constexpr int kOctaves = 5;

// One axis entry of an octave: the blend weights and the two lattice indices.
struct sOctaveEntry {
    // The weight f belongs to index n and g to index n1, the point before it. Swapping them would
    // make the noise jump at every lattice point.
    float f = 0.0f;
    float g = 1.0f;
    int n = 0;
    int n1 = 0;
};

// Built by Init and shared by every fog.
struct sFogTables {
    bool built = false;
    uint32_t generation = 0;    // counts the builds
    std::vector<float> lattice; // [t][y][x]
    // Indexed by octave, then by grid column or row; the entries do not depend on time, so one
    // fill in Init serves every frame.
    sOctaveEntry columns[kOctaves][kFogColumns];
    sOctaveEntry rows[kOctaves][kFogRows];
    // The column entries again, one array per field, for the wide code.
    alignas(32) float columnF[kOctaves][kFogColumns];
    alignas(32) float columnG[kOctaves][kFogColumns];
    alignas(32) int32_t columnN[kOctaves][kFogColumns];
    alignas(32) int32_t columnN1[kOctaves][kFogColumns];
    // The lattice rows some grid row of the octave reads.
    bool rowUsed[kOctaves][kLattice];
    std::vector<float> positions; // kFogRows x kFogRowTexels x (x, y)
};

// A lattice plane blended across the columns of an octave: row y, column c
// for each lattice row y that a grid row of the octave reads.
using FogBlends = float[kLattice][kFogColumns];

// Work space of the noise pass. The column blends change only when an
// octave moves on to the next lattice plane, so each octave keeps the last
// two it made, with the plane they were made from (-1: none yet).
struct sFogScratch {
    // Indexed by octave, slot, lattice row and grid column. Rows that rowUsed leaves out are not
    // written and must not be read.
    alignas(32) FogBlends blends[kOctaves][2];
    // Starts as zeros, not as -1, but generation starts at 0 while the first Init makes the
    // tables' count 1. The mismatch makes the first UpdateNoise mark the slots empty.
    int slotPlane[kOctaves][2] = {};
    uint32_t generation = 0; // of the tables the slots were made from
    bool narrow = false;     // the code the slots were made by
    // One 0x00RRGGBB colour per vertex with the alpha byte clear, so that the store pass can OR
    // the alpha in.
    alignas(32) uint32_t colors[kFogRows * kFogColumns];
};

// One work space serves every fog: the blends depend only on the shared tables and the lattice
// plane, and the colours are written anew in each pass. Two noise passes must therefore not run at
// the same time.
sFogScratch &Scratch() {
    static sFogScratch scratch;
    return scratch;
}

// Set by SetFogNoiseNarrow; when true, the AVX2 code is passed over even where the processor has
// it.
bool g_narrowNoise = false;

sFogTables &Tables() {
    static sFogTables tables;
    return tables;
}

// The second step is for negative n, where C++ gives a negative remainder: -1 % 64 is -1, and
// adding 64 makes it 63.
int Mod64(int n) {
    return ((n % kLattice) + kLattice) % kLattice;
}

// Places grid index i on the lattice of octave k. For i = 5 and k = 2, u is 1.25, so f = 0.25, g =
// 0.75, n = 1 and n1 = 0. At a whole u the weight lies entirely on n1, and it moves to n as u
// nears the next whole number, where that point becomes the new n1; so the blend has no jump.
sOctaveEntry OctaveEntry(int i, int k) {
    const float u = float(i) / float(1 << k);
    const float n = std::floor(u);
    sOctaveEntry e;
    e.f = u - n;
    e.g = 1.0f - e.f;
    e.n = Mod64(int(n));
    e.n1 = Mod64(int(n) - 1);
    return e;
}

// Owned here: FogInit creates it, ReleaseFog deletes it, and it is null before and after.
cFog *g_fog = nullptr;

// The callback that FogInit hands to SetRevealFog. The opening is not lasting, so in a dark fog it
// goes to the drawn layer only and the next Tick overwrites it from the base.
void RevealAroundWorker(sPoint centre, int radius) {
    if (g_fog != nullptr) {
        g_fog->RevealEllipse(centre.x, centre.y, radius, radius, false);
    }
}

// Replaces only the top byte. The alpha is cut to its low eight bits, not clamped, so callers must
// pass 0..255.
uint32_t WithAlpha(uint32_t texel, int alpha) {
    return (texel & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24);
}

} // namespace

int FogGridWidth(int screenWidth) {
    // Adds two cells to those that fit the screen and rounds up to a multiple of 4: 25 whole cells
    // give (25 + 5) / 4 * 4 = 28.
    const int w = (screenWidth / kFogCellSize + 2 + 3) / 4 * 4;
    return std::clamp(w, 1, kFogColumns);
}

int FogGridHeight(int screenHeight) {
    return std::clamp(screenHeight / kFogCellSize + 2, 1, kFogRows);
}

// Lays out two vertices per column, the even one on the row's upper edge and the odd one a cell
// below, so that each row of texels forms one zigzag strip. The order must match the texel order
// of the colour layers, since DrawFogStrips pairs them by index.
void FillFogVertexPositions(std::vector<float> &positions) {
    positions.resize(size_t(kFogLayerTexels) * 2);
    for (int r = 0; r < kFogRows; ++r) {
        for (int c = 0; c < kFogColumns; ++c) {
            float *p = &positions[(size_t(r) * kFogRowTexels + size_t(2 * c)) * 2];
            p[0] = float(kFogCellSize * c);
            p[1] = float(kFogCellSize * r);
            p[2] = float(kFogCellSize * c);
            p[3] = float(kFogCellSize * r + kFogCellSize);
        }
    }
}

void DrawFogStrips(const std::vector<float> &positions, const std::vector<uint32_t> &colors) {
    // The records below point straight into both arrays, so a layer that is too short draws
    // nothing rather than being read past its end.
    if (positions.size() < size_t(kFogLayerTexels) * 2 || colors.size() < size_t(kFogLayerTexels)) {
        return;
    }
    for (int r = 0; r < kFogRows; ++r) {
        sPolygonDrawRecord record;
        record.state = kFogDrawState;
        record.vertexCount = kFogRowTexels;
        record.xy = &positions[size_t(r) * kFogRowTexels * 2];
        record.colors = &colors[size_t(r) * kFogRowTexels];
        grDrawPolygon(record);
    }
}

// Integer conversion with h, s and l in 0..255. v is the largest channel and m the smallest; the
// sextant of the hue decides which channel gets which, and the remaining one slides between them.
// For h = 100, s = 255, l = 128: v = 255, m = 1, sextant 2, frac 88, q = 87, which gives red 1,
// green 255, blue 88. With s = 0, v and m both equal l and the result is grey.
void HslToRgb(int h, int s, int l, uint8_t *red, uint8_t *green, uint8_t *blue) {
    const int v = l < 128 ? (l * (256 + s)) >> 8 : (((256 - l) * s) + 256 * l) >> 8;
    int r = 0;
    int g = 0;
    int b = 0;
    // When v is 0 the three channels keep their zeros, which is black.
    if (v > 0) {
        const int m = 2 * l - v;
        // A hue of 255 gives 1530 >> 8 = 5, so hues within 0..255 stay in sextants 0 to 5 and do
        // not reach the default case.
        const int sextant = (6 * h) >> 8;
        const int frac = 6 * h - 256 * sextant;
        const int q = ((v - m) * frac) >> 8;
        const int up = m + q;
        const int down = v - q;
        switch (sextant) {
        case 0:
            r = v, g = up, b = m;
            break;
        case 1:
            r = down, g = v, b = m;
            break;
        case 2:
            r = m, g = v, b = up;
            break;
        case 3:
            r = m, g = down, b = v;
            break;
        case 4:
            r = up, g = m, b = v;
            break;
        case 5:
            r = v, g = m, b = down;
            break;
        default:
            r = g = b = l;
            break;
        }
    }
    *red = uint8_t(std::clamp(r, 0, 255));
    *green = uint8_t(std::clamp(g, 0, 255));
    *blue = uint8_t(std::clamp(b, 0, 255));
}

namespace {

// The two time planes of octave k at a noise time and their weights.
struct sOctaveTime {
    // Both the octave's weight and the divisor of its time, so the broad octaves weigh more and
    // also change more slowly.
    float a = 1.0f;
    float f = 0.0f;
    float g = 1.0f;
    int plane0 = 0;
    int plane1 = 0;
    const float *t0 = nullptr;
    const float *t1 = nullptr;
};

// The time axis is blended like the grid axes: f weighs plane0 and g the plane before it. For k =
// 2 and time 9, s is 2.25, so plane0 = 2 with weight 0.25 and plane1 = 1 with weight 0.75.
sOctaveTime OctaveTime(const sFogTables &t, int k, float time) {
    sOctaveTime o;
    o.a = float(1 << k);
    const float s = time / o.a;
    const float n = std::floor(s);
    o.f = s - n;
    o.g = 1.0f - o.f;
    o.plane0 = Mod64(int(n));
    o.plane1 = Mod64(int(n) - 1);
    o.t0 = &t.lattice[size_t(o.plane0) * kLattice * kLattice];
    o.t1 = &t.lattice[size_t(o.plane1) * kLattice * kLattice];
    return o;
}

// The octave sums one vertex at a time.
[[maybe_unused]] void NoiseSumsPlain(const sFogTables &t, float time, float *sums) {
    // Adds to sums, so the caller must zero them first. The octaves run from the broadest down, as
    // in UpdateNoise; float addition rounds, so another order could change the last bits.
    for (int k = kOctaves - 1; k >= 0; --k) {
        const sOctaveTime o = OctaveTime(t, k, time);
        for (int r = 0; r < kFogRows; ++r) {
            const sOctaveEntry &re = t.rows[k][r];
            for (int c = 0; c < kFogColumns; ++c) {
                const sOctaveEntry &ce = t.columns[k][c];
                // Blends the four lattice points around the vertex within one time plane: first
                // along the columns, then along the rows.
                auto plane = [&](const float *p) {
                    const float *y0 = p + re.n * kLattice;
                    const float *y1 = p + re.n1 * kLattice;
                    const float top = y0[ce.n] * ce.f + y0[ce.n1] * ce.g;
                    const float bottom = y1[ce.n] * ce.f + y1[ce.n1] * ce.g;
                    return top * re.f + bottom * re.g;
                };
                sums[r * kFogColumns + c] += o.a * (plane(o.t0) * o.f + plane(o.t1) * o.g);
            }
        }
    }
}

// The three channels of a vertex from its noise value, clamped to 0..255.
struct sNoiseRanges {
    int hueMin, hueRange;
    int saturationMin, saturationRange;
    int lightnessMin, lightnessRange;
};

// A sum of 14.5 gives v = 0.5; with a lightness minimum of 125 and a range of 130 that makes 125 +
// 65 = 190.
uint32_t NoiseColor(const sNoiseRanges &q, float sum) {
    const float v = sum / 29.0f;
    // The octave sum can pass 29: a channel then saturates at 255.
    const int h = std::clamp(q.hueMin + int(std::lround(v * float(q.hueRange))), 0, 255);
    const int sat =
        std::clamp(q.saturationMin + int(std::lround(v * float(q.saturationRange))), 0, 255);
    const int l =
        std::clamp(q.lightnessMin + int(std::lround(v * float(q.lightnessRange))), 0, 255);
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    HslToRgb(h, sat, l, &red, &green, &blue);
    return uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
}

// Even texel 2i takes the colour of vertex i; odd texel 2i + 1 (the vertex
// below) copies the even texel of the next row, alpha included.
[[maybe_unused]] void StoreColorsPlain(const uint32_t *colors, uint32_t *texels) {
    for (int i = 0; i < kFogRows * kFogColumns; ++i) {
        texels[2 * i] = (texels[2 * i] & 0xFF000000u) | colors[i];
    }
    // Runs after the even texels are finished, so the copies carry the new colours. The last row
    // has no row below it, and its odd texels stay as they are.
    for (int i = 0; i < (kFogRows - 1) * kFogColumns; ++i) {
        texels[2 * i + 1] = texels[2 * i + kFogRowTexels];
    }
}

#if defined(WS_FOG_SIMD)

bool HasAvx2() {
    static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return has;
}

// The column blends of lattice plane `plane` for octave k: the same
// products and sum as the plain code, column by column.
void ColumnBlends(const sFogTables &t, int k, const float *plane, FogBlends &out) {
    const int32_t *n = t.columnN[k];
    const int32_t *n1 = t.columnN1[k];
    const float *f = t.columnF[k];
    const float *g = t.columnG[k];
    for (int y = 0; y < kLattice; ++y) {
        // No grid row of this octave reads this lattice row, so its blend is skipped and out keeps
        // whatever it held there.
        if (!t.rowUsed[k][y]) {
            continue;
        }
        const float *row = plane + y * kLattice;
        for (int c = 0; c < kFogColumns; ++c) {
            out[y][c] = row[n[c]] * f[c] + row[n1[c]] * g[c];
        }
    }
}

// Works on eight columns at a time. The aligned loads and stores need the 32-byte aligned tables
// and blend rows, and a column count that is a multiple of 8.
__attribute__((target("avx2"))) void ColumnBlendsAvx2(const sFogTables &t, int k,
                                                      const float *plane, FogBlends &out) {
    for (int y = 0; y < kLattice; ++y) {
        if (!t.rowUsed[k][y]) {
            continue;
        }
        const float *row = plane + y * kLattice;
        for (int c = 0; c < kFogColumns; c += 8) {
            // The gather takes these as float indices into the lattice row; its scale of 4 is the
            // size of a float in bytes.
            const __m256i n =
                _mm256_load_si256(reinterpret_cast<const __m256i *>(&t.columnN[k][c]));
            const __m256i n1 =
                _mm256_load_si256(reinterpret_cast<const __m256i *>(&t.columnN1[k][c]));
            const __m256 left =
                _mm256_mul_ps(_mm256_i32gather_ps(row, n, 4), _mm256_load_ps(&t.columnF[k][c]));
            const __m256 right =
                _mm256_mul_ps(_mm256_i32gather_ps(row, n1, 4), _mm256_load_ps(&t.columnG[k][c]));
            _mm256_store_ps(&out[y][c], _mm256_add_ps(left, right));
        }
    }
}

// Adds octave k to the sums of every vertex from the column blends: per
// element the same operations in the same order as the plain code.
void AddOctaveSse2(const sFogTables &t, int k, const sOctaveTime &o, const FogBlends &b0,
                   const FogBlends &b1, float *sums) {
    // The column blending is already done, so what remains per vertex is the blend of two lattice
    // rows in each time plane, then of the two planes, then the octave's weight.
    const __m128 a = _mm_set1_ps(o.a);
    const __m128 f = _mm_set1_ps(o.f);
    const __m128 g = _mm_set1_ps(o.g);
    for (int r = 0; r < kFogRows; ++r) {
        const sOctaveEntry &re = t.rows[k][r];
        const __m128 rf = _mm_set1_ps(re.f);
        const __m128 rg = _mm_set1_ps(re.g);
        // re.n and re.n1 are the rows that Init marked in rowUsed, so the column blend has filled
        // them.
        const float *top0 = b0[re.n];
        const float *bottom0 = b0[re.n1];
        const float *top1 = b1[re.n];
        const float *bottom1 = b1[re.n1];
        float *sum = sums + r * kFogColumns;
        for (int c = 0; c < kFogColumns; c += 4) {
            const __m128 p0 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(top0 + c), rf),
                                         _mm_mul_ps(_mm_load_ps(bottom0 + c), rg));
            const __m128 p1 = _mm_add_ps(_mm_mul_ps(_mm_load_ps(top1 + c), rf),
                                         _mm_mul_ps(_mm_load_ps(bottom1 + c), rg));
            const __m128 term = _mm_mul_ps(a, _mm_add_ps(_mm_mul_ps(p0, f), _mm_mul_ps(p1, g)));
            // The sums live in a std::vector, which does not promise the alignment wanted here,
            // hence the unaligned load and store.
            _mm_storeu_ps(sum + c, _mm_add_ps(_mm_loadu_ps(sum + c), term));
        }
    }
}

__attribute__((target("avx2"))) void AddOctaveAvx2(const sFogTables &t, int k, const sOctaveTime &o,
                                                   const FogBlends &b0, const FogBlends &b1,
                                                   float *sums) {
    const __m256 a = _mm256_set1_ps(o.a);
    const __m256 f = _mm256_set1_ps(o.f);
    const __m256 g = _mm256_set1_ps(o.g);
    for (int r = 0; r < kFogRows; ++r) {
        const sOctaveEntry &re = t.rows[k][r];
        const __m256 rf = _mm256_set1_ps(re.f);
        const __m256 rg = _mm256_set1_ps(re.g);
        const float *top0 = b0[re.n];
        const float *bottom0 = b0[re.n1];
        const float *top1 = b1[re.n];
        const float *bottom1 = b1[re.n1];
        float *sum = sums + r * kFogColumns;
        for (int c = 0; c < kFogColumns; c += 8) {
            const __m256 p0 = _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(top0 + c), rf),
                                            _mm256_mul_ps(_mm256_load_ps(bottom0 + c), rg));
            const __m256 p1 = _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(top1 + c), rf),
                                            _mm256_mul_ps(_mm256_load_ps(bottom1 + c), rg));
            const __m256 term =
                _mm256_mul_ps(a, _mm256_add_ps(_mm256_mul_ps(p0, f), _mm256_mul_ps(p1, g)));
            _mm256_storeu_ps(sum + c, _mm256_add_ps(_mm256_loadu_ps(sum + c), term));
        }
    }
}

// std::lround for |x| < 2^23: the truncation, one further from zero when
// the part cut off is a half or more (that part is exact in float).
__m128i RoundHalfAway(__m128 x) {
    // For 2.5 the truncation is 2 and the cut 0.5, so up is -1 and subtracting it gives 3. For
    // -2.5 they are -2 and -0.5, so down is -1 and adding it gives -3.
    const __m128i r = _mm_cvttps_epi32(x);
    const __m128 cut = _mm_sub_ps(x, _mm_cvtepi32_ps(r));
    // A true compare is all ones, that is -1.
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(cut, _mm_set1_ps(0.5f)));
    const __m128i down = _mm_castps_si128(_mm_cmple_ps(cut, _mm_set1_ps(-0.5f)));
    return _mm_add_epi32(_mm_sub_epi32(r, up), down);
}

// SSE2 has no minimum or maximum for signed 32-bit lanes, so masks do the work: the first AND
// turns negative lanes to 0, then lanes above 255 are swapped for 255. Thus -5 becomes 0 and 300
// becomes 255.
__m128i Clamp255(__m128i x) {
    x = _mm_and_si128(x, _mm_cmpgt_epi32(x, _mm_setzero_si128()));
    const __m128i over = _mm_cmpgt_epi32(x, _mm_set1_epi32(255));
    return _mm_or_si128(_mm_andnot_si128(over, x), _mm_and_si128(over, _mm_set1_epi32(255)));
}

// Gives min + round(v * range), clamped to 0..255, as NoiseColor does. It holds only for ranges
// that FitsWideColors accepts.
__m128i ChannelSse2(__m128 v, int min, int range) {
    const __m128i r = RoundHalfAway(_mm_mul_ps(v, _mm_set1_ps(float(range))));
    return Clamp255(_mm_add_epi32(_mm_set1_epi32(min), r));
}

// Only the channel arithmetic runs four at a time; the conversion to RGB goes through HslToRgb one
// vertex after another.
void NoiseColorsSse2(const sNoiseRanges &q, const float *sums, uint32_t *colors) {
    const __m128 d = _mm_set1_ps(29.0f);
    alignas(16) int32_t h[4];
    alignas(16) int32_t s[4];
    alignas(16) int32_t l[4];
    for (int i = 0; i < kFogRows * kFogColumns; i += 4) {
        const __m128 v = _mm_div_ps(_mm_loadu_ps(sums + i), d);
        _mm_store_si128(reinterpret_cast<__m128i *>(h), ChannelSse2(v, q.hueMin, q.hueRange));
        _mm_store_si128(reinterpret_cast<__m128i *>(s),
                        ChannelSse2(v, q.saturationMin, q.saturationRange));
        _mm_store_si128(reinterpret_cast<__m128i *>(l),
                        ChannelSse2(v, q.lightnessMin, q.lightnessRange));
        for (int j = 0; j < 4; ++j) {
            uint8_t red = 0;
            uint8_t green = 0;
            uint8_t blue = 0;
            HslToRgb(h[j], s[j], l[j], &red, &green, &blue);
            colors[i + j] = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
        }
    }
}

inline __attribute__((target("avx2"), always_inline)) __m256i RoundHalfAwayAvx2(__m256 x) {
    const __m256i r = _mm256_cvttps_epi32(x);
    const __m256 cut = _mm256_sub_ps(x, _mm256_cvtepi32_ps(r));
    const __m256i up = _mm256_castps_si256(_mm256_cmp_ps(cut, _mm256_set1_ps(0.5f), _CMP_GE_OQ));
    const __m256i down = _mm256_castps_si256(_mm256_cmp_ps(cut, _mm256_set1_ps(-0.5f), _CMP_LE_OQ));
    return _mm256_add_epi32(_mm256_sub_epi32(r, up), down);
}

// The same result as ChannelSse2 on eight lanes; AVX2 does have the integer minimum and maximum,
// so no masks are needed.
inline __attribute__((target("avx2"), always_inline)) __m256i ChannelAvx2(__m256 v, int min,
                                                                          int range) {
    const __m256i r = RoundHalfAwayAvx2(_mm256_mul_ps(v, _mm256_set1_ps(float(range))));
    const __m256i x = _mm256_add_epi32(_mm256_set1_epi32(min), r);
    return _mm256_max_epi32(_mm256_min_epi32(x, _mm256_set1_epi32(255)), _mm256_setzero_si256());
}

// HslToRgb on eight colours, each channel 0..255, as 0x00RRGGBB.
inline __attribute__((target("avx2"), always_inline)) __m256i HslToRgbAvx2(__m256i h, __m256i s,
                                                                           __m256i l) {
    const __m256i c256 = _mm256_set1_epi32(256);
    // Lanes cannot branch, so both formulas for v are computed and this mask picks the one for l <
    // 128.
    const __m256i dark = _mm256_cmpgt_epi32(_mm256_set1_epi32(128), l);
    const __m256i vDark = _mm256_srai_epi32(_mm256_mullo_epi32(l, _mm256_add_epi32(c256, s)), 8);
    const __m256i vLight = _mm256_srai_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(c256, l), s), _mm256_slli_epi32(l, 8)),
        8);
    const __m256i v = _mm256_blendv_epi8(vLight, vDark, dark);
    const __m256i m = _mm256_sub_epi32(_mm256_slli_epi32(l, 1), v);
    const __m256i h6 = _mm256_mullo_epi32(h, _mm256_set1_epi32(6));
    const __m256i sextant = _mm256_srai_epi32(h6, 8);
    const __m256i frac = _mm256_sub_epi32(h6, _mm256_slli_epi32(sextant, 8));
    const __m256i q = _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(v, m), frac), 8);
    const __m256i up = _mm256_add_epi32(m, q);
    const __m256i down = _mm256_sub_epi32(v, q);
    __m256i e[6];
    // One mask per sextant; at most one of the six is set in a lane, so the order of the blends
    // below does not matter.
    for (int i = 0; i < 6; ++i) {
        e[i] = _mm256_cmpeq_epi32(sextant, _mm256_set1_epi32(i));
    }
    // Sextants 0..5; any other (a hue past 255) gives grey at l.
    const __m256i inside = _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(e[0], e[1]), e[2]),
                                           _mm256_or_si256(_mm256_or_si256(e[3], e[4]), e[5]));
    // Each channel starts at m, which covers the two sextants where it is the smallest; the blends
    // then put v, up or down into the other four.
    __m256i r = m;
    r = _mm256_blendv_epi8(r, v, _mm256_or_si256(e[0], e[5]));
    r = _mm256_blendv_epi8(r, down, e[1]);
    r = _mm256_blendv_epi8(r, up, e[4]);
    __m256i g = m;
    g = _mm256_blendv_epi8(g, v, _mm256_or_si256(e[1], e[2]));
    g = _mm256_blendv_epi8(g, up, e[0]);
    g = _mm256_blendv_epi8(g, down, e[3]);
    __m256i b = m;
    b = _mm256_blendv_epi8(b, v, _mm256_or_si256(e[3], e[4]));
    b = _mm256_blendv_epi8(b, up, e[2]);
    b = _mm256_blendv_epi8(b, down, e[5]);
    // Must come before the masking with lit: a lane whose v is not positive has to end up black,
    // even where the hue lies outside the sextants.
    r = _mm256_blendv_epi8(l, r, inside);
    g = _mm256_blendv_epi8(l, g, inside);
    b = _mm256_blendv_epi8(l, b, inside);
    // No colour at all where v is not positive.
    const __m256i lit = _mm256_cmpgt_epi32(v, _mm256_setzero_si256());
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i zero = _mm256_setzero_si256();
    r = _mm256_and_si256(_mm256_max_epi32(_mm256_min_epi32(r, c255), zero), lit);
    g = _mm256_and_si256(_mm256_max_epi32(_mm256_min_epi32(g, c255), zero), lit);
    b = _mm256_and_si256(_mm256_max_epi32(_mm256_min_epi32(b, c255), zero), lit);
    return _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(r, 16), _mm256_slli_epi32(g, 8)), b);
}

__attribute__((target("avx2"))) void NoiseColorsAvx2(const sNoiseRanges &q, const float *sums,
                                                     uint32_t *colors) {
    const __m256 d = _mm256_set1_ps(29.0f);
    for (int i = 0; i < kFogRows * kFogColumns; i += 8) {
        const __m256 v = _mm256_div_ps(_mm256_loadu_ps(sums + i), d);
        const __m256i h = ChannelAvx2(v, q.hueMin, q.hueRange);
        const __m256i s = ChannelAvx2(v, q.saturationMin, q.saturationRange);
        const __m256i l = ChannelAvx2(v, q.lightnessMin, q.lightnessRange);
        // An aligned store, so colors must lie on a 32-byte boundary, as the scratch array does.
        _mm256_store_si256(reinterpret_cast<__m256i *>(colors + i), HslToRgbAvx2(h, s, l));
    }
}

__attribute__((target("avx2"))) void
HslToRgbTexelsAvx2(const int32_t *h, const int32_t *s, const int32_t *l, int count, uint32_t *out) {
    // count must be a multiple of 8, or the last step would read and write past the arrays;
    // HslToRgbTexels rounds it down before the call.
    for (int i = 0; i < count; i += 8) {
        const __m256i rgb =
            HslToRgbAvx2(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(h + i)),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i)),
                         _mm256_loadu_si256(reinterpret_cast<const __m256i *>(l + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), rgb);
    }
}

// Writes the even and odd texels of a row in one pass. The odd colours come from the colour array
// one row on, not from the texels below, because those have not been recoloured yet.
void StoreColorsSse2(const uint32_t *colors, uint32_t *texels) {
    // _mm_set_epi32 lists the highest lane first, so this mask covers lanes 0 and 2, the even
    // texels. Shifting it by four bytes moves it to lanes 1 and 3.
    const __m128i evenAlpha = _mm_set_epi32(0, int(0xFF000000u), 0, int(0xFF000000u));
    const __m128i oddAlpha = _mm_slli_si128(evenAlpha, 4);
    const int paired = (kFogRows - 1) * kFogColumns;
    for (int i = 0; i < paired; i += 4) {
        uint32_t *row = texels + 2 * i;
        const uint32_t *below = row + kFogRowTexels;
        const __m128i here = _mm_load_si128(reinterpret_cast<const __m128i *>(colors + i));
        const __m128i next =
            _mm_load_si128(reinterpret_cast<const __m128i *>(colors + i + kFogColumns));
        // Four vertices fill eight texels, that is two registers: the low half of the interleaving
        // gives here0, next0, here1, next1 and the high half the other two pairs.
        for (int half = 0; half < 2; ++half) {
            const __m128i own = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 4 * half));
            const __m128i under =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(below + 4 * half));
            // Even lanes keep their own alpha. Odd lanes take that of the even texel one row
            // below, moved up by one lane. That row's alpha may be read before its own turn, since
            // recolouring leaves the even alphas unchanged.
            const __m128i alpha = _mm_or_si128(_mm_and_si128(own, evenAlpha),
                                               _mm_and_si128(_mm_slli_si128(under, 4), oddAlpha));
            const __m128i rgb =
                half == 0 ? _mm_unpacklo_epi32(here, next) : _mm_unpackhi_epi32(here, next);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(row + 4 * half), _mm_or_si128(alpha, rgb));
        }
    }
    // The last row has nothing below it, so only its even texels are recoloured, as in
    // StoreColorsPlain.
    for (int i = paired; i < kFogRows * kFogColumns; ++i) {
        texels[2 * i] = (texels[2 * i] & 0xFF000000u) | colors[i];
    }
}

#endif // WS_FOG_SIMD

// Whether a channel may take the wide colour code: its products stay below
// 2^23, where that code rounds as std::lround does, and nothing overflows.
[[maybe_unused]] bool FitsWideColors(int64_t min, int64_t span) {
    // 2^22 leaves room for a noise value somewhat above 1: even 31 / 29 of it is about 4.48
    // million, below the 8.39 million of 2^23.
    constexpr int64_t kLimit = int64_t(1) << 22;
    return min >= -kLimit && min <= kLimit && span >= -kLimit && span <= kLimit;
}

// Every texel of the layer takes the alpha of the same texel of `from`.
void CopyAlpha(const uint32_t *from, uint32_t *to) {
    int i = 0;
#if defined(WS_FOG_SIMD)
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= kFogLayerTexels; i += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(to + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i),
                         _mm_or_si128(_mm_andnot_si128(alpha, c), _mm_and_si128(alpha, a)));
    }
#endif
    for (; i < kFogLayerTexels; ++i) {
        to[i] = WithAlpha(to[i], int(from[i] >> 24));
    }
}

// One step of the clearing fade: every alpha times 0.95, toward zero.
void FadeAlpha(uint32_t *texels) {
    int i = 0;
#if defined(WS_FOG_SIMD)
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    const __m128 fade = _mm_set1_ps(0.95f);
    for (; i + 4 <= kFogLayerTexels; i += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(texels + i));
        const __m128 a = _mm_cvtepi32_ps(_mm_srli_epi32(c, 24));
        const __m128i faded = _mm_slli_epi32(_mm_cvttps_epi32(_mm_mul_ps(a, fade)), 24);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(texels + i),
                         _mm_or_si128(_mm_and_si128(c, rgb), faded));
    }
#endif
    for (; i < kFogLayerTexels; ++i) {
        texels[i] = WithAlpha(texels[i], int(float(texels[i] >> 24) * 0.95f));
    }
}

} // namespace

void HslToRgbTexels(const int32_t *h, const int32_t *s, const int32_t *l, int count,
                    uint32_t *out) {
    int done = 0;
#if defined(WS_FOG_SIMD)
    if (HasAvx2() && !g_narrowNoise) {
        // The wide code takes whole groups of eight and the loop below does the rest: of 20
        // colours, 16 go wide and 4 singly.
        done = count / 8 * 8;
        HslToRgbTexelsAvx2(h, s, l, done, out);
    }
#endif
    for (int i = done; i < count; ++i) {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        HslToRgb(h[i], s[i], l[i], &red, &green, &blue);
        out[i] = uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
    }
}

// May be switched between frames: UpdateNoise compares the setting with the one its kept blends
// were made by and makes them anew when it differs.
void SetFogNoiseNarrow(bool narrow) {
    g_narrowNoise = narrow;
}

// Both layers start as opaque black, so the level is fully covered until map values are loaded.
cFog::cFog()
    : current(kFogLayerTexels, 0xFF000000u), base(kFogLayerTexels, 0xFF000000u),
      noiseSums(size_t(kFogRows) * kFogColumns, 0.0f) {
    layer = 90;
    id = 10000;
    flags &= ~(kObjClickable | kObjPickable | kObjHeap | kObjDestroyOnly);
}

// isDark must be set before this call, because SetupOpacity reads it. The alphas in the layers are
// not touched here, and since the noise tables are shared, a call changes the pattern of every
// fog.
void cFog::Init(int screenWidth, int screenHeight) {
    width = FogGridWidth(screenWidth);
    height = FogGridHeight(screenHeight);
    SetupOpacity();
    noiseSpeed = 0.0025f;
    // The shared tables are filled anew from the visual stream on every call
    // (once at start-up in the game).
    sFogTables &t = Tables();
    t.lattice.resize(size_t(kLattice) * kLattice * kLattice);
    for (float &value : t.lattice) {
        value = float(Random::get(32768, 1)) / 32768.0f;
    }
    for (int k = 0; k < kOctaves; ++k) {
        for (int c = 0; c < kFogColumns; ++c) {
            t.columns[k][c] = OctaveEntry(c, k);
        }
        for (int r = 0; r < kFogRows; ++r) {
            t.rows[k][r] = OctaveEntry(r, k);
        }
        for (int c = 0; c < kFogColumns; ++c) {
            t.columnF[k][c] = t.columns[k][c].f;
            t.columnG[k][c] = t.columns[k][c].g;
            t.columnN[k][c] = t.columns[k][c].n;
            t.columnN1[k][c] = t.columns[k][c].n1;
        }
        // Cleared first because Init can run again; without the reset, marks from an earlier call
        // would remain.
        std::fill(std::begin(t.rowUsed[k]), std::end(t.rowUsed[k]), false);
        for (int r = 0; r < kFogRows; ++r) {
            t.rowUsed[k][t.rows[k][r].n] = true;
            t.rowUsed[k][t.rows[k][r].n1] = true;
        }
    }
    FillFogVertexPositions(t.positions);
    // Tells UpdateNoise that the column blends it kept come from an older lattice and must be made
    // again.
    ++t.generation;
    t.built = true;
}

// Hue and saturation get an empty range at 0, so the noise varies only the lightness and the fog
// is grey. maxAlpha is the alpha of fully closed fog, and both loading and saving scale by it, so
// it must be set before either.
void cFog::SetupOpacity() {
    hueMin = hueMax = 0;
    saturationMin = saturationMax = 0;
    if (isDark) {
        lightnessMin = 0;
        lightnessMax = 20;
        maxAlpha = float(iniGetInt("data/balance.ini", "Main", "darkOpacity", 0));
    } else {
        lightnessMin = 125;
        lightnessMax = 255;
        maxAlpha = 241.0f;
    }
}

void cFog::LoadFromMap(cBinaryStream &stream) {
    gArray<float> values;
    values.Reserve(kFogValues);
    for (int i = 0; i < kFogValues; ++i) {
        values.PushBack(stream.ReadFloat());
    }
    LoadFromValues(values);
}

// Turns closedness fractions, 0 open and 1 closed, into alphas in both layers. With maxAlpha 241,
// a value of 0.5 gives 120.5, rounded to 121. Texels beyond the end of a short list become closed.
// It also drops the running reveals and the totem progress of the previous map.
void cFog::LoadFromValues(const gArray<float> &values) {
    for (int i = 0; i < kFogLayerTexels; ++i) {
        const float v = i < values.Count() ? values[i] : 1.0f;
        // A broken value (not a number) reads as closed fog.
        const float fraction = std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
        const int alpha = int(std::lround(maxAlpha * fraction));
        current[size_t(i)] = WithAlpha(current[size_t(i)], alpha);
        base[size_t(i)] = WithAlpha(base[size_t(i)], alpha);
    }
    isClearing = false;
    clearWanted = false;
    totemsRepaired = 0;
    reveals.Clear();
}

// Writes what LoadFromValues reads back: an alpha of 121 with maxAlpha 241 is written as about
// 0.502 and loads as 121 again. A dark fog saves its base, so that temporary openings do not
// become lasting ones; the test on maxAlpha avoids a division by zero.
void cFog::WriteBin(cBinaryStream &stream) const {
    const std::vector<uint32_t> &layerData = isDark ? base : current;
    for (uint32_t texel : layerData) {
        stream.WriteFloat(maxAlpha > 0.0f ? float(texel >> 24) / maxAlpha : 0.0f);
    }
}

bool cFog::IsFogged(sPoint point) const {
    if (GetTestSwitch(Game_Map_Hide_Fog) != 0) {
        return false;
    }
    const int c = point.x / kFogCellSize;
    const int r = point.y / kFogCellSize;
    // Points beyond the grid count as fogged.
    if (c < 0 || r < 0 || c >= kFogColumns || r >= kFogRows) {
        return true;
    }
    // Looks at the vertex in the cell's upper left corner. With maxAlpha 241 the spot counts as
    // fogged while its alpha is above 231, so a slight opening is enough to uncover it.
    return maxAlpha - float(AlphaAt(r, 2 * c)) < 10.0f;
}

// value is the closed fraction, 0 for open. toBase matters only in a dark fog; the ordinary one
// has its lasting state in current. With onlyLower set, an alpha that is already lower stays, so
// overlapping openings do not close each other's middle.
void cFog::SetAlpha(int row, int texel, float value, bool toBase, bool onlyLower) {
    value = std::clamp(value, 0.0f, 1.0f);
    std::vector<uint32_t> &target = (toBase && isDark) ? base : current;
    uint32_t &t = target[size_t(Index(row, texel))];
    float alpha = maxAlpha * value;
    if (onlyLower) {
        alpha = std::min(alpha, float(t >> 24));
    }
    t = WithAlpha(t, int(alpha));
}

// Opens the fog around a point; ry = 0 asks for a circle of radius rx. A reveal that grows from
// zero passes through here with radius 0 at first and changes nothing.
void cFog::RevealEllipse(int cx, int cy, int rx, int ry, bool isLasting) {
    if (ry == 0) {
        ry = rx;
    }
    // A zero or negative radius opens nothing.
    if (rx <= 0 || ry <= 0) {
        return;
    }
    const int m = std::max(rx, ry);
    const float rx2 = float(rx) * float(rx);
    const float ry2 = float(ry) * float(ry);
    ForEachFogVertexNear(FogSnap(cx), FogSnap(cy), m + 50, m + 50,
                         [&](int r, int texel, float dx, float dy) {
                             // t is the squared distance scaled to the ellipse, 1 on its edge.
                             // Below 0.2, about 45% of the way out, the fog opens fully; beyond
                             // that it rises to 0.9 at the rim. For t = 0.6 the value is 0.4 *
                             // 1.25 * 0.9 = 0.45, an alpha of 108 with maxAlpha 241. Even the rim
                             // then stays far enough below 241 for IsFogged to call it open.
                             const float t = dy * dy / ry2 + dx * dx / rx2;
                             if (t < 1.0f) {
                                 const float value = t < 0.2f ? 0.0f : (t - 0.2f) * 1.25f * 0.9f;
                                 SetAlpha(r, texel, value, isLasting, true);
                             }
                         });
}

void cFog::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(27, this);
        hub->Subscribe(26, this);
        hub->Subscribe(31, this);
    }
}

void cFog::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    switch (event->id) {
    case 26:
        // Without a duration the opening is made at once and is lasting. In a dark fog it goes to
        // the base and shows after the next Tick has copied that over.
        if (event->value2 == 0) {
            RevealEllipse(event->x, event->y, event->value0, event->value1, true);
        } else {
            sFogReveal reveal;
            reveal.delay.period = event->value3;
            reveal.delay.value = 0;
            reveal.delay.flags = 0;
            reveal.radiusX.SetFromInts(event->value2, 0, event->value0);
            reveal.radiusY.SetFromInts(event->value2, 0, event->value1);
            reveal.centre = sPoint{event->x, event->y};
            reveal.ownerId = event->objectId;
            // A lasting reveal can go once it has grown, since its opening is kept in the layer.
            // Any other stays in the list and is applied again on every tick until event 27
            // arrives for its owner.
            reveal.isLasting = event->value4 != 0;
            reveal.removeWhenDone = reveal.isLasting;
            reveals.PushBack(reveal);
        }
        break;
    case 27:
        for (int i = 0; i < reveals.Count(); ++i) {
            sFogReveal &reveal = reveals[i];
            if (reveal.ownerId == event->objectId) {
                // Shrinks over the same time as it grew, starting from the full radius even if the
                // growth had not finished. The entry then leaves the list when the radius timer
                // stops.
                const int duration = reveal.radiusX.timer.period;
                reveal.radiusX.Set(duration, reveal.radiusX.to, 0.0f);
                reveal.radiusY.Set(duration, reveal.radiusY.to, 0.0f);
                reveal.radiusX.Restart();
                reveal.radiusY.Restart();
                reveal.removeWhenDone = true;
                // Only the first entry of this owner is closed; further ones need an event each.
                break;
            }
        }
        break;
    case 31:
        // Counts only until it equals totemCount. The fading does not start here: clearWanted
        // makes Animate wait until all totems burn.
        ++totemsRepaired;
        if (totemsRepaired == totemCount) {
            clearWanted = true;
            StartTotemWalkingFire(0.0f, -1000.0f);
        }
        break;
    default:
        break;
    }
}

bool cFog::Tick(int ms) {
    // Throws away the temporary openings of the last tick before the running reveals are applied
    // again. Without this, a shrinking reveal could not darken its rim, since reveals only lower
    // the alpha. An ordinary fog skips it, so whatever was opened there stays open.
    if (isDark) {
        CopyAlpha(base.data(), current.data());
    }
    for (int i = 0; i < reveals.Count();) {
        sFogReveal &reveal = reveals[i];
        if (reveal.delay.IsStopped()) {
            reveal.radiusX.Update(ms);
            reveal.radiusY.Update(ms);
            RevealEllipse(reveal.centre.x, reveal.centre.y,
                          int(std::lround(reveal.radiusX.current)),
                          int(std::lround(reveal.radiusY.current)), reveal.isLasting);
            // Checked after the ellipse has been applied, so the final radius still takes effect.
            // radiusX speaks for both axes, which share one duration and are restarted together.
            if (reveal.radiusX.timer.IsStopped() && reveal.removeWhenDone) {
                reveals.RemoveAt(i);
                // i is not advanced, because another entry may now stand in this place.
                continue;
            }
        } else if (reveal.delay.Update(ms)) {
            reveal.radiusX.Restart();
            reveal.radiusY.Restart();
        }
        ++i;
    }
    return false;
}

void cFog::Animate(int ms) {
    if (clearWanted && !isClearing && totemsRepaired == totemCount && AllTotemsBurningNow()) {
        isClearing = true;
    }
    // Advances even while the fog is hidden. At a speed of 0.0025, a step of 16 ms adds 0.04, and
    // the return to zero comes after about 4,000,000 ms, a little over an hour.
    noiseTime += noiseSpeed * float(ms);
    if (noiseTime > 10000.0f) {
        noiseTime = 0.0f;
    }
    // needsNoise is set by Draw, so there is at most one noise pass per drawn frame, however often
    // Animate runs. The clearing fade sits behind the same test and thus moves one step per drawn
    // frame.
    if (!needsNoise || IsHidden()) {
        return;
    }
    UpdateNoise();
    if (isClearing) {
        FadeAlpha(current.data());
    }
    needsNoise = false;
}

// Recolours the drawn layer for the present noiseTime: octave sums, then one colour per vertex,
// then the store that leaves the even texels' alpha alone. Does nothing until Init has built the
// tables.
void cFog::UpdateNoise() {
    sFogTables &t = Tables();
    if (!t.built) {
        return;
    }
    hueMax = std::min(hueMax, 255);
    saturationMax = std::min(saturationMax, 255);
    lightnessMax = std::min(lightnessMax, 255);
    sFogScratch &w = Scratch();
    float *sums = noiseSums.data();
    std::fill(noiseSums.begin(), noiseSums.end(), 0.0f);
    bool colored = false;
#if defined(WS_FOG_SIMD)
    const bool wide = HasAvx2() && !g_narrowNoise;
    // Blends from another lattice or from the other code must not be used again. -1 matches no
    // plane, as planes run from 0 to 63, so both slots get filled.
    if (w.generation != t.generation || w.narrow != !wide) {
        for (auto &planes : w.slotPlane) {
            planes[0] = planes[1] = -1;
        }
        w.generation = t.generation;
        w.narrow = !wide;
    }
    for (int k = kOctaves - 1; k >= 0; --k) {
        const sOctaveTime o = OctaveTime(t, k, noiseTime);
        int *slots = w.slotPlane[k];
        auto find = [&](int plane) { return plane == slots[0] ? 0 : plane == slots[1] ? 1 : -1; };
        auto fill = [&](int slot, int plane, const float *lattice) {
            slots[slot] = plane;
            if (wide) {
                ColumnBlendsAvx2(t, k, lattice, w.blends[k][slot]);
            } else {
                ColumnBlends(t, k, lattice, w.blends[k][slot]);
            }
        };
        // The two planes of an octave are neighbours. When time moves from planes 2 and 1 on to 3
        // and 2, plane 2 is found in its slot and only plane 3 is blended, over the slot that held
        // plane 1.
        int slot0 = find(o.plane0);
        int slot1 = find(o.plane1);
        if (slot0 < 0) {
            // Takes the slot that plane1 does not occupy; overwriting that one would lose a blend
            // needed in this very pass.
            slot0 = slot1 == 0 ? 1 : 0;
            fill(slot0, o.plane0, o.t0);
        }
        if (slot1 < 0) {
            slot1 = 1 - slot0;
            fill(slot1, o.plane1, o.t1);
        }
        const FogBlends &b0 = w.blends[k][slot0];
        const FogBlends &b1 = w.blends[k][slot1];
        if (wide) {
            AddOctaveAvx2(t, k, o, b0, b1, sums);
        } else {
            AddOctaveSse2(t, k, o, b0, b1, sums);
        }
    }
    // Taken in 64 bits, so that extreme limits cannot overflow in the subtraction before
    // FitsWideColors has judged them.
    const int64_t hueSpan = int64_t(hueMax) - hueMin;
    const int64_t saturationSpan = int64_t(saturationMax) - saturationMin;
    const int64_t lightnessSpan = int64_t(lightnessMax) - lightnessMin;
    if (FitsWideColors(hueMin, hueSpan) && FitsWideColors(saturationMin, saturationSpan) &&
        FitsWideColors(lightnessMin, lightnessSpan)) {
        const sNoiseRanges q = {hueMin,       int(hueSpan),      saturationMin, int(saturationSpan),
                                lightnessMin, int(lightnessSpan)};
        if (wide) {
            NoiseColorsAvx2(q, sums, w.colors);
        } else {
            NoiseColorsSse2(q, sums, w.colors);
        }
        colored = true;
    }
#else
    NoiseSumsPlain(t, noiseTime, sums);
#endif
    // Reached without the SSE2 code, or when a channel's range is too large for it; the colours
    // are then worked out one vertex at a time.
    if (!colored) {
        const sNoiseRanges q = {hueMin,        hueMax - hueMin,
                                saturationMin, saturationMax - saturationMin,
                                lightnessMin,  lightnessMax - lightnessMin};
        for (int i = 0; i < kFogRows * kFogColumns; ++i) {
            w.colors[i] = NoiseColor(q, sums[i]);
        }
    }
#if defined(WS_FOG_SIMD)
    StoreColorsSse2(w.colors, current.data());
#else
    StoreColorsPlain(w.colors, current.data());
#endif
}

void cFog::Draw(const sObjectDrawContext *) {
    if (IsHidden() || GetTestSwitch(Game_Map_Hide_Fog) != 0) {
        return;
    }
    const sFogTables &t = Tables();
    if (t.built) {
        DrawFogStrips(t.positions, current);
    }
    // Asks Animate for fresh colours for the next frame. A hidden fog returns above and leaves the
    // flag as it is.
    needsNoise = true;
}

cFog *GetFog() {
    return g_fog;
}

// Takes the reveal callback away before the fog is deleted. It can be called with no fog present,
// since deleting null does nothing.
void ReleaseFog() {
    SetRevealFog(nullptr);
    delete g_fog;
    g_fog = nullptr;
}

// --- the map loader's calls ---

cObject *GetFogObject() {
    return g_fog;
}

void FogInit(int width, int height) {
    // An existing fog is kept and only set up again, so pointers from GetFog stay valid across
    // calls.
    if (g_fog == nullptr) {
        g_fog = new cFog();
    }
    g_fog->Init(width, height);
    SetRevealFog(RevealAroundWorker);
}

void FogLoadFromMap(cBinaryStream &stream, sFogLayers &layers) {
    layers.values.Clear();
    // The values are read even when there is no fog, so that the stream stands at the data after
    // them for the loader's next read.
    layers.values.Reserve(kFogValues);
    for (int i = 0; i < kFogValues; ++i) {
        layers.values.PushBack(stream.ReadFloat());
    }
    if (g_fog == nullptr) {
        return;
    }
    g_fog->LoadFromValues(layers.values);
    int totems = 0;
    if (const cObjectManager *registry = GetObjectManager()) {
        const int32_t totem = int32_t(HashString("totem"));
        // Counts the totems registered at this moment, so the map's objects must be in the
        // registry before this call. Event 31 compares its count with this total to decide when
        // the fog may clear.
        for (int i = 0; i < registry->GetCount(); ++i) {
            totems += registry->GetAt(i)->typeHash == totem ? 1 : 0;
        }
    }
    g_fog->totemCount = totems;
}

} // namespace Map
