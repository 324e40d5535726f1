// The device's own contract: capabilities and formats, resources and locks,
// scenes and presents, device loss and reset.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "engine/platform/draw/png_file.h"
#include "tests/engine/platform/draw/draw_scene.h"
#include "tests/support/test_support.h"

using namespace drawtest;

namespace {

// Restores the process-wide test options when the scope ends, including when a failed ASSERT
// returns early, so that one test's settings do not reach the next.
struct sOptionsGuard {
    sDrawTestOptions saved = drawGetTestOptions();
    ~sOptionsGuard() { drawSetTestOptions(saved); }
};

} // namespace

TEST(DrawSystem, CapabilitiesAndDesktop) {
    CDrawSystem *sys = drawCreateSystem();
    sDrawCaps caps{};
    ASSERT_EQ(sys->GetDeviceCaps(0, DRAWDEVTYPE_HAL, &caps), DRAW_OK);
    EXPECT_TRUE(caps.TextureCaps & DRAWPTEXTURECAPS_ALPHA);
    EXPECT_TRUE(caps.TextureOpCaps & DRAWTEXOPCAPS_MODULATE);
    EXPECT_TRUE(caps.TextureOpCaps & DRAWTEXOPCAPS_ADD);
    EXPECT_EQ(caps.MaxTextureWidth, 2048u);
    EXPECT_EQ(caps.MaxTextureHeight, 2048u);
    sDrawDisplayMode mode{};
    ASSERT_EQ(sys->GetAdapterDisplayMode(0, &mode), DRAW_OK);
    EXPECT_EQ(mode.Format, DRAWFMT_X8R8G8B8);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Height, 768u);
    sys->Release();

    // The back end's desktop size; a device asked for size 0 takes it.
    drawSetDesktopSize(1920, 1080);
    // One zero dimension voids the whole call: the size stays 1920 by 1080, and the height of 5 is
    // not taken on its own.
    drawSetDesktopSize(0, 5); // ignored
    sys = drawCreateSystem();
    sys->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Height, 1080u);
    // All fields start at zero, so the size comes from the desktop. CreateDevice also writes the
    // chosen size back into the parameters, which is why BackBufferHeight reads 1080 afterwards.
    sDrawPresentParams p{};
    CDrawDevice *device = nullptr;
    ASSERT_EQ(sys->CreateDevice(0, DRAWDEVTYPE_HAL, nullptr, 0, &p, &device), DRAW_OK);
    EXPECT_EQ(device->Width(), 1920);
    EXPECT_EQ(p.BackBufferHeight, 1080u);
    device->Release();
    sys->Release();
    // The desktop size belongs to the process and outlives the system object, so it is put back to
    // the 1024 by 768 that the first half of this test expects.
    drawSetDesktopSize(1024, 768);
}

TEST(DrawSystem, TextureFormatsOfTheDesktop) {
    sOptionsGuard guard;
    struct sCase {
        bool allow16;
        eDrawFormat format;
        int32_t expected;
    } cases[] = {
        {false, DRAWFMT_A8R8G8B8, DRAW_OK},
        {false, DRAWFMT_X8R8G8B8, DRAW_OK},
        {false, DRAWFMT_R8G8B8, DRAW_ERR_NOTAVAILABLE},
        {false, DRAWFMT_A4R4G4B4, DRAW_ERR_NOTAVAILABLE},
        {false, DRAWFMT_R5G6B5, DRAW_ERR_NOTAVAILABLE},
        {true, DRAWFMT_A4R4G4B4, DRAW_OK},
        {true, DRAWFMT_A1R5G5B5, DRAW_OK},
        {true, DRAWFMT_X1R5G5B5, DRAW_OK},
        {true, DRAWFMT_R5G6B5, DRAW_OK},
        {true, DRAWFMT_R8G8B8, DRAW_ERR_NOTAVAILABLE},
    };
    // The option changes two things at once: the desktop format becomes R5G6B5, and the 16-bit
    // texture formats become available. The 24-bit R8G8B8 is refused either way. Each case sets
    // the option before creating its own system, so no state carries over from the case before.
    for (const sCase &c : cases) {
        sDrawTestOptions o;
        o.allow16BitFormats = c.allow16;
        drawSetTestOptions(o);
        CDrawSystem *sys = drawCreateSystem();
        sDrawDisplayMode mode{};
        sys->GetAdapterDisplayMode(0, &mode);
        EXPECT_EQ(mode.Format, c.allow16 ? DRAWFMT_R5G6B5 : DRAWFMT_X8R8G8B8);
        EXPECT_EQ(
            sys->CheckDeviceFormat(0, DRAWDEVTYPE_HAL, mode.Format, 0, DRAWRTYPE_TEXTURE, c.format),
            c.expected)
            << "format " << c.format << " allow16 " << c.allow16;
        sys->Release();
    }
}

