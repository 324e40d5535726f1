#include "engine/platform/draw/draw_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform/draw/draw_device_internal.h"
#include "engine/platform/draw/rasterizer.h"

// The device's draw calls: primitives from the stream, the index buffer or
// the caller's memory, transformed, lit and handed to the rasterizer.

using namespace draw_internal;

namespace {

constexpr uint32_t kMaxPrimitives = 1u << 22;

struct sMatrixD {
    double m[4][4];
};

sMatrixD ToDouble(const sDrawMatrix &a) {
    sMatrixD r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][j];
        }
    }
    return r;
}

sMatrixD Multiply(const sMatrixD &a, const sMatrixD &b) {
    sMatrixD r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) {
                s += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = s;
        }
    }
    return r;
}

// A screen coordinate as float; far-off values are pulled in (the
// rasterizer clamps them further) instead of leaving the float range.
float ToScreen(double v) {
    if (!(v == v)) {
        return std::nanf("");
    }
    return static_cast<float>(std::clamp(v, -1.0e30, 1.0e30));
}

// World, view and projection combined, with what the vertex loop may skip.
struct sTransform {
    sMatrixD m;
    // The product only scales and moves x and y, each on its own, and keeps
    // w at 1 (the engine's orthographic projection under a world and view
    // without rotation or perspective): the entries that mix the axes or
    // make w are zeros, w's constant is 1 and the four that x and y use are
    // finite. For a vertex with finite x, y and z each cross term is then a
    // zero, which changes a sum at most in the sign of a zero, a sign the
    // "+ 1.0" and "1.0 -" of the viewport mapping drop; w is exactly 1. So
    // x * m[0][0] + m[3][0] and y * m[1][1] + m[3][1] give the very screen
    // floats of the full product.
    bool axisAligned = false;
};

// What draws reuse from call to call: the transform of the last matrices
// and buffers that keep their capacity, so that a draw allocates nothing
// once they have grown. Draws never nest, so one set per thread does.
struct sDrawScratch {
    bool transformValid = false;
    sDrawMatrix world;
    sDrawMatrix view;
    sDrawMatrix projection;
    sTransform transform;
    std::vector<uint32_t> order;
    std::vector<sRasterVertex> vertices;
};

sDrawScratch &Scratch() {
    thread_local sDrawScratch scratch;
    return scratch;
}

bool SameMatrix(const sDrawMatrix &a, const sDrawMatrix &b) {
    return std::memcmp(&a, &b, sizeof(sDrawMatrix)) == 0;
}

const sTransform &TransformOf(sDrawScratch &s, const sDrawMatrix &world, const sDrawMatrix &view,
                              const sDrawMatrix &projection) {
    if (s.transformValid && SameMatrix(s.world, world) && SameMatrix(s.view, view) &&
        SameMatrix(s.projection, projection)) {
        return s.transform;
    }
    sTransform &t = s.transform;
    t.m = Multiply(Multiply(ToDouble(world), ToDouble(view)), ToDouble(projection));
    const auto &m = t.m.m;
    t.axisAligned = m[1][0] == 0.0 && m[2][0] == 0.0 && m[0][1] == 0.0 && m[2][1] == 0.0 &&
                    m[0][3] == 0.0 && m[1][3] == 0.0 && m[2][3] == 0.0 && m[3][3] == 1.0 &&
                    std::isfinite(m[0][0]) && std::isfinite(m[3][0]) && std::isfinite(m[1][1]) &&
                    std::isfinite(m[3][1]);
    s.world = world;
    s.view = view;
    s.projection = projection;
    s.transformValid = true;
    return t;
}

// The screen mapping of an axis-aligned transform, two lanes at a time (x
// low, y high): screen = origin + (c * scale + offset + 1) * size * 0.5, the
// scalar steps in their order. Flipping the sign of y's lane turns its
// "1 - cy" into "-cy + 1", the same double.
struct sAxisMapping {
    bool enabled = false;
#if defined(__SSE2__)
    __m128d scale, offset, sign, one, size, half, origin, lo, hi;
#endif
};

sAxisMapping AxisMapping(const sTransform &t, const sDrawViewport &viewport) {
    sAxisMapping a;
#if defined(__SSE2__)
    const sMatrixD &m = t.m;
    a.enabled = t.axisAligned;
    a.scale = _mm_set_pd(m.m[1][1], m.m[0][0]);
    a.offset = _mm_set_pd(m.m[3][1], m.m[3][0]);
    a.sign = _mm_set_pd(-0.0, 0.0);
    a.one = _mm_set1_pd(1.0);
    a.size = _mm_set_pd(viewport.Height, viewport.Width);
    a.half = _mm_set1_pd(0.5);
    a.origin = _mm_set_pd(viewport.Y, viewport.X);
    a.lo = _mm_set1_pd(-1.0e30);
    a.hi = _mm_set1_pd(1.0e30);
#else
    (void)t;
    (void)viewport;
#endif
    return a;
}

