#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/anim_ref.h"
#include "game/core/timers.h"
#include "game/level/subject_object.h"
#include "game/objects/deliveries/deliveries_common.h"

namespace Map {

// A dry well that workers fill with what operation type 2 costs. Filled, its
// water fades in, it stops being an obstacle, opens its fog area and posts
// event 60 naming the object it belongs to.
class cAltarWell : public cSubjectObject {
public:
    static constexpr int kFadeMs = 1000;

    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    bool NeedsWorkersFromHome() override { return true; }
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    bool filled = false;
    sInterpolator fade;
};

// Scenery that waits for one delivery of one item receiver (event 86): it
// loops its Idle animation, plays Start once, then Finish for good.
class cListener : public cObject {
public:
    enum : int32_t { kIdle = 0, kStart = 1, kFinish = 2 };

    void OnEvent(const sEventData *event) override;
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
    void SubscribeEvents(cEventDispatcher *hub) override;

    void PlayByState();

    float randomAnimFactor = 0.0f;
    int32_t callCounter = 0;
    sExtraAnim extra;
    sAnimRef idleAnim;
    sAnimRef startAnim;
    sAnimRef finishAnim;
    gFixedStr<100> target;
    int32_t targetHash = 0;
    int32_t state = kIdle;
};

// A cave mouth, not clickable: workers inside its bound who walk in its
// direction fade out, the others fade in.
class cCave : public cObject {
public:
    cCave();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    bool Tick(int ms) override;
    void DrawDebug(const sObjectDrawContext *ctx) override;

    float dirX = 0.0f;
    float dirY = 0.0f;

private:
    void Normalise();
};

} // namespace Map
