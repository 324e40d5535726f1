/*
 * Drives two kinds of map object through small integer states that move on with events and ticks.
 * A record is read first, then OnLoaded joins the start event, OnEvent counts matching events
 * down, and Tick does the rest. In cAnimObject, sceneState runs from 0 (idle) through 1 (start
 * delay), 2 (playing slots) and 3 (finish delay) to 4 (done). In cAlphaObject, fadeState runs from
 * 0 (waiting) through 1 (delay) and 2 (fading) to 3 (fully shown). Both write timer periods, not
 * their running values, so a stored record holds the full delays.
 */
#include "game/level/scripted_objects.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/object_events.h"
#include "game/level/object_manager.h"
#include "game/level/record_io.h"

namespace Map {

namespace {

// Sets the length of a timer without starting it. A count-down timer keeps its remaining time in
// value, so that is loaded too; otherwise it would go on from the old remainder.
void SetPeriod(sTimer &timer, int period) {
    timer.period = period;
    if (timer.flags & sTimer::kCountDown) {
        timer.value = period;
    }
}

// An empty name means that no sound was set, so callers need no test of their own. The x position
// is rounded to a whole number for the sound call.
void PlayAt(const gFixedStr<100> &sound, float x) {
    if (!sound.Empty()) {
        PlayLevelSound(sound.c_str(), mathRoundToInt(x), 1.0f);
    }
}

// The parent named by parentTag, when it is not the object itself.
void LinkTaggedParent(cObject &object) {
    // A tag of 0 means no parent, and an object's own hash would make it its own parent. If no
    // registered object has the tag, parentId keeps its value; nothing here tries again later, so
    // the parent has to be registered before OnLoaded runs.
    if (object.parentTag == 0 || object.parentTag == object.nameHash) {
        return;
    }
    if (const cObjectManager *registry = GetObjectManager()) {
        if (const cObject *parent = registry->FindByNameHash(object.parentTag)) {
            object.parentId = parent->id;
        }
    }
}

// Joins the start event's list; ids outside the hub's range are refused.
void SubscribeStartEvent(cObject &object, int startEvent) {
    // Valid ids run from 0 to kEventIdCount - 1. A record without a start event reads as 0, which
    // passes this test and joins list 0. A refused object still loads, but it is not entered in
    // any list here.
    if (startEvent < 0 || startEvent >= kEventIdCount) {
        errLog("Map: object \"%s\" has the start event %d, which does not exist\n",
               object.name.c_str(), startEvent);
        return;
    }
    if (g_eventDispatcher != nullptr) {
        g_eventDispatcher->Subscribe(startEvent, &object);
    }
}

// The slot range is tested first, so callers may pass currentAnimation + 1 even when the current
// slot is the last one. A slot whose idHash is 0 counts as empty.
bool HasAnimation(cObject &object, int slot) {
    return slot >= 0 && slot < kObjectAnimSlots && object.GetAnimPlayer(slot).idHash != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// cAnimObject
// ---------------------------------------------------------------------------

cAnimObject::cAnimObject() {
    // The cSubjectObject constructor has just made the object clickable; scenes start out
    // unclickable, and the record can switch that back on.
    flags &= ~kObjClickable;
}

// The stream holds no keys, so these reads must keep the exact order and types of WriteBin, with
// the base record first. A field added to one has to be added at the same place in the other.
bool cAnimObject::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    startEvent = stream.ReadInt();
    eventCounter = stream.ReadInt();
    SetPeriod(startTimer, stream.ReadInt());
    SetPeriod(finishTimer, stream.ReadInt());
    isGenCustomEvent = stream.ReadInt() != 0;
    isInvisible = stream.ReadInt() != 0;
    isInvisibleAfter = stream.ReadInt() != 0;
    isHideRestorableObject = stream.ReadInt() != 0;
    SetFlag(kObjClickable, stream.ReadInt() != 0);
    eventSenderName.FromText(stream.ReadString());
    finishEvent = stream.ReadInt();
    isEnableActionAnim = stream.ReadInt() != 0;
    startSound.FromText(stream.ReadString());
    sound0.FromText(stream.ReadString());
    sound1.FromText(stream.ReadString());
    SetPeriod(soundTimer0, stream.ReadInt());
    SetPeriod(soundTimer1, stream.ReadInt());
    // Stream failure is tested once, after all fields have been assigned, so a false result can
    // leave the object partly overwritten.
    return !stream.HasFailed();
}

bool cAnimObject::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    startEvent = iniGetInt(file, section, "startEvent", 0);
    // A missing key gives 0, which acts like 1: the first matching event lowers it to -1 and
    // starts the scene.
    eventCounter = iniGetInt(file, section, "eventCounter", 0);
    SetPeriod(startTimer, iniGetInt(file, section, "startTimer", 0));
    SetPeriod(finishTimer, iniGetInt(file, section, "finishTimer", 0));
    isGenCustomEvent = iniGetInt(file, section, "isGenCustomEvent", 0) != 0;
    isInvisible = iniGetInt(file, section, "isInvisible", 0) != 0;
    isInvisibleAfter = iniGetInt(file, section, "isInvisibleAfter", 0) != 0;
    isHideRestorableObject = iniGetInt(file, section, "isHideRestorableObject", 0) != 0;
    SetFlag(kObjClickable, iniGetInt(file, section, "isClickable", 0) != 0);
    eventSenderName.FromText(iniGetString(file, section, "eventSenderName", ""));
    finishEvent = iniGetInt(file, section, "finishEvent", 0);
    isEnableActionAnim = iniGetInt(file, section, "isEnableActionAnim", 0) != 0;
    startSound.FromText(iniGetString(file, section, "startSound", ""));
    sound0.FromText(iniGetString(file, section, "sound_0", ""));
    sound1.FromText(iniGetString(file, section, "sound_1", ""));
    SetPeriod(soundTimer0, iniGetInt(file, section, "soundTimer_0", 0));
    SetPeriod(soundTimer1, iniGetInt(file, section, "soundTimer_1", 0));
    return true;
}

// OnEvent lowers eventCounter in place, so a record written after some events holds the count
// still to come, not the one first loaded.
void cAnimObject::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    stream.WriteInt(startEvent);
    stream.WriteInt(eventCounter);
    stream.WriteInt(startTimer.period);
    stream.WriteInt(finishTimer.period);
    stream.WriteInt(isGenCustomEvent ? 1 : 0);
    stream.WriteInt(isInvisible ? 1 : 0);
    stream.WriteInt(isInvisibleAfter ? 1 : 0);
    stream.WriteInt(isHideRestorableObject ? 1 : 0);
    stream.WriteInt((flags & kObjClickable) != 0 ? 1 : 0);
    stream.WriteString(eventSenderName.c_str());
    stream.WriteInt(finishEvent);
    stream.WriteInt(isEnableActionAnim ? 1 : 0);
    stream.WriteString(startSound.c_str());
    stream.WriteString(sound0.c_str());
    stream.WriteString(sound1.c_str());
    stream.WriteInt(soundTimer0.period);
    stream.WriteInt(soundTimer1.period);
}

