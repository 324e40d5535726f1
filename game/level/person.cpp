/*
 * Runs one worker on the map as a state machine. Orders such as Walk, DoAction and Wait set state,
 * action and direction and start the matching animation; Tick then moves the worker or runs the
 * timer of that state, and results leave as numbered events. A path point leads to OnSegment and
 * the end of the path to Arrive. GetSpeed combines boat, order and speedFactor, and SetWalkerSpeed
 * hands a change to a walk in progress. Boat stops have to be listed before Walk, whose first
 * segment already tests them.
 */
#include "game/level/person.h"

#include <cmath>
#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/util/strings.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/boats.h"
#include "game/level/level_context.h"
#include "game/level/level_seams.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/path/direction8.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"

namespace Map {

namespace {

// Indexed by action number, so the order must match the kAct constants. The names are also the
// first part of the animation keys in the ini file; the empty name of action 0 is not used for
// loading.
const char *const kActionNames[kPersonActions] = {
    "",
    "stay",
    "move",
    "moveWithWater",
    "moveWithBag",
    "dig",
    "repair",
    "build",
    "gather",
    "axe",
    "pick",
    "happy",
    "happy2",
    "pour",
    "talk",
    "boat",
    "ill",
    "putOutFire",
    "greetings",
    "throw",
    "moveWithRabbit",
    "throwRope",
    "moveRope",
    "moveWithEgg",
    "moveRopeWithBag",
    "dragonStrike",
    "moveWithBomb",
};

constexpr int kArrivalMs = 100;
constexpr int kIllMs = 10000;
constexpr int kDoorMs = 4000;
constexpr int kHomeStayMs = 2000;
constexpr int kCaveFadeMs = 250;
// Becomes speedFactor on a rope: a walk ordered at 0.1 pixels per ms goes on at 0.03.
constexpr float kRopeFactor = 0.3f;
constexpr int kRopeLift = 15;

sAnimInstance g_defaultAction;

int Truncate(float v) {
    return mathTruncToInt(v);
}

} // namespace

// An unknown action gives an empty string, so the result is never null.
const char *GetPersonActionName(int action) {
    return action >= 0 && action < kPersonActions ? kActionNames[action] : "";
}

// Gives null for -1, for an unknown id and for an object that is not a person, so callers have to
// test the result.
cPerson *FindPerson(int id) {
    if (id == -1) {
        return nullptr;
    }
    cObjectManager *registry = GetObjectManager();
    if (registry == nullptr) {
        return nullptr;
    }
    return dynamic_cast<cPerson *>(registry->FindById(id));
}

cPerson::cPerson() {
    // Timers begin stopped, so no countdown is pending for a new worker. For homeTimer this also
    // means that HasStayedHome is true until RestartHomeTimer is first called.
    for (sTimer *t : {&rejoiceTimer, &doorTimer, &waitTimer, &arrivalTimer, &illTimer, &homeTimer,
                      &swampTimer}) {
        t->flags = sTimer::kStopped;
    }
    SetFlag(kObjHidden, true);
    SetFlag(kObjPickable, false);
    SetDisabled(true);
}

cPerson::~cPerson() {
    for (auto &row : actionAnims) {
        for (sAnimInstance &anim : row) {
            anim.Release();
        }
    }
    dust.Release();
}

// The returned reference is live: PlayAction and Animate change the worker's own instance through
// it.
sAnimInstance &cPerson::GetActionAnim(int actionIndex, int dir) {
    if (actionIndex < 0 || actionIndex >= kPersonActions || dir < 0 || dir >= kPersonDirections) {
        // The shared fallback is reset on each bad request, so that a timer started by one caller
        // does not show up for the next.
        g_defaultAction = sAnimInstance();
        return g_defaultAction;
    }
    return actionAnims[actionIndex][dir];
}

// ---------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------

bool cPerson::ReadIni(sFilePath file, const char *section) {
    LoadObjectSoundScript("Collect", collectSounds, kPersonSoundsIni);
    return cSubjectObject::ReadIni(file, section);
}

// Builds one key per direction, for example "dig_anim3" for digging in direction 3. A direction
// without a usable name keeps the instance it had.
void cPerson::LoadActionAnimations(sFilePath file, const char *section, int actionIndex) {
    if (actionIndex <= 0 || actionIndex >= kPersonActions) {
        return;
    }
    gFixedStr<64> key;
    Core::cAnimationManager &manager = Core::cAnimationManager::Instance();
    for (int d = 0; d < kPersonDirections; ++d) {
        key.Format("%s_anim%d", kActionNames[actionIndex], d);
        const char *value = iniGetString(file, section, key.c_str(), "");
        if (!IsAnimName(value)) {
            continue;
        }
        if (const sAnimInstance *anim = manager.Get(value)) {
            // The slot may already be filled by an earlier load, so its old instance is released
            // before the new one goes in.
            actionAnims[actionIndex][d].Release();
            actionAnims[actionIndex][d].Assign(*anim);
        }
    }
}

bool cPerson::ReadAnimsIni(sFilePath file, const char *section) {
    // "ill" and "moveWithRabbit" are played too, so they load with the rest;
    // the level-only actions come from LoadLevelActionAnimations.
    for (int a = 1; a < kPersonActions; ++a) {
        if (a == kActMoveWithEgg || a == kActDragonStrike || a == kActMoveWithBomb) {
            continue;
        }
        LoadActionAnimations(file, section, a);
    }
    // Starts the current action again on the newly loaded instance, which also sets the hidden
    // flag to fit that action.
    PlayAction(0, direction, action, 0);
    if (const sAnimInstance *anim = Core::cAnimationManager::Instance().Get("Dust")) {
        dust.Release();
        dust.Assign(*anim);
        // A stopped timer means "no dust" to Animate and Draw, so the dust must not be left
        // running after loading.
        dust.Stop();
    }
    gFixedStr<32> key;
    for (int d = 0; d < kPersonDirections; ++d) {
        // The keys look like "dustDelta3x" and "dustDelta3y"; a missing one leaves that offset at
        // 0.
        key.Format("dustDelta%dx", d);
        dustOffsets[d].x = iniGetInt(file, section, key.c_str(), 0);
        key.Format("dustDelta%dy", d);
        dustOffsets[d].y = iniGetInt(file, section, key.c_str(), 0);
    }
    return true;
}

void cPerson::LoadLevelActionAnimations(int levelNumber, const char *section) {
    int actionIndex = -1;
    if (levelNumber == 6) {
        actionIndex = kActMoveWithEgg;
    } else if (levelNumber == 25) {
        actionIndex = kActDragonStrike;
    } else if (levelNumber == 43) {
        actionIndex = kActMoveWithBomb;
    }
    // On other levels nothing is loaded and the three level actions stay without animations.
    if (actionIndex != -1) {
        LoadActionAnimations(kPersonsIni, section, actionIndex);
    }
}

// Loads an action on first need. One direction with an idHash is enough to count the action as
// loaded, so a partly filled set is not completed here.
void cPerson::EnsureActionAnimations(int actionIndex) {
    if (actionIndex <= 0 || actionIndex >= kPersonActions) {
        return;
    }
    for (int d = 0; d < kPersonDirections; ++d) {
        if (actionAnims[actionIndex][d].idHash != 0) {
            return;
        }
    }
    const Game::cWorkersController *controller = Game::GetWorkersController();
    gFixedStr<32> section;
    // A woman with skin 2 reads section "Woman2"; a man without a workers controller reads
    // "Worker1".
    section.Format("%s%d", isWoman != 0 ? "Woman" : "Worker",
                   controller != nullptr ? controller->GetSkin() : 1);
    LoadActionAnimations(kPersonsIni, section.c_str(), actionIndex);
}

void cPerson::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        // OnEvent answers this event by taking the worker off any boat.
        hub->Subscribe(82, this);
    }
}

