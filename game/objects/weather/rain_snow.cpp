/*
 * Runs the level's rain and snow as a cycle of random dry pauses and weather periods, and shows a
 * rainbow when rain ends. The hidden flag of a weather object is also its state: Tick reads the
 * one cycle timer as a pause while hidden and as a period while shown. Tick drives timers, spawn
 * rate and darkness, while Animate advances particles, sound and the snow effect. Rain passes its
 * start, current rate and end to the rain-drop areas by querying the level, and events 43 to 46
 * announce the starts and ends to other objects.
 */
#include "game/objects/weather/rain_snow.h"

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/sound/sound.h"
#include "game/core/event_hub.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/object_queries.h"
#include "game/level/record_io.h"
#include "game/objects/effects/effect_manager.h"

namespace Fx {

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr float kFadeOutRate = 10.0f;

// Sets an interpolator and runs it; a fade over no time takes its end value
// at once.
void RunInterpolator(sInterpolator &value, int d, float from, float to) {
    value.Set(d, from, to);
    value.Restart();
    // Short periods get here: fadePeriod 0.33 of 2 ms truncates to a fade of 0.
    if (d <= 0) {
        value.current = to;
    }
}

void PostPlain(int id) {
    PostEvent(sEventData(id));
}

template <class F> void ForEachRainDropArea(F f) {
    Map::sObjectQuery query("fx", "rainDrop");
    while (Map::cObject *o = query.Next()) {
        // Objects found by the query that are of another class are skipped.
        if (auto *area = dynamic_cast<cRainDropArea *>(o)) {
            f(*area);
        }
    }
}

// The effect belongs to the effect manager and outlives a snow object, so it has to be stopped
// explicitly. Callers allow for null.
FxManager::cSimpleEffect *SharedSnow() {
    return FxManager::GetEffect(FxManager::kSnow);
}

} // namespace

// ---------------------------------------------------------------------------
// The shared cycle
// ---------------------------------------------------------------------------

cWeatherCycle::cWeatherCycle() {
    SetFlag(Map::kObjClickable, false);
    layer = kLayer;
    cycleTimer.flags = sTimer::kStopped;
    fadeOutTimer.flags = sTimer::kStopped;
}

bool cWeatherCycle::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    // The order and types here must match WriteBin. Unlike ReadIni, zeros are taken as they are
    // and not replaced by defaults.
    maxRate = s.ReadInt();
    fadePeriod = s.ReadFloat();
    darkOpacity = s.ReadInt();
    period = s.ReadInt();
    startPeriodMin = s.ReadInt();
    startPeriodMax = s.ReadInt();
    layer = kLayer;
    return true;
}

bool cWeatherCycle::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    maxRate = iniGetInt(file, section, "maxRate", 0);
    // A missing key and an explicit 0 look the same here, so 0 cannot be set through the ini file;
    // the same holds for fadePeriod and darkOpacity.
    if (maxRate == 0) {
        maxRate = 150;
    }
    fadePeriod = iniGetFloat(file, section, "fadePeriod", 0.0f);
    if (fadePeriod == 0.0f) {
        fadePeriod = 0.33f;
    }
    darkOpacity = iniGetInt(file, section, "darkOpacity", 0);
    if (darkOpacity == 0) {
        darkOpacity = 30;
    }
    period = iniGetInt(file, section, "period", 0);
    startPeriodMin = iniGetInt(file, section, "startPeriodMin", 0);
    startPeriodMax = iniGetInt(file, section, "startPeriodMax", 0);
    layer = kLayer;
    return true;
}

void cWeatherCycle::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteInt(maxRate);
    s.WriteFloat(fadePeriod);
    s.WriteInt(darkOpacity);
    s.WriteInt(period);
    s.WriteInt(startPeriodMin);
    s.WriteInt(startPeriodMax);
}

void cWeatherCycle::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const Map::IniWriter w{file, section};
    w.Int("maxRate", maxRate);
    w.Float("fadePeriod", fadePeriod);
    w.Int("darkOpacity", darkOpacity);
    w.Int("period", period);
    w.Int("startPeriodMin", startPeriodMin);
    w.Int("startPeriodMax", startPeriodMax);
}

bool cWeatherCycle::Tick(int ms) {
    if (IsHidden()) {
        if (cycleTimer.Update(ms)) {
            StartPeriod(period);
        }
        return false;
    }
    if (cycleTimer.Update(ms)) {
        // EndPeriod has already set up the next pause or test period, so the rest of this tick is
        // skipped; otherwise the old step would be applied to the new timers and fades.
        EndPeriod();
        return false;
    }
    // The fade-out is started before the interpolators advance, so they already follow it in this
    // tick.
    if (fadeOutTimer.Update(ms)) {
        FadeOut();
    }
    rate.Update(ms);
    darkness.Update(ms);
    return false;
}

