// The vector span of the combiner's general setups (two texture stages,
// wrapped addressing, every operation and argument) against the portable
// span: each setup of a table drawn once by each, as an axis-aligned
// rectangle of one colour, a turned quad with corner colours (partial
// coverage along its edges, odd span lengths) and a sliver, with texture
// coordinates reaching past the texture on every side.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/draw/draw_device.h"
#include "engine/platform/draw/rasterizer.h"
#include "tests/engine/platform/draw/draw_scene.h"

using namespace drawtest;

namespace {

// Modifier bits ORed onto a DRAWTA_* argument. The complement feeds in one minus the value, the
// replicate spreads the argument's alpha over the colour channels, and both may be set at once, as
// in kReplicated0.
constexpr uint32_t kComplement = 0x10;
constexpr uint32_t kReplicate = 0x20;

// Filled by position: the colour operation with its two arguments, then the same for alpha. All
// six are plain uint32_t, so a swapped pair still compiles and silently describes another setup.
struct sStageSetup {
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};

struct sStagesCase {
    const char *what;
    sStageSetup stage0;
    sStageSetup stage1;
    // Render looks at src alone to decide whether blending is on; with src 0, dst is never read.
    uint32_t src, dst;  // blend factors, 0 for no blending
    uint32_t address0;  // of stage 0, both directions
    uint32_t address1;  // of stage 1
    uint32_t filter1;   // of stage 1
    bool npot1;         // stage 1's texture 12 x 10 instead of 8 x 8
    bool bindStage1;    // a texture on stage 1
    // The reference value is not part of the case: Render picks it from the comparison.
    uint32_t alphaFunc; // DRAWCMP_*, 0 for no alpha test
    uint32_t mask;      // colour-write mask
    uint32_t specular;  // the vertices' specular colour, added when not 0
};

constexpr sStageSetup kTexTimesDiffuse{DRAWTOP_MODULATE, DRAWTA_TEXTURE, DRAWTA_DIFFUSE,
                                       DRAWTOP_MODULATE, DRAWTA_TEXTURE, DRAWTA_DIFFUSE};
// Adds the texture to what stage 0 left. The alpha operation is disabled, so the last two
// arguments only fill their places.
constexpr sStageSetup kAddTexture{DRAWTOP_ADD,     DRAWTA_TEXTURE, DRAWTA_CURRENT,
                                  DRAWTOP_DISABLE, DRAWTA_TEXTURE, DRAWTA_CURRENT};
constexpr sStageSetup kOff{DRAWTOP_DISABLE, DRAWTA_TEXTURE, DRAWTA_CURRENT,
                           DRAWTOP_DISABLE, DRAWTA_TEXTURE, DRAWTA_CURRENT};
// SELECTARG2 takes the diffuse colour untouched, so the texture shapes the result through alpha
// alone.
constexpr sStageSetup kColorInTexAlpha{DRAWTOP_SELECTARG2, DRAWTA_TEXTURE, DRAWTA_DIFFUSE,
                                       DRAWTOP_MODULATE,   DRAWTA_TEXTURE, DRAWTA_DIFFUSE};
constexpr sStageSetup kTexPlusDiffuse{DRAWTOP_ADD,        DRAWTA_TEXTURE, DRAWTA_DIFFUSE,
                                      DRAWTOP_SELECTARG1, DRAWTA_TEXTURE, DRAWTA_DIFFUSE};
// The colour is 2 x (1 - texture) x factor. With the factor's red at 0xC0 (192) and a texel red of
// 0, that is 2 x 255 x 192 / 255 = 384, past 255, so the upper limit of a channel is exercised
// too.
constexpr sStageSetup kScaledComplements0{DRAWTOP_MODULATE2X, DRAWTA_TEXTURE | kComplement,
                                          DRAWTA_TFACTOR,     DRAWTOP_MODULATE4X,
                                          DRAWTA_TEXTURE,     DRAWTA_DIFFUSE | kComplement};
constexpr sStageSetup kScaledComplements1{
    DRAWTOP_MODULATE4X, DRAWTA_CURRENT, DRAWTA_TEXTURE | kComplement,
    DRAWTOP_MODULATE2X, DRAWTA_TEXTURE, DRAWTA_CURRENT};
// Stage 0 works out an alpha that kReplicated1 then spreads over the colour channels, while that
// stage's own alpha is the complement of its texture's alpha.
constexpr sStageSetup kReplicated0{DRAWTOP_MODULATE,
                                   DRAWTA_TEXTURE | kReplicate,
                                   DRAWTA_SPECULAR,
                                   DRAWTOP_ADD,
                                   DRAWTA_SPECULAR | kComplement | kReplicate,
                                   DRAWTA_DIFFUSE};
constexpr sStageSetup kReplicated1{DRAWTOP_SELECTARG2,           DRAWTA_TEXTURE,
                                   DRAWTA_CURRENT | kReplicate,  DRAWTOP_SELECTARG1,
                                   DRAWTA_TEXTURE | kComplement, DRAWTA_CURRENT};
constexpr sStageSetup kTimesAndPlus{DRAWTOP_MODULATE, DRAWTA_TEXTURE, DRAWTA_CURRENT,
                                    DRAWTOP_ADD,      DRAWTA_TEXTURE, DRAWTA_CURRENT};
constexpr sStageSetup kTimesCurrent{DRAWTOP_MODULATE,   DRAWTA_TEXTURE, DRAWTA_CURRENT,
                                    DRAWTOP_SELECTARG1, DRAWTA_TEXTURE, DRAWTA_CURRENT};
// A disabled colour operation on stage 0 ends the cascade, so neither the MODULATE given for alpha
// nor anything set on stage 1 should show in the picture.
constexpr sStageSetup kStageOff{DRAWTOP_DISABLE,  DRAWTA_TEXTURE, DRAWTA_DIFFUSE,
                                DRAWTOP_MODULATE, DRAWTA_TEXTURE, DRAWTA_DIFFUSE};

constexpr uint32_t kSrcAlpha = DRAWBLEND_SRCALPHA;
constexpr uint32_t kInvSrcAlpha = DRAWBLEND_INVSRCALPHA;
constexpr uint32_t kOne = DRAWBLEND_ONE;
constexpr uint32_t kClamp = DRAWTADDRESS_CLAMP;
constexpr uint32_t kWrap = DRAWTADDRESS_WRAP;
constexpr uint32_t kLinear = DRAWTEXF_LINEAR;

// what, stage 0, stage 1, blend, addressing, stage-1 filter, 12 x 10, bound,
// alpha test, mask, specular.
const sStagesCase kCases[] = {
    {"caustic: texture x colour, plus a wrapped texture, added by alpha", kTexTimesDiffuse,
     kAddTexture, kSrcAlpha, kOne, kClamp, kWrap, kLinear, false, true, DRAWCMP_GREATER, 15, 0},
    {"the colour in the texture's alpha", kColorInTexAlpha, kOff, kSrcAlpha, kInvSrcAlpha, kClamp,
     kWrap, kLinear, false, false, DRAWCMP_GREATER, 15, 0},
    {"texture plus colour, texture alpha", kTexPlusDiffuse, kOff, kSrcAlpha, kInvSrcAlpha, kClamp,
     kWrap, kLinear, false, false, 0, 15, 0},
    {"wrapped texture x colour, opaque", kTexTimesDiffuse, kOff, 0, 0, kWrap, kWrap, kLinear, false,
     false, 0, 15, 0},
    {"doubled and quadrupled products of complements and the factor, added", kScaledComplements0,
     kScaledComplements1, kOne, kOne, kWrap, kClamp, kLinear, false, true, 0, 15, 0},
    {"replicated alpha and the specular colour, masked writes, specular added", kReplicated0,
     kReplicated1, kSrcAlpha, kInvSrcAlpha, kClamp, kWrap, kLinear, false, true, DRAWCMP_GREATER,
     0x7, 0x00402010u},
    {"nearest, wrapped, not a power of two; an alpha test of another form", kTexTimesDiffuse,
     kTimesAndPlus, 0, 0, DRAWTADDRESS_MIRROR, kWrap, DRAWTEXF_POINT, true, true, DRAWCMP_LESS, 15,
     0},
    {"linear, wrapped, not a power of two, added", kTexTimesDiffuse, kAddTexture, kOne, kOne,
     kClamp, kWrap, kLinear, true, true, DRAWCMP_NOTEQUAL, 15, 0},
    {"a second stage without its texture", kTexTimesDiffuse, kTimesCurrent, kSrcAlpha, kOne, kClamp,
     kWrap, kLinear, false, false, DRAWCMP_GREATER, 15, 0},
    {"stage 0 off with a texture bound: the colour alone", kStageOff, kAddTexture, kSrcAlpha,
     kInvSrcAlpha, kClamp, kWrap, kLinear, false, true, 0, 15, 0x00203040u},
};

// Sets only the combiner half of a stage; Render sets addressing, and the filters of stage 1, on
// its own.
void ApplyStage(CDrawDevice *d, uint32_t stage, const sStageSetup &g) {
    d->SetTextureStageState(stage, DRAWTSS_COLOROP, g.colorOp);
    d->SetTextureStageState(stage, DRAWTSS_COLORARG1, g.colorArg1);
    d->SetTextureStageState(stage, DRAWTSS_COLORARG2, g.colorArg2);
    d->SetTextureStageState(stage, DRAWTSS_ALPHAOP, g.alphaOp);
    d->SetTextureStageState(stage, DRAWTSS_ALPHAARG1, g.alphaArg1);
    d->SetTextureStageState(stage, DRAWTSS_ALPHAARG2, g.alphaArg2);
}

// A ripple of bright texels on dark ones, alpha varying too.
std::vector<uint32_t> Ripple(int w, int h) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Every fifth texel of a row is bright, and each row shifts the pattern: x = 0 and 5
            // in row 0, 3 in row 1, 1 and 6 in row 2. A lookup off by one texel in either
            // direction therefore tends to change the colour.
            const uint32_t lit = (x + 2 * y) % 5 == 0 ? 0x90u : 0x10u;
            // Texel (3, 1) is bright, as 3 + 2 = 5: alpha 100, red 0x90, green 72 + 8 = 80, blue
            // 51, packed as 0x64905033.
            p[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(40 + 20 * x) << 24 |
                                                lit << 16 | (lit / 2 + 8 * y) << 8 |
                                                static_cast<uint32_t>(17 * x);
        }
    }
    return p;
}

