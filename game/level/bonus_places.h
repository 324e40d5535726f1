#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/resources.h"

namespace Map {

// An invisible spot that keeps a bonus available: a period after the start
// it puts one, and a period after each removal of it the next one.
class cBonusPlace : public cObject {
public:
    cBonusPlace();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnEvent(const sEventData *event) override;
    bool Tick(int ms) override;
    void DrawDebug(const sObjectDrawContext *ctx) override;

    sTimer spawnTimer;
    sResourceAmount resource;
    gFixedStr<100> scoreBonus;
    int32_t bonusId = -1;
    bool isOnce = false;
};

// Puts the resource bonus of the kind's section of "data/bonus/bonuses.ini"
// at the place; its id, or 0.
int32_t SpawnPlaceResourceBonus(cBonusPlace *place, int kind, int amount);

} // namespace Map
