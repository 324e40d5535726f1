#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace overlaytest {

// Compares an image with tests/game/ui/overlays/ref/<name> (colour only);
// with QV_UPDATE_REFERENCES=1 the image is written there instead.
::testing::AssertionResult MatchesOverlayImage(const std::vector<uint32_t> &image, int width,
                                               int height, const char *name);

} // namespace overlaytest