void cPerson::OnLoaded() {
    cObject::OnLoaded();
    // The worker's own copy of the shaman shield, started where the worker
    // falls ill and drawn with the worker.
    if (placeEffect0 == nullptr) {
        placeEffect0 = CreatePlaceEffect("EvilShamanShield");
    }
}

// ---------------------------------------------------------------------------
// Orders
// ---------------------------------------------------------------------------

void cPerson::Walk(int target, const tPointPath &path, bool home, float speed) {
    // GetSpeed reads walkSpeed and state, so both are set before SetPath asks for the speed. A
    // speed of 0 selects the default pace.
    walkSpeed = speed;
    targetId = target;
    state = home ? kPersonWalkingHome : kPersonWalking;
    walker.SetPath(path, GetSpeed());
    dust.Stop();
    // Needs a path of at least two points, since OnSegment reads the points at index and index +
    // 1. It plays the action that was set before the order.
    OnSegment(true);
    sEventData e(91);
    e.objectId = id;
    PostEvent(e);
}

// The caller sets action beforehand, and targetId too when the worker is to face its target. Tick
// has no timer that ends this state; it lasts until another order changes it.
void cPerson::DoAction(int dir, int durationMs) {
    state = kPersonActing;
    if (dir == kWorkTowardsTarget) {
        FaceTarget();
    } else {
        direction = dir;
    }
    PlayAction(durationMs, direction, action, 0);
    const int at = Truncate(x);
    // Gathering uses entry 0 of the collect sounds and digging entry 1, so the order in the sound
    // script matters.
    if (action == kActGather) {
        StartObjectSound(0, collectSounds, at, durationMs);
    } else if (action == kActDig) {
        StartObjectSound(1, collectSounds, at, durationMs);
    } else if (action == kActThrowRope) {
        PlayLevelSound("WorkerThrowRope", at, 1.0f);
    }
    sEventData e(42);
    e.objectId = id;
    e.objectId2 = targetId;
    e.resourceKind = kResourceNone;
    e.value0 = durationMs;
    PostEvent(e);
}

