/*
 * Implements three captives that a worker can free: a frozen person, a worker turned into a rabbit
 * and a cocoon. Each runs a paid operation and on its completion, at once or after a delay,
 * creates a new worker who rejoices. The captive keeps that worker's id until event 98 names it,
 * then stops being an obstacle and sends the worker to the barn. The frozen person first waits for
 * a camp fire to go out, and the rabbit passes through timed states in Tick.
 */
#include "game/objects/animals/captives.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "game/core/random_streams.h"
#include "game/level/bonuses.h"
#include "game/level/level_context.h"
#include "game/level/level_seams.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/worker_operations.h"
#include "game/level/workers_controller.h"
#include "game/objects/animals/animal_common.h"

namespace Map {

namespace {

// The mode given to KindleFire together with firePeriod; the frozen person thaws when this fire
// goes out.
constexpr int kFireTemporary = 1;
constexpr const char *kGameSoundsIni = "data/snd/gameSounds.ini";
constexpr const char *kUncharmSound = "WorkerUncharmedFromRabbit";

// Support point 0 is relative to the object, so its position is added to get a place on the map.
sPoint SupportPlace(const cObject &object) {
    const sPoint at = object.GetPositionInt();
    const sPoint support = object.GetSupportPoint(0);
    return sPoint{at.x + support.x, at.y + support.y};
}

// The test against -1 is needed because -1 means no worker is awaited; an event that carries -1
// would otherwise match.
bool IsFreedWorker(const sEventData *event, int workerId) {
    return event->id == 98 && workerId != -1 && event->objectId == workerId;
}

} // namespace

// ---------------------------------------------------------------------------
// What the three share
// ---------------------------------------------------------------------------

bool cCaptive::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    return OfferOperationCost(*this, m_type, cost);
}

int cCaptive::OnStartOperation(bool byPlayer) {
    // FreeingAction is the step that differs between captives: the cocoon overrides it with
    // kActGather.
    return StartPaidOperation(*this, byPlayer, m_type, kActMove, FreeingAction(), kActMove);
}

void cCaptive::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(98, this);
    }
}

void cCaptive::SendFreedHome(int workerId) {
    // The obstacle goes first, since the path to the barn is searched in the next call and the
    // worker stands at the captive's own place.
    SetObstacle(false);
    SendWorkerToBarn(workerId);
}

// ---------------------------------------------------------------------------
// The frozen worker
// ---------------------------------------------------------------------------

bool cFrozenPerson::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // Order and width must match WriteBin: an int, then a single byte. The rabbit and the cocoon
    // store their flag as an int instead.
    firePeriod = s.ReadInt();
    isAddWorkerToBarn = s.ReadByte() != 0;
    return !s.HasFailed();
}

bool cFrozenPerson::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    firePeriod = iniGetInt(file, section, "firePeriod", 0);
    isAddWorkerToBarn = iniGetInt(file, section, "isAddWorkerToBarn", 0) != 0;
    return true;
}

void cFrozenPerson::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(firePeriod);
    s.WriteByte(isAddWorkerToBarn ? 1 : 0);
}

void cFrozenPerson::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("firePeriod", firePeriod);
    w.Int("isAddWorkerToBarn", isAddWorkerToBarn ? 1 : 0);
}

void cFrozenPerson::SubscribeEvents(cEventDispatcher *hub) {
    cCaptive::SubscribeEvents(hub);
    if (hub != nullptr) {
        // Event 33 reports the fire's end, which starts the thaw; the base class already asks for
        // 98.
        hub->Subscribe(33, this);
    }
}

bool cFrozenPerson::OnWorkerArrived(int workerId) {
    const bool accepted = cSubjectObject::OnWorkerArrived(workerId);
    // Event 100 is posted only for a worker the base class has accepted.
    if (accepted) {
        PostEvent(EventAtObject(*this, 100));
    }
    return accepted;
}

