/*
 * Compares drawn pictures with stored PNG files and prepares what such tests need. Content and
 * font files are first copied into the working directory, where the code under test reads them. A
 * picture larger than one frame of the headless backend is put together from tiles, and the
 * resulting pixels can go straight into the comparison.
 */
#include "tests/game/ui/overlays/overlay_reference.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/platform/draw/png_file.h"
#include "engine/platform/headless_backend.h"
#include "tests/support/test_support.h"

namespace overlaytest {

::testing::AssertionResult MatchesOverlayImage(const std::vector<uint32_t> &image, int width,
                                               int height, const char *name) {
    const std::string path = qvtest::SourcePath(std::string("tests/game/ui/overlays/ref/") + name);
    const char *update = std::getenv("QV_UPDATE_REFERENCES");
    // Only the exact value "1" rewrites the reference. The call then succeeds without comparing
    // anything.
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
    // Must come before the loop, which indexes the image by the size of the reference.
    if (rw != width || rh != height) {
        return ::testing::AssertionFailure() << "reference size " << rw << "x" << rh;
    }
    for (size_t i = 0; i < ref.size(); ++i) {
        // The top byte is masked out, so only the lower 24 bits of a pixel have to match.
        if ((image[i] & 0xFFFFFF) != (ref[i] & 0xFFFFFF)) {
            return ::testing::AssertionFailure()
                   << "first difference at " << i % size_t(width) << "," << i / size_t(width);
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult CopyContentFiles(std::initializer_list<const char *> files) {
    for (const char *file : files) {
        std::string bytes;
        if (!qvtest::ReadFile(qvtest::SourcePath(std::string("content/") + file), &bytes)) {
            return ::testing::AssertionFailure() << "cannot read content/" << file;
        }
        // The relative path is kept in the working directory, so its folders may have to be made
        // first.
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        if (!qvtest::WriteFile(file, bytes)) {
            return ::testing::AssertionFailure() << "cannot write " << file;
        }
    }
    return ::testing::AssertionSuccess();
}

// Every face gets a copy of the same font, whose two files must already be in the working
// directory; copy_file throws if they are missing.
void UseBlockFont(std::initializer_list<const char *> faces) {
    namespace fs = std::filesystem;
    fs::create_directories("data/fonts");
    for (const char *face : faces) {
        const std::string base = std::string("data/fonts/") + face;
        fs::copy_file("font.png", base + ".png", fs::copy_options::overwrite_existing);
        fs::copy_file("font.fh", base + ".fh", fs::copy_options::overwrite_existing);
    }
}

// The frame must not be empty, because its size is the step of both loops.
std::vector<uint32_t> DrawInTiles(const CHeadlessBackend &backend, int x, int y, int width,
                                  int height, const std::function<void(int, int)> &shift,
                                  const std::function<void()> &draw) {
    std::vector<uint32_t> picture(size_t(width) * size_t(height), 0u);
    int shiftedX = 0;
    int shiftedY = 0;
    int tileW = 0;
    int tileH = 0;
    for (int ty = 0; ty < height; ty += tileH) {
        for (int tx = 0; tx < width; tx += tileW) {
            // shift takes relative moves, so what has been moved already is subtracted. With x 0
            // and frames 800 wide, the second and third tile each move by -800, and the next row
            // starts with +1600.
            const int dx = -(x + tx) - shiftedX;
            const int dy = -(y + ty) - shiftedY;
            shift(dx, dy);
            shiftedX += dx;
            shiftedY += dy;
            draw();
            const std::vector<uint32_t> &frame = backend.LastFrame();
            // The frame size is known only after a draw; the zeros above are replaced before
            // either loop adds its step.
            tileW = backend.LastFrameWidth();
            tileH = backend.LastFrameHeight();
            // The second condition cuts off the part of the last tiles that lies beyond the
            // picture.
            for (int py = 0; py < tileH && ty + py < height; ++py) {
                for (int px = 0; px < tileW && tx + px < width; ++px) {
                    picture[size_t(ty + py) * size_t(width) + size_t(tx + px)] =
                        frame[size_t(py) * size_t(tileW) + size_t(px)];
                }
            }
        }
    }
    // Undoes the sum of all moves, so the caller finds the scene where it was.
    shift(-shiftedX, -shiftedY);
    return picture;
}

} // namespace overlaytest
