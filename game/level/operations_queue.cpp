/*
 * Keeps the ids of objects that wait for workers and, on each Update, tries to serve them from
 * front to back. An entry is either served directly or, when its object needs workers from home,
 * in two stages: an idle worker is sent home and the entry is marked, then a later pass uses a
 * worker found at home. Entries drop out once their operation has all its workers, on event 15 for
 * their object, or when cancelled. Objects are looked up by id each time, so the queue holds no
 * object pointers.
 */
#include "game/level/operations_queue.h"

#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/subject_object.h"
#include "game/level/workers_controller.h"

namespace Game {

namespace {

// It lives as long as the program, so GetEntry can return a reference to it for an index out of
// range.
const cOperationsQueue::sEntry g_emptyEntry;

// The cast gives null for an object of another class, so callers treat it just like a missing one.
Map::cSubjectObject *FindSubject(int id) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (registry == nullptr || id == -1) {
        return nullptr;
    }
    return dynamic_cast<Map::cSubjectObject *>(registry->FindById(id));
}

} // namespace

void cOperationsQueue::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(15, this);
    }
}

void cOperationsQueue::OnEvent(const sEventData *event) {
    cObserver::OnEvent(event);
    if (event->id != 15) {
        return;
    }
    // Add keeps ids unique, so the search can stop at the first match.
    for (int i = 0; i < m_entries.Count(); ++i) {
        if (m_entries[i].objectId == event->objectId) {
            Remove(i);
            return;
        }
    }
}

// The reference points into the list itself, so do not keep it across a call that adds or removes
// entries.
const cOperationsQueue::sEntry &cOperationsQueue::GetEntry(int i) const {
    if (i < 0 || i >= m_entries.Count()) {
        return g_emptyEntry;
    }
    return m_entries[i];
}

bool cOperationsQueue::Contains(int objectId) const {
    if (objectId == -1) {
        return false;
    }
    for (int i = 0; i < m_entries.Count(); ++i) {
        if (m_entries[i].objectId == objectId) {
            return true;
        }
    }
    return false;
}

void cOperationsQueue::Add(int objectId) {
    if (objectId == -1 || Contains(objectId)) {
        return;
    }
    sEntry entry;
    entry.objectId = objectId;
    const Map::cSubjectObject *subject = FindSubject(objectId);
    // An id without a subject object is still queued, at the back.
    if (subject == nullptr || subject->workersNeeded <= 1) {
        m_entries.PushBack(entry);
        return;
    }
    // Objects that need several workers are served first.
    gSmallArray<sEntry, 30> rest = m_entries;
    // The list is rebuilt to put the new entry in front: [4, 7] becomes [9, 4, 7]. If 12 also
    // needs several workers and is added next, it goes ahead of 9, so the latest of these is
    // served first.
    m_entries.Clear();
    m_entries.PushBack(entry);
    for (int i = 0; i < rest.Count(); ++i) {
        m_entries.PushBack(rest[i]);
    }
}

void cOperationsQueue::Remove(int i) {
    m_entries.RemoveAt(i);
}

void cOperationsQueue::Cancel(int objectId) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    Map::cObject *object =
        registry != nullptr && objectId != -1 ? registry->FindById(objectId) : nullptr;
    // An id that the registry cannot find leaves the queue unchanged.
    if (object == nullptr) {
        return;
    }
    for (int i = 0; i < m_entries.Count(); ++i) {
        if (m_entries[i].objectId == objectId) {
            // Only an object that is actually queued has its operation cancelled.
            object->CancelOperation();
            Remove(i);
            return;
        }
    }
}

// The index comes back unchanged in every case. After a removal it names the entry that followed,
// so callers ask HasAllWorkers to decide whether to step on.
int cOperationsQueue::FinishIfComplete(Map::cSubjectObject *target, int i) {
    if (target == nullptr) {
        return i;
    }
    target->RequestWorkers();
    if (target->operation.HasAllWorkers()) {
        Remove(i);
    }
    return i;
}

