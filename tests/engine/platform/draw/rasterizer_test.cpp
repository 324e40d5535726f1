// What the rasterizer draws: small scenes of every draw state the engine
// uses against reference pictures, exact texel-scale copies, the fill rule,
// clipping and the refusal of bad indices.
//
// Reference pictures live in ref/ beside this file. Run the test program
// with QV_UPDATE_REFERENCES=1 to rewrite them after a deliberate change, and
// look at every rewritten picture before committing it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/platform/draw/png_file.h"
#include "engine/platform/draw/rasterizer.h"
#include "tests/engine/platform/draw/draw_scene.h"
#include "tests/support/test_support.h"

using namespace drawtest;

namespace {

// Compares the back buffer's colour (alpha is not shown) with a reference.
void ExpectReference(const cScene &scene, const char *name) {
    // The ASSERT macros return from this helper only, not from the calling test, so each test
    // calls it last, after scene.End().
    const std::string path =
        qvtest::SourcePath(std::string("tests/engine/platform/draw/ref/") + name + ".png");
    const uint32_t *pixels = scene.device->BackPixels();
    const int w = scene.device->Width();
    const int h = scene.device->Height();
    const char *update = std::getenv("QV_UPDATE_REFERENCES");
    // Unset, empty or a value beginning with 0 means compare. Anything else rewrites the reference
    // from the current drawing and returns without checking, so a run in that mode proves nothing
    // about the pixels.
    if (update && *update && *update != '0') {
        ASSERT_TRUE(drawWritePng(path.c_str(), pixels, w, h, w)) << path;
        return;
    }
    std::vector<uint32_t> ref;
    int rw = 0;
    int rh = 0;
    std::string error;
    ASSERT_TRUE(drawReadPng(path.c_str(), &ref, &rw, &rh, &error)) << path << ": " << error;
    ASSERT_EQ(rw, w);
    ASSERT_EQ(rh, h);
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Only the drawn pixel gets its alpha forced to 255: 0x00204060 in the back buffer
            // matches 0xFF204060 in the file. The reference is taken as read, so a picture with
            // alpha below 255 could never match.
            if ((pixels[y * w + x] | 0xFF000000u) != ref[y * w + x]) {
                if (differing++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    if (differing) {
        const std::string actual = qvtest::WorkDir() + "/" + name + ".actual.png";
        drawWritePng(actual.c_str(), pixels, w, h, w);
    }
    EXPECT_EQ(differing, 0) << name << ": first difference at (" << firstX << ", " << firstY << ")";
}

} // namespace

// Untextured fills, Gouraud colour, polygons as strips, lists and fans.
TEST(DrawReference, FillsAndPolygons) {
    cScene scene(64, 48);
    scene.Begin();
    std::vector<sVertex> v;
    scene.Mode({1, 3, 1, 0x65, 15}); // opaque fill: no blending
    AddQuad(&v, 2, 2, 28, 20, 0xFF3060C0u);
    scene.Quads(v);
    v.clear();
    scene.Mode({3, 3, 1, 0x65, 15}); // alpha below 255: blended
    // Covers x 16 to 44 and y 10 to 30, partly over the first quad and partly over bare
    // background, so the picture holds the blend over both.
    AddQuad(&v, 16, 10, 28, 20, 0x80FF8000u);
    scene.Quads(v);
    v.clear();
    scene.Mode({1, 3, 1, 0x65, 15});
    AddQuad(&v, 34, 2, 28, 20);
    // AddQuad's order is top left, top right, bottom left, bottom right, so the corners become
    // red, green, blue and white in that order.
    v[0].diffuse = 0xFFFF0000u;
    v[1].diffuse = 0xFF00FF00u;
    v[2].diffuse = 0xFF0000FFu;
    v[3].diffuse = 0xFFFFFFFFu;
    scene.Quads(v);
    // A strip of three vertices: one triangle.
    v = {{4, 46, 0.5f, 0xFFFFFF00u, 0, 0, 0, 0, 0},
         {14, 26, 0.5f, 0xFF00FFFFu, 0, 0, 0, 0, 0},
         {24, 46, 0.5f, 0xFFFF00FFu, 0, 0, 0, 0, 0}};
    scene.Primitive(DRAWPT_TRIANGLESTRIP, v, 1);
    // A fan: a hexagon around a centre.
    v.clear();
    v.push_back({44, 36, 0.5f, 0xFFFFFFFFu, 0, 0, 0, 0, 0});
    const float hexCos[7] = {1.0f, 0.5f, -0.5f, -1.0f, -0.5f, 0.5f, 1.0f};
    const float hexSin[7] = {0.0f, 0.8660254f, 0.8660254f, 0.0f, -0.8660254f, -0.8660254f, 0.0f};
    // Seven rim points close the hexagon: point 6 repeats point 0 in place and, being even too, in
    // colour, so the fan ends without a seam.
    for (int i = 0; i <= 6; ++i) {
        v.push_back({44 + 10 * hexCos[i], 36 + 10 * hexSin[i], 0.5f,
                     (i & 1) ? 0xFF804020u : 0xFF2040A0u, 0, 0, 0, 0, 0});
    }
    scene.Primitive(DRAWPT_TRIANGLEFAN, v, 6);
    scene.End();
    ExpectReference(scene, "fills_polygons");
}

// Stage-0 colour and alpha operations over a checked background.
TEST(DrawReference, StageZeroOperations) {
    cScene scene(80, 40);
    scene.Begin(0xFF606060u);
    std::vector<sVertex> v;
    scene.Mode({1, 3, 1, 0x65, 15});
    // Stripes 5 pixels wide every 10 pixels put light and dark background under every sprite, so a
    // blended mode can be told from an opaque one.
    for (int i = 0; i < 8; ++i) {
        AddQuad(&v, static_cast<float>(i * 10), 0, 5, 40, 0xFFE0E0E0u);
    }
    scene.Quads(v);
    CDrawTexture *tex = scene.Texture(16, 16, Picture(16, 16));
    // The first field picks the alpha, the second the colour; 2 takes the texture, 3 the vertex, 4
    // the product. A first field of 1 also leaves blending off.
    const sMode modes[] = {
        {2, 2, 1, 0x65, 15}, // texture colour and alpha
        {2, 3, 1, 0x65, 15}, // vertex colour, texture alpha
        {2, 4, 1, 0x65, 15}, // texture x vertex
        {2, 7, 1, 0x65, 15}, // texture + vertex, saturated
        {1, 2, 1, 0x65, 15}, // vertex alpha (opaque): no blending
        {3, 2, 1, 0x65, 15}, // vertex alpha, blended
        {4, 4, 1, 0x65, 15}, // product alpha
        {4, 7, 1, 0x65, 15},
    };
    int i = 0;
    for (const sMode &m : modes) {
        v.clear();
        scene.Mode(m);
        // Four cells of 20 pixels to a row: mode 5 lands at x = 1 * 20 + 2 = 22, y = 22. The
        // tint's channels all differ, so a wrong operand shows.
        AddQuad(&v, static_cast<float>((i % 4) * 20 + 2), static_cast<float>((i / 4) * 20 + 2), 16,
                16, 0xA04080C0u);
        scene.Quads(v, tex);
        ++i;
    }
    scene.End();
    ExpectReference(scene, "stage0_ops");
}

// Blend factors, the alpha test, the colour-write mask and specular add.
TEST(DrawReference, BlendMaskAndSpecular) {
    cScene scene(96, 24);
    scene.Begin(0xFF204060u);
    std::vector<sVertex> v;
    scene.Mode({1, 3, 1, 0x65, 15});
    for (int i = 0; i < 12; ++i) {
        AddQuad(&v, static_cast<float>(i * 8), 0, 4, 24, 0xFFC0A080u);
    }
    scene.Quads(v);
    CDrawTexture *tex = scene.Texture(16, 16, Picture(16, 16));
    // In the blend byte the low digit is the source factor and the high digit the target factor:
    // 0x65 is source alpha and its inverse, 0x25 source alpha and one, 0x22 one and one.
    struct sCell {
        sMode mode;
        uint32_t diffuse;
        uint32_t specular;
    } cells[] = {
        {{2, 2, 1, 0x65, 15}, 0xFFFFFFFFu, 0},           // standard sprite
        {{2, 2, 1, 0x25, 15}, 0xFFFFFFFFu, 0},           // source alpha, add
        {{2, 2, 1, 0x22, 15}, 0xFFFFFFFFu, 0},           // one, one
        {{1, 2, 1, 0x25, 15}, 0xFFFFFFFFu, 0},           // "and": not blended
        {{2, 2, 1, 0x65, 0x9}, 0xFFFFFFFFu, 0},          // red and alpha only
        {{2, 4, 1, 0x65, 15}, 0xFF808080u, 0x00603000u}, // specular added
    };
    int i = 0;
    for (const sCell &c : cells) {
        v.clear();
        scene.Mode(c.mode);
        // The last cell adds 0x60 to red and 0x30 to green over a texture halved by the grey
        // diffuse, which leaves room before the channels saturate.
        AddQuad(&v, static_cast<float>(i * 16), 4, 16, 16, c.diffuse, 0, 0, 1, 1, c.specular);
        scene.Quads(v, tex);
        ++i;
    }
    scene.End();
    ExpectReference(scene, "blend_mask_highlight");
}

// Stage 1 adds a wrapped texture at coordinates beyond 0..1; scaled and
// rotated sprites are filtered; opaque-format textures sample alpha 255.
TEST(DrawReference, StageOneScaledRotated) {
    cScene scene(96, 48);
    scene.Begin(0xFF102030u);
    CDrawTexture *tex = scene.Texture(16, 16, Picture(16, 16));
    std::vector<uint32_t> ripple(8 * 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            ripple[y * 8 + x] = ((x + y) % 4 == 0) ? 0xFF304050u : 0xFF000000u;
        }
    }
    CDrawTexture *caustic = scene.Texture(8, 8, ripple);
    std::vector<sVertex> v;
    scene.Mode({2, 2, 7, 0x65, 15});
    AddQuad(&v, 2, 2, 28, 28);
    // Same corner order as AddQuad. s runs over 3 units and t over 2, so the ripple repeats three
    // times across and twice down, starting off a texture edge.
    const float s[4] = {0.25f, 3.25f, 0.25f, 3.25f};
    const float t[4] = {0.5f, 0.5f, 2.5f, 2.5f};
    for (int k = 0; k < 4; ++k) {
        v[k].s = s[k];
        v[k].t = t[k];
    }
    scene.Quads(v, tex, caustic);

    scene.Mode({2, 2, 1, 0x65, 15});
    v.clear();
    AddQuad(&v, 34, 2, 40, 28); // scaled 2.5 x 1.75
    scene.Quads(v, tex);

    // The turn is about (85, 20), the centre of the 16 x 16 quad placed at (77, 12). Cosine and
    // sine are constants, so no math library rounding enters the reference.
    const sDrawMatrix rot = RotationCS(0.8660254f, 0.5f, 85.0f, 20.0f); // 30 degrees
    scene.device->SetTransform(DRAWTS_WORLD, &rot);
    v.clear();
    AddQuad(&v, 77, 12, 16, 16);
    scene.Quads(v, tex);
    sDrawMatrix id{};
    for (int k = 0; k < 4; ++k) {
        id.m[k][k] = 1.0f;
    }
    // The world transform stays set until replaced; without the identity the next sprite would be
    // rotated as well.
    scene.device->SetTransform(DRAWTS_WORLD, &id);

    CDrawTexture *opaque = scene.Texture(16, 16, Picture(16, 16), DRAWFMT_X8R8G8B8);
    v.clear();
    AddQuad(&v, 4, 32, 16, 16);
    scene.Quads(v, opaque);
    scene.End();
    ExpectReference(scene, "stage1_scaled_rotated");
}

// Lines one pixel wide, an outline strip, and drawing clipped to a viewport.
TEST(DrawReference, LinesAndViewport) {
    cScene scene(64, 40);
    scene.Begin();
    scene.Mode({1, 3, 1, 0x65, 15});
    std::vector<sVertex> v = {
        {2, 2, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0}, {30, 2, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0},
        {2, 4, 0.5f, 0xFF00FF00u, 0, 0, 0, 0, 0}, {30, 20, 0.5f, 0xFF0000FFu, 0, 0, 0, 0, 0},
        {4, 6, 0.5f, 0xFFFFFF00u, 0, 0, 0, 0, 0}, {10, 38, 0.5f, 0xFFFFFF00u, 0, 0, 0, 0, 0}};
    scene.Primitive(DRAWPT_LINELIST, v, 3);
    scene.Mode({3, 3, 1, 0x65, 15});
    // The fifth point repeats the first to close the outline with 4 lines. At alpha 0xC0 a corner
    // pixel drawn by two lines comes out brighter than its neighbours, so the picture records how
    // line ends meet.
    v = {{34, 4, 0.5f, 0xC0FFFFFFu, 0, 0, 0, 0, 0},
         {60, 4, 0.5f, 0xC0FFFFFFu, 0, 0, 0, 0, 0},
         {60, 18, 0.5f, 0xC0FFFFFFu, 0, 0, 0, 0, 0},
         {34, 18, 0.5f, 0xC0FFFFFFu, 0, 0, 0, 0, 0},
         {34, 4, 0.5f, 0xC0FFFFFFu, 0, 0, 0, 0, 0}};
    scene.Primitive(DRAWPT_LINESTRIP, v, 4);
    // Arguments are left, top, right, bottom, the last two exclusive. The first quad loses its
    // left and top parts, the second what lies beyond x 60 and y 38.
    scene.Viewport(36, 22, 60, 38);
    CDrawTexture *tex = scene.Texture(16, 16, Picture(16, 16));
    scene.Mode({2, 2, 1, 0x65, 15});
    v.clear();
    AddQuad(&v, 28, 16, 20, 20); // both cut by the viewport's edges
    AddQuad(&v, 50, 30, 20, 20);
    scene.Quads(v, tex);
    scene.End();
    ExpectReference(scene, "lines_viewport");
}

// At one texel per pixel filtering must not alter anything, on the rectangle shortcut or on the
// general triangle path; Stats().fastRects tells which one ran.
TEST(DrawRaster, TexelScaleReproducesPixels) {
    const std::vector<uint32_t> pic = Picture(128, 64);
    struct sCase {
        const char *name;
        float x, y;
        int srcX, srcY, w, h;
        bool viaQuadPath;
    } cases[] = {
        {"whole texture", 0, 0, 0, 0, 128, 64, true},
        {"atlas piece at an offset", 13, 7, 37, 11, 40, 30, true},
        {"general triangles", 5, 9, 20, 3, 50, 41, false},
    };
    for (const sCase &c : cases) {
        cScene scene(140, 80);
        scene.Begin();
        CDrawTexture *tex = scene.Texture(128, 64, pic);
        scene.Mode({1, 2, 1, 0x65, 15}); // texture colour, no blending
        std::vector<sVertex> v;
        // The coordinates are texel edges over the texture size: the atlas piece spans 37/128 to
        // 77/128 across 40 pixels, one texel a pixel. Dividing by powers of two keeps them exact
        // in float.
        AddQuad(&v, c.x, c.y, static_cast<float>(c.w), static_cast<float>(c.h), 0xFFFFFFFFu,
                c.srcX / 128.0f, c.srcY / 64.0f, (c.srcX + c.w) / 128.0f, (c.srcY + c.h) / 64.0f);
        if (c.viaQuadPath) {
            scene.Quads(v, tex);
        } else {
            // tl, tr, br and tl, br, bl: not the quad pattern.
            std::vector<sVertex> tris = {v[0], v[1], v[3], v[0], v[3], v[2]};
            scene.Primitive(DRAWPT_TRIANGLELIST, tris, 2, tex);
        }
        scene.End();
        EXPECT_EQ(scene.device->Stats().fastRects, c.viaQuadPath ? 1u : 0u) << c.name;
        int wrong = 0;
        for (int y = 0; y < 80; ++y) {
            for (int x = 0; x < 140; ++x) {
                // Maps a pixel back to its texel: in the atlas case pixel (13, 7) gives texel (37,
                // 11). Outside the quad the result can be out of range, so pic is read only when
                // inside holds.
                const int sx = x - static_cast<int>(c.x) + c.srcX;
                const int sy = y - static_cast<int>(c.y) + c.srcY;
                const bool inside = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                const uint32_t expected = inside ? (pic[sy * 128 + sx] & 0x00FFFFFFu) : 0x00000000u;
                if ((scene.At(x, y) & 0x00FFFFFFu) != expected) {
                    ++wrong;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// Additive drawing with a fixed colour counts how often each pixel is hit.
TEST(DrawRaster, SharedEdgesCoverEachPixelOnce) {
    struct sCase {
        const char *name;
        uint32_t type;
        std::vector<sVertex> v;
        uint32_t count;
    };
    // One hit leaves 0x101010, two leave 0x202020, and many saturate at 0xFF, so a repeated hit
    // never looks like a single one.
    const uint32_t c = 0xFF101010u;
    std::vector<sCase> cases;
    cases.push_back({"quad split on its diagonal, fractional corners",
                     DRAWPT_TRIANGLELIST,
                     {{1.3f, 0.7f, 0.5f, c, 0, 0, 0, 0, 0},
                      {20.6f, 0.7f, 0.5f, c, 0, 0, 0, 0, 0},
                      {1.3f, 10.2f, 0.5f, c, 0, 0, 0, 0, 0},
                      {1.3f, 10.2f, 0.5f, c, 0, 0, 0, 0, 0},
                      {20.6f, 0.7f, 0.5f, c, 0, 0, 0, 0, 0},
                      {20.6f, 10.2f, 0.5f, c, 0, 0, 0, 0, 0}},
                     2});
    // Twelve triangles need the centre and 13 rim points, the last one coming round to the first.
    // The 0.1 radian offset keeps the spokes off the axes.
    sCase fan{"fan of twelve around an off-grid centre", DRAWPT_TRIANGLEFAN, {}, 12};
    fan.v.push_back({16.37f, 15.81f, 0.5f, c, 0, 0, 0, 0, 0});
    for (int i = 0; i <= 12; ++i) {
        const double a = i * 3.14159265358979323846 / 6.0 + 0.1;
        fan.v.push_back({16.37f + 13.0f * static_cast<float>(std::cos(a)),
                         15.81f + 11.0f * static_cast<float>(std::sin(a)), 0.5f, c, 0, 0, 0, 0, 0});
    }
    cases.push_back(fan);
    sCase strip{"zigzag strip on pixel-centre lines", DRAWPT_TRIANGLESTRIP, {}, 10};
    // Even points sit at y 3.5 and x 2.5, 7.5, 12.5 and so on; less the half pixel these are exact
    // pixel centres, where neighbouring triangles meet. Only the fill rule's tie-break keeps such
    // a pixel from being hit twice. 12 points make 10 triangles.
    for (int i = 0; i < 12; ++i) {
        strip.v.push_back({2.5f + 2.5f * i, (i & 1) ? 28.5f : 3.5f, 0.5f, c, 0, 0, 0, 0, 0});
    }
    cases.push_back(strip);
    for (const sCase &k : cases) {
        cScene scene(40, 32);
        scene.Begin(0xFF000000u);
        scene.Mode({3, 3, 1, 0x22, 15});
        scene.Primitive(k.type, k.v, k.count);
        scene.End();
        int covered = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 40; ++x) {
                const uint32_t p = scene.At(x, y) & 0x00FFFFFFu;
                ASSERT_TRUE(p == 0 || p == 0x101010u)
                    << k.name << ": pixel (" << x << ", " << y << ") hit more than once";
                covered += p != 0;
            }
        }
        // Stops an empty picture from passing, since the loop above accepts pixels that were never
        // hit.
        EXPECT_GT(covered, 20) << k.name;
    }
    // The quad's pixels: centres inside [1.3 - 0.5, 20.6 - 0.5) x [0.7 - 0.5, 10.2 - 0.5).
    cScene scene(40, 32);
    scene.Begin();
    scene.Mode({3, 3, 1, 0x22, 15});
    scene.Primitive(cases[0].type, cases[0].v, 2);
    scene.End();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The whole numbers in [0.8, 20.1) are 1 to 20 and in [0.2, 9.7) are 1 to 9. Checking
            // every pixel here also finds gaps along the diagonal, which the count above cannot.
            const bool inside = x >= 1 && x <= 20 && y >= 1 && y <= 9;
            EXPECT_EQ((scene.At(x, y) & 0xFFFFFF) != 0, inside) << x << ", " << y;
        }
    }
}

TEST(DrawRaster, ViewportClipsAndWildCoordinatesAreSafe) {
    cScene scene(32, 32);
    scene.Begin(0xFF000000u);
    scene.Viewport(8, 4, 20, 30);
    scene.Mode({1, 3, 1, 0x65, 15});
    std::vector<sVertex> v;
    // White fills the viewport first. The red shapes drawn after it can only turn white into red,
    // so no pixel inside may end up black.
    AddQuad(&v, -100, -100, 1000, 1000, 0xFFFFFFFFu);
    scene.Quads(v);
    // Huge, infinite and NaN corners draw what they can or nothing, safely.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Read first as two triangles, then as three lines. Triangle one has huge but finite corners,
    // triangle two infinite and NaN ones; the second line ends at infinity and the third has NaN
    // at both ends.
    std::vector<sVertex> wild = {
        {-1e30f, 2, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0}, {1e30f, 2, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0},
        {3, 1e9f, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0},   {inf, 3, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0},
        {nan, 3, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0},    {5, nan, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0}};
    scene.Primitive(DRAWPT_TRIANGLELIST, wild, 2);
    scene.Primitive(DRAWPT_LINELIST, wild, 3);
    // Unlike the first line above, which stays at y 2 over the viewport's top edge of 4, this one
    // passes through the viewport, at about y 16.
    std::vector<sVertex> across = {{-1e30f, 1, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0},
                                   {1e30f, 31, 0.5f, 0xFFFF0000u, 0, 0, 0, 0, 0}};
    scene.Primitive(DRAWPT_LINESTRIP, across, 1);
    scene.End();
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 8 && x < 20 && y >= 4 && y < 30;
            const uint32_t p = scene.At(x, y) & 0x00FFFFFFu;
            if (inside) {
                EXPECT_NE(p, 0u) << x << ", " << y;
            } else {
                EXPECT_EQ(p, 0u) << x << ", " << y;
            }
        }
    }
}