void cAnimObject::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("startEvent", startEvent);
    w.Int("eventCounter", eventCounter);
    w.Int("startTimer", startTimer.period);
    w.Int("finishTimer", finishTimer.period);
    w.Int("isGenCustomEvent", isGenCustomEvent ? 1 : 0);
    w.Int("isInvisible", isInvisible ? 1 : 0);
    w.Int("isInvisibleAfter", isInvisibleAfter ? 1 : 0);
    w.Int("isHideRestorableObject", isHideRestorableObject ? 1 : 0);
    w.Int("isClickable", (flags & kObjClickable) != 0 ? 1 : 0);
    w.Text("eventSenderName", eventSenderName.c_str());
    w.Int("finishEvent", finishEvent);
    w.Int("isEnableActionAnim", isEnableActionAnim ? 1 : 0);
    w.Text("startSound", startSound.c_str());
    w.Text("sound_0", sound0.c_str());
    w.Text("sound_1", sound1.c_str());
    w.Int("soundTimer_0", soundTimer0.period);
    w.Int("soundTimer_1", soundTimer1.period);
}

void cAnimObject::OnLoaded() {
    LinkTaggedParent(*this);
    SubscribeStartEvent(*this, startEvent);
    // The hash is worked out once here so that OnEvent can compare plain numbers. With an empty
    // name senderHash stays 0, which accepts events from every sender.
    if (!eventSenderName.Empty()) {
        senderHash = int32_t(HashString(eventSenderName.c_str()));
    }
}

