/*
 * Connects the level code to the game objects, effects and application flow it calls through
 * hooks. InstallGameParts registers the object classes and then fills the effect, level and view
 * hook tables; the other functions are small adapters placed in those tables. Most adapters look
 * up the current effect, darkness or path finder at the moment of the call and do nothing when
 * there is none, so the hooks can be installed once, before a level exists. It has to run before
 * the program enters its frame loop.
 */
#include "game/app/game_parts.h"

#include <new>

#include "engine/util/strings.h"
#include "game/app/game_sound.h"
#include "game/app/level_flow.h"
#include "game/core/animation_manager.h"
#include "game/level/bonus_places.h"
#include "game/level/darkness.h"
#include "game/level/level_parts.h"
#include "game/level/level_seams.h"
#include "game/level/level_view.h"
#include "game/level/map_loader.h"
#include "game/level/map_object.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"
#include "game/level/subject_object.h"
#include "game/objects/animals/animals_classes.h"
#include "game/objects/buildings/building_classes.h"
#include "game/objects/buildings/building_hooks.h"
#include "game/objects/creatures/creatures_classes.h"
#include "game/objects/creatures/simple_creature.h"
#include "game/objects/deliveries/deliveries_classes.h"
#include "game/objects/deliveries/treasures.h"
#include "game/objects/effect_objects.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/effect_manager.h"
#include "game/objects/effects/flying_message.h"
#include "game/objects/effects/screen_effects.h"
#include "game/objects/finale/end_scene.h"
#include "game/objects/finale/finale_classes.h"
#include "game/objects/fire/fire.h"
#include "game/objects/fire/fire_classes.h"
#include "game/objects/scenery/scenery_classes.h"
#include "game/objects/ways/ways_classes.h"
#include "game/objects/weather/particle_pool.h"
#include "game/objects/weather/strikes.h"
#include "game/objects/weather/weather_classes.h"
#include "game/players/player_list.h"

namespace {

// Builds the message through the object factory and hands it to the object manager. Both are
// checked before anything is created, so no message is made that could not be registered.
void ShowFlyingMessage(const char16_t *text, const char *animation, sPoint point) {
    Map::cObjectFactory *factory = Map::GetObjectFactory();
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (factory == nullptr || registry == nullptr) {
        return;
    }
    auto *message =
        dynamic_cast<Map::cFlyingMessageObject *>(factory->Create("fx", "flyingMessage"));
    // The cast gives null both when nothing was created and when the name yields an object of
    // another class.
    if (message == nullptr) {
        return;
    }
    // An unknown or null animation name leaves this null and the message is still shown. Otherwise
    // it points into the manager's definition, which is not copied here.
    const sAnimInstance *anim = nullptr;
    if (animation != nullptr) {
        if (sAnimationDef *def = Core::cAnimationManager::Instance().FindDefByName(animation)) {
            anim = &def->anim;
        }
    }
    // The text, animation and place are set before the manager gets the object, so it is not
    // registered half filled.
    message->Show(text, anim, point);
    registry->AddObject(message);
}

// A subject object's copy of a named effect prototype.
class cPlaceEffectCopy : public Map::cPlaceEffect {
public:
    // Takes over the effect and deletes it in the destructor. Copying is forbidden because two
    // wrappers would delete the same effect.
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

// Finds the first effect slot whose section name matches, ignoring case, and wraps a clone of its
// prototype. Each place thus runs its own effect and the shared prototype is not started. Returns
// null for a null or unknown name, an empty slot or a failed clone; the caller gets a new object
// otherwise.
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
        // Without a wrapper nothing would own the clone, so it is deleted here.
        if (effect == nullptr) {
            delete copy;
        }
        return effect;
    }
    return nullptr;
}

// Uses the one shared totem fire, when the effects are loaded.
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

// Gives PlayNextMusicTrack the form without arguments that the level hook wants.
void PlayNextTrack() {
    PlayNextMusicTrack(false);
}

cPlayerProfile *CurrentProfile() {
    return cPlayerList::Instance().GetCurrentProfile();
}

// The darkness of the running level (null while no level is loaded).
Map::cDark *LevelDarkness() {
    // Casting null gives null, so a missing darkness and one of another class look the same to the
    // callers below, which then do nothing.
    return dynamic_cast<Map::cDark *>(GetGameMap().GetDarkness());
}

void StartDarknessFall(int durationMs) {
    if (Map::cDark *dark = LevelDarkness()) {
        dark->StartFalling(durationMs);
    }
}

void SubscribeDarkness(cEventDispatcher *hub) {
    if (Map::cDark *dark = LevelDarkness()) {
        dark->SubscribeEvents(hub);
    }
}

void MoveCursorLight(sPoint point) {
    if (Map::cDark *dark = LevelDarkness()) {
        dark->MoveCursorLight(point);
    }
}

