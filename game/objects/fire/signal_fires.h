#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"

namespace Map {

// A signal pyre for the cargo transports: built in four paid steps, the
// fourth lights it (event 36) for good.
class cFireForShip : public cSubjectObject {
public:
    static constexpr int kSteps = 4;
    static constexpr int kCostPairs = 5;
    static constexpr int kFlamePlayer = 5;

    cFireForShip();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool NeedsWorkersFromHome() override { return step < kSteps; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    const char *GetHint() override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    void SetStep(int i);
    bool IsLit() const { return lit; }

    int32_t step = 0;
    bool lit = false;
    sResourceAmount costs[kCostPairs];
};

// A fire lit in one step that opens its fog area for a while (event 35),
// then dies down and closes it again; it can be lit again. A permanent one
// burns from its first tick for ever.
class cFireForDark : public cSubjectObject {
public:
    enum eState : int32_t { kOut = 0, kFlaring = 1, kBurning = 2, kDying = 3 };
    static constexpr int kStepMs = 500;
    static constexpr int kFogMs = 1000;

    cFireForDark();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    bool Tick(int ms) override;
    void GetProgress(bool *shown, float *progress, bool *flag) override;
    void ShowClickInfo(bool show) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    sTimer burnTimer;
    sTimer stepTimer;
    int32_t state = kOut;
    int32_t frame = 0;
    int32_t period = 0;
    bool isPermanent = false;
    bool permanentStarted = false;

private:
    void RestartStep(int periodMs);
    void GoOut();
};

} // namespace Map