void cPerson::Wait(int durationMs, bool talk, bool faceTarget) {
    // An ill worker ignores the order, so that waiting does not cut the illness short.
    if (state == kPersonIll) {
        return;
    }
    state = kPersonWaiting;
    action = talk ? kActTalk : kActStay;
    if (faceTarget) {
        FaceTarget();
    } else {
        direction = 4;
    }
    PlayAction(0, direction, action, 0);
    // When this runs out, Tick only sets the state to idle; the talk or stay animation goes on
    // until another order.
    waitTimer.period = durationMs;
    waitTimer.Restart();
}

// With hide set, the hidden action also hides the object through PlayAction; otherwise the worker
// stands in view, turned to its target.
void cPerson::GoInside(bool hide) {
    state = kPersonInside;
    action = hide ? kActHidden : kActStay;
    FaceTarget();
    PlayAction(0, direction, action, 0);
}

void cPerson::MakeIll() {
    state = kPersonIll;
    action = kActIll;
    PlayAction(0, direction, action, 0);
    // The illness lasts 10 seconds, after which Tick sets the state to idle.
    illTimer.period = kIllMs;
    illTimer.Restart();
    PlaceEffect(0);
    sEventData e(97);
    e.objectId = id;
    PostEvent(e);
}

// Kinds 1 and 2 choose a fixed animation, and other values leave the choice to chance.
void cPerson::Rejoice(int kind, int durationMs) {
    state = kPersonRejoicing;
    if (kind == 1) {
        action = kActHappy;
    } else if (kind == 2) {
        action = kActHappy2;
    } else {
        action = Random::get(100) >= 51 ? kActHappy2 : kActHappy;
    }
    PlayAction(0, direction, action, 0);
    SetHidden(false);
    // Without a positive duration the timer is left untouched, so this call sets no end to the
    // rejoicing.
    if (durationMs > 0) {
        rejoiceTimer.period = durationMs;
        rejoiceTimer.Restart();
    }
}