// Each bad call must be refused as a whole: triangle 0, 1, 2 of the index list is valid and would
// show in the final check. The wrapping count 0x55555556 times 3 is 0x100000002, which in 32 bits
// leaves 2, a total that would look valid for four vertices.
TEST(DrawRaster, IndexOutsideTheVertexRangeDrawsNothing) {
    cScene scene(16, 16);
    scene.Begin();
    scene.Mode({1, 3, 1, 0x65, 15});
    std::vector<sVertex> v;
    AddQuad(&v, 0, 0, 16, 16, 0xFFFFFFFFu);
    scene.Upload(v);
    CDrawIndexBuffer *ib = nullptr;
    ASSERT_EQ(scene.device->CreateIndexBuffer(12, 0, DRAWFMT_INDEX16, DRAWPOOL_DEFAULT, &ib),
              DRAW_OK);
    uint8_t *p = nullptr;
    ib->Lock(0, 0, &p, 0);
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 4}; // 4 is past the four vertices
    std::memcpy(p, idx, sizeof(idx));
    ib->Unlock();
    scene.device->SetIndices(ib, 0);
    EXPECT_EQ(scene.device->DrawIndexedPrimitive(DRAWPT_TRIANGLELIST, 0, 4, 0, 2),
              DRAW_ERR_INVALIDCALL);
    // Indices past the end of the index buffer, vertices past the stream.
    EXPECT_EQ(scene.device->DrawIndexedPrimitive(DRAWPT_TRIANGLELIST, 0, 4, 1, 2),
              DRAW_ERR_INVALIDCALL);
    EXPECT_EQ(scene.device->DrawPrimitive(DRAWPT_TRIANGLELIST, 2046, 1), DRAW_ERR_INVALIDCALL);
    // A count whose vertex total wraps around 32 bits.
    EXPECT_EQ(scene.device->DrawPrimitive(DRAWPT_TRIANGLELIST, 0, 0x55555556u),
              DRAW_ERR_INVALIDCALL);
    scene.End();
    ib->Release();
    for (int i = 0; i < 16 * 16; ++i) {
        ASSERT_EQ(scene.device->BackPixels()[i] & 0xFFFFFF, 0u);
    }
}

