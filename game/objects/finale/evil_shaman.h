#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/subject_object.h"
#include "game/objects/finale/finale_common.h"

namespace FxManager {
class cTaskEffect;
}

// The evil shaman, who strikes buildings with lightning, the four rods that
// guard him, and the crystal slots whose sparks break the rods.

namespace Map {

// The boss: from time to time strikes a building with lightning (the thunder
// controller's strike); workers who come within his radius fall ill. Each
// destroyed rod (event 88) counts down his four rods (event 89 each time);
// without rods he is disabled, and event 90 plays his defeat.
class cEvilShaman : public cSubjectObject {
public:
    enum : int32_t { kWaiting = 0, kAttacking = 1, kRodsGone = 2, kDefeated = 3 };
    static constexpr int kRods = 4;
    static constexpr int kRetryMs = 2000;

    cEvilShaman();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    void DrawDebug(const sObjectDrawContext *ctx) override;
    bool GetOperationOffer(sResourceAmounts *, sResourceAmounts *) override { return true; }
    int OnStartOperation(bool byPlayer) override;

    void StartAttack();
    void ActivateRods(bool withEffect);
    void CheckWorkersNear();
    void OnRodDestroyed(int rodX, int rodY);
    void Defeat();

    int32_t state = kWaiting;
    sTimer attackTimer;
    int32_t radius = 100;
    sTimer attackPeriodTimer;
    sTimer attackDelayTimer;
    int32_t attackTimeout = 0;
    int32_t attackPeriodMin = 0;
    int32_t attackPeriodMax = 0;
    int32_t rodsLeft = kRods;
    sIdleVariant idle;
};

// A rod beside the evil shaman: flares with him when he attacks; event 87
// with its name hash destroys it, and it leaves with event 88.
class cEvilRod : public cObject {
public:
    enum : int32_t { kIdle = 0, kFlaring = 1, kDestroyed = 2 };

    cEvilRod() = default;
    ~cEvilRod() override;
    cEvilRod(const cEvilRod &) = delete;
    cEvilRod &operator=(const cEvilRod &) = delete;

    void OnEvent(const sEventData *event) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;

    void Activate(bool withEffect);
    void Destroy();

    int32_t state = kIdle;
    sTimer actionTimer;
    sIdleVariant idle;
    bool effectOnEnd = false;
    cPlaceEffect *effect = nullptr;
};

// A slot that workers fill with crystals (operation type 1). Filled, it
// lights up, sends sparks to the rod it names and 3000 ms after they land
// posts event 87 with that rod's name hash.
class cCrystalSlot : public cSubjectObject {
public:
    enum : int32_t { kWaiting = 0, kActivating = 1, kSparksFlying = 2, kHit = 3 };
    static constexpr int kHitDelayMs = 3000;

    cCrystalSlot() = default;
    ~cCrystalSlot() override;
    cCrystalSlot(const cCrystalSlot &) = delete;
    cCrystalSlot &operator=(const cCrystalSlot &) = delete;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool NeedsWorkersFromHome() override { return true; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    int32_t state = kWaiting;
    sTimer activationTimer;
    sIdleVariant idle;
    sTimer hitTimer;
    tFinaleText rod;
    FxManager::cTaskEffect *sparks = nullptr;
};

} // namespace Map
