/*
 * Creates, connects and destroys the level's operations queue and workers controller, and offers
 * functions that reach them through their global accessors. CreateWorkerParts comes first, then
 * SubscribeWorkerParts and StartWorkerParts; ReleaseWorkerParts ends their life. The wrappers
 * check for a missing part, so calls made outside that span do nothing or return 0 or false.
 */
#include "game/level/worker_parts.h"

#include <new>

#include "game/core/event_hub.h"
#include "game/level/level_context.h"
#include "game/level/operations_queue.h"
#include "game/level/person.h"
#include "game/level/workers_controller.h"

namespace Game {

void CreateWorkerParts(int level, int skin) {
    // Old parts go first, since installing new pointers over them would lose them while they were
    // still subscribed.
    ReleaseWorkerParts();
    // A failed allocation gives null instead of an exception; that null is installed and treated
    // as a missing part.
    auto *queue = new (std::nothrow) cOperationsQueue();
    auto *controller = new (std::nothrow) cWorkersController();
    if (controller != nullptr) {
        controller->SetLevelNumber(level);
        controller->SetSkin(skin);
    }
    SetOperationsQueue(queue);
    SetWorkersController(controller);
}

void SubscribeWorkerParts(cEventDispatcher *hub) {
    if (cWorkersController *controller = GetWorkersController()) {
        controller->SubscribeEvents(hub);
    }
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        queue->SubscribeEvents(hub);
    }
}

void StartWorkerParts(int level, int workers) {
    cWorkersController *controller = GetWorkersController();
    if (controller == nullptr) {
        return;
    }
    // The level number is set again, as the level started may differ from the one given at
    // creation.
    controller->SetLevelNumber(level);
    for (int i = 0; i < workers; ++i) {
        controller->CreateWorkerInBarn(false, kWorkerAnyKind);
    }
}

void ReleaseWorkerParts() {
    cOperationsQueue *queue = GetOperationsQueue();
    cWorkersController *controller = GetWorkersController();
    // The globals are cleared before anything is destroyed, so code running during the teardown
    // finds no part rather than a dying one. The local copies keep the pointers for the deletes.
    SetOperationsQueue(nullptr);
    SetWorkersController(nullptr);
    // Unsubscribing has to precede the deletes, or the dispatcher would keep pointers to freed
    // objects.
    if (g_eventDispatcher != nullptr) {
        g_eventDispatcher->UnsubscribeAll(queue);
        g_eventDispatcher->UnsubscribeAll(controller);
    }
    delete queue;
    delete controller;
}

int CountIdleLevelWorkers() {
    const cWorkersController *controller = GetWorkersController();
    return controller != nullptr ? controller->CountIdleWorkers(false) : 0;
}

void UpdateLevelWorkers(int ms) {
    if (cWorkersController *controller = GetWorkersController()) {
        controller->Update(ms);
    }
}

// Lets go the workers whose state is kPersonAtDoor and returns how many there were; empty worker
// slots are skipped.
int ReleaseWaitingWorkers() {
    const cWorkersController *controller = GetWorkersController();
    if (controller == nullptr) {
        return 0;
    }
    int released = 0;
    for (int i = 0; i < controller->GetWorkerCount(); ++i) {
        Map::cPerson *person = controller->GetWorker(i);
        if (person != nullptr && person->state == Map::kPersonAtDoor) {
            person->ReleaseFromDoor();
            released += 1;
        }
    }
    return released;
}

bool QueueContains(int objectId) {
    const cOperationsQueue *queue = GetOperationsQueue();
    return queue != nullptr && queue->Contains(objectId);
}

void QueueAdd(int objectId) {
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        queue->Add(objectId);
    }
}

void QueueCancel(int objectId) {
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        queue->Cancel(objectId);
    }
}

void QueueClear() {
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        queue->Clear();
    }
}

void QueueUpdate() {
    if (cOperationsQueue *queue = GetOperationsQueue()) {
        queue->Update();
    }
}

} // namespace Game
