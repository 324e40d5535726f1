/*
 * Carries a map object that workers can be sent to from a click through a paid operation to its
 * end. OnClick checks workers, path and permission, then asks OnStartOperation for a verdict;
 * StartPaidOperation is a ready-made verdict that checks the price and places the order through
 * StartOperation. Arrivals and losses of workers come back through OnEvent, and Tick advances the
 * operation and calls OnOperationComplete once it has finished. showingYes selects which of the
 * two signs may be drawn, and short timers limit the no sign, the click info and the refusal
 * sounds.
 */
#include "game/level/subject_object.h"

#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/level/level_context.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"

namespace Map {

namespace {

// How long the no sign stays on its last frame, how long click info stays when it hides by itself,
// and how many refusal sounds may start within one window.
constexpr int kNoSignHoldMs = 400;
constexpr int kClickInfoMs = 2000;
constexpr int kRefusalWindowMs = 1500;
constexpr int kMaxRefusalSounds = 2;

// A name the animation manager does not know leaves the sign as it was, so the object still works
// without it.
void CopySign(sAnimInstance &sign, const char *name) {
    if (sAnimInstance *anim = Core::cAnimationManager::Instance().Get(name)) {
        sign.Assign(*anim);
    }
}

// Restarts a sign from its start (the other end when it runs reversed).
void RestartAnim(sAnimInstance &sign) {
    // A sign that has ended may still be paused on its last frame. IsRunning rejects paused signs,
    // so with this flag left set Tick would not advance the new run.
    sign.timer.flags &= uint8_t(~sTimer::kPaused);
    sign.Start((sign.flags & kAnimReverse) ? sign.timer.period : 0);
}

// A frozen sign is paused rather than stopped, which lets DrawSign tell "holding the last frame"
// from "not shown".
bool IsRunning(const sAnimInstance &sign) {
    return !sign.timer.IsStopped() && !sign.timer.IsPaused();
}

} // namespace

cSubjectObject::cSubjectObject() {
    operation.owner = this;
    noSignHold.period = kNoSignHoldMs;
    clickInfoTimer.period = kClickInfoMs;
    refusalWindow.period = kRefusalWindowMs;
    CopySign(yesSign, "Object_Sign_Yes");
    CopySign(noSign, "Object_Sign_No");
    // Both signs are marked stopped after the copy, so neither shows before the first RestartSign.
    yesSign.timer.flags |= sTimer::kStopped;
    noSign.timer.flags |= sTimer::kStopped;
    SetFlag(kObjClickable, true);
}

cSubjectObject::~cSubjectObject() {
    // The object owns both place effects, and deleting a null one does nothing.
    delete placeEffect0;
    delete placeEffect1;
    UnregisterObjectSounds(this);
    // The signs were set up from the animation manager. During shutdown it may already be gone,
    // and the signs are then not released through it.
    if (Core::cAnimationManager::IfAlive() != nullptr) {
        yesSign.Release();
        noSign.Release();
    }
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

void cSubjectObject::ReadSubjectName(const char *key) {
    // The untranslated key is kept because the write methods store it; the translated text is only
    // for display. An empty key, or one without a translation, leaves the display name without
    // text.
    nameKey.FromText(key);
    displayName.Clear();
    if (key != nullptr && key[0] != 0) {
        displayName.SetUtf8("");
        if (const char16_t *text = iniTranslate(INI_TRANSLATION_FILE, key)) {
            displayName.Append(text);
        }
    }
}

bool cSubjectObject::ReadBin(cBinaryStream &stream) {
    if (!cObject::ReadBin(stream)) {
        return false;
    }
    ReadOperationParamsBin(params, stream);
    // Stored one higher than the real value, so that 0 can mean "not given" and keep the current
    // setting: 1 is read as 0 and 3 as 2. The write methods add the 1 back.
    const int visible = stream.ReadInt();
    if (visible > 0) {
        personVisibleState = visible - 1;
    }
    ReadSubjectName(stream.ReadString());
    effectOffsetX = stream.ReadFloat();
    effectOffsetY = stream.ReadFloat();
    cursor = stream.ReadByte();
    LoadObjectSoundScript("canDoOperation", soundScript, kSubjectSoundsIni);
    return true;
}

bool cSubjectObject::ReadIni(sFilePath file, const char *section) {
    if (!cObject::ReadIni(file, section)) {
        return false;
    }
    ReadOperationParamsIni(params, file, section);
    const int visible = iniGetInt(file, section, "personVisibleState", 0);
    if (visible > 0) {
        personVisibleState = visible - 1;
    }
    ReadSubjectName(iniGetString(file, section, "name", ""));
    effectOffsetX = iniGetFloat(file, section, "effectOffsetX", 0.0f);
    effectOffsetY = iniGetFloat(file, section, "effectOffsetY", 0.0f);
    // Narrowed to one byte to match the binary record, so 256 would become 0.
    cursor = static_cast<uint8_t>(iniGetInt(file, section, "cursor", 0));
    LoadObjectSoundScript("CantDoOperation", soundScript, kSubjectSoundsIni);
    return true;
}

void cSubjectObject::WriteBin(cBinaryStream &stream) const {
    // The order must match ReadBin field for field, since the stream carries no keys; derived
    // classes append their own fields after these.
    cObject::WriteBin(stream);
    WriteOperationParamsBin(params, stream);
    stream.WriteInt(personVisibleState + 1);
    stream.WriteString(nameKey.c_str());
    stream.WriteFloat(effectOffsetX);
    stream.WriteFloat(effectOffsetY);
    stream.WriteByte(cursor);
}

void cSubjectObject::WriteIni(sFilePath file, const char *section) const {
    cObject::WriteIni(file, section);
    WriteOperationParamsIni(params, file, section);
    const IniWriter w{file, section};
    w.Int("personVisibleState", personVisibleState + 1);
    w.Text("name", nameKey.c_str());
    w.Float("effectOffsetX", effectOffsetX);
    w.Float("effectOffsetY", effectOffsetY);
    w.Int("cursor", cursor);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

void cSubjectObject::SubscribeEvents(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    // These are the ids handled in OnEvent. A new case there needs its id in this list too, or the
    // hub has no subscription through which to deliver it.
    for (int event : {10, 92, 106, 97, 94}) {
        hub->Subscribe(event, this);
    }
}

void cSubjectObject::OnEvent(const sEventData *event) {
    cObject::OnEvent(event);
    switch (event->id) {
    case 10:
        StopSigns();
        break;
    case 92:
        // objectId is the worker, with -1 for none, and objectId2 is its target. Arrivals at other
        // objects reach this handler too and are dropped here.
        if (event->objectId != -1 && event->objectId2 == id) {
            OnWorkerArrived(event->objectId);
        }
        break;
    // Event 94 disables the object whether or not the named worker was assigned to it; 97 and 106
    // do no more than cancel the operation of an assigned worker.
    case 94:
        OnWorkerLost(event->objectId);
        SetDisabled(true);
        break;
    case 97:
    case 106:
        OnWorkerLost(event->objectId);
        break;
    default:
        break;
    }
}

void cSubjectObject::StopSigns() {
    yesSign.Stop();
    noSign.Stop();
    showingYes = 0;
}

void cSubjectObject::OnWorkerLost(int workerId) {
    // Losing one assigned worker cancels the whole operation, even when several were called.
    // Workers assigned elsewhere are ignored.
    if (operation.IsWorkerAssigned(workerId)) {
        CancelOperation();
    }
}

void cSubjectObject::SetDisabled(bool on) {
    // The children are hidden on the first disabling only. Enabling the object again neither shows
    // them nor clears the mark.
    if (on && !m_childrenHidden) {
        HideChildren();
        m_childrenHidden = true;
    }
    disabled = on;
}

// ---------------------------------------------------------------------------
// Workers and costs
// ---------------------------------------------------------------------------

bool cSubjectObject::HasEnoughWorkers(bool all) const {
    const Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller == nullptr) {
        return false;
    }
    // With all set, busy workers count as well; otherwise only idle ones do. Having no controller
    // counts as too few.
    const int have = all ? controller->GetWorkerCount() : controller->CountIdleWorkers(false);
    return have >= workersNeeded;
}

bool cSubjectObject::IsReachableFromHome() const {
    const Game::cWorkersController *controller = Game::GetWorkersController();
    return controller != nullptr && controller->IsTargetReachable(id, true);
}

bool cSubjectObject::CanPayOperation(int operationType) const {
    const sResourceStore *store = GetPlayerStore();
    if (store == nullptr) {
        return false;
    }
    return IsCostCovered(GetOperationCostRecord(params, operationType), store->counts);
}

bool cSubjectObject::FillOperationCost(int operationType, sResourceAmounts &out, bool full) const {
    const sResourceAmounts &needed = GetOperationCostRecord(params, operationType);
    // Gives the full price only when it is asked for and no click info is showing. In other cases
    // out receives what the store lacks, so a player who has just clicked sees the shortfall.
    // Without a store the full price is used. The result tells whether the price can be paid,
    // whichever amounts were filled in.
    if (full && !clickInfoShown) {
        out = needed;
    } else if (const sResourceStore *store = GetPlayerStore()) {
        GetMissingResources(out, store->counts, needed);
    } else {
        out = needed;
    }
    return CanPayOperation(operationType);
}

bool cSubjectObject::GetOperationOffer(sResourceAmounts *, sResourceAmounts *) {
    // The offer always stands here and both amounts stay untouched, so CannotDoOperation refuses
    // nothing unless a class has its own offer.
    return true;
}

bool cSubjectObject::CannotDoOperation() {
    sResourceAmounts gain;
    sResourceAmounts cost;
    return !GetOperationOffer(&gain, &cost);
}

bool cSubjectObject::ShowsGainInInfo() {
    // Follows the timer and not clickInfoShown, so info hidden early by ShowClickInfo(false) still
    // counts until the timer stops.
    if (autoHideClickInfo) {
        return !clickInfoTimer.IsStopped();
    }
    return true;
}

void cSubjectObject::GetProgress(bool *shown, float *progress, bool *flag) {
    if (shown != nullptr) {
        *shown = false;
    }
    if (progress != nullptr) {
        *progress = 0.0f;
    }
    if (flag != nullptr) {
        *flag = false;
    }
}

void cSubjectObject::ShowClickInfo(bool show) {
    // Hiding leaves the timer running; when it runs out, Tick hides the info once more, which
    // changes nothing.
    clickInfoShown = show;
    if (show && autoHideClickInfo) {
        clickInfoTimer.period = kClickInfoMs;
        clickInfoTimer.Restart();
    }
}

void cSubjectObject::RequestWorkers() {
    // At least one worker is called, even for an object whose workersNeeded is 0.
    const int required = workersNeeded > 1 ? workersNeeded : 1;
    operation.CallWorkers(required, this, NeedsWorkersFromHome());
}

void cSubjectObject::CancelOperation() {
    operation.Cancel();
    StopSigns();
}

bool cSubjectObject::StartOperation(int operationType) {
    // The price is tested before anything changes, so false means that no order was placed and no
    // sign started.
    if (!CanPayOperation(operationType)) {
        return false;
    }
    const bool ordered =
        operation.Order(operationType, GetOperationCostRecord(params, operationType),
                        GetOperationTime(params, operationType));
    // The yes sign starts even if Order turned the request down; ordered decides only whether the
    // click info goes away. The true result therefore means "can be paid", not "was ordered".
    RestartSign(true);
    if (ordered) {
        ShowClickInfo(false);
    }
    return true;
}

int cSubjectObject::OnStartOperation(bool) {
    // Accepts nothing: an idle object ignores the click without a sign, a busy one refuses it.
    // Accepting is left to classes with a version of their own.
    return operation.state == kOpIdle ? kStartIgnore : kStartRefuse;
}

void cSubjectObject::OnOperationStep(int, int) {
    operation.OnStep();
}

bool cSubjectObject::OnWorkerArrived(int workerId) {
    if (workerId == -1) {
        return false;
    }
    // The yes sign has done its work once a worker is here, so it is dropped whether or not the
    // operation accepts the arrival.
    showingYes = 0;
    const bool accepted = operation.OnWorkerArrived(workerId);
    if (accepted && hideHintWhileWorking) {
        SetHintChildHidden(true);
    }
    return accepted;
}

bool cSubjectObject::OnOperationComplete() {
    // Brings back the hint that OnWorkerArrived may have hidden, but only under the mouse;
    // elsewhere it waits for the next OnMouseEnter.
    if (IsHovered() && !disabled) {
        SetHintChildHidden(false);
    }
    return true;
}

void cSubjectObject::SetHintChildHidden(bool hidden) {
    if (cObject *hint = FindChild(GetHintChildName())) {
        // SetHidden is called only on a real change. An object without a hint child is left alone.
        if (hint->IsHidden() != hidden) {
            hint->SetHidden(hidden);
        }
    }
}

// ---------------------------------------------------------------------------
// Clicks
// ---------------------------------------------------------------------------

bool cSubjectObject::OnClick(bool byPlayer) {
    // While workers are being called, further clicks are dropped without a sign or sound.
    if (operation.state == kOpCalling) {
        return false;
    }
    if (byPlayer) {
        if (disabled) {
            return false;
        }
        ShowClickInfo(operation.state == kOpIdle);
        Game::cWorkersController *controller = Game::GetWorkersController();
        // Without a controller or a dispatcher the checks below are skipped, and OnStartOperation
        // alone decides.
        if (controller != nullptr && g_eventDispatcher != nullptr) {
            const sPoint at = GetPositionInt();
            // Posted before the checks, so listeners also hear of clicks that are then refused.
            sEventData clicked(120);
            clicked.objectId = id;
            clicked.tag = nameHash;
            clicked.x = at.x;
            clicked.y = at.y;
            PostEvent(clicked);
            bool refused = false;
            // With workersNeeded at 2 and three workers of whom one is idle, needsIdleWorkers
            // refuses the click. Without it the total of three is enough and the click goes on to
            // the path check.
            if (needsIdleWorkers && controller->CountIdleWorkers(false) < workersNeeded) {
                refused = true;
            } else if (!HasEnoughWorkers(true)) {
                refused = true;
            } else if (!controller->IsTargetReachable(id, true)) {
                sEventData noPath(121);
                noPath.objectId = id;
                noPath.x = at.x;
                noPath.y = at.y;
                PostEvent(noPath);
                refused = true;
            } else if (!IsOperationAllowed()) {
                OnOperationNotAllowed();
                refused = true;
            } else if (CannotDoOperation()) {
                RefuseOperation();
                refused = true;
            } else {
                // All checks passed, so the time limit on the click info is lifted; StartOperation
                // hides the info once the order is taken.
                clickInfoTimer.Stop();
            }
            if (refused) {
                RefuseFeedback();
                return false;
            }
        }
    }
    // A refusal gives the no sign and sound, an acceptance gives the yes sign, and kStartIgnore
    // gives neither. Only an acceptance returns true.
    const int r = OnStartOperation(byPlayer);
    if (r == kStartRefuse) {
        RefuseFeedback();
    } else if (r == kStartAccept) {
        RestartSign(true);
        clickCounter = 0;
    }
    return r == kStartAccept;
}

void cSubjectObject::RefuseOperation() {
    sEventData e(122);
    e.objectId = id;
    PostEvent(e);
    RestartSign(false);
}

void cSubjectObject::RefuseFeedback() {
    RestartSign(false);
    clickCounter += 1;
    showingYes = 0;
    // The first sound opens the window, and Tick zeroes the count when it closes. Of refused
    // clicks at 0, 300 and 600 ms the first two are heard and the third is silent; after 1500 ms
    // sounds are free again. The sign restarts each time.
    if (refusalCount < kMaxRefusalSounds) {
        StartObjectSound(0, soundScript, mathTruncToInt(x), 0);
        refusalCount += 1;
        if (refusalWindow.IsStopped()) {
            refusalWindow.period = kRefusalWindowMs;
            refusalWindow.Restart();
        }
    }
}

const char *cSubjectObject::GetHint() {
    // A null result means that there is nothing to explain: no click info is showing, or the offer
    // itself does not stand. The reasons below go from too few workers in total, through no path,
    // to too few idle ones.
    if (!clickInfoShown || CannotDoOperation()) {
        return nullptr;
    }
    const Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller == nullptr || controller->GetWorkerCount() < workersNeeded) {
        return "#OBJECT_HINT_NOFREEWORKER";
    }
    if (!needsIdleWorkers || controller->CountIdleWorkers(false) >= workersNeeded) {
        return IsReachableFromHome() ? nullptr : "#OBJECT_HINT_NOPATH";
    }
    // A need of three has a text of its own; other numbers share the general one.
    return workersNeeded == 3 ? "#OBJECT_HINT_YOUNEEDFREEWORKERS3"
                              : "#OBJECT_HINT_YOUNEEDFREEWORKERS";
}

int cSubjectObject::GetOperationState() {
    // Results: 4 is under way, 3 is blocked, 1 is possible but already ordered or short of idle
    // workers, and 0 is ready to start. With workersNeeded 2 and one idle worker out of three, the
    // result is 1, or 3 if needsIdleWorkers is set. The price is not tested here directly.
    if (operation.state != kOpIdle && operation.state != kOpOrdered) {
        return 4;
    }
    const Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller == nullptr) {
        return 0;
    }
    const int idle = controller->CountIdleWorkers(false);
    sResourceAmounts gain;
    sResourceAmounts cost;
    if (!IsReachableFromHome() || controller->GetWorkerCount() < workersNeeded ||
        (needsIdleWorkers && idle < workersNeeded) || !GetOperationOffer(&gain, &cost)) {
        return 3;
    }
    if (idle >= workersNeeded && operation.state == kOpIdle) {
        return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Hover
// ---------------------------------------------------------------------------

bool cSubjectObject::OnMouseEnter(sPoint) {
    if (disabled) {
        return false;
    }
    const int s = operation.state;
    // Hovering counts only while idle, ordered or working. In other states the hint and the focus
    // marker stay as they are.
    if (s != kOpIdle && s != kOpOrdered && s != kOpWorking) {
        return false;
    }
    if (!(hideHintWhileWorking && s == kOpWorking)) {
        SetHintChildHidden(false);
    }
    if (cObject *marker = FindChild("focusMarker")) {
        marker->SetHidden(false);
    }
    ShowClickInfo(false);
    return true;
}

void cSubjectObject::OnMouseLeave() {
    // After a click since the mouse entered, an info icon stays a moment.
    cObject *hint = hideHintOnLeave ? FindChild(GetHintChildName()) : nullptr;
    // RefuseFeedback raises clickCounter and an accepted click zeroes it, so the delayed hiding
    // follows refused clicks. A hint that is already hidden takes the plain branch, where nothing
    // changes.
    if (hint != nullptr && clickCounter > 0 && !hint->IsHidden()) {
        HideHintAfterClick(hint);
    } else if (hideHintOnLeave) {
        SetHintChildHidden(true);
    }
    if (cObject *marker = FindChild("focusMarker")) {
        marker->SetHidden(true);
    }
    clickCounter = 0;
}

// ---------------------------------------------------------------------------
// Signs, effects, tick and draw
// ---------------------------------------------------------------------------

void cSubjectObject::RestartSign(bool yes) {
    RestartAnim(yes ? yesSign : noSign);
    showingYes = yes ? 1 : 0;
    if (!yes) {
        // A hold left over from the previous no sign must not run into the new one; Tick starts a
        // fresh hold when this run ends.
        noSignHold.Stop();
    }
}

void cSubjectObject::DrawSign(sPoint point) {
    // Once frozen, the yes sign stays visible until showingYes is cleared, while the frozen no
    // sign is drawn only as long as noSignHold runs.
    if (showingYes != 0 && (IsRunning(yesSign) || yesSign.timer.IsPaused())) {
        yesSign.Draw(point);
        return;
    }
    if (showingYes == 0) {
        if (IsRunning(noSign) || (noSign.timer.IsPaused() && !noSignHold.IsStopped())) {
            noSign.Draw(point);
        }
    }
}

void cSubjectObject::DrawSignAt(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    DrawSign(sPoint{mathRoundToInt(x) + ctx->offsetX + boundX,
                    mathRoundToInt(y) + ctx->offsetY + boundY});
}

void cSubjectObject::PlaceEffect(int index) {
    // Index 0 picks the first effect and any other value the second; an effect that was not
    // created is skipped.
    cPlaceEffect *effect = index == 0 ? placeEffect0 : placeEffect1;
    if (effect == nullptr) {
        return;
    }
    const float ox = index == 0 ? effectOffsetX : effect1OffsetX;
    const float oy = index == 0 ? effectOffsetY : effect1OffsetY;
    // The position is cut to whole units before the offset is applied, and the y offset is
    // subtracted: x 12.7 with offset 5 gives 17, y 100 with offset 20 gives 80.
    effect->Start(sPointF{float(mathTruncToInt(x)) + ox, float(mathTruncToInt(y)) - oy});
}

bool cSubjectObject::Tick(int ms) {
    objectTimer.Update(ms);
    UpdateObjectSoundScript(soundScript, ms);
    // Closing the window lets RefuseFeedback play its sounds again.
    if (refusalWindow.Update(ms)) {
        refusalCount = 0;
    }
    operation.Update(ms);
    // Tested right after Update, so completion is handled on the same tick that brings it about.
    if (operation.state == kOpFinished) {
        OnOperationComplete();
    }
    if (clickInfoTimer.Update(ms)) {
        ShowClickInfo(false);
    }
    // A looping sign runs on until it is stopped. One that does not loop freezes at its end and is
    // held for kNoSignHoldMs.
    if (IsRunning(noSign) && noSign.Update(ms) && !(noSign.flags & kAnimLoop)) {
        noSign.FreezeOnLastFrame();
        noSignHold.period = kNoSignHoldMs;
        noSignHold.Restart();
    }
    if (IsRunning(yesSign) && yesSign.Update(ms) && !(yesSign.flags & kAnimLoop)) {
        yesSign.FreezeOnLastFrame();
    }
    // Runs after the block above, so a hold started on this tick already loses this tick's ms.
    noSignHold.Update(ms);
    const float seconds = float(ms) / 1000.0f;
    if (placeEffect0 != nullptr) {
        placeEffect0->Update(seconds);
    }
    if (placeEffect1 != nullptr) {
        placeEffect1->Update(seconds);
    }
    return IsDead();
}

void cSubjectObject::Draw(const sObjectDrawContext *ctx) {
    cObject::Draw(ctx);
    // The sign and then the effects are drawn after the object, so they appear on top of it.
    DrawSignAt(ctx);
    if (placeEffect0 != nullptr) {
        placeEffect0->Draw(ctx);
    }
    if (placeEffect1 != nullptr) {
        placeEffect1->Draw(ctx);
    }
}

sEventData EventAtObject(const cObject &object, int eventId) {
    // Only the id and the whole-number position are filled in; a receiver that needs to know the
    // object must have objectId set by the caller.
    sEventData e(eventId);
    const sPoint at = object.GetPositionInt();
    e.x = at.x;
    e.y = at.y;
    return e;
}

bool OfferOperationCost(cSubjectObject &object, int operationType, sResourceAmounts *cost) {
    sResourceAmounts scratch;
    // Callers that want just the yes or no may pass a null cost; the amounts then go into a
    // scratch record.
    return object.FillOperationCost(operationType, cost != nullptr ? *cost : scratch, true);
}

int StartPaidOperation(cSubjectObject &object, bool byPlayer, int operationType, int walkTo,
                       int work, int walkAway) {
    // The order of the tests fixes the answer: a busy object refuses everyone, an idle one ignores
    // calls not made by the player, and only then does the price count.
    if (object.operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!object.CanPayOperation(operationType)) {
        return kStartRefuse;
    }
    // The kinds are set before the order is placed, so that it does not start with those of an
    // earlier operation. The result of StartOperation can be dropped because the price was tested
    // above.
    object.operation.SetKinds(walkTo, work, walkAway);
    object.StartOperation(operationType);
    return kStartAccept;
}

} // namespace Map
