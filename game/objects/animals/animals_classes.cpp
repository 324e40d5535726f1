#include "game/objects/animals/animals_classes.h"

#include "game/level/object_factory.h"

namespace Map {

void RegisterQuestAnimalClasses() {}

} // namespace Map
