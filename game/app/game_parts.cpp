#include "game/app/game_parts.h"

#include <new>

#include "engine/util/strings.h"
#include "game/app/game_sound.h"
#include "game/app/level_flow.h"
#include "game/core/animation_manager.h"
#include "game/level/level_parts.h"
#include "game/level/level_seams.h"
#include "game/level/level_view.h"
#include "game/level/map_object.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/subject_object.h"
#include "game/objects/buildings/building_classes.h"
#include "game/objects/buildings/building_hooks.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/flying_message.h"
#include "game/objects/effects/screen_effects.h"
#include "game/players/player_list.h"

namespace {

// A flying message as a map object of the level's registry: it rises, fades
// and leaves the registry when its message is over.
class cFlyingMessageObject : public Map::cObject {
public:
    cFlyingMessageObject() { layer = Fx::cFlyingMessage::kLayer; }
    void Show(const char16_t *text, const sAnimInstance *animation, sPoint point) {
        SetPositionInt(point);
        m_message.SetPositionInt(point);
        m_message.Start(text, animation);
    }
    bool Tick(int ms) override { return m_message.Tick(ms) || IsDead(); }
    void Draw(const sObjectDrawContext *ctx) override {
        if (ctx != nullptr && ctx->valid != 0) {
            m_message.Draw(sPoint{ctx->offsetX, ctx->offsetY});
        }
    }

private:
    Fx::cFlyingMessage m_message;
};

void ShowFlyingMessage(const char16_t *text, const char *animation, sPoint point) {
    Map::cObjectFactory *factory = Map::GetObjectFactory();
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (factory == nullptr || registry == nullptr) {
        return;
    }
    auto *message = dynamic_cast<cFlyingMessageObject *>(factory->Create("fx", "flyingMessage"));
    if (message == nullptr) {
        return;
    }
    const sAnimInstance *anim = nullptr;
    if (animation != nullptr) {
        if (sAnimationDef *def = Core::cAnimationManager::Instance().FindDefByName(animation)) {
            anim = &def->anim;
        }
    }
    message->Show(text, anim, point);
    registry->AddObject(message);
}

// A subject object's copy of a named effect prototype.
class cPlaceEffectCopy : public Map::cPlaceEffect {
public:
    explicit cPlaceEffectCopy(FxManager::cSimpleEffect *effect) : m_effect(effect) {}
    ~cPlaceEffectCopy() override { delete m_effect; }
    cPlaceEffectCopy(const cPlaceEffectCopy &) = delete;
    cPlaceEffectCopy &operator=(const cPlaceEffectCopy &) = delete;
    void Start(sPointF point) override { m_effect->Start(point.x, point.y); }
    void Update(float seconds) override { m_effect->Update(seconds); }
    void Draw(const sObjectDrawContext *) override { m_effect->Draw(); }

private:
    FxManager::cSimpleEffect *m_effect;
};

Map::cPlaceEffect *CreatePlaceEffect(const char *name) {
    for (int slot = 0; name != nullptr && slot < FxManager::kEffectCount; ++slot) {
        if (strCmpNoCase(FxManager::EffectSectionName(slot), name) != 0) {
            continue;
        }
        const FxManager::cSimpleEffect *prototype = FxManager::GetEffect(slot);
        FxManager::cSimpleEffect *copy = prototype != nullptr ? prototype->Clone() : nullptr;
        if (copy == nullptr) {
            return nullptr;
        }
        auto *effect = new (std::nothrow) cPlaceEffectCopy(copy);
        if (effect == nullptr) {
            delete copy;
        }
        return effect;
    }
    return nullptr;
}

void StartTotemFire(float x, float y) {
    if (FxManager::cTotemWalkingFire *fire = FxManager::GetTotemWalkingFire()) {
        fire->Start(x, y);
    }
}

void StartFireworks() {
    if (FxManager::cFireWorks *fireworks = FxManager::GetFireWorks()) {
        fireworks->Start();
    }
}

void PlayNextTrack() {
    PlayNextMusicTrack(false);
}

cPlayerProfile *CurrentProfile() {
    return cPlayerList::Instance().GetCurrentProfile();
}

} // namespace

void InstallGameParts() {
    Map::RegisterBuildingClasses();
    Map::BindObjectClass("Fx::cFlyingMessage", Map::MakeObjectClass<cFlyingMessageObject>());

    Map::sEffectCalls effects;
    effects.load = [] { FxManager::LoadEffects(); };
    effects.release = FxManager::ReleaseEffects;
    effects.releaseShared = FxManager::OnLevelObjectsReleased;
    Map::SetEffectCalls(effects);
    Map::SetTotemFireCalls(StartTotemFire, FxManager::AllTotemsBurning);
    Map::SetCreatePlaceEffect(CreatePlaceEffect);

    Game::sLevelHooks level = Game::LevelHooks();
    Map::FillBuildingHooks(level);
    level.updateLevelEffects = FxManager::UpdateLevelEffects;
    level.startFireworks = StartFireworks;
    level.playNextMusicTrack = PlayNextTrack;
    level.showFlyingMessage = ShowFlyingMessage;
    Game::SetLevelHooks(level);

    Game::sViewHooks view = Game::ViewHooks();
    view.advanceLevel = AdvanceLevel;
    view.onLevelWon = OnLevelWon;
    view.onLevelLost = OnLevelLost;
    view.restartLevel = RestartLevel;
    view.drawLevelEffects = FxManager::DrawLevelEffects;
    view.drawTaskEffect = FxManager::DrawTaskEffect;
    view.currentProfile = CurrentProfile;
    Game::SetViewHooks(view);
}
