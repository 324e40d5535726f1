#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/level_parts.h"
#include "game/level/map_object.h"
#include "game/level/subject_object.h"

// The two actors of the last level's end scene, which the all-tasks-completed
// controller starts through the level hooks: the good shaman, who appears and
// casts the spell that defeats the evil shaman (event 90), and the princess,
// whose cage fades away before she joins the workers as a woman.

namespace Map {

class cGoodShaman : public cObject {
public:
    enum : int32_t { kHiddenWaiting = 0, kAppearing = 1, kCasting = 2, kDone = 3 };
    static constexpr int kAppearMs = 2000;

    cGoodShaman() = default;
    ~cGoodShaman() override;
    cGoodShaman(const cGoodShaman &) = delete;
    cGoodShaman &operator=(const cGoodShaman &) = delete;

    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    void StartTeleport();

    int32_t state = kHiddenWaiting;
    sTimer sceneTimer;
    sInterpolator fade;
    cPlaceEffect *effect = nullptr;
};

class cPrincessInCage : public cObject {
public:
    enum : int32_t { kCaged = 0, kOpening = 1, kFreed = 2 };
    static constexpr int kCageFadeMs = 1000;
    static constexpr int kCheerMs = 1000;

    cPrincessInCage() = default;

    void OnEvent(const sEventData *event) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void SubscribeEvents(cEventDispatcher *hub) override;

    void StartFinish();

    int32_t state = kCaged;
    sTimer finishTimer;
    sInterpolator cageFade{255.0f};
    int32_t princessId = -1;
};

// The end-scene hooks of the level: the princess's finish and the good
// shaman's teleport, each found by its object name.
void FillFinaleHooks(Game::sLevelHooks &hooks);
void StartPrincessFinish();
void StartGoodShamanTeleport();

} // namespace Map
