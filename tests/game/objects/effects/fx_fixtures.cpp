/*
 * Gives the effect tests input on disk, a repeatable starting state and frames that can be
 * measured. SetUp clears the shared engine state and seeds the generators before it opens the
 * device. A test then draws between BeginFrame and EndFrame and hands the returned frame to
 * LitPixels or MatchesReference. The open backend sits behind a file-wide pointer that EndFrame
 * reads, so StartDevice must have succeeded first. TearDown drops effects and sprites while the
 * device is still open.
 */
#include "tests/game/objects/effects/fx_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "engine/util/math.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/core/random_streams.h"
#include "game/objects/effects/effect_links.h"
#include "game/objects/effects/effect_manager.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace fxtest {

namespace {

// Replaced by each StartDevice and read by EndFrame; use it only while device_ is true.
CHeadlessBackend *g_backend = nullptr;

// A bare file name has no parent, so nothing is created for it. Folders that already exist are no
// error.
void MakeParent(const std::string &path) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) {
        std::filesystem::create_directories(p.parent_path());
    }
}

} // namespace

sEmitterParams BurstParams() {
    sEmitterParams p;
    // 200 a second for 0.5 s makes about 100 particles. With lives of up to 1 s the burst is over
    // after about 1.5 s.
    p.emission = 200;
    p.lifetime = 0.5f;
    p.particleLifeMin = 0.8f;
    p.particleLifeMax = 1.0f;
    p.direction = 0.0f;
    // Just under 2 pi, a full turn in radians, so the direction above hardly matters.
    p.spread = 6.28f;
    p.speedMin = 30.0f;
    p.speedMax = 70.0f;
    p.gravityMin = 40.0f;
    p.gravityMax = 60.0f;
    p.sizeStart = 0.5f;
    p.sizeEnd = 0.15f;
    p.sizeVar = 0.5f;
    p.spinStart = 1.0f;
    p.spinEnd = 3.0f;
    p.colourStart[0] = 1.0f;
    p.colourStart[1] = 1.0f;
    p.colourStart[2] = 1.0f;
    p.colourStart[3] = 1.0f;
    p.colourEnd[0] = 1.0f;
    p.colourEnd[1] = 0.5f;
    p.colourEnd[2] = 0.1f;
    p.colourEnd[3] = 0.0f;
    p.colourVar = 0.3f;
    p.alphaVar = 0.2f;
    return p;
}

void WriteParticleFile(const std::string &path, const sEmitterParams &params) {
    uint8_t block[kEmitterParamsSize];
    EncodeEmitterParams(params, block);
    MakeParent(path);
    // The length is passed explicitly because the block may hold zero bytes, where a string built
    // from the pointer alone would end. A failed ASSERT leaves only this helper, and the calling
    // test runs on.
    ASSERT_TRUE(
        qvtest::WriteFile(path, std::string(reinterpret_cast<char *>(block), kEmitterParamsSize)));
}

void WriteText(const std::string &path, const std::string &text) {
    MakeParent(path);
    ASSERT_TRUE(qvtest::WriteFile(path, text));
    iniUnloadAll();
}

std::vector<uint32_t> SoftDot(int size) {
    std::vector<uint32_t> px(static_cast<size_t>(size) * size);
    const float c = float(size) / 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Distance is measured from pixel centres and scaled so that the rim is 1. For size 32
            // the pixel (15, 15) gives d = 0.044 and alpha 243, while the corner gives d = 1.37
            // and is clamped to 0 by the next line.
            const float d = std::hypot(float(x) + 0.5f - c, float(y) + 0.5f - c) / c;
            const float k = d >= 1.0f ? 0.0f : (1.0f - d);
            px[size_t(y * size + x)] = uint32_t(255.0f * k) << 24 | 0xFFFFFFu;
        }
    }
    return px;
}

void WritePng(const std::string &path, const std::vector<uint32_t> &argb, int size) {
    MakeParent(path);
    ASSERT_TRUE(drawWritePng(path.c_str(), argb.data(), size, size, size, true));
}

void WriteParticleSheet() {
    const uint32_t colours[16] = {0xFFFFFF, 0xFF4040, 0x40FF40, 0x4040FF, 0xFFFF40, 0xFF40FF,
                                  0x40FFFF, 0xFF8000, 0x808080, 0x800000, 0x008000, 0x000080,
                                  0x808000, 0x800080, 0x008080, 0xC0C0C0};
    const std::vector<uint32_t> dot = SoftDot(32);
    std::vector<uint32_t> sheet(256 * 64);
    for (int cell = 0; cell < 16; ++cell) {
        // Cells run row by row, eight to a row: cell 10 starts at x = 64, y = 32.
        const int ox = (cell % 8) * 32;
        const int oy = (cell / 8) * 32;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Only the alpha of the dot is kept; its white is replaced by the colour of the
                // cell.
                const uint32_t a = dot[size_t(y * 32 + x)] & 0xFF000000u;
                sheet[size_t((oy + y) * 256 + ox + x)] = a | colours[cell];
            }
        }
    }
    MakeParent("data/fx/particles.png");
    ASSERT_TRUE(drawWritePng("data/fx/particles.png", sheet.data(), 256, 64, 256, true));
}

std::string ErrorLogText() {
    errLogReset();
    return qvtest::ErrorLogText();
}

void FxTest::SetUp() {
    animSetEngineCalls(sAnimEngineCalls());
    Core::cAnimationManager::Instance().Clear();
    // Fixed seeds make the random draws repeat from run to run, which the reference images rely
    // on.
    mathMTInit(1234);
    Random::Init(7);
    iniUnloadAll();
    StartDevice(256, 192);
}

// A test may call this again for another size; the old device is then closed before the new one
// opens.
void FxTest::StartDevice(int width, int height) {
    if (device_) {
        grDone(0);
        platShutdown();
    }
    g_backend = qvtest::OpenHeadlessScreen(width, height, u"fx");
    ASSERT_NE(g_backend, nullptr);
    grInstallSpriteHooks();
    width_ = width;
    height_ = height;
    device_ = true;
}

void FxTest::TearDown() {
    FxManager::ReleaseEffects();
    // These settings outlive a single test, so they are reset to keep one test's callback and
    // directory from reaching the next.
    FxManager::SetPlaySoundAt(nullptr);
    FxManager::SetTotemDirectory(nullptr);
    Core::cAnimationManager::Instance().Clear();
    grDeleteAllSprites();
    iniUnloadAll();
    if (device_) {
        grDone(0);
        platShutdown();
        device_ = false;
    }
}

void FxTest::BeginFrame() {
    grBeginScene();
}

const std::vector<uint32_t> &FxTest::EndFrame() {
    grEndScene(nullptr, nullptr);
    return g_backend->LastFrame();
}

::testing::AssertionResult MatchesReference(const std::vector<uint32_t> &frame, int width,
                                            int height, const char *name) {
    return qvtest::MatchesReferenceImage(
        frame, width, height,
        qvtest::SourcePath(std::string("tests/game/objects/effects/ref/") + name));
}

int LitPixels(const std::vector<uint32_t> &frame) {
    int n = 0;
    for (uint32_t p : frame) {
        // The mask drops alpha, so opaque black 0xFF000000 is not counted but 0x00000001 is.
        n += (p & 0xFFFFFF) != 0 ? 1 : 0;
    }
    return n;
}

} // namespace fxtest
