#pragma once

#include <cstdint>

#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/path/path_walker.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"

// Small pieces that the quest animals and the captive workers share.

namespace Map {

class cPathFinder;
class cPerson;

// The level's path finder (null outside a level).
cPathFinder *AnimalPathFinder();

// Appends the object to the list of objects the barn cannot reach yet; its
// OnReachable runs when the barn first reaches it.
void WaitUntilReachable(cObject &object);

// Plays a sound once at the object's x with full volume (nothing for an
// empty name).
void PlayAtObject(const cObject &object, const char *sound);

// Shows or hides the subject's hint child (nothing without one).
void SetHintShown(cSubjectObject &object, bool shown);

// The period of an animation player of the object (0 when none).
int AnimPeriod(const cObject &object, int slot);
// True when the object's current animation player has run out.
bool CurrentAnimFinished(const cObject &object);

// Where a path walker stands: on its segment, or at the path's last point
// once the walk has finished; the fallback without a path.
sPointF WalkerPlace(const sPathWalker &walker, sPointF fallback);

// Runs the timer once for the period from now.
void RunOnce(sTimer &timer, int periodMs);

// Sends a freed or carrying worker to the barn (its nearest access point,
// walking with "move").
void SendWorkerToBarn(int workerId);

// A new worker of the kind at the point that rejoices for the joy time;
// with joining it joins the player's workers. Null when none could be made.
cPerson *CreateFreedWorker(int kind, sPoint point, bool joining, int joyMs);

} // namespace Map