TEST(DrawDevice, TextureCreationAndLocks) {
    cScene scene(32, 32);
    CDrawDevice *d = scene.device;
    // The refused rows each break one rule: a width above the 2048 limit, a zero width, a 24-bit
    // format, a 16-bit format without the option that allows it, three mip levels, and render
    // target usage.
    struct sCase {
        uint32_t w, h, levels, usage;
        eDrawFormat format;
        bool ok;
    } cases[] = {
        {64, 32, 1, 0, DRAWFMT_A8R8G8B8, true},
        {2048, 2048, 1, 0, DRAWFMT_X8R8G8B8, true},
        {4096, 64, 1, 0, DRAWFMT_A8R8G8B8, false},
        {0, 64, 1, 0, DRAWFMT_A8R8G8B8, false},
        {64, 64, 1, 0, DRAWFMT_R8G8B8, false},
        {64, 64, 1, 0, DRAWFMT_R5G6B5, false},
        {64, 64, 3, 0, DRAWFMT_A8R8G8B8, false},
        {64, 64, 1, DRAWUSAGE_RENDERTARGET, DRAWFMT_A8R8G8B8, false},
    };
    for (const sCase &c : cases) {
        // Starts as null so that a refused creation can be seen to hand out no texture.
        CDrawTexture *t = nullptr;
        const int32_t r =
            d->CreateTexture(c.w, c.h, c.levels, c.usage, c.format, DRAWPOOL_MANAGED, &t);
        EXPECT_EQ(r == DRAW_OK, c.ok) << c.w << "x" << c.h << " format " << c.format;
        EXPECT_EQ(t != nullptr, c.ok);
        if (t) {
            sDrawLockedRect lr{};
            ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), DRAW_OK);
            // Rows are packed at four bytes a texel, so a width of 64 gives a pitch of 256 and a
            // width of 2048 gives 8192.
            EXPECT_EQ(lr.Pitch, static_cast<int32_t>(c.w * 4));
            EXPECT_NE(lr.pBits, nullptr);
            // A texture takes one lock at a time. The second attempt uses its own struct, and its
            // refusal must leave the first lock in place, since the unlock that follows has to
            // succeed exactly once.
            sDrawLockedRect again{};
            EXPECT_EQ(t->LockRect(0, &again, nullptr, 0), DRAW_ERR_INVALIDCALL);
            EXPECT_EQ(t->UnlockRect(0), DRAW_OK);
            EXPECT_EQ(t->UnlockRect(0), DRAW_ERR_INVALIDCALL);
            // Rectangles are left, top, right, bottom with the last two exclusive, so this one
            // covers 4 by 4 texels starting at column 4, row 2, and fits in both accepted sizes.
            const sDrawRect sub{4, 2, 8, 6};
            ASSERT_EQ(t->LockRect(0, &lr, &sub, 0), DRAW_OK);
            t->UnlockRect(0);
            // The right edge is one texel too far, for example 65 on a width of 64. The refused
            // lock leaves nothing to unlock before the release.
            const sDrawRect outside{0, 0, static_cast<int32_t>(c.w) + 1, 1};
            EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), DRAW_ERR_INVALIDCALL);
            t->Release();
        }
    }
}

