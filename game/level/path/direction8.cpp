/*
 * Turns a vector into one of eight direction codes by comparing its angle with sector borders.
 */
#include "game/level/path/direction8.h"

#include <cmath>

int GetDirection8(float dx, float dy) {
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length != 0.0f) {
        dx = dx / length;
        dy = dy / length;
    }
    float a = std::atan2(dy, dx);
    if (a < 0.0f) {
        a += 6.28f;
    }
    const float degrees = a * 57.32484f;
    // Sector borders from the right axis, clockwise on screen.
    static const float kBorders[8] = {22.5f, 67.5f, 112.5f, 157.5f, 202.5f, 247.5f, 292.5f, 337.5f};
    static const int kDirections[8] = {2, 3, 4, 5, 6, 7, 0, 1};
    for (int i = 0; i < 8; ++i) {
        if (degrees < kBorders[i]) {
            return kDirections[i];
        }
    }
    // Angles from 337.5 degrees up belong to the right axis again: (10, -1) gives about 354.
    return 2;
}
