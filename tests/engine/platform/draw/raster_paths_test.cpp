// The rasterizer's quick paths against plain arithmetic: triangle coverage
// against the edge functions evaluated pixel by pixel, and the vector spans
// of small, rotated, tinted sprites (many pixels at the texture's border)
// against the portable spans.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/platform/draw/draw_device.h"
#include "engine/platform/draw/rasterizer.h"
#include "tests/engine/platform/draw/draw_scene.h"

using namespace drawtest;

namespace {

// Whether the pixel centre (px, py) lies inside the triangle of subpixel
// (1/256) corners, counter-clockwise on screen after the swap, with pixels
// on a top or left edge inside.
bool Covers(const int64_t x[3], const int64_t y[3], int64_t px, int64_t py) {
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        const int64_t dx = x[j] - x[i];
        const int64_t dy = y[j] - y[i];
        const int64_t e = dx * (py * 256 - y[i]) - dy * (px * 256 - x[i]);
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        if (e < (topLeft ? 0 : 1)) {
            return false;
        }
    }
    return true;
}

// Shapes drawn adding one unit a pixel: every pixel of the target (w
// pixels a row) must hold one unit where covered says so inside the clip
// rectangle and nothing elsewhere. Counts the pixels that do not (the first
// few reported) and those drawn.
template <class Covered>
void CheckCoverage(const std::vector<uint32_t> &target, const sRasterState &st, int w,
                   const char *what, int index, Covered covered, int *mismatches, int *drawn) {
    const int h = static_cast<int>(target.size()) / w;
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            const bool inClip =
                px >= st.clipX0 && px < st.clipX1 && py >= st.clipY0 && py < st.clipY1;
            const uint32_t want = inClip && covered(px, py) ? 0x010101u : 0;
            const uint32_t got = target[py * w + px] & 0x00FFFFFFu;
            if (got != want && (*mismatches)++ < 5) {
                ADD_FAILURE() << what << " " << index << ": pixel (" << px << ", " << py << ") "
                              << std::hex << got << " instead of " << want;
            }
            *drawn += got != 0;
        }
    }
}

// Covers for corners in either winding, as the rasterizer orders them.
bool CoversEither(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                  int64_t px, int64_t py) {
    const int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0) {
        return false;
    }
    const int64_t x[3] = {x0, area > 0 ? x1 : x2, area > 0 ? x2 : x1};
    const int64_t y[3] = {y0, area > 0 ? y1 : y2, area > 0 ? y2 : y1};
    return Covers(x, y, px, py);
}

// The subpixel position of a coordinate, as the rasterizer snaps it.
int64_t SnapOf(float v) {
    return static_cast<int64_t>(std::floor(static_cast<double>(v) * 256.0 + 0.5));
}

// A sprite's quad as the effects compute it in single precision: the
// rectangle w x h about its centre (cx, cy), scaled by (sx, sy) (negative
// mirrors, which turns the winding) and turned by angle; corners tl, tr,
// bl, br with the texture's corners and one colour.
void SpriteQuad(float cx, float cy, float w, float h, float sx, float sy, float angle,
                uint32_t color, sRasterVertex out[4]) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float lx[4] = {-w / 2 * sx, w / 2 * sx, -w / 2 * sx, w / 2 * sx};
    const float ly[4] = {-h / 2 * sy, -h / 2 * sy, h / 2 * sy, h / 2 * sy};
    const float u[4] = {0, 1, 0, 1};
    const float v[4] = {0, 0, 1, 1};
    for (int k = 0; k < 4; ++k) {
        out[k] = sRasterVertex{
            lx[k] * c - ly[k] * s + cx, lx[k] * s + ly[k] * c + cy, color, 0, u[k], v[k], 0, 0};
    }
}

// A raster state drawing into target (w x h), clipped to a margin of clip
// pixels, adding every pixel's colour.
sRasterState AddingState(std::vector<uint32_t> *target, int w, int h, int clip) {
    sRasterState st;
    st.target = target->data();
    st.pitch = w;
    st.clipX0 = clip;
    st.clipY0 = clip;
    st.clipX1 = w - clip;
    st.clipY1 = h - clip;
    st.blend = true;
    st.srcBlend = 2; // one
    st.dstBlend = 2; // one
    return st;
}

} // namespace

