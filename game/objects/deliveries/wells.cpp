/*
 * Gives behaviour to three independent map objects that touch the workers or the event hub. The
 * well is driven by operations: OnStartOperation sends a worker, OnOperationComplete marks it
 * filled and starts a fade, Animate advances that fade and Draw turns it into the alpha of one
 * layer. The listener is driven by events: OnLoaded hashes its target name and pins its
 * animations, a matching event 86 moves it out of idle, and Animate carries it to its last state.
 * The cave is driven by Tick, which compares each worker's walking direction with its own.
 */
#include "game/objects/deliveries/wells.h"

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/level/level_context.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"
#include "game/objects/buildings/building.h"
#include "game/objects/deliveries/item_receivers.h"

namespace Map {

// ---------------------------------------------------------------------------
// Altar well
// ---------------------------------------------------------------------------

void cAltarWell::Animate(int ms) {
    fade.Update(ms);
    cSubjectObject::Animate(ms);
}

// Draws the same object two or three times by switching currentAnimation, so the order of calls is
// the stacking order: 0 at the back, 1 only once filled, 2 in front.
void cAltarWell::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    currentAnimation = 0;
    cSubjectObject::Draw(ctx);
    sObjectDrawContext layer = *ctx;
    if (filled) {
        currentAnimation = 1;
        // While the fade runs, its value replaces the caller's alpha; once it has stopped, the
        // filled layer is drawn with the alpha of ctx.
        if (!fade.timer.IsStopped()) {
            layer.alpha = mathRoundToInt(fade.current);
        }
        cSubjectObject::Draw(&layer);
    }
    // The copied context may still hold the fade's alpha, so it is set back to opaque or the front
    // layer would fade in with the water.
    layer.alpha = 255;
    currentAnimation = 2;
    cSubjectObject::Draw(&layer);
}

// The gain argument is ignored and left as the caller had it. A null cost skips the price and only
// asks whether it can be paid.
bool cAltarWell::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (cost != nullptr) {
        FillOperationCost(kOpTypeWork, *cost, true);
    }
    return CanPayOperation(kOpTypeWork);
}

bool cAltarWell::OnOperationComplete() {
    SetDisabled(true);
    OpenFogArea(0, 0, true);
    FreeObstacle(*this);
    sEventData e(60);
    e.objectId = id;
    // The event carries parentTag besides the well's own id, so a receiver can match it to the
    // object the well belongs to.
    e.tag = parentTag;
    e.x = mathTruncToInt(x);
    e.y = mathTruncToInt(y);
    PostEvent(e);
    fade.Set(kFadeMs, 0.0f, 255.0f);
    fade.Restart();
    filled = true;
    return true;
}

int cAltarWell::OnStartOperation(bool byPlayer) {
    // The third argument is the inverse of CanPayOperation: it is true when the price can't be
    // met.
    return OrderWorkerOperation(*this, byPlayer, !CanPayOperation(kOpTypeWork), kOpTypeWork,
                                CarryActionFor(*this, kOpTypeWork), kActGather, kActMove);
}

// ---------------------------------------------------------------------------
// Listener
// ---------------------------------------------------------------------------

bool cListener::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    // The stream holds no keys, so these reads must keep the order and types of WriteBin: float,
    // int, string.
    randomAnimFactor = s.ReadFloat();
    callCounter = s.ReadInt();
    target.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cListener::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    randomAnimFactor = iniGetFloat(file, section, "randomAnimFactor", 0.0f);
    callCounter = iniGetInt(file, section, "callCounter", 0);
    target.FromText(iniGetString(file, section, "target", ""));
    return true;
}

void cListener::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteFloat(randomAnimFactor);
    s.WriteInt(callCounter);
    s.WriteString(target.c_str());
}

void cListener::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("randomAnimFactor", randomAnimFactor);
    w.Int("callCounter", callCounter);
    w.Text("target", target.c_str());
}

bool cListener::ReadAnimsBin(cBinaryStream &s) {
    // The three references come before the base class's animations, unlike the other fields, which
    // follow the base. WriteAnimsBin keeps the same order, and both must change together.
    idleAnim.ReadBin(s);
    startAnim.ReadBin(s);
    finishAnim.ReadBin(s);
    return cObject::ReadAnimsBin(s);
}

bool cListener::ReadAnimsIni(sFilePath file, const char *section) {
    if (!cObject::ReadAnimsIni(file, section)) {
        return false;
    }
    // Cleared first so that nothing from an earlier load stays in the references.
    idleAnim = sAnimRef();
    startAnim = sAnimRef();
    finishAnim = sAnimRef();
    idleAnim.ReadIni("Idle", file, section);
    startAnim.ReadIni("Start", file, section);
    finishAnim.ReadIni("Finish", file, section);
    return true;
}

void cListener::WriteAnimsBin(cBinaryStream &s) const {
    idleAnim.WriteBin(s);
    startAnim.WriteBin(s);
    finishAnim.WriteBin(s);
    cObject::WriteAnimsBin(s);
}