// The worker greets for 4 seconds; then Tick calls ReleaseFromDoor, which posts event 99.
void cPerson::ShowAtDoor() {
    state = kPersonAtDoor;
    action = kActGreetings;
    PlayAction(0, direction, action, 0);
    SetHidden(false);
    doorTimer.period = kDoorMs;
    doorTimer.Restart();
}

void cPerson::ReleaseFromDoor() {
    // Stopped here because a release can also come before the timer has run out. The state is left
    // as it is.
    doorTimer.Stop();
    sEventData e(99);
    e.objectId = id;
    PostEvent(e);
}

void cPerson::Arrive() {
    // Set before the event goes out, so that an order given in answer to it is not overwritten by
    // the idle state.
    state = kPersonIdle;
    action = kActHidden;
    arrivalTimer.period = kArrivalMs;
    arrivalTimer.Restart();
    sEventData e(92);
    e.objectId = id;
    e.objectId2 = targetId;
    // The load travels with the event, because the worker's own cargo kind is cleared right after
    // it.
    e.resourceKind = cargo.kind;
    e.amount = cargo.amount;
    // The arrival may already have set the worker to work: play action 0
    // only while nothing took it.
    const int before = state;
    PostEvent(e);
    cargo.kind = kResourceNone;
    // Both values are checked, since an answer to the event may change the action and still leave
    // the worker idle.
    if (state == before && action == kActHidden) {
        PlayAction(0, direction, kActHidden, 0);
    }
}

// Only a real change starts a fade, so repeated calls with the same value do not restart it.
void cPerson::SetInCave(bool inside) {
    if (inside && inCave == 0) {
        fade.Set(kCaveFadeMs, 255.0f, 0.0f);
        fade.Restart();
    } else if (!inside && inCave != 0) {
        fade.Set(kCaveFadeMs, 0.0f, 255.0f);
        fade.Restart();
        // Shown at once so that the fade from 0 to 255 can be seen. On the way in, hiding waits
        // until UpdateFade finds the fade finished.
        SetHidden(false);
    }
    inCave = inside ? 1 : 0;
}

// Gives a vector of length 1 along the current segment: a step of (30, 40) has length 50 and gives
// (0.6, 0.8). A worker that is not walking, or a segment without length, gives (0, 0).
void cPerson::GetWalkDirection(float *dx, float *dy) const {
    *dx = 0.0f;
    *dy = 0.0f;
    if (!IsWalking()) {
        return;
    }
    const sPoint a = walker.path[walker.index];
    const sPoint b = walker.path[walker.index + 1];
    const float vx = float(b.x - a.x);
    const float vy = float(b.y - a.y);
    const float length = std::sqrt(vx * vx + vy * vy);
    if (length > 0.0f) {
        *dx = vx / length;
        *dy = vy / length;
    }
}

// Only putting out a fire stretches its animation to durationMs; other actions ignore that value.
// A direction or action out of range plays on the shared fallback.
void cPerson::PlayAction(int durationMs, int dir, int actionIndex, int startFrame) {
    sAnimInstance &anim = GetActionAnim(actionIndex, dir);
    if (actionIndex == kActPutOutFire && durationMs > 0) {
        anim.SetPeriod(durationMs);
    }
    const int count = anim.FrameCount();
    int start = 0;
    if (count > 0 && startFrame > 0) {
        // Turns a frame into its start time: frame 3 of 8 in a period of 800 is 300 ms. The
        // product is formed in 64 bits so that it cannot overflow, and a frame past the end lands
        // 10 ms before the end of the period.
        start = startFrame >= count ? anim.timer.period - 10
                                    : int(int64_t(startFrame) * anim.timer.period / count);
    }
    anim.timer.flags &= uint8_t(~sTimer::kPaused);
    anim.Start(start);
    // Visibility follows the action, so playing any action but the hidden one shows the worker
    // again.
    SetHidden(actionIndex == kActHidden);
}

