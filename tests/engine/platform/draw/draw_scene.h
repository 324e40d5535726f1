/*
 * Renders test geometry into a device's back buffer and lets a test read the pixels back.
 * Constructing a scene makes the device, one vertex buffer shared by its draws and a ready-made
 * quad index list. Begin resets the states, the logical viewport and the world transform, so a
 * test's own Mode, Viewport or world matrix has to come after it. Quads and Primitive both send
 * their vertices through Upload, which replaces what the previous draw left in the buffer. The
 * free helpers build the input: quads, a texture picture and rotation matrices for the world
 * transform.
 */
#pragma once

// A small driver for device tests: opens a device of a given size, sets the
// frame defaults and the projection the engine's drawing layer uses, and
// draws quads, triangles and lines in logical coordinates through a vertex
// buffer of two-texture vertices, the way the engine's draw batch does.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/draw/draw_device.h"

namespace drawtest {

// The field order is the memory layout that kFvf describes: nine four-byte fields, 36 bytes, which
// Upload passes as the stream stride. A field added or moved here needs the matching change in
// kFvf.
struct sVertex {
    float x, y, z;
    uint32_t diffuse;
    uint32_t specular;
    float u, v;
    float s, t;
};
constexpr uint32_t kFvf = DRAWFVF_XYZ | DRAWFVF_DIFFUSE | DRAWFVF_SPECULAR | DRAWFVF_TEX2;

// The five bytes of a draw mode: stage-0 alpha op, stage-0 colour op,
// stage-1 colour op, blend (low nibble source, high nibble destination),
// colour-write mask.
struct sMode {
    uint8_t alphaOp, colorOp, colorOp1, blend, mask;
};
// Unpacks in Mode to source factor 0x65 & 15 = 5 and destination factor 0x65 >> 4 = 6. Its alpha
// op of 2 is above 1, so blending and the alpha test are on whatever the factors are.
constexpr sMode kSprite{2, 2, 1, 0x65, 15};

// Owns the system, the device, both buffers and each texture it makes through raw pointers that
// the destructor releases. A copy would release them a second time, so keep one object per device.
class cScene {
public:
    cScene(int width, int height) {
        system = drawCreateSystem();
        sDrawPresentParams p{};
        p.BackBufferWidth = static_cast<uint32_t>(width);
        p.BackBufferHeight = static_cast<uint32_t>(height);
        p.BackBufferFormat = DRAWFMT_X8R8G8B8;
        p.SwapEffect = DRAWSWAPEFFECT_FLIP;
        p.Windowed = 1;
        p.EnableAutoDepthStencil = 1;
        p.AutoDepthStencilFormat = DRAWFMT_D16;
        // The device is created from the member, not the local, so the address handed over stays
        // valid as long as the scene.
        params = p;
        system->CreateDevice(0, DRAWDEVTYPE_HAL, nullptr, DRAWCREATE_HARDWARE_VERTEXPROCESSING,
                             &params, &device);
        // Room for 2048 vertices, the most a single draw may upload; Upload does not check the
        // size.
        device->CreateVertexBuffer(2048 * sizeof(sVertex), DRAWUSAGE_DYNAMIC, kFvf,
                                   DRAWPOOL_DEFAULT, &vb);
        device->CreateIndexBuffer(6 * 1024 * 2, DRAWUSAGE_WRITEONLY, DRAWFMT_INDEX16,
                                  DRAWPOOL_DEFAULT, &quadIb);
        uint8_t *p8 = nullptr;
        quadIb->Lock(0, 0, &p8, DRAWLOCK_DISCARD);
        // Each quad takes six 16-bit indices, 12 bytes, forming triangles (tl, tr, bl) and (bl,
        // tr, br). Quad k = 1 gives 4, 5, 6, 6, 5, 7. The 512 quads end at index 4 * 511 + 3 =
        // 2047, the last vertex of the vertex buffer.
        for (uint16_t k = 0; k < 512; ++k) {
            const uint16_t q[6] = {
                static_cast<uint16_t>(4 * k),     static_cast<uint16_t>(4 * k + 1),
                static_cast<uint16_t>(4 * k + 2), static_cast<uint16_t>(4 * k + 2),
                static_cast<uint16_t>(4 * k + 1), static_cast<uint16_t>(4 * k + 3)};
            std::memcpy(p8 + k * 12, q, 12);
        }
        quadIb->Unlock();
        logicalW = width;
        logicalH = height;
    }
    ~cScene() {
        if (vb) {
            vb->Release();
        }
        if (quadIb) {
            quadIb->Release();
        }
        // Textures and buffers go before the device that made them, and the device before its
        // system.
        for (CDrawTexture *t : textures) {
            t->Release();
        }
        device->Release();
        system->Release();
    }

