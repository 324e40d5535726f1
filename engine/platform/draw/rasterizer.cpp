#include "engine/platform/draw/rasterizer.h"

#include "engine/platform/draw/rasterizer_internal.h"

using namespace qv_raster;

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
