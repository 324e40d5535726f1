#pragma once

#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/level/map_object.h"

namespace Map {

// An event about an object: its id, tag, type and sub-type hashes and its
// position cut to integers.
inline sEventData MakeObjectEvent(int eventId, const cObject &object) {
    sEventData e(eventId);
    e.objectId = object.id;
    e.tag = object.nameHash;
    e.typeHash = object.typeHash;
    e.subTypeHash = object.subTypeHash;
    e.x = mathTruncToInt(object.x);
    e.y = mathTruncToInt(object.y);
    return e;
}

} // namespace Map
