#pragma once

#include <cstdint>

#include "engine/util/math.h"

// Timers, interpolators and value helpers: small value types advanced by the
// owner with the elapsed milliseconds of its update (the fixed step is 25 ms).

// A timer counting up runs value from 0 to period; counting down from period to
// 0. Owners set period and flags directly.
struct sTimer {
    enum : uint8_t {
        kStopped = 0x01,
        kCyclic = 0x02,
        kCountDown = 0x04,
        kHold = 0x08,
        kPaused = 0x10,
    };

    int32_t value = 0;
    int32_t period = 0;
    uint8_t flags = kStopped;

    // True when the timer completed a period in this call.
    bool Update(int dt);
    // value = offset counting up, period - offset counting down; running.
    void Start(int offset);
    // value = start value; running.
    void Restart();
    // Stopped; value = start value.
    void Stop();
    // value / period, 0 for period 0; not clamped.
    float GetFraction() const;
    float Fraction() const { return GetFraction(); }

    int StartValue() const { return (flags & kCountDown) ? period : 0; }
    bool IsStopped() const { return (flags & kStopped) != 0; }
    bool IsPaused() const { return (flags & kPaused) != 0; }
};

// A float moving from `from` to `to` under a timer (step per millisecond).
struct sInterpolator {
    sTimer timer;
    float current = 0.0f;
    float from = 0.0f;
    float to = 0.0f;
    float step = 0.0f;

    sInterpolator() = default;
    explicit sInterpolator(float start) : current(start) {}

    // period = |d|; a negative d swaps the ends; current = from. Not started.
    // A period of 0 gives step 0: the first running update arrives at `to`.
    void Set(int d, float from, float to);
    void SetFromInts(int d, int from, int to);
    void Restart();
    bool Update(int dt);
    // Update, restarting when it completes.
    bool UpdateLoop(int dt);
};

// An interpolator whose current value is a phase in radians.
struct sSineOsc : sInterpolator {
    float amplitude = 0.0f;

    void Set(int d, float amplitude, float fromPhase, float toPhase);
    void SetFullTurn(int d, int amplitude);
    float GetValue() const;
};

// A timer with a rise-and-fall curve low, high, low over its period.
struct sPulseTimer {
    sTimer timer;
    sCurve3 curve = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    int repeat = 1;

    void Set(int period, float low, float high, int repeat);
    void Start(int period, float low, float high, int repeat);
    bool Update(int dt);
    float GetValue() const;
};

// Pulses separated by pauses until maxCount pulses were made (-1 endless).
struct sBlinkTimer {
    sPulseTimer pulse;
    sTimer pause;
    int count = 0;
    int maxCount = 0;

    void Set(int pulsePeriod, float low, float high, int pausePeriod, int maxCount);
    void Restart();
    bool Update(int dt);
    bool IsIdle() const;
    float GetValue() const { return pulse.GetValue(); }
};

// A value moved toward a target by a fixed step per 25 ms update.
struct sApproachValue {
    float value = 0.0f;
    float target = 0.0f;
    float step = 0.0f;

    // step = |to - from| / (duration / 25), integer division; a duration under
    // 25 ms arrives at the next update.
    void Init(int from, int to, int duration);
    void Set(float from, float to, int duration);
    void SetDuration(int ms);
    bool Update();
};
