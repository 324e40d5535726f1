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
#include "tests/support/test_support.h"

namespace leveltest {

namespace {

CHeadlessBackend *g_drawBackend = nullptr;

} // namespace

void DrawLevelTest::StartDevice(int width, int height) {
    sHeadlessConfig config;
    auto backend = std::make_unique<CHeadlessBackend>(config);
    g_drawBackend = backend.get();
    platSetBackend(std::move(backend));
    sPlatWindowDesc desc;
    desc.title = u"level";
    desc.clientWidth = width;
    desc.clientHeight = height;
    desc.wndProc = platDefWindowProc;
    ASSERT_NE(platCreateWindow(desc), nullptr);
    ASSERT_EQ(grInit(width, height, 32, 0, 0, nullptr), kGrInitOk);
    device_ = true;
}

void DrawLevelTest::TearDown() {
    if (device_) {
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
    if (!parent.empty()) {
        std::filesystem::create_directories(parent);
    }
    WriteIni(path, text);
}

::testing::AssertionResult MatchesLevelReference(const std::vector<uint32_t> &frame, int width,
                                                 int height, const char *name) {
    const std::string path = qvtest::SourcePath(std::string("tests/game/level/ref/") + name);
    if (frame.size() != size_t(width) * size_t(height)) {
        return ::testing::AssertionFailure() << "no frame";
    }
    const char *update = std::getenv("QV_UPDATE_REFERENCES");
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        if (!drawWritePng(path.c_str(), frame.data(), width, height, width)) {
            return ::testing::AssertionFailure() << "cannot write " << path;
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<uint32_t> ref;
    int rw = 0;
    int rh = 0;
    std::string error;
    if (!drawReadPng(path.c_str(), &ref, &rw, &rh, &error)) {
        return ::testing::AssertionFailure() << path << ": " << error;
    }
    if (rw != width || rh != height) {
        return ::testing::AssertionFailure() << "reference size " << rw << "x" << rh;
    }
    for (int i = 0; i < width * height; ++i) {
        if ((frame[size_t(i)] & 0xFFFFFF) != (ref[size_t(i)] & 0xFFFFFF)) {
            return ::testing::AssertionFailure()
                   << "first difference at " << i % width << "," << i / width;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace leveltest
