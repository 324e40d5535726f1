/*
 * Holds the steps that the ways and barriers share. The order and cost helpers read a subject's
 * operation and parameters, and ReleaseObstacle keeps an object's flag and the path grid in step.
 * sOwnAnim plays a private copy of a shared animation and holds a manager reference to it until
 * destruction.
 */
#include "game/objects/ways/ways_common.h"

#include "game/core/animation_manager.h"
#include "game/level/level_context.h"
#include "game/level/object_events.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/resources.h"

namespace Map {
namespace ways {

int CheckOrderStart(const cSubjectObject &subject, bool byPlayer, int costType) {
    // The busy test comes first, so a call that is not the player's is refused, not ignored, while
    // an operation runs.
    if (subject.operation.state != kOpIdle) {
        return kStartRefuse;
    }
    if (!byPlayer) {
        return kStartIgnore;
    }
    if (!subject.CanPayOperation(costType)) {
        return kStartRefuse;
    }
    return -1;
}

int CarryActionFor(const sOperationParams &params, int costType) {
    return GetOperationCost(params, costType, kWaterKind) > 0 ? kActMoveWithWater : kActMoveWithBag;
}

bool OfferCost(cSubjectObject &subject, sResourceAmounts *cost, int costType) {
    sResourceAmounts scratch;
    return subject.FillOperationCost(costType, cost != nullptr ? *cost : scratch, true);
}

void PostWayCleared(const cObject &object) {
    PostEvent(MakeObjectEvent(16, object));
}

void ReleaseObstacle(cObject &object) {
    // The flag guards the grid call, so a second release does nothing. Without a registry only the
    // flag is cleared.
    if (object.IsObstacle()) {
        object.SetFlag(kObjObstacle, false);
        if (cObjectManager *registry = GetObjectManager()) {
            registry->SetObstacleOnGrid(object.id, false);
        }
    }
}

void LoadOwnSounds(sObjectSoundScript &script, const char *section, const char *file) {
    // Set before the early return, so a script with nothing to load still gets its volume.
    script.volume = 1.0f;
    if (file == nullptr || file[0] == 0 || section == nullptr || section[0] == 0) {
        return;
    }
    LoadObjectSoundScript(section, script, file);
}

sOwnAnim::~sOwnAnim() {
    // The manager may already be gone when the owner is destroyed, in which case there is nothing
    // to give back.
    if (Core::cAnimationManager *manager = Core::cAnimationManager::IfAlive()) {
        for (int i = 0; i < held.Count(); ++i) {
            manager->ReleaseByHash(held[i]);
        }
    }
}

void sOwnAnim::Play(const sAnimRef &ref) {
    Stop();
    if (ref.anim == nullptr) {
        return;
    }
    const uint32_t hash = ref.anim->idHash;
    // Each hash is taken once, however often it is played, and recorded only when the reference
    // was really added, so the destructor's releases balance exactly.
    if (hash != 0 && held.Find(hash) < 0) {
        if (Core::cAnimationManager *manager = Core::cAnimationManager::IfAlive()) {
            manager->AddRefByHash(hash);
            held.PushBack(hash);
        }
    }
    instance = *ref.anim;
    dx = ref.dx;
    dy = ref.dy;
    // The copy brings the source's timer flags with it; a paused source would otherwise leave this
    // instance standing still.
    instance.timer.flags &= uint8_t(~sTimer::kPaused);
    instance.Start(0);
    playing = true;
}

void sOwnAnim::Stop() {
    instance.Stop();
    playing = false;
}

bool sOwnAnim::Update(int ms) {
    return playing && instance.Update(ms);
}

void sOwnAnim::Draw(const cObject &owner, const sObjectDrawContext *ctx, int alpha) const {
    if (!playing || ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sPoint at = owner.AnimDrawPoint(*ctx, sPoint{dx, dy});
    instance.DrawScaledAlpha(at, alpha, owner.objectScale * ctx->scaleX,
                             owner.objectScale * ctx->scaleY);
}

} // namespace ways
} // namespace Map