// The screen position of the vertex at p (x, y and z floats) when the
// transform is axis-aligned and x, y and z are finite: the same floats as
// the full product and ToScreen (every value on the way is finite, so the
// clamp is a max and a min and ToScreen's NaN case cannot occur). False,
// with v untouched, otherwise.
bool MapAxisAligned(const sAxisMapping &a, const uint8_t *p, sRasterVertex *v) {
#if defined(__SSE2__)
    if (!a.enabled) {
        return false;
    }
    float z;
    std::memcpy(&z, p + 8, 4);
    const __m128 xy = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)));
    const __m128 xyz = _mm_movelh_ps(xy, _mm_set_ss(z));
    // v - v is 0 only for finite v.
    if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(xyz, xyz), _mm_setzero_ps())) != 15) {
        return false;
    }
    __m128d c = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(xy), a.scale), a.offset);
    c = _mm_add_pd(_mm_xor_pd(c, a.sign), a.one);
    c = _mm_add_pd(a.origin, _mm_mul_pd(_mm_mul_pd(c, a.size), a.half));
    c = _mm_min_pd(_mm_max_pd(c, a.lo), a.hi);
    _mm_storel_pi(reinterpret_cast<__m64 *>(&v->x), _mm_cvtpd_ps(c));
    return true;
#else
    (void)a;
    (void)p;
    (void)v;
    return false;
#endif
}

// Draws the primitives of vertices[order(i)], i counting the vertices the
// primitives read; false for an unknown type.
template <typename Order>
bool RasterPrimitives(uint32_t type, const sRasterState &st, const sRasterVertex *out, Order order,
                      uint32_t primitiveCount, sRasterCounters *counters) {
    auto V = [&](uint32_t i) -> const sRasterVertex & { return out[order(i)]; };
    switch (type) {
    case DRAWPT_TRIANGLELIST:
        for (uint32_t p = 0; p < primitiveCount; ++p) {
            const uint32_t i = p * 3;
            // Two triangles (tl, tr, bl), (bl, tr, br) make a quad; the
            // target two quads on is fetched while this one is drawn.
            if (p + 5 < primitiveCount) {
                const sRasterVertex *next[3] = {&V(i + 12), &V(i + 13), &V(i + 14)};
                rasterPrefetch(st, next, 3);
            }
            if (p + 1 < primitiveCount && order(i + 3) == order(i + 2) &&
                order(i + 4) == order(i + 1) &&
                (rasterAxisQuad(st, V(i), V(i + 1), V(i + 2), V(i + 5), counters) ||
                 rasterQuad(st, V(i), V(i + 1), V(i + 2), V(i + 5), counters))) {
                ++p;
                continue;
            }
            rasterTriangle(st, V(i), V(i + 1), V(i + 2), counters);
        }
        return true;
    case DRAWPT_TRIANGLESTRIP:
        if (primitiveCount + 2 <= static_cast<uint32_t>(kCellStripMaxVertices)) {
            const sRasterVertex *strip[kCellStripMaxVertices];
            const int n = static_cast<int>(primitiveCount + 2);
            for (int i = 0; i < n; ++i) {
                strip[i] = &V(static_cast<uint32_t>(i));
            }
            if (rasterCellStrip(st, strip, n, counters)) {
                return true;
            }
        }
        for (uint32_t p = 0; p < primitiveCount; ++p) {
            if ((p & 1) == 0 && p + 1 < primitiveCount &&
                (rasterAxisQuad(st, V(p), V(p + 1), V(p + 2), V(p + 3), counters) ||
                 rasterQuad(st, V(p), V(p + 1), V(p + 2), V(p + 3), counters))) {
                ++p;
                continue;
            }
            if (p & 1) {
                rasterTriangle(st, V(p + 1), V(p), V(p + 2), counters);
            } else {
                rasterTriangle(st, V(p), V(p + 1), V(p + 2), counters);
            }
        }
        return true;
    case DRAWPT_TRIANGLEFAN:
        for (uint32_t p = 0; p < primitiveCount; ++p) {
            rasterTriangle(st, V(0), V(p + 1), V(p + 2), counters);
        }
        return true;
    case DRAWPT_LINELIST:
        for (uint32_t p = 0; p < primitiveCount; ++p) {
            rasterLine(st, V(p * 2), V(p * 2 + 1), st.lastPixel);
        }
        return true;
    case DRAWPT_LINESTRIP:
        // Joints are drawn once: only the strip's own last pixel is optional.
        for (uint32_t p = 0; p < primitiveCount; ++p) {
            rasterLine(st, V(p), V(p + 1), st.lastPixel && p + 1 == primitiveCount);
        }
        return true;
    case DRAWPT_POINTLIST:
        for (uint32_t p = 0; p < primitiveCount; ++p) {
            rasterLine(st, V(p), V(p), true);
        }
        return true;
    default:
        return false;
    }
}

