/*
 * Moves a point along a list of path points at a speed in pixels per millisecond. SetPath and
 * Restart put index before the first segment and let NextSegment set it up. Advance then adds
 * elapsed time to t and moves on at a path point, until finished is set, and GetPosition turns
 * index and t back into a place. The directed walker adds a choice of animation when a new segment
 * begins.
 */
#include "game/level/path/path_walker.h"

#include <cmath>

#include "engine/gfx/draw_batch.h"
#include "engine/util/math.h"
#include "game/core/animation_instance.h"
#include "game/level/path/direction8.h"

namespace {

constexpr float kMinSegmentLength = 0.001f;
constexpr float kMinSpeed = 0.00001f;

// Two different whole-number points lie at least 1 apart, so the truncated result is 0 only for
// equal points, which NextSegment treats as the end of the walk.
int SegmentLength(const sPoint &a, const sPoint &b) {
    const float dx = static_cast<float>(b.x - a.x);
    const float dy = static_cast<float>(b.y - a.y);
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// The start of the frame an instance shows now, in ms of its period.
int FrameStart(const sAnimInstance &animation) {
    const int period = animation.timer.period;
    const int frames = animation.FrameCount();
    if (period <= 0 || frames <= 0) {
        return 0;
    }
    const bool down = (animation.timer.flags & sTimer::kCountDown) != 0;
    const int elapsed = down ? period - animation.timer.value : animation.timer.value;
    // With a period of 800 and 8 frames, 350 ms elapsed gives 3.5, cut to frame 3, which starts at
    // 300 ms.
    const int frame = mathTruncToInt(static_cast<float>(elapsed) / static_cast<float>(period) *
                                     static_cast<float>(frames));
    // A fully elapsed period gives a frame number one past the last, so a time 10 ms before the
    // end is used instead.
    if (frame == frames) {
        return period - 10;
    }
    return mathTruncToInt(static_cast<float>(frame) / static_cast<float>(frames) *
                          static_cast<float>(period));
}

} // namespace

void sPathWalker::SetPath(const tPointPath &points, float pixelsPerMs) {
    finished = 0;
    path.Assign(points);
    speed = pixelsPerMs;
    index = -1;
    NextSegment();
}

void sPathWalker::Restart() {
    finished = 0;
    index = -1;
    NextSegment();
}

void sPathWalker::NextSegment() {
    index += 1;
    if (index + 1 < path.Count()) {
        t = 0.0f;
        const int length = SegmentLength(*path.At(index), *path.At(index + 1));
        if (static_cast<float>(length) > kMinSegmentLength) {
            // A segment of 50 pixels at 0.1 pixels per ms gives a step of 0.002, so it takes 500
            // ms.
            step = (1.0f / static_cast<float>(length)) * speed;
            return;
        }
    }
    finished = 1;
}

bool sPathWalker::Advance(int ms) {
    if (finished != 0) {
        return true;
    }
    t += step * static_cast<float>(ms);
    if (t < 1.0f) {
        return false;
    }
    if (index < path.Count() - 2) {
        NextSegment();
    } else {
        finished = 1;
    }
    return true;
}

void sPathWalker::GetPosition(float *x, float *y) const {
    const sPoint &p = *path.At(index);
    const sPoint &q = *path.At(index + 1);
    *x = static_cast<float>(q.x) * t + (1.0f - t) * static_cast<float>(p.x);
    *y = static_cast<float>(q.y) * t + (1.0f - t) * static_cast<float>(p.y);
}

void sPathWalker::SetSpeed(float pixelsPerMs) {
    // The speed field keeps its old value here; the zero step marks the walker as standing and
    // sends the next change to the branch that rebuilds the step.
    if (!(pixelsPerMs > kMinSpeed)) {
        step = 0.0f;
        return;
    }
    if (step != 0.0f && speed > kMinSpeed) {
        // Going from 0.1 to 0.05 turns a step of 0.002 into 0.001, while t stays as it is.
        step = pixelsPerMs / speed * step;
    } else {
        // Standing (or started at no speed): the pace comes from the segment,
        // since scaling a zero step would keep the walker standing for good.
        const int length = GetSegmentLength();
        step = length > 0 ? (1.0f / static_cast<float>(length)) * pixelsPerMs : 0.0f;
    }
    speed = pixelsPerMs;
}

int sPathWalker::GetSegmentLength() const {
    return SegmentLength(*path.At(index), *path.At(index + 1));
}

void sDirectedPathWalker::Start(const tPointPath &points, float pixelsPerMs) {
    SetPath(points, pixelsPerMs);
    walking = 1;
    directionPending = 1;
}

// The pending flag from Start lets the first segment get its animation although no path point has
// been reached yet.
bool sDirectedPathWalker::Advance(int ms, sAnimInstance animations[8]) {
    if (walking != 0 && sPathWalker::Advance(ms)) {
        if (finished != 0) {
            walking = 0;
            return true;
        }
    } else if (directionPending == 0) {
        return false;
    }
    const sPoint &p = *path.At(index);
    const sPoint &q = *path.At(index + 1);
    const int next = GetDirection8(static_cast<float>(q.x - p.x), static_cast<float>(q.y - p.y));
    static sAnimInstance s_default;
    const sAnimInstance &old =
        (direction >= 0 && direction <= 7) ? animations[direction] : s_default;
    // Taken from the old direction's animation, so it has to come before direction is overwritten.
    const int start = FrameStart(old);
    direction = next;
    animations[direction].Start(start);
    directionPending = 0;
    return false;
}

int DrawPathDebug(const tPointPath &path) {
    const int n = path.Count();
    for (int i = 0; i + 1 < n; ++i) {
        const sPoint &a = *path.At(i);
        const sPoint &b = *path.At(i + 1);
        grDrawLine(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                   static_cast<float>(b.y), 0xFFFF0000u);
    }
    return n > 1 ? n - 1 : 0;
}
