#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"

namespace Map {

// A trader who exchanges goods: workers leave the barn with what operation
// type 1 costs, talk to him and carry the gain back to the barn. Between
// trades he plays idle animations at random intervals.
class cMoneyChanger : public cSubjectObject {
public:
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    bool NeedsWorkersFromHome() override { return true; }
    bool IsExchange() override { return true; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    static constexpr int kSoundTradeMs = 3000;

    sTimer idleTimer;
    sResourceAmount gain;
    bool isPlayAnimOnAction = false;
    bool isOnlyOneExchange = false;
    int32_t quest = 0;
    bool actionPlaying = false;
    gFixedStr<100> actionSound;
};

} // namespace Map