// Seeded triangles of every shape (corners on half pixels, slivers, horizontal and vertical edges,
// both windings, corners far outside the clip rectangle) drawn additively
// one at a time: each pixel is hit once exactly where the edge functions
// say, and never outside the clip rectangle.
TEST(DrawRasterPaths, TriangleCoverageMatchesTheEdgeFunctions) {
    constexpr int kW = 64;
    constexpr int kH = 48;
    std::vector<uint32_t> target(kW * kH);
    sRasterState st;
    st.target = target.data();
    st.pitch = kW;
    st.clipX0 = 3;
    st.clipY0 = 2;
    st.clipX1 = 61;
    st.clipY1 = 45;
    st.blend = true;
    st.srcBlend = 2; // one
    st.dstBlend = 2; // one
    std::mt19937 rng(7);
    auto coord = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo * 256, hi * 256)(rng);
    };
    int mismatches = 0;
    int drawn = 0;
    for (int t = 0; t < 400; ++t) {
        int64_t x[3];
        int64_t y[3];
        const int shape = t % 4;
        for (int i = 0; i < 3; ++i) {
            x[i] = shape == 3 ? coord(-40, kW + 40) : coord(-2, kW + 2);
            y[i] = shape == 3 ? coord(-40, kH + 40) : coord(-2, kH + 2);
        }
        if (shape == 0) {
            for (int i = 0; i < 3; ++i) { // on half pixels: edges through pixel centres
                x[i] = x[i] / 128 * 128;
                y[i] = y[i] / 128 * 128;
            }
        } else if (shape == 1) {
            y[1] = y[0]; // a horizontal edge
        } else if (shape == 2) {
            x[2] = x[1];                    // a vertical edge
            x[0] = x[1] + coord(0, 1) / 64; // and a sliver
        }
        sRasterVertex v[3];
        for (int i = 0; i < 3; ++i) {
            v[i] = sRasterVertex{static_cast<float>(x[i]) / 256.0f,
                                 static_cast<float>(y[i]) / 256.0f,
                                 0xFF010101u,
                                 0,
                                 0,
                                 0,
                                 0,
                                 0};
        }
        std::fill(target.begin(), target.end(), 0u);
        rasterTriangle(st, v[0], v[1], v[2], nullptr);
        const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (area < 0) {
            std::swap(x[1], x[2]);
            std::swap(y[1], y[2]);
        }
        CheckCoverage(
            target, st, kW, "triangle", t,
            [&](int64_t px, int64_t py) { return area != 0 && Covers(x, y, px, py); }, &mismatches,
            &drawn);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(drawn, 10000);
}

// Particles as the effects draw them: small, scaled, rotated, tinted quads
// in add-alpha, add and alpha blending, with and without the alpha test, and
// one with corner colours, drawn as single quads; the vector spans must give
// the portable pixels.
TEST(DrawRasterPaths, ParticleSpansMatchPortableSpans) {
    constexpr int kW = 160;
    constexpr int kH = 96;
    uint64_t quads = 0;
    auto render = [&quads](bool portable) {
        rasterSetPortable(portable);
        cScene scene(kW, kH);
        scene.Begin(0xFF102030u);
        CDrawTexture *tex = scene.Texture(16, 16, Picture(16, 16));
        const sMode modes[] = {
            {4, 4, 1, 0x25, 15}, {2, 2, 1, 0x25, 15}, {4, 4, 1, 0x22, 15}, {4, 4, 1, 0x65, 15}};
        const uint32_t tints[] = {0xFFFFFFFFu, 0xC0FF8040u, 0x40A0FFC0u, 0x08FFFFFFu};
        int n = 0;
        for (int row = 0; row < 4; ++row) {
            for (int col = 0; col < 10; ++col, ++n) {
                scene.Mode(modes[(n + row) % 4]);
                scene.device->SetRenderState(DRAWRS_ALPHAFUNC,
                                             n % 3 == 0 ? DRAWCMP_ALWAYS : DRAWCMP_GREATER);
                scene.device->SetRenderState(DRAWRS_ALPHAREF, n % 3 == 1 ? 0x30 : 1);
                const float size = 16.0f * (0.2f + 0.09f * static_cast<float>(n % 13));
                const float cx = 8.0f + 15.7f * static_cast<float>(col) + 0.37f * row;
                const float cy = 12.0f + 23.3f * static_cast<float>(row) + 0.11f * col;
                const sDrawMatrix rot = Rotation(17.0f * static_cast<float>(n), cx, cy);
                scene.device->SetTransform(DRAWTS_WORLD, &rot);
                std::vector<sVertex> v;
                AddQuad(&v, cx - size / 2, cy - size / 2, size, size, tints[n % 4]);
                if (n == 25) {
                    v[1].diffuse = 0x80FF2040u;
                    v[3].diffuse = 0x20FFFFFFu;
                }
                scene.Quads(v, tex);
            }
        }
        quads = scene.device->Stats().quads;
        scene.End();
        rasterSetPortable(false);
        return std::vector<uint32_t>(scene.device->BackPixels(),
                                     scene.device->BackPixels() + kW * kH);
    };
    const std::vector<uint32_t> portable = render(true);
    const std::vector<uint32_t> vector = render(false);
    int differing = 0;
    int lit = 0;
    for (size_t i = 0; i < portable.size(); ++i) {
        differing += portable[i] != vector[i];
        lit += (portable[i] & 0x00FFFFFFu) != 0x102030u;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 2000); // the particles were drawn
    // All but the unturned one (a rectangle) and the one whose corner colours
    // do not vary linearly (two triangles).
    EXPECT_EQ(quads, 38u);
}

