#pragma once

// The map-object classes of the effects library: the effects themselves do
// not know the map-object base, so their objects on the map are made here.

#include "engine/util/math.h"
#include "game/level/map_object.h"
#include "game/objects/effects/flying_message.h"

struct sAnimInstance;

namespace Map {

// A flying message as a map object of the level's registry: it rises, fades
// and leaves the registry when its message is over.
class cFlyingMessageObject : public cObject {
public:
    cFlyingMessageObject() { layer = Fx::cFlyingMessage::kLayer; }
    void Show(const char16_t *text, const sAnimInstance *animation, sPoint point);
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

private:
    Fx::cFlyingMessage m_message;
};

// Binds the effect classes ("fx" / "flyingMessage") to the object factory's
// table: the library's one register call, made by the game and by the map
// compiler.
void RegisterEffectClasses();

} // namespace Map
