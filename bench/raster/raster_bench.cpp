// The software rasterizer against pixman on the same 1024 x 768 frame,
// composed four ways, one thread each:
//   (a) an opaque full-screen background,
//   (b) 400 alpha-blended 64 x 64 sprites at integer positions,
//   (c) 200 additive sprites,
//   (d) 100 scaled and rotated sprites with bilinear filtering,
// and the whole frame (a) to (d). Ours goes through the drawing device the
// way the engine's draw batch calls it (vertex ring, quad index buffer,
// indexed triangle lists); pixman gets the same pictures premultiplied.
// After the Google Benchmark table, one line per composite gives our time,
// pixman's time and the ratio ours / pixman's (the fastest repetition of
// each; run with --benchmark_repetitions=N on a busy machine).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/draw/draw_device.h"

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;
constexpr int kSprite = 64;
constexpr int kSlot = kSprite + 2; // one-pixel border around each atlas image
// Sixteen slots of 66 texels in a 4 by 4 block take up 264 of the 512 texels each way.
constexpr int kAtlas = 512;
constexpr int kKinds = 16;

// Copied byte for byte into the vertex buffer, so order and size must match kFvf: position, two
// colours, two pairs of texture coordinates, 36 bytes together.
struct sVertex {
    float x, y, z;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
    float s, t;
};
constexpr uint32_t kFvf = DRAWFVF_XYZ | DRAWFVF_DIFFUSE | DRAWFVF_SPECULAR | DRAWFVF_TEX2;

uint32_t g_seed = 12345;
// A linear congruential generator whose state wraps at 32 bits; it returns 15 bits, 0 to 32767.
// The state is global, so the order of calls decides where the sprites go.
uint32_t Next() {
    g_seed = g_seed * 214013u + 2531011u;
    return (g_seed >> 16) & 0x7FFF;
}

// Sprite pictures: a soft-edged disc (opaque inside, transparent corners)
// with a pattern; additive ones are glows whose colour fades with alpha.
uint32_t SpriteTexel(int kind, int x, int y, bool glow) {
    const double dx = x + 0.5 - kSprite / 2.0;
    const double dy = y + 0.5 - kSprite / 2.0;
    const double d = std::sqrt(dx * dx + dy * dy) / (kSprite / 2.0);
    double a = d < 0.8 ? 1.0 : (d < 1.0 ? (1.0 - d) / 0.2 : 0.0);
    if (glow) {
        a = d < 1.0 ? (1.0 - d) * (1.0 - d) : 0.0;
    }
    const uint32_t alpha = static_cast<uint32_t>(a * 255.0 + 0.5);
    uint32_t r = static_cast<uint32_t>((kind * 53 + x * 3) & 255);
    uint32_t g = static_cast<uint32_t>((kind * 97 + y * 4) & 255);
    uint32_t b = static_cast<uint32_t>(((x ^ y) & 8) ? 230 : 60);
    // The fade is put into the colour itself, so the glow pictures go to both renderers unchanged.
    if (glow) {
        r = r * alpha / 255;
        g = g * alpha / 255;
        b = b * alpha / 255;
    }
    return alpha << 24 | r << 16 | g << 8 | b;
}

