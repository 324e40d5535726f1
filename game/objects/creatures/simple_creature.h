#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"

namespace Map {

// An ambient animal of the map: idle and action spells of random lengths, a
// sound when an action begins (under one cool-down shared by every simple
// creature), and a lock that stops its actions for good when a named object
// of the level is taken away. Also the animated figure held by the obstacle
// creatures and shamans.
class cSimpleCreature : public cObject {
public:
    static constexpr int kSoundCooldownMs = 15000;

    cSimpleCreature();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;

    // Begins an action spell at once (nothing while locked).
    void StartActionNow();
    // The fields of a creature held by another object, and their mirror.
    void ReadEmbeddedBin(cBinaryStream &stream);
    void WriteEmbeddedBin(cBinaryStream &stream) const;
    // Only the creature's own keys (the object keys belong to the holder).
    void WriteCreatureIni(sFilePath file, const char *section) const;
    bool IsInAction() const { return inAction; }
    bool IsLocked() const { return locked; }

    // The cool-down shared by every simple creature: restarted when it has
    // run out, then advanced (the level calls it once per step, after the
    // map objects' update).
    static void TickSoundCooldown(int ms);
    static bool SoundCooldownFinished();
    // Back to the state of program start (finished, period 0); checks only.
    static void ResetSoundCooldown();

    int32_t idlePeriodMin = 0;
    int32_t idlePeriodMax = 0;
    int32_t actionPeriodMin = 0;
    int32_t actionPeriodMax = 0;
    bool locked = false;
    int32_t lockHash = 0;
    gFixedStr<100> lockActionFromTake;
    float scale = 1.0f;
    bool inAction = false;
    sTimer spellTimer;
    gFixedStr<100> sound;

protected:
    void StartIdleTimer();
    void ReadSpellPeriodsBin(cBinaryStream &stream);
    void WriteSpellPeriodsBin(cBinaryStream &stream) const;
};

// A simple creature that, 5 to 6.5 s after the level starts, plays one
// action and then slides along a path of quadratic Bezier segments, turned
// along the path, and vanishes at its end.
class cSlidingPenguin : public cSimpleCreature {
public:
    static constexpr int kSlideAnimation = 3;
    static constexpr int kMaxPathPoints = 127;
    static constexpr float kStepT = 0.06f;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    void StartSlide();
    // The point of the current segment at t (the path's default point past
    // its end).
    sPointF SegmentPoint(float t) const;
    // The angle the sliding penguin is drawn at, in radians.
    float SlideAngle() const;

    bool sliding = false;
    bool slideRequested = false;
    bool isAnim = false;
    sTimer slideTimer;
    gSmallArray<sPoint, 10> path;
    int32_t segment = 0;
    float t = 0.0f;
};

} // namespace Map
