#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/anim_ref.h"
#include "game/level/subject_object.h"
#include "game/objects/ways/ways_common.h"

namespace Map {

// A closed door or gate that blocks the path grid until workers open it
// (operation type 7). Drawn from lists of its own: closed idles, opened idles
// and one opening animation. A door of the counter kinds opens by itself once
// enough eggs are counted (kind 1, event 85) or deliveries made (kind 2,
// event 86).
class cDoor : public cSubjectObject {
public:
    enum : int { kClosed = 0, kOpening = 1, kOpened = 2 };
    enum : int { kModeWorkers = 0, kModeEggs = 1, kModeDeliveries = 2 };

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    bool ReadAnimsBin(cBinaryStream &stream) override;
    bool ReadAnimsIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void WriteAnimsBin(cBinaryStream &stream) const override;
    void WriteAnimsIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnCommand(int, uint32_t, int) override { return false; }
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool OnMouseEnter(sPoint point) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override;
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    void OnAnimationEnd();

    int state = kClosed;
    gArray<sAnimRef> closedIdle;
    gArray<sAnimRef> openedIdle;
    sAnimRef openRef;
    ways::sOwnAnim current;
    float randomAnimFactor = 0.0f;
    int openingMode = kModeWorkers;
    int32_t targetEggCounter = 0;
    int32_t targetCounter = 0;
    int32_t selfCounter = 0;
    gFixedStr<100> target;
    int32_t targetHash = 0;
    int32_t eggCount = 0;
    int32_t eventCount = 0;
    gFixedStr<100> openSound;

private:
    void PickIdle(const gArray<sAnimRef> &list);
    void BeginOpening();
    void BecomeOpened();
};

} // namespace Map