void cAnimObject::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // The base class has already handled the event by now; these tests only decide whether it also
    // counts towards the scene.
    if (event == nullptr || (senderHash != 0 && senderHash != event->tag) ||
        event->id != startEvent) {
        return;
    }
    // With eventCounter at 3, the first two matches leave 2 and 1, and the third reaches 0 and
    // starts the delay. The scene state is not tested, so each further match sets state 1 again
    // and restarts the delay, even in the middle of a scene.
    eventCounter -= 1;
    if (eventCounter <= 0) {
        sceneState = 1;
        startTimer.Restart();
    }
}

void cAnimObject::BeginScene() {
    // The start sound is played before the animation slot is checked, so it is heard even when the
    // scene turns out to have nothing to play.
    PlayAt(startSound, x);
    if (!sound0.Empty()) {
        soundTimer0.Restart();
    }
    if (!sound1.Empty()) {
        soundTimer1.Restart();
    }
    // An invisible object opens with the slot it already holds. A visible one has been idling, so
    // it opens with slot 1, or with slot 2 when isEnableActionAnim is set, because Tick then uses
    // slots 0 and 1 for idling.
    int first = currentAnimation;
    if (!isInvisible) {
        first = isEnableActionAnim ? 2 : 1;
    }
    // Moves the object named "Snowflake" on to its next animation slot; if no such object is
    // registered, the scene goes on without it.
    if (isHideRestorableObject) {
        if (cObjectManager *registry = GetObjectManager()) {
            if (cObject *flake = registry->FindByName("Snowflake")) {
                flake->SetAnimation(flake->currentAnimation + 1, false);
            }
        }
    }
    // Without an opening animation the scene skips state 2 and goes straight to its end, so the
    // timed sounds are not played.
    if (!HasAnimation(*this, first)) {
        EndAnimations();
        return;
    }
    isInvisible = false;
    sceneState = 2;
    SetAnimation(first, false);
}

void cAnimObject::EndAnimations() {
    // Visibility changes before the finish delay, so an object that is to vanish does so as soon
    // as its last animation ends, while its finish event still waits for finishTimer. A period of
    // 0 or less finishes within the same call.
    isInvisible = isInvisibleAfter;
    if (finishTimer.period <= 0) {
        FinishScene();
    } else {
        sceneState = 3;
        finishTimer.Restart();
    }
}

void cAnimObject::FinishScene() {
    sceneState = 4;
    // A finishEvent of 0 stands for "not set" and falls back to event 129. The event is posted
    // before Kill, while the object is still alive.
    if (isGenCustomEvent && g_eventDispatcher != nullptr) {
        sEventData e = MakeObjectEvent(finishEvent != 0 ? finishEvent : 129, *this);
        e.value0 = 1;
        PostEvent(e);
    }
    if (isInvisibleAfter) {
        Kill();
    }
}

bool cAnimObject::Tick(int ms) {
    // The two delays exclude each other, so one tick cannot end both. BeginScene may set state 2
    // here, and the sound timers below then already use up this tick's ms.
    if (sceneState == 1 && startTimer.Update(ms)) {
        started = true;
        BeginScene();
    } else if (sceneState == 3 && finishTimer.Update(ms)) {
        FinishScene();
    }
    // Sound timers run only while the slots play; a sound whose delay is longer than the
    // animations is not heard.
    if (sceneState == 2) {
        if (soundTimer0.Update(ms)) {
            PlayAt(sound0, x);
        }
        if (soundTimer1.Update(ms)) {
            PlayAt(sound1, x);
        }
    }
    // A stopped slot timer means that the current animation has ended. Idle and finished objects
    // then start another round, while a playing scene looks for its next slot.
    if (GetAnimPlayer(currentAnimation).timer.IsStopped()) {
        if ((sceneState == 0 || sceneState == 4) && !isInvisible) {
            int slot = currentAnimation;
            if (isEnableActionAnim) {
                // Integer division turns the draw into tenths: 9830 gives 2 and picks slot 1, 9831
                // gives 3 and picks slot 0. An even draw below 32768 therefore picks slot 1 about
                // three times in ten.
                slot = Random::get(32768, 1) * 10 / 32768 < 3 ? 1 : 0;
            }
            SetAnimation(slot, false);
        } else if (sceneState == 2) {
            // Slots are played in rising order until the first empty one or the end of the slot
            // range, so a gap between filled slots ends the scene early.
            if (HasAnimation(*this, currentAnimation + 1)) {
                SetAnimation(currentAnimation + 1, false);
            } else {
                EndAnimations();
            }
        }
    }
    cSubjectObject::Tick(ms);
    return IsDead();
}