// 67 pixels are not a multiple of 4, 8 or 16, so the tail of the row is compared too. The fixed
// seed gives the same pixels on every run.
TEST(DrawRaster, VectorRowsMatchPortableRows) {
    std::mt19937 rng(1234);
    for (int mode : {RASTER_ROW_COPY, RASTER_ROW_ALPHA, RASTER_ROW_ADD, RASTER_ROW_ADDALPHA}) {
        for (uint32_t alphaOr : {0u, 0xFF000000u}) {
            for (uint32_t alphaMin : {0u, 2u}) {
                std::vector<uint32_t> src(67);
                std::vector<uint32_t> dst(67);
                for (size_t i = 0; i < src.size(); ++i) {
                    src[i] = rng();
                    dst[i] = rng();
                    if (i % 5 == 0) {
                        src[i] |= 0xFF000000u; // opaque runs
                    }
                    // Runs after the opaque step and wins over it: pixel 35 first gets alpha 255,
                    // then the mask leaves 1, below an alphaMin of 2.
                    if (i % 7 == 0) {
                        src[i] &= 0x01FFFFFFu; // below the alpha test
                    }
                }
                std::vector<uint32_t> a = dst;
                std::vector<uint32_t> b = dst;
                rasterBlendRowPortable(a.data(), src.data(), 67, alphaOr, mode, alphaMin);
                rasterBlendRow(b.data(), src.data(), 67, alphaOr, mode, alphaMin);
                EXPECT_EQ(a, b) << "mode " << mode << " or " << alphaOr << " min " << alphaMin;
            }
        }
    }
}