TEST(DrawDevice, SixteenBitTexturesSampleTheirExpandedColours) {
    sOptionsGuard guard;
    sDrawTestOptions o;
    o.allow16BitFormats = true;
    drawSetTestOptions(o);
    cScene scene(8, 8);
    // Each channel is widened so that its full value becomes 0xFF. In A4R4G4B4 each hex digit is
    // doubled: 0x8F40 has alpha 8, red F, green 4, blue 0 and gives 0x88FF4400. In A1R5G5B5,
    // 0x7C1F has a clear alpha bit with red and blue full, giving 0x00FF00FF.
    struct sCase {
        eDrawFormat format;
        uint16_t texel;
        uint32_t expected;
    } cases[] = {
        {DRAWFMT_R5G6B5, 0xF800, 0xFFFF0000u},   {DRAWFMT_R5G6B5, 0x07E0, 0xFF00FF00u},
        {DRAWFMT_A4R4G4B4, 0x8F40, 0x88FF4400u}, {DRAWFMT_A1R5G5B5, 0x7C1F, 0x00FF00FFu},
        {DRAWFMT_X1R5G5B5, 0x03E0, 0xFF00FF00u},
    };
    for (const sCase &c : cases) {
        CDrawTexture *t = nullptr;
        ASSERT_EQ(scene.device->CreateTexture(2, 2, 1, 0, c.format, DRAWPOOL_MANAGED, &t), DRAW_OK);
        sDrawLockedRect lr{};
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), DRAW_OK);
        // Two texels of two bytes with no padding, so the four consecutive entries written below
        // fill the whole 2 by 2 texture.
        EXPECT_EQ(lr.Pitch, 4);
        auto *p = static_cast<uint16_t *>(lr.pBits);
        p[0] = p[1] = p[2] = p[3] = c.texel;
        t->UnlockRect(0);
        // The last texel is checked together with the AlphaOr mask. Formats without alpha must
        // come out opaque this way, while the A1R5G5B5 case shows that a real alpha of 0 is kept.
        EXPECT_EQ(t->Texels()[3] | t->AlphaOr(), c.expected) << "format " << c.format;
        t->Release();
    }
}

TEST(DrawDevice, BuffersLockAsPlainMemory) {
    cScene scene(8, 8);
    CDrawVertexBuffer *vb = nullptr;
    ASSERT_EQ(scene.device->CreateVertexBuffer(100, DRAWUSAGE_DYNAMIC, kFvf, DRAWPOOL_DEFAULT, &vb),
              DRAW_OK);
    uint8_t *p = nullptr;
    // An offset and size of zero are accepted. No unlock follows, and the next lock still
    // succeeds, so buffers, unlike textures, may be locked repeatedly.
    EXPECT_EQ(vb->Lock(0, 0, &p, DRAWLOCK_DISCARD), DRAW_OK);
    // Offset 40 plus 60 bytes ends exactly at the buffer's 100 bytes; one byte more is refused
    // below, and so is an offset of 101 even with a size of zero.
    EXPECT_EQ(vb->Lock(40, 60, &p, DRAWLOCK_NOOVERWRITE), DRAW_OK);
    EXPECT_EQ(vb->Lock(40, 61, &p, 0), DRAW_ERR_INVALIDCALL);
    EXPECT_EQ(vb->Lock(101, 0, &p, 0), DRAW_ERR_INVALIDCALL);
    vb->Release();
    CDrawIndexBuffer *ib = nullptr;
    // A colour format is not an index format, and the refusal leaves the pointer null.
    EXPECT_EQ(scene.device->CreateIndexBuffer(12, 0, DRAWFMT_A8R8G8B8, DRAWPOOL_DEFAULT, &ib),
              DRAW_ERR_INVALIDCALL);
    EXPECT_EQ(ib, nullptr);
    EXPECT_EQ(scene.device->CreateVertexBuffer(0, 0, kFvf, DRAWPOOL_DEFAULT, &vb),
              DRAW_ERR_INVALIDCALL);
}