// Seeded quads of the shapes sprites make (rotated, scaled, mirrored, with
// their fourth corner off the exact parallelogram by single-precision
// rounding), sheared parallelograms on the subpixel grid, corners on half
// pixels, and quads reaching far outside the clip rectangle, drawn through
// the quad path adding one unit a pixel: every pixel is hit once, exactly
// where one of the two triangles (tl, tr, bl) and (bl, tr, br) covers it.
TEST(DrawRasterPaths, QuadCoverageIsTheTwoTrianglesPixels) {
    constexpr int kW = 64;
    constexpr int kH = 48;
    std::vector<uint32_t> target(kW * kH);
    const sRasterState st = AddingState(&target, kW, kH, 2);
    std::mt19937 rng(11);
    auto real = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng);
    };
    auto sub = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int mismatches = 0;
    int drawn = 0;
    for (int t = 0; t < 600; ++t) {
        sRasterVertex q[4];
        const int shape = t % 4;
        if (shape <= 1) {
            const float size = shape == 0 ? real(2.0f, 20.0f) : real(20.0f, 140.0f);
            SpriteQuad(real(-10.0f, kW + 10.0f), real(-10.0f, kH + 10.0f), 16.0f, 16.0f,
                       (t & 8 ? -1.0f : 1.0f) * size / 16.0f, size / 16.0f * real(0.5f, 1.5f),
                       real(-4.0f, 4.0f), 0xFF010101u, q);
        } else {
            // tl, tr and bl on the grid (half pixels for shape 2), br where
            // they put it, give or take the slack the quad path allows.
            int64_t x[3];
            int64_t y[3];
            for (int i = 0; i < 3; ++i) {
                x[i] = sub(-4 * 256, (kW + 4) * 256);
                y[i] = sub(-4 * 256, (kH + 4) * 256);
                if (shape == 2) {
                    x[i] = x[i] / 128 * 128;
                    y[i] = y[i] / 128 * 128;
                }
            }
            const int64_t bx = x[1] + x[2] - x[0] + (shape == 3 ? sub(-2, 2) : 0);
            const int64_t by = y[1] + y[2] - y[0] + (shape == 3 ? sub(-2, 2) : 0);
            const int64_t cx[4] = {x[0], x[1], x[2], bx};
            const int64_t cy[4] = {y[0], y[1], y[2], by};
            for (int k = 0; k < 4; ++k) {
                q[k] = sRasterVertex{static_cast<float>(cx[k]) / 256.0f,
                                     static_cast<float>(cy[k]) / 256.0f,
                                     0xFF010101u,
                                     0,
                                     0,
                                     0,
                                     0,
                                     0};
            }
        }
        int64_t x[4];
        int64_t y[4];
        for (int k = 0; k < 4; ++k) {
            x[k] = SnapOf(q[k].x);
            y[k] = SnapOf(q[k].y);
        }
        const int64_t a1 = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        const int64_t a2 = (x[1] - x[2]) * (y[3] - y[2]) - (x[3] - x[2]) * (y[1] - y[2]);
        if (a1 == 0 || a2 == 0 || (a1 > 0) != (a2 > 0)) {
            continue; // folded or flat: not a quad for the quad path
        }
        std::fill(target.begin(), target.end(), 0u);
        if (!rasterQuad(st, q[0], q[1], q[2], q[3], nullptr)) {
            ADD_FAILURE() << "quad " << t << " was refused";
            continue;
        }
        CheckCoverage(
            target, st, kW, "quad", t,
            [&](int64_t px, int64_t py) {
                return CoversEither(x[0], y[0], x[1], y[1], x[2], y[2], px, py) ||
                       CoversEither(x[2], y[2], x[1], y[1], x[3], y[3], px, py);
            },
            &mismatches, &drawn);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(drawn, 50000);
}

