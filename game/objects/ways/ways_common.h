#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/anim_ref.h"
#include "game/core/animation_instance.h"
#include "game/core/binary_stream.h"
#include "game/level/map_object.h"
#include "game/level/object_sounds.h"
#include "game/level/subject_object.h"

// What the ways and barriers share: the opening checks of an order, the
// walk action that carries a cost, the "way cleared" event, the release of an
// obstacle's path cells, and an animation played from a reference on an
// instance of the object's own.

namespace Map {

// The family's own helpers, apart from those of the other families.
namespace ways {

// Operation types of the subject's parameters used here.
constexpr int kOpTypeResource = 1; // "Person_Get_Resource_Time"
constexpr int kOpTypeRepair = 2;   // "Person_Repair_Time"
constexpr int kOpTypeOpen = 7;     // "Person_Open_Time"
constexpr int kWaterKind = 1;

// The checks every player order starts with: refused while the operation is
// busy, ignored when the click is not the player's, refused when the store
// cannot pay the cost of the type. -1 when the order may go on.
int CheckOrderStart(const cSubjectObject &subject, bool byPlayer, int costType);

// The walk action of workers who bring the cost of a type: with water when
// it asks for Water, else with a bag.
int CarryActionFor(const sOperationParams &params, int costType);

// The cost of a type for the click info (the missing part while the info is
// shown); true when the store covers it. A null cost is allowed.
bool OfferCost(cSubjectObject &subject, sResourceAmounts *cost, int costType);

// Event 16, the way is clear: word 1 the id, word 4 the name hash, words 6
// and 7 the type and sub-type hashes, words 8 and 9 the position.
void PostWayCleared(const cObject &object);

// Clears the obstacle flag and gives the path cells back, when set.
void ReleaseObstacle(cObject &object);

// The object sound script of a section of a file (nothing for an empty file
// or section), at volume 1.
void LoadOwnSounds(sObjectSoundScript &script, const char *section, const char *file);

// An animation played from a reference on an instance of the owner's own,
// so that two objects showing one animation never share a timer. Every
// animation it has played keeps one reference until it is destroyed: the
// references themselves hold none, and giving the last one back would free a
// picture that the next play of the same reference still needs.
struct sOwnAnim {
    sAnimInstance instance;
    int dx = 0;
    int dy = 0;
    bool playing = false;
    gSmallArray<uint32_t, 4> held;

    sOwnAnim() = default;
    sOwnAnim(const sOwnAnim &) = delete;
    sOwnAnim &operator=(const sOwnAnim &) = delete;
    ~sOwnAnim();

    // Stops what plays; a reference with an animation restarts from its start.
    void Play(const sAnimRef &ref);
    void Stop();
    // True when the playing animation completed a period in this step.
    bool Update(int ms);
    // At the owner's screen point plus the offset, scaled by the owner's scale
    // times the context's.
    void Draw(const cObject &owner, const sObjectDrawContext *ctx, int alpha) const;
};

} // namespace ways
} // namespace Map
