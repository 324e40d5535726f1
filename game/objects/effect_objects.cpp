/*
 * Lets a flying message live as a map object: Show places and starts it, Tick and Draw hand over
 * to it, and a register call binds the class to its factory name.
 */
#include "game/objects/effect_objects.h"

#include "game/level/object_factory.h"

namespace Map {

void cFlyingMessageObject::Show(const char16_t *text, const sAnimInstance *animation,
                                sPoint point) {
    SetPositionInt(point);
    m_message.SetPositionInt(point);
    m_message.Start(text, animation);
}

bool cFlyingMessageObject::Tick(int ms) {
    // The message comes first, so it advances even if the object is dead.
    return m_message.Tick(ms) || IsDead();
}

void cFlyingMessageObject::Draw(const sObjectDrawContext *ctx) {
    if (ctx != nullptr && ctx->valid != 0) {
        m_message.Draw(sPoint{ctx->offsetX, ctx->offsetY});
    }
}

void RegisterEffectClasses() {
    BindObjectClass("Fx::cFlyingMessage", MakeObjectClass<cFlyingMessageObject>());
}

} // namespace Map
