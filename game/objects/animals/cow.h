#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/path/path_walker.h"
#include "game/level/subject_object.h"

namespace Map {

// A lost cow grazing on the map. Once the barn reaches its cow house and the
// house has been repaired, a worker fetches it and leads it home, both
// walking at the same pace; at the house the cow enters (event 57 to the
// house) and leaves the map (event 58).
class cCow : public cSubjectObject {
public:
    enum : int32_t { kGrazing = 0, kLed = 1, kArrived = 2 };
    enum : int { kAnimGraze = 0, kAnimGesture = 1, kAnimWalk = 2 };
    static constexpr int kFetchType = 1; // "Person_Get_Resource_Time"
    static constexpr float kLeadSpeed = 0.09f;
    static constexpr int kStartDelayMs = 1000;

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    bool OnClick(bool byPlayer) override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool GetOperationOffer(sResourceAmounts *, sResourceAmounts *) override { return true; }
    bool IsOperationAllowed() override { return HouseReady(); }
    const char *GetStateHint() override { return nullptr; }
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    bool HouseReady() const { return houseReachable != 0 && houseWorking != 0; }
    void LeadToHouse();
    void ArriveAtHouse();

    int32_t state = kGrazing;
    sDirectedPathWalker walker;
    sTimer grazeTimer;
    sTimer startDelay;
    gFixedStr<100> cowHouse;
    int32_t cowHouseHash = 0;
    int32_t cowHouseId = -1;
    int32_t leaderId = -1;
    uint8_t houseReachable = 0;
    uint8_t houseWorking = 0;
};

} // namespace Map