// The path debug overlays of the running level's path finder: the grid with
// the cell under the cursor, and the cache's use.
void DrawPathGrid() {
    if (const Map::cPathFinder *finder = GetGameMap().GetPathFinder()) {
        sPoint cursor{10000, 10000}; // no cursor: no cell text
        const Game::sViewHooks &view = Game::ViewHooks();
        // The hook may be unset, or may return false after it has written to the point. The
        // far-off position is therefore put back on failure, so no cell is labelled by mistake.
        if (view.getCursorPos != nullptr && !view.getCursorPos(&cursor)) {
            cursor = sPoint{10000, 10000};
        }
        finder->DrawGridDebug(cursor.x, cursor.y);
    }
}

void DrawPathCache() {
    if (const Map::cPathFinder *finder = GetGameMap().GetPathFinder()) {
        finder->DrawCacheDebug();
    }
}

// A bonus place that spawns its kind again and again (not "isOnce").
int BonusPlaceKind(Map::cObject *object) {
    // Gives -1 for null, for an object of another class, for a dead place and for one that is used
    // once; only a living, repeating place gives its resource kind.
    const auto *place = dynamic_cast<const Map::cBonusPlace *>(object);
    return place != nullptr && !place->isOnce && !place->IsDead() ? place->resource.kind : -1;
}

// The result tells the caller whether the object was a fire at all; false means that nothing was
// changed.
bool KindleCampFire(Map::cObject *object, int fireType, int lastPeriodMs) {
    auto *fire = dynamic_cast<Map::cFire *>(object);
    if (fire == nullptr) {
        return false;
    }
    fire->Kindle(fireType, lastPeriodMs);
    return true;
}

} // namespace

// Safe to read as three stages: the classes are registered first, then the effect calls are set,
// then the two hook tables are completed.
void InstallGameParts() {
    InstallGameSoundCalls();
    Map::RegisterBuildingClasses();
    Map::RegisterEffectClasses();
    Map::RegisterFireClasses();
    Map::RegisterWayClasses();
    Map::RegisterCreatureClasses();
    Map::RegisterQuestAnimalClasses();
    Map::RegisterDeliveryClasses();
    Map::RegisterFinaleClasses();
    Map::RegisterWeatherClasses();
    Map::RegisterSceneryClasses();

    // One load call and one release call each cover both the effects and the particle styles, so
    // the level code cannot load one without the other.
    Map::sEffectCalls effects;
    effects.load = [] {
        FxManager::LoadEffects();
        Fx::CreateParticleStyles();
    };
    effects.release = [] {
        FxManager::ReleaseEffects();
        Fx::ReleaseParticleStyles();
    };
    effects.releaseShared = FxManager::OnLevelObjectsReleased;
    Map::SetEffectCalls(effects);
    // Starting a totem's fire and asking whether all of them burn are set together, as both
    // concern the same effect.
    Map::SetTotemFireCalls(StartTotemFire, FxManager::AllTotemsBurning);
    Map::SetCreatePlaceEffect(CreatePlaceEffect);
    Map::SetKindleFire(KindleCampFire);

    // Works on a copy of the current hooks, so entries set elsewhere and not touched here survive.
    // The Fill functions run first; an assignment below wins if one of them has set the same
    // entry.
    Game::sLevelHooks level = Game::LevelHooks();
    Map::FillBuildingHooks(level);
    Map::FillFinaleHooks(level);
    Fx::FillWeatherHooks(level);
    Map::FillDeliveryHooks(level);
    level.updateLevelEffects = FxManager::UpdateLevelEffects;
    level.tickCreatureSoundCooldown = Map::cSimpleCreature::TickSoundCooldown;
    level.startFireworks = StartFireworks;
    level.playNextMusicTrack = PlayNextTrack;
    level.showFlyingMessage = ShowFlyingMessage;
    // The level's wait for every totem to burn asks what the fog asks.
    level.allTotemsBurning = Map::AllTotemsBurningNow;
    level.startDarknessFall = StartDarknessFall;
    level.subscribeDarkness = SubscribeDarkness;
    level.bonusPlaceKind = BonusPlaceKind;
    // The changes take effect only here, when the completed copy is put back.
    Game::SetLevelHooks(level);

    // Same pattern for the view: copy, change, put back. The first four entries lead from the
    // level view to the application's level flow, so winning, losing and restarting are handled
    // there.
    Game::sViewHooks view = Game::ViewHooks();
    view.advanceLevel = AdvanceLevel;
    view.onLevelWon = OnLevelWon;
    view.onLevelLost = OnLevelLost;
    view.restartLevel = RestartLevel;
    view.drawLevelEffects = FxManager::DrawLevelEffects;
    view.drawTaskEffect = FxManager::DrawTaskEffect;
    view.currentProfile = CurrentProfile;
    view.moveCursorLight = MoveCursorLight;
    view.drawPathGrid = DrawPathGrid;
    view.drawPathCache = DrawPathCache;
    Game::SetViewHooks(view);
}