void cWeatherCycle::StartDryPause() {
    // Uses random stream 0, while the particles draw from stream 1, so the number of particles
    // does not shift the length of the pauses.
    cycleTimer.period = Random::getPeriod(startPeriodMin, startPeriodMax, 0);
    cycleTimer.Start(0);
}

// Call this last and with the object hidden: with the test switch on, it starts and shows a new
// period at once.
void cWeatherCycle::NextPeriod(int testMs) {
    if (GetTestSwitch(Game_Rain) != 0) {
        StartPeriod(testMs);
    } else {
        StartDryPause();
    }
}

// Splits d into fade-in, steady part and fade-out. With d = 10000 and fadePeriod 0.33 the fade-in
// takes 3300 ms and the fade-out timer fires after 6700, which leaves about 3300 for the way down.
void cWeatherCycle::BeginPeriod(int d) {
    SetHidden(false);
    const int fade = mathTruncToInt(fadePeriod * float(d));
    RunInterpolator(rate, fade, 0.0f, float(maxRate));
    RunInterpolator(darkness, fade, 1.0f, float(darkOpacity));
    cycleTimer.period = d;
    cycleTimer.Start(0);
    fadeOutTimer.period = d - fade;
    fadeOutTimer.Start(0);
}

void cWeatherCycle::BeginFadeOut() {
    // Must be read before the cycle timer is restarted below. The fades start from the current
    // values, so a fade-in that has not finished turns round without a jump.
    const int left = cycleTimer.period - cycleTimer.value;
    // The rate sinks to 10, not 0: a thin rain goes on until EndPeriod stops the emitter.
    RunInterpolator(rate, left, rate.current, kFadeOutRate);
    RunInterpolator(darkness, left, darkness.current, 0.0f);
    cycleTimer.period = left;
    cycleTimer.Start(0);
    // Stopped so that it cannot start a second fade-out within the same period.
    fadeOutTimer.Stop();
}

void cWeatherCycle::FadeOut() {
    BeginFadeOut();
}

void cWeatherCycle::DrawDarkness() const {
    int alpha = mathTruncToInt(darkness.current);
    // Clamped before the shift, since a larger value would lose its upper bits. An opacity of 30
    // gives the colour 0x1E000000.
    alpha = alpha < 1 ? 0 : (alpha > 255 ? 255 : alpha);
    if (alpha > 0) {
        grFillRect(0.0f, 0.0f, float(kScreenW), float(kScreenH), uint32_t(alpha) << 24);
    }
}

// ---------------------------------------------------------------------------
// Rain
// ---------------------------------------------------------------------------

cRain::cRain() : m_pool(new cFxParticlePool()) {}

cRain::~cRain() {
    // Leaving a level while it rains stops and releases the rain sound.
    ReleaseSound();
    // m_emitter points into the pool and goes with it.
    delete m_pool;
}

void cRain::ReleaseSound() {
    if (m_sound != nullptr) {
        sndStopAndRelease(m_sound);
        m_sound = nullptr;
    }
}

void cRain::OnLoaded() {
    cObject::OnLoaded();
    // Hidden first: the test rain that starts at once is shown.
    SetHidden(true);
    NextPeriod(kTestRainMs);
}

// Order matters: Clear switches off every emitter of the pool, so the new one is taken and started
// after it. The sound is only fetched here; Animate starts it once it finds it not playing.
void cRain::StartPeriod(int d) {
    BeginPeriod(d);
    m_pool->Clear();
    m_emitter = m_pool->TakeEmitter();
    // Streaks are born in a thin triangle along the top that reaches 100 past the 1024 wide
    // screen, because they drift left by 2 to 2.5 per tick while falling 10 to 30.
    m_emitter->Start(
        1000, GetRainStyle(), rate.current,
        sFxShape::Triangle(sPointF{0.0f, 0.0f}, sPointF{1124.0f, 0.0f}, sPointF{1124.0f, 100.0f}),
        sFxShape::Segment(sPointF{-2.5f, 10.0f}, sPointF{0.5f, 20.0f}));
    // Lets go of an earlier sound before the pointer is overwritten.
    ReleaseSound();
    m_sound = sndGetSound("rain", 0);
    // The volume falls over the whole period, not just during the fade-out.
    RunInterpolator(volume, d, 1.0f, 0.0f);
    // The areas start with a splash rate of 0 and get their real one from Animate.
    ForEachRainDropArea([](cRainDropArea &area) { area.StartDrops(); });
    PostPlain(43);
}