// The blending rows take whole groups of pixels at a time: groups that are
// all opaque, all transparent, all below the alpha test, or mixed, at every
// alpha value, at every start and length (so that each group size and the
// tail are used), must give the portable result in every blend.
TEST(DrawRaster, BlendRowGroupsMatchPortableRows) {
    std::mt19937 rng(99);
    std::vector<uint32_t> src(2048);
    std::vector<uint32_t> dst(src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        uint32_t alpha = 0;
        switch ((i / 8) % 5) {
        case 0:
            alpha = 255;
            break;
        case 1:
            alpha = static_cast<uint32_t>(i & 1);
            break;
        case 2:
            // 7 is odd, so i * 7 passes through all 256 values; the eight pixels of this kind in
            // every 40 reach them all within 1280 pixels.
            alpha = static_cast<uint32_t>(i * 7) & 255; // every value over the row
            break;
        case 3:
            alpha = (i & 1) ? 255u : 0u;
            break;
        default:
            alpha = 0; // whole groups that leave the target as it is
            break;
        }
        src[i] = alpha << 24 | (rng() & 0xFFFFFFu);
        dst[i] = rng();
    }
    for (int mode : {RASTER_ROW_ALPHA, RASTER_ROW_ADD, RASTER_ROW_ADDALPHA}) {
        for (uint32_t alphaOr : {0u, 0xFF000000u}) {
            // 256 is above the largest alpha, 255, so no alpha value reaches it.
            for (uint32_t alphaMin : {0u, 2u, 256u}) {
                // Starts 1 to 7 shift the eight-pixel runs, so that a group straddles two kinds.
                // The furthest reach is 8 + 2000 = 2008 of 2048 pixels. Whole buffers are
                // compared, so a write before the start or past the count is found as well.
                for (int start = 0; start < 9; ++start) {
                    for (int count : {1, 3, 4, 7, 8, 9, 12, 15, 16, 17, 31, 64, 2000}) {
                        std::vector<uint32_t> a = dst;
                        std::vector<uint32_t> b = dst;
                        rasterBlendRowPortable(a.data() + start, src.data() + start, count, alphaOr,
                                               mode, alphaMin);
                        rasterBlendRow(b.data() + start, src.data() + start, count, alphaOr, mode,
                                       alphaMin);
                        ASSERT_EQ(a, b) << "mode " << mode << " or " << alphaOr << " min "
                                        << alphaMin << " start " << start << " count " << count;
                    }
                }
            }
        }
        // Many rows at once: the same as row by row.
        std::vector<uint32_t> a = dst;
        std::vector<uint32_t> b = dst;
        // Target rows are 100 apart and 70 wide, so the 30 pixels between them must stay
        // untouched; source rows 50 apart overlap, which does not matter as they are only read.
        for (int r = 0; r < 20; ++r) {
            rasterBlendRowPortable(a.data() + r * 100, src.data() + r * 50, 70, 0, mode, 2);
        }
        rasterBlendRows(b.data(), 100, src.data(), 50, 70, 20, 0, mode, 2);
        EXPECT_EQ(a, b) << "mode " << mode;
    }
}

