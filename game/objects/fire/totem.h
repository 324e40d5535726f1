#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/subject_object.h"

namespace FxManager {
class cTotemFire;
}

namespace Map {

// A broken totem pole that workers repair (or that repairs itself once the
// wells bound to it have reported). Repaired, it fades in, lights the
// darkness and its fog area, burns with its own "totemFire" and joins the
// totem walking fire.
class cTotem : public cSubjectObject {
public:
    enum eState : int32_t { kBroken = 0, kRepairing = 1, kRepaired = 2 };
    static constexpr int kFadeMs = 1500;
    static constexpr float kFadeStep = 0.17f;
    static constexpr int kFireOffsetX = 11;
    static constexpr int kFullFire = 5;

    cTotem();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    void UpdateLevelOver(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void GetSpriteSize(sObjectSpriteSize &out) const override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool IsOperationAllowed() override { return wellsReported == wells; }
    const char *GetStateHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;
    void OnOperationNotAllowed() override;

    // --- added ---
    virtual int GetFireLevel() const;
    virtual void SetFireLevel(int level);

    void RepairTotem();
    FxManager::cTotemFire *FireEffect() const;

    int32_t state = kBroken;
    sInterpolator fade;
    bool fogOpened = false;
    bool isRoad = false;
    int32_t wells = 0;
    int32_t wellsReported = 0;

private:
    void DrawPlayer(int slot, const sObjectDrawContext *ctx, int alpha);
};

// Installs the directory through which the totem walking fire reaches the
// totems of the running level.
void InstallTotemDirectory();

} // namespace Map
