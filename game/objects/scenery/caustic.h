#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/map_object.h"

class CBaseSprite;

namespace Fx {

// Moving light over water: the object's own picture (the water surface
// shape) drawn additively with the shared texture "data/fx/caustic.png",
// which scrolls in one direction and swells and shrinks on two sine waves.
// The level background finds these objects by name for its water shimmer.
class cCaustic : public Map::cObject {
public:
    static constexpr const char *kCausticSprite = "data/fx/caustic.png";
    static constexpr int kDefaultPeriod = 10000;

    cCaustic() = default;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    // The shared caustic texture the map loads with the level data; null
    // while it is not loaded.
    static CBaseSprite *SharedTexture();

    // The scroll offsets and swell scales the next draw uses.
    float OffsetU() const { return uScroll.current; }
    float OffsetV() const { return vScroll.current; }
    float ScaleU() const { return 1.0f + xSwell.GetValue(); }
    float ScaleV() const { return 1.0f + ySwell.GetValue(); }

    float causticDir = 0.0f;
    int32_t elapsed = 0;
    int32_t causticPeriod = kDefaultPeriod;
    sInterpolator uScroll;
    sInterpolator vScroll;
    sSineOsc xSwell;
    sSineOsc ySwell;
    int32_t xScalePeriod = 0;
    int32_t yScalePeriod = 0;
    float xScaleAmplitude = 0.0f;
    float yScaleAmplitude = 0.0f;
    int32_t alpha = 255;

private:
    // Sets the scrolls and swells from the fields just read.
    void SetUp();
};

} // namespace Fx