// Quads whose diagonal or outer edges lie level or upright, with corners on
// and off pixel centres and both turning senses: the one walk of the shared
// diagonal must give each pixel on it to exactly one triangle, as the two
// triangles' own rules do.
TEST(DrawRasterPaths, QuadCoverageWithLevelAndUprightEdges) {
    constexpr int kW = 64;
    constexpr int kH = 48;
    std::vector<uint32_t> target(kW * kH);
    const sRasterState st = AddingState(&target, kW, kH, 0);
    struct sCase {
        const char *name;
        float x[3]; // tl, tr, bl; br completes the parallelogram
        float y[3];
    };
    const sCase cases[] = {
        {"diamond, level diagonal on centres", {20, 36, 4}, {4, 20, 20}},
        {"diamond, level diagonal off centres", {20.5f, 36.5f, 4.5f}, {4.5f, 20.5f, 20.5f}},
        {"diamond turned the other way", {20, 4, 36}, {4, 20, 20}},
        {"rectangle on half pixels", {3.5f, 30.5f, 3.5f}, {2.5f, 2.5f, 17.5f}},
        {"rectangle mirrored", {30.5f, 3.5f, 30.5f}, {2.5f, 2.5f, 17.5f}},
        {"upright diagonal", {10, 30, 30}, {10, 2, 40}},
        {"level top and bottom, sheared", {8, 40, 16}, {6, 6, 30}},
    };
    int mismatches = 0;
    int drawn = 0;
    int index = 0;
    for (const sCase &c : cases) {
        sRasterVertex q[4];
        const float bx = c.x[1] + c.x[2] - c.x[0];
        const float by = c.y[1] + c.y[2] - c.y[0];
        const float qx[4] = {c.x[0], c.x[1], c.x[2], bx};
        const float qy[4] = {c.y[0], c.y[1], c.y[2], by};
        int64_t x[4];
        int64_t y[4];
        for (int k = 0; k < 4; ++k) {
            q[k] = sRasterVertex{qx[k], qy[k], 0xFF010101u, 0, 0, 0, 0, 0};
            x[k] = SnapOf(qx[k]);
            y[k] = SnapOf(qy[k]);
        }
        std::fill(target.begin(), target.end(), 0u);
        ASSERT_TRUE(rasterQuad(st, q[0], q[1], q[2], q[3], nullptr)) << c.name;
        const int before = mismatches;
        CheckCoverage(
            target, st, kW, "quad", index++,
            [&](int64_t px, int64_t py) {
                return CoversEither(x[0], y[0], x[1], y[1], x[2], y[2], px, py) ||
                       CoversEither(x[2], y[2], x[1], y[1], x[3], y[3], px, py);
            },
            &mismatches, &drawn);
        EXPECT_EQ(mismatches, before) << c.name;
    }
    EXPECT_GT(drawn, 2000);
}

// The quads the quad path leaves to the triangles: it refuses them and
// draws nothing.
TEST(DrawRasterPaths, QuadPathRefusesWhatIsNotOneParallelogram) {
    std::vector<uint32_t> target(32 * 32);
    sRasterState st = AddingState(&target, 32, 32, 0);
    const uint32_t c = 0xFF010101u;
    auto corner = [](float x, float y, uint32_t color, float u, float v) {
        return sRasterVertex{x, y, color, 0, u, v, 0, 0};
    };
    const float off = 3.0f / 256.0f; // beyond the slack of two subpixel units
    const struct {
        const char *name;
        bool flat;
        sRasterVertex tl, tr, bl, br;
        bool accepted;
    } cases[] = {
        {"parallelogram", false, corner(4, 4, c, 0, 0), corner(20, 6, c, 1, 0),
         corner(2, 20, c, 0, 1), corner(18, 22, c, 1, 1), true},
        {"corner within the slack", false, corner(4, 4, c, 0, 0), corner(20, 6, c, 1, 0),
         corner(2, 20, c, 0, 1), corner(18.0078125f, 21.9921875f, c, 1, 1), true},
        {"corner beyond the slack", false, corner(4, 4, c, 0, 0), corner(20, 6, c, 1, 0),
         corner(2, 20, c, 0, 1), corner(18 + off, 22, c, 1, 1), false},
        {"trapezoid", false, corner(4, 4, c, 0, 0), corner(20, 4, c, 1, 0), corner(2, 20, c, 0, 1),
         corner(24, 20, c, 1, 1), false},
        {"texture not linear", false, corner(4, 4, c, 0, 0), corner(20, 6, c, 1, 0),
         corner(2, 20, c, 0, 1), corner(18, 22, c, 0.5f, 1), false},
        {"colours not linear", false, corner(4, 4, c, 0, 0), corner(20, 6, 0xFF0A0A0Au, 1, 0),
         corner(2, 20, c, 0, 1), corner(18, 22, c, 1, 1), false},
        {"colours linear", false, corner(4, 4, 0xFF000000u, 0, 0), corner(20, 6, 0xFF100000u, 1, 0),
         corner(2, 20, 0xFF000020u, 0, 1), corner(18, 22, 0xFF100020u, 1, 1), true},
        {"flat, first corners differ", true, corner(4, 4, c, 0, 0), corner(20, 6, c, 1, 0),
         corner(2, 20, 0xFF020202u, 0, 1), corner(18, 22, c, 1, 1), false},
        {"flat, first corners agree", true, corner(4, 4, c, 0, 0), corner(20, 6, 0xFF7F7F7Fu, 1, 0),
         corner(2, 20, c, 0, 1), corner(18, 22, c, 1, 1), true},
        {"folded over the diagonal", false, corner(4, 4, c, 0, 0), corner(20, 4, c, 1, 0),
         corner(4, 20, c, 0, 1), corner(-12, 0, c, 1, 1), false},
        {"not a number", false, corner(4, 4, c, 0, 0), corner(20, 6, c, 1, 0),
         corner(2, 20, c, 0, 1), corner(std::nanf(""), 22, c, 1, 1), false},
    };
    for (const auto &k : cases) {
        std::fill(target.begin(), target.end(), 0u);
        st.flat = k.flat;
        sRasterCounters counters;
        EXPECT_EQ(rasterQuad(st, k.tl, k.tr, k.bl, k.br, &counters), k.accepted) << k.name;
        EXPECT_EQ(counters.quads, k.accepted ? 1u : 0u) << k.name;
        int lit = 0;
        for (uint32_t p : target) {
            lit += p != 0;
        }
        EXPECT_EQ(lit > 0, k.accepted) << k.name;
    }
}

