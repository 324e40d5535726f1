#pragma once

// Binds the classes of item receivers, touch items, runes, artefacts, the money changer, growing
// plants, treasures, chests, ledges, altar wells, listeners and caves to their class names in the
// object factory. The game calls it once at application loading, before the first map is read;
// tools that read or write maps call it at start. A second call only binds them again.

namespace Map {

void RegisterDeliveryClasses();

} // namespace Map