    // What the frame start of the engine does: states, clear to black, the
    // viewport and its projection.
    void Begin(uint32_t clearColor = 0xFF000000u) {
        device->BeginScene();
        CDrawDevice *d = device;
        d->SetTexture(0, nullptr);
        d->SetTexture(1, nullptr);
        d->SetTextureStageState(0, DRAWTSS_ADDRESSU, DRAWTADDRESS_CLAMP);
        d->SetTextureStageState(0, DRAWTSS_ADDRESSV, DRAWTADDRESS_CLAMP);
        d->SetTextureStageState(0, DRAWTSS_COLOROP, DRAWTOP_MODULATE);
        d->SetTextureStageState(0, DRAWTSS_COLORARG1, DRAWTA_TEXTURE);
        d->SetTextureStageState(0, DRAWTSS_COLORARG2, DRAWTA_DIFFUSE);
        d->SetTextureStageState(0, DRAWTSS_ALPHAOP, DRAWTOP_MODULATE);
        d->SetTextureStageState(0, DRAWTSS_ALPHAARG1, DRAWTA_TEXTURE);
        d->SetTextureStageState(0, DRAWTSS_ALPHAARG2, DRAWTA_DIFFUSE);
        d->SetTextureStageState(0, DRAWTSS_MINFILTER, DRAWTEXF_LINEAR);
        d->SetTextureStageState(0, DRAWTSS_MAGFILTER, DRAWTEXF_LINEAR);
        d->SetTextureStageState(0, DRAWTSS_MIPFILTER, DRAWTEXF_NONE);
        d->SetTextureStageState(0, DRAWTSS_TEXCOORDINDEX, 0);
        d->SetTextureStageState(1, DRAWTSS_ADDRESSU, DRAWTADDRESS_WRAP);
        d->SetTextureStageState(1, DRAWTSS_ADDRESSV, DRAWTADDRESS_WRAP);
        d->SetTextureStageState(1, DRAWTSS_COLOROP, DRAWTOP_DISABLE);
        d->SetTextureStageState(1, DRAWTSS_COLORARG1, DRAWTA_TEXTURE);
        d->SetTextureStageState(1, DRAWTSS_COLORARG2, DRAWTA_CURRENT);
        d->SetTextureStageState(1, DRAWTSS_ALPHAOP, DRAWTOP_DISABLE);
        d->SetTextureStageState(1, DRAWTSS_MINFILTER, DRAWTEXF_LINEAR);
        d->SetTextureStageState(1, DRAWTSS_MAGFILTER, DRAWTEXF_LINEAR);
        d->SetTextureStageState(1, DRAWTSS_TEXCOORDINDEX, 1);
        // Depth testing is off, so later draws land on top of earlier ones whatever their z.
        d->SetRenderState(DRAWRS_ZENABLE, 0);
        d->SetRenderState(DRAWRS_ALPHATESTENABLE, 0);
        d->SetRenderState(DRAWRS_LASTPIXEL, 1);
        d->SetRenderState(DRAWRS_SRCBLEND, DRAWBLEND_SRCALPHA);
        d->SetRenderState(DRAWRS_DESTBLEND, DRAWBLEND_INVSRCALPHA);
        d->SetRenderState(DRAWRS_CULLMODE, DRAWCULL_NONE);
        // Takes effect once Mode turns the alpha test on: with reference 1 and "greater", alpha 0
        // and 1 are discarded and 2 passes.
        d->SetRenderState(DRAWRS_ALPHAREF, 1);
        d->SetRenderState(DRAWRS_ALPHAFUNC, DRAWCMP_GREATER);
        d->SetRenderState(DRAWRS_ALPHABLENDENABLE, 0);
        d->SetRenderState(DRAWRS_SPECULARENABLE, 1);
        d->SetRenderState(DRAWRS_LIGHTING, 0);
        // The clear runs with a viewport over the whole target; the logical viewport and its
        // projection replace it just after.
        sDrawViewport whole{0,
                            0,
                            static_cast<uint32_t>(device->Width()),
                            static_cast<uint32_t>(device->Height()),
                            0.0f,
                            1.0f};
        d->SetViewport(&whole);
        const sDrawRect r{0, 0, device->Width(), device->Height()};
        d->Clear(1, &r, DRAWCLEAR_TARGET | DRAWCLEAR_ZBUFFER, clearColor, 1.0f, 0);
        Viewport(0, 0, logicalW, logicalH);
        sDrawMatrix id{};
        for (int i = 0; i < 4; ++i) {
            id.m[i][i] = 1.0f;
        }
        d->SetTransform(DRAWTS_WORLD, &id);
    }
    void End() { device->EndScene(); }