// If the target cannot be found, the worker keeps the direction it had.
void cPerson::FaceTarget() {
    cObjectManager *registry = GetObjectManager();
    const cObject *target = registry != nullptr ? registry->FindById(targetId) : nullptr;
    if (target == nullptr) {
        return;
    }
    const sPoint t = target->GetPositionInt();
    const sPoint me = GetPositionInt();
    direction = GetDirection8(float(t.x - me.x), float(t.y - me.y));
}

void cPerson::RestartHomeTimer() {
    homeTimer.period = kHomeStayMs;
    homeTimer.Restart();
}

// True once the 2 seconds at home are over. Tick runs this timer in every state.
bool cPerson::HasStayedHome() const {
    return homeTimer.IsStopped();
}

// ---------------------------------------------------------------------------
// Speeds
// ---------------------------------------------------------------------------

float cPerson::GetSpeed() const {
    // The order of the tests is the order of precedence: boat, then the speed given to Walk, then
    // the pace for going home, then the normal one. speedFactor applies to each of them.
    if (inBoat != 0) {
        return boatSpeed * speedFactor;
    }
    if (walkSpeed != 0.0f) {
        return walkSpeed * speedFactor;
    }
    if (state == kPersonWalkingHome && freeWhileGoingHome != 0) {
        return kPersonHomeSpeed * speedFactor;
    }
    return kPersonSpeed * speedFactor;
}

float cPerson::GetAnimationRate() const {
    if (state == kPersonWalkingHome && freeWhileGoingHome != 0) {
        return speedFactor * kPersonHomeAnimRate;
    }
    return speedFactor;
}

// A worker on its way home counts as idle when freeWhileGoingHome is set, although it is still
// walking.
bool cPerson::IsIdle() const {
    return state == kPersonIdle || state == kPersonWaiting ||
           (state == kPersonWalkingHome && freeWhileGoingHome != 0);
}

void cPerson::SetWalkerSpeed() {
    // Changing the walker's speed may measure the current segment, which exists only during a
    // walk.
    if (IsWalking()) {
        walker.SetSpeed(GetSpeed());
    }
}

// ---------------------------------------------------------------------------
// Boats
// ---------------------------------------------------------------------------

void cPerson::ClearBoatStops() {
    boatStopPoints.Clear();
    boatStopIds.Clear();
    nextStop = 0;
}

// The two lists share one index. Stops must be added in path order, because OnSegment compares
// only the next one, and a stop on the last path point is not reached there, as the walk then ends
// in Arrive.
void cPerson::AddBoatStop(int pathIndex, int crossingId) {
    boatStopPoints.PushBack(pathIndex);
    boatStopIds.PushBack(crossingId);
}

sPassengerInfo cPerson::PassengerInfo() const {
    sPassengerInfo info;
    info.direction = direction;
    info.isMan = isWoman == 0 ? 1 : 0;
    info.action = action;
    info.x = Truncate(x);
    info.y = Truncate(y);
    return info;
}

void cPerson::UpdatePassenger(bool moving) {
    cObjectManager *registry = GetObjectManager();
    cBoat *boat = registry != nullptr ? dynamic_cast<cBoat *>(registry->FindById(boatId)) : nullptr;
    if (boat == nullptr) {
        return;
    }
    sPassengerInfo info = PassengerInfo();
    // The report for a passenger that is no longer carried: it overrides two fields and keeps the
    // position and direction.
    if (!moving) {
        info.isMan = 0;
        info.action = kActMove;
    }
    boat->UpdatePassenger(info, moving);
}

