#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"

namespace Map {

// A hungry yeti blocking the way. Workers bring it the food of the current
// stage three times; it eats each meal with a little food picture beside it
// and after the third falls asleep under a sleeping sign and posts the
// custom event 129. While hungry it grumbles now and then.
class cYety : public cSubjectObject {
public:
    enum : int32_t { kMeals = 3, kFallingAsleep = 4, kAsleep = 5 };
    enum : int {
        kAnimIdle = 0,
        kAnimGrumble = 1,
        kAnimGesture = 2,
        kAnimEat = 3,
        kAnimEatMeal = 4,
        kAnimFallAsleep = 5,
        kAnimAsleep = 6,
        kAnimIdleFed = 7,
        kAnimUnder = 8,
        kAnimMilk = 9,
        kAnimHoney = 10,
        kAnimMeat = 11,
        kAnimSleepSign = 12,
        kNoFood = 13,
    };
    static constexpr int kFeedType = 2; // "Person_Repair_Time"
    static constexpr int kFoodPictureMs = 1000;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool NeedsWorkersFromHome() override { return true; }
    bool ShowsGainInInfo() override { return true; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;
    virtual void FallAsleep();

    void SetFoodCost(int s);
    void PostAsleep();
    // The food picture of a meal's kind (milk, honey, meat), kNoFood else.
    static int FoodPictureOf(int kind);

    int32_t stage = 0;
    uint8_t justFed = 0;
    sTimer foodTimer;
    int32_t foodPicture = kNoFood;
    gFixedStr<100> soundAngry;
    gFixedStr<100> soundEat;
    gFixedStr<100> soundSleep;
    sResourceAmount food[kMeals];

private:
    void OnAnimationEnd();
    void NextIdle();
};

} // namespace Map
