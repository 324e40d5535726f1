#pragma once

#include <cstdint>

#include "game/level/path/path_finder.h"

struct sAnimInstance;

// Walks a point path: the current segment (from point index to index + 1),
// the progress t from 0 to 1 along it and the speed in pixels per
// millisecond, advanced by the elapsed milliseconds of each step.
struct sPathWalker {
    tPointPath path;
    float t = 0.0f;
    float step = 0.0f; // progress per millisecond on the current segment
    int32_t index = 0; // -1 before the first segment
    float speed = 0.0f;
    uint8_t finished = 0;

    // Copies the path and starts its first segment at the speed.
    void SetPath(const tPointPath &points, float pixelsPerMs);
    // Starts the own path over from its first segment at the current speed.
    void Restart();
    // The next segment; a missing or zero-length one finishes the walk.
    void NextSegment();
    // True when a path point was reached (or the walk is finished). The part
    // of t beyond a point is dropped.
    bool Advance(int ms);
    void GetPosition(float *x, float *y) const;
    // Keeps the place on the segment at the new pace; a speed of 0.00001 or
    // below stands the walker until the next change.
    void SetSpeed(float pixelsPerMs);
    // Length of the current segment, truncated.
    int GetSegmentLength() const;
};

// A walker that also picks one of eight direction animations per segment.
struct sDirectedPathWalker : sPathWalker {
    int32_t direction = 7;
    uint8_t walking = 0;
    uint8_t directionPending = 0;

    void Start(const tPointPath &points, float pixelsPerMs);
    // True when the walk has just ended. On a new segment the owner's
    // animation of the new direction continues at the frame boundary the old
    // one had reached.
    bool Advance(int ms, sAnimInstance animations[8]);
};

// Draws each segment of the path as an opaque red line; returns the number of
// segments.
int DrawPathDebug(const tPointPath &path);
