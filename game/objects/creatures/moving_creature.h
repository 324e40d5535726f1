#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/subject_object.h"

namespace Map {

// A small animal living in a rectangle of the map: it idles, acts or walks
// to a random point of its area, each for a random time.
class cMovingCreature : public cObject {
public:
    enum : int32_t {
        kIdle = 0,
        kAction = 1,
        kWalkUp = 2,
        kWalkUpSide = 3,
        kWalkSide = 4,
        kWalkDownSide = 5,
        kWalkDown = 6,
        kIdleOnWater = 7,
        kCaught = 9,
    };
    static constexpr float kDefaultSpeed = 30.0f;

    cMovingCreature();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void SetPositionInt(sPoint point) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;

    virtual void ReadCreatureBin(cBinaryStream &stream);
    virtual void ReadCreatureIni(sFilePath file, const char *section);
    virtual void WriteCreatureBin(cBinaryStream &stream) const;
    virtual void WriteCreatureIni(sFilePath file, const char *section) const;
    virtual int GetWalkAnimation(sPointF target);
    virtual sPointF GetRandomAreaPoint();
    virtual void SetPoseAnimation(int index);

    void Stop();
    void ReleaseInArea(const cObject &area);
    void PlayCaught();

    int32_t arealXS = 0;
    int32_t arealYS = 0;
    int32_t idlePeriodMin = 0;
    int32_t idlePeriodMax = 0;
    int32_t actionPeriodMin = 0;
    int32_t actionPeriodMax = 0;
    float scale = 0.0f;
    int32_t activityFactor = 0;
    sTimer activityTimer;
    int32_t activity = 0;
    sPointF velocity = {0.0f, 0.0f};
    sPointF centre = {0.0f, 0.0f};
    float speed = 0.0f;
    bool clamp = true;
    sInterpolator fade;
    int32_t basePose = 0;
    bool randomStart = false;

private:
    void StartWalk();
};

// A creature to catch and bring to the pen: the worker catches it (event
// 127), carries it to the barn, and it is released in the first
// "simple"/"pen" object, where it goes on wandering (event 128).
class cCreatureToCatch : public cSubjectObject {
public:
    cCreatureToCatch();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void SetPositionInt(sPoint point) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    void DeliverToPen();

    cMovingCreature creature;
    int32_t carrierId = -1;
    bool deliveryPending = false;
};

} // namespace Map
