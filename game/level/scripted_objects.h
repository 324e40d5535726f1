#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/subject_object.h"

namespace Map {

// A small scene of the level designers: waits for its start event (a number
// of times, optionally from one named sender), then plays its animation
// slots in turn with timed sounds, and may post an event of its own.
class cAnimObject : public cSubjectObject {
public:
    cAnimObject();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnEvent(const sEventData *event) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    const char *GetHint() override { return ""; }

    int32_t startEvent = 0;
    int32_t senderHash = 0;
    gFixedStr<100> eventSenderName;
    int32_t finishEvent = 0;
    int32_t eventCounter = 1;
    sTimer startTimer;
    sTimer finishTimer;
    bool isGenCustomEvent = false;
    gFixedStr<100> startSound;
    gFixedStr<100> sound0;
    gFixedStr<100> sound1;
    sTimer soundTimer0;
    sTimer soundTimer1;
    bool isInvisible = false;
    bool isInvisibleAfter = false;
    bool isHideRestorableObject = false;
    bool isEnableActionAnim = false;
    int32_t sceneState = 0;
    bool started = false;

private:
    void BeginScene();
    void EndAnimations();
    void FinishScene();
};

// A plain object that fades in once its start event has come often enough
// and its delay has run out.
class cAlphaObject : public cObject {
public:
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnEvent(const sEventData *event) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;

    float alpha = 0.0f;
    int32_t showTime = 1;
    int32_t elapsed = 0;
    int32_t startEvent = 0;
    int32_t eventCounter = 1;
    sTimer startTimer;
    int32_t fadeState = 0;
    gFixedStr<100> startSound;
};

} // namespace Map