void cPerson::SetInBoat(bool entering) {
    if (!entering) {
        sEventData e(73);
        // Reads the id of the stop being handled, so it has to come before nextStop is raised.
        e.objectId = boatStopIds[nextStop];
        e.objectId2 = boatId;
        e.objectId3 = id;
        PostEvent(e);
    }
    nextStop += 1;
    // With stops at points 3 and 7 the worker boards at 3, which makes nextStop 1, and leaves at
    // 7, which makes it 2. No stop is left then, and the boat gets the final report.
    if (nextStop >= boatStopPoints.Count()) {
        UpdatePassenger(false);
    }
    inBoat = entering ? 1 : 0;
    // Called after inBoat has changed, because GetSpeed chooses between boat and walking speed by
    // it.
    SetWalkerSpeed();
}

// Ends the boat trip at once and drops the remaining stops; unlike SetInBoat it posts no event 73.
void cPerson::LeaveBoat() {
    inBoat = 0;
    boatId = -1;
    ClearBoatStops();
    SetWalkerSpeed();
}

void cPerson::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (event->id == 82) {
        LeaveBoat();
    }
}

// ---------------------------------------------------------------------------
// Walking
// ---------------------------------------------------------------------------

void cPerson::OnSegment(bool first) {
    const sPoint a = walker.path[walker.index];
    const sPoint b = walker.path[walker.index + 1];
    const int dir = GetDirection8(float(b.x - a.x), float(b.y - a.y));
    // The first segment starts the animation from the beginning even if the direction is
    // unchanged. Later the animation runs on undisturbed unless the direction changes.
    if (first) {
        PlayAction(0, dir, action, 0);
    } else if (dir != direction) {
        const sAnimInstance &old = GetActionAnim(action, direction);
        int frame = 0;
        if (old.timer.period > 0) {
            // Carries the frame over to the new direction so the steps do not start again: 350 of
            // 800 ms with 8 frames is frame 3.
            frame = int(float(old.timer.value) / float(old.timer.period) * float(old.FrameCount()));
        }
        PlayAction(0, dir, action, frame);
    }
    direction = dir;
    if (nextStop < boatStopPoints.Count() && walker.index == boatStopPoints[nextStop]) {
        // Each stop switches between boarding and leaving, so the stops work in pairs.
        SetInBoat(inBoat == 0);
    }
}

void cPerson::EnterSwamp(int swampObjectId) {
    // UpdateSwamp calls this on every tick inside the swamp, so the same id must not start the
    // fade again.
    if (swampObjectId == swampId) {
        return;
    }
    LeaveSwamp();
    // The leave timer of the previous swamp (or of none) must not detach the
    // worker from the swamp it has just entered.
    swampTimer.Stop();
    swampId = swampObjectId;
    cObjectManager *registry = GetObjectManager();
    cObject *object = registry != nullptr ? registry->FindById(swampObjectId) : nullptr;
    auto *subject = dynamic_cast<cSubjectObject *>(object);
    auto *swamp = dynamic_cast<IPersonSwamp *>(object);
    if (swamp != nullptr) {
        // A disabled swamp does not slow the worker.
        speedFactor = (subject != nullptr && subject->IsDisabled()) ? 1.0f : swamp->GetSlowDown();
        swamp->StartFade(true);
    }
    SetWalkerSpeed();
}

// Starts the fade out and returns how many ms UpdateSwamp should wait before it forgets the swamp.
// swampId is kept until then, so Draw can still show the swamp over the worker.
int cPerson::LeaveSwamp() {
    cObjectManager *registry = GetObjectManager();
    cObject *object =
        (swampId != -1 && registry != nullptr) ? registry->FindById(swampId) : nullptr;
    auto *swamp = dynamic_cast<IPersonSwamp *>(object);
    // Without a swamp, speedFactor is left alone; setting it to 1 here would undo the slow pace of
    // a rope.
    if (swampId == -1) {
        return 50;
    }
    speedFactor = 1.0f;
    const int result = swamp != nullptr ? swamp->StartFade(false) : 50;
    SetWalkerSpeed();
    return result;
}

