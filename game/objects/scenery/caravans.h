#pragma once

#include <cstdint>

#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/subject_object.h"

namespace Map {

// One straight leg of a caravan's way: how far it has gone, how long it is
// and its unit direction.
struct sCaravanLeg {
    float travelled = 0.0f;
    float length = 0.0f;
    sPointF direction = {0.0f, 0.0f};

    void Start(sPointF from, sPointF to);
    // Moves position on by ms at speed; true once the leg is covered.
    bool Advance(int ms, float speed, sPointF &position);
};

// The event a caravan posts when its route is done (word 14 = 1), counted by
// "customTask" level tasks.
constexpr int kCaravanDoneEvent = 129;

// A caravan on a route of four way points in two legs: the first leg starts
// when the chosen event comes from the first sender, and after hiding for a
// while at way point 0 it reappears at way point 1, walks to way point 2 and
// waits there for the event from the second sender before its last leg.
class cCaravan : public cSubjectObject {
public:
    enum eState : int32_t {
        kWaiting = 0,
        kToPoint0 = 1,
        kHidden = 2,
        kToPoint2 = 3,
        kAtPoint2 = 4,
        kToPoint3 = 5,
        kFinished = 6,
    };
    static constexpr int kWayPoints = 4;

    cCaravan();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    const char *GetHint() override { return ""; }

    int32_t startEvent = 0;
    int32_t senderHash1 = 0;
    gFixedStr<100> eventSenderName1;
    int32_t senderHash2 = 0;
    gFixedStr<100> eventSenderName2;
    float speed = 0.0f;
    sTimer hideTimer;
    sPointZ wayPoints[kWayPoints];
    sCaravanLeg leg;
    int32_t state = kWaiting;
    bool secondSender = false;

private:
    void StartLeg(int nextState, sPointF to, int animation);
};

// A line of three carriers that each step one support point forward whenever
// the chosen event comes from any of three senders.
class cCaravan2 : public cSubjectObject {
public:
    static constexpr int kCarriers = 3;
    static constexpr int kSenders = 3;

    struct sCarrier {
        int32_t moving = 0;
        sPointF position = {0.0f, 0.0f};
        sCaravanLeg leg;
        int32_t pointIndex = 0;
    };

    cCaravan2();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    const char *GetHint() override { return ""; }

    int32_t startEvent = 0;
    int32_t senderHashes[kSenders] = {0, 0, 0};
    gFixedStr<100> eventSenderNames[kSenders];
    float speed = 0.0f;
    sCarrier carriers[kCarriers];

private:
    sPointF SupportWorld(int index) const;
};

} // namespace Map
