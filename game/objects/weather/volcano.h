#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/bonuses.h"
#include "game/level/subject_object.h"

namespace Map {

// The looks both volcanoes share: idle variants 0 and 1 drawn at support
// point 1, the throw (animation 2) at the position; a finished animation
// goes back to a random idle variant.
class cVolcanoLook : public cSubjectObject {
public:
    void Animate(int ms) override;
    void DrawDebug(const sObjectDrawContext *ctx) override { cObject::DrawDebug(ctx); }

    static constexpr int kThrowAnim = 2;

    gFixedStr<100> explosionSound;

protected:
    // Animation 2 with the explosion sound; the timer gets a quarter of the
    // animation's length and restarts.
    void BeginThrow(sTimer &timer);
    // The current animation; the throw at the given scale.
    void DrawLook(const sObjectDrawContext *ctx, float throwScale);
};

// Erupts at random periods and throws a lava bomb at a building the thunder
// controller chooses.
class cVolcano : public cVolcanoLook {
public:
    enum : int32_t { kWaiting = 0, kErupting = 1, kStopped = 2, kGone = 3 };

    cVolcano();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;

    static constexpr int kRetryMs = 2000;

    int32_t state = kWaiting;
    sTimer eruptionTimer;
    sTimer attackTimer;
    sTimer timeoutTimer;
    sTimer spareTimer; // drawn at load to keep the logged sequence; unread
    int32_t attackTimeout = 0;
    int32_t attackPeriodMin = 0;
    int32_t attackPeriodMax = 0;

private:
    void NewAttackPeriod();
};

// A second volcano that throws at a bonus place on request.
class cVolcanoBonus : public cVolcanoLook {
public:
    cVolcanoBonus();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    void Launch(sPoint target, int targetId);

    int32_t state = 0; // 0 idle, 1 throwing
    sTimer throwTimer;
    sPoint target = {0, 0};
    int32_t targetId = -1;
    float scaleAttackAnim = 1.0f;
};

// A hidden bonus that asks the volcano bonus for a throw after showTime ms
// and becomes a collectable bonus where the throw lands.
class cVolcanoBonusPlace : public cBonus {
public:
    enum : int32_t { kHiddenPlace = 0, kRequested = 1, kShown = 2 };

    cVolcanoBonusPlace();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;

    int32_t placeState = kHiddenPlace;
    sTimer showTimer;
    int32_t showTime = 0;

private:
    void StartShowTimer();
};

} // namespace Map
