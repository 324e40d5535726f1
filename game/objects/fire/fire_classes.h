#pragma once

// Binds the classes of fires, signal fires, lava blobs, totems, the production plant and the
// vehicles that leave a level to their class names in the object factory. The game calls it once at
// application loading, before the first map is read; tools that read or write maps call it at
// start. A second call only binds them again.

namespace Map {

void RegisterFireClasses();

} // namespace Map
