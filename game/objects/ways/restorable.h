#pragma once

#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/level/object_sounds.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"

namespace Map {

// A ruin (a windmill, a dam, a crane and the like) that workers rebuild in up
// to four paid stages. Each finished stage shows the next animation and posts
// event 72; the last one restores the object, may reveal an artefact
// (event 67) and starts a windmill's blades.
class cRestoratableObject : public cSubjectObject {
public:
    cRestoratableObject();

    void OnEvent(const sEventData *event) override { cSubjectObject::OnEvent(event); }
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool IsHoveredOrHighlighted() const override;
    bool NeedsWorkersFromHome() override { return true; }
    bool ShowsGainInInfo() override { return true; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return "#OBJECT_HINT_BROKEN"; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    virtual void OnRestored();
    virtual void SetupStage(int index);
    virtual bool IsQuietStage() const { return isWindMill && IsLastStage(); }

    // The stage being worked is the last one.
    bool IsLastStage() const { return stage + 1 == stageMax; }
    int BladesPlayer() const { return stageMax + 1; }

    bool isWindMill = false;
    bool isHighlightAble = true;
    int stage = 0;
    int stageMax = 0;
    sStageCosts stages;
    gFixedStr<100> artefact;
    sPoint artefactPoint = {0, 0};
    gFixedStr<100> soundKey;
    sObjectSoundScript stageSounds;

protected:
    // The finished stage: the next picture, the next stage's cost or the
    // restoration. True when it was the last stage.
    bool AdvanceStage();
    void PostStageEvent(int eventId, bool last) const;
    // Where a click sends the workers and what they do there.
    virtual void SetOrderActions();
    void DrawStage(const sObjectDrawContext *ctx, bool blades, bool effect);
};

// The restorable crane: a last stage for two idle workers who work without a
// work action while the crane shows its animation 5 and the companion
// objects "PandaSmall", "PandaBig" and "PandaTree" are hidden; its
// restoration posts event 129 (the level's custom task) instead of 72.
class cRestoratableCrane : public cRestoratableObject {
public:
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Draw(const sObjectDrawContext *ctx) override;
    bool NeedsWorkersFromHome() override { return !IsLastStage(); }
    const char *GetStateHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    void SetupStage(int index) override;
    bool IsQuietStage() const override { return IsLastStage(); }

    gFixedStr<100> workSound;
    gFixedStr<100> doneSound;

protected:
    void SetOrderActions() override;
};

} // namespace Map
