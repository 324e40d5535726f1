#pragma once

#include "game/core/timers.h"
#include "game/level/object_sounds.h"
#include "game/level/person.h"
#include "game/level/subject_object.h"

namespace Map {

// A patch of swamp that slows the workers wading through it and is drawn over
// them, until workers lay a walkway of planks across it, plank by plank along
// the line from support point 0 to the direction point. Each plank is moved
// and turned a little by a private sequence that restarts from the swamp's
// seed on every draw, so the walkway looks the same on every frame.
class cSwamp : public cSubjectObject, public IPersonSwamp {
public:
    static constexpr int kFadeMs = 300;
    static constexpr int kPlankGap = 20;
    static constexpr int kAlphaSteps = 7;
    static constexpr int kAlphaStep = 36;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    const char *GetStateHint() override { return nullptr; }
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    // --- what the workers ask of a swamp ---
    float GetSlowDown() const override { return slowDown; }
    int StartFade(bool in) override;
    void DrawOverPerson(const sObjectDrawContext *ctx, sPoint point) override;

    // The planks of the walkway: enough to span twice the larger half size of
    // the bound, one plank width less 20 pixels apart (at least one).
    int PlankCount() const;
    int PlankSpacing() const;
    // Centre and angle (radians) of plank i as drawn with a zero offset.
    void PlankPlace(int i, sPointF *centre, float *turn) const;

    float slowDown = 0.0f;
    sInterpolator fade;
    sPoint dir = {0, 0};
    sTimer plankTimer;
    sTimer alphaTimer;
    int alphaStep = kAlphaStep;
    int newestAlpha = 0;
    int planksShown = 0;
    int planksTotal = 0;
    int32_t rndSeed = 0;
    int32_t rndDelta = 0;
    int32_t rndAngle = 0;
    sObjectSoundScript buildSounds;
    bool building = false;
};

} // namespace Map
