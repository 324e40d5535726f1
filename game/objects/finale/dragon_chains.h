#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/subject_object.h"
#include "game/objects/finale/finale_common.h"

// A dragon held by up to four chains, and the old man who hands out the
// bombs that blow them up. Chains, grandpa and dragon find each other by the
// chains' object names.

namespace Map {

constexpr int kDragonChains = 4;

// One chain: not clickable; a worker who brings it a bomb places it, the fuse
// burns 2000 ms and the chain blows up (event 131).
class cDragonChain : public cSubjectObject {
public:
    enum : int32_t { kIntact = 0, kBombPlaced = 1, kBlown = 2 };
    static constexpr int kFuseMs = 2000;
    static constexpr int kShakeMs = 500;

    cDragonChain();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnReachable() override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    void Explode();

    sTimer fuseTimer;
    int32_t state = kIntact;
    tFinaleText explosionSound;
    tFinaleText bombPlacedSound;
};

// The clickable old man: hands a bomb to a worker (operation type 1) and sends
// the worker with it to the next chain the barn reaches, four times at most.
class cBomberGrandpa : public cSubjectObject {
public:
    static constexpr int kBombs = 4;
    static constexpr int kReturnDelayMs = 3000;

    cBomberGrandpa();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool IsOperationAllowed() override { return AnyChainReachable(); }
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    bool AnyChainReachable() const;
    // The barn reached the chain of the name hash: its slot may get a bomb.
    void SetChainReachable(int32_t chainHash);

    bool chainReachable[kDragonChains] = {};
    int32_t chainHash[kDragonChains] = {};
    tFinaleText chainName[kDragonChains];
    int32_t bombsHandedOut = 0;
    bool carrying = false;
    int32_t targetChainId = -1;
};

// The dragon: not clickable; counts the explosions, shakes its chains when it
// roars, breaks free after the fourth and flies off the top of the screen
// (event 129).
class cChinaDragon : public cSubjectObject {
public:
    static constexpr float kStartSpeed = 0.05f;
    static constexpr float kSpeedGain = 0.0002f;
    static constexpr float kGoneY = -70.0f;

    cChinaDragon();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    const char *GetHint() override { return ""; }

    // The chain of slot i (null when unresolved or gone).
    cDragonChain *Chain(int i) const;

    int32_t chainHash[kDragonChains] = {};
    tFinaleText chainName[kDragonChains];
    int32_t chainId[kDragonChains] = {-1, -1, -1, -1};
    bool resolved = false;
    float speed = kStartSpeed;
    int32_t explosions = 0;
    tFinaleText soundFree;
};

} // namespace Map
