#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/anim_ref.h"
#include "game/core/animation_instance.h"
#include "game/core/binary_stream.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/subject_object.h"

// Pieces the delivery objects share: an animation of an object's own played
// from a reference, the random pick among a list of references, and small
// record and event helpers.

namespace Map {

// An animation played from a reference with an instance of the object's
// own, so that two objects showing the same animation never share a timer.
struct sExtraAnim {
    sAnimInstance instance;
    // The table's own instance the animation was taken from: its picture is
    // taken again when the copy has none (the table loads pictures lazily).
    const sAnimInstance *source = nullptr;
    int dx = 0;
    int dy = 0;
    bool playing = false;
    gArray<sAnimInstance *> pins;

    sExtraAnim() = default;
    sExtraAnim(const sExtraAnim &) = delete;
    sExtraAnim &operator=(const sExtraAnim &) = delete;
    ~sExtraAnim();

    // Holds a reference on the animation of every entry for the object's
    // life: the table frees a picture whose last reference goes, and the
    // references of a map object (unlike its animation players) take none.
    void Pin(const gArray<sAnimRef> &refs);
    void Pin(const sAnimRef &ref);
    // Stops what plays; a reference with an animation starts from its
    // beginning, an empty one leaves nothing playing.
    void Play(const sAnimRef &ref);
    void Stop();
    // True when the playing animation completed a period in this step.
    bool Update(int ms);
    // At the object's screen point plus the offset, opaque, scaled by the
    // object scale times the context scales; alpha below 256 fades.
    void Draw(const cObject &owner, const sObjectDrawContext *ctx, int alpha) const;
};

// The entry of a list that plays next: entry 0, or with more than one entry
// and the factor above a draw of the auxiliary generator an alternative
// 1 .. count - 1; -1 for an empty list.
int PickRandomAnim(const gArray<sAnimRef> &list, float randomAnimFactor);
// Stops the extra animation and plays the picked entry of the list.
void PlayRandomAnim(sExtraAnim &extra, const gArray<sAnimRef> &list, float randomAnimFactor);

// Clears the timer's flags (running, counting up, once) and restarts it with
// the period.
void RestartTimer(sTimer &timer, int period);

// A kind read from a record: 0..24 stays, anything else is none (25).
int ClampResourceKind(int kind);
// HashString of a name, 0 for a null or empty one.
int32_t HashOfName(const char *name);
// A count read from a record: negative counts are 0.
int ReadCount(cBinaryStream &stream);

// An event about an object at its integer position: word 4 its name hash,
// words 8 and 9 the position; word 1 its id when withId.
sEventData MakeAtEvent(const cObject &object, int eventId, bool withId);

// The common answer of a click that orders a worker operation: refused (1)
// while the operation record is busy, ignored (2) when not by the player,
// refused when `refuse`; otherwise the walk, work and walk-back actions are
// set, the object's StartOperation(type) orders it, and 0.
int OrderWorkerOperation(cSubjectObject &object, bool byPlayer, bool refuse, int type, int walk,
                         int work, int back);
// The walk action of workers that carry what an operation type costs: with
// water when it costs Water, else with a bag.
int CarryActionFor(const cSubjectObject &object, int type);

} // namespace Map