// Adding 127 before the division rounds to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
// Alpha 255 leaves a colour as it was and alpha 0 makes it black.
uint32_t Premultiply(uint32_t c) {
    const uint32_t a = c >> 24;
    auto m = [a](uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | m((c >> 16) & 255) << 16 | m((c >> 8) & 255) << 8 | m(c & 255);
}

// Fully opaque. Red grows to the right and green downwards, both from 0 to 254; blue repeats every
// 256 steps of x + y.
uint32_t BackgroundTexel(int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>((x * 255 / kW) << 16) |
           static_cast<uint32_t>((y * 255 / kH) << 8) | static_cast<uint32_t>((x + y) & 255);
}

// One sprite to draw. Both renderers read the same list, so a change here moves a sprite in both.
struct sPlacement {
    int kind;
    float x, y;  // top-left (b, c) or centre (d)
    float scale; // (d)
    float angle; // radians (d)
};

struct sWorld {
    std::vector<sPlacement> blended;
    std::vector<sPlacement> additive;
    std::vector<sPlacement> rotated;

    // The calls to Next inside the braces run from left to right by the rules of the language, so
    // the layout is the same in each run.
    sWorld() {
        for (int i = 0; i < 400; ++i) {
            blended.push_back({static_cast<int>(Next() % kKinds),
                               static_cast<float>(Next() % (kW - kSprite)),
                               static_cast<float>(Next() % (kH - kSprite)), 1.0f, 0.0f});
        }
        for (int i = 0; i < 200; ++i) {
            additive.push_back({static_cast<int>(Next() % kKinds),
                                static_cast<float>(Next() % (kW - kSprite)),
                                static_cast<float>(Next() % (kH - kSprite)), 1.0f, 0.0f});
        }
        for (int i = 0; i < 100; ++i) {
            rotated.push_back({static_cast<int>(Next() % kKinds),
                               static_cast<float>(80 + Next() % (kW - 160)),
                               static_cast<float>(80 + Next() % (kH - 160)),
                               0.75f + static_cast<float>(Next() % 100) / 100.0f,
                               static_cast<float>(Next() % 628) / 100.0f});
        }
    }
};

// Built on the first call and shared afterwards, so both renderers compose the same scene.
const sWorld &World() {
    static sWorld world;
    return world;
}

// ---------------------------------------------------------------------------
// Ours
// ---------------------------------------------------------------------------

struct sOurs {
    // Plain pointers owned by this object: they are filled in the constructor and released in the
    // destructor.
    CDrawSystem *system = nullptr;
    CDrawDevice *device = nullptr;
    CDrawVertexBuffer *ring = nullptr;
    CDrawIndexBuffer *quads = nullptr;
    CDrawTexture *background = nullptr;
    CDrawTexture *atlas = nullptr; // blended sprites
    CDrawTexture *glows = nullptr; // additive sprites
    // The next free place in the ring, counted in vertices, not bytes. It carries over from one
    // DrawQuads call to the next.
    uint32_t ringPos = 0;

    sOurs() {
        system = drawCreateSystem();
        sDrawPresentParams p{};
        p.BackBufferWidth = kW;
        p.BackBufferHeight = kH;
        p.BackBufferFormat = DRAWFMT_X8R8G8B8;
        p.SwapEffect = DRAWSWAPEFFECT_FLIP;
        p.Windowed = 1;
        system->CreateDevice(0, DRAWDEVTYPE_HAL, nullptr, DRAWCREATE_HARDWARE_VERTEXPROCESSING, &p,
                             &device);
        // Room for 2048 vertices, the same number DrawQuads uses to decide when to start over.
        device->CreateVertexBuffer(2048 * sizeof(sVertex), DRAWUSAGE_DYNAMIC | DRAWUSAGE_WRITEONLY,
                                   kFvf, DRAWPOOL_DEFAULT, &ring);
        // The size is in bytes: 512 quads of six 16-bit indices make 6144.
        device->CreateIndexBuffer(6 * 1024, DRAWUSAGE_WRITEONLY, DRAWFMT_INDEX16, DRAWPOOL_DEFAULT,
                                  &quads);
        uint8_t *ib = nullptr;
        quads->Lock(0, 0, &ib, DRAWLOCK_DISCARD);
        // The quad pattern never changes, so it is written once here. Quad 1 gets 4, 5, 6, 6, 5,
        // 7: two triangles sharing the edge from top-right to bottom-left, given the corner order
        // of Quad.
        for (uint16_t k = 0; k < 512; ++k) {
            const uint16_t q[6] = {
                static_cast<uint16_t>(4 * k),     static_cast<uint16_t>(4 * k + 1),
                static_cast<uint16_t>(4 * k + 2), static_cast<uint16_t>(4 * k + 2),
                static_cast<uint16_t>(4 * k + 1), static_cast<uint16_t>(4 * k + 3)};
            std::memcpy(ib + k * 12, q, 12);
        }
        quads->Unlock();

        // The texture is 1024 texels high but the picture fills just the upper 768 rows, so
        // Background stops at v = 0.75.
        device->CreateTexture(1024, 1024, 1, 0, DRAWFMT_X8R8G8B8, DRAWPOOL_MANAGED, &background);
        sDrawLockedRect lr{};
        background->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < kH; ++y) {
            // Pitch counts bytes and may be more than the width times 4, so the row start is
            // worked out in bytes before the cast.
            auto *row =
                reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch);
            for (int x = 0; x < kW; ++x) {
                row[x] = BackgroundTexel(x, y);
            }
        }
        background->UnlockRect(0);
        atlas = MakeAtlas(false);
        glows = MakeAtlas(true);

        // The scene stays open until the destructor, so the measured functions draw without
        // beginning or ending one. The states set here hold for all of them; Mode changes the
        // rest.
        device->BeginScene();
        FrameStates();
    }
    // The scene is closed first, then the resources go, then the device that made them, and the
    // system last.
    ~sOurs() {
        device->EndScene();
        background->Release();
        atlas->Release();
        glows->Release();
        ring->Release();
        quads->Release();
        device->Release();
        system->Release();
    }

    // Puts the 16 pictures into one texture, so a whole list of sprites can be drawn without
    // changing textures. Kind 5 has its slot at (66, 66) and its picture at (67, 67), inside the
    // border.
    CDrawTexture *MakeAtlas(bool glow) {
        CDrawTexture *t = nullptr;
        device->CreateTexture(kAtlas, kAtlas, 1, 0, DRAWFMT_A8R8G8B8, DRAWPOOL_MANAGED, &t);
        sDrawLockedRect lr{};
        t->LockRect(0, &lr, nullptr, 0);
        // Leaves the space outside the slots transparent, and starts from known contents rather
        // than whatever the locked memory held.
        std::memset(lr.pBits, 0, static_cast<size_t>(lr.Pitch) * kAtlas);
        for (int k = 0; k < kKinds; ++k) {
            const int ox = (k % 4) * kSlot;
            const int oy = (k / 4) * kSlot;
            for (int y = -1; y <= kSprite; ++y) {
                auto *row = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(lr.pBits) +
                                                         (oy + 1 + y) * lr.Pitch);
                for (int x = -1; x <= kSprite; ++x) {
                    // The border repeats the nearest edge texel: x = -1 reads column 0 and x = 64
                    // reads column 63. Bilinear filtering at a sprite's rim therefore mixes in the
                    // sprite's own edge, not its neighbour's.
                    const int sx = std::min(std::max(x, 0), kSprite - 1);
                    const int sy = std::min(std::max(y, 0), kSprite - 1);
                    row[ox + 1 + x] = SpriteTexel(k, sx, sy, glow);
                }
            }
        }
        t->UnlockRect(0);
        return t;
    }

    // The frame defaults and the 1024 x 768 projection of the engine.
    void FrameStates() {
        CDrawDevice *d = device;
        d->SetTextureStageState(0, DRAWTSS_ADDRESSU, DRAWTADDRESS_CLAMP);
        d->SetTextureStageState(0, DRAWTSS_ADDRESSV, DRAWTADDRESS_CLAMP);
        d->SetTextureStageState(0, DRAWTSS_COLORARG1, DRAWTA_TEXTURE);
        d->SetTextureStageState(0, DRAWTSS_COLORARG2, DRAWTA_DIFFUSE);
        d->SetTextureStageState(0, DRAWTSS_ALPHAARG1, DRAWTA_TEXTURE);
        d->SetTextureStageState(0, DRAWTSS_ALPHAARG2, DRAWTA_DIFFUSE);
        d->SetTextureStageState(0, DRAWTSS_MINFILTER, DRAWTEXF_LINEAR);
        d->SetTextureStageState(0, DRAWTSS_MAGFILTER, DRAWTEXF_LINEAR);
        // One texture stage is enough; the second pair of texture coordinates goes unused.
        d->SetTextureStageState(1, DRAWTSS_COLOROP, DRAWTOP_DISABLE);
        d->SetRenderState(DRAWRS_ZENABLE, 0);
        d->SetRenderState(DRAWRS_CULLMODE, DRAWCULL_NONE);
        // With the test enabled by Mode, pixels with alpha 0 or 1 are dropped before blending.
        d->SetRenderState(DRAWRS_ALPHAREF, 1);
        d->SetRenderState(DRAWRS_ALPHAFUNC, DRAWCMP_GREATER);
        d->SetRenderState(DRAWRS_SPECULARENABLE, 1);
        d->SetRenderState(DRAWRS_LIGHTING, 0);
        // Maps pixels to clip space with y turned over and everything shifted by half a pixel: x =
        // 0 goes to -1 - 1/1024 and y = 0 to 1 + 1/768. The third row stays zero, so a vertex's z
        // has no effect, which is fine with the depth test off.
        sDrawMatrix proj{};
        proj.m[0][0] = 2.0f / kW;
        proj.m[1][1] = -2.0f / kH;
        proj.m[3][0] = -0.5f * proj.m[0][0] - 1.0f;
        proj.m[3][1] = -0.5f * proj.m[1][1] + 1.0f;
        proj.m[3][3] = 1.0f;
        d->SetTransform(DRAWTS_PROJECTION, &proj);
    }

    // One draw state of the engine: {alpha op, colour op, stage-1 op, blend}.
    void Mode(uint32_t alphaOp, uint32_t colorOp, uint32_t blend) {
        CDrawDevice *d = device;
        d->SetTextureStageState(0, DRAWTSS_COLOROP, colorOp);
        const uint32_t src = blend & 15;
        const uint32_t dst = blend >> 4;
        // Alpha test and blending are switched together. An alpha op above 1 turns them on
        // whatever the factors are; with alpha op 1 the factors decide, and that is how Background
        // gets a plain copy.
        const bool on = alphaOp > 1 || (src != DRAWBLEND_SRCALPHA && dst != DRAWBLEND_INVSRCALPHA);
        d->SetRenderState(DRAWRS_ALPHATESTENABLE, on);
        d->SetRenderState(DRAWRS_ALPHABLENDENABLE, on);
        d->SetTextureStageState(0, DRAWTSS_ALPHAOP, alphaOp);
        d->SetRenderState(DRAWRS_SRCBLEND, src);
        d->SetRenderState(DRAWRS_DESTBLEND, dst);
        d->SetRenderState(DRAWRS_COLORWRITEENABLE, 15);
    }

    // Appends quads to the ring and draws them as the batch does.
    void DrawQuads(const std::vector<sVertex> &v, CDrawTexture *texture) {
        const uint32_t count = static_cast<uint32_t>(v.size());
        // A batch holds 511 quads, or 2044 vertices, at most, so it fits the ring from the start
        // and stays within the 512 quads of the index buffer.
        for (uint32_t first = 0; first < count; first += 511 * 4) {
            const uint32_t n = std::min<uint32_t>(511 * 4, count - first);
            // Starts over when the batch would reach the end. In a frame beginning at 0, the
            // background takes 4 vertices and the blended sprites 1600, so the position is 1604;
            // the 800 additive vertices no longer fit and go to 0, and the 400 rotated ones follow
            // at 800.
            if (ringPos + n >= 2048) {
                ringPos = 0;
            }
            uint8_t *p = nullptr;
            // At the start of the ring the old contents are given up. Elsewhere the lock promises
            // to leave vertices already drawn from untouched, which holds because ringPos only
            // moves forward between restarts.
            ring->Lock(ringPos * sizeof(sVertex), n * sizeof(sVertex), &p,
                       ringPos == 0 ? DRAWLOCK_DISCARD : DRAWLOCK_NOOVERWRITE);
            std::memcpy(p, v.data() + first, n * sizeof(sVertex));
            ring->Unlock();
            device->SetVertexShader(kFvf);
            device->SetStreamSource(0, ring, sizeof(sVertex));
            device->SetTexture(0, texture);
            device->SetTexture(1, nullptr);
            // A single quad works as a strip of two triangles because its corners come in zigzag
            // order, and needs no indices.
            if (n == 4) {
                device->DrawPrimitive(DRAWPT_TRIANGLESTRIP, ringPos, 2);
            } else {
                // The base vertex shifts the indices, which start at 0, to where this batch lies.
                // Six indices per four vertices make n / 2 triangles: 1600 vertices give 800.
                device->SetIndices(quads, ringPos);
                device->DrawIndexedPrimitive(DRAWPT_TRIANGLELIST, 0, n, 0, n / 2);
            }
            ringPos += n;
        }
    }

    // Corners must come as top-left, top-right, bottom-left, bottom-right; the strip and the index
    // pattern both rely on it. White diffuse and zero specular leave the texture's colours as they
    // are.
    static void Quad(std::vector<sVertex> *out, const float x[4], const float y[4], float u0,
                     float v0, float u1, float v1) {
        out->push_back({x[0], y[0], 0.5f, 0xFFFFFFFFu, 0, u0, v0, 0, 0});
        out->push_back({x[1], y[1], 0.5f, 0xFFFFFFFFu, 0, u1, v0, 0, 0});
        out->push_back({x[2], y[2], 0.5f, 0xFFFFFFFFu, 0, u0, v1, 0, 0});
        out->push_back({x[3], y[3], 0.5f, 0xFFFFFFFFu, 0, u1, v1, 0, 0});
    }

    // The + 1 steps over the slot's border, so the coordinates span exactly the 64 texels of the
    // picture: kind 5 runs from 67 / 512 to 131 / 512 in both directions.
    static void SlotUV(int kind, float *u0, float *v0, float *u1, float *v1) {
        const float ox = static_cast<float>((kind % 4) * kSlot + 1);
        const float oy = static_cast<float>((kind / 4) * kSlot + 1);
        *u0 = ox / kAtlas;
        *v0 = oy / kAtlas;
        *u1 = (ox + kSprite) / kAtlas;
        *v1 = (oy + kSprite) / kAtlas;
    }

    void Background() {
        Mode(1, 2, 0x65); // opaque texture: no blending
        std::vector<sVertex> v;
        const float x[4] = {0, kW, 0, kW};
        const float y[4] = {0, 0, kH, kH};
        Quad(&v, x, y, 0, 0, 1.0f, 0.75f);
        DrawQuads(v, background);
    }

    // Positions are whole pixels and the size equals the picture's, so one texel falls on one
    // pixel. The quads are rebuilt in each call, and that work is part of our measured time.
    void Sprites(const std::vector<sPlacement> &list, CDrawTexture *texture) {
        std::vector<sVertex> v;
        v.reserve(list.size() * 4);
        for (const sPlacement &p : list) {
            float u0, v0, u1, v1;
            SlotUV(p.kind, &u0, &v0, &u1, &v1);
            const float x[4] = {p.x, p.x + kSprite, p.x, p.x + kSprite};
            const float y[4] = {p.y, p.y, p.y + kSprite, p.y + kSprite};
            Quad(&v, x, y, u0, v0, u1, v1);
        }
        DrawQuads(v, texture);
    }

    void Blended() {
        Mode(2, 2, 0x65);
        Sprites(World().blended, atlas);
    }
    void Additive() {
        Mode(2, 2, 0x22);
        Sprites(World().additive, glows);
    }
    void Rotated() {
        Mode(2, 2, 0x65);
        std::vector<sVertex> v;
        for (const sPlacement &p : World().rotated) {
            float u0, v0, u1, v1;
            SlotUV(p.kind, &u0, &v0, &u1, &v1);
            // The scale is folded into the sine and cosine. Corners are taken as offsets of half a
            // sprite from the centre: with angle 0 and scale 1.25 they land 40 pixels out. The
            // matrices in sPixman are the inverse of this mapping, so the two must change
            // together.
            const float c = std::cos(p.angle) * p.scale;
            const float s = std::sin(p.angle) * p.scale;
            const float ox[4] = {-32, 32, -32, 32};
            const float oy[4] = {-32, -32, 32, 32};
            float x[4];
            float y[4];
            for (int k = 0; k < 4; ++k) {
                x[k] = p.x + c * ox[k] - s * oy[k];
                y[k] = p.y + s * ox[k] + c * oy[k];
            }
            Quad(&v, x, y, u0, v0, u1, v1);
        }
        DrawQuads(v, atlas);
    }
};

