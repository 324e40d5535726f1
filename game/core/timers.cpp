/*
 * Advances timers by the elapsed time handed in, and drives interpolated, pulsing and blinking
 * values from them. sTimer keeps the count and the stopped and paused flags; the types built on it
 * embed timers and react when an update reports a finished period. The Set methods prepare values
 * without clearing the stopped flag, so a new timer runs only after a start or restart.
 * sApproachValue stands apart: it has no timer and moves one step per Update call.
 */
#include "game/core/timers.h"

#include <cmath>

namespace {

// Timer arithmetic in 64 bits, kept to the 32-bit range: a far-off value
// saturates instead of overflowing.
int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return int32_t(v);
}

} // namespace

bool sTimer::Update(int dt) {
    if (flags & (kStopped | kPaused)) {
        return false;
    }
    if (flags & kCountDown) {
        value = Saturate(int64_t(value) - dt);
        if (value > 0) {
            return false;
        }
        if (flags & kCyclic) {
            // The overshoot is carried into the next period so that no time is lost: with period
            // 100, value 10 and dt 25 the count reaches -15 and continues at 85.
            value = Saturate(int64_t(value) + period);
            return true;
        }
        flags |= kStopped;
        // Without kHold a finished one-shot timer returns to its start value; with it the value
        // stays where it ended, overshoot included.
        if (!(flags & kHold)) {
            value = period;
        }
        return true;
    }
    value = Saturate(int64_t(value) + dt);
    if (value < period) {
        return false;
    }
    if (flags & kCyclic) {
        // One period at most is taken off per call. With period 100, a dt of 250 from 0 leaves
        // 150, and the next running update with a non-negative dt reports another completion.
        value = Saturate(int64_t(value) - period);
        return true;
    }
    flags |= kStopped;
    if (!(flags & kHold)) {
        value = 0;
    }
    return true;
}

void sTimer::Start(int offset) {
    value = (flags & kCountDown) ? Saturate(int64_t(period) - offset) : offset;
    flags &= uint8_t(~kStopped);
}

void sTimer::Restart() {
    value = StartValue();
    flags &= uint8_t(~kStopped);
}

void sTimer::Stop() {
    flags |= kStopped;
    value = StartValue();
}

float sTimer::GetFraction() const {
    if (period == 0) {
        return 0.0f;
    }
    return float(value) / float(period);
}

void sInterpolator::Set(int d, float fromValue, float toValue) {
    // Widened before negating, because the smallest int has no positive counterpart in 32 bits.
    int64_t magnitude = d < 0 ? -int64_t(d) : int64_t(d);
    timer.period = Saturate(magnitude);
    if (timer.flags & sTimer::kCountDown) {
        timer.value = timer.period;
    }
    // Set(-100, 0, 5) therefore runs from 5 to 0 over 100 ms.
    if (d < 0) {
        from = toValue;
        to = fromValue;
    } else {
        from = fromValue;
        to = toValue;
    }
    current = from;
    // A period of 0 has no step; Update then arrives at `to` at once.
    step = timer.period != 0 ? (to - from) / float(timer.period) : 0.0f;
}

void sInterpolator::SetFromInts(int d, int fromValue, int toValue) {
    Set(d, float(fromValue), float(toValue));
}

void sInterpolator::Restart() {
    timer.Restart();
    current = from;
}

bool sInterpolator::Update(int dt) {
    if (!timer.IsStopped()) {
        if (timer.period == 0) {
            current = to;
        } else {
            current += float(dt) * step;
            // The last update can overshoot, so the value is held at the end. From 0 to 10 over
            // 100 ms the step is 0.1, and four updates of 30 ms would reach 12.
            if ((step < 0.0f && current < to) || (step > 0.0f && current > to)) {
                current = to;
            }
        }
    }
    // The timer goes last because it may set the stopped flag in this call; updating it first
    // would skip the final move of current.
    return timer.Update(dt);
}

bool sInterpolator::UpdateLoop(int dt) {
    bool done = Update(dt);
    if (done) {
        Restart();
    }
    return done;
}

void sSineOsc::Set(int d, float amp, float fromPhase, float toPhase) {
    amplitude = amp;
    sInterpolator::Set(d, fromPhase, toPhase);
}

void sSineOsc::SetFullTurn(int d, int amp) {
    amplitude = float(amp);
    sInterpolator::Set(d, 0.0f, 6.28f);
}

float sSineOsc::GetValue() const {
    return std::sin(current) * amplitude;
}

void sPulseTimer::Set(int period, float low, float high, int repeatFlag) {
    timer.period = period;
    if (timer.flags & sTimer::kCountDown) {
        timer.value = period;
    }
    // The peak sits at half the period and the ends are equal, so counting up or down traces the
    // same shape.
    curve.key[0] = 0.0f;
    curve.key[1] = 0.5f;
    curve.key[2] = 1.0f;
    curve.value[0] = low;
    curve.value[1] = high;
    curve.value[2] = low;
    repeat = repeatFlag;
}

void sPulseTimer::Start(int period, float low, float high, int repeatFlag) {
    Set(period, low, high, repeatFlag);
    timer.Restart();
}

bool sPulseTimer::Update(int dt) {
    bool done = timer.Update(dt);
    if (done && repeat != 0) {
        timer.Restart();
    }
    return done;
}

float sPulseTimer::GetValue() const {
    return mathEvalCurve3(curve, timer.GetFraction());
}

void sBlinkTimer::Set(int pulsePeriod, float low, float high, int pausePeriod, int maxPulses) {
    // Repeat is 0 so that a finished pulse stays stopped until the pause has run out and restarts
    // it.
    pulse.Set(pulsePeriod, low, high, 0);
    pause.period = pausePeriod;
    if (pause.flags & sTimer::kCountDown) {
        pause.value = pausePeriod;
    }
    maxCount = maxPulses;
    count = 0;
}

void sBlinkTimer::Restart() {
    pulse.timer.Restart();
    count = 0;
}

bool sBlinkTimer::Update(int dt) {
    if (pulse.timer.Update(dt)) {
        if (pulse.repeat != 0) {
            pulse.timer.Restart();
        }
        count++;
        // With maxCount 3, the third finished pulse returns true and starts no pause, leaving both
        // timers stopped if neither is cyclic. A limit of 0 ends after the first pulse, as 1 does.
        if (maxCount != -1 && count >= maxCount) {
            count = 0;
            return true;
        }
        pause.Restart();
        return false;
    }
    if (pause.Update(dt)) {
        pulse.timer.Restart();
    }
    return false;
}

bool sBlinkTimer::IsIdle() const {
    return pulse.timer.IsStopped() && pause.IsStopped();
}

void sApproachValue::Init(int from, int to, int duration) {
    Set(float(from), float(to), duration);
}

void sApproachValue::Set(float from, float to, int duration) {
    value = from;
    target = to;
    SetDuration(duration);
}

void sApproachValue::SetDuration(int ms) {
    // Whole steps only: 100 ms and 110 ms both give 4. The distance is measured from the present
    // value, so a call partway spreads what remains.
    int steps = ms / 25;
    float distance = std::fabs(target - value);
    // Under one step's duration: the whole distance in one step.
    step = steps != 0 ? distance / float(steps) : distance;
}

bool sApproachValue::Update() {
    // Landing exactly on the target when one step or less remains keeps the value from swinging
    // back and forth around it.
    if (std::fabs(value - target) <= std::fabs(step)) {
        value = target;
        return true;
    }
    if (value > target) {
        value -= step;
    } else if (value < target) {
        value += step;
    }
    return false;
}
