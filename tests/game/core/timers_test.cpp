/*
 * Checks the timers that drive timed changes in the game, from a plain counter up to the types
 * built on it. Update takes the elapsed milliseconds and returns true on the step that completes a
 * period. The interpolator, oscillator, pulse and blink timers use the same start, stop and
 * restart rules. The approach value has no timer and moves by a fixed step per update. Most tests
 * advance in steps of 25 ms, so the expected values can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/timers.h"

namespace {

// Sets the fields directly, so a test can begin in the middle of a period or with a chosen set of
// flags, without going through Start.
sTimer MakeTimer(int value, int period, uint8_t flags) {
    sTimer t;
    t.value = value;
    t.period = period;
    t.flags = flags;
    return t;
}

TEST(Timer, NewTimerIsStoppedAtZero) {
    sTimer t;
    EXPECT_EQ(t.value, 0);
    EXPECT_EQ(t.period, 0);
    EXPECT_EQ(t.flags, sTimer::kStopped);
    EXPECT_FALSE(t.Update(25));
    // The period is 0 here, and the fraction must come out as 0 and not as a division by zero.
    EXPECT_EQ(t.GetFraction(), 0.0f);
}

TEST(Timer, UpdateAtTheEndOfThePeriod) {
    struct sCase {
        const char *what;
        sTimer timer;
        int dt;
        bool done;
        int value;
        bool stopped;
    };
    // A plain timer goes back to its start and stops when it completes. With kHold it stops but
    // keeps the overshoot: 990 + 25 = 1015, or 10 - 25 = -15. With kCyclic it keeps running and
    // one period is taken off or added: 90 + 250 - 100 = 240, which is still past the period, and
    // 10 - 25 + 500 = 485. A paused timer does not move but does not count as stopped. The last
    // row would overflow an int if the sum were not limited.
    const sCase cases[] = {
        {"up, not yet", MakeTimer(900, 1000, 0), 25, false, 925, false},
        {"up, reaches period", MakeTimer(975, 1000, 0), 25, true, 0, true},
        {"up, holds", MakeTimer(990, 1000, sTimer::kHold), 25, true, 1015, true},
        {"up, cyclic wraps once", MakeTimer(90, 100, sTimer::kCyclic), 250, true, 240, false},
        {"up, period 0 completes", MakeTimer(0, 0, 0), 0, true, 0, true},
        {"down, not yet", MakeTimer(100, 500, sTimer::kCountDown), 25, false, 75, false},
        {"down, reaches 0", MakeTimer(10, 500, sTimer::kCountDown), 25, true, 500, true},
        {"down, holds", MakeTimer(10, 500, sTimer::kCountDown | sTimer::kHold), 25, true, -15,
         true},
        {"down, cyclic", MakeTimer(10, 500, sTimer::kCountDown | sTimer::kCyclic), 25, true, 485,
         false},
        {"stopped", MakeTimer(999, 1000, sTimer::kStopped), 25, false, 999, true},
        {"paused", MakeTimer(999, 1000, sTimer::kPaused), 25, false, 999, false},
        {"far value saturates", MakeTimer(INT32_MAX - 1, INT32_MAX, 0), 100, true, 0, true},
    };
    for (const sCase &c : cases) {
        // The table is constant, so each row is run on a copy.
        sTimer t = c.timer;
        EXPECT_EQ(t.Update(c.dt), c.done) << c.what;
        EXPECT_EQ(t.value, c.value) << c.what;
        EXPECT_EQ(t.IsStopped(), c.stopped) << c.what;
    }
}

// 40 steps of 25 ms are exactly 1,000 ms, so reaching the period is enough to complete. Only kHold
// leaves the timer at its end, where the fraction reads 1.
TEST(Timer, FortyStepsOfASecond) {
    for (bool hold : {false, true}) {
        sTimer t = MakeTimer(0, 1000, hold ? sTimer::kHold : 0);
        int completions = 0;
        for (int i = 1; i <= 40; i++) {
            bool done = t.Update(25);
            completions += done;
            EXPECT_EQ(done, i == 40);
        }
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(t.IsStopped());
        EXPECT_EQ(t.value, hold ? 1000 : 0);
        EXPECT_FLOAT_EQ(t.GetFraction(), hold ? 1.0f : 0.0f);
        // Completion is reported once: the timer is now stopped, and further updates return false.
        EXPECT_FALSE(t.Update(25));
    }
}

TEST(Timer, StartRestartStopAndPause) {
    sTimer up = MakeTimer(0, 1000, sTimer::kStopped | sTimer::kCyclic);
    up.Start(300);
    EXPECT_EQ(up.value, 300);
    // Start clears kStopped and leaves the other flags as they were.
    EXPECT_EQ(up.flags, sTimer::kCyclic);
    sTimer down = MakeTimer(0, 1000, sTimer::kStopped | sTimer::kCountDown);
    down.Start(300);
    // The argument is the time already elapsed, so a timer that counts down starts at 1000 - 300 =
    // 700.
    EXPECT_EQ(down.value, 700);
    down.Stop();
    EXPECT_TRUE(down.IsStopped());
    // Stopping also rewinds, and for a timer that counts down the start is the full period.
    EXPECT_EQ(down.value, 1000);
    down.value = 5;
    down.Restart();
    EXPECT_EQ(down.value, 1000);
    EXPECT_FALSE(down.IsStopped());

    sTimer paused = MakeTimer(200, 1000, sTimer::kPaused);
    EXPECT_FALSE(paused.Update(100));
    EXPECT_EQ(paused.value, 200);
    // Pausing kept the value at 200, so the timer goes on from there to 300. The cast is needed
    // because ~ widens the flag to int.
    paused.flags &= uint8_t(~sTimer::kPaused);
    paused.Update(100);
    EXPECT_EQ(paused.value, 300);
    // The fraction is not clamped.
    EXPECT_FLOAT_EQ(MakeTimer(1500, 1000, 0).GetFraction(), 1.5f);
}

TEST(Interpolator, RunsBetweenItsEndsAndStopsExactlyAtTheTarget) {
    struct sCase {
        const char *what;
        int d;
        float from, to;
        float expectedFrom, expectedTo, step;
    };
    // The step is the change per millisecond: 1 / 500 = 0.002, and -10 / 200 = -0.05. A negative
    // duration swaps the two ends and is then used without its sign.
    const sCase cases[] = {
        {"forward", 500, 0.0f, 1.0f, 0.0f, 1.0f, 0.002f},
        {"negative duration swaps", -500, 0.0f, 1.0f, 1.0f, 0.0f, -0.002f},
        {"falling", 200, 10.0f, 0.0f, 10.0f, 0.0f, -0.05f},
    };
    for (const sCase &c : cases) {
        // The constructor's value 7 holds only until Set, which moves current to the start value.
        sInterpolator it(7.0f);
        EXPECT_EQ(it.current, 7.0f);
        it.Set(c.d, c.from, c.to);
        EXPECT_EQ(it.timer.period, std::abs(c.d)) << c.what;
        EXPECT_EQ(it.current, c.expectedFrom) << c.what;
        EXPECT_FLOAT_EQ(it.step, c.step) << c.what;
        EXPECT_TRUE(it.timer.IsStopped()) << c.what;
        // Not started: nothing moves.
        EXPECT_FALSE(it.Update(25));
        EXPECT_EQ(it.current, c.expectedFrom) << c.what;
        it.Restart();
        int completions = 0;
        // 30 steps of 30 ms go well past each duration. 500 is no multiple of 30, so the 17th step
        // overshoots at 510, and the value must still end exactly on the target, never leave the
        // range and complete only once.
        for (int i = 0; i < 30; i++) {
            completions += it.Update(30);
            float lo = std::min(c.expectedFrom, c.expectedTo);
            float hi = std::max(c.expectedFrom, c.expectedTo);
            ASSERT_GE(it.current, lo) << c.what;
            ASSERT_LE(it.current, hi) << c.what;
        }
        EXPECT_EQ(completions, 1) << c.what;
        EXPECT_EQ(it.current, c.expectedTo) << c.what;
    }
}

TEST(Interpolator, PausedTimerStillMovesTheValue) {
    sInterpolator it;
    it.Set(1000, 0.0f, 100.0f);
    it.Restart();
    it.timer.flags |= sTimer::kPaused;
    EXPECT_FALSE(it.Update(100));
    // The value moves by 100 ms x 0.1 = 10 although the timer stays at 0, so kPaused alone does
    // not freeze an interpolator.
    EXPECT_FLOAT_EQ(it.current, 10.0f);
    EXPECT_EQ(it.timer.value, 0);
}

TEST(Interpolator, ZeroPeriodArrivesAtOnceWithoutNaN) {
    for (float from : {0.0f, 5.0f}) {
        sInterpolator it;
        // With a period of 0 the step cannot be computed by division and is set to 0. The first
        // update after Restart then jumps to the target, even with no time elapsed.
        it.Set(0, from, 5.0f);
        EXPECT_EQ(it.step, 0.0f);
        EXPECT_EQ(it.current, from);
        it.Restart();
        EXPECT_TRUE(it.Update(0));
        EXPECT_EQ(it.current, 5.0f);
        EXPECT_FALSE(std::isnan(it.current));
    }
}

TEST(Interpolator, UpdateLoopRestartsFromTheStart) {
    sInterpolator it;
    // Going from 0 to 10 in 100 ms moves 2.5 per step, so three steps give 7.5 and the fourth
    // completes.
    it.SetFromInts(100, 0, 10);
    it.Restart();
    for (int i = 0; i < 3; i++) {
        EXPECT_FALSE(it.UpdateLoop(25));
    }
    EXPECT_FLOAT_EQ(it.current, 7.5f);
    EXPECT_TRUE(it.UpdateLoop(25));
    // Restarted: from the start value, running.
    EXPECT_EQ(it.current, 0.0f);
    EXPECT_EQ(it.timer.value, 0);
    EXPECT_FALSE(it.timer.IsStopped());
    EXPECT_FALSE(it.UpdateLoop(25));
    EXPECT_FLOAT_EQ(it.current, 2.5f);
}

TEST(SineOsc, FullTurnAndValue) {
    sSineOsc osc;
    osc.SetFullTurn(1000, 3);
    EXPECT_EQ(osc.amplitude, 3.0f);
    EXPECT_EQ(osc.from, 0.0f);
    // A full turn runs to 6.28, slightly less than two pi, so a comparison with the exact value
    // would fail.
    EXPECT_FLOAT_EQ(osc.to, 6.28f);
    // A quarter turn, where the sine is 1, so the value equals the amplitude.
    osc.current = 1.5707964f;
    EXPECT_FLOAT_EQ(osc.GetValue(), 3.0f);
    osc.SetFullTurn(-1000, 2);
    EXPECT_FLOAT_EQ(osc.from, 6.28f);
    EXPECT_EQ(osc.to, 0.0f);
    // Here the amplitude is the second argument, ahead of the two ends.
    osc.Set(400, 5.0f, 0.0f, 1.0f);
    EXPECT_EQ(osc.amplitude, 5.0f);
    EXPECT_FLOAT_EQ(osc.step, 1.0f / 400.0f);
}

TEST(PulseTimer, RisesAndFallsAndRepeats) {
    sPulseTimer p;
    // The value rises during the first half of the period and falls during the second: after 25 of
    // 100 ms it is halfway between 0.2 and 1.0, at 0.6, and the peak comes at 50 ms. The last
    // argument makes the pulse repeat.
    p.Start(100, 0.2f, 1.0f, 1);
    EXPECT_FLOAT_EQ(p.GetValue(), 0.2f);
    p.Update(25);
    EXPECT_FLOAT_EQ(p.GetValue(), 0.6f);
    p.Update(25);
    EXPECT_FLOAT_EQ(p.GetValue(), 1.0f);
    p.Update(25);
    EXPECT_FLOAT_EQ(p.GetValue(), 0.6f);
    EXPECT_TRUE(p.Update(25));
    EXPECT_FALSE(p.timer.IsStopped()); // repeating: restarted at once
    EXPECT_EQ(p.timer.value, 0);

    sPulseTimer once;
    once.Start(100, 0.0f, 1.0f, 0);
    for (int i = 0; i < 4; i++) {
        once.Update(25);
    }
    EXPECT_TRUE(once.timer.IsStopped());
    // Never started, so its period is 0, and the value must still be a plain 0.
    sPulseTimer none;
    EXPECT_EQ(none.GetValue(), 0.0f);
}

TEST(BlinkTimer, CountsPulsesSeparatedByPauses) {
    sBlinkTimer b;
    b.Set(100, 0.0f, 1.0f, 50, 3);
    EXPECT_TRUE(b.IsIdle());
    b.Restart();
    int completions = 0;
    int steps = 0;
    int doneAt = -1;
    // The loop goes on long after the last pulse, to show that completion is not reported a second
    // time.
    for (; steps < 100; steps++) {
        if (b.Update(25)) {
            completions++;
            doneAt = steps + 1;
        }
    }
    // Three pulses of 4 steps with two pauses of 2 steps between them.
    EXPECT_EQ(completions, 1);
    // No pause follows the last pulse, so the end comes at step 12 + 4 = 16.
    EXPECT_EQ(doneAt, 3 * 4 + 2 * 2);
    EXPECT_TRUE(b.IsIdle());
    EXPECT_EQ(b.count, 0);

    sBlinkTimer endless;
    // A count of -1 never runs out. 200 steps are 5,000 ms, and a pulse with its pause takes 150
    // ms, so about 33 pulses fit and count keeps growing.
    endless.Set(100, 0.0f, 1.0f, 50, -1);
    endless.Restart();
    for (int i = 0; i < 200; i++) {
        ASSERT_FALSE(endless.Update(25));
    }
    EXPECT_GT(endless.count, 10);
}

TEST(ApproachValue, StepsAndArrival) {
    struct sCase {
        const char *what;
        float from, to;
        int duration;
        int arrivesOnUpdate;
    };
    // Update takes no time argument: each call stands for 25 ms. 100 ms therefore need 4 calls and
    // 50 ms need 2, while a duration below 25 ms, zero included, arrives on the first call.
    const sCase cases[] = {
        {"0 to 100 over 100 ms", 0.0f, 100.0f, 100, 4},
        {"down 100 to 0 over 50 ms", 100.0f, 0.0f, 50, 2},
        {"under one step arrives at once", 0.0f, 10.0f, 10, 1},
        {"zero duration", 3.0f, -3.0f, 0, 1},
        {"already there", 5.0f, 5.0f, 0, 1},
    };
    for (const sCase &c : cases) {
        sApproachValue v;
        v.Set(c.from, c.to, c.duration);
        int n = 0;
        bool arrived = false;
        // The limit of 10 ends the loop if the value never arrives, and the count check below then
        // fails.
        while (!arrived && n < 10) {
            arrived = v.Update();
            n++;
            ASSERT_FALSE(std::isnan(v.value)) << c.what;
        }
        EXPECT_EQ(n, c.arrivesOnUpdate) << c.what;
        EXPECT_EQ(v.value, c.to) << c.what;
    }
    sApproachValue v;
    v.Init(0, 100, 100);
    EXPECT_EQ(v.step, 25.0f);
    v.Update();
    EXPECT_EQ(v.value, 25.0f);
    v.SetDuration(25);
    // The step is worked out again from the present value: 100 - 25 = 75 remain, and 25 ms is a
    // single update.
    EXPECT_EQ(v.step, 75.0f);
}

} // namespace