// One device serves all our benchmarks and is built on the first call. main makes that call before
// measuring, so setup is not timed.
sOurs &Ours() {
    static sOurs ours;
    return ours;
}

// ---------------------------------------------------------------------------
// pixman
// ---------------------------------------------------------------------------

struct sPixman {
    // These vectors own the pixels. The pixman images just point into them, so the vectors must
    // keep their storage for as long as the images live.
    std::vector<uint32_t> target;
    std::vector<uint32_t> backgroundBits;
    std::vector<std::vector<uint32_t>> spriteBits;
    std::vector<std::vector<uint32_t>> glowBits;
    pixman_image_t *dst = nullptr;
    pixman_image_t *background = nullptr;
    std::vector<pixman_image_t *> sprites;
    std::vector<pixman_image_t *> glows;
    std::vector<pixman_image_t *> rotatedSprites; // with transform and filter

    sPixman() : target(static_cast<size_t>(kW) * kH, 0xFF000000u) {
        // The stride is in bytes, four per pixel. The x8 format ignores the top byte, so the
        // target counts as opaque.
        dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, target.data(), kW * 4);
        backgroundBits.resize(static_cast<size_t>(kW) * kH);
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                backgroundBits[static_cast<size_t>(y) * kW + x] = BackgroundTexel(x, y);
            }
        }
        background =
            pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, backgroundBits.data(), kW * 4);
        for (int k = 0; k < kKinds; ++k) {
            std::vector<uint32_t> s(kSprite * kSprite);
            std::vector<uint32_t> g(kSprite * kSprite);
            for (int y = 0; y < kSprite; ++y) {
                for (int x = 0; x < kSprite; ++x) {
                    // pixman's OVER expects colour already multiplied by alpha. SpriteTexel has
                    // done this for glows, so multiplying them again would darken them.
                    s[y * kSprite + x] = Premultiply(SpriteTexel(k, x, y, false));
                    g[y * kSprite + x] = SpriteTexel(k, x, y, true);
                }
            }
            spriteBits.push_back(std::move(s));
            glowBits.push_back(std::move(g));
        }
        // The images are made in a second loop, when both lists of pictures are complete and grow
        // no more.
        for (int k = 0; k < kKinds; ++k) {
            sprites.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite,
                                                       spriteBits[k].data(), kSprite * 4));
            glows.push_back(pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite,
                                                     glowBits[k].data(), kSprite * 4));
        }
        // Transform and filter belong to an image, not to a draw call, so each placement gets its
        // own image over the shared sprite pixels. Entry i goes with World().rotated[i], and
        // Rotated relies on that.
        for (size_t i = 0; i < World().rotated.size(); ++i) {
            const sPlacement &p = World().rotated[i];
            pixman_image_t *img = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSprite, kSprite,
                                                           spriteBits[p.kind].data(), kSprite * 4);
            // Destination to source: undo the rotation and scale about the centre.
            const double c = std::cos(p.angle) / p.scale;
            const double s = std::sin(p.angle) / p.scale;
            pixman_transform_t t;
            // pixman takes 16.16 fixed point: 0.5 becomes 32768. lround rounds to nearest for
            // negative values as well.
            auto fx = [](double v) {
                return static_cast<pixman_fixed_t>(std::lround(v * 65536.0));
            };
            t.matrix[0][0] = fx(c);
            t.matrix[0][1] = fx(s);
            // The offset makes the sprite's centre land on the picture's centre, 32. With angle 0,
            // scale 1.25 and p.x = 500, c is 0.8 and the offset -400 + 32 = -368; frame column 500
            // reads 400 - 368 = 32, and column 460, 40 pixels to the left, reads 0.
            t.matrix[0][2] = fx(-(c * p.x + s * p.y) + kSprite / 2.0);
            t.matrix[1][0] = fx(-s);
            t.matrix[1][1] = fx(c);
            t.matrix[1][2] = fx(-(-s * p.x + c * p.y) + kSprite / 2.0);
            t.matrix[2][0] = 0;
            t.matrix[2][1] = 0;
            t.matrix[2][2] = pixman_fixed_1;
            pixman_image_set_transform(img, &t);
            pixman_image_set_filter(img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
            // Samples outside the picture are transparent, so the parts of the drawn square that
            // the turned sprite does not cover leave the frame unchanged.
            pixman_image_set_repeat(img, PIXMAN_REPEAT_NONE);
            rotatedSprites.push_back(img);
        }
    }
    // The images are dropped here, before the vectors they point into are destroyed as members.
    ~sPixman() {
        for (pixman_image_t *i : sprites) {
            pixman_image_unref(i);
        }
        for (pixman_image_t *i : glows) {
            pixman_image_unref(i);
        }
        for (pixman_image_t *i : rotatedSprites) {
            pixman_image_unref(i);
        }
        pixman_image_unref(background);
        pixman_image_unref(dst);
    }

    void Background() {
        // SRC copies without blending, the counterpart of our opaque background.
        pixman_image_composite32(PIXMAN_OP_SRC, background, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    }
    void Blended() {
        for (const sPlacement &p : World().blended) {
            // The positions were made from whole numbers, so the casts lose nothing and both
            // renderers hit the same pixels.
            pixman_image_composite32(PIXMAN_OP_OVER, sprites[p.kind], nullptr, dst, 0, 0, 0, 0,
                                     static_cast<int>(p.x), static_cast<int>(p.y), kSprite,
                                     kSprite);
        }
    }
    void Additive() {
        for (const sPlacement &p : World().additive) {
            pixman_image_composite32(PIXMAN_OP_ADD, glows[p.kind], nullptr, dst, 0, 0, 0, 0,
                                     static_cast<int>(p.x), static_cast<int>(p.y), kSprite,
                                     kSprite);
        }
    }
    void Rotated() {
        const std::vector<sPlacement> &list = World().rotated;
        for (size_t i = 0; i < list.size(); ++i) {
            const sPlacement &p = list[i];
            // Half the side of a square that holds the sprite at any angle. The factor is half of
            // the square root of 2, rounded up, and the extra pixel leaves room for the filtered
            // rim. Scale 1 gives 46 + 1 = 47, a square of 94 pixels.
            const int half = static_cast<int>(std::ceil(p.scale * kSprite * 0.7072)) + 1;
            const int x = static_cast<int>(p.x) - half;
            const int y = static_cast<int>(p.y) - half;
            // The source origin is x, y as well, because the transform expects frame coordinates.
            // With 0, 0 the sprite would be sampled from the wrong place.
            pixman_image_composite32(PIXMAN_OP_OVER, rotatedSprites[i], nullptr, dst, x, y, 0, 0, x,
                                     y, 2 * half, 2 * half);
        }
    }
};

