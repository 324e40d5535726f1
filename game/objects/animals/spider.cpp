/*
 * Keeps a spider hanging and fidgeting until event 34 names its fire, then lets it climb away.
 * OnLoaded must have hashed the fire's name before OnEvent can match it; GoAway then switches the
 * state, after which Tick moves the spider, reports it gone and removes it. Animate and Draw read
 * the same state, so the idle timer rests and the thread is drawn during the climb.
 */
#include "game/objects/animals/spider.h"

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/record_io.h"
#include "game/objects/animals/animal_common.h"

namespace Map {

// The fire's name follows the base fields, in the same order as in WriteBin.
bool cSpider::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    fire.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cSpider::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    fire.FromText(iniGetString(file, section, "fire", ""));
    return true;
}

void cSpider::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteString(fire.c_str());
}

void cSpider::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    IniWriter{file, section}.Text("fire", fire.c_str());
}

void cSpider::OnLoaded() {
    cObject::OnLoaded();
    fireHash = int32_t(HashString(fire.c_str()));
    RunOnce(idleTimer, Random::getPeriod(8000, 14000));
    SetDisabled(true);
}

void cSpider::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(34, this);
    }
}

void cSpider::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // The fire is matched through tag2 here, not through tag.
    if (event->id == 34 && fireHash != 0 && event->tag2 == fireHash) {
        GoAway();
    }
}

void cSpider::GoAway() {
    // Up its thread it no longer bars the way it hung in.
    if (IsObstacle()) {
        SetObstacle(false);
    }
    RunOnce(leaveTimer, kLeaveMs);
    SetAnimation(kAnimClimb, false);
    layer = kClimbLayer;
    PlayAtObject(*this, "SpiderGoAway");
    state = kLeaving;
}

void cSpider::Animate(int ms) {
    cObject::Animate(ms);
    // The timer runs only while resting, so a fidget can never replace the climb animation.
    if (state == kResting && idleTimer.Update(ms)) {
        SetAnimation(kAnimFidget, false);
    }
    if (currentAnimation == kAnimFidget && CurrentAnimFinished(*this)) {
        SetAnimation(kAnimRest, false);
        // The next wait of 8 to 14 seconds is counted from the end of the fidget, not from its
        // start.
        RunOnce(idleTimer, Random::getPeriod(8000, 14000));
    }
}

// Two conditions in Tick can report the departure, and the flag lets only the first of them post
// event 64.
void cSpider::PostGone() {
    if (gonePosted) {
        return;
    }
    gonePosted = true;
    sEventData e = EventAtObject(*this, 64);
    e.value0 = 1;
    PostEvent(e);
}

bool cSpider::Tick(int ms) {
    if (state == kLeaving) {
        if (leaveTimer.Update(ms)) {
            PostGone();
        }
        // The step is per tick and does not depend on ms: from y 300 it takes 143 ticks to pass
        // -100. The leave timer counts milliseconds, so either may come first.
        y -= kClimbStep;
        if (y < kGoneY) {
            // A spider that started near the top of the screen is out of sight
            // before its leave timer ends: it still counts as driven off.
            PostGone();
            // The base Tick still runs on this object afterwards, so it must outlive this call.
            Kill();
        }
    }
    return cSubjectObject::Tick(ms);
}

void cSpider::Draw(const sObjectDrawContext *ctx) {
    if (state == kLeaving && ctx != nullptr && ctx->valid != 0) {
        const float tx = float(mathRoundToInt(x) + ctx->offsetX);
        const float ty = float(mathRoundToInt(y) + ctx->offsetY);
        // The thread runs straight up to the top edge of the screen and is drawn first, so that
        // the spider covers its lower end.
        grDrawLine(tx, ty, tx, 0.0f, 0xC8FFFFFFu);
    }
    cSubjectObject::Draw(ctx);
}

} // namespace Map
