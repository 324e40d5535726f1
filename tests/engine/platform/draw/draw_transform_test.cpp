// The vertex transform of the drawing device: positions under the engine's
// orthographic projection give the pixels of the full matrix product, and
// vertices the product cannot place are dropped.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "tests/engine/platform/draw/draw_scene.h"

using namespace drawtest;

namespace {

std::vector<uint32_t> Pixels(const cScene &scene) {
    const uint32_t *p = scene.device->BackPixels();
    return std::vector<uint32_t>(p, p + scene.device->Width() * scene.device->Height());
}

// Gouraud triangles at sub-pixel positions, some far outside the target,
// all with z = 0.
std::vector<sVertex> Triangles(uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> near(-8.0f, 72.0f);
    std::vector<sVertex> v;
    for (int i = 0; i < 3 * 40; ++i) {
        float x = near(rng);
        float y = near(rng);
        if (i % 17 == 5) {
            x = i % 2 ? 3e29f : -1e9f;
        }
        if (i % 23 == 7) {
            y = i % 2 ? -2e30f : 1e12f;
        }
        const uint32_t c = 0x80000000u | (rng() & 0xFFFFFFu);
        v.push_back({x, y, 0.0f, c, 0, 0, 0, 0, 0});
    }
    return v;
}

} // namespace

TEST(DrawTransform, OrthographicPositionsGiveTheFullProductsPixels) {
    // With z = 0 the world's z row adds nothing, so both worlds place every
    // vertex alike; the first keeps the axes apart, the second does not.
    sDrawMatrix apart{};
    sDrawMatrix mixed{};
    for (int i = 0; i < 4; ++i) {
        apart.m[i][i] = mixed.m[i][i] = 1.0f;
    }
    apart.m[1][0] = -0.0f; // a zero cross term of either sign keeps the axes apart
    mixed.m[2][0] = 3.0f;
    mixed.m[2][1] = -5.0f;
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::vector<uint32_t> frames[2];
        for (int k = 0; k < 2; ++k) {
            cScene scene(64, 64);
            scene.Begin();
            // An odd viewport: its origin and half sizes are not whole.
            scene.Viewport(3, 5, 60, 62);
            scene.Mode({3, 3, 1, 0x65, 15});
            scene.device->SetTransform(DRAWTS_WORLD, k == 0 ? &apart : &mixed);
            scene.Primitive(DRAWPT_TRIANGLELIST, Triangles(seed), 40);
            std::vector<sVertex> strip;
            for (int i = 0; i < 30; ++i) {
                strip.push_back({2.25f + 2.5f * static_cast<float>(i / 2), i % 2 ? 40.6f : 52.3f,
                                 0.0f, 0xFF102030u + static_cast<uint32_t>(i) * 0x070503u, 0, 0, 0,
                                 0, 0});
            }
            scene.Primitive(DRAWPT_TRIANGLESTRIP, strip, 28);
            scene.End();
            frames[k] = Pixels(scene);
        }
        EXPECT_EQ(frames[0], frames[1]) << "seed " << seed;
    }
}

TEST(DrawTransform, VerticesWithoutAFinitePositionAreDropped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One corner of a triangle covering the middle of the target.
    struct Case {
        float x, y, z;
        bool draws;
    } cases[] = {
        {2, 2, 0.5f, true},  {2, 2, -1e30f, true}, {2, 2, 3e38f, true}, {2, 2, inf, false},
        {2, 2, -inf, false}, {2, 2, nan, false},   {inf, 2, 0, false},  {2, nan, 0, false},
    };
    for (const Case &c : cases) {
        cScene scene(32, 32);
        scene.Begin();
        scene.Mode({1, 3, 1, 0x65, 15});
        const std::vector<sVertex> v = {{c.x, c.y, c.z, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
                                        {30, 2, 0.5f, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
                                        {2, 30, 0.5f, 0xFFFFFFFFu, 0, 0, 0, 0, 0}};
        scene.Primitive(DRAWPT_TRIANGLELIST, v, 1);
        scene.End();
        EXPECT_EQ((scene.At(8, 8) & 0xFFFFFF) != 0, c.draws) << c.x << " " << c.y << " " << c.z;
    }
}

TEST(DrawTransform, DrawsOfEverySizeAndKindInTurnMatchFreshDevices) {
    // Each draw alone on a fresh device, then all of them in turn on one:
    // what one draw leaves behind (buffers, the index list of an indexed
    // draw, the transform) must not show in the next.
    std::vector<sVertex> big;
    for (int i = 0; i < 400; ++i) {
        big.push_back({static_cast<float>(i / 2) * 0.3f, i % 2 ? 20.0f : 4.0f, 0.5f,
                       0xFF000000u | (static_cast<uint32_t>(i) * 0x010203u), 0, 0, 0, 0, 0});
    }
    std::vector<sVertex> quads;
    AddQuad(&quads, 4, 24, 10, 6, 0xFF00FF00u);
    AddQuad(&quads, 20, 24, 9, 7, 0xFFFF0000u);
    AddQuad(&quads, 40, 26, 12, 4, 0xFF0000FFu);
    // Two triangles as a plain list, after the indexed quads.
    const std::vector<sVertex> pair = {
        {10, 40, 0.5f, 0xFFFFFF00u, 0, 0, 0, 0, 0}, {40, 40, 0.5f, 0xFFFFFF00u, 0, 0, 0, 0, 0},
        {10, 52, 0.5f, 0xFFFFFF00u, 0, 0, 0, 0, 0}, {44, 44, 0.5f, 0xFF00FFFFu, 0, 0, 0, 0, 0},
        {60, 44, 0.5f, 0xFF00FFFFu, 0, 0, 0, 0, 0}, {60, 60, 0.5f, 0xFF00FFFFu, 0, 0, 0, 0, 0}};
    auto draw = [&](cScene &scene, int which) {
        if (which == 0) {
            scene.Primitive(DRAWPT_TRIANGLESTRIP, big, 398);
        } else if (which == 1) {
            scene.Quads(quads);
        } else {
            scene.Primitive(DRAWPT_TRIANGLELIST, pair, 2);
        }
    };
    cScene all(64, 64);
    all.Begin();
    all.Mode({1, 3, 1, 0x65, 15});
    cScene alone[3] = {cScene(64, 64), cScene(64, 64), cScene(64, 64)};
    for (int which = 0; which < 3; ++which) {
        // On a thread of its own, so that nothing any earlier draw left can
        // reach it.
        std::thread fresh([&] {
            alone[which].Begin();
            alone[which].Mode({1, 3, 1, 0x65, 15});
            draw(alone[which], which);
            alone[which].End();
        });
        fresh.join();
        draw(all, which);
    }
    all.End();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint32_t expected = 0xFF000000u;
            for (const cScene &s : alone) {
                if ((s.At(x, y) & 0xFFFFFF) != 0) {
                    expected = s.At(x, y);
                }
            }
            ASSERT_EQ(all.At(x, y), expected) << x << ", " << y;
        }
    }
}
