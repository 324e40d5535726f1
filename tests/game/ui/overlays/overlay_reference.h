#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

class CHeadlessBackend;

namespace overlaytest {

// Compares an image with tests/game/ui/overlays/ref/<name> (colour only);
// with QV_UPDATE_REFERENCES=1 the image is written there instead.
::testing::AssertionResult MatchesOverlayImage(const std::vector<uint32_t> &image, int width,
                                               int height, const char *name);

// Copies the game's own files (paths under content/) into the test's
// folder, their folders made.
::testing::AssertionResult CopyContentFiles(std::initializer_list<const char *> files);
// The block font of the widget tests (in the test's folder) stands in for
// the named fonts of the game ("main18": data/fonts/main18.png and .fh).
void UseBlockFont(std::initializer_list<const char *> faces);

// A picture larger than the headless device, drawn in tiles: `shift` moves
// what is drawn by (dx, dy), `draw` presents one frame of it; the tiles of
// the screen area (x, y, width, height) are put together. What was shifted
// is shifted back at the end.
std::vector<uint32_t> DrawInTiles(const CHeadlessBackend &backend, int x, int y, int width,
                                  int height, const std::function<void(int, int)> &shift,
                                  const std::function<void()> &draw);

} // namespace overlaytest
