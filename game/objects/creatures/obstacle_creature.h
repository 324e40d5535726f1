#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/bonuses.h"
#include "game/objects/creatures/simple_creature.h"

namespace Map {

// An animal or enemy standing in the workers' way: a bonus whose collect
// operation drives it off. Its picture is a held simple creature that idles
// and acts until then; driven off it plays its final animation (with
// showFinalAnim) or vanishes at once.
class cObstacleCreature : public cBonus {
public:
    static constexpr int kFinalAnimation = 3;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void SetHighlight(bool on) override;
    bool Disappear() override;

    bool IsPlayingFinal() const;

    bool showFinalAnim = false;
    cSimpleCreature figure;

protected:
    // The held figure's spells and the bonus tick.
    bool TickObstacle(int ms);
    // The figure at this object's place, drawn, then the sign.
    void DrawObstacle(const sObjectDrawContext *ctx);
};

// A swarm of up to 30 wasps buzzing inside the object's bound; driven off,
// the wasps fly apart and fade out in 500 ms.
class cWaspFlock : public cBonus {
public:
    static constexpr int kMaxWasps = 30;
    static constexpr int kLeaveMs = 500;
    static constexpr float kLeaveSpeed = 2.0f;

    cWaspFlock();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool Disappear() override;

    int ShownWasps() const { return amount < 0 ? 0 : (amount > kMaxWasps ? kMaxWasps : amount); }
    bool IsLeaving() const { return !fade.timer.IsStopped(); }

    int32_t amount = 0;
    sPointF offsets[kMaxWasps] = {};
    sPointF velocities[kMaxWasps] = {};
    sInterpolator fade;
};

} // namespace Map
