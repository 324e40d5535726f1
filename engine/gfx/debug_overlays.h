#pragma once

// Diagnostics of the drawing layer: the frame-rate counter drawn in the
// top-left corner of each frame while "ShowFPS" is on, and the dump of every
// sprite and texture to the error log (textures also saved as TGA files).

#include <cstdint>

struct sFpsCounter {
    float previous = 0.0f; // time of the previous frame (ms)
    bool hasPrevious = false;
    int frames = 0;
    float summed = 0.0f; // summed frame time (ms)
    float rate = 0.0f;   // the last measured frame rate
};

// The counter (tests and the overlay).
sFpsCounter &grFpsCounter();
// One drawn frame at engine time `now` (ms): every 101 frame times give a
// new rate.
void grFpsMeasure(float now);
// Draws the rate as seven-segment digits at (10, 10); nothing while no rate
// was measured.
void grFpsDraw();
// The segment bits of a character (bit 0 top ... bit 6 bottom, bit 7 dot).
int grFpsSegments(char c);
// What the drawing device calls at the end of a frame: measure and draw
// while "ShowFPS" is on.
void grFpsOverlayHook();

// The drawing dump: every registered sprite and texture from slot 1 on, then
// the frame statistics, to the error log; each texture is saved as
// "<hundreds><tens><units>.tga" in the current folder.
void grDBGOut();
