#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/subject_object.h"

namespace Map {

// A big spider hanging in the way. It cannot be driven off directly: when
// the camp fire named in its data is lit it climbs its thread out of the top
// of the screen, posts event 64 and is removed once out of sight. While it
// rests it fidgets now and then.
class cSpider : public cSubjectObject {
public:
    enum : int32_t { kResting = 0, kLeaving = 1 };
    enum : int { kAnimRest = 0, kAnimFidget = 1, kAnimClimb = 2 };
    static constexpr int kLeaveMs = 4000;
    static constexpr float kClimbStep = 2.8f;
    static constexpr float kGoneY = -100.0f;
    static constexpr int kClimbLayer = 89;

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool GetOperationOffer(sResourceAmounts *, sResourceAmounts *) override { return true; }
    const char *GetStateHint() override { return nullptr; }

    void GoAway();
    void PostGone();

    int32_t state = kResting;
    sTimer idleTimer;
    sTimer leaveTimer;
    gFixedStr<100> fire;
    int32_t fireHash = 0;
    bool gonePosted = false;
};

} // namespace Map
