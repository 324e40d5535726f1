#pragma once

// A drawing device on the headless back end, sprites made from pixels in
// memory, and reference-image comparison for the drawing tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/gfx/sprite_base.h"
#include "engine/platform/headless_backend.h"

namespace gfxtest {

// A sprite of ARGB pixels: frames are equal horizontal bands of the image;
// with whole set, power-of-two frames get a texture of their own, else
// frames go into atlas pages (with a one-pixel border).
class CPixelSprite : public CBaseSprite {
public:
    CPixelSprite(int width, int height, std::vector<uint32_t> argb, int frameCount = 1,
                 bool whole = true);
    ~CPixelSprite() override;
    void EnsureLoaded() override;
    int Load(int quality) override;
    void Unload() override;

    int loads = 0;

private:
    int m_imageWidth;
    int m_imageHeight;
    std::vector<uint32_t> m_argb;
    int m_frames;
    bool m_whole;
};

// Every CPixelSprite alive, as the sprite registry would hold them.
std::vector<CPixelSprite *> &LiveSprites();
// Installs the sprite hooks of the drawing device over LiveSprites.
void InstallSpriteHooks();

// A headless window and the device on it.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the device (windowed unless fullScreen) for a logical size.
    void StartDevice(int width, int height, bool fullScreen = false, int desktopW = 1024,
                     int desktopH = 768, bool allow16 = false);
    // The last presented frame.
    const std::vector<uint32_t> &Frame() const;
    int FrameWidth() const;
    int FrameHeight() const;
    uint32_t Pixel(int x, int y) const;

    CHeadlessBackend *backend = nullptr;
};

// Compares the last frame with tests/engine/gfx/ref/<name>.png; with
// QV_UPDATE_REFERENCES=1 in the environment the reference is written instead.
::testing::AssertionResult MatchesReference(const std::vector<uint32_t> &frame, int width,
                                            int height, const char *name);

// Makes an ARGB image with a function of (x, y).
template <class F> std::vector<uint32_t> MakeImage(int width, int height, F f) {
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(y) * width + x] = f(x, y);
    return out;
}

} // namespace gfxtest
