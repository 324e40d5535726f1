/*
 * Gives the drawing tests a headless screen and the means to compare what was drawn. StartDevice
 * must come first, then each frame is a BeginFrame, the drawing and an EndFrame that hands back
 * the presented pixels. TearDown closes the device only if one was opened.
 */
#include "tests/game/level/fog_draw_fixture.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/gfx/graphics.h"
#include "engine/gfx/sprites.h"
#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace leveltest {

namespace {

// Set by StartDevice and cleared by TearDown; EndFrame reads it without a check, so it needs an
// open device.
CHeadlessBackend *g_drawBackend = nullptr;

} // namespace

void DrawLevelTest::StartDevice(int width, int height) {
    g_drawBackend = qvtest::OpenHeadlessScreen(width, height, u"level");
    // A failed assertion returns from here before device_ is set, so TearDown does not shut down a
    // screen that never opened.
    ASSERT_NE(g_drawBackend, nullptr);
    device_ = true;
}

void DrawLevelTest::TearDown() {
    if (device_) {
        // Graphics end before the platform under them, and both before the base fixture's own
        // cleanup.
        grDone(0);
        platShutdown();
        device_ = false;
        g_drawBackend = nullptr;
    }
    LevelTest::TearDown();
}

void DrawLevelTest::BeginFrame() {
    grBeginScene();
}

const std::vector<uint32_t> &DrawLevelTest::EndFrame() {
    grEndScene(nullptr, nullptr);
    return g_drawBackend->LastFrame();
}

void WriteIniMakingFolders(const std::string &path, const std::string &text) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no folder. Folders that already exist are no
    // error.
    if (!parent.empty()) {
        std::filesystem::create_directories(parent);
    }
    WriteIni(path, text);
}

::testing::AssertionResult MatchesLevelReference(const std::vector<uint32_t> &frame, int width,
                                                 int height, const char *name) {
    return qvtest::MatchesReferenceImage(
        frame, width, height, qvtest::SourcePath(std::string("tests/game/level/ref/") + name));
}

} // namespace leveltest