// Vertices (or indices) a draw of count primitives reads; 0 for an unknown
// type or a count beyond what any draw may ask.
uint32_t PrimitiveVertexCount(uint32_t type, uint32_t count) {
    if (count > kMaxPrimitives) {
        return 0;
    }
    switch (type) {
    case DRAWPT_POINTLIST:
        return count;
    case DRAWPT_LINELIST:
        return count * 2;
    case DRAWPT_LINESTRIP:
        return count + 1;
    case DRAWPT_TRIANGLELIST:
        return count * 3;
    case DRAWPT_TRIANGLESTRIP:
    case DRAWPT_TRIANGLEFAN:
        return count + 2;
    default:
        return 0;
    }
}

} // namespace

int32_t CDrawDevice::DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) {
    if (!m_stream) {
        return DRAW_ERR_INVALIDCALL;
    }
    const uint32_t n = PrimitiveVertexCount(type, primitiveCount);
    if (n == 0) {
        return primitiveCount == 0 ? DRAW_OK : DRAW_ERR_INVALIDCALL;
    }
    return Draw(type, m_stream->m_bytes.data(), m_stream->Length(), m_streamStride, m_fvf, nullptr,
                0, startVertex, startVertex, n, primitiveCount);
}

int32_t CDrawDevice::DrawIndexedPrimitive(uint32_t type, uint32_t minIndex, uint32_t vertexCount,
                                          uint32_t startIndex, uint32_t primitiveCount) {
    if (!m_stream || !m_indices) {
        return DRAW_ERR_INVALIDCALL;
    }
    const uint32_t n = PrimitiveVertexCount(type, primitiveCount);
    if (n == 0) {
        return primitiveCount == 0 ? DRAW_OK : DRAW_ERR_INVALIDCALL;
    }
    const uint32_t indexSize = m_indices->m_format == DRAWFMT_INDEX32 ? 4 : 2;
    const uint64_t end = (static_cast<uint64_t>(startIndex) + n) * indexSize;
    if (end > m_indices->Length()) {
        return DRAW_ERR_INVALIDCALL;
    }
    return Draw(type, m_stream->m_bytes.data(), m_stream->Length(), m_streamStride, m_fvf,
                m_indices->m_bytes.data() + static_cast<size_t>(startIndex) * indexSize, indexSize,
                m_baseVertex, minIndex, vertexCount, primitiveCount);
}

int32_t CDrawDevice::DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void *vertices,
                                     uint32_t stride) {
    if (!vertices) {
        return DRAW_ERR_INVALIDCALL;
    }
    const uint32_t n = PrimitiveVertexCount(type, primitiveCount);
    if (n == 0) {
        return primitiveCount == 0 ? DRAW_OK : DRAW_ERR_INVALIDCALL;
    }
    const uint64_t bytes = static_cast<uint64_t>(n) * stride;
    if (bytes > kMaxBufferBytes) {
        return DRAW_ERR_INVALIDCALL;
    }
    return Draw(type, static_cast<const uint8_t *>(vertices), static_cast<uint32_t>(bytes), stride,
                m_fvf, nullptr, 0, 0, 0, n, primitiveCount);
}

