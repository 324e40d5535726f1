#pragma once

// The objects of the global map (the map shown between levels), driven by
// the global map screen: one totem per level with its progress state, one
// gate per episode and a swinging telescope.

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"

namespace Map {

// Stands for one level. The screen sets its state from the player's progress
// and its current flag, which adds a glow under and over the totem.
class cTotemForWorldMap : public cObject {
public:
    enum : int32_t {
        kHidden = 0,
        kAppearing = 1,
        kCurrent = 2,
        kPassed = 3,
        kPassedGold = 4,
    };
    // Animation players beyond the state ones (a state's number is its player).
    static constexpr int kGlowUnder = 5;
    static constexpr int kGlowOver = 6;
    static constexpr int kAppearMs = 500;
    static constexpr int kHoverScaleMs = 250;

    cTotemForWorldMap();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void GetSpriteSize(sObjectSpriteSize &out) const override;
    bool OnMouseEnter(sPoint point) override;
    void OnMouseLeave() override;

    void SetState(int32_t value);

    int32_t state = kHidden;
    int32_t current = 0;
    // The level the totem stands for (the base object's level hides objects).
    int32_t level = 0;
    sInterpolator drawScale;
    sTimer appearTimer;

private:
    void RestartDrawScale();
    void DrawRotatedPlayer(const sAnimInstance &player, const sObjectDrawContext &ctx,
                           sPoint offset) const;
};

// The gate of one episode: open or closed, with a hover animation on entry
// and every 5..10 s while the mouse stays, and its sound 1500 ms after entry.
class cGlobalMapGate : public cObject {
public:
    static constexpr int kOpen = 0;
    static constexpr int kHoverOverClosed = 1;
    static constexpr int kClosedGate = 2;
    static constexpr int kRepeatMinMs = 5000;
    static constexpr int kRepeatMaxMs = 10000;
    static constexpr int kSoundDelayMs = 1500;
    static constexpr int kSoundSize = 100;

    cGlobalMapGate();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnClick(bool byPlayer) override;
    bool OnMouseEnter(sPoint point) override;
    void OnMouseLeave() override;

    int32_t episode = 0;
    int32_t closed = 1;
    sTimer repeatTimer;
    gFixedStr<kSoundSize> sound;
    sTimer soundTimer;

private:
    void RestartRepeat();
};

// Swings out, waits 5000 ms on its last frame, swings back, waits, and so on.
class cGlobalMapTelescope : public cObject {
public:
    static constexpr int kPauseMs = 5000;

    void Animate(int ms) override;

    sTimer pauseTimer;
};

// Binds the three classes to their names of the factory's type table.
void RegisterWorldMapClasses();

} // namespace Map