TEST(DrawDevice, ScenesAndPresent) {
    cScene scene(4, 2);
    CDrawDevice *d = scene.device;
    std::vector<uint32_t> shown;
    int presents = 0;
    // The pitch given to the callback counts pixels, not bytes, so the frame has 4 * 2 = 8
    // entries. They are copied out so that they can be checked after Present returns.
    d->SetPresentCallback([&](const uint32_t *argb, int w, int h, int pitch) {
        ++presents;
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(pitch, 4);
        shown.assign(argb, argb + pitch * h);
    });
    std::vector<sVertex> v;
    AddQuad(&v, 0, 0, 4, 2, 0xFF112233u);
    // Drawing and presenting have their places.
    d->SetVertexShader(kFvf);
    // No scene is open yet, so both drawing and ending one are refused.
    EXPECT_EQ(d->DrawPrimitive(DRAWPT_TRIANGLESTRIP, 0, 2), DRAW_ERR_INVALIDCALL);
    EXPECT_EQ(d->EndScene(), DRAW_ERR_INVALIDCALL);
    scene.Begin(0xFF000000u);
    scene.Mode({1, 3, 1, 0x65, 15});
    scene.Quads(v);
    // With a scene open, a second begin and a present are both refused, and the open scene must
    // survive them, as the frame is ended and shown normally afterwards.
    EXPECT_EQ(d->BeginScene(), DRAW_ERR_INVALIDCALL);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), DRAW_ERR_INVALIDCALL);
    scene.End();
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), DRAW_OK);
    ASSERT_EQ(presents, 1);
    EXPECT_EQ(shown[0], 0xFF112233u);
    // Entry 7 is the last pixel of the 4 by 2 frame; together with entry 0 it shows that the quad
    // covered the black clear from corner to corner.
    EXPECT_EQ(shown[7], 0xFF112233u);
    // A present without a new scene shows the same frame again.
    shown.clear();
    ASSERT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), DRAW_OK);
    EXPECT_EQ(presents, 2);
    // The copy was emptied before this present, so these eight pixels can only have come from the
    // second callback.
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[5], 0xFF112233u);
    // The next frame replaces it.
    scene.Begin(0xFF445566u);
    scene.End();
    d->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(shown[5], 0xFF445566u);
    EXPECT_EQ(d->FrontPixels()[0], 0xFF445566u);

    // Without a callback of its own the device presents to the process-wide one.
    int sinkPresents = 0;
    drawSetPresentCallback([&](const uint32_t *, int, int, int) { ++sinkPresents; });
    d->Present(nullptr, nullptr, nullptr, nullptr);
    // The device's own callback takes precedence, so the process-wide one stays silent until the
    // device's is set to null.
    EXPECT_EQ(sinkPresents, 0);
    d->SetPresentCallback(nullptr);
    d->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(sinkPresents, 1);
    // The process-wide callback holds a reference to a local counter, so it has to be cleared
    // before this test returns; a later present would otherwise write to a variable that no longer
    // exists.
    drawSetPresentCallback(nullptr);
}

TEST(DrawDevice, LostAndReset) {
    cScene scene(16, 16);
    CDrawDevice *d = scene.device;
    std::vector<uint32_t> texels(16 * 16, 0xFF00FF00u);
    CDrawTexture *managed = scene.Texture(16, 16, texels);
    ASSERT_NE(managed, nullptr);
    CDrawSurface *color = nullptr;
    CDrawSurface *depth = nullptr;
    // Each getter hands out a reference that the test must release, even after the reset has made
    // the surface unusable.
    ASSERT_EQ(d->GetRenderTarget(&color), DRAW_OK);
    ASSERT_EQ(d->GetDepthStencilSurface(&depth), DRAW_OK);
    EXPECT_EQ(d->SetRenderTarget(color, depth), DRAW_OK);
    sDrawLockedRect lr{};
    ASSERT_EQ(color->LockRect(&lr, nullptr, 0), DRAW_OK);
    // A surface lock gives its pitch in bytes, 16 pixels of 4 bytes, unlike the present callback,
    // which counts pixels.
    EXPECT_EQ(lr.Pitch, 64);
    EXPECT_EQ(color->UnlockRect(), DRAW_OK);

    EXPECT_EQ(d->TestCooperativeLevel(), DRAW_OK);
    d->ForceLost();
    EXPECT_EQ(d->TestCooperativeLevel(), DRAW_ERR_DEVICELOST);
    // Reset is refused while the device is still lost. Only after AllowReset moves it from
    // DEVICELOST to DEVICENOTRESET can a reset go through.
    EXPECT_EQ(d->Reset(&scene.params), DRAW_ERR_DEVICELOST);
    EXPECT_EQ(d->Present(nullptr, nullptr, nullptr, nullptr), DRAW_ERR_DEVICELOST);
    d->AllowReset();
    EXPECT_EQ(d->TestCooperativeLevel(), DRAW_ERR_DEVICENOTRESET);
    d->SetResetFails(true);
    EXPECT_NE(d->Reset(&scene.params), DRAW_OK);
    // A failed reset leaves the device waiting for one and does not send it back to lost, so the
    // caller can simply try again.
    EXPECT_EQ(d->TestCooperativeLevel(), DRAW_ERR_DEVICENOTRESET);
    d->SetResetFails(false);
    ASSERT_EQ(d->Reset(&scene.params), DRAW_OK);
    EXPECT_EQ(d->TestCooperativeLevel(), DRAW_OK);

    // Surfaces from before the reset are gone; new ones work; managed
    // textures keep their texels.
    EXPECT_EQ(color->LockRect(&lr, nullptr, 0), DRAW_ERR_INVALIDCALL);
    EXPECT_EQ(d->SetRenderTarget(color, nullptr), DRAW_ERR_INVALIDCALL);
    color->Release();
    depth->Release();
    ASSERT_EQ(d->GetRenderTarget(&color), DRAW_OK);
    EXPECT_EQ(d->SetRenderTarget(color, nullptr), DRAW_OK);
    color->Release();
    // Entry 17 is column 1, row 1 of the 16-wide texture. The texels survive without being
    // uploaded again.
    EXPECT_EQ(managed->Texels()[17], 0xFF00FF00u);

    // States are back at their defaults; the frame draws again.
    uint32_t cull = 0;
    d->GetRenderState(DRAWRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<uint32_t>(DRAWCULL_CCW));
    std::vector<sVertex> v;
    AddQuad(&v, 0, 0, 16, 16);
    scene.Begin();
    scene.Mode({1, 2, 1, 0x65, 15});
    scene.Quads(v, managed);
    scene.End();
    EXPECT_EQ(scene.At(8, 8), 0xFF00FF00u);
}

