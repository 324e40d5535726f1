/*
 * Takes a lost cow from grazing to its house and off the map. Events tagged with the house's name
 * hash set two flags, and until both are set a worker cannot be sent. When the worker's operation
 * completes, LeadToHouse finds the path and sends worker and cow along it; Tick then moves the cow
 * until ArriveAtHouse posts its two events and removes it. The records here add just the house's
 * name to the base data, so the hash has to be made again in OnLoaded.
 */
#include "game/objects/animals/cow.h"

#include "engine/data/ini_file.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/worker_operations.h"
#include "game/level/workers_controller.h"
#include "game/objects/animals/animal_common.h"

namespace Map {

bool cCow::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    cowHouse.FromText(s.ReadString());
    return !s.HasFailed();
}

bool cCow::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    cowHouse.FromText(iniGetString(file, section, "cowHouse", ""));
    return true;
}

void cCow::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    s.WriteString(cowHouse.c_str());
}

void cCow::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    IniWriter{file, section}.Text("cowHouse", cowHouse.c_str());
}

void cCow::OnLoaded() {
    cObject::OnLoaded();
    cowHouseHash = int32_t(HashString(cowHouse.c_str()));
    RunOnce(grazeTimer, Random::getPeriod(5000, 15000));
}

void cCow::SubscribeEvents(cEventDispatcher *hub) {
    cSubjectObject::SubscribeEvents(hub);
    if (hub != nullptr) {
        hub->Subscribe(41, this);
        hub->Subscribe(16, this);
    }
}

void cCow::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // A zero hash means OnLoaded has not named a house yet, so no event may match; otherwise one
    // with tag 0 would count as the house's.
    if (cowHouseHash == 0 || event->tag != cowHouseHash) {
        return;
    }
    if (event->id == 41) {
        houseReachable = 1;
    } else if (event->id == 16) {
        houseWorking = 1;
    }
}

int cCow::GetOperationState() {
    return HouseReady() ? cSubjectObject::GetOperationState() : 3;
}

bool cCow::OnClick(bool byPlayer) {
    PlayAtObject(*this, "CowClick");
    return cSubjectObject::OnClick(byPlayer);
}

const char *cCow::GetHint() {
    // A base hint wins. Of the cow's own two, the missing path comes first, so a house both
    // unreached and broken shows only the path hint.
    if (const char *hint = cSubjectObject::GetHint()) {
        return hint;
    }
    if (clickInfoShown) {
        if (houseReachable == 0) {
            return "#OBJECT_HINT_NO_PATH_TO_COWHOUSE";
        }
        if (houseWorking == 0) {
            return "#OBJECT_HINT_COWHOUSE_BROKEN";
        }
    }
    return nullptr;
}

int cCow::OnStartOperation(bool byPlayer) {
    if (operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!HouseReady()) {
        return kStartRefuse;
    }
    operation.SetKinds(kActMove, kActGather, kActMove);
    StartOperation(kFetchType);
    return kStartAccept;
}

bool cCow::OnWorkerArrived(int workerId) {
    const bool accepted = cSubjectObject::OnWorkerArrived(workerId);
    if (accepted) {
        // Each accepted arrival overwrites the last one; LeadToHouse sends this worker ahead of
        // the cow.
        leaderId = workerId;
    }
    return accepted;
}

bool cCow::OnOperationComplete() {
    cSubjectObject::OnOperationComplete();
    LeadToHouse();
    return true;
}

// With no house, finder or path it returns while state is still kGrazing, and the cow goes on
// grazing where it stands.
void cCow::LeadToHouse() {
    cObjectManager *registry = GetObjectManager();
    const cObject *house = registry != nullptr ? registry->FindByNameHash(cowHouseHash) : nullptr;
    cPathFinder *finder = AnimalPathFinder();
    if (house == nullptr || finder == nullptr) {
        return;
    }
    cowHouseId = house->id;
    tPointPath path;
    finder->FindPathToObject(-1, this, path, house);
    if (path.Count() == 0) {
        return;
    }
    walker.Start(path, kLeadSpeed);
    // The worker is sent at once and the cow holds back for 1000 ms. Both use kLeadSpeed, so the
    // cow neither catches up nor falls further behind.
    RunOnce(startDelay, kStartDelayMs);
    SetDisabled(true);
    if (leaderId != -1) {
        if (Game::cWorkersController *controller = Game::GetWorkersController()) {
            controller->SendWorker(leaderId, cowHouseId, kActMove, -1, kLeadSpeed);
        }
    }
    state = kLed;
}

void cCow::ArriveAtHouse() {
    sEventData entered = EventAtObject(*this, 57);
    entered.objectId = cowHouseId;
    // Both events are built from the cow itself, so they are posted before Kill. Leaving kLed also
    // keeps Tick from arriving twice.
    PostEvent(entered);
    sEventData found = EventAtObject(*this, 58);
    found.value0 = 1;
    PostEvent(found);
    state = kArrived;
    Kill();
}

bool cCow::Tick(int ms) {
    if (state == kGrazing) {
        if (grazeTimer.Update(ms)) {
            int period = 0;
            // The two animations alternate: a gesture lasts one period of its animation, grazing a
            // random 5 to 15 seconds.
            if (currentAnimation == kAnimGraze) {
                SetAnimation(kAnimGesture, false);
                period = AnimPeriod(*this, kAnimGesture);
            } else {
                SetAnimation(kAnimGraze, false);
                period = Random::getPeriod(5000, 15000);
            }
            RunOnce(grazeTimer, period);
        }
    } else if (state == kLed) {
        startDelay.Update(ms);
        if (startDelay.IsStopped()) {
            const bool ended = walker.Advance(ms, &GetAnimPlayer(kAnimWalk));
            SetPosition(WalkerPlace(walker, GetPosition()));
            // The walking animations follow kAnimWalk in order of direction, so direction 3 shows
            // animation 2 + 3 = 5.
            currentAnimation = walker.direction + kAnimWalk;
            if (ended) {
                ArriveAtHouse();
            }
        }
    }
    return cSubjectObject::Tick(ms);
}

} // namespace Map
