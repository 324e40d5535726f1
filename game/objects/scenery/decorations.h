#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/map_object.h"

namespace FxManager {
class cSimpleEffect;
}

namespace Map {

// A tree whose top sways sideways on a sine wave while its foot stays put.
class cTree : public cObject {
public:
    cTree();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    // How far the top edge is pushed sideways now, in pixels.
    float SwayOffset() const { return sway.GetValue() * scale; }

    float phase = 0.0f;
    sSineOsc sway;
    float scale = 1.0f;
    float ampl = 0.0f;
    int32_t period = 0;

private:
    void SetSway();
};

// A flower that opens once after a random wait from the logic stream and
// then shows its "FlowerOpened" effect, staying on its last frame.
class cFlower : public cObject {
public:
    cFlower() = default;
    ~cFlower() override;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    const FxManager::cSimpleEffect *Effect() const { return effect; }

    int32_t periodMin = 0;
    int32_t periodMax = 0;
    sTimer openTimer;
    bool opened = false;

private:
    FxManager::cSimpleEffect *effect = nullptr;
};

// Shimmering water: its pictures fade in and out in turn, one per period.
class cWater : public cObject {
public:
    cWater();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    int Alpha() const { return mathRoundToInt(pulse.GetValue()); }

    sPulseTimer pulse;
    int32_t period = 0;

private:
    void StartPulse();
};

// A wave picture turned by an angle and stretched on both axes.
class cWave : public cObject {
public:
    cWave();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Draw(const sObjectDrawContext *ctx) override;

    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float angle = 0.0f;
};

// A plain picture turned by the object's angle (degrees) and scaled by its
// scale; it links no parent.
class cSimpleObject : public cObject {
public:
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override {}
};

// A layer of twenty clouds drifting across the screen; each new cloud takes
// four draws of the logic stream.
class cClouds : public cObject {
public:
    static constexpr int kClouds = 20;
    static constexpr float kScreenWidth = 1024.0f;
    static constexpr float kScreenHeight = 768.0f;

    struct sCloud {
        float x = 0.0f;
        float y = 0.0f;
        float scale = 1.0f;
        float velocity = 1.0f; // pixels per 25 ms step
    };

    cClouds() = default;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    // A new cloud waiting one screen width off the side it enters from.
    void Respawn(sCloud &cloud);

    float scaleMin = 1.0f;
    float scaleMax = 3.0f;
    float velMin = 1.0f;
    float velMax = 2.0f;
    sCloud clouds[kClouds];

private:
    // Half the width of the cloud picture, whole pixels.
    int HalfWidth() const;
};

} // namespace Map
