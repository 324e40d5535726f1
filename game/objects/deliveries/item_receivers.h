#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/anim_ref.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"
#include "game/objects/deliveries/deliveries_common.h"

namespace Map {

// Operation types of the delivery objects.
enum : int {
    kOpTypeCollect = 1,
    kOpTypeWork = 2,
    kOpTypeDeliver = 6,
    kOpTypeTouch = 7,
};

// A figure that wants a fixed sequence of goods brought to it, one kind and
// amount at a time; each delivery is one worker operation paid from the
// store. Event 86 after each delivery, event 129 after the last.
class cItemReceiver : public cSubjectObject {
public:
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    void OnLoaded() override;
    bool OnMouseEnter(sPoint point) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return "#OBJECT_HINT_RECEIVER"; }
    const char *GetHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;
    bool StartOperation(int operationType) override;
    // A delivery cancelled after its worker arrived (the worker lost) does
    // not count, and the receiver can be served again.
    void CancelOperation() override;

    void RefreshOffer();
    bool HasItemsLeft() const { return nextItem < itemKinds.Count(); }

    gArray<gFixedStr<100>> itemKinds; // "reveiveItem<i>", in delivery order
    gArray<int32_t> itemAmounts;      // "reveiveCost<i>", parallel to the kinds
    sResourceAmounts offer;           // the current item at its kind
    int32_t time = 0;
    int32_t nextItem = 0;
    bool arrived = false;
    gFixedStr<100> receiverSound;
};

// The receiver that also counts opened treasures (event 80) and, from the
// third one on, hands the current delivery to the store without workers.
class cCustomItemReceiver : public cItemReceiver {
public:
    void OnEvent(const sEventData *event) override;
    void SubscribeEvents(cEventDispatcher *hub) override;

    int32_t treasuresSeen = 0;
};

// An object a worker touches once: untouched, touching (one period of the
// touch animation), touched for good; event 59 and an optional flying
// picture.
class cTouchItem : public cSubjectObject {
public:
    enum : int32_t { kUntouched = 0, kTouching = 1, kTouched = 2 };

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool ReadAnimsBin(cBinaryStream &stream) override;
    bool ReadAnimsIni(sFilePath file, const char *section) override;
    void WriteAnimsBin(cBinaryStream &stream) const override;
    void WriteAnimsIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnCommand(int, uint32_t, int) override { return false; }
    bool OnMouseEnter(sPoint point) override;
    bool GetOperationOffer(sResourceAmounts *, sResourceAmounts *) override { return true; }
    const char *GetStateHint() override;
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override { return false; }
    int OnStartOperation(bool byPlayer) override;

    void SetTouchState(int state);
    void PlayRandomAnim(const gArray<sAnimRef> &list);
    void PlayAnimRef(const sAnimRef &ref);

    int32_t touchState = kUntouched;
    gArray<sAnimRef> untouchedAnims;
    gArray<sAnimRef> touchedAnims;
    sAnimRef touchAnim;
    sExtraAnim extra;
    gFixedStr<100> flyAnim;
    float randomAnimFactor = 0.0f;
};

} // namespace Map
