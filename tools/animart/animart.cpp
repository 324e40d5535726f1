// animart: draws the pictures of the game's demo animations as PNG files,
// each a column of equal frames (the sprite layer cuts an image of n frames
// into n horizontal bands). The shapes are computed, so every run writes the
// same files.
//
//   animart FOLDER   writes the pictures into FOLDER

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/draw/png_file.h"

namespace {

constexpr float kPi = 3.14159265f;

struct sPicture {
    int w = 0;
    int h = 0; // one frame
    int frames = 1;
    std::vector<uint32_t> argb;

    sPicture(int width, int height, int count)
        : w(width), h(height), frames(count), argb(size_t(width * height * count), 0) {}

    // Blends a colour over pixel (x, y) of frame f with coverage 0..1.
    void Put(int f, int x, int y, uint32_t rgb, float coverage) {
        if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0.0f) {
            return;
        }
        uint32_t &p = argb[size_t((f * h + y) * w + x)];
        const int a = int(std::lround(std::fmin(coverage, 1.0f) * 255.0f));
        const int old = int(p >> 24);
        if (a > old) {
            p = (uint32_t(a) << 24) | (rgb & 0xFFFFFF);
        }
    }

    // A filled disc with a soft one-pixel edge.
    void Disc(int f, float cx, float cy, float r, uint32_t rgb) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                Put(f, x, y, rgb, r + 0.5f - d);
            }
        }
    }

    // A ring of the given thickness.
    void Ring(int f, float cx, float cy, float r, float thickness, uint32_t rgb) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy);
                Put(f, x, y, rgb, thickness * 0.5f + 0.5f - std::fabs(d - r));
            }
        }
    }

    bool Save(const std::string &path) const {
        return drawWritePng(path.c_str(), argb.data(), w, h * frames, w, true);
    }
};

// Eight frames: a bright dot running round a dim track.
sPicture Spinner() {
    sPicture p(32, 32, 8);
    for (int f = 0; f < 8; ++f) {
        p.Ring(f, 16, 16, 11, 2, 0x505A78);
        const float a = float(f) * 2.0f * kPi / 8.0f;
        p.Disc(f, 16 + 11 * std::sin(a), 16 - 11 * std::cos(a), 4, 0xF0D040);
    }
    return p;
}

// Six frames: a flame whose tip sways and flickers.
sPicture Flame() {
    sPicture p(32, 48, 6);
    for (int f = 0; f < 6; ++f) {
        const float sway = 3.0f * std::sin(float(f) * 2.0f * kPi / 6.0f);
        const float top = 6.0f + 2.0f * float(f % 3);
        for (int y = 0; y < 48; ++y) {
            const float t = (float(y) - top) / (44.0f - top); // 0 at the tip, 1 at the base
            if (t < 0.0f || t > 1.0f) {
                continue;
            }
            const float half = 12.0f * std::sqrt(t) * (1.0f - 0.3f * t * t);
            const float cx = 16.0f + sway * (1.0f - t);
            for (int x = 0; x < 32; ++x) {
                const float d = std::fabs(float(x) + 0.5f - cx);
                const uint32_t rgb = d < half * 0.45f ? 0xFFE080 : (t < 0.5f ? 0xFF8020 : 0xE04010);
                p.Put(f, x, y, rgb, half + 0.5f - d);
            }
        }
    }
    return p;
}

// Four frames: a ring that grows and fades, for additive drawing.
sPicture Pulse() {
    sPicture p(48, 48, 4);
    for (int f = 0; f < 4; ++f) {
        const float r = 6.0f + 5.0f * float(f);
        p.Ring(f, 24, 24, r, 3.0f - 0.5f * float(f), 0x60C0FF);
    }
    return p;
}

// One frame: the arrow of the game cursor.
sPicture Cursor() {
    sPicture p(32, 32, 1);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A triangle with its tip at (1, 1) and a short tail.
            const bool head = x >= 1 && y >= 1 && x <= y && x + y <= 34 && y <= 24;
            const bool tail = x >= 9 && x <= 13 && y >= 16 && y <= 30 && x - 8 <= y - 15;
            if (head || tail) {
                const bool edge = x == 1 || x == y || x + y >= 33 || y == 24;
                p.Put(0, x, y, edge ? 0x202020 : 0xF8F8F8, 1.0f);
            }
        }
    }
    return p;
}

// Five frames: a coin turning on its upright axis.
sPicture Coin() {
    sPicture p(32, 32, 5);
    for (int f = 0; f < 5; ++f) {
        const float squash = std::fabs(std::cos(float(f) * kPi / 5.0f)) * 0.85f + 0.15f;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const float dx = (float(x) + 0.5f - 16.0f) / squash;
                const float d = std::hypot(dx, float(y) + 0.5f - 16.0f);
                p.Put(f, x, y, d < 9.0f ? 0xF0C030 : 0xB08010, 13.5f - d);
            }
        }
    }
    return p;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: animart FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char *name;
        sPicture picture;
    } pictures[] = {
        {"spinner.png", Spinner()}, {"flame.png", Flame()}, {"pulse.png", Pulse()},
        {"cursor.png", Cursor()},   {"coin.png", Coin()},
    };
    for (const auto &p : pictures) {
        if (!p.picture.Save(folder + "/" + p.name)) {
            std::fprintf(stderr, "animart: cannot write %s/%s\n", folder.c_str(), p.name);
            return 1;
        }
    }
    return 0;
}