    // The logical viewport with the engine's projection (scale 1, no offset).
    void Viewport(int x1, int y1, int x2, int y2) {
        // Needs x2 > x1 and y2 > y1, since both sizes are divisors below, and an origin that is
        // not negative, since it is cast to unsigned.
        const float w = static_cast<float>(x2 - x1);
        const float h = static_cast<float>(y2 - y1);
        sDrawViewport vp{static_cast<uint32_t>(x1),
                         static_cast<uint32_t>(y1),
                         static_cast<uint32_t>(x2 - x1),
                         static_cast<uint32_t>(y2 - y1),
                         0.0f,
                         1.0f};
        device->SetViewport(&vp);
        sDrawMatrix o{};
        // Maps x1..x2 to -1..1 and y1..y2 to 1..-1, for row vectors with the translation in row 3.
        // For (3, 5, 60, 62), w is 57, so x = 3 gives 6/57 - 6/57 - 1 = -1 and x = 60 gives 1. The
        // z row stays zero, so a finite z does not move a vertex.
        o.m[0][0] = 2.0f / w;
        o.m[1][1] = -2.0f / h;
        o.m[3][0] = -(2.0f * static_cast<float>(x1) / w + 1.0f);
        o.m[3][1] = 2.0f * static_cast<float>(y1) / h + 1.0f;
        o.m[3][3] = 1.0f;
        // T (translate by -0.5) times O.
        sDrawMatrix p = o;
        // Shifts everything half a pixel left and up, because pixel centres lie on whole
        // coordinates. A quad from x = 0 to 10 lands on -0.5 to 9.5 and fills exactly pixels 0 to
        // 9, with no edge running through a centre.
        p.m[3][0] = -0.5f * o.m[0][0] + o.m[3][0];
        p.m[3][1] = -0.5f * o.m[1][1] + o.m[3][1];
        device->SetTransform(DRAWTS_PROJECTION, &p);
    }