void cRain::FadeOut() {
    BeginFadeOut();
    if (m_emitter != nullptr) {
        m_emitter->age = 0;
        // Drops the started fraction of a streak; the emitter itself keeps running at the sinking
        // rate.
        m_emitter->residue = 0.0f;
    }
}

void cRain::EndPeriod() {
    // A second call does nothing, so the end is announced once and a running dry pause is not
    // restarted.
    if (IsHidden()) {
        return;
    }
    if (m_emitter != nullptr) {
        m_emitter->Release();
        m_emitter = nullptr;
    }
    m_pool->Clear();
    ForEachRainDropArea([](cRainDropArea &area) { area.StopDrops(); });
    ReleaseSound();
    // Hiding comes before NextPeriod, because a test rain shows the object again and would be
    // hidden at once in the other order. Event 44 likewise goes out before the 43 of that new
    // rain.
    SetHidden(true);
    PostPlain(44);
    NextPeriod(kTestRainMs);
}

void cRain::Animate(int ms) {
    if (!IsHidden() && m_sound != nullptr && sndIsPlaying(m_sound) == 0) {
        sndPlaySound(m_sound, 1);
    }
    // One tick per call whatever ms is, so the streaks' speed follows the number of calls. The
    // rate set below takes effect with the next call.
    m_pool->Update();
    if (m_emitter != nullptr) {
        m_emitter->SetRate(rate.current);
    }
    const float current = rate.current;
    if (!IsHidden()) {
        ForEachRainDropArea([current](cRainDropArea &area) { area.SetRainRate(current); });
    }
    volume.Update(ms);
    if (m_sound != nullptr) {
        sndSetVolume(m_sound, volume.current);
    }
}

void cRain::Draw(const sObjectDrawContext *) {
    if (IsHidden()) {
        return;
    }
    m_pool->Draw(sPoint{0, 0});
    // Drawn after the streaks, so the overlay darkens them too.
    DrawDarkness();
}

// Leaving the map stops the sound but keeps its handle and lets the rain go on, so coming back
// during the same rain can resume it.
void cRain::SetMapActive(bool active) {
    if (m_sound == nullptr) {
        return;
    }
    if (active) {
        if (!IsHidden() && sndIsPlaying(m_sound) == 0) {
            sndPlaySound(m_sound, 1);
        }
    } else if (sndIsPlaying(m_sound) != 0) {
        sndStop(m_sound);
    }
}

// ---------------------------------------------------------------------------
// Rain-drop areas
// ---------------------------------------------------------------------------

cRainDropArea::cRainDropArea() : m_pool(new cFxParticlePool()) {
    SetFlag(Map::kObjClickable, false);
    layer = kLayer;
}

cRainDropArea::~cRainDropArea() {
    delete m_pool;
}

bool cRainDropArea::ReadBin(cBinaryStream &s) {
    const bool ok = cObject::ReadBin(s);
    layer = kLayer;
    return ok;
}

bool cRainDropArea::ReadIni(sFilePath file, const char *section) {
    const bool ok = cObject::ReadIni(file, section);
    layer = kLayer;
    return ok;
}

void cRainDropArea::OnLoaded() {
    cObject::OnLoaded();
    SetHidden(true);
}

// Each call takes an emitter, so it needs a StopDrops before the next one; otherwise the earlier
// emitter would stay active with no pointer to it. The position is read once, so drops do not
// follow an area that moves later.
void cRainDropArea::StartDrops() {
    SetHidden(false);
    m_emitter = m_pool->TakeEmitter();
    const sPoint at = GetPositionInt();
    // The bounds are half sizes: an area at (500, 300) with bounds 100 and 50 gets the corner
    // (400, 250) and sides of 200 and 100. The minimum life equals the splash look's period of
    // 2500, so a splash can play all its frames before it dies.
    m_emitter->Start(2500, GetRainDropStyle(), 0.0f,
                     sFxShape::Parallelogram(sPointF{float(at.x - boundXS), float(at.y - boundYS)},
                                             sPointF{float(2 * boundXS), 0.0f},
                                             sPointF{0.0f, float(2 * boundYS)}),
                     sFxShape::Point(sPointF{0.0f, 0.0f}));
}

void cRainDropArea::SetRainRate(float rainRate) {
    if (m_emitter != nullptr) {
        // Gives 2 percent of the rain rate for each 10000 units of area. Rate 150 with bounds 100
        // and 50 gives 3 * 20000 / 10000 = 6, which is 0.15 splashes per tick.
        m_emitter->SetRate(rainRate * 0.02f * float(4 * boundXS * boundYS) / 10000.0f);
    }
}