// The depth buffer as a lock of its surface sees it after whole and partial
// clears in any order, and after a reset.
TEST(DrawDevice, DepthClearsShowThroughTheSurfaceLock) {
    cScene scene(8, 6);
    CDrawDevice *d = scene.device;
    CDrawSurface *depth = nullptr;
    ASSERT_EQ(d->GetDepthStencilSurface(&depth), DRAW_OK);
    // Locks, copies and unlocks on every call, so each read sees the clears made so far. Rows are
    // stepped by the byte pitch, which need not equal eight 16-bit values. The surface is captured
    // by reference, so the same lambda reads the new one after the reset.
    auto read = [&]() {
        sDrawLockedRect lr{};
        EXPECT_EQ(depth->LockRect(&lr, nullptr, 0), DRAW_OK);
        std::vector<uint16_t> out;
        for (int y = 0; y < 6; ++y) {
            const auto *row = reinterpret_cast<const uint16_t *>(
                static_cast<const uint8_t *>(lr.pBits) + y * lr.Pitch);
            out.insert(out.end(), row, row + 8);
        }
        EXPECT_EQ(depth->UnlockRect(), DRAW_OK);
        return out;
    };
    // Before this test clears anything, the buffer already holds the farthest depth.
    EXPECT_EQ(read(), std::vector<uint16_t>(48, 0xFFFF));
    const sDrawRect part{2, 1, 5, 3};
    // Builds the expected 48 values for the rectangle above: columns 2 to 4 of rows 1 and 2, which
    // are entries 10 to 12 and 18 to 20.
    auto expect = [](uint16_t whole, uint16_t inside) {
        std::vector<uint16_t> v(48, whole);
        for (int y = 1; y < 3; ++y) {
            for (int x = 2; x < 5; ++x) {
                v[y * 8 + x] = inside;
            }
        }
        return v;
    };
    d->Clear(0, nullptr, DRAWCLEAR_ZBUFFER, 0, 0.0f, 0);
    // A partial clear after a whole one must change only its own six entries.
    d->Clear(1, &part, DRAWCLEAR_ZBUFFER, 0, 1.0f, 0);
    EXPECT_EQ(read(), expect(0, 0xFFFF));
    d->Clear(1, &part, DRAWCLEAR_ZBUFFER, 0, 0.0f, 0);
    // The whole clear comes last and must cover the partial one before it. A depth of 0.5 is 0.5 *
    // 65535 = 32767.5, which is stored rounded up as 32768.
    d->Clear(0, nullptr, DRAWCLEAR_TARGET | DRAWCLEAR_ZBUFFER, 0, 0.5f, 0);
    EXPECT_EQ(read(), std::vector<uint16_t>(48, 32768));
    // Fills the buffer with zeros first, so that finding 0xFFFF after the reset proves the
    // contents were set anew and not carried over.
    d->Clear(0, nullptr, DRAWCLEAR_ZBUFFER, 0, 0.0f, 0);
    d->ForceLost();
    d->AllowReset();
    ASSERT_EQ(d->Reset(&scene.params), DRAW_OK);
    depth->Release();
    ASSERT_EQ(d->GetDepthStencilSurface(&depth), DRAW_OK);
    EXPECT_EQ(read(), std::vector<uint16_t>(48, 0xFFFF));
    depth->Release();
}