void cListener::WriteAnimsIni(sFilePath file, const char *section) const {
    cObject::WriteAnimsIni(file, section);
    // These names must match the ones ReadAnimsIni asks for, and their order must match refs.
    // References without an animation are not written.
    const char *const names[3] = {"Idle", "Start", "Finish"};
    const sAnimRef *refs[3] = {&idleAnim, &startAnim, &finishAnim};
    for (int i = 0; i < 3; ++i) {
        if (refs[i]->anim != nullptr) {
            refs[i]->WriteIni(file, section, names[i]);
        }
    }
}

void cListener::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(86, this);
    }
}

void cListener::OnEvent(const sEventData *event) {
    // Tag and count must both match: with callCounter 2, only an event whose value0 is exactly 2
    // starts the animation. The base class gets the event in either case.
    if (event != nullptr && event->id == 86 && event->tag == targetHash &&
        event->value0 == callCounter) {
        state = kStart;
        PlayByState();
    }
    cObject::OnEvent(event);
}

void cListener::PlayByState() {
    const sAnimRef &ref = state == kIdle ? idleAnim : state == kStart ? startAnim : finishAnim;
    // A state without an animation leaves extra as it was, so the previous one is not replaced.
    if (ref.anim != nullptr) {
        extra.Play(ref);
    }
}

void cListener::Animate(int ms) {
    // Update stands first in the condition so that the animation advances in every state. Its
    // result only matters during kStart, so kFinish is never left from here.
    if (extra.Update(ms) && state == kStart) {
        state = kFinish;
        PlayByState();
    }
    cObject::Animate(ms);
}

void cListener::Draw(const sObjectDrawContext *ctx) {
    extra.Draw(*this, ctx, 256);
    cObject::Draw(ctx);
}

void cListener::OnLoaded() {
    cObject::OnLoaded();
    targetHash = HashOfName(target.c_str());
    // Pins are taken only when none are held, so a repeated call doesn't pin the animations twice.
    if (extra.pins.Empty()) {
        extra.Pin(idleAnim);
        extra.Pin(startAnim);
        extra.Pin(finishAnim);
    }
    // The state is not saved by the writers, so a loaded listener begins idle.
    state = kIdle;
    PlayByState();
}

// ---------------------------------------------------------------------------
// Cave
// ---------------------------------------------------------------------------

cCave::cCave() {
    SetFlag(kObjClickable, false);
}

// Both readers call this, so the direction has one scale whatever length the data gave it.
void cCave::Normalise() {
    sPointF d{dirX, dirY};
    mathVecSetLength(d, 1.0f);
    dirX = d.x;
    dirY = d.y;
}

bool cCave::ReadBin(cBinaryStream &s) {
    if (!cObject::ReadBin(s)) {
        return false;
    }
    dirX = s.ReadFloat();
    dirY = s.ReadFloat();
    Normalise();
    return !s.HasFailed();
}

bool cCave::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    dirX = iniGetFloat(file, section, "dirX", 0.0f);
    dirY = iniGetFloat(file, section, "dirY", 0.0f);
    Normalise();
    return true;
}

void cCave::WriteBin(cBinaryStream &s) const {
    cObject::WriteBin(s);
    s.WriteFloat(dirX);
    s.WriteFloat(dirY);
}

void cCave::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("dirX", dirX);
    w.Float("dirY", dirY);
}

bool cCave::Tick(int) {
    const Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller == nullptr) {
        return false;
    }
    for (int i = 0; i < controller->GetWorkerCount(); ++i) {
        cPerson *worker = controller->GetWorker(i);
        if (worker == nullptr) {
            continue;
        }
        const sPoint at{mathRoundToInt(worker->x), mathRoundToInt(worker->y)};
        // Workers outside the bound are skipped and keep the flag they last had.
        if (!IsPointInBound(at, false)) {
            continue;
        }
        float dx = 0.0f;
        float dy = 0.0f;
        worker->GetWalkDirection(&dx, &dy);
        // The sign of the dot product decides. With direction (1, 0), a worker walking (0.6, 0.8)
        // gives 0.6 and is in the cave; one walking (0, 1) gives 0 and is not.
        worker->SetInCave(dirX * dx + dirY * dy > 0.0f);
    }
    return false;
}

void cCave::DrawDebug(const sObjectDrawContext *ctx) {
    cObject::DrawDebug(ctx);
    if (ctx == nullptr || ctx->valid == 0 || !(debugFlags & kObjDebugBound)) {
        return;
    }
    const float px = float(mathRoundToInt(x) + ctx->offsetX);
    const float py = float(mathRoundToInt(y) + ctx->offsetY);
    grDrawLine(px, py, px + 10.0f * dirX, py + 10.0f * dirY, 0xFF0000FFu);
}

} // namespace Map
