#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/subject_object.h"

namespace Map {

// The three captives share their start: the operation's type, the work
// action and the offer of that type's cost.
class cCaptive : public cSubjectObject {
public:
    explicit cCaptive(int freeingType) : m_type(freeingType) {}

    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    int OnStartOperation(bool byPlayer) override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    // The work action of the freeing.
    virtual int FreeingAction() { return personVisibleState; }

protected:
    // The freed worker's joy ended (event 98): the captive's place on the
    // path grid is freed and the worker walks to the barn.
    void SendFreedHome(int workerId);

private:
    int m_type;
};

// A worker frozen in ice. Workers warm it: a camp fire of "data/bonus/
// bonuses.ini" [Fire] is lit beside it and when that fire goes out the
// worker thaws (event 101), rejoices and walks to the barn.
class cFrozenPerson : public cCaptive {
public:
    static constexpr int kWarmType = 6; // "Person_Warm_Time"

    cFrozenPerson() : cCaptive(kWarmType) {}

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    const char *GetStateHint() override { return "#OBJECT_HINT_FROZEN"; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;

    void Thaw();

    int32_t firePeriod = 0;
    bool isAddWorkerToBarn = false;
    int32_t newWorkerId = -1;
    int32_t fireId = -1;
};

// A worker turned into a rabbit. Workers uncharm it: two effects play, the
// worker appears (event 103), rejoices and walks to the barn, and the rabbit
// is removed.
class cWorkerBewitchedToRabbit : public cCaptive {
public:
    enum : int32_t { kRabbit = 0, kUncharming = 1, kEffects = 2, kFreed = 3, kDone = 4 };
    enum : int { kAnimRabbit = 0, kAnimUncharm = 1, kAnimLeft = 2 };
    static constexpr int kUncharmType = 1; // "Person_Get_Resource_Time"

    cWorkerBewitchedToRabbit() : cCaptive(kUncharmType) {}

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    bool OnOperationComplete() override;

    void FreeWorker();

    int32_t state = kRabbit;
    sTimer timerA;
    sTimer soundDelay;
    int32_t newWorkerId = -1;
    bool isAddWorkerToBarn = false;
};

// A person spun into a cocoon. Workers open it: the person comes out (event
// 102), rejoices and walks to the barn; the empty cocoon stays.
class cCocoon : public cCaptive {
public:
    enum : int { kAnimStill = 0, kAnimWriggle = 1, kAnimOpen = 2 };
    static constexpr int kOpenType = 6; // "Person_Warm_Time"

    cCocoon() : cCaptive(kOpenType) {}

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    bool OnOperationComplete() override;
    int FreeingAction() override;

    bool isAddToBarn = false;
    int32_t workerId = -1;
    int32_t sex = 0;
    sTimer wriggleTimer;
};

} // namespace Map