bool cFrozenPerson::OnOperationComplete() {
    cObjectFactory *factory = GetObjectFactory();
    cObjectManager *registry = GetObjectManager();
    if (factory != nullptr && registry != nullptr) {
        gArray<cObject *> created;
        factory->CreateFromIni(kBonusesIni, "Fire", created, -1, SupportPlace(*this));
        // The fire's id is kept because event 33 is compared with it. If no fire can be kindled,
        // fireId is left alone and the created objects are destroyed.
        if (created.Count() > 0 && KindleFire(created[0], kFireTemporary, firePeriod)) {
            fireId = registry->AddObject(created[0]);
            for (int i = 1; i < created.Count(); ++i) {
                registry->AddObject(created[i]);
                created[i]->OnLoaded();
            }
        } else {
            // Without a fire there is nothing to go out: the worker would
            // stay frozen for good.
            errLog("\"%s\" [Fire]: no camp fire to warm the frozen worker \"%s\"\n", kBonusesIni,
                   name.c_str());
            for (cObject *object : created) {
                factory->DestroyObject(object);
            }
        }
    }
    // The operation is used up, whether or not a fire burns.
    SetDisabled(true);
    return true;
}

void cFrozenPerson::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // The two branches follow each other in time: the fire's end creates the worker, and a later
    // event 98 for that worker sends it home and removes the captive.
    if (event->id == 33 && fireId != -1 && event->objectId == fireId) {
        Thaw();
        fireId = -1;
    } else if (IsFreedWorker(event, newWorkerId)) {
        SendFreedHome(newWorkerId);
        newWorkerId = -1;
        Kill();
    }
}

void cFrozenPerson::Thaw() {
    const cPerson *worker =
        CreateFreedWorker(Game::kWorkerMan, GetPositionInt(), isAddWorkerToBarn, 1000);
    PlayAtObject(*this, "WorkerJoy");
    // With -1 no event 98 can match, so nobody is sent home.
    newWorkerId = worker != nullptr ? worker->id : -1;
    sEventData e = EventAtObject(*this, 101);
    // The event is built for the captive and then given the new worker's id, so listeners learn
    // who was freed.
    e.objectId = newWorkerId;
    PostEvent(e);
    // Only hidden, not killed, because the object must still receive event 98 for its worker.
    SetHidden(true);
}

// ---------------------------------------------------------------------------
// The rabbit
// ---------------------------------------------------------------------------

bool cWorkerBewitchedToRabbit::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    isAddWorkerToBarn = s.ReadInt() != 0;
    return !s.HasFailed();
}

bool cWorkerBewitchedToRabbit::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    isAddWorkerToBarn = iniGetInt(file, section, "isAddWorkerToBarn", 0) != 0;
    return true;
}

void cWorkerBewitchedToRabbit::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(isAddWorkerToBarn ? 1 : 0);
}

void cWorkerBewitchedToRabbit::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    IniWriter{file, section}.Int("isAddWorkerToBarn", isAddWorkerToBarn ? 1 : 0);
}

void cWorkerBewitchedToRabbit::OnLoaded() {
    cObject::OnLoaded();
    soundDelay.period = iniGetInt(kGameSoundsIni, kUncharmSound, "delay", 0);
    // The old effects are deleted first, so loading the object again does not leak them.
    delete placeEffect0;
    placeEffect0 = CreatePlaceEffect("RabbitUncharmed");
    delete placeEffect1;
    placeEffect1 = CreatePlaceEffect("bonusAppear");
}

bool cWorkerBewitchedToRabbit::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    SetAnimation(kAnimUncharm, false);
    // The timer runs as long as the uncharming animation, so Tick starts the effects when it ends.
    // The sound has its own delay and does not depend on the states.
    RunOnce(timerA, AnimPeriod(*this, kAnimUncharm));
    state = kUncharming;
    RunOnce(soundDelay, soundDelay.period);
    SetDisabled(true);
    return true;
}