    // Sets the colour-write mask too, which Begin leaves alone. A test that wants another alpha
    // function or reference sets it separately, as Mode only switches the alpha test on or off.
    void Mode(const sMode &m) {
        CDrawDevice *d = device;
        d->SetTextureStageState(0, DRAWTSS_COLOROP, m.colorOp);
        d->SetTextureStageState(1, DRAWTSS_COLOROP, m.colorOp1);
        const uint32_t src = m.blend & 15;
        const uint32_t dst = m.blend >> 4;
        // With an alpha op of 0 or 1, blending needs both factors to differ from the source-alpha
        // and inverse-source-alpha pair; one match is enough to switch it off. The alpha test
        // follows the same decision.
        const bool blend =
            m.alphaOp > 1 || (src != DRAWBLEND_SRCALPHA && dst != DRAWBLEND_INVSRCALPHA);
        d->SetRenderState(DRAWRS_ALPHATESTENABLE, blend ? 1 : 0);
        d->SetRenderState(DRAWRS_ALPHABLENDENABLE, blend ? 1 : 0);
        d->SetTextureStageState(0, DRAWTSS_ALPHAOP, m.alphaOp);
        d->SetRenderState(DRAWRS_SRCBLEND, src);
        d->SetRenderState(DRAWRS_DESTBLEND, dst);
        d->SetRenderState(DRAWRS_COLORWRITEENABLE, m.mask);
    }

