// The named effect prototypes and the shared level effects.

#include "game/objects/effects/effect_manager.h"

#include <initializer_list>
#include <new>

namespace FxManager {

namespace {

// Keeps one prototype object per effect slot and hands out pointers to them, while ownership stays
// here. A table indexed by eEffect gives each slot its section name and the function that creates
// its object, so the table and the enum must keep the same order. LoadEffects fills the slots, the
// getters return null for what is not loaded, and ReleaseEffects deletes the objects, after which
// pointers from the getters are dangling. The level functions update and draw some of the
// prototypes in place, so their state is shared by all who use them.
struct sEffectEntry {
    const char *section;
    cSimpleEffect *(*make)();
};

// Each instance has the same signature whatever T is, which lets one table column hold the makers
// of different classes. A failed allocation gives null, and the slot then stays empty.
template <class T> cSimpleEffect *Make() {
    return new (std::nothrow) T;
}

// Slots whose class is not a cSimpleEffect have no maker here.
const sEffectEntry kEntries[kEffectCount] = {
    {"totemFire", Make<cTotemFire>},
    {"totemWalkingFire", Make<cTotemWalkingFire>},
    {"buildingCreated", Make<cSimpleEffect>},
    {"buildDust", Make<cSimpleEffect>},
    {"buildingWarmed", Make<cSpreadEffect>},
    {"bonusAppear", Make<cSimpleEffect>},
    {"bonusDisappear", Make<cSimpleEffect>},
    {"comicsFireworks", nullptr},
    {"fireWorks", nullptr},
    {"taskCompleted", nullptr},
    {"snow", Make<cSnow>},
    {"Gates", Make<cMultiEffect>},
    {"meteorFall", Make<cMultiEffect>},
    {"meteorBoom", Make<cSimpleEffect>},
    {"lightning", Make<cSimpleEffect>},
    {"shamanBridge", Make<cShamanEffect>},
    {"bookEffect", Make<cMultiEffect>},
    {"medalFly", Make<cSpreadEffect>},
    {"TimeBar_Appear", Make<cSimpleEffect>},
    {"TimeBar_ExpertFailed", Make<cSimpleEffect>},
    {"TimeBar_AllFailed", Make<cSimpleEffect>},
    {"Waterfall", Make<cSimpleEffect>},
    {"Waterfall2", Make<cSimpleEffect>},
    {"Volcano", Make<cSimpleEffect>},
    {"Cave", Make<cSimpleEffect>},
    {"StatisticsSeal", Make<cSimpleEffect>},
    {"ArtefactFound", Make<cSimpleEffect>},
    {"FlowerOpened", Make<cSimpleEffect>},
    {"Dam", Make<cSimpleEffect>},
    {"RabbitUncharmed", Make<cSimpleEffect>},
    {"EvilShamanAttack", Make<cSimpleEffect>},
    {"EvilShamanShield", Make<cSimpleEffect>},
    {"ComicsShaman", Make<cSimpleEffect>},
    {"ComicsShaman2", Make<cSimpleEffect>},
    {"ComicsShamanCast", Make<cSimpleEffect>},
    {"ComicsRabbit", Make<cSimpleEffect>},
    {"DiamondsHorn", Make<cSimpleEffect>},
    {"DiamondsHornFin", Make<cSimpleEffect>},
};

// The entries at kComicsFireworks, kFireWorks and kTaskCompleted stay null, because those objects
// are held by the three typed pointers below.
cSimpleEffect *g_Effects[kEffectCount] = {};
cComicsFireWorks *g_ComicsFireWorks = nullptr;
cFireWorks *g_FireWorks = nullptr;
cTaskEffect *g_TaskEffect = nullptr;

// Takes the pointer by reference so that the slot itself becomes null. Deleting null does nothing,
// which makes a repeated release harmless.
template <class T> void DeleteSlot(T *&slot) {
    delete slot;
    slot = nullptr;
}

// The Update of a slot's prototype when it exists.
void UpdateSlot(int slot, float dt) {
    if (g_Effects[slot] != nullptr) {
        g_Effects[slot]->Update(dt);
    }
}

void DrawSlot(int slot) {
    if (g_Effects[slot] != nullptr) {
        g_Effects[slot]->Draw();
    }
}

} // namespace

// A slot out of range, such as -1 or kEffectCount, gives an empty string and not null.
const char *EffectSectionName(int slot) {
    return slot >= 0 && slot < kEffectCount ? kEntries[slot].section : "";
}

void LoadEffects(const sFilePath &ini) {
    // Without this a second load would overwrite the pointers and leak the objects behind them.
    ReleaseEffects();
    for (int i = 0; i < kEffectCount; ++i) {
        const char *section = kEntries[i].section;
        // The three slots tested by name have a null maker in the table, so they must be handled
        // before the last branch, which calls the maker without a test.
        if (i == kComicsFireworks) {
            g_ComicsFireWorks = new (std::nothrow) cComicsFireWorks;
            if (g_ComicsFireWorks != nullptr) {
                g_ComicsFireWorks->Load(ini, section);
            }
        } else if (i == kFireWorks) {
            g_FireWorks = new (std::nothrow) cFireWorks;
            if (g_FireWorks != nullptr) {
                g_FireWorks->Load(ini, section);
            }
        } else if (i == kTaskCompleted) {
            g_TaskEffect = new (std::nothrow) cTaskEffect;
            if (g_TaskEffect != nullptr) {
                g_TaskEffect->Load(ini, section);
            }
        } else {
            g_Effects[i] = kEntries[i].make();
            if (g_Effects[i] != nullptr) {
                g_Effects[i]->Load(ini, section);
            }
        }
    }
}

void ReleaseEffects() {
    for (int i = 0; i < kEffectCount; ++i) {
        if (i == kComicsFireworks) {
            DeleteSlot(g_ComicsFireWorks);
        } else if (i == kFireWorks) {
            DeleteSlot(g_FireWorks);
        } else if (i == kTaskCompleted) {
            DeleteSlot(g_TaskEffect);
        } else {
            // For a cSimpleEffect slot this deletes through the base pointer, whatever class the
            // maker chose.
            DeleteSlot(g_Effects[i]);
        }
    }
}

cSimpleEffect *GetEffect(int slot) {
    return slot >= 0 && slot < kEffectCount ? g_Effects[slot] : nullptr;
}

cTotemWalkingFire *GetTotemWalkingFire() {
    // The cast is unchecked and holds only because the table fills this slot with
    // Make<cTotemWalkingFire>; a change of class there must be matched here. A null slot stays
    // null.
    return static_cast<cTotemWalkingFire *>(g_Effects[kTotemWalkingFire]);
}

cFireWorks *GetFireWorks() {
    return g_FireWorks;
}

cComicsFireWorks *GetComicsFireWorks() {
    return g_ComicsFireWorks;
}

cTaskEffect *GetTaskEffect() {
    return g_TaskEffect;
}

// The comics fireworks are not updated here. The task sparks are, although DrawTaskEffect draws
// them apart from the other level effects.
void UpdateLevelEffects(float dt) {
    UpdateSlot(kTotemWalkingFire, dt);
    if (g_FireWorks != nullptr) {
        g_FireWorks->Update(dt);
    }
    if (g_TaskEffect != nullptr) {
        g_TaskEffect->Update(dt);
    }
    for (int slot : {kGates, kMeteorBoom, kMeteorFall, kLightning, kShamanBridge}) {
        UpdateSlot(slot, dt);
    }
}

void DrawLevelEffects() {
    DrawSlot(kTotemWalkingFire);
    if (g_FireWorks != nullptr) {
        g_FireWorks->Draw();
    }
    // The order differs from the one in UpdateLevelEffects: what is drawn later lies over what was
    // drawn before, so the falling meteor covers its boom.
    for (int slot : {kGates, kLightning, kMeteorBoom, kMeteorFall, kShamanBridge}) {
        DrawSlot(slot);
    }
}

void DrawTaskEffect() {
    if (g_TaskEffect != nullptr) {
        g_TaskEffect->Draw();
    }
}

// The prototypes outlive the level, so their level state must be cleared here. The walking fire,
// for example, holds the ids and points of totems that were registered with it.
void OnLevelObjectsReleased() {
    if (cTotemWalkingFire *fire = GetTotemWalkingFire()) {
        fire->Reset();
    }
    if (g_FireWorks != nullptr) {
        g_FireWorks->Stop(true);
    }
}

} // namespace FxManager
