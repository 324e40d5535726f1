#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"

namespace Map {

// The kinds of camp fire.
enum eFireType : int32_t {
    kFireNormal = 0,    // fed again after every drop
    kFireTemporary = 1, // removed once it has gone out
    kFireEternal = 2,   // stays at full blaze once the workers lit it
    kFireBurning = 3,   // burning from the start, its timer stopped
};

// A camp fire or beacon that workers feed to full blaze. While it burns it
// opens its fog area; it burns down one stage at a time on its stage timers
// and closes the area again when it has gone out. Other objects kindle it
// directly (Kindle).
class cFire : public cSubjectObject {
public:
    static constexpr int kStages = 4;
    static constexpr int kDefaultPeriodMs = 10000;
    static constexpr int kQuickPeriodMs = 200;

    cFire();

    // --- queries for other objects ---
    // True while the fire burns (any stage above 0).
    bool IsBurning() const { return stage > 0; }
    int GetStage() const { return stage; }
    // Lights the fire at once at stage 3 as fire type t; it burns lastPeriodMs
    // at stage 3, then steps down (200 ms a stage for type 3).
    void Kindle(int fireTypeValue, int lastPeriodMs);

    // --- overrides ---
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnReachable() override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void GetSpriteSize(sObjectSpriteSize &out) const override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    // Below full blaze (stage stageMax - 1).
    bool IsOperationAllowed() override { return stage + 1 < stageMax; }
    const char *GetStateHint() override { return nullptr; }
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    void SetStage(int s, bool dying);
    // The animation slot that stage s shows (0..4).
    int StageAnimation(int s, bool dying) const;

    // --- fields ---
    int32_t fireType = kFireNormal;
    sResourceAmounts stageCosts[kStages];
    int32_t stage = 0;
    int32_t stageMax = 0;
    int32_t periods[kStages] = {};
    sTimer burnTimer;
    bool outReported = false;
    bool isRequest = false;
};

} // namespace Map