bool cWorkerBewitchedToRabbit::Tick(int ms) {
    // Each expiry moves one state on: after the animation the effects play, 300 ms later the
    // worker appears, and then kFreed waits for event 98. The expiry of the last 1000 ms changes
    // nothing.
    if (timerA.Update(ms)) {
        if (state == kUncharming) {
            RunOnce(timerA, 300);
            PlaceEffect(0);
            PlaceEffect(1);
            state = kEffects;
        } else if (state == kEffects) {
            FreeWorker();
            SetAnimation(kAnimLeft, false);
            layer += 1;
            RunOnce(timerA, 1000);
            state = kFreed;
        }
    } else if (state == kDone) {
        // OnEvent only sets kDone; the object is removed here, in a later tick, and not while an
        // event is being handled.
        Kill();
    }
    if (soundDelay.Update(ms)) {
        PlayAtObject(*this, kUncharmSound);
    }
    return cSubjectObject::Tick(ms);
}

void cWorkerBewitchedToRabbit::FreeWorker() {
    // A joining worker leaves the choice to the controller's alternation. For one that does not
    // join, kWorkerAnyKind would give a man each time, so the kind is drawn here.
    const int kind = isAddWorkerToBarn ? Game::kWorkerAnyKind : Random::get(2);
    const cPerson *worker = CreateFreedWorker(kind, GetPositionInt(), isAddWorkerToBarn, 3000);
    newWorkerId = worker != nullptr ? worker->id : -1;
    PostEvent(EventAtObject(*this, 103));
}

void cWorkerBewitchedToRabbit::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // The state is tested too, so only a rabbit whose worker is already out reacts.
    if (state == kFreed && IsFreedWorker(event, newWorkerId)) {
        OpenFogArea(0, 0, false);
        SendFreedHome(newWorkerId);
        newWorkerId = -1;
        state = kDone;
    }
}

// ---------------------------------------------------------------------------
// The cocoon
// ---------------------------------------------------------------------------

bool cCocoon::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    isAddToBarn = s.ReadInt() != 0;
    // Handed on unchanged as the worker kind: 0 is a man, 1 a woman and 2 leaves it to the
    // controller.
    sex = s.ReadInt();
    return !s.HasFailed();
}

bool cCocoon::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    isAddToBarn = iniGetInt(file, section, "isAddToBarn", 0) != 0;
    sex = iniGetInt(file, section, "sex", 0);
    return true;
}

void cCocoon::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteInt(isAddToBarn ? 1 : 0);
    s.WriteInt(sex);
}

void cCocoon::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Int("isAddToBarn", isAddToBarn ? 1 : 0);
    w.Int("sex", sex);
}

int cCocoon::FreeingAction() {
    return kActGather;
}

void cCocoon::OnLoaded() {
    cObject::OnLoaded();
    // A fresh draw between 6 and 14 seconds each time keeps several cocoons from wriggling in
    // step.
    RunOnce(wriggleTimer, Random::getPeriod(6000, 14000));
}

bool cCocoon::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    // The worker appears at the cocoon's support point as soon as the operation is complete, with
    // no timed states in between.
    const cPerson *worker = CreateFreedWorker(sex, SupportPlace(*this), isAddToBarn, 1000);
    PlayAtObject(*this, "WorkerJoy");
    workerId = worker != nullptr ? worker->id : -1;
    sEventData e = EventAtObject(*this, 102);
    e.objectId = workerId;
    PostEvent(e);
    SetDisabled(true);
    // Stopped so that a later wriggle cannot replace the opening animation.
    wriggleTimer.Stop();
    SetAnimation(kAnimOpen, false);
    return true;
}

void cCocoon::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    if (IsFreedWorker(event, workerId)) {
        // Unlike the other two captives, the cocoon is not killed: it stays on the map, opened.
        SendFreedHome(workerId);
        workerId = -1;
    }
}

bool cCocoon::Tick(int ms) {
    if (wriggleTimer.Update(ms)) {
        SetAnimation(kAnimWriggle, false);
        RunOnce(wriggleTimer, Random::getPeriod(6000, 14000));
    }
    return cSubjectObject::Tick(ms);
}

void cCocoon::Animate(int ms) {
    cObject::Animate(ms);
    // Only a finished wriggle returns to the still picture; the opening animation is left as it
    // is, so an opened cocoon does not close again.
    if (currentAnimation == kAnimWriggle && CurrentAnimFinished(*this)) {
        SetAnimation(kAnimStill, false);
    }
}

} // namespace Map
