#pragma once

#include <cstdint>

#include "engine/util/math.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"

namespace FxManager {
class cSimpleEffect;
}

namespace Fx {

// One of four named screen effects (a waterfall, a second waterfall, a
// volcano's smoke, a cave) shown at the object's position.
class cParticleFx : public Map::cObject {
public:
    static constexpr int kTypeCount = 4;

    cParticleFx() = default;
    ~cParticleFx() override;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void SetPositionInt(sPoint point) override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    // Copies the prototype of fxtype (once) and starts it at the position.
    void PrepareEffect() override;

    const FxManager::cSimpleEffect *Effect() const { return effect; }

    int32_t fxtype = 0;

private:
    FxManager::cSimpleEffect *effect = nullptr;
};

// A flock of up to ten birds that now and then cross the screen on gentle
// sine waves. Every value is drawn from the visual stream.
class cBirds : public Map::cObject {
public:
    static constexpr int kMaxBirds = 10;
    // Where a bird enters and where it has left the screen.
    static constexpr float kRightEdge = 1124.0f;
    static constexpr float kLeftEdge = -100.0f;

    struct sBird {
        sAnimInstance anim;
        float x = 0.0f;
        float baseY = 0.0f;
        float velocity = 0.0f; // pixels per ms; negative flies left
        sSineOsc wobble;
        float animFactor = 1.0f;
        float scale = 1.0f;
        uint8_t flying = 0;
        sTimer idle;
    };

    cBirds() = default;
    ~cBirds() override;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    int32_t timeOutMin = 0;
    int32_t timeOutMax = 0;
    float velMin = 0.0f;
    float velMax = 0.0f;
    int32_t sinPeriodMin = 0;
    int32_t sinPeriodMax = 0;
    float sinAmplMin = 0.0f;
    float sinAmplMax = 0.0f;
    float animFactorMin = 0.0f;
    float animFactorMax = 0.0f;
    int32_t startTimeOutMin = 0;
    int32_t startTimeOutMax = 0;
    int32_t amount = 0;
    int32_t firstBirdProbability = 50;
    float scaleMin = 1.0f;
    float scaleMax = 1.0f;
    sBird birds[kMaxBirds];

private:
    void StartIdleTimers();
    void Launch(sBird &bird);
};

// A swarm of up to twenty points buzzing inside the object's bound box; the
// mouse passing over them pushes them about. Random values from the visual
// stream.
class cFlies : public Map::cObject {
public:
    static constexpr int kMaxFlies = 20;
    static constexpr float kPushDecay = 0.7f;

    cFlies();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    bool OnClick(bool byPlayer) override;
    void SetBoundSize(sPoint size) override;
    void OnMouseMove(sPoint point) override;

    int32_t amount = 0;
    sColor color = sColor(0u);
    float strength = 0.0f;
    sPointZ attraction;
    int32_t elapsed = 0;
    sPointF offsets[kMaxFlies] = {};

private:
    void Scatter();
    void Clamp(sPointF &offset) const;
};

} // namespace Fx
