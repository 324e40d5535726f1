/*
 * Keeps a passage blocked until a worker's operation or a count of events opens it, and picks the
 * picture for each state. The state runs one way, from closed through opening to opened:
 * BeginOpening is reached from OnWorkerArrived or OnEvent, BecomeOpened from the end of the
 * animation or of the operation. OnLoaded has to run before events are counted, since it sets the
 * closed state, the obstacle and the hash that deliveries are compared with.
 */
#include "game/objects/ways/door.h"

#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/person.h"
#include "game/level/record_io.h"

namespace Map {

using namespace ways;

void cDoor::OnEvent(const sEventData *event) {
    // Counting stops once the door leaves the closed state, so later events can't start the
    // opening again.
    if (event != nullptr && state == kClosed) {
        if (openingMode == kModeEggs && event->id == 85) {
            eggCount += 1;
            // The test is for equality after the increment: a target of 3 opens on the third egg,
            // while a target of 0 is not reached by counting up.
            if (eggCount == targetEggCounter) {
                BeginOpening();
            }
        } else if (openingMode == kModeDeliveries && event->id == 86 &&
                   (target.Empty() || event->tag == targetHash)) {
            eventCount += 1;
            // A nonzero selfCounter is compared with the door's own count of matching events; with
            // 0, the value0 carried by the event is compared with targetCounter instead. With
            // selfCounter 2 the second match opens the door, whatever value0 holds.
            const bool reached =
                selfCounter != 0 ? eventCount == selfCounter : event->value0 == targetCounter;
            if (reached) {
                BeginOpening();
            }
        }
    }
    cSubjectObject::OnEvent(event);
}

bool cDoor::ReadBin(cBinaryStream &stream) {
    if (!cSubjectObject::ReadBin(stream)) {
        return false;
    }
    randomAnimFactor = stream.ReadFloat();
    targetEggCounter = stream.ReadInt();
    targetCounter = stream.ReadInt();
    selfCounter = stream.ReadInt();
    target.FromText(stream.ReadString());
    openSound.FromText(stream.ReadString());
    return true;
}

bool cDoor::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    randomAnimFactor = iniGetFloat(file, section, "randomAnimFactor", 0.0f);
    targetEggCounter = iniGetInt(file, section, "targetEggCounter", 0);
    targetCounter = iniGetInt(file, section, "targetCounter", 0);
    selfCounter = iniGetInt(file, section, "selfCounter", 0);
    target.FromText(iniGetString(file, section, "target", ""));
    openSound.FromText(iniGetString(file, section, "openSound", ""));
    return true;
}

bool cDoor::ReadAnimsBin(cBinaryStream &stream) {
    closedIdle.Clear();
    openedIdle.Clear();
    ReadAnimRefListBin(closedIdle, stream);
    ReadAnimRefListBin(openedIdle, stream);
    openRef.ReadBin(stream);
    return cSubjectObject::ReadAnimsBin(stream);
}

bool cDoor::ReadAnimsIni(sFilePath file, const char *section) {
    const bool ok = cSubjectObject::ReadAnimsIni(file, section);
    closedIdle.Clear();
    openedIdle.Clear();
    ReadAnimRefListIni("closed_idle", file, section, closedIdle);
    ReadAnimRefListIni("opened_idle", file, section, openedIdle);
    openRef.ReadIni("open", file, section);
    return ok;
}

void cDoor::WriteBin(cBinaryStream &stream) const {
    cSubjectObject::WriteBin(stream);
    stream.WriteFloat(randomAnimFactor);
    stream.WriteInt(targetEggCounter);
    stream.WriteInt(targetCounter);
    stream.WriteInt(selfCounter);
    stream.WriteString(target.c_str());
    stream.WriteString(openSound.c_str());
}

void cDoor::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    const IniWriter w{file, section};
    w.Float("randomAnimFactor", randomAnimFactor);
    w.Int("targetEggCounter", targetEggCounter);
    w.Int("targetCounter", targetCounter);
    w.Int("selfCounter", selfCounter);
    w.Text("target", target.c_str());
    w.Text("openSound", openSound.c_str());
}

void cDoor::WriteAnimsBin(cBinaryStream &stream) const {
    WriteAnimRefListBin(stream, closedIdle);
    WriteAnimRefListBin(stream, openedIdle);
    openRef.WriteBin(stream);
    cSubjectObject::WriteAnimsBin(stream);
}

