#pragma once

// Binds the classes of the weather, the strikes and the volcano to their
// class names in the object factory. The game calls it once at application
// loading, before the first map is read; tools that read or write maps call
// it at start. A second call only binds them again.

namespace Map {

void RegisterWeatherClasses();

} // namespace Map
