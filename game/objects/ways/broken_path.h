#pragma once

#include "game/core/timers.h"
#include "game/level/object_sounds.h"
#include "game/level/subject_object.h"

namespace Map {

// A piece of road or a bridge, drawn at any angle, broken until workers
// repair it: while it is an obstacle it blocks the path grid; the repair
// cross-fades the broken picture into the mended one in seven steps, posts
// event 16 and frees the path. A patch with a height lifts (or lowers) the
// walkers crossing it along a parabola.
class cBrokenPathPatch : public cSubjectObject {
public:
    static constexpr int kFadeSteps = 7;
    static constexpr int kFadeStep = 36;

    cBrokenPathPatch();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    float GetHeightAt(sPoint point) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool OnMouseEnter(sPoint point) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override;
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    int OnStartOperation(bool byPlayer) override;

    virtual bool IsBroken() const { return isBroken; }

    // The repair's steps: the mended picture, the path and fog opened, the
    // fade stopped, removed unless it stays drawn, no longer clickable. With
    // announce, event 16 tells that the way is clear (a repair by workers);
    // another object mending the patch passes false.
    void ApplyRepair(bool announce);

    bool isBroken = false;
    bool isHidden = false;
    bool canBeBroken = false;
    bool isDrawAfterRepair = false;
    float imageAngle = 0.0f;
    int heightMax = 0;
    bool isConvex = true;
    sTimer fadeTimer;
    int fadeStep = kFadeStep;
    int alpha = 255;
    bool isFlipY = false;
    sObjectSoundScript repairSounds;

private:
    void ApplyFlipY();
    void DrawTurned(const sObjectDrawContext *ctx);
};

} // namespace Map