// Vertices come from `vertices` (vertexBytes long, stride apart). Without
// indices, vertexCount vertices from firstVertex make the primitives; with
// indices, each index i names vertex firstVertex + i and must lie in
// [minIndex, minIndex + vertexCount), else nothing is drawn.
int32_t CDrawDevice::Draw(uint32_t type, const uint8_t *vertices, uint32_t vertexBytes,
                          uint32_t stride, uint32_t fvf, const uint8_t *indices, uint32_t indexSize,
                          uint32_t firstVertex, uint32_t minIndex, uint32_t vertexCount,
                          uint32_t primitiveCount) {
    if (!m_inScene) {
        return DRAW_ERR_INVALIDCALL;
    }
    sVertexLayout layout;
    if (!LayoutOf(fvf, &layout) || stride < layout.size) {
        return DRAW_ERR_INVALIDCALL;
    }
    if (m_lost != eLost::None || primitiveCount == 0) {
        return DRAW_OK;
    }
    const uint32_t used = PrimitiveVertexCount(type, primitiveCount);
    // The vertex range the draw may touch.
    const uint64_t rangeFirst = static_cast<uint64_t>(firstVertex) + (indices ? minIndex : 0);
    const uint64_t rangeCount = indices ? vertexCount : used;
    if (rangeCount == 0 || (rangeFirst + rangeCount - 1) * stride + layout.size > vertexBytes) {
        return DRAW_ERR_INVALIDCALL;
    }
    // Index list, relative to rangeFirst; none without indices.
    sDrawScratch &scratch = Scratch();
    std::vector<uint32_t> &order = scratch.order;
    if (indices) {
        if (order.size() < used) {
            order.resize(used);
        }
        for (uint32_t i = 0; i < used; ++i) {
            uint32_t index;
            if (indexSize == 4) {
                std::memcpy(&index, indices + static_cast<size_t>(i) * 4, 4);
            } else {
                uint16_t i16;
                std::memcpy(&i16, indices + static_cast<size_t>(i) * 2, 2);
                index = i16;
            }
            if (index < minIndex || index - minIndex >= vertexCount) {
                return DRAW_ERR_INVALIDCALL;
            }
            order[i] = index - minIndex;
        }
    }

    // Transform the range.
    const sTransform &xf = TransformOf(scratch, m_world, m_view, m_projection);
    const sMatrixD &m = xf.m;
    const sAxisMapping axis = AxisMapping(xf, m_viewport);
    const double vx = m_viewport.X;
    const double vy = m_viewport.Y;
    const double vw = m_viewport.Width;
    const double vh = m_viewport.Height;
    const uint32_t tci0 = m_stageStates[0][DRAWTSS_TEXCOORDINDEX] & 0xFFFF;
    const uint32_t tci1 = m_stageStates[1][DRAWTSS_TEXCOORDINDEX] & 0xFFFF;
    // The scratch buffers only grow: every entry a draw reads it writes
    // first, and shrinking would make the next larger draw clear them again.
    std::vector<sRasterVertex> &out = scratch.vertices;
    if (out.size() < rangeCount) {
        out.resize(static_cast<size_t>(rangeCount));
    }
    for (uint64_t i = 0; i < rangeCount; ++i) {
        const uint8_t *p = vertices + (rangeFirst + i) * stride;
        sRasterVertex &v = out[static_cast<size_t>(i)];
        if (layout.rhw) {
            float pos[2];
            std::memcpy(pos, p, 8);
            v.x = pos[0];
            v.y = pos[1];
        } else if (!MapAxisAligned(axis, p, &v)) {
            float pos[3];
            std::memcpy(pos, p, 12);
            const double x = pos[0];
            const double y = pos[1];
            const double z = pos[2];
            const double cx = x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0];
            const double cy = x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1];
            const double cw = x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3];
            if (!(cw > 1e-12)) {
                v.x = std::nanf("");
                v.y = std::nanf("");
            } else {
                // The engine's projections are orthographic: w is exactly 1
                // and the divisions, which would give x and y as they are,
                // are left out.
                const bool unit = cw == 1.0;
                v.x = ToScreen(vx + ((unit ? cx : cx / cw) + 1.0) * vw * 0.5);
                v.y = ToScreen(vy + (1.0 - (unit ? cy : cy / cw)) * vh * 0.5);
            }
        }
        v.diffuse = 0xFFFFFFFFu;
        v.specular = 0;
        if (layout.diffuse >= 0) {
            std::memcpy(&v.diffuse, p + layout.diffuse, 4);
        }
        if (layout.specular >= 0) {
            std::memcpy(&v.specular, p + layout.specular, 4);
        }
        float uv[2] = {0, 0};
        v.u0 = v.v0 = v.u1 = v.v1 = 0.0f;
        if (static_cast<int>(tci0) < layout.texCount) {
            std::memcpy(uv, p + layout.tex + 8 * tci0, 8);
            v.u0 = uv[0];
            v.v0 = uv[1];
        }
        if (static_cast<int>(tci1) < layout.texCount) {
            std::memcpy(uv, p + layout.tex + 8 * tci1, 8);
            v.u1 = uv[0];
            v.v1 = uv[1];
        }
    }

    // Raster state.
    sRasterState st;
    st.target = m_back.data();
    st.pitch = static_cast<int>(m_width);
    st.clipX0 = static_cast<int>(std::min<uint64_t>(m_viewport.X, m_width));
    st.clipY0 = static_cast<int>(std::min<uint64_t>(m_viewport.Y, m_height));
    st.clipX1 = static_cast<int>(
        std::min<uint64_t>(static_cast<uint64_t>(m_viewport.X) + m_viewport.Width, m_width));
    st.clipY1 = static_cast<int>(
        std::min<uint64_t>(static_cast<uint64_t>(m_viewport.Y) + m_viewport.Height, m_height));
    for (int s = 0; s < kDrawStageCount; ++s) {
        const uint32_t *ts = m_stageStates[s];
        st.stage[s].colorOp = ts[DRAWTSS_COLOROP];
        st.stage[s].colorArg1 = ts[DRAWTSS_COLORARG1];
        st.stage[s].colorArg2 = ts[DRAWTSS_COLORARG2];
        st.stage[s].alphaOp = ts[DRAWTSS_ALPHAOP];
        st.stage[s].alphaArg1 = ts[DRAWTSS_ALPHAARG1];
        st.stage[s].alphaArg2 = ts[DRAWTSS_ALPHAARG2];
        const CDrawTexture *t = m_textures[s];
        const bool enabled = ts[DRAWTSS_COLOROP] != DRAWTOP_DISABLE &&
                             (s == 0 || m_stageStates[0][DRAWTSS_COLOROP] != DRAWTOP_DISABLE);
        if (t && enabled) {
            st.tex[s].texels = t->Texels();
            st.tex[s].width = static_cast<int>(t->Width());
            st.tex[s].height = static_cast<int>(t->Height());
            st.tex[s].pitch = static_cast<int>(t->TexelPitch());
            st.tex[s].alphaOr = t->AlphaOr();
            st.tex[s].wrapU = ts[DRAWTSS_ADDRESSU] == DRAWTADDRESS_WRAP;
            st.tex[s].wrapV = ts[DRAWTSS_ADDRESSV] == DRAWTADDRESS_WRAP;
            st.tex[s].linear = ts[DRAWTSS_MAGFILTER] == DRAWTEXF_LINEAR ||
                               ts[DRAWTSS_MINFILTER] == DRAWTEXF_LINEAR;
            if (st.tex[s].linear && !st.tex[s].wrapU && !st.tex[s].wrapV) {
                st.tex[s].bordered = t->BorderedTexels();
            }
        }
    }
    const uint32_t *rs = m_renderStates;
    st.textureFactor = rs[DRAWRS_TEXTUREFACTOR];
    st.specular = rs[DRAWRS_SPECULARENABLE] != 0;
    st.alphaTest = rs[DRAWRS_ALPHATESTENABLE] != 0;
    st.alphaFunc = rs[DRAWRS_ALPHAFUNC];
    st.alphaRef = rs[DRAWRS_ALPHAREF] & 255;
    st.blend = rs[DRAWRS_ALPHABLENDENABLE] != 0;
    st.srcBlend = rs[DRAWRS_SRCBLEND];
    st.dstBlend = rs[DRAWRS_DESTBLEND];
    st.writeMask = rs[DRAWRS_COLORWRITEENABLE] & 0xF;
    st.cull = rs[DRAWRS_CULLMODE];
    st.flat = rs[DRAWRS_SHADEMODE] == DRAWSHADE_FLAT;
    st.lastPixel = rs[DRAWRS_LASTPIXEL] != 0;

    ++m_stats.drawCalls;
    sRasterCounters counters;
    if (st.clipX0 < st.clipX1 && st.clipY0 < st.clipY1 && st.writeMask != 0) {
        const bool known = indices ? RasterPrimitives(
                                         type, st, out.data(), [&](uint32_t i) { return order[i]; },
                                         primitiveCount, &counters)
                                   : RasterPrimitives(
                                         type, st, out.data(), [](uint32_t i) { return i; },
                                         primitiveCount, &counters);
        if (!known) {
            return DRAW_ERR_INVALIDCALL;
        }
    }
    m_stats.triangles += counters.triangles;
    m_stats.fastRects += counters.fastRects;
    m_stats.quads += counters.quads;
    m_stats.cellStrips += counters.cellStrips;
    return DRAW_OK;
}