void cDoor::WriteAnimsIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteAnimsIni(file, section);
    WriteAnimRefListIni(file, section, "closed_idle", closedIdle);
    WriteAnimRefListIni(file, section, "opened_idle", openedIdle);
    openRef.WriteIni(file, section, "open");
}

void cDoor::PickIdle(const gArray<sAnimRef> &list) {
    current.Stop();
    const int n = list.Count();
    if (n == 0) {
        return;
    }
    int chosen = 0;
    if (n > 1) {
        // The first entry is the default and randomAnimFactor the chance of leaving it. The 0.9999
        // keeps r below 1 for a draw of 32767, so a factor of 1 still wins then.
        const float r = float(Random::NextAuxiliary()) / 32767.0f * 0.9999f;
        if (randomAnimFactor > r) {
            // Skips entry 0: with 4 entries the remainder by 3 is 0 to 2, and adding 1 gives 1 to
            // 3.
            chosen = Random::NextAuxiliary() % (n - 1) + 1;
        }
    }
    current.Play(list[chosen]);
}

void cDoor::OnLoaded() {
    cSubjectObject::OnLoaded();
    targetHash = target.Empty() ? 0 : int32_t(HashString(target.c_str()));
    PickIdle(closedIdle);
    SetObstacle(true);
    state = kClosed;
}

void cDoor::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(85, this);
        hub->Subscribe(86, this);
    }
}

void cDoor::Animate(int ms) {
    if (current.Update(ms)) {
        OnAnimationEnd();
    }
    cSubjectObject::Animate(ms);
}

// An idle that ends is followed by a new pick from the same list, so the choice can change from
// one run to the next, while the end of the opening animation opens the door.
void cDoor::OnAnimationEnd() {
    switch (state) {
    case kClosed:
        PickIdle(closedIdle);
        break;
    case kOpening:
        BecomeOpened();
        break;
    default:
        PickIdle(openedIdle);
        break;
    }
}

void cDoor::BeginOpening() {
    if (!openSound.Empty()) {
        PlayLevelSound(openSound.c_str(), mathTruncToInt(x), 1.0f);
    }
    current.Play(openRef);
    state = kOpening;
    if (!current.playing && openingMode != kModeWorkers) {
        // No operation ends this opening: without its picture the door opens
        // at once.
        BecomeOpened();
    }
}

void cDoor::BecomeOpened() {
    ReleaseObstacle(*this);
    state = kOpened;
    // A worker's operation may finish before the opening animation does. The animation then plays
    // on, and its end, met in the opened state, picks the first opened idle.
    if (openingMode != kModeWorkers) {
        PickIdle(openedIdle);
    }
}

void cDoor::Draw(const sObjectDrawContext *ctx) {
    current.Draw(*this, ctx, 255);
    cSubjectObject::Draw(ctx);
}

bool cDoor::OnMouseEnter(sPoint point) {
    if (state == kOpened) {
        return false;
    }
    return cSubjectObject::OnMouseEnter(point);
}

bool cDoor::GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) {
    if (cost != nullptr) {
        *cost = GetOperationCostRecord(params, kOpTypeOpen);
    }
    return true;
}

// While the door is opening this gives null and GetHint supplies the text; in the other two states
// it is the other way round.
const char *cDoor::GetStateHint() {
    if (state == kClosed) {
        return "#OBJECT_HINT_CLOSED";
    }
    return state == kOpened ? "#OBJECT_HINT_OPENED" : nullptr;
}

const char *cDoor::GetHint() {
    return state == kOpening ? "#OBJECT_HINT_OPEN" : nullptr;
}

int cDoor::OnStartOperation(bool byPlayer) {
    const int check = CheckOrderStart(*this, byPlayer, kOpTypeOpen);
    // A check of -1 means no objection; another value is already the answer to the order.
    if (check != -1) {
        return check;
    }
    if (state != kClosed) {
        return kStartRefuse;
    }
    operation.SetKinds(kActMove, personVisibleState, kActMove);
    StartOperation(kOpTypeOpen);
    return kStartAccept;
}

bool cDoor::OnWorkerArrived(int workerId) {
    if (!cSubjectObject::OnWorkerArrived(workerId)) {
        return false;
    }
    // An arrival while the door is already opening is accepted but does not restart the sound or
    // the animation.
    if (state == kClosed) {
        BeginOpening();
    }
    return true;
}

bool cDoor::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    // The base call above runs in either case, but if the animation's end has already opened the
    // door, nothing is left to do here and the answer is false.
    if (state != kOpening) {
        return false;
    }
    BecomeOpened();
    return true;
}

} // namespace Map
