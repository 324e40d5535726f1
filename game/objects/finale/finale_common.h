#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"

// Helpers shared by the finale's set pieces.

namespace Map {

// The fixed texts of the set pieces (names and sounds): 99 characters and the
// terminator; a longer stored text is cut.
using tFinaleText = gFixedStr<100>;

// Plays a script sound at a screen x with its stereo pan; plainly when x is no
// representable integer (nothing for a null or empty name).
void PlayFinaleSound(const char *name, float x);

// The hash of a name, 0 for an empty one.
int32_t FinaleNameHash(const char *name);

// True when the object's current animation player has run to its end.
bool IsCurrentAnimFinished(cObject &object);

// An event record with the poster's id, name hash and integer position in
// words 1, 4, 8 and 9 (and its type hashes in 6 and 7 when asked).
sEventData MakeObjectEvent(int eventId, const cObject &object, bool withTypes);

// The idle logic of the finale's standing figures: while idle, the idle timer
// starts the variant (animation 1); when the variant ends, the figure goes
// back to animation 0 and the timer restarts with a new 8000..14000 ms
// period on the logic stream.
struct sIdleVariant {
    sTimer timer;
    // A new period, started (loading).
    void Start();
    void Step(cObject &object, int ms, bool idle);
};

} // namespace Map
