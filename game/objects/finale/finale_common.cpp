/*
 * Holds the small helpers that the finale's objects share: sounds at a position, name hashes,
 * object events and the timing of idle animations.
 */
#include "game/objects/finale/finale_common.h"

#include <cmath>

#include "engine/util/math.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/level_context.h"

namespace Map {

namespace {

constexpr int kIdleMinMs = 8000;
constexpr int kIdleMaxMs = 14000;

} // namespace

void PlayFinaleSound(const char *name, float x) {
    if (name == nullptr || name[0] == 0) {
        return;
    }
    // Converting a float outside the int range is undefined in C++, so NaN, infinity and values
    // from 2^31 up play without a position.
    const bool representable = std::isfinite(x) && x >= -2147483648.0f && x < 2147483648.0f;
    PlayLevelSound(name, representable ? mathTruncToInt(x) : kNoSoundPosition, 1.0f);
}

int32_t FinaleNameHash(const char *name) {
    return name == nullptr || name[0] == 0 ? 0 : static_cast<int32_t>(HashString(name));
}

bool IsCurrentAnimFinished(cObject &object) {
    return object.GetAnimPlayer(object.currentAnimation).timer.IsStopped();
}

sEventData MakeObjectEvent(int eventId, const cObject &object, bool withTypes) {
    sEventData e(eventId);
    const sPoint at = object.GetPositionInt();
    e.objectId = object.id;
    e.tag = object.nameHash;
    if (withTypes) {
        e.typeHash = object.typeHash;
        e.subTypeHash = object.subTypeHash;
    }
    e.x = at.x;
    e.y = at.y;
    return e;
}

void sIdleVariant::Start() {
    timer.period = Random::getPeriod(kIdleMinMs, kIdleMaxMs);
    timer.Restart();
}

void sIdleVariant::Step(cObject &object, int ms, bool idle) {
    // The timer is updated only while idle is true, so the wait of 8 to 14 seconds pauses during
    // other states.
    if (idle && timer.Update(ms)) {
        object.SetAnimation(1, false);
    }
    // Runs even when idle is false, so a variant under way still ends in animation 0 and draws the
    // next wait.
    if (object.currentAnimation == 1 && IsCurrentAnimFinished(object)) {
        object.SetAnimation(0, false);
        Start();
    }
}

} // namespace Map