TEST(DrawDevice, SurfaceOutlivingItsDeviceIsHarmless) {
    CDrawSurface *color = nullptr;
    {
        cScene scene(4, 4);
        ASSERT_EQ(scene.device->GetRenderTarget(&color), DRAW_OK);
    }
    sDrawLockedRect lr{};
    // The scene is gone, but the reference held here keeps the surface object itself alive. Its
    // lock must report an error and not hand out pixels, and the release must still work.
    EXPECT_EQ(color->LockRect(&lr, nullptr, 0), DRAW_ERR_INVALIDCALL);
    color->Release();
}

TEST(DrawPng, WritesAndReadsBack) {
    const std::vector<uint32_t> pixels = Picture(5, 3);
    // A pitch wider than the row.
    std::vector<uint32_t> padded(7 * 3, 0xDEADBEEFu);
    // The last two columns of each padded row keep the filler value. A writer that ignored the
    // pitch would put filler at entry 5 of the picture, where the first pixel of row 1 belongs.
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            padded[y * 7 + x] = pixels[y * 5 + x];
        }
    }
    for (bool alpha : {false, true}) {
        const std::string path = qvtest::WorkDir() + (alpha ? "/rgba.png" : "/rgb.png");
        ASSERT_TRUE(drawWritePng(path.c_str(), padded.data(), 5, 3, 7, alpha));
        std::vector<uint32_t> back;
        int w = 0;
        int h = 0;
        ASSERT_TRUE(drawReadPng(path.c_str(), &back, &w, &h));
        ASSERT_EQ(w, 5);
        ASSERT_EQ(h, 3);
        for (size_t i = 0; i < pixels.size(); ++i) {
            // Without alpha the file stores colour only, and reading it back yields opaque pixels,
            // so the expected alpha is forced to 0xFF.
            const uint32_t expected = alpha ? pixels[i] : (pixels[i] | 0xFF000000u);
            ASSERT_EQ(back[i], expected) << "pixel " << i << " alpha " << alpha;
        }
    }
}

TEST(DrawPng, RefusesBadArgumentsAndFiles) {
    const uint32_t px = 0;
    EXPECT_FALSE(drawWritePng("x.png", &px, 0, 1, 1));
    // The pitch of 1 is shorter than the row of 2 pixels, so rows would overlap.
    EXPECT_FALSE(drawWritePng("x.png", &px, 2, 1, 1));
    EXPECT_FALSE(drawWritePng("x.png", nullptr, 1, 1, 1));
    EXPECT_FALSE(drawWritePng("no/such/folder/x.png", &px, 1, 1, 1));
    // A link planted where the picture goes is not followed.
    ASSERT_EQ(symlink("elsewhere.png", "linked.png"), 0);
    EXPECT_FALSE(drawWritePng("linked.png", &px, 1, 1, 1));
    // A nonzero result means that the link's target was not created, so the refusal came before
    // anything was written through it.
    EXPECT_NE(access("elsewhere.png", F_OK), 0);
    std::vector<uint32_t> out;
    int w = 0;
    int h = 0;
    std::string error;
    // The error text is an optional last argument, and it must be filled in when the file cannot
    // be read.
    EXPECT_FALSE(drawReadPng("missing.png", &out, &w, &h, &error));
    EXPECT_FALSE(error.empty());
    // A PNG cut short after its header.
    ASSERT_TRUE(drawWritePng("whole.png", Picture(16, 16).data(), 16, 16, 16));
    std::string bytes;
    ASSERT_TRUE(qvtest::ReadFile("whole.png", &bytes));
    ASSERT_TRUE(qvtest::WriteFile("cut.png", bytes.substr(0, bytes.size() / 2)));
    EXPECT_FALSE(drawReadPng("cut.png", &out, &w, &h, &error));
    ASSERT_TRUE(qvtest::WriteFile("junk.png", "not a picture at all"));
    EXPECT_FALSE(drawReadPng("junk.png", &out, &w, &h, &error));
    // A chunk after the header that claims 2 GB is refused before anything
    // that large is allocated.
    ASSERT_TRUE(qvtest::WriteFile("claims.png", bytes.substr(0, 33) +
                                                    std::string("\x7f\xff\xff\xf0sPLT", 8) +
                                                    std::string(16, '\0')));
    // The first 33 bytes kept from the good file are the 8-byte PNG signature and the 25-byte
    // header chunk. The next chunk claims 0x7FFFFFF0 bytes, but only 16 follow its length and
    // type.
    EXPECT_FALSE(drawReadPng("claims.png", &out, &w, &h, &error));
    // The exact message shows that the length check refused the file, and not some later step such
    // as a checksum or decompression failure.
    EXPECT_EQ(error, "a chunk runs past the end of the data");
}
