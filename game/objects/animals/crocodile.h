#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/path/path_walker.h"
#include "game/level/subject_object.h"
#include "game/level/worker_operations.h"

namespace Map {

// A crocodile lying in the way. Two idle workers at once drag it, four
// times, to four target points in turn, in short moves and pauses along a
// grid path; each drag is one paid operation and posts event 75. After the
// fourth drag it crawls off the right edge of the screen.
class cCrocodile : public cSubjectObject {
public:
    enum : int32_t {
        kLying = 0,
        kGrabbed = 1,
        kMoving = 2,
        kPausing = 3,
        kMovingAgain = 4,
        kPausingAgain = 5,
        kLastDrop = 6,
        kLeaving = 7,
    };
    enum : int {
        kAnimLying = 0,
        kAnimHeldByMan = 1,
        kAnimHeldByWoman = 2,
        kAnimMoveStart = 3,
        kAnimMove = 4,
        kAnimPause = 5,
        kAnimMove2 = 6,
        kAnimDropped = 7,
        kAnimLastDrop = 8,
        kAnimCrawl = 9,
    };
    static constexpr int kDragType = 1; // "Person_Get_Resource_Time"
    static constexpr int kDragTime = 10000000;
    static constexpr int kTargets = 4;
    static constexpr float kDragSpeed = 0.045f;
    static constexpr float kCrawlStep = 0.8f;
    static constexpr float kOffScreenX = 1124.0f;

    cCrocodile();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void SetPositionInt(sPoint point) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetStateHint() override { return nullptr; }
    bool OnWorkerArrived(int workerId) override;
    int OnStartOperation(bool byPlayer) override;

    void StartDrag();
    void MoveOn(bool newPath);
    void Arrive();
    // The current stage's cost, with the drag's endless time.
    void ApplyStage();
    sPoint CurrentTarget() const;
    // Starts an animation for one period of it.
    void PlayOnce(int animation);

    int32_t state = kLying;
    int32_t stage = 0;
    sStageCosts stageCosts;
    sPathWalker walker;
    sPoint targets[kTargets] = {};
    sPoint startPoint = {0, 0};
    sTimer timer;
};

} // namespace Map
