#pragma once

#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/level/object_sounds.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"

namespace Map {

// A boulder on a path, removed in two paid operations of two idle workers:
// they dig it out, then work a lever and it rolls away, leaving the lever
// and the rolled boulder ("BoulderLever", "BoulderOff" of the bonuses file).
class cBoulder : public cSubjectObject {
public:
    enum : int { kStageDig = 0, kStageLever = 1, kStageRolling = 2, kStageRemoved = 3 };
    static constexpr int kWorkEffectPlayer = 10;
    static constexpr int kRollAnim = 5;

    cBoulder();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SetFlipX(bool flip) override { cObject::SetFlipX(flip); }
    void DrawDebug(const sObjectDrawContext *ctx) override;

    bool NeedsWorkersFromHome() override { return stage == kStageDig; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    int stage = kStageDig;
    sStageCosts stages;
    sPoint leverPoint = {0, 0};
    sPoint boulderPoint = {0, 0};
    gFixedStr<100> soundScriptFile;
    sObjectSoundScript digSounds;

private:
    bool Digging() const;
    void Remove();
};

} // namespace Map
