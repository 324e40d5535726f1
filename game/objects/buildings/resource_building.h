/*
 * Models a building that makes a resource as a small state machine: productionState tells whether
 * it is producing, waiting for a supply or expecting one already ordered, and separate timers
 * serve production and supply. Tick, Animate and UpdateLevelOver receive elapsed milliseconds,
 * while the hooks for damage, fire, upgrading and construction bring in changes from outside.
 * State is loaded and saved in both a binary and an INI form. The wait animation keeps its own
 * script and counters beside the production state.
 */
#pragma once

#include <cstdint>

#include "game/core/anim_script.h"
#include "game/core/timers.h"
#include "game/level/resources.h"
#include "game/objects/buildings/building.h"

namespace Map {

constexpr int kOpTypeSupply = 1;

// The production states of a resource building.
enum : int32_t { kProducing = 0, kWaitingForSupply = 1, kSupplyOrdered = 2 };

// A building that produces a resource bonus on its period and, when its
// supply operation has a cost, waits for a supply carried in by a worker.
class cResourceBuilding : public cBuilding {
public:
    cResourceBuilding();
    ~cResourceBuilding() override;

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnReachable() override;
    int GetOperationState() override;
    void UpdateLevelOver(int ms) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void CancelOperation() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool OnMouseEnter(sPoint point) override;
    void OnMouseLeave() override;
    bool NeedsWorkersFromHome() override;
    bool ShowsGainInInfo() override;
    void GetProgress(bool *shown, float *progress, bool *flag) override;
    void ShowClickInfo(bool show) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;
    void LoadAnimScripts(bool reload) override;
    bool CanUpgrade(bool withPayment) override;
    int GetResourceAmount(int level) override;
    // Returns the field as it stands, so the answer is kResourceNone until a resource has been
    // set.
    int GetResourceKind() override { return resource; }
    bool IsIdle() override;
    void StopWork() override;
    void OnBroken(bool loading) override;
    void OnRepaired() override;
    void OnAnimalArrived() override;
    void StartFire(bool loading) override;
    void StopFire() override;
    void OnWarmDone() override;
    void SuspendWork() override;
    void OnUpgradeStarted() override;
    void OnUpgraded(bool loading) override;
    void OnUpgradeDone() override;
    void OnBuilt(bool loading) override;
    void OnBuildDone(bool loading) override;

    void RestartProduction(bool resumeOnly);
    void SpawnResource();
    void StartWaitAnimation();
    // The periods and level amounts of a building option (building places).
    void ApplyPlaceOption(int period1, int period2, const sLevelAmounts &amounts);
    sPoint GetResourcePoint() const;

    bool reached = false;
    int32_t resource = kResourceNone;
    int32_t currentAmount = 0;
    sLevelAmounts levelAmounts;
    // Both timers are created with a zero period and the stopped flag, so a period has to be set
    // and the timer restarted before it measures anything.
    sTimer productionTimer = {0, 0, sTimer::kStopped};
    sTimer supplyTimer = {0, 0, sTimer::kStopped};
    int32_t resourceDeltaX = 0;
    int32_t resourceDeltaY = 0;
    // Ids start at -1 here, which stands for no bonus spawned yet.
    int32_t spawnedBonusId = -1;
    // Holds one of the production states above. It is a plain int32_t, so the compiler does not
    // reject a value outside them.
    int32_t productionState = kProducing;
    bool waitFirst = true;
    int32_t waitRepeat = 0;
    int32_t waitTarget = 0;
    cAnimScript waitScript;

private:
    void ResumeRule();
    void PauseWorkScript();
    void SetTimersFromPeriods(int period1, int period2);
};

} // namespace Map
