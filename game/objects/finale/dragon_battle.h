#pragma once

#include <cstdint>

#include "game/level/subject_object.h"
#include "game/objects/finale/finale_common.h"

namespace Map {

// A dragon that three workers fight together (operation type 2: its cost
// must be owned but is not spent). The battle animation plays from the third
// worker's arrival; then the workers cheer, a withered tree beside the dragon
// cross-fades into a reborn one (event 84), and when the cheering is over the
// workers go home and the object posts event 129 and becomes inert.
class cDragonBattle : public cSubjectObject {
public:
    enum : int32_t { kIdle = 0, kBattle = 1, kCheering = 2, kDone = 3 };
    static constexpr int kFighters = 3;
    static constexpr int kOperationType = 2;
    static constexpr int kOperationLeadMs = 1300;

    cDragonBattle();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool OnWorkerArrived(int workerId) override;
    int OnStartOperation(bool byPlayer) override;
    bool StartOperation(int operationType) override;

    void EndBattle();

    int32_t state = kIdle;
    int32_t grassX = 0;
    int32_t grassY = 0;
    int32_t treeX = 0;
    int32_t treeY = 0;
    int32_t leafX = 0;
    int32_t leafY = 0;
    bool crossFading = false;
    int32_t alphaShowTime = 1500;
    int32_t crossFadeElapsed = 0;
    float crossFade = 0.0f;
    int32_t timeHappy = 3000;
    int32_t cheerCountdown = 0;
    tFinaleText battleSound;
    tFinaleText treeRebornSound;
};

} // namespace Map