// Stage-1 coordinates (s, t) of a quad's corners tl, tr, bl, br.
void SetStage1(std::vector<sVertex> *v, size_t first, float s0, float t0, float s1, float t1) {
    // Corner k pairs s[k] with t[k]. The four vertices must already be in the vector from index
    // first on, since only their s and t are overwritten.
    const float s[4] = {s0, s1, s0, s1};
    const float t[4] = {t0, t0, t1, t1};
    for (size_t k = 0; k < 4; ++k) {
        (*v)[first + k].s = s[k];
        (*v)[first + k].t = t[k];
    }
}

std::vector<uint32_t> Render(const sStagesCase &c, bool portable) {
    constexpr int kW = 96;
    constexpr int kH = 64;
    // Chosen before anything is drawn. The switch outlives this call, hence the reset at the end.
    rasterSetPortable(portable);
    cScene scene(kW, kH);
    // The test counts pixels that differ from this colour, so the two constants must stay equal.
    scene.Begin(0xFF405060u);
    CDrawDevice *d = scene.device;
    CDrawTexture *tex = scene.Texture(16, 16, Picture(16, 16));
    CDrawTexture *ripple =
        c.npot1 ? scene.Texture(12, 10, Ripple(12, 10)) : scene.Texture(8, 8, Ripple(8, 8));
    ApplyStage(d, 0, c.stage0);
    ApplyStage(d, 1, c.stage1);
    d->SetTextureStageState(0, DRAWTSS_ADDRESSU, c.address0);
    d->SetTextureStageState(0, DRAWTSS_ADDRESSV, c.address0);
    d->SetTextureStageState(1, DRAWTSS_ADDRESSU, c.address1);
    d->SetTextureStageState(1, DRAWTSS_ADDRESSV, c.address1);
    d->SetTextureStageState(1, DRAWTSS_MINFILTER, c.filter1);
    d->SetTextureStageState(1, DRAWTSS_MAGFILTER, c.filter1);
    d->SetRenderState(DRAWRS_ALPHABLENDENABLE, c.src != 0 ? 1 : 0);
    if (c.src != 0) {
        d->SetRenderState(DRAWRS_SRCBLEND, c.src);
        d->SetRenderState(DRAWRS_DESTBLEND, c.dst);
    }
    d->SetRenderState(DRAWRS_ALPHATESTENABLE, c.alphaFunc != 0 ? 1 : 0);
    if (c.alphaFunc != 0) {
        d->SetRenderState(DRAWRS_ALPHAFUNC, c.alphaFunc);
        // LESS passes low alphas, so it gets a high reference (192); the other comparisons get 48.
        // With GREATER and a modulated alpha, the turned quad's corner of alpha 0x10 can reach at
        // most 16 and is rejected, so passing and failing pixels meet within one shape.
        const bool below = c.alphaFunc == DRAWCMP_LESS || c.alphaFunc == DRAWCMP_LESSEQUAL;
        d->SetRenderState(DRAWRS_ALPHAREF, below ? 0xC0 : 0x30);
    }
    d->SetRenderState(DRAWRS_COLORWRITEENABLE, c.mask);
    d->SetRenderState(DRAWRS_TEXTUREFACTOR, 0xA0C08040u);
    // Null leaves stage 1 without a texture although its operations stay set.
    CDrawTexture *second = c.bindStage1 ? ripple : nullptr;

    // One colour, axis-aligned, coordinates past the texture on every side.
    std::vector<sVertex> v;
    AddQuad(&v, 3.0f, 2.0f, 37.0f, 21.0f, 0xC0FF9030u, -0.3f, -0.2f, 1.6f, 1.4f, c.specular);
    // s covers 4.2 repeats of the texture, so under wrapping a single row crosses its edge several
    // times.
    SetStage1(&v, 0, -1.3f, -0.7f, 2.9f, 1.8f);
    scene.Quads(v, tex, second);

    // Turned, with corner colours.
    const sDrawMatrix rot = Rotation(31.0f, 64.0f, 24.0f);
    // The matrix stays in force for later draws, so the axis-aligned quad has to come before it.
    d->SetTransform(DRAWTS_WORLD, &rot);
    v.clear();
    AddQuad(&v, 47.3f, 6.6f, 33.1f, 27.9f, 0xFFFFFFFFu, -0.45f, 0.1f, 2.2f, 1.25f, c.specular);
    // The fourth corner keeps the opaque white given to AddQuad.
    v[0].diffuse = 0xFF20FF80u;
    v[1].diffuse = 0x80FF2040u;
    v[2].diffuse = 0x10FFFFFFu;
    SetStage1(&v, 0, 0.35f, -2.1f, 1.9f, 0.6f);
    scene.Quads(v, tex, second);

    // A sliver, across most of the target.
    const sDrawMatrix slant = Rotation(-4.0f, 48.0f, 50.0f);
    d->SetTransform(DRAWTS_WORLD, &slant);
    v.clear();
    AddQuad(&v, 4.2f, 44.5f, 87.7f, 3.3f, 0xE0A0FF60u, 1.1f, 0.9f, -0.2f, 0.3f, c.specular);
    v[3].diffuse = 0x40FF00FFu;
    // s falls from 5.5 to -3.0, giving a steep negative step along the row.
    SetStage1(&v, 0, 5.5f, 0.2f, -3.0f, 0.45f);
    scene.Quads(v, tex, second);
    scene.End();
    rasterSetPortable(false);
    // Copies the pixels while the scene, a local, still exists.
    return std::vector<uint32_t>(d->BackPixels(), d->BackPixels() + kW * kH);
}

} // namespace

TEST(DrawRasterStages, VectorSpansMatchPortableSpans) {
    for (const sStagesCase &c : kCases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint32_t> portable = Render(c, true);
        const std::vector<uint32_t> vector = Render(c, false);
        int differing = 0;
        int changed = 0;
        for (size_t i = 0; i < portable.size(); ++i) {
            // Exact equality, with no tolerance for rounding: one channel off by one counts as a
            // differing pixel.
            differing += portable[i] != vector[i];
            changed += portable[i] != 0xFF405060u;
        }
        EXPECT_EQ(differing, 0);
        // Two blank pictures would match as well. The bound is about 6.5% of the 96 x 64 = 6144
        // pixels.
        EXPECT_GT(changed, 400); // the shapes were drawn
    }
}