// The person found only proves that someone idle at home can reach the object; he is not passed
// on, and the request for workers is made by the target. True therefore means that such a worker
// exists, not that the entry is finished.
bool cOperationsQueue::AssignHomeWorker(int &i, Map::cSubjectObject *target) {
    cWorkersController *controller = GetWorkersController();
    if (controller == nullptr) {
        return false;
    }
    for (int w = 0; w < controller->GetWorkerCount(); ++w) {
        const Map::cPerson *person = controller->GetWorker(w);
        if (person == nullptr || person->state != Map::kPersonIdle || person->atHome == 0) {
            continue;
        }
        if (!controller->CanIdleWorkerReach(m_entries[i].objectId, person)) {
            continue;
        }
        // The mark is cleared before the call below, because after a removal i would name a
        // different entry or lie past the end.
        m_entries[i].calledHome = 0;
        i = FinishIfComplete(target, i);
        return true;
    }
    return false;
}

// Sends the first idle worker who can reach the barn and marks the entry, so that later passes
// look for a worker at home instead of sending another one.
bool cOperationsQueue::CallWorkerHome(int i) {
    cWorkersController *controller = GetWorkersController();
    if (controller == nullptr) {
        return false;
    }
    const Map::cObject *barn = controller->GetBarn();
    for (int w = 0; w < controller->GetWorkerCount(); ++w) {
        const Map::cPerson *person = controller->GetWorker(w);
        if (person == nullptr || !person->IsIdle() || !controller->CanReach(barn, person, true)) {
            continue;
        }
        controller->SendWorkerHome(person->id, Map::kActMove, true);
        m_entries[i].calledHome = 1;
        return true;
    }
    return false;
}

void cOperationsQueue::Update() {
    cWorkersController *controller = GetWorkersController();
    if (controller == nullptr || Map::GetObjectManager() == nullptr) {
        return;
    }
    int i = 0;
    while (i < m_entries.Count()) {
        // A copy is taken because the calls below may remove the entry from the list.
        const sEntry entry = m_entries[i];
        Map::cSubjectObject *target = FindSubject(entry.objectId);
        // Idle workers are counted again for each entry, since an earlier one may have taken the
        // last of them. The entries that remain keep their places.
        if (controller->CountIdleWorkers(false) == 0) {
            i += 1;
            continue;
        }
        // A worker was already sent home for this entry. Until one at home can serve it, the entry
        // waits and the pass goes on to the next.
        if (entry.calledHome != 0) {
            int at = i;
            if (AssignHomeWorker(at, target) && target != nullptr &&
                target->operation.workers.Count() == target->operation.required &&
                target->operation.state == kOpCalling) {
                continue; // the entry was removed: i now names the next one
            }
            i += 1;
            continue;
        }
        // An object out of reach stays queued and is tried again on the next Update.
        if (!controller->IsTargetReachable(entry.objectId, false, true, true)) {
            i += 1;
            continue;
        }
        if (target != nullptr && target->NeedsWorkersFromHome()) {
            int at = i;
            // With nobody suitable at home, a worker is called and the pass moves on. If one was
            // found, the index advances only while workers are still lacking, as a full operation
            // has just lost its entry.
            if (!AssignHomeWorker(at, target)) {
                CallWorkerHome(i);
                i += 1;
            } else if (!target->operation.HasAllWorkers()) {
                i += 1;
            }
            continue;
        }
        FinishIfComplete(target, i);
        // When entry 0 of [4, 7, 9] is completed, the list becomes [7, 9] and index 0 already
        // names 7; stepping on would skip it. A null target keeps its entry, so the index must
        // advance or the loop would never end.
        if (target == nullptr || !target->operation.HasAllWorkers()) {
            i += 1;
        }
    }
}

} // namespace Game
