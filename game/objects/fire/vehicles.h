#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/path/path_walker.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"

namespace Map {

// The vehicle the production plant builds: hidden until every worker has
// boarded (event 95), then it shows itself and departs in a straight line
// for ever. It turns the plant's last stage (event 30) into event 55.
class cShip : public cObject {
public:
    enum eState : int32_t { kWaiting = 0, kAppearing = 1, kBoarding = 2, kDeparting = 3 };
    static constexpr float kDefaultSpeed = 2.5f;

    cShip();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void UpdateLevelOver(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;

    void Appear();
    void Depart();

    int32_t state = kWaiting;
    sTimer animTimer;
    int32_t targetX = 0;
    int32_t targetY = 0;
    float speed = 0.0f;
    sPointF direction = {0.0f, 0.0f};
};

// What the cargo ship and the cargo balloon share: three loads called by
// the signal fire (event 36), each an operation of type 1 with its own cost
// and time.
class cCargoTransport : public cSubjectObject {
public:
    static constexpr int kLoads = 3;
    static constexpr int kLoadType = 1; // "Person_Get_Resource_Time"

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool NeedsWorkersFromHome() override { return true; }
    bool IsOperationAllowed() override { return true; }
    const char *GetStateHint() override { return nullptr; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    int OnStartOperation(bool byPlayer) override;

    // Comes for the next load (nothing when its landing place is missing).
    virtual void Arrive() = 0;

    int32_t state = 0;
    sStageCosts loadCosts;
    int32_t loadsDone = 0;
    int32_t waitPeriod = 0;
    sTimer waitTimer;

protected:
    void PostLoaded(int eventId, bool withName);
    void StartWait();
};

// Sails in from the right edge to the object named "CargoShipMoorage".
class cCargoShip : public cCargoTransport {
public:
    enum eState : int32_t {
        kWaiting = 0,
        kSailingIn = 1,
        kArriving = 2,
        kMoored = 3,
        kLeaving = 4,
        kSailingOut = 5
    };
    static constexpr float kSpeed = 0.08f; // pixels per ms
    static constexpr int kSeaX = 1174;

    cCargoShip();

    bool Tick(int ms) override;
    bool ShowsGainInInfo() override;
    void ShowClickInfo(bool show) override;
    void OnMouseLeave() override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;
    void Arrive() override;

    sTimer animTimer;
    sPathWalker walker;
    sPoint seaPoint = {0, 0};

private:
    void Sail(sPoint from, sPoint to);
    void StartAnimTimer(int slot);
};

// Flies in from the right and lands on "BaloonLanding1" to "BaloonLanding3",
// one for each load.
class cCargoBaloon : public cCargoTransport {
public:
    enum eState : int32_t {
        kWaiting = 0,
        kFlyingIn = 1,
        kLanding = 2,
        kRising = 4,
        kFlyingOut = 5
    };
    static constexpr int kDescent = 125;
    static constexpr int kScreenRight = 1024;
    static constexpr int kTickMs = 25;
    static constexpr float kSwayAmplitude = 3.0f;

    cCargoBaloon();

    void UpdateLevelOver(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool ShowsGainInInfo() override { return false; }
    bool OnOperationComplete() override;
    void Arrive() override;

    sPointF velocity = {0.0f, 0.0f};
    float speed = 1.0f;
    sTimer moveTimer;
    sInterpolator sway;
    float swayAmplitude = 0.0f;
    int32_t landingId = -1;

private:
    int HalfWidth() const;
    void Move(sPointF v, int ms);
};

} // namespace Map
