#pragma once

class cEventDispatcher;

// The workers controller and the operations queue as parts of a running
// level: what the level set-up, start and teardown call, and the level
// model's calls into them. Each does nothing while the parts do not exist.

namespace Game {

// Set-up stage 1: an empty queue and a controller (which draws its gender
// bit) for the level's workers skin ("iWorkersSkin" + 1).
void CreateWorkerParts(int level, int skin);
// Set-up stage 5: the controller's and the queue's subscriptions.
void SubscribeWorkerParts(cEventDispatcher *hub);
// The level start: the starting workers join in the barn.
void StartWorkerParts(int level, int workers);
// The teardown: the queue and the controller are freed (the workers belong
// to the registry).
void ReleaseWorkerParts();

// The level model's calls.
int CountIdleLevelWorkers();
void UpdateLevelWorkers(int ms);
// Every worker greeting at the barn door is released (event 99 each);
// returns how many.
int ReleaseWaitingWorkers();
bool QueueContains(int objectId);
void QueueAdd(int objectId);
void QueueCancel(int objectId);
void QueueClear();
void QueueUpdate();

} // namespace Game