// Scaled and rotated sprites in every blend the vector spans handle, plain,
// tinted and with corner colours, with edges that clamp, drawn once by the vector code and once by
// the portable code: the pixels must be the same on every machine.
TEST(DrawRaster, VectorSpansMatchPortableSpans) {
    // Draws the whole scene under one setting. rasterSetPortable acts beyond this scene, so it is
    // put back to false before returning; otherwise later drawing would stay on the portable code.
    auto render = [](bool portable) {
        rasterSetPortable(portable);
        cScene scene(96, 64);
        scene.Begin(0xFF305070u);
        CDrawTexture *tex = scene.Texture(16, 16, Picture(16, 16));
        CDrawTexture *opaque = scene.Texture(16, 16, Picture(16, 16), DRAWFMT_X8R8G8B8);
        // Centres are 22 pixels apart and quads 26.6 wide, so neighbours overlap and blend over
        // each other. The last draw is scaled but not turned.
        const struct {
            sMode mode;
            float angle;
            CDrawTexture *t;
            uint32_t color;
        } draws[] = {{{1, 2, 1, 0x65, 15}, 10.0f, opaque, 0xFFFFFFFFu},
                     {{2, 2, 1, 0x65, 15}, 33.0f, tex, 0xFFFFFFFFu},
                     {{2, 2, 1, 0x22, 15}, -21.0f, tex, 0xFFFFFFFFu},
                     {{4, 4, 1, 0x65, 15}, 0.0f, tex, 0xC080FFA0u}};
        int i = 0;
        for (const auto &d : draws) {
            scene.Mode(d.mode);
            const float cx = 16.0f + 22.0f * i;
            const sDrawMatrix rot = Rotation(d.angle, cx, 32.0f);
            scene.device->SetTransform(DRAWTS_WORLD, &rot);
            std::vector<sVertex> v;
            AddQuad(&v, cx - 13.3f, 32.0f - 17.6f, 26.6f, 35.2f, d.color);
            scene.Quads(v, d.t);
            ++i;
        }
        // Corner colours: texture times an interpolated colour, in colour
        // and alpha, and in colour only.
        const sDrawMatrix rot = Rotation(-12.0f, 48.0f, 32.0f);
        scene.device->SetTransform(DRAWTS_WORLD, &rot);
        for (const sMode m : {sMode{4, 4, 1, 0x65, 15}, sMode{2, 4, 1, 0x22, 15}}) {
            scene.Mode(m);
            std::vector<sVertex> v;
            AddQuad(&v, 20.4f, 10.2f, 55.1f, 41.7f, 0xFFFFFFFFu);
            // Corner alphas of 255, 128, 16 and, in the untouched fourth corner, 255 make alpha
            // vary across the quad as well as colour.
            v[0].diffuse = 0xFF20FF80u;
            v[1].diffuse = 0x80FF2040u;
            v[2].diffuse = 0x10FFFFFFu;
            scene.Quads(v, tex);
        }
        scene.End();
        rasterSetPortable(false);
        return std::vector<uint32_t>(scene.device->BackPixels(),
                                     scene.device->BackPixels() + 96 * 64);
    };
    const std::vector<uint32_t> portable = render(true);
    const std::vector<uint32_t> vector = render(false);
    int differing = 0;
    for (size_t i = 0; i < portable.size(); ++i) {
        differing += portable[i] != vector[i];
    }
    EXPECT_EQ(differing, 0);
}

