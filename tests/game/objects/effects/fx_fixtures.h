#pragma once

// Fixtures of the screen-effect tests: particle files and effect sections
// written into the test's folder, a headless drawing device with the real
// sprite registry, seeded generators, and reference images.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/objects/effects/emitter_params.h"
#include "game/objects/effects/particle_emitter.h"

namespace fxtest {

// A burst: 200 particles a second for 0.5 s, lives of about 1 s, thrown in
// every direction and falling, white to transparent orange.
sEmitterParams BurstParams();

// Writes the 128-byte block of the parameters.
void WriteParticleFile(const std::string &path, const sEmitterParams &params);
// Writes a text file (the ini cache is emptied so that it is read anew).
void WriteText(const std::string &path, const std::string &text);
// A soft white disc of the given size with alpha fading to the edge.
std::vector<uint32_t> SoftDot(int size);
// Writes an RGBA PNG of a square image.
void WritePng(const std::string &path, const std::vector<uint32_t> &argb, int size);
// Writes "data/fx/particles.png": 8 x 2 cells of 32 x 32, cell i a disc whose
// colour says i (cell 2, the third of the first row, is green).
void WriteParticleSheet();

// The error log's text so far.
std::string ErrorLogText();

// Every effect test: a headless device of the given logical size, the
// engine's sprite registry, MT and random streams seeded, no prototypes.
class FxTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void StartDevice(int width, int height);
    // Draws through f between a scene's begin and end; returns the frame.
    template <class F> const std::vector<uint32_t> &DrawFrame(F f) {
        BeginFrame();
        f();
        return EndFrame();
    }
    void BeginFrame();
    const std::vector<uint32_t> &EndFrame();
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_ = 0;
    int height_ = 0;
    bool device_ = false;
};

// Compares a frame with tests/game/objects/effects/ref/<name>; with
// QV_UPDATE_REFERENCES=1 the reference is written instead.
::testing::AssertionResult MatchesReference(const std::vector<uint32_t> &frame, int width,
                                            int height, const char *name);

// The number of pixels of a frame that are not black.
int LitPixels(const std::vector<uint32_t> &frame);

} // namespace fxtest