    // A texture from ARGB pixels.
    CDrawTexture *Texture(int w, int h, const std::vector<uint32_t> &argb,
                          eDrawFormat format = DRAWFMT_A8R8G8B8) {
        // The scene keeps ownership, so callers must not release the result. The pixel vector must
        // hold w * h entries, and the format must take four bytes a pixel because rows are copied
        // unconverted.
        CDrawTexture *t = nullptr;
        if (device->CreateTexture(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1, 0, format,
                                  DRAWPOOL_MANAGED, &t) != DRAW_OK) {
            return nullptr;
        }
        sDrawLockedRect lr{};
        t->LockRect(0, &lr, nullptr, 0);
        // Copied row by row because the locked pitch is in bytes and may be larger than w * 4.
        for (int y = 0; y < h; ++y) {
            std::memcpy(static_cast<uint8_t *>(lr.pBits) + y * lr.Pitch,
                        argb.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
        }
        t->UnlockRect(0);
        textures.push_back(t);
        return t;
    }

    // Quads as the batch sends them: corners top-left, top-right,
    // bottom-left, bottom-right; one quad as a strip, more as an indexed list.
    void Quads(const std::vector<sVertex> &v, CDrawTexture *t0 = nullptr,
               CDrawTexture *t1 = nullptr) {
        Upload(v);
        device->SetTexture(0, t0);
        device->SetTexture(1, t1);
        // Expects four vertices a quad; a remainder is not drawn. Three quads give 12 vertices and
        // 6 triangles through the index list.
        const uint32_t quads = static_cast<uint32_t>(v.size() / 4);
        if (quads == 1) {
            device->DrawPrimitive(DRAWPT_TRIANGLESTRIP, 0, 2);
        } else {
            device->SetIndices(quadIb, 0);
            device->DrawIndexedPrimitive(DRAWPT_TRIANGLELIST, 0, quads * 4, 0, quads * 2);
        }
    }

    // The count is of primitives, not vertices: a list of 120 vertices is 40 triangles, a strip of
    // 30 is 28. Stage 1 is unbound so that a second texture from an earlier Quads call does not
    // carry over.
    void Primitive(uint32_t type, const std::vector<sVertex> &v, uint32_t count,
                   CDrawTexture *t0 = nullptr) {
        Upload(v);
        device->SetTexture(0, t0);
        device->SetTexture(1, nullptr);
        device->DrawPrimitive(type, 0, count);
    }

    void Upload(const std::vector<sVertex> &v) {
        uint8_t *p = nullptr;
        // Writing starts at offset 0 and discards the old contents, which is why the draws start
        // at vertex 0.
        vb->Lock(0, static_cast<uint32_t>(v.size() * sizeof(sVertex)), &p, DRAWLOCK_DISCARD);
        std::memcpy(p, v.data(), v.size() * sizeof(sVertex));
        vb->Unlock();
        device->SetVertexShader(kFvf);
        device->SetStreamSource(0, vb, sizeof(sVertex));
    }

    // Pixel of the back buffer.
    uint32_t At(int x, int y) const {
        // Takes target pixels, not logical coordinates, and does no bounds check. Tests mask off
        // the top byte when only the colour matters.
        return device->BackPixels()[static_cast<size_t>(y) * device->Width() + x];
    }

    CDrawSystem *system = nullptr;
    CDrawDevice *device = nullptr;
    CDrawVertexBuffer *vb = nullptr;
    CDrawIndexBuffer *quadIb = nullptr;
    sDrawPresentParams params{};
    std::vector<CDrawTexture *> textures;
    int logicalW = 0;
    int logicalH = 0;
};

// One axis-aligned quad (x, y, w, h) with texture coordinates (u0, v0)-(u1, v1).
inline void AddQuad(std::vector<sVertex> *out, float x, float y, float w, float h,
                    uint32_t color = 0xFFFFFFFFu, float u0 = 0, float v0 = 0, float u1 = 1,
                    float v1 = 1, uint32_t specular = 0) {
    // Appends without clearing, so repeated calls collect quads for one Quads call, in the corner
    // order it expects. Position (4, 24) with size 10 x 6 gives (4, 24), (14, 24), (4, 30), (14,
    // 30).
    out->push_back({x, y, 0.5f, color, specular, u0, v0, 0, 0});
    out->push_back({x + w, y, 0.5f, color, specular, u1, v0, 0, 0});
    out->push_back({x, y + h, 0.5f, color, specular, u0, v1, 0, 0});
    out->push_back({x + w, y + h, 0.5f, color, specular, u1, v1, 0, 0});
}

// A deterministic test picture: colour gradients with an alpha ramp and a
// few fully transparent and fully opaque texels.
inline std::vector<uint32_t> Picture(int w, int h, bool withAlpha = true) {
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Integer arithmetic keeps the picture identical everywhere; at width 16 red rises by
            // 17 a texel. The divisor falls back to 1 for a single column or row, which would
            // otherwise divide by zero.
            const uint32_t r = static_cast<uint32_t>(x * 255 / (w > 1 ? w - 1 : 1));
            const uint32_t g = static_cast<uint32_t>(y * 255 / (h > 1 ? h - 1 : 1));
            const uint32_t b = static_cast<uint32_t>(((x / 4 + y / 4) & 1) ? 220 : 40);
            uint32_t a = 255;
            if (withAlpha) {
                // Alpha grows along the diagonal: in a 16 x 16 picture (1, 0) gets 255 / 30 = 8
                // and (15, 15) gets 255. The first column is then forced to 0, giving a fully
                // transparent edge.
                a = static_cast<uint32_t>((x + y) * 255 / (w + h - 2 > 0 ? w + h - 2 : 1));
                if (x == 0) {
                    a = 0;
                }
            }
            p[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return p;
}

// A rotation about (cx, cy) by the angle whose cosine and sine are given.
// Reference scenes pass exact constants, not libm results, so that their
// input is the same on every machine.
inline sDrawMatrix RotationCS(float c, float s, float cx, float cy) {
    sDrawMatrix m{};
    m.m[0][0] = c;
    m.m[0][1] = s;
    m.m[1][0] = -s;
    m.m[1][1] = c;
    m.m[2][2] = 1.0f;
    // The translation keeps (cx, cy) in place. For c = 0, s = 1 about (24, 24) it is (48, 0), so
    // (34, 24) moves to (24, 34): positive angles turn clockwise on screen, where y points down.
    m.m[3][0] = cx - c * cx + s * cy;
    m.m[3][1] = cy - s * cx - c * cy;
    m.m[3][3] = 1.0f;
    return m;
}

// Goes through cos and sin, so it suits tests that render both sides of a comparison in the same
// run.
inline sDrawMatrix Rotation(float degrees, float cx, float cy) {
    const double r = degrees * 3.14159265358979323846 / 180.0;
    return RotationCS(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)), cx, cy);
}

} // namespace drawtest