// Culling by screen winding, with screen-space vertices from caller memory.
TEST(DrawRaster, CullModesFollowScreenWinding) {
    // Field order has to match the shader flags below: four floats for position and rhw, then the
    // colour, 20 bytes with no padding, passed as the stride.
    struct sScreenVertex {
        float x, y, z, rhw;
        uint32_t diffuse;
    };
    // With y pointing down, right along the top and then back down to the left is clockwise on
    // screen; counter swaps the last two corners to turn it round.
    const sScreenVertex clockwise[3] = {
        {2, 2, 0.5f, 1, 0xFFFFFFFFu}, {14, 2, 0.5f, 1, 0xFFFFFFFFu}, {2, 14, 0.5f, 1, 0xFFFFFFFFu}};
    const sScreenVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct sCase {
        uint32_t cull;
        bool clockwiseDrawn;
        bool counterDrawn;
    } cases[] = {
        {DRAWCULL_NONE, true, true}, {DRAWCULL_CW, false, true}, {DRAWCULL_CCW, true, false}};
    for (const sCase &c : cases) {
        for (bool cw : {true, false}) {
            cScene scene(16, 16);
            scene.Begin();
            scene.Mode({1, 3, 1, 0x65, 15});
            scene.device->SetRenderState(DRAWRS_CULLMODE, c.cull);
            ASSERT_EQ(scene.device->SetVertexShader(DRAWFVF_XYZRHW | DRAWFVF_DIFFUSE), DRAW_OK);
            ASSERT_EQ(scene.device->DrawPrimitiveUP(
                          DRAWPT_TRIANGLELIST, 1, cw ? clockwise : counter, sizeof(sScreenVertex)),
                      DRAW_OK);
            scene.End();
            // Pixel (4, 4) lies well inside the triangle, whose long edge runs along x + y = 16. A
            // culled draw still returns DRAW_OK, so the pixel alone tells whether it was drawn.
            EXPECT_EQ(scene.At(4, 4) == 0xFFFFFFFFu, cw ? c.clockwiseDrawn : c.counterDrawn)
                << "cull " << c.cull << " clockwise " << cw;
        }
    }
}
