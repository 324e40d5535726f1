/*
 * Gives drawing tests a headless device, sprites built from pixel arrays and a pixel comparison
 * with stored images. Sprites enter a shared list when constructed, and the hooks walk that list
 * so that the device can drop and reload them. A test fixture installs the back end and hooks
 * first; StartDevice then swaps in a back end with the wanted desktop, opens the window and starts
 * the device on it. Frames are read back from that back end.
 */
#include "tests/engine/gfx/gfx_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/image_file.h"
#include "engine/gfx/textures.h"
#include "engine/platform/draw/draw_device.h"
#include "engine/platform/draw/png_file.h"
#include "engine/util/memory.h"
#include "tests/engine/gfx/image_fixtures.h"
#include "tests/support/test_support.h"

namespace gfxtest {

std::vector<CPixelSprite *> &LiveSprites() {
    static std::vector<CPixelSprite *> live;
    return live;
}

// The hooks look up LiveSprites when they run, so sprites made after this call are covered too.
void InstallSpriteHooks() {
    sGrHooks hooks;
    hooks.unloadAllSprites = [] {
        for (CPixelSprite *s : LiveSprites())
            s->Unload();
    };
    hooks.ensureAllSpritesLoaded = [] {
        for (CPixelSprite *s : LiveSprites())
            s->EnsureLoaded();
    };
    grSetHooks(hooks);
}

CPixelSprite::CPixelSprite(int width, int height, std::vector<uint32_t> argb, int frameCount,
                           bool whole)
    : m_imageWidth(width), m_imageHeight(height), m_argb(std::move(argb)), m_frames(frameCount),
      m_whole(whole) {
    // Registration comes before the load and does not depend on its success, so a sprite that
    // failed to load can still be retried by the ensure hook.
    LiveSprites().push_back(this);
    Load(0);
}

CPixelSprite::~CPixelSprite() {
    // The pieces are freed while the object is still whole; erasing the list entry then keeps the
    // hooks from calling a dead sprite.
    Unload();
    auto &live = LiveSprites();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void CPixelSprite::EnsureLoaded() {
    if (!loaded)
        Load(0);
}

// Rebuilds all frames from m_argb, which stays in memory, so a sprite can be loaded again after
// any Unload. Returns 1 on success and 0 with nothing loaded on failure.
int CPixelSprite::Load(int quality) {
    (void)quality;
    Unload();
    // The pixels go through a PNG in memory, as sprite images do.
    std::vector<uint16_t> samples;
    // PNG wants the order R, G, B, A while the pixels are packed as ARGB, so alpha moves from the
    // top byte to the last sample.
    samples.reserve(m_argb.size() * 4);
    for (uint32_t p : m_argb) {
        samples.push_back(static_cast<uint16_t>((p >> 16) & 255));
        samples.push_back(static_cast<uint16_t>((p >> 8) & 255));
        samples.push_back(static_cast<uint16_t>(p & 255));
        samples.push_back(static_cast<uint16_t>(p >> 24));
    }
    const std::string png = imgfix::MakePng(m_imageWidth, m_imageHeight, 6, 8, samples);
    uint8_t *bytes = static_cast<uint8_t *>(memAlloc(png.size()));
    std::memcpy(bytes, png.data(), png.size());
    cPNGImage image;
    if (image.LoadFromMemory(bytes, static_cast<int>(png.size())) != 0)
        return 0;
    // Frames are equal bands: a height of 32 with 4 frames gives 8 rows each. Rows left over by
    // the division belong to no frame.
    const int fh = m_imageHeight / m_frames;
    // The zeroed array and the count set before placing let Unload walk every frame when a later
    // one cannot be placed.
    frames = static_cast<sSpriteFrame *>(
        std::calloc(static_cast<size_t>(m_frames), sizeof(sSpriteFrame)));
    frameCount = m_frames;
    const sPixelFormat &format = grGetTextureFormat(1, 0);
    for (int f = 0; f < m_frames; ++f) {
        // A frame that cannot have its own texture falls through to the atlas, so whole is a
        // preference and not a guarantee.
        bool placed = m_whole && grPlaceWhole(frames[f], -1, 0, 0, m_imageWidth, fh, format);
        if (!placed)
            placed = grPlaceRect(frames[f], -1, 0, 0, m_imageWidth, fh, 1, 1, format);
        if (!placed) {
            Unload();
            return 0;
        }
        // A frame may be split into several pieces; each is filled from the same band, which
        // starts at row f * fh.
        for (int i = 0; i < frames[f].pieceCount; ++i)
            grFillPiece(image, nullptr, frames[f].pieces[i], 0, f * fh);
    }
    width = static_cast<int16_t>(m_imageWidth);
    height = static_cast<int16_t>(fh);
    loaded = 1;
    // Counts successful loads only, so a test can tell a reload from a sprite that stayed loaded.
    ++loads;
    return 1;
}

// Can be called repeatedly: the count is zero and the pointer null after the first call, so the
// loop and the free do nothing.
void CPixelSprite::Unload() {
    for (int f = 0; f < frameCount; ++f)
        sprFrameFree(frames[f]);
    std::free(frames);
    frames = nullptr;
    frameCount = 0;
    width = height = 0;
    loaded = 0;
}

void GfxTest::SetUp() {
    auto b = std::make_unique<CHeadlessBackend>(sHeadlessConfig{});
    // The platform takes ownership in the next line; the raw pointer is kept only for reading
    // frames.
    backend = b.get();
    platSetBackend(std::move(b));
    InstallSpriteHooks();
    grBatchResetStats();
}

void GfxTest::TearDown() {
    // The device is shut down while the hooks and the back end are still in place, then the global
    // settings go back to their defaults for the next test.
    grDone(0);
    grSetHooks(sGrHooks{});
    platShutdown();
    drawSetTestOptions(sDrawTestOptions{});
}

void GfxTest::StartDevice(int width, int height, bool fullScreen, int desktopW, int desktopH,
                          bool allow16) {
    // The desktop the device reports is the screen of the back end.
    sHeadlessConfig config;
    config.screenWidth = desktopW;
    config.screenHeight = desktopH;
    auto b = std::make_unique<CHeadlessBackend>(config);
    backend = b.get();
    platSetBackend(std::move(b));
    // The test options are set before grInit so that they are in force when the device starts.
    sDrawTestOptions options;
    options.allow16BitFormats = allow16;
    drawSetTestOptions(options);
    sPlatWindowDesc desc;
    desc.title = u"gfx";
    desc.clientWidth = width;
    desc.clientHeight = height;
    desc.wndProc = platDefWindowProc;
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_NE(platCreateWindow(desc), nullptr);
    ASSERT_EQ(grInit(width, height, 32, fullScreen ? 1 : 0, 0, nullptr), kGrInitOk);
    ASSERT_NE(grGetDevice(), nullptr);
}

const std::vector<uint32_t> &GfxTest::Frame() const {
    return backend->LastFrame();
}
int GfxTest::FrameWidth() const {
    return backend->LastFrameWidth();
}
int GfxTest::FrameHeight() const {
    return backend->LastFrameHeight();
}
// Forces alpha to 255 so tests can compare with opaque constants. The coordinates must lie inside
// a presented frame, as nothing checks them.
uint32_t GfxTest::Pixel(int x, int y) const {
    return Frame()[static_cast<size_t>(y) * FrameWidth() + x] | 0xFF000000u;
}

::testing::AssertionResult MatchesReference(const std::vector<uint32_t> &frame, int width,
                                            int height, const char *name) {
    const std::string path =
        qvtest::SourcePath(std::string("tests/engine/gfx/ref/") + name + ".png");
    if (frame.size() != static_cast<size_t>(width) * height || width <= 0)
        return ::testing::AssertionFailure() << "no frame for " << name;
    // Only the exact value "1" rewrites the reference, and the result is then a success without
    // any comparison.
    const char *update = std::getenv("QV_UPDATE_REFERENCES");
    if (update && std::strcmp(update, "1") == 0) {
        if (!drawWritePng(path.c_str(), frame.data(), width, height, width))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "rewrote " << path;
    }
    std::vector<uint32_t> ref;
    int rw = 0, rh = 0;
    std::string error;
    if (!drawReadPng(path.c_str(), &ref, &rw, &rh, &error))
        return ::testing::AssertionFailure() << "reference " << path << ": " << error;
    if (rw != width || rh != height)
        return ::testing::AssertionFailure()
               << name << ": size " << width << "x" << height << ", reference " << rw << "x" << rh;
    int bad = 0;
    int firstX = -1, firstY = -1;
    uint32_t got = 0, want = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Alpha is masked off on both sides, so frames that differ only there still match.
            const uint32_t a = frame[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
            const uint32_t b = ref[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
            // The count rises only for differing pixels, and the old value 0 marks the first one
            // in row order, whose place and colours are reported.
            if (a != b && bad++ == 0) {
                firstX = x;
                firstY = y;
                got = a;
                want = b;
            }
        }
    if (bad)
        return ::testing::AssertionFailure()
               << name << ": " << bad << " pixels differ, first at (" << firstX << ", " << firstY
               << "): " << std::hex << got << " instead of " << want;
    return ::testing::AssertionSuccess();
}

} // namespace gfxtest