void cPerson::UpdateSwamp(int ms) {
    cObjectManager *registry = GetObjectManager();
    if (IsWalking() && registry != nullptr) {
        const sPoint me = GetPositionInt();
        sObjectQuery query("swamp", nullptr);
        while (cObject *swamp = query.Next()) {
            if (swamp->IsPointInBound(me, true)) {
                EnterSwamp(swamp->id);
                // A worker that steps back into the same swamp during the leave time is passed
                // over by EnterSwamp. Once the timer runs out, the cleared id lets the next tick
                // enter the swamp afresh.
                if (swampTimer.Update(ms)) {
                    swampId = -1;
                }
                return;
            }
        }
    }
    // Reached when the worker is outside every swamp or not walking.
    if (swampTimer.IsStopped()) {
        swampTimer.period = LeaveSwamp();
        swampTimer.Restart();
    }
    if (swampTimer.Update(ms)) {
        swampId = -1;
    }
}

void cPerson::UpdateRope() {
    if (!IsWalking()) {
        return;
    }
    const sPoint me = GetPositionInt();
    bool under = false;
    sObjectQuery query("rope", nullptr);
    while (cObject *rope = query.Next()) {
        if (!rope->IsPointInBound(me, true)) {
            continue;
        }
        under = true;
        auto *subject = dynamic_cast<cSubjectObject *>(rope);
        // Taken only once per rope, and only when the rope object is disabled. The onRope test
        // keeps savedAction from being overwritten by the rope action on the next tick.
        if (onRope == 0 && dynamic_cast<IPersonRope *>(rope) != nullptr && subject != nullptr &&
            subject->IsDisabled()) {
            savedAction = action;
            action = action == kActMoveWithBag ? kActMoveRopeWithBag : kActMoveRope;
            PlayAction(0, direction, action, 0);
            speedFactor = kRopeFactor;
            ropeX = Truncate(rope->x);
            ropeY = Truncate(rope->y);
            onRope = 1;
            SetWalkerSpeed();
            return;
        }
        // The first rope found around the worker decides; others are not looked at.
        break;
    }
    if (under) {
        return;
    }
    // Off the rope, the action from before it comes back, so a bag carrier goes from
    // moveRopeWithBag to moveWithBag again.
    if (onRope != 0) {
        action = savedAction;
        PlayAction(0, direction, action, 0);
        speedFactor = 1.0f;
        onRope = 0;
        SetWalkerSpeed();
    }
}

void cPerson::UpdateFade(int ms) {
    if (fade.timer.IsStopped()) {
        return;
    }
    if (fade.Update(ms)) {
        fade.timer.Stop();
        // After fading out in a cave the worker is hidden; after fading in it stays visible.
        SetHidden(inCave != 0);
    }
}

// ---------------------------------------------------------------------------
// Tick, animate, draw
// ---------------------------------------------------------------------------

bool cPerson::Tick(int ms) {
    // Swamp and rope come before the move, so a change of speed already counts for this tick's
    // step.
    UpdateSwamp(ms);
    UpdateRope();
    layer = onRope != 0 ? 1 : 0;
    arrivalTimer.Update(ms);
    // The path finder starts from support point 0 of the object it sends, so this offset sets
    // where a worker's paths begin.
    SetSupportPoint(0, sPoint{0, 5});
    UpdateFade(ms);
    switch (state) {
    case kPersonRejoicing:
        if (rejoiceTimer.Update(ms)) {
            sEventData e(98);
            e.objectId = id;
            PostEvent(e);
        }
        break;
    case kPersonAtDoor:
        if (doorTimer.Update(ms)) {
            ReleaseFromDoor();
        }
        break;
    case kPersonWaiting:
        if (waitTimer.Update(ms)) {
            state = kPersonIdle;
        }
        break;
    case kPersonIll:
        if (illTimer.Update(ms)) {
            state = kPersonIdle;
        }
        break;
    case kPersonWalking:
    case kPersonWalkingHome: {
        AddToWalkingTotal(walker.speed);
        const bool reached = walker.Advance(ms);
        float px = 0.0f;
        float py = 0.0f;
        walker.GetPosition(&px, &py);
        // On a rope the height is held at the rope's own y, and only x follows the path.
        if (onRope != 0) {
            py = float(ropeY);
        }
        // Set before Arrive and OnSegment, so that whatever answers their events sees the new
        // position.
        SetPosition(sPointF{px, py});
        if (reached) {
            if (walker.finished != 0) {
                Arrive();
            } else {
                OnSegment(false);
            }
        } else if (inBoat != 0) {
            UpdatePassenger(true);
        }
        break;
    }
    case kPersonActing:
        if (inBoat != 0) {
            UpdatePassenger(true);
        }
        break;
    default:
        break;
    }
    homeTimer.Update(ms);
    UpdateObjectSoundScript(collectSounds, ms);
    return cSubjectObject::Tick(ms);
}

