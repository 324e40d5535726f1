#pragma once

// Binds the classes of the finale's set pieces: dragon chains, the bomber grandpa, the chained
// dragon, the evil shaman and his rods, crystal slots, the good shaman, the princess in her cage
// and the dragon battle to their class names in the object factory. The game calls it once at
// application loading, before the first map is read; tools that read or write maps call it at
// start. A second call only binds them again.

namespace Map {

void RegisterFinaleClasses();

} // namespace Map