sPixman &Pixman() {
    static sPixman pixman;
    return pixman;
}

// ClobberMemory makes the compiler treat the written pixels as used, so the drawing cannot be
// optimised away. The target is not cleared between iterations; each one draws over what the last
// left.
template <class T> void Run(benchmark::State &state, T &&compose) {
    for (auto _ : state) {
        compose();
        benchmark::ClobberMemory();
    }
}

void BM_OursA(benchmark::State &s) {
    Run(s, [] { Ours().Background(); });
}
void BM_OursB(benchmark::State &s) {
    Run(s, [] { Ours().Blended(); });
}
void BM_OursC(benchmark::State &s) {
    Run(s, [] { Ours().Additive(); });
}
void BM_OursD(benchmark::State &s) {
    Run(s, [] { Ours().Rotated(); });
}
// Runs the four parts in the same order as BM_PixmanFrame. The order matters, since later parts
// blend with what is already there.
void BM_OursFrame(benchmark::State &s) {
    Run(s, [] {
        sOurs &o = Ours();
        o.Background();
        o.Blended();
        o.Additive();
        o.Rotated();
    });
}
void BM_PixmanA(benchmark::State &s) {
    Run(s, [] { Pixman().Background(); });
}
void BM_PixmanB(benchmark::State &s) {
    Run(s, [] { Pixman().Blended(); });
}
void BM_PixmanC(benchmark::State &s) {
    Run(s, [] { Pixman().Additive(); });
}
void BM_PixmanD(benchmark::State &s) {
    Run(s, [] { Pixman().Rotated(); });
}
void BM_PixmanFrame(benchmark::State &s) {
    Run(s, [] {
        sPixman &p = Pixman();
        p.Background();
        p.Blended();
        p.Additive();
        p.Rotated();
    });
}

