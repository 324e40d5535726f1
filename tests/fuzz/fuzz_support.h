#pragma once

// Small pieces shared by the fuzz harnesses: a private working folder, a
// file written whole, and the headless drawing device.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/gfx/graphics.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"

// Makes a private folder (in memory when /dev/shm is writable, as inputs
// that save files are then fast) named after the target, makes it the
// current folder and removes it at exit. Returns the folder, empty when it
// could not be made.
inline std::string EnterPrivateFolder(const char *target) {
    static std::string dir;
    std::error_code ec;
    const std::filesystem::path base = access("/dev/shm", W_OK) == 0
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path(ec);
    std::string pattern = base / (std::string("qvfuzz-") + target + "-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0)
        return std::string();
    dir = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    });
    return dir;
}

inline void WriteBytes(const std::string &path, const std::string &bytes) {
    if (FILE *f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

// The headless back end with a window of that client size and the drawing
// device on it; false when either cannot be made.
inline bool OpenHeadlessScreen(int width, int height) {
    platSetBackend(std::make_unique<CHeadlessBackend>(sHeadlessConfig{}));
    sPlatWindowDesc desc;
    desc.title = u"fuzz";
    desc.clientWidth = width;
    desc.clientHeight = height;
    desc.wndProc = platDefWindowProc;
    return platCreateWindow(desc) != nullptr &&
           grInit(width, height, 32, 0, 0, nullptr) == kGrInitOk;
}
