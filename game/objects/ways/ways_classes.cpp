#include "game/objects/ways/ways_classes.h"

#include <new>

#include "game/level/level_seams.h"
#include "game/level/object_factory.h"
#include "game/objects/ways/boulder.h"
#include "game/objects/ways/broken_path.h"
#include "game/objects/ways/dam.h"
#include "game/objects/ways/decor_boat.h"
#include "game/objects/ways/door.h"
#include "game/objects/ways/gate.h"
#include "game/objects/ways/restorable.h"
#include "game/objects/ways/rope.h"
#include "game/objects/ways/swamp.h"

namespace Map {

namespace {

// A door takes the variant of its row as its opening mode: 1 for the egg
// counting "CrocodileBridge", 2 for the delivery counting "listener".
sObjectClass DoorClass() {
    sObjectClass cls = MakeObjectClass<cDoor>();
    cls.construct = [](void *memory, const sObjectCreateArgs &args) -> cObject * {
        auto *door = new (memory) cDoor();
        door->openingMode = args.variant;
        return door;
    };
    return cls;
}

// A paid shaman raises his bridge: the patch mended at once, without its
// event 16.
bool MendPatch(cObject *object) {
    auto *patch = dynamic_cast<cBrokenPathPatch *>(object);
    if (patch == nullptr) {
        return false;
    }
    patch->ApplyRepair(false);
    return true;
}

} // namespace

void RegisterWayClasses() {
    SetMendPathPatch(MendPatch);
    BindObjectClass("Map::cBoulder", MakeObjectClass<cBoulder>());
    BindObjectClass("Map::cDoor", DoorClass());
    BindObjectClass("Map::cBrokenPathPatch", MakeObjectClass<cBrokenPathPatch>());
    BindObjectClass("Map::cSwamp", MakeObjectClass<cSwamp>());
    BindObjectClass("Map::cRope", MakeObjectClass<cRope>());
    BindObjectClass("Map::cGateButton", MakeObjectClass<cGateButton>());
    BindObjectClass("Map::cGate", MakeObjectClass<cGate>());
    BindObjectClass("Map::cRestoratableObject", MakeObjectClass<cRestoratableObject>());
    BindObjectClass("Map::cRestoratableCrane", MakeObjectClass<cRestoratableCrane>());
    BindObjectClass("Map::cDam", MakeObjectClass<cDam>());
    BindObjectClass("Map::cBack", MakeObjectClass<cBack>());
    BindObjectClass("Map::cDecorBoat", MakeObjectClass<cDecorBoat>());
}

} // namespace Map
