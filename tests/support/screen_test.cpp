/*
 * Opens and closes the headless screen for tests, clears what earlier tests left on disk, and
 * compares frames with reference pictures. A test opens the screen first, draws, hands the
 * backend's last frame to the comparison and closes the screen at the end. The error log helpers
 * work on a file in the current folder and need no screen.
 */
#include "tests/support/screen_test.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/data/error_log.h"
#include "engine/gfx/graphics.h"
#include "engine/platform/draw/png_file.h"
#include "tests/support/test_support.h"

namespace qvtest {

CHeadlessBackend *OpenHeadlessScreen(int width, int height, const char16_t *title,
                                     const sHeadlessConfig &config) {
    auto owned = std::make_unique<CHeadlessBackend>(config);
    // The raw pointer is taken before the move, because the platform owns the backend from the
    // next line on. Do not delete it or use it after CloseHeadlessScreen.
    CHeadlessBackend *backend = owned.get();
    platSetBackend(std::move(owned));
    sPlatWindowDesc desc;
    desc.title = title;
    desc.clientWidth = width;
    desc.clientHeight = height;
    desc.wndProc = platDefWindowProc;
    // The window is made before the graphics device, and closing runs the other way round.
    if (platCreateWindow(desc) == nullptr) {
        ADD_FAILURE() << "no headless window";
        return nullptr;
    }
    if (grInit(width, height, 32, 0, 0, nullptr) != kGrInitOk) {
        ADD_FAILURE() << "no graphics device";
        return nullptr;
    }
    return backend;
}

void CloseHeadlessScreen() {
    grDone(0);
    // Empty hooks replace those of the finished test, so the next one does not call into them.
    grSetHooks(sGrHooks{});
    platShutdown();
}

void ClearDataFolders() {
    std::error_code ec;
    std::filesystem::remove_all("data", ec);
    // Everything inside this folder is deleted, though not the folder itself. That relies on
    // test_main.cpp having pointed the variable at the process's own folder.
    if (const char *home = std::getenv("XDG_DATA_HOME")) {
        for (const auto &entry : std::filesystem::directory_iterator(home, ec)) {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
}

::testing::AssertionResult MatchesReferenceImage(const std::vector<uint32_t> &frame, int width,
                                                 int height, const std::string &path) {
    // Checked before the update branch, so an empty or incomplete frame can never overwrite a
    // reference.
    if (width <= 0 || height <= 0 || frame.size() != size_t(width) * size_t(height)) {
        return ::testing::AssertionFailure() << "no frame for " << path;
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
        return ::testing::AssertionFailure() << "reference " << path << ": " << error;
    }
    if (rw != width || rh != height) {
        return ::testing::AssertionFailure()
               << path << ": size " << width << "x" << height << ", reference " << rw << "x" << rh;
    }
    int bad = 0;
    size_t first = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        // The mask drops alpha, so 0xFF112233 equals 0x00112233. The counter is only reached for a
        // differing pixel, and its old value 0 marks the first one.
        if ((frame[i] & 0xFFFFFFu) != (ref[i] & 0xFFFFFFu) && bad++ == 0) {
            first = i;
        }
    }
    if (bad != 0) {
        return ::testing::AssertionFailure()
               << path << ": " << bad << " pixels differ, first at " << first % size_t(width) << ","
               << first / size_t(width) << ": " << std::hex << frame[first] << " against "
               << ref[first];
    }
    return ::testing::AssertionSuccess();
}

void ClearErrorLog() {
    // The log is closed before its file is removed.
    errLogReset();
    std::remove("gerr.log");
}

std::string ErrorLogText() {
    std::string text;
    ReadFile("gerr.log", &text);
    return text;
}

} // namespace qvtest
