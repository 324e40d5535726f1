#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/objects/weather/particle_pool.h"

struct sSound;

namespace Fx {

// The record and keys that rain and snow share, and their cycle of dry
// pauses and weather periods.
class cWeatherCycle : public Map::cObject {
public:
    cWeatherCycle();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    // Hidden: the dry pause runs out into a period; shown: the fade-out and
    // the end of the period. Never removed.
    bool Tick(int ms) override;

    static constexpr int kLayer = 80;
    static constexpr int kTestRainMs = 10000;
    static constexpr int kTestSnowMs = 100000;

    int32_t maxRate = 150;
    float fadePeriod = 0.33f;
    int32_t darkOpacity = 30;
    int32_t period = 0;
    int32_t startPeriodMin = 0;
    int32_t startPeriodMax = 0;

    sTimer cycleTimer;
    sTimer fadeOutTimer;
    sInterpolator rate;
    sInterpolator darkness;

protected:
    virtual void StartPeriod(int d) = 0;
    // The period's end from its tick.
    virtual void EndPeriod() = 0;
    virtual void FadeOut();
    // The next period after an end: a test period at once with "Game_Rain",
    // else a new dry pause.
    void NextPeriod(int testMs);
    // A new dry pause (logic stream) on the cycle timer.
    void StartDryPause();
    // Shows the object and sets the timers and interpolators of a period of
    // d ms.
    void BeginPeriod(int d);
    // Darkness (and the rate) fade from their current values over the time
    // left on the cycle timer, which restarts with it.
    void BeginFadeOut();
    // The black overlay with the current darkness.
    void DrawDarkness() const;
};

// Rain: streaks in a pool of its own, a darker screen and the rain sound;
// the rain-drop areas of the level splash while it rains.
class cRain : public cWeatherCycle {
public:
    cRain();
    ~cRain() override;
    cRain(const cRain &) = delete;
    cRain &operator=(const cRain &) = delete;

    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SetMapActive(bool active) override;

    void StartPeriod(int d) override;
    void EndPeriod() override;
    void FadeOut() override;
    bool IsRaining() const { return !IsHidden(); }
    const cFxParticlePool &GetPool() const { return *m_pool; }
    const sFxEmitter *GetEmitter() const { return m_emitter; }
    sSound *GetSound() const { return m_sound; }
    sInterpolator volume;

private:
    void ReleaseSound();

    cFxParticlePool *m_pool;
    sFxEmitter *m_emitter = nullptr;
    sSound *m_sound = nullptr;
};

// An area where drops splash while it rains: the object's bound.
class cRainDropArea : public Map::cObject {
public:
    cRainDropArea();
    ~cRainDropArea() override;
    cRainDropArea(const cRainDropArea &) = delete;
    cRainDropArea &operator=(const cRainDropArea &) = delete;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    static constexpr int kLayer = -30;

    void StartDrops();
    // The splash rate for a rain rate: it follows the area.
    void SetRainRate(float rainRate);
    void StopDrops();
    const cFxParticlePool &GetPool() const { return *m_pool; }
    const sFxEmitter *GetEmitter() const { return m_emitter; }

private:
    cFxParticlePool *m_pool;
    sFxEmitter *m_emitter = nullptr;
};

// Snow: drives the shared "snow" screen effect with the same cycle.
class cSnow : public cWeatherCycle {
public:
    cSnow();
    ~cSnow() override;
    cSnow(const cSnow &) = delete;
    cSnow &operator=(const cSnow &) = delete;

    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SetMapActive(bool active) override;

    void StartPeriod(int d) override;
    void EndPeriod() override { StopSnow(false, true); }
    // kill removes the flakes; post announces the end; restart begins the
    // next dry pause (or test snow).
    void StopSnow(bool kill, bool post, bool restart = true);
    bool IsStopped() const { return stopped != 0; }

    uint8_t stopped = 0;
};

// A rainbow that shows itself for 15 s after each rain.
class cRainbow : public Map::cObject {
public:
    cRainbow();

    void OnEvent(const sEventData *event) override;
    void SetHidden(bool hidden) override;
    void Animate(int ms) override;
    bool Tick(int) override { return false; }
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    static constexpr int kShowMs = 15000;
    // The alpha at the timer's fraction.
    int CurrentAlpha() const;

    sTimer timer;
    sCurve3 alphaCurve = {{0.0f, 0.5f, 1.0f}, {0.0f, 255.0f, 0.0f}};
};

} // namespace Fx