void cPerson::Animate(int ms) {
    cObject::Animate(ms);
    sAnimInstance &anim = GetActionAnim(action, direction);
    // speedFactor counts twice, here and inside GetAnimationRate: at 0.3 a tick of 20 ms advances
    // the animation by 1.8, rounded to 2 ms.
    if (anim.Update(int(std::lround(speedFactor * GetAnimationRate() * float(ms))))) {
        anim.Start(0);
    }
    if (!dust.timer.IsStopped() && dust.Update(ms) && (dust.flags & kAnimLoop)) {
        dust.Start(0);
    }
    if (state == kPersonActing && action == kActRepair && dust.timer.IsStopped()) {
        const sAnimInstance &repair = GetActionAnim(kActRepair, direction);
        // Dust starts at the third frame from the end: with 10 frames that is index 7. Shorter
        // animations raise none.
        if (repair.FrameCount() >= 3 && repair.GetFrameIndex() == repair.FrameCount() - 3) {
            dust.Start(0);
        }
    }
}

void cPerson::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // In a boat the worker draws nothing of itself here; UpdatePassenger passes its pose to the
    // boat.
    if (action != kActHidden && inBoat == 0) {
        sPoint at = ToScreenPoint(*ctx, GetPosition());
        if (cObjectManager *registry = GetObjectManager()) {
            at.y -= Truncate(registry->GetHeightAt(GetPositionInt()));
        }
        // Drawn before the figure, so the dust lies behind it.
        if (!dust.timer.IsStopped()) {
            dust.Draw(
                sPoint{at.x + dustOffsets[direction & 7].x, at.y + dustOffsets[direction & 7].y});
        }
        const int alpha = fade.timer.IsStopped() ? 255 : Truncate(fade.current);
        sPoint figure = at;
        // The offsets move only the figure; dust and the illness sign stay at the worker's place.
        if (action == kActThrow) {
            figure.x += 55;
            figure.y -= 5;
        }
        if (onRope != 0) {
            figure.y -= kRopeLift;
        }
        GetActionAnim(action, direction).DrawScaledAlpha(figure, alpha, objectScale, objectScale);
        // Comes after the figure so that the swamp covers it, and goes on during the leave time
        // while swampId is still set.
        if (swampId != -1) {
            cObjectManager *registry = GetObjectManager();
            if (auto *swamp = dynamic_cast<IPersonSwamp *>(
                    registry != nullptr ? registry->FindById(swampId) : nullptr)) {
                swamp->DrawOverPerson(ctx, figure);
            }
        }
        if (state == kPersonIll) {
            DrawSign(at);
        }
        if (placeEffect0 != nullptr) {
            placeEffect0->Draw(ctx);
        }
    }
    // Outside the visibility test above, so the path also shows for walkers that are hidden or in
    // a boat.
    if (GetTestSwitch(Game_Map_Show_Path) != 0 && IsWalking()) {
        DrawPathDebug(walker.path);
    }
}

} // namespace Map
