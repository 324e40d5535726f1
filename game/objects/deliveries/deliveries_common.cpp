/*
 * Plays a referenced animation on a copy that the object owns, picks list entries at random, and
 * supplies small helpers for timers, record values, events and worker orders. Pin takes picture
 * references that last until the destructor, while Play, Update and Draw work on the one current
 * copy. PlayRandomAnim joins the random pick to Play.
 */
#include "game/objects/deliveries/deliveries_common.h"

#include "engine/util/math.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/person.h"
#include "game/level/resources.h"
#include "game/level/worker_operations.h"

namespace Map {

sExtraAnim::~sExtraAnim() {
    // The object may be destroyed after the animation manager is gone. Nothing is released then,
    // but the pins were made with new in Pin and are deleted either way.
    const bool alive = Core::cAnimationManager::IfAlive() != nullptr;
    if (alive) {
        instance.Release();
    }
    for (sAnimInstance *pin : pins) {
        if (alive) {
            pin->Release();
        }
        delete pin;
    }
}

void sExtraAnim::Pin(const sAnimRef &ref) {
    if (ref.anim != nullptr) {
        auto *pin = new sAnimInstance();
        pin->Assign(*ref.anim);
        pins.PushBack(pin);
    }
}

void sExtraAnim::Pin(const gArray<sAnimRef> &refs) {
    for (const sAnimRef &ref : refs) {
        Pin(ref);
    }
}

void sExtraAnim::Stop() {
    if (playing) {
        instance.Stop();
        instance.Release();
        // A fresh instance drops the old copy's sprite and timer, so none of it reaches the
        // Release in the destructor.
        instance = sAnimInstance();
    }
    playing = false;
    source = nullptr;
    dx = 0;
    dy = 0;
}

void sExtraAnim::Play(const sAnimRef &ref) {
    if (ref.anim == nullptr) {
        Stop();
        return;
    }
    // The new reference is taken before the old one is given back, so that a
    // replayed animation keeps its picture.
    sAnimInstance next;
    next.Assign(*ref.anim);
    Stop();
    instance = next;
    source = ref.anim;
    dx = ref.dx;
    dy = ref.dy;
    playing = true;
    // A reversed animation runs down, so its beginning is the full period: with a period of 800 it
    // starts at 800, otherwise at 0.
    instance.Start((instance.flags & kAnimReverse) ? instance.timer.period : 0);
}

bool sExtraAnim::Update(int ms) {
    return playing && instance.Update(ms);
}

void sExtraAnim::Draw(const cObject &owner, const sObjectDrawContext *ctx, int alpha) const {
    if (!playing || ctx == nullptr || ctx->valid == 0) {
        return;
    }
    // The flip and the borrowed sprite go into a local copy, so the stored instance keeps its own
    // flags and the flip follows the owner at each draw.
    sAnimInstance drawn = instance;
    if (drawn.sprite == nullptr && source != nullptr) {
        drawn.sprite = source->sprite;
    }
    if (owner.isFlipX) {
        drawn.flags |= kAnimFlipX;
    }
    const sPoint at{mathRoundToInt(owner.x) + ctx->offsetX + dx,
                    mathRoundToInt(owner.y) + ctx->offsetY + dy};
    drawn.DrawScaledAlpha(at, alpha, owner.objectScale * ctx->scaleX,
                          owner.objectScale * ctx->scaleY);
}

int PickRandomAnim(const gArray<sAnimRef> &list, float randomAnimFactor) {
    const int count = list.Count();
    if (count <= 0) {
        return -1;
    }
    if (count == 1) {
        return 0;
    }
    const int r = Random::NextAuxiliary();
    // With r = 16384 the right side is about 0.49997, so a factor of 0.5 picks an alternative. In
    // a list of three the second draw modulo 2 then gives entry 1 or 2.
    if (randomAnimFactor > (float(r) / 32767.0f) * 0.9999f) {
        return 1 + Random::NextAuxiliary() % (count - 1);
    }
    return 0;
}

void PlayRandomAnim(sExtraAnim &extra, const gArray<sAnimRef> &list, float randomAnimFactor) {
    extra.Stop();
    const int pick = PickRandomAnim(list, randomAnimFactor);
    if (pick >= 0) {
        extra.Play(list[pick]);
    }
}

void RestartTimer(sTimer &timer, int period) {
    timer.flags = 0;
    timer.period = period;
    timer.Restart();
}

int ClampResourceKind(int kind) {
    return kind >= 0 && kind < kResourceKinds ? kind : kResourceNone;
}

int32_t HashOfName(const char *name) {
    return name == nullptr || name[0] == 0 ? 0 : int32_t(HashString(name));
}

int ReadCount(cBinaryStream &stream) {
    const int n = stream.ReadInt();
    // A failed read counts as 0 too, so callers do not loop over a count that was never read.
    return n > 0 && !stream.HasFailed() ? n : 0;
}

sEventData MakeAtEvent(const cObject &object, int eventId, bool withId) {
    sEventData e(eventId);
    if (withId) {
        e.objectId = object.id;
    }
    e.tag = object.nameHash;
    e.x = mathTruncToInt(object.x);
    e.y = mathTruncToInt(object.y);
    return e;
}

int OrderWorkerOperation(cSubjectObject &object, bool byPlayer, bool refuse, int type, int walk,
                         int work, int back) {
    // The busy test comes first, so a busy object refuses even when the order is not the player's.
    if (object.operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (refuse) {
        return kStartRefuse;
    }
    // The kinds are set before StartOperation so that they are in the record when the order is
    // made.
    object.operation.SetKinds(walk, work, back);
    object.StartOperation(type);
    return kStartAccept;
}

int CarryActionFor(const cSubjectObject &object, int type) {
    constexpr int kWater = 1;
    return GetOperationCost(object.params, type, kWater) > 0 ? kActMoveWithWater : kActMoveWithBag;
}

} // namespace Map
