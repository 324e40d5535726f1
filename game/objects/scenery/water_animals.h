#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/path/path_walker.h"

namespace Map {

// A fish that waits hidden, then swims once from its start to its end point,
// fading in over the first half of the way and out over the second. Its
// waits come from the visual stream.
class cFish : public cObject {
public:
    cFish() = default;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;

    // Back at the start point, hidden, with a new random wait.
    void Wait();
    // The draw alpha for the walker's progress: 0 at both ends, 255 half-way.
    int FadeAlpha() const;

    int32_t timeoutMin = 0;
    int32_t timeoutMax = 0;
    uint8_t waiting = 1;
    sPathWalker walker;
    float vel = 1.0f;
    sTimer waitTimer;
    sPointZ start;
    sPointZ finish;
    int32_t isFlip = 0;

private:
    void SetWay();
};

// A crab scuttling left and right along a horizontal stretch with random
// pauses and distances from the visual stream.
class cCrab : public cObject {
public:
    static constexpr int kMinMove = 30;

    cCrab();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void SetPositionInt(sPoint point) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;

    float scale = 1.0f;
    float vel = 1.0f;
    uint8_t moving = 0;
    uint8_t leftward = 0;
    sTimer waitTimer;
    float progress = 0.0f;
    float step = 0.0f;
    int32_t startX = 0;
    int32_t startY = 0;
    int32_t len = 0;
    sPointZ endPoint;
    sPointZ moveFrom;
    sPointZ moveTo;

private:
    void StartRest();
    void StartMove();
};

} // namespace Map