void cRainDropArea::StopDrops() {
    if (m_emitter != nullptr) {
        m_emitter->Release();
        m_emitter = nullptr;
    }
    m_pool->Clear();
    SetHidden(true);
}

void cRainDropArea::Animate(int ms) {
    cObject::Animate(ms);
    m_pool->Update();
}

void cRainDropArea::Draw(const sObjectDrawContext *) {
    // Needs no hidden test, as StopDrops has emptied the pool.
    m_pool->Draw(sPoint{0, 0});
}

// ---------------------------------------------------------------------------
// Snow
// ---------------------------------------------------------------------------

cSnow::cSnow() {
    // Starting hidden makes Tick begin with the dry pause and lets StopSnow return early when no
    // snow has fallen yet.
    SetFlag(Map::kObjHidden, true);
}

cSnow::~cSnow() {
    // The level is going: the flakes go with it, without an event or a new
    // pause.
    StopSnow(true, false, false);
}

void cSnow::OnLoaded() {
    cObject::OnLoaded();
    NextPeriod(kTestSnowMs);
}

void cSnow::StartPeriod(int d) {
    BeginPeriod(d);
    stopped = 0;
    if (FxManager::cSimpleEffect *snow = SharedSnow()) {
        snow->Start(0.0f, -1000.0f);
    }
    sEventData e(45);
    // Event 45 carries the length of the snow period in value0.
    e.value0 = d;
    PostEvent(e);
}

void cSnow::StopSnow(bool kill, bool post, bool restart) {
    // Set before the hidden test, so a kill also ends the drawing of flakes left over from a
    // period that ended normally. Without kill it stays 0, and Draw goes on showing them.
    stopped = kill ? 1 : 0;
    if (IsHidden()) {
        return;
    }
    if (FxManager::cSimpleEffect *snow = SharedSnow()) {
        snow->Stop(kill);
    }
    if (post) {
        PostPlain(46);
    }
    // Must come before NextPeriod, which may show the object again for a test snow.
    SetHidden(true);
    if (restart) {
        NextPeriod(kTestSnowMs);
    }
}

void cSnow::Animate(int ms) {
    if (FxManager::cSimpleEffect *snow = SharedSnow()) {
        // Runs while hidden too, so remaining flakes keep moving after the period. The effect gets
        // 2.0 for every 1000 ms.
        snow->Update(float(ms) / 500.0f);
    }
}

void cSnow::Draw(const sObjectDrawContext *) {
    if (stopped != 0) {
        return;
    }
    if (FxManager::cSimpleEffect *snow = SharedSnow()) {
        snow->Draw();
    }
    DrawDarkness();
}

void cSnow::SetMapActive(bool active) {
    if (!active) {
        // Unlike rain, snow does not resume on return: it is killed, its end is posted if it was
        // falling, and the cycle begins anew.
        StopSnow(true, true);
    }
}

// ---------------------------------------------------------------------------
// Rainbow
// ---------------------------------------------------------------------------

cRainbow::cRainbow() {
    SetFlag(Map::kObjClickable, false);
    layer = 80;
    timer.flags = sTimer::kStopped;
}

void cRainbow::OnLoaded() {
    cObject::OnLoaded();
    layer = 80;
    SetHidden(true);
}

void cRainbow::OnEvent(const sEventData *event) {
    // Event 44 is the end of rain, posted by cRain::EndPeriod.
    if (event != nullptr && event->id == 44) {
        SetHidden(false);
    }
}

// Showing restarts the 15 s and the alpha curve even when the rainbow is already visible, so a
// rain that ends meanwhile prolongs it. Hiding leaves the timer alone, as Animate advances it only
// while shown.
void cRainbow::SetHidden(bool hidden) {
    cObject::SetHidden(hidden);
    if (!hidden) {
        timer.period = kShowMs;
        timer.Start(0);
        alphaCurve = sCurve3{{0.0f, 0.5f, 1.0f}, {0.0f, 255.0f, 0.0f}};
    }
}

void cRainbow::Animate(int ms) {
    cObject::Animate(ms);
    if (!IsHidden() && timer.Update(ms)) {
        SetHidden(true);
    }
}

int cRainbow::CurrentAlpha() const {
    // The curve is 0 at both ends and 255 in the middle, so the rainbow is strongest after 7500
    // ms.
    return mathRoundToInt(mathEvalCurve3(alphaCurve, timer.GetFraction()));
}

void cRainbow::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // Adds the context's offset to the object's position, unlike the rain, which draws its pool
    // with a zero offset.
    const sPoint at{mathRoundToInt(x) + ctx->offsetX, mathRoundToInt(y) + ctx->offsetY};
    players[0].DrawScaledAlpha(at, CurrentAlpha(), objectScale, objectScale);
}

} // namespace Fx
