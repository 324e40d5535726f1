#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/subject_object.h"

namespace Map {

// The eagle's nest: counts the eggs that workers carry back to it (event
// 85 for each) and with the fourth shows its joy for good. Not clickable.
class cEagleNest : public cSubjectObject {
public:
    enum : int { kAnimBase = 0, kAnimIdle = 1, kAnimScene = 2, kAnimJoy = 3, kAnimEggs = 4 };
    static constexpr int kFullNest = 4;

    void OnEvent(const sEventData *event) override;
    void OnReachable() override;
    void Animate(int ms) override;
    bool Tick(int) override { return false; }
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnClick(bool byPlayer) override { return cObject::OnClick(byPlayer); }

    void AddEgg();

    int32_t eggs = 0;
    sTimer idleTimer;
};

// An egg fallen out of the nest. Once the barn reaches the nest a worker
// picks it up and carries it there ("moveWithEgg"); until then a click is
// refused and the hint arrow points at what blocks the way to the nest.
class cEagleEgg : public cSubjectObject {
public:
    static constexpr int kPickType = 1; // "Person_Get_Resource_Time"

    cEagleEgg();

    int GetOperationState() override;
    void OnLoaded() override;
    const char *GetHint() override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    void PointToNest();

    uint8_t nestReachable = 0;
    int32_t nestId = -1;
};

} // namespace Map
