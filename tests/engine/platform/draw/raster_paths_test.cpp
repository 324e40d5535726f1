// The rasterizer's quick paths against plain arithmetic: triangle coverage
// against the edge functions evaluated pixel by pixel, and the vector spans
// of small, rotated, tinted sprites (many pixels at the texture's border)
// against the portable spans.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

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
        for (int py = 0; py < kH; ++py) {
            for (int px = 0; px < kW; ++px) {
                const bool inClip =
                    px >= st.clipX0 && px < st.clipX1 && py >= st.clipY0 && py < st.clipY1;
                const uint32_t want = area != 0 && inClip && Covers(x, y, px, py) ? 0x010101u : 0;
                const uint32_t got = target[py * kW + px] & 0x00FFFFFFu;
                if (got != want && mismatches++ < 5) {
                    ADD_FAILURE() << "triangle " << t << ": pixel (" << px << ", " << py << ") "
                                  << std::hex << got << " instead of " << want;
                }
                drawn += got != 0;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(drawn, 10000);
}

// Particles as the effects draw them: small, scaled, rotated, tinted quads
// in add-alpha, add and alpha blending, with and without the alpha test, and
// one with corner colours; the vector spans must give the portable pixels.
TEST(DrawRasterPaths, ParticleSpansMatchPortableSpans) {
    constexpr int kW = 160;
    constexpr int kH = 96;
    auto render = [](bool portable) {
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
}
