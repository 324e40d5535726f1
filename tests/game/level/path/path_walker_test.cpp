/*
 * Checks how a walker follows a path of points in fixed 25 ms steps, and how a directed walker
 * hands the stride over from one of eight animations to another at a turn. SetPath or Start loads
 * the path. Repeated Advance calls then move t, the fraction covered of the current segment, and
 * raise index as points are reached. Most expectations are step counts worked out from length,
 * speed and step, so changing a speed or the step size invalidates them.
 */
#include <vector>

#include <gtest/gtest.h>

#include "game/core/animation_instance.h"
#include "game/level/path/direction8.h"
#include "game/level/path/path_walker.h"
#include "tests/game/level/path/path_test_support.h"

namespace {

// The workers' speeds in pixels per millisecond: walking, and going home
// while free for work.
constexpr float kWorkerSpeed = 0.245f;
constexpr float kHomeSpeed = 0.18f;
constexpr int kStep = 25;

tPointPath MakePath(const std::vector<sPoint> &points) {
    tPointPath path;
    for (const sPoint &p : points) {
        path.PushBack(p);
    }
    return path;
}

// Steps of 25 ms until the walker finishes; the steps at which a path point
// was reached.
std::vector<int> WalkToEnd(sPathWalker &walker, int limit = 1000) {
    // Steps are numbered from 1, and a walker that is already finished gives an empty list. The
    // limit ends the loop for a walker that never finishes, so the test fails on its expectations
    // instead of hanging.
    std::vector<int> reached;
    for (int step = 1; step <= limit && walker.finished == 0; ++step) {
        if (walker.Advance(kStep)) {
            reached.push_back(step);
        }
    }
    return reached;
}

} // namespace

// The diagonal case runs 60 px across and 80 px down, which is 100 px long, so it needs the same
// 23 steps as the straight walk home. In the two-segment case the second point comes at 17 + 9 =
// 26.
TEST(PathWalker, WalksAtWorkerSpeedsRoundingEachSegmentUpToAStep) {
    struct Case {
        const char *name;
        float speed;
        std::vector<sPoint> points;
        std::vector<int> reachedAt;
    };
    // 100 px at 0.245 px/ms is 408 ms: 17 steps; 50 px is 204 ms: 9 steps
    // (the overshoot at the corner is dropped). At 0.18, 100 px is 23 steps.
    const Case cases[] = {
        {"walking", kWorkerSpeed, {{0, 0}, {100, 0}}, {17}},
        {"two segments", kWorkerSpeed, {{0, 0}, {100, 0}, {100, 50}}, {17, 26}},
        {"going home", kHomeSpeed, {{0, 0}, {100, 0}}, {23}},
        {"home, diagonal", kHomeSpeed, {{10, 10}, {70, 90}}, {23}},
    };
    for (const Case &c : cases) {
        sPathWalker walker;
        walker.SetPath(MakePath(c.points), c.speed);
        EXPECT_EQ(walker.index, 0) << c.name;
        EXPECT_EQ(WalkToEnd(walker), c.reachedAt) << c.name;
        EXPECT_EQ(walker.finished, 1) << c.name;
    }
}

TEST(PathWalker, PositionIsInterpolatedOnTheSegment) {
    sPathWalker walker;
    walker.SetPath(MakePath({{0, 0}, {100, 0}, {100, 50}}), kWorkerSpeed);
    float x = -1, y = -1;
    walker.GetPosition(&x, &y);
    EXPECT_EQ(x, 0.0f);
    // Four steps of 25 ms at 0.245 px/ms cover 24.5 px, still inside the first segment.
    for (int i = 0; i < 4; ++i) {
        walker.Advance(kStep);
    }
    walker.GetPosition(&x, &y);
    EXPECT_NEAR(x, 24.5f, 1e-3f);
    EXPECT_EQ(y, 0.0f);
    // This loop has no step limit: it ends only when the walker passes on to the second segment.
    while (walker.index == 0) {
        walker.Advance(kStep);
    }
    // The new segment starts at its first point: the overshoot is lost.
    EXPECT_EQ(walker.t, 0.0f);
    walker.GetPosition(&x, &y);
    EXPECT_EQ(x, 100.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(walker.GetSegmentLength(), 50);
}

// The count of walked segments is compared with index. In the last case the walker covers the
// first 50 px, index becomes 1, and the walk finishes there because that segment has no length;
// the point at 90 is not reached.
TEST(PathWalker, PathsThatCannotBeWalked) {
    struct Case {
        const char *name;
        std::vector<sPoint> points;
        int walkedSegments; // segments begun before the walk ends
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"one point", {{5, 5}}, 0},
        {"two equal points", {{15, 15}, {15, 15}}, 0},
        // A zero-length segment in the middle ends the walk there.
        {"zero-length middle", {{0, 0}, {50, 0}, {50, 0}, {90, 0}}, 1},
    };
    for (const Case &c : cases) {
        sPathWalker walker;
        walker.SetPath(MakePath(c.points), kWorkerSpeed);
        WalkToEnd(walker);
        EXPECT_EQ(walker.finished, 1) << c.name;
        EXPECT_EQ(walker.index, c.walkedSegments) << c.name;
        // Advance keeps returning true once the walk is over, so a caller counting reached points
        // has to look at finished first, as WalkToEnd does.
        EXPECT_TRUE(walker.Advance(kStep)) << c.name;
    }
}

