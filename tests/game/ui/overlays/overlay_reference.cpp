#include "tests/game/ui/overlays/overlay_reference.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/draw/png_file.h"
#include "tests/support/test_support.h"

namespace overlaytest {

::testing::AssertionResult MatchesOverlayImage(const std::vector<uint32_t> &image, int width,
                                               int height, const char *name) {
    const std::string path = qvtest::SourcePath(std::string("tests/game/ui/overlays/ref/") + name);
    const char *update = std::getenv("QV_UPDATE_REFERENCES");
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        return drawWritePng(path.c_str(), image.data(), width, height, width)
                   ? ::testing::AssertionSuccess()
                   : ::testing::AssertionFailure() << "cannot write " << path;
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
    for (size_t i = 0; i < ref.size(); ++i) {
        if ((image[i] & 0xFFFFFF) != (ref[i] & 0xFFFFFF)) {
            return ::testing::AssertionFailure()
                   << "first difference at " << i % size_t(width) << "," << i / size_t(width);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace overlaytest