void cAnimObject::Animate(int ms) {
    // Invisibility stops Animate and Draw but not Tick, so the start delay of a hidden object
    // still runs.
    if (!isInvisible) {
        cSubjectObject::Animate(ms);
    }
}

void cAnimObject::Draw(const sObjectDrawContext *ctx) {
    if (!isInvisible) {
        cSubjectObject::Draw(ctx);
    }
}

// ---------------------------------------------------------------------------
// cAlphaObject
// ---------------------------------------------------------------------------

bool cAlphaObject::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    showTime = stream.ReadInt();
    startEvent = stream.ReadInt();
    eventCounter = stream.ReadInt();
    SetPeriod(startTimer, stream.ReadInt());
    startSound.FromText(stream.ReadString());
    return !stream.HasFailed();
}

bool cAlphaObject::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    showTime = iniGetInt(file, section, "showTime", 0);
    startEvent = iniGetInt(file, section, "startEvent", 0);
    eventCounter = iniGetInt(file, section, "eventCounter", 0);
    SetPeriod(startTimer, iniGetInt(file, section, "startTimer", 0));
    startSound.FromText(iniGetString(file, section, "startSound", ""));
    return true;
}

void cAlphaObject::WriteBin(cBinaryStream &stream) const {
    cObject::WriteBin(stream);
    stream.WriteInt(showTime);
    stream.WriteInt(startEvent);
    stream.WriteInt(eventCounter);
    stream.WriteInt(startTimer.period);
    stream.WriteString(startSound.c_str());
}

void cAlphaObject::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("showTime", showTime);
    w.Int("startEvent", startEvent);
    w.Int("eventCounter", eventCounter);
    w.Int("startTimer", startTimer.period);
    w.Text("startSound", startSound.c_str());
}

void cAlphaObject::OnLoaded() {
    alpha = 0.0f;
    // Tick divides by showTime, so it must be at least 1. A record with 0 or less thus fades in on
    // the first tick of state 2 that passes any time.
    if (showTime <= 0) {
        showTime = 1;
    }
    flags &= ~kObjClickable;
    SubscribeStartEvent(*this, startEvent);
    LinkTaggedParent(*this);
}

void cAlphaObject::OnEvent(const sEventData *event) {
    // Matches count only in state 0, so the fade runs once and later events cannot restart it.
    if (event != nullptr && event->id == startEvent && fadeState == 0) {
        eventCounter -= 1;
        if (eventCounter <= 0) {
            fadeState = 1;
            startTimer.Restart();
        }
    }
    cObject::OnEvent(event);
}

bool cAlphaObject::Tick(int ms) {
    if (fadeState == 1) {
        if (startTimer.Update(ms)) {
            PlayAt(startSound, x);
            fadeState = 2;
            elapsed = 0;
        }
        // elapsed is still 0 here, so the object stays fully transparent through the delay and on
        // the tick that ends it; fading starts one tick later.
        alpha = float(elapsed) / float(showTime);
    } else if (fadeState == 2) {
        // With showTime 500 and ticks of 200 ms, alpha goes 0.4, 0.8 and then 1.0, because elapsed
        // is capped at 500 instead of reaching 600.
        elapsed += ms;
        if (elapsed >= showTime) {
            elapsed = showTime;
            fadeState = 3;
        }
        alpha = float(elapsed) / float(showTime);
    }
    objectTimer.Update(ms);
    return IsDead();
}

void cAlphaObject::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sAnimInstance &slot = GetAnimPlayer(currentAnimation);
    const sPoint at{mathRoundToInt(x) + ctx->offsetX, mathRoundToInt(y) + ctx->offsetY};
    // Combines the context's alpha (0 to 255) with the object's own (0 to 1). A context at 255 and
    // an object at 0.5 give 127.5, which is cut to 127.
    const int a = int(float(ctx->alpha) / 255.0f * alpha * 255.0f);
    slot.DrawScaledAlpha(at, a, objectScale * ctx->scaleX, objectScale * ctx->scaleY);
}

} // namespace Map
