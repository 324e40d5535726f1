#pragma once

#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"

// Small pieces that the fire family's classes share (in a namespace of
// their own, apart from the other families' helpers).

namespace Map {
namespace fireparts {

// Shows or hides the subject's hint child (nothing without one).
void ShowHintChild(cSubjectObject &object, bool shown);

// Event 27: the object's fog area closes again (word 1 the id, words 8 and 9
// the fog-area centre, words 14 and 15 the radii, word 16 the fog's time).
// The object's fog-area flag is set again so that the area can open once
// more.
void CloseFogArea(cObject &object, int durationMs);

// The walk of a worker carrying a cost: with water when it holds "Water",
// else with a bag.
int CarryActionFor(const sResourceAmounts &cost);

// True when the player has a sprite to show.
bool HasSprite(const sAnimInstance &player);

// Runs the timer once from its start over the period.
void RestartOnce(sTimer &timer, int periodMs);

} // namespace fireparts
} // namespace Map
