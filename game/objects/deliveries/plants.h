#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/anim_ref.h"
#include "game/core/timers.h"
#include "game/level/object_sounds.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"
#include "game/objects/deliveries/deliveries_common.h"

namespace Map {

constexpr const char *kGameSoundsIni = "data/snd/gameSounds.ini";

// A plant that workers first plant and then water (two operations of type
// 2); then its stem scales up from its base line while its crown rises and
// swells along a curve. Event 83 when it starts growing.
class cGrowingPlant : public cSubjectObject {
public:
    enum : int32_t { kToPlant = 0, kToWater = 1, kGrowing = 2 };
    static constexpr int kWateringMs = 4500;
    static constexpr int kDefaultGrowMs = 800;

    cGrowingPlant();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void GetSpriteSize(sObjectSpriteSize &out) const override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    void Grow();

    int32_t stage = kToPlant;
    sStageCosts stages;
    int32_t growPeriod = 0;
    sInterpolator crownRise;
    sInterpolator stemScale;
    sTimer grownSoundDelay;
    sObjectSoundScript plantSounds;
    gFixedStr<100> soundKey;
    sCurve4 crownCurve = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    bool isFlip = false;

private:
    void LoadSounds();
};

// A patch of grass that fades in once every plant it names has grown
// (event 83 with their names); an empty list waits for any plant.
class cOasisGrass : public cObject {
public:
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool ReadAnimsBin(cBinaryStream &stream) override;
    bool ReadAnimsIni(sFilePath file, const char *section) override;
    void WriteAnimsBin(cBinaryStream &stream) const override;
    void WriteAnimsIni(sFilePath file, const char *section) const override;
    void OnEvent(const sEventData *event) override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    float reveal = 0.0f;
    int32_t showTime = 1;
    int32_t elapsed = 0;
    bool revealing = false;
    gArray<gFixedStr<100>> targetNames;
    gArray<int32_t> targetHashes;
    gArray<uint8_t> targetReached;
    gArray<sAnimRef> idleAnims;
    sExtraAnim extra;
    float randomAnimFactor = 0.0f;
    gFixedStr<100> actionSound;
};

} // namespace Map
