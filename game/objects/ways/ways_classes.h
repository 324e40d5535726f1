#pragma once

// Binds the classes of boulders, doors, broken paths, swamps, ropes, gates, restorable objects, the
// dam, the background piece and the decor boat to their class names in the object factory. The game
// calls it once at application loading, before the first map is read; tools that read or write maps
// call it at start. A second call only binds them again.

namespace Map {

void RegisterWayClasses();

} // namespace Map