// Seeded sprites, rotated, scaled and tinted, textured in every blend the
// vector spans handle, with and without the alpha test: drawn through the
// quad path by the vector code (with and without the bordered copy of the
// texture) they give the pixels of the portable code exactly, and those lie
// within a few units of the same quads drawn as two triangles, each with
// planes of its own.
TEST(DrawRasterPaths, QuadPathMatchesPortableAndTriangles) {
    constexpr int kW = 96;
    constexpr int kH = 80;
    constexpr int kT = 16;
    const std::vector<uint32_t> texels = Picture(kT, kT);
    std::vector<uint32_t> bordered((kT + 2) * (kT + 2));
    for (int y = 0; y < kT + 2; ++y) {
        for (int x = 0; x < kT + 2; ++x) {
            const int sx = std::clamp(x - 1, 0, kT - 1);
            const int sy = std::clamp(y - 1, 0, kT - 1);
            bordered[y * (kT + 2) + x] = texels[sy * kT + sx];
        }
    }
    enum class eHow { Portable, Vector, VectorBordered, Triangles };
    // The whole target, then a clip rectangle inside it: the vector rows
    // that run past a span's end into the next row must leave every pixel
    // outside the clip as it was.
    for (const int inset : {0, 5}) {
        SCOPED_TRACE(inset);
        auto render = [&](eHow how) {
            std::vector<uint32_t> target(kW * kH, 0xFF203040u);
            sRasterState st;
            st.target = target.data();
            st.pitch = kW;
            st.clipX0 = inset;
            st.clipY0 = inset;
            st.clipX1 = kW - inset;
            st.clipY1 = kH - inset;
            st.tex[0].texels = texels.data();
            st.tex[0].width = kT;
            st.tex[0].height = kT;
            st.tex[0].pitch = kT;
            st.tex[0].bordered = how == eHow::VectorBordered ? bordered.data() + kT + 3 : nullptr;
            st.stage[0] = sRasterStage{4, 2, 0, 4, 2, 0}; // texture x diffuse
            st.blend = true;
            const struct { uint32_t src, dst; } blends[] = {{5, 2}, {2, 2}, {5, 6}};
            std::mt19937 rng(23);
            auto real = [&](float lo, float hi) {
                return std::uniform_real_distribution<float>(lo, hi)(rng);
            };
            rasterSetPortable(how == eHow::Portable);
            for (int n = 0; n < 120; ++n) {
                st.srcBlend = blends[n % 3].src;
                st.dstBlend = blends[n % 3].dst;
                st.blend = n % 7 != 0;
                st.alphaTest = n % 2 == 0;
                st.alphaFunc = 5; // greater
                st.alphaRef = n % 4 == 0 ? 1 : 0x40;
                const uint32_t tint = static_cast<uint32_t>(rng()) | 0x20000000u;
                const float scale = real(0.3f, 2.5f);
                sRasterVertex q[4];
                SpriteQuad(real(0.0f, kW), real(0.0f, kH), kT, kT, scale, scale * real(0.7f, 1.3f),
                           real(-3.2f, 3.2f), tint, q);
                if (how == eHow::Triangles) {
                    rasterTriangle(st, q[0], q[1], q[2], nullptr);
                    rasterTriangle(st, q[2], q[1], q[3], nullptr);
                } else {
                    EXPECT_TRUE(rasterQuad(st, q[0], q[1], q[2], q[3], nullptr)) << n;
                }
            }
            rasterSetPortable(false);
            return target;
        };
        const std::vector<uint32_t> portable = render(eHow::Portable);
        const std::vector<uint32_t> vector = render(eHow::Vector);
        const std::vector<uint32_t> withBorder = render(eHow::VectorBordered);
        const std::vector<uint32_t> triangles = render(eHow::Triangles);
        int differing = 0;
        int differingBordered = 0;
        int lit = 0;
        int largest = 0;
        int outside = 0;
        for (size_t i = 0; i < portable.size(); ++i) {
            const int px = static_cast<int>(i) % kW;
            const int py = static_cast<int>(i) / kW;
            if (px < inset || py < inset || px >= kW - inset || py >= kH - inset) {
                outside += portable[i] != 0xFF203040u || vector[i] != 0xFF203040u ||
                           withBorder[i] != 0xFF203040u;
            }
            differing += portable[i] != vector[i];
            differingBordered += portable[i] != withBorder[i];
            lit += portable[i] != 0xFF203040u;
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = static_cast<int>((portable[i] >> shift) & 255);
                const int b = static_cast<int>((triangles[i] >> shift) & 255);
                largest = std::max(largest, std::abs(a - b));
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(differingBordered, 0);
        EXPECT_EQ(outside, 0);
        EXPECT_GT(lit, 3000);
        EXPECT_LE(largest, 2);
    }
}

// Targets narrower than a four-pixel block, held in buffers of exactly
// their size: a turned quad over the whole of each, its texels well inside
// the texture, gives the portable code's pixels and touches nothing past
// the buffer (the sanitizer tree sees any access beyond it).
TEST(DrawRasterPaths, QuadPathOnNarrowTargets) {
    constexpr int kT = 16;
    const std::vector<uint32_t> texels = Picture(kT, kT);
    for (const int width : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(width);
        constexpr int kH = 6;
        auto render = [&](bool portable) {
            std::vector<uint32_t> target(static_cast<size_t>(width) * kH, 0xFF203040u);
            sRasterState st;
            st.target = target.data();
            st.pitch = width;
            st.clipX1 = width;
            st.clipY1 = kH;
            st.tex[0].texels = texels.data();
            st.tex[0].width = kT;
            st.tex[0].height = kT;
            st.tex[0].pitch = kT;
            st.stage[0] = sRasterStage{4, 2, 0, 4, 2, 0}; // texture x diffuse
            st.blend = true;
            st.srcBlend = 5;
            st.dstBlend = 6;
            const uint32_t tint = 0xC0E0A080u;
            // tl, tr, bl and br = tr + bl - tl, all of it beyond the target.
            const sRasterVertex q[4] = {{-4.3f, -4.1f, tint, 0, 0.1f, 0.1f, 0, 0},
                                        {10.2f, -3.2f, tint, 0, 0.9f, 0.1f, 0, 0},
                                        {-5.1f, 10.4f, tint, 0, 0.1f, 0.9f, 0, 0},
                                        {9.4f, 11.3f, tint, 0, 0.9f, 0.9f, 0, 0}};
            rasterSetPortable(portable);
            EXPECT_TRUE(rasterQuad(st, q[0], q[1], q[2], q[3], nullptr));
            rasterSetPortable(false);
            return target;
        };
        const std::vector<uint32_t> portable = render(true);
        EXPECT_EQ(render(false), portable);
        EXPECT_EQ(std::count(portable.begin(), portable.end(), 0xFF203040u), 0);
    }
}

// The bordered copy the device keeps for clamped filtering follows every
// change of the texture: a sprite drawn after the texels are rewritten is
// the sprite of the new texels.
TEST(DrawRasterPaths, BorderedTexelsFollowTextureChanges) {
    auto render = [](bool rewrite) {
        cScene scene(48, 48);
        scene.Begin(0xFF000000u);
        CDrawTexture *tex =
            scene.Texture(16, 16, rewrite ? Picture(16, 16) : Picture(16, 16, false));
        scene.Mode(sMode{4, 4, 1, 0x65, 15});
        const sDrawMatrix rot = Rotation(27.0f, 24.0f, 24.0f);
        scene.device->SetTransform(DRAWTS_WORLD, &rot);
        std::vector<sVertex> v;
        AddQuad(&v, 8.0f, 8.0f, 32.0f, 32.0f, 0xFFFFFFFFu);
        if (rewrite) {
            scene.Quads(v, tex); // the old texels' border is made here
            scene.device->Clear(0, nullptr, DRAWCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
            sDrawLockedRect locked{};
            EXPECT_EQ(tex->LockRect(0, &locked, nullptr, 0), DRAW_OK);
            const std::vector<uint32_t> now = Picture(16, 16, false);
            for (int y = 0; y < 16; ++y) {
                std::memcpy(static_cast<uint8_t *>(locked.pBits) + y * locked.Pitch,
                            now.data() + y * 16, 16 * 4);
            }
            EXPECT_EQ(tex->UnlockRect(0), DRAW_OK);
        }
        scene.Quads(v, tex);
        EXPECT_GT(scene.device->Stats().quads, 0u);
        scene.End();
        return std::vector<uint32_t>(scene.device->BackPixels(),
                                     scene.device->BackPixels() + 48 * 48);
    };
    EXPECT_EQ(render(true), render(false));
}

// Strips of axis-aligned cells as the fog and the dark draw them (corners
// on whole or half pixels, cells of different widths, random corner colours
// and opacities, the strip reaching past the clip rectangle), in each blend
// with and without the alpha test: the cell path covers exactly the pixels
// of the strip's triangles (tl, bl, tr), (tr, bl, br), gives their colours
// to within a rounding step, and its vector rows give the portable rows'
// pixels.
TEST(DrawRasterPaths, CellStripsMatchTheirTrianglesAndPortableRows) {
    constexpr int kW = 120;
    constexpr int kH = 70;
    constexpr uint32_t kBack = 0xFF304050u;
    enum class eHow { Portable, Vector, Triangles };
    struct sCase {
        uint32_t src, dst;
        bool blend, alphaTest;
        uint32_t alphaRef;
        float offset; // the corners' offset from whole pixels
    };
    const sCase cases[] = {
        {5, 6, true, true, 0, -0.5f}, // the fog's own state
        {5, 6, true, true, 0x40, 0.0f}, {2, 2, true, false, 0, -0.5f},
        {5, 2, true, false, 0, 0.0f},   {2, 1, false, false, 0, 0.5f},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.src * 100 + c.dst);
        auto render = [&](eHow how, uint32_t flat) {
            std::vector<uint32_t> target(kW * kH, flat != 0 ? 0xFF000000u : kBack);
            sRasterState st;
            st.target = target.data();
            st.pitch = kW;
            st.clipX0 = 3;
            st.clipY0 = 2;
            st.clipX1 = kW - 4;
            st.clipY1 = kH - 3;
            st.stage[0] = sRasterStage{4, 2, 0, 4, 2, 0}; // texture x diffuse, no texture
            st.blend = c.blend;
            st.srcBlend = c.src;
            st.dstBlend = c.dst;
            st.alphaTest = c.alphaTest;
            st.alphaFunc = 5; // greater
            st.alphaRef = c.alphaRef;
            std::mt19937 rng(41);
            rasterSetPortable(how == eHow::Portable);
            uint64_t strips = 0;
            for (int r = 0; r < 8; ++r) {
                const float top = -4.0f + 9.0f * static_cast<float>(r) + c.offset;
                const float bottom = top + 3.0f + static_cast<float>(r % 4) * 3.0f;
                std::vector<sRasterVertex> v;
                float x = -6.0f + c.offset;
                while (x < kW + 8) {
                    for (const float y : {top, bottom}) {
                        const uint32_t color = flat != 0 ? flat : static_cast<uint32_t>(rng());
                        v.push_back(sRasterVertex{x, y, color, 0, 0, 0, 0, 0});
                    }
                    x += 1.0f + static_cast<float>(rng() % 13);
                }
                const int n = static_cast<int>(v.size());
                if (how == eHow::Triangles) {
                    for (int p = 0; p + 2 < n; ++p) {
                        if (p & 1) {
                            rasterTriangle(st, v[p + 1], v[p], v[p + 2], nullptr);
                        } else {
                            rasterTriangle(st, v[p], v[p + 1], v[p + 2], nullptr);
                        }
                    }
                } else {
                    std::vector<const sRasterVertex *> strip;
                    for (const sRasterVertex &vertex : v) {
                        strip.push_back(&vertex);
                    }
                    sRasterCounters counters;
                    EXPECT_TRUE(rasterCellStrip(st, strip.data(), n, &counters)) << r;
                    strips += counters.cellStrips;
                }
            }
            rasterSetPortable(false);
            if (how != eHow::Triangles) {
                EXPECT_EQ(strips, 8u);
            }
            return target;
        };
        // Coverage: one unit added a pixel, so a pixel drawn twice or missed shows.
        if (c.src == 2 && c.dst == 2) {
            EXPECT_EQ(render(eHow::Vector, 0xFF010101u), render(eHow::Triangles, 0xFF010101u));
        }
        const std::vector<uint32_t> portable = render(eHow::Portable, 0);
        const std::vector<uint32_t> vector = render(eHow::Vector, 0);
        const std::vector<uint32_t> triangles = render(eHow::Triangles, 0);
        int differing = 0;
        int lit = 0;
        int largest = 0;
        for (size_t i = 0; i < portable.size(); ++i) {
            differing += portable[i] != vector[i];
            lit += portable[i] != kBack;
            for (int shift = 0; shift < 32; shift += 8) {
                const int a = static_cast<int>((portable[i] >> shift) & 255);
                const int b = static_cast<int>((triangles[i] >> shift) & 255);
                largest = std::max(largest, std::abs(a - b));
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(lit, 4000);
        // A channel rounded one step apart (times the alpha in add-alpha);
        // with a threshold in the alpha test such a step can also turn a
        // pixel in or out, so there only the portable rows are compared.
        if (c.alphaRef == 0) {
            EXPECT_LE(largest, 2);
        }
    }
}

// The cell path keeps a strip's coloured cells from one draw to the next
// where their corners keep their colours: strips drawn again with some
// corners changed, a whole strip changed, the clip rectangle moved and a
// strip moved by half a pixel give exactly what the portable rows give for
// the same draw on a fresh target.
TEST(DrawRasterPaths, CellStripsDrawnAgainTakeTheirNewColours) {
    constexpr int kW = 150;
    constexpr int kH = 80;
    constexpr uint32_t kBack = 0xFF304050u;
    struct sStrip {
        std::vector<sRasterVertex> v;
    };
    std::mt19937 rng(7);
    std::vector<sStrip> strips;
    for (int r = 0; r < 6; ++r) {
        sStrip strip;
        const float top = -3.0f + 13.0f * static_cast<float>(r);
        const float bottom = top + 4.0f + static_cast<float>(r % 3) * 4.0f;
        float x = -5.0f;
        while (x < kW + 6) {
            for (const float y : {top, bottom}) {
                strip.v.push_back(sRasterVertex{x, y, static_cast<uint32_t>(rng()), 0, 0, 0, 0, 0});
            }
            x += 1.0f + static_cast<float>(rng() % 15);
        }
        strips.push_back(strip);
    }
    auto draw = [&](bool portable, int clipX0) {
        std::vector<uint32_t> target(kW * kH, kBack);
        sRasterState st;
        st.target = target.data();
        st.pitch = kW;
        st.clipX0 = clipX0;
        st.clipY0 = 1;
        st.clipX1 = kW - 2;
        st.clipY1 = kH - 1;
        st.stage[0] = sRasterStage{4, 2, 0, 4, 2, 0};
        st.blend = true;
        st.srcBlend = 5;
        st.dstBlend = 6;
        st.alphaTest = true;
        st.alphaFunc = 5;
        rasterSetPortable(portable);
        for (const sStrip &strip : strips) {
            std::vector<const sRasterVertex *> p;
            for (const sRasterVertex &vertex : strip.v) {
                p.push_back(&vertex);
            }
            EXPECT_TRUE(rasterCellStrip(st, p.data(), static_cast<int>(p.size()), nullptr));
        }
        rasterSetPortable(false);
        return target;
    };
    auto differing = [](const std::vector<uint32_t> &a, const std::vector<uint32_t> &b) {
        int n = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            n += a[i] != b[i];
        }
        return n;
    };
    EXPECT_EQ(differing(draw(false, 2), draw(true, 2)), 0);
    // Again, unchanged: every cell kept.
    EXPECT_EQ(differing(draw(false, 2), draw(true, 2)), 0);
    // Some corners changed, one strip wholly.
    for (size_t s = 0; s < strips.size(); ++s) {
        for (size_t i = 0; i < strips[s].v.size(); ++i) {
            if (s == 3 || i % 7 == 2) {
                strips[s].v[i].diffuse = static_cast<uint32_t>(rng());
            }
        }
    }
    EXPECT_EQ(differing(draw(false, 2), draw(true, 2)), 0);
    // The clip rectangle moved.
    EXPECT_EQ(differing(draw(false, 5), draw(true, 5)), 0);
    // A strip moved by half a pixel, its colours as they were.
    for (sRasterVertex &vertex : strips[1].v) {
        vertex.x += 0.5f;
    }
    EXPECT_EQ(differing(draw(false, 5), draw(true, 5)), 0);
    const std::vector<uint32_t> lit = draw(false, 5);
    EXPECT_GT(kW * kH - static_cast<int>(std::count(lit.begin(), lit.end(), kBack)), 6000);
}

// What is not one row of axis-aligned cells is left to the triangles.
TEST(DrawRasterPaths, CellPathRefusesOtherStrips) {
    std::vector<uint32_t> target(64 * 32, 0);
    sRasterState st;
    st.target = target.data();
    st.pitch = 64;
    st.clipX1 = 64;
    st.clipY1 = 32;
    st.stage[0] = sRasterStage{4, 2, 0, 4, 2, 0};
    st.blend = true;
    st.srcBlend = 5;
    st.dstBlend = 6;
    auto strip = [&](std::vector<sRasterVertex> v, const sRasterState &state) {
        std::vector<const sRasterVertex *> p;
        for (const sRasterVertex &vertex : v) {
            p.push_back(&vertex);
        }
        return rasterCellStrip(state, p.data(), static_cast<int>(p.size()), nullptr);
    };
    auto at = [](float x, float y) { return sRasterVertex{x, y, 0x80FF0000u, 0, 0, 0, 0, 0}; };
    EXPECT_TRUE(strip({at(0, 0), at(0, 10), at(10, 0), at(10, 10)}, st));
    EXPECT_FALSE(strip({at(0, 0), at(0, 10), at(10, 0), at(10, 11)}, st));         // uneven bottom
    EXPECT_FALSE(strip({at(0, 0), at(1, 10), at(10, 0), at(10, 10)}, st));         // slanted side
    EXPECT_FALSE(strip({at(10, 0), at(10, 10), at(0, 0), at(0, 10)}, st));         // right to left
    EXPECT_FALSE(strip({at(0.25f, 0), at(0.25f, 10), at(10, 0), at(10, 10)}, st)); // off the grid
    EXPECT_FALSE(strip({at(0, 0), at(0, 10), at(10, 0)}, st));                     // odd count
    sRasterState textured = st;
    const uint32_t texel = 0xFFFFFFFFu;
    textured.tex[0].texels = &texel;
    textured.tex[0].width = 1;
    textured.tex[0].height = 1;
    textured.tex[0].pitch = 1;
    EXPECT_FALSE(strip({at(0, 0), at(0, 10), at(10, 0), at(10, 10)}, textured));
    sRasterState culled = st;
    culled.cull = 2;
    EXPECT_FALSE(strip({at(0, 0), at(0, 10), at(10, 0), at(10, 10)}, culled));
}
