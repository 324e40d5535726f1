/*
 * Holds the small steps that the fire classes repeat: switching the hint child, announcing a
 * closing fog area, choosing a carrying walk and starting one-shot timers.
 */
#include "game/objects/fire/fire_common.h"

#include "game/level/person.h"

namespace Map {
namespace fireparts {

void ShowHintChild(cSubjectObject &object, bool shown) {
    if (cObject *hint = object.FindChild(object.GetHintChildName())) {
        // Hidden equal to the wanted shown state means the child is in the wrong state; otherwise
        // it is left alone.
        if (hint->IsHidden() == shown) {
            hint->SetHidden(!shown);
        }
    }
}

void CloseFogArea(cObject &object, int durationMs) {
    object.SetFlag(kObjFogArea, true);
    sEventData e(27);
    e.objectId = object.id;
    const sPoint at = object.GetPositionInt();
    e.x = at.x + object.fogAreaDeltaX;
    e.y = at.y + object.fogAreaDeltaY;
    e.value0 = object.fogAreaRadius;
    e.value1 = object.fogAreaRadius2;
    e.value2 = durationMs;
    PostEvent(e);
}

int CarryActionFor(const sResourceAmounts &cost) {
    // Looked up once, on the first call, so the resource kinds must be loaded by then. An unknown
    // "Water" falls back to the bag.
    static const int water = FindResourceKind(&GetResourceKinds(), "Water");
    return water >= 0 && water < kResourceKinds && cost[water] > 0 ? kActMoveWithWater
                                                                   : kActMoveWithBag;
}

bool HasSprite(const sAnimInstance &player) {
    return player.sprite != nullptr;
}

void RestartOnce(sTimer &timer, int periodMs) {
    timer.period = periodMs;
    timer.flags &= uint8_t(~(sTimer::kCyclic | sTimer::kPaused));
    timer.Restart();
}

} // namespace fireparts
} // namespace Map