TEST(PathWalker, SpeedChangesKeepThePlace) {
    sPathWalker walker;
    walker.SetPath(MakePath({{0, 0}, {200, 0}}), kWorkerSpeed);
    walker.Advance(100);
    // t is a fraction of the 200 px segment, so progress is speed * time / 200. At half speed 100
    // ms adds 12.25 / 200 = 0.06125, and at the home speed 18 / 200 = 0.09.
    const float t = walker.t;
    // Half speed (a swamp): half the progress per step.
    walker.SetSpeed(kWorkerSpeed * 0.5f);
    walker.Advance(100);
    EXPECT_NEAR(walker.t - t, 0.06125f, 1e-6f);
    // No speed: the walker stands; speed again: it goes on from there.
    walker.SetSpeed(0.0f);
    const float stood = walker.t;
    walker.Advance(500);
    EXPECT_EQ(walker.t, stood);
    walker.SetSpeed(kHomeSpeed);
    walker.Advance(100);
    EXPECT_NEAR(walker.t - stood, 0.09f, 1e-5f);
    EXPECT_EQ(walker.speed, kHomeSpeed);

    // A walk begun at no speed moves once it gets one.
    sPathWalker still;
    still.SetPath(MakePath({{0, 0}, {100, 0}}), 0.0f);
    still.SetSpeed(kWorkerSpeed);
    // The same 17 steps as a walk begun at this speed: starting at zero speed costs nothing.
    EXPECT_EQ(WalkToEnd(still), std::vector<int>{17});
}

// Restart needs neither the path nor the speed again, and the second walk takes the same 17 steps.
TEST(PathWalker, RestartWalksTheOwnPathAgain) {
    sPathWalker walker;
    walker.SetPath(MakePath({{0, 0}, {100, 0}}), kWorkerSpeed);
    WalkToEnd(walker);
    walker.Restart();
    EXPECT_EQ(walker.finished, 0);
    EXPECT_EQ(walker.index, 0);
    EXPECT_EQ(WalkToEnd(walker), std::vector<int>{17});
}

// Directions count from 0 for (0, -1) through 2 for (1, 0) and 4 for (0, 1) to 7 for (-1, -1). The
// pairs (10, 4) and (10, 5) lie on either side of the border between an axis and a diagonal. A
// zero vector gives 2.
TEST(Direction8, AxesDiagonalsAndBorders) {
    struct Case {
        float dx, dy;
        int expected;
    };
    const Case cases[] = {
        {0, -1, 0}, {1, -1, 1},  {1, 0, 2}, {1, 1, 3},  {0, 1, 4},  {-1, 1, 5},
        {-1, 0, 6}, {-1, -1, 7}, {0, 0, 2}, {10, 4, 2}, {10, 5, 3}, {100, -1, 2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GetDirection8(c.dx, c.dy), c.expected) << c.dx << ", " << c.dy;
    }
}

TEST(DirectedPathWalker, TurnKeepsTheStrideAndEndsOnce) {
    sAnimInstance animations[8];
    for (sAnimInstance &a : animations) {
        a.timer = sTimer{0, 400, 0};
        a.frames = 4;
    }
    sDirectedPathWalker walker;
    EXPECT_EQ(walker.direction, 7);
    walker.Start(MakePath({{0, 0}, {100, 0}, {100, 100}}), kWorkerSpeed);
    EXPECT_EQ(walker.walking, 1);
    EXPECT_FALSE(walker.Advance(kStep, animations));
    EXPECT_EQ(walker.direction, 2);
    EXPECT_EQ(walker.directionPending, 0);

    // Right, 250 ms into a 4-frame 400 ms stride (frame 2): down starts at 200.
    animations[2].timer.value = 250;
    animations[4].timer = sTimer{0, 400, sTimer::kStopped};
    while (walker.index == 0) {
        EXPECT_FALSE(walker.Advance(kStep, animations));
    }
    EXPECT_EQ(walker.direction, 4);
    EXPECT_EQ(animations[4].timer.value, 200);
    EXPECT_FALSE(animations[4].timer.IsStopped());

    // 100 steps are 2500 ms, far more than the 17 steps of the second segment. The end must be
    // reported by a single call; unlike the plain walker, later calls return false.
    int ends = 0;
    for (int i = 0; i < 100; ++i) {
        ends += walker.Advance(kStep, animations) ? 1 : 0;
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(walker.walking, 0);
}

// Each of the 4 frames lasts 100 ms. A timer counting down at 270 has run 130 ms, so it is in
// frame 1, which starts at 100. For a new timer counting down, the start of frame 1 is 400 - 100 =
// 300. An old value of 400 would give a start at the full period, and 390 is expected instead.
TEST(DirectedPathWalker, FrameStartsTable) {
    struct Case {
        const char *name;
        int oldValue;
        uint8_t oldFlags;
        uint8_t newFlags;
        int expected;
    };
    const Case cases[] = {
        {"frame 1", 130, 0, 0, 100},
        {"old plays backward", 270, sTimer::kCountDown, 0, 100},
        {"new plays backward", 130, 0, sTimer::kCountDown, 300},
        {"past the last frame", 400, 0, 0, 390},
    };
    for (const Case &c : cases) {
        sAnimInstance animations[8];
        animations[2].timer = sTimer{c.oldValue, 400, c.oldFlags};
        animations[2].frames = 4;
        animations[4].timer = sTimer{0, 400, static_cast<uint8_t>(c.newFlags | sTimer::kStopped)};
        sDirectedPathWalker walker;
        // The old direction is set by hand, so the first step along (0, 100) already turns from 2
        // to 4.
        walker.direction = 2;
        walker.Start(MakePath({{0, 0}, {0, 100}}), kWorkerSpeed);
        walker.Advance(kStep, animations);
        EXPECT_EQ(walker.direction, 4) << c.name;
        EXPECT_EQ(animations[4].timer.value, c.expected) << c.name;
    }
}