// main finds the results by these names: the prefix ours/ or pixman/ followed by a, b, c, d or
// frame. A renamed entry would drop out of the summary.
BENCHMARK(BM_OursA)->Name("ours/a")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanA)->Name("pixman/a")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursB)->Name("ours/b")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanB)->Name("pixman/b")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursC)->Name("ours/c")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanC)->Name("pixman/c")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursD)->Name("ours/d")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanD)->Name("pixman/d")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursFrame)->Name("ours/frame")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanFrame)->Name("pixman/frame")->Unit(benchmark::kMicrosecond);

// Keeps the real time per iteration of every run for the summary.
class cCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &r : runs) {
            // Skips the mean, median and deviation rows that repetitions add, which are not runs.
            // The test on iterations also keeps the division below from dividing by zero.
            if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
                // The fastest repetition: the one least disturbed by the machine.
                const double t = r.real_accumulated_time / static_cast<double>(r.iterations);
                const std::string name = r.run_name.function_name;
                auto it = times.find(name);
                // Repetitions share a name, so the map ends up with the smallest time seen for it.
                if (it == times.end() || t < it->second) {
                    times[name] = t;
                }
            }
        }
        // Passes the runs on, so the usual table is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times; // seconds per iteration, by name
};

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    // These three calls build the scene and both renderers up front. Without them the first
    // iteration of a benchmark would include the setup.
    World();
    Ours();
    Pixman();
    cCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n%-8s %12s %12s %8s\n", "name", "ours (us)", "pixman (us)", "ratio");
    for (const char *name : {"a", "b", "c", "d", "frame"}) {
        const auto ours = collector.times.find(std::string("ours/") + name);
        const auto pixman = collector.times.find(std::string("pixman/") + name);
        // A benchmark filter may have left out one side. Running ours/a alone gives no pixman/a,
        // so row a is skipped.
        if (ours == collector.times.end() || pixman == collector.times.end()) {
            continue;
        }
        // The times are kept in seconds and printed in microseconds. A ratio below 1 means ours
        // was faster.
        std::printf("%-8s %12.1f %12.1f %8.3f\n", name, ours->second * 1e6, pixman->second * 1e6,
                    ours->second / pixman->second);
    }
    benchmark::Shutdown();
    return 0;
}
