#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/object_sounds.h"
#include "game/level/worker_operations.h"

namespace Map {

// An effect that a subject object starts at a place near itself (the map
// object kinds make them).
class cPlaceEffect {
public:
    virtual ~cPlaceEffect() = default;
    virtual void Start(sPointF point) = 0;
    virtual void Update(float seconds) = 0;
    virtual void Draw(const sObjectDrawContext *ctx) = 0;
};

// What a click on a subject object does (OnStartOperation).
enum : int { kStartAccept = 0, kStartRefuse = 1, kStartIgnore = 2 };

constexpr const char *kSubjectSoundsIni = "data/obstacles/sounds.ini";

// The base of every map object that workers act on.
class cSubjectObject : public cObject, public Game::IPersonOperationSubject {
public:
    cSubjectObject();
    ~cSubjectObject() override;

    // --- overrides of cObject ---
    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    int GetOperationState() override;
    const char16_t *GetDisplayName() override { return displayName.c_str(); }
    const char *GetNameKey() override { return nameKey.c_str(); }
    int GetCursor() override { return disabled ? 0 : cursor; }
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    bool OnClick(bool byPlayer) override;
    void RequestWorkers() override;
    void CancelOperation() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool OnMouseEnter(sPoint point) override;
    void OnMouseLeave() override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;

    // --- operations added here ---
    virtual bool NeedsWorkersFromHome() { return false; }
    virtual bool ShowsGainInInfo();
    virtual bool IsExchange() { return false; }
    virtual void GetProgress(bool *shown, float *progress, bool *flag);
    virtual const char *GetHintChildName() { return "hint"; }
    virtual void ShowClickInfo(bool show);
    virtual bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost);
    virtual bool IsOperationAllowed() { return true; }
    virtual bool CannotDoOperation();
    virtual const char *GetStateHint() { return nullptr; }
    virtual const char *GetHint();
    virtual void PlaceEffect(int index);
    virtual bool OnWorkerArrived(int workerId);
    virtual bool OnOperationComplete();
    virtual int OnStartOperation(bool byPlayer);
    virtual void RefuseFeedback();
    virtual bool StartOperation(int operationType);
    virtual void OnOperationNotAllowed() {}

    // --- other operations ---
    void OnOperationStep(int step, int workerId) override;
    bool HasEnoughWorkers(bool all) const;
    bool CanPayOperation(int operationType) const;
    bool FillOperationCost(int operationType, sResourceAmounts &out, bool full) const;
    void RefuseOperation();
    void OnWorkerLost(int workerId);
    void SetDisabled(bool on);
    bool IsDisabled() const { return disabled; }
    void RestartSign(bool yes);
    void DrawSign(sPoint point);
    void DrawSignAt(const sObjectDrawContext *ctx);
    // Whether the workers' home reaches this object.
    bool IsReachableFromHome() const;

    // --- fields ---
    sPersonOperation operation;
    sOperationParams params;
    int32_t personVisibleState = 8;
    gFixedWStr<101> displayName;
    gFixedStr<100> nameKey;
    int32_t workersNeeded = 1;
    bool needsIdleWorkers = false;
    bool clickInfoShown = false;
    bool disabled = false;
    bool hideHintWhileWorking = true;
    bool hideHintOnLeave = true;
    bool autoHideClickInfo = false;
    sAnimInstance yesSign;
    sAnimInstance noSign;
    sTimer noSignHold;
    int32_t showingYes = 0;
    int32_t clickCounter = 0;
    sTimer clickInfoTimer;
    sObjectSoundScript soundScript;
    int32_t refusalCount = 0;
    sTimer refusalWindow;
    cPlaceEffect *placeEffect0 = nullptr;
    float effectOffsetX = 0.0f;
    float effectOffsetY = 0.0f;
    cPlaceEffect *placeEffect1 = nullptr;
    float effect1OffsetX = 0.0f;
    float effect1OffsetY = 0.0f;
    uint8_t cursor = 0;

private:
    void ReadSubjectName(const char *key);
    void SetHintChildHidden(bool hidden);
    void StopSigns();
    bool m_childrenHidden = false;
};

// A fresh event record with words 8 and 9 the object's position (integers).
sEventData EventAtObject(const cObject &object, int eventId);

// The offer of a paid operation: no gain, the type's cost (only the missing
// amounts while the click info is shown); true when the store covers it.
bool OfferOperationCost(cSubjectObject &object, int operationType, sResourceAmounts *cost);

// The common start of a paid operation: refused while the record is busy,
// ignored when the click is not the player's, refused when the store cannot
// pay; otherwise the worker actions are set and the operation is ordered.
int StartPaidOperation(cSubjectObject &object, bool byPlayer, int operationType, int walkTo,
                       int work, int walkAway);

} // namespace Map
