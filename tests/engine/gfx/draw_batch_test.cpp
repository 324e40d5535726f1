/*
 * Tests of two-dimensional drawing from the calls down to the pixels: quads are gathered into
 * batches, flushed to a headless device, and the finished frame is read back. Counters and render
 * states on the device show how draws were grouped, and queued quads need a flush before such a
 * reading because they have not reached the device yet. Pixels and stored reference pictures show
 * what came out. Drawing lies between grBeginScene and grEndScene, and the frame is read after the
 * scene has ended.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/textures.h"
#include "engine/platform/draw/draw_device.h"
#include "tests/engine/gfx/gfx_fixtures.h"

namespace {

using gfxtest::CPixelSprite;
using gfxtest::GfxTest;
using gfxtest::MakeImage;

// A small deterministic pixel generator for test images.
uint32_t Hash(uint32_t x) {
    // The shifts and multiplications spread the input bits over the word, so neighbouring pixels
    // get unrelated colours and an error of one texel shows up as a mismatch. The arithmetic is
    // unsigned and wraps, so the same input gives the same picture on each run.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

class DrawBatchTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        StartDevice(64, 64);
    }
    // This is a running total, so tests take a reading before and after some draws and compare the
    // difference.
    uint64_t DeviceDraws() const { return grGetDevice()->Stats().drawCalls; }
    // This reads the device's own state, so a draw has to be flushed before its state can be seen
    // here.
    uint32_t RenderState(uint32_t state) const {
        uint32_t v = 0;
        grGetDevice()->GetRenderState(state, &v);
        return v;
    }
    // A checker of two colours over the whole screen, 8-pixel squares.
    void Checker() {
        // The square at (0, 0) is 0xFFA06030; its neighbour at (8, 0) gives 8 / 8 = 1, which is
        // odd, so 0xFF3060A0. The scene with a colour mask depends on these exact values.
        for (int y = 0; y < 64; y += 8)
            for (int x = 0; x < 64; x += 8)
                grFillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + 8),
                           static_cast<float>(y + 8),
                           ((x + y) / 8) % 2 ? 0xFF3060A0u : 0xFFA06030u);
    }
};

// The expected frame is (|time| % period) * frames / period in integers: 999 in a period of 1000
// with 4 frames gives 3996 / 1000 = 3, and 1000 wraps to 0. A negative time counts by its size, so
// -250 gives the same frame as 250, and a period of 0 gives frame 0.
TEST(FrameChoice, Table) {
    struct Case {
        // INT_MIN has no positive int counterpart, yet its size 2147483648 must still work: 648 *
        // 4 / 1000 = 2. In the last row the remainder is 32767, and 32767 * 60000 / 65535 is
        // 29999; multiplying before taking the remainder would overflow an int.
        int time, period, frames, expected;
    } cases[] = {
        {0, 1000, 4, 0},       {250, 1000, 4, 1},
        {999, 1000, 4, 3},     {1000, 1000, 4, 0},
        {-250, 1000, 4, 1},    {123, 0, 4, 0},
        {INT_MIN, 1000, 4, 2}, {INT_MAX, 7, 3, 0},
        {5, 10, 1, 0},         {INT_MAX, 65535, 60000, 2147483647 % 65535 * 60000LL / 65535},
    };
    for (const Case &c : cases)
        EXPECT_EQ(grFrameForTime(c.time, c.period, c.frames), c.expected)
            << c.time << " " << c.period << " " << c.frames;
}

TEST_F(DrawBatchTest, PiecesJoinAndSplit) {
    CPixelSprite a(16, 16, std::vector<uint32_t>(256, 0xFFFFFFFF));
    CPixelSprite b(16, 16, std::vector<uint32_t>(256, 0xFF00FF00));
    grBeginScene();
    // Empties the batch before the first reading, so that nothing but the draws below falls
    // between the two counts.
    grFlushBatch();
    uint64_t before = DeviceDraws();
    // Same texture and state: one indexed call.
    grDrawSpriteAt(0, 0, &a);
    grDrawSpriteAt(20, 0, &a);
    grFlushBatch();
    EXPECT_EQ(DeviceDraws() - before, 1u);
    // Two quads of two triangles each make the 4 primitives.
    EXPECT_EQ(grBatchStats().lastIndexed, 1);
    EXPECT_EQ(grBatchStats().lastPrimitives, 4);

    // A texture change and a state change each split the batch.
    before = DeviceDraws();
    // The flush above left the batch empty, so these four draws make four calls: sprite a, then
    // another texture, then the same texture with other blend factors, then a fill with no
    // texture.
    grDrawSpriteAt(0, 20, &a);
    grDrawSpriteAt(20, 20, &b);
    grDrawSpritePart(sDrawState{2, 2, 1, 0x22, 15}, 40, 20, 16, 16, &b, 0, 0, 0xFFFFFFFF, 0);
    grFillRect(0, 40, 4, 44, 0xFFFFFFFF);
    grFlushBatch();
    EXPECT_EQ(DeviceDraws() - before, 4u);
    // A single quad is a two-triangle strip.
    EXPECT_EQ(grBatchStats().lastType, static_cast<uint32_t>(DRAWPT_TRIANGLESTRIP));
    EXPECT_EQ(grBatchStats().lastIndexed, 0);

    // At most 511 quads share one call (counted from a fresh vertex ring).
    grSetRenderTarget(nullptr);
    // 512 quads exceed the limit by one, giving a full call and then a call for the last quad
    // alone, which is why the last type is a strip again.
    before = DeviceDraws();
    for (int i = 0; i < 512; ++i)
        grFillRect(static_cast<float>(i % 64), 50, static_cast<float>(i % 64 + 1), 51, 0xFF0000FF);
    grFlushBatch();
    EXPECT_EQ(DeviceDraws() - before, 2u);
    EXPECT_EQ(grBatchStats().lastType, static_cast<uint32_t>(DRAWPT_TRIANGLESTRIP));
    grEndScene(nullptr, nullptr);
    // Column 40 is painted by quads of the full call; the lone last quad is at 511 % 64 = 63.
    EXPECT_EQ(Pixel(40, 50), 0xFF0000FFu);
}

TEST_F(DrawBatchTest, BlendFollowsTheDrawState) {
    CPixelSprite a(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    // A first field of 2 turns blending on. With 1 it stays off for 0x65 and 0x25, but 0x22 blends
    // either way.
    struct Case {
        sDrawState state;
        uint32_t blend;
    } cases[] = {
        {{2, 2, 1, 0x65, 15}, 1}, {{1, 2, 1, 0x65, 15}, 0}, {{2, 2, 1, 0x22, 15}, 1},
        {{1, 2, 1, 0x22, 15}, 1}, {{1, 2, 1, 0x25, 15}, 0}, {{2, 2, 1, 0x25, 15}, 1},
    };
    grBeginScene();
    for (const Case &c : cases) {
        grDrawSpritePart(c.state, 0, 0, 8, 8, &a, 0, 0, 0xFFFFFFFF, 0);
        grFlushBatch();
        EXPECT_EQ(RenderState(DRAWRS_ALPHABLENDENABLE), c.blend) << int(c.state.blend);
        EXPECT_EQ(RenderState(DRAWRS_ALPHATESTENABLE), c.blend);
        // The blend byte holds the source factor in its low four bits and the destination factor
        // in its high four: 0x65 gives 5 and 6. Both reach the device even in the rows where
        // blending is off.
        EXPECT_EQ(RenderState(DRAWRS_SRCBLEND), c.state.blend & 15u);
        EXPECT_EQ(RenderState(DRAWRS_DESTBLEND), c.state.blend >> 4u);
    }
    // Fills blend only below alpha 255.
    grFillRect(0, 0, 4, 4, 0xFFFFFFFF);
    grFlushBatch();
    EXPECT_EQ(RenderState(DRAWRS_ALPHABLENDENABLE), 0u);
    grFillRect(0, 0, 4, 4, 0xFEFFFFFF);
    grFlushBatch();
    EXPECT_EQ(RenderState(DRAWRS_ALPHABLENDENABLE), 1u);
    grEndScene(nullptr, nullptr);
}

TEST_F(DrawBatchTest, SourceRectangleOutsideDrawsNothing) {
    CPixelSprite a(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF));
    grBeginScene();
    grFlushBatch();
    const uint64_t before = DeviceDraws();
    // A source rectangle that leaves the 8 x 8 image is refused whole, not cut down to the part
    // inside. In order: too large, starting at -1, ending at 1 + 8 = 9, an empty source, an empty
    // destination, and no sprite.
    grDrawSpriteRect(kDrawStateStandard, 0, 0, 9, 9, &a, 0, 0, 9, 9, 0xFFFFFFFF, 0);
    grDrawSpriteRect(kDrawStateStandard, 0, 0, 8, 8, &a, -1, 0, 8, 8, 0xFFFFFFFF, 0);
    grDrawSpriteRect(kDrawStateStandard, 0, 0, 8, 8, &a, 1, 0, 8, 8, 0xFFFFFFFF, 0);
    grDrawSpriteRect(kDrawStateStandard, 0, 0, 8, 8, &a, 0, 0, 0, 8, 0xFFFFFFFF, 0);
    grDrawSpriteRect(kDrawStateStandard, 0, 0, 0, 8, &a, 0, 0, 8, 8, 0xFFFFFFFF, 0);
    grDrawSpriteRect(kDrawStateStandard, 0, 0, 8, 8, nullptr, 0, 0, 8, 8, 0xFFFFFFFF, 0);
    grFlushBatch();
    EXPECT_EQ(DeviceDraws(), before);
    grEndScene(nullptr, nullptr);
    EXPECT_EQ(Pixel(2, 2), 0xFF000000u);
}

TEST_F(DrawBatchTest, PolygonLimitsAndIndices) {
    std::vector<float> xy;
    std::vector<uint32_t> colors;
    // The points repeat as (2, 2), (60, 2), (2, 60), so the first three make one triangle and a
    // long list stays on the screen.
    for (int i = 0; i < 2049; ++i) {
        xy.push_back(static_cast<float>(i % 3 == 1 ? 60 : 2));
        xy.push_back(static_cast<float>(i % 3 == 2 ? 60 : 2));
        colors.push_back(0xFFFFFFFF);
    }
    // Its indices are zeros, which are valid for three vertices, so the count of 1025 triangles is
    // the one reason to refuse it.
    std::vector<uint16_t> bigIndex(3 * 1025, 0);
    const uint16_t badIndex[3] = {0, 1, 3};
    const uint16_t goodIndex[6] = {0, 1, 2, 2, 1, 3};
    // The vertex count may run from 3 to 2048, with 2 and 2049 just outside. An index must be
    // below the vertex count, so 3 fails with three vertices and passes with four. Zero triangles
    // with no indices is a valid record, drawn from the vertices alone.
    struct Case {
        int vertices, triangles;
        const uint16_t *indices;
        bool draws;
    } cases[] = {
        {2049, 0, nullptr, false}, {3, 1025, bigIndex.data(), false},
        {3, 1, badIndex, false},   {2, 0, nullptr, false},
        {3, 0, nullptr, true},     {4, 2, goodIndex, true},
        {2048, 0, nullptr, true},
    };
    for (const Case &c : cases) {
        grBeginScene();
        grFlushBatch();
        const uint64_t before = DeviceDraws();
        sPolygonDrawRecord r;
        r.state = sDrawState{1, 3, 1, 0x65, 15};
        r.vertexCount = c.vertices;
        r.xy = xy.data();
        r.colors = colors.data();
        r.triangleCount = c.triangles;
        r.indices = c.indices;
        grDrawPolygon(r);
        // No flush comes between the draw and this reading: a polygon reaches the device at once
        // instead of waiting in the batch.
        EXPECT_EQ(DeviceDraws() - before, c.draws ? 1u : 0u) << c.vertices << " " << c.triangles;
        grEndScene(nullptr, nullptr);
        if (c.vertices == 3 && c.draws) {
            // One triangle: (2, 2), (60, 2), (2, 60).
            EXPECT_EQ(Pixel(10, 10), 0xFFFFFFFFu);
            // The slanted edge runs where x + y is 62, so (50, 50) lies beyond it and must stay
            // black.
            EXPECT_EQ(Pixel(50, 50), 0xFF000000u);
        }
    }
}

TEST_F(DrawBatchTest, TransformPushPopAndViewport) {
    grBeginScene();
    // The translation sits in the last row, 10 across in one matrix and 20 down in the other, so
    // the one left at the end can be recognised by its numbers.
    float first[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    float second[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 20, 0, 1};
    grPushTransform(first);
    grPushTransform(second);
    grPopTransform();
    grPopTransform();
    sDrawMatrix m;
    // After as many pops as pushes the first matrix is still in force: one pop takes the second
    // matrix off, and the other brings back nothing earlier. Code that needs an unmoved world
    // afterwards has to push one, as this test does below.
    grGetDevice()->GetTransform(DRAWTS_WORLD, &m);
    EXPECT_EQ(m.m[3][0], 10.0f);
    EXPECT_EQ(m.m[3][1], 0.0f);
    // The world matrix moves what is drawn.
    grFillRect(0, 0, 4, 4, 0xFFFF0000);
    // Otherwise the fill below would start 10 pixels further right, at 50, past the viewport's
    // right edge of 48.
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    grPushTransform(identity);

    // The arguments are edges, not sizes, so here the right edge (20) lies to the left of the left
    // edge (30).
    EXPECT_EQ(grSetViewport(30, 30, 20, 40), 0);
    EXPECT_EQ(grSetViewport(40, 40, 48, 48), DRAW_OK);
    grFillRect(0, 0, 64, 64, 0xFF00FF00);
    grSetViewport(0, 0, 64, 64);
    grEndScene(nullptr, nullptr);
    EXPECT_EQ(Pixel(11, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(1, 1), 0xFF000000u);
    // The fill starts at the viewport's corner and is clipped to it.
    EXPECT_EQ(Pixel(40, 40), 0xFF00FF00u);
    EXPECT_EQ(Pixel(47, 47), 0xFF00FF00u);
    EXPECT_EQ(Pixel(48, 48), 0xFF000000u);
    EXPECT_EQ(Pixel(39, 45), 0xFF000000u);
}

// Images drawn one texel per pixel come out exactly as they are.
using TexelScaleTest = GfxTest;

TEST_F(TexelScaleTest, ImagesReproduceTheirPixels) {
    // The tallest case needs two copies and a gap, 7 + 64 + 2 + 64 = 137 rows, and the widest
    // needs 5 + 600 columns.
    StartDevice(640, 160);
    struct Case {
        int w, h;
        bool whole;
    } cases[] = {{64, 64, true}, {100, 60, false}, {600, 20, false}, {7, 3, false}};
    for (const Case &c : cases) {
        const auto image = MakeImage(c.w, c.h, [&](int x, int y) {
            // The factor 1000 is larger than the widest image, so no two pixels of an image share
            // a hash input, and adding the width gives each case its own picture.
            return 0xFF000000u | (Hash(static_cast<uint32_t>(y * 1000 + x + c.w)) & 0xFFFFFF);
        });
        CPixelSprite s(c.w, c.h, image, 1, c.whole);
        grBeginScene();
        grDrawSpriteAt(5, 7, &s);
        // Mirrored: the same pixels right to left.
        grDrawSpritePart(kDrawStateStandard, 5, 7 + c.h + 2, -c.w, c.h, &s, 0, 0, 0xFFFFFFFF, 0);
        grEndScene(nullptr, nullptr);
        // The same through the quadrilateral draw, cut at every piece edge.
        std::vector<uint32_t> plain = Frame();
        // plain holds a copy, since the scene that starts here replaces the frame.
        grBeginScene();
        sQuadDrawRecord q;
        q.sprite = &s;
        // Corners run clockwise from the top left. For the 100 x 60 image the destination spans
        // (5, 7) to (105, 67) while the source spans (0, 0) to (100, 60).
        const float qx[4] = {0, 1, 1, 0}, qy[4] = {0, 0, 1, 1};
        for (int k = 0; k < 4; ++k) {
            q.dstX[k] = 5.0f + qx[k] * static_cast<float>(c.w);
            q.dstY[k] = 7.0f + qy[k] * static_cast<float>(c.h);
            q.srcX[k] = qx[k] * static_cast<float>(c.w);
            q.srcY[k] = qy[k] * static_cast<float>(c.h);
        }
        grDrawSpriteQuad(q);
        grEndScene(nullptr, nullptr);
        int quadWrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const size_t i = static_cast<size_t>(y + 7) * FrameWidth() + x + 5;
                // The masks leave alpha out of the comparison, and the sum keeps a bad image to
                // one failure instead of one per pixel.
                quadWrong += (Frame()[i] & 0xFFFFFF) != (plain[i] & 0xFFFFFF);
            }
        EXPECT_EQ(quadWrong, 0) << c.w << "x" << c.h;
        // Drawn again because the quad's scene replaced the first frame, and both copies are
        // checked from this one.
        grBeginScene();
        grDrawSpriteAt(5, 7, &s);
        grDrawSpritePart(kDrawStateStandard, 5, 7 + c.h + 2, -c.w, c.h, &s, 0, 0, 0xFFFFFFFF, 0);
        grEndScene(nullptr, nullptr);
        const auto &frame = Frame();
        const int fw = FrameWidth();
        int wrong = 0, mirroredWrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint32_t want = image[static_cast<size_t>(y) * c.w + x] & 0xFFFFFF;
                wrong += (frame[static_cast<size_t>(y + 7) * fw + x + 5] & 0xFFFFFF) != want;
                // A negative width mirrors the image but x stays its left edge, so source column x
                // lands at 5 + w - 1 - x: with w = 7, column 0 is at 11. The copy's first row is 7
                // + h + 2.
                mirroredWrong += (frame[static_cast<size_t>(y + 9 + c.h) * fw + (c.w - 1 - x) + 5] &
                                  0xFFFFFF) != want;
            }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h;
        EXPECT_EQ(mirroredWrong, 0) << c.w << "x" << c.h;
        // Nothing outside the image.
        EXPECT_EQ(frame[static_cast<size_t>(6) * fw + 5] & 0xFFFFFF, 0u);
        EXPECT_EQ(frame[static_cast<size_t>(7) * fw + 5 + c.w] & 0xFFFFFF, 0u);
    }
}

// Corner colours interpolate over the whole destination, not per piece: a
// sprite cut into tiles shades as one picture.
TEST_F(TexelScaleTest, CornerColoursRunAcrossPieces) {
    StartDevice(640, 64);
    CPixelSprite s(600, 20, std::vector<uint32_t>(600 * 20, 0xFFFFFFFF), 1, false);
    // With a single piece there would be no seam to test.
    ASSERT_EQ(s.frames[0].pieceCount, 2);
    // The left corners are black and the right ones red, so red rises by 255 / 600, about 0.4, per
    // pixel.
    const uint32_t diffuse[4] = {0xFF000000, 0xFFFF0000, 0xFFFF0000, 0xFF000000};
    const uint32_t specular[4] = {0, 0, 0, 0};
    grBeginScene();
    // Texture times vertex colour.
    grDrawSpriteRectEx(sDrawState{2, 4, 1, 0x65, 15}, 10, 10, 600, 20, &s, 0, 0, 600, 20, diffuse,
                       specular, 0);
    grEndScene(nullptr, nullptr);
    auto red = [&](int x) { return static_cast<int>((Pixel(x, 20) >> 16) & 255); };
    // The two pixel centres lie 1.5 and 598.5 into the width of 600, giving about 0.6 and 254.4.
    // If each piece ran its own ramp, red would drop from about 255 to 0 at the seam, far more
    // than the step of 2 allowed below.
    EXPECT_LE(red(11), 2);
    EXPECT_GE(red(608), 252);
    // The two pieces meet at x = 10 + 510.
    for (int x = 11; x < 609; ++x)
        EXPECT_LE(std::abs(red(x + 1) - red(x)), 2) << x;
}

// ---------------------------------------------------------------------------
// The draw states the game uses, each as a small scene against a reference.
// ---------------------------------------------------------------------------

// 32 x 32: colour ramps across, alpha ramps down (0 at the top).
std::vector<uint32_t> RampImage() {
    return MakeImage(32, 32, [](int x, int y) {
        // Row 0 gives 0 and row 31 gives exactly 255. Red climbs from 0 to 248 while blue falls
        // from 255 to 7, so swapped channels or a mirrored image would change the result.
        const uint32_t a = static_cast<uint32_t>(y * 255 / 31);
        return a << 24 | static_cast<uint32_t>(x * 8) << 16 | 0x80u << 8 |
               static_cast<uint32_t>(255 - x * 8);
    });
}

TEST_F(DrawBatchTest, ReferenceScenesOfTheDrawStates) {
    CPixelSprite ramp(32, 32, RampImage());
    CPixelSprite pattern(8, 8, MakeImage(8, 8, [](int x, int y) {
                             return (x < 4) != (y < 4) ? 0xFF402000u : 0xFF000040u;
                         }));
    struct Scene {
        const char *name;
        sDrawState state;
        uint32_t color;
    } scenes[] = {
        {"state_standard_alpha", {2, 2, 1, 0x65, 15}, 0xFFFFFFFF},
        {"state_additive_faded", {2, 2, 1, 0x25, 15}, 0xFFFFFFFF},
        {"state_additive", {2, 2, 1, 0x22, 15}, 0xFFFFFFFF},
        {"state_outline", {2, 7, 1, 0x65, 15}, 0xFF603010},
        {"state_colour_mask",
         {2, 2, 1, 0x65, DRAWCOLORWRITE_RED | DRAWCOLORWRITE_ALPHA},
         0xFFFFFFFF},
        {"state_blend_off", {1, 2, 1, 0x65, 15}, 0xFFFFFFFF},
    };
    for (const Scene &s : scenes) {
        grBeginScene();
        Checker();
        // This sprite and the next overlap from (30, 24) to (36, 36), so the blend is tested over
        // an earlier sprite as well as over the checker. The second one doubles a 16 x 19 source,
        // and its mask lowers white to 0xFFC0FFC0.
        grDrawSpriteRect(s.state, 4, 4, 32, 32, &ramp, 0, 0, 32, 32, s.color, 0);
        // Scaled up, with a tint.
        grDrawSpriteRect(s.state, 30, 24, 32, 38, &ramp, 8, 8, 16, 19, s.color & 0xFFC0FFC0u, 0);
        grEndScene(nullptr, nullptr);
        EXPECT_TRUE(gfxtest::MatchesReference(Frame(), FrameWidth(), FrameHeight(), s.name));
        if (s.state.mask != 15) {
            // Green and blue keep the background's.
            EXPECT_EQ(Pixel(12, 34) & 0xFFFF, 0x60A0u);
        }
    }

    // Stage 1 adds a second texture, wrapped three times across.
    grBeginScene();
    Checker();
    sSpriteTwoTexRecord two;
    two.state = sDrawState{2, 2, 7, 0x65, 15};
    two.x = 4;
    two.y = 4;
    two.w = 56;
    two.h = 56;
    two.sprite = &ramp;
    two.srcW = 32;
    two.srcH = 32;
    two.sprite2 = &pattern;
    two.scaleU = 3;
    two.scaleV = 3;
    grDrawSpriteTwoTex(two);
    grEndScene(nullptr, nullptr);
    EXPECT_TRUE(
        gfxtest::MatchesReference(Frame(), FrameWidth(), FrameHeight(), "state_stage1_add_wrap"));

    // The alpha test drops texels of alpha 0 and 1 even where the blend
    // would add them.
    CPixelSprite bands(32, 32, MakeImage(32, 32, [](int, int y) {
                           // Drawn from row 16 on, the bands start at rows 16, 24, 32 and 40, and
                           // the pixels checked below lie in the middle of each.
                           const uint32_t alpha[4] = {0, 1, 2, 255};
                           return alpha[y / 8] << 24 | 0x00FFFFFFu;
                       }));
    grBeginScene();
    grFillRect(0, 0, 64, 64, 0xFF202020);
    sDrawState additive{2, 2, 1, 0x22, 15};
    // Drawn at texel scale so that no filtering mixes the bands.
    grDrawSpritePart(additive, 16, 16, 32, 32, &bands, 0, 0, 0xFFFFFFFF, 0);
    grEndScene(nullptr, nullptr);
    // The bands are pure white and this blend does not weaken them by alpha, so alpha 2 already
    // gives full white. The unchanged grey at alpha 0 and 1 therefore comes from the alpha test
    // and not from the blend.
    EXPECT_EQ(Pixel(30, 20), 0xFF202020u);
    EXPECT_EQ(Pixel(30, 28), 0xFF202020u);
    EXPECT_EQ(Pixel(30, 36), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(30, 44), 0xFFFFFFFFu);
    EXPECT_TRUE(
        gfxtest::MatchesReference(Frame(), FrameWidth(), FrameHeight(), "state_alpha_test"));
}

TEST_F(DrawBatchTest, ReferenceSceneOfThePrimitives) {
    CPixelSprite ramp(32, 32, RampImage(), 1, false);
    CPixelSprite frames(
        8, 32,
        MakeImage(8, 32,
                  [](int, int y) {
                      // One colour for each frame of 8 rows, so the colour drawn tells which frame
                      // was chosen.
                      const uint32_t c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
                      return c[y / 8];
                  }),
        4, false);
    // The draw below passes time 200, and 200 * 4 / 400 selects frame 2.
    frames.period = 400;
    grBeginScene();
    grFillRect(0, 0, 64, 64, 0xFF404040);
    grFillRect(2, 2, 20, 10, 0xFFFF8000);  // opaque
    grFillRect(10, 6, 28, 14, 0x800080FF); // half transparent
    grDrawRect(2, 16, 20, 28, 0xFFFFFF00);
    grDrawLine(24, 16, 40, 28, 0xFF00FFFF);
    // Gouraud corners: tl red, tr green, br blue, bl white.
    const uint32_t corners[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    const uint32_t none[4] = {0, 0, 0, 0};
    grDrawSpriteRectEx(sDrawState{3, 3, 1, 0x65, 15}, 44, 2, 18, 18, &ramp, 0, 0, 32, 32, corners,
                       none, 0);
    // Frame 2 of 4 (blue), mirrored vertically.
    grDrawSpritePart(kDrawStateStandard, 44, 30, 8, -8, &frames, 0, 0, 0xFFFFFFFF, 200);
    // A rotated quad.
    sQuadDrawRecord q;
    q.sprite = &ramp;
    // The source's top left corner goes to the top of a diamond centred on (16, 48) and the others
    // follow clockwise, a turn of 45 degrees. The side of 32 shrinks to about 19.8.
    const float dx[4] = {16, 30, 16, 2}, dy[4] = {34, 48, 62, 48};
    const float sx[4] = {0, 32, 32, 0}, sy[4] = {0, 0, 32, 32};
    for (int k = 0; k < 4; ++k) {
        q.dstX[k] = dx[k];
        q.dstY[k] = dy[k];
        q.srcX[k] = sx[k];
        q.srcY[k] = sy[k];
    }
    grDrawSpriteQuad(q);
    // A Gouraud polygon.
    const float xy[8] = {34, 34, 62, 36, 36, 62, 60, 60};
    // The points above zigzag, top pair and then bottom pair, each from left to right, and these
    // colours follow that order; the bottom right corner is half transparent.
    const uint32_t pc[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    sPolygonDrawRecord poly;
    poly.state = sDrawState{3, 3, 1, 0x65, 15};
    poly.vertexCount = 4;
    poly.xy = xy;
    poly.colors = pc;
    grDrawPolygon(poly);
    grEndScene(nullptr, nullptr);
    // The half transparent fill starts at (10, 6), so here the first fill keeps its plain colour.
    EXPECT_EQ(Pixel(4, 4), 0xFFFF8000u);
    EXPECT_EQ(Pixel(47, 33), 0xFF0000FFu);
    EXPECT_TRUE(gfxtest::MatchesReference(Frame(), FrameWidth(), FrameHeight(), "primitives"));
}

} // namespace
