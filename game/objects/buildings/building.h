#pragma once

#include <string>

#include <cstdint>

#include "game/core/anim_script.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/level/subject_object.h"

struct sSound;

namespace FxManager {
class cSimpleEffect;
}

namespace Map {

// The states of a building.
enum eBuildingState : int32_t {
    kBuildingNormal = 0,
    kBuildingOrdered = 1,
    kBuildingBuilding = 2,
    kBuildingUpgrading = 3,
    kBuildingBroken = 4,
    kBuildingRepairing = 5,
    kBuildingBurning = 6,
    kBuildingExtinguishing = 7,
    kBuildingFrozen = 8,
    kBuildingWarming = 9,
    kBuildingUpgraded = 10,
    kBuildingBuilt = 11,
    kBuildingWarmed = 12,
    kBuildingWaitAnimal = 13,
    kBuildingInitial = 14,
};

// The worker operation types a building orders.
enum : int {
    kOpTypeRepair = 2,
    kOpTypePutOutFire = 3,
    kOpTypeUpgrade = 4,
    kOpTypeBuild = 5,
    kOpTypeWarm = 6,
};

// The animation slots of a building.
enum : int {
    kBuildingAnimStanding = 0,
    kBuildingAnimBroken = 6,
    kBuildingAnimSite = 7,
    kBuildingAnimBurning = 8,
    kBuildingAnimScaffold = 9,
};

// The channels of a building's sound script.
enum : int {
    kBuildingSoundWork = 0,
    kBuildingSoundProduce = 1,
    kBuildingSoundWarm = 2,
    kBuildingSoundFire = 3,
};

constexpr const char *kBuildingsIni = "data/buildings/buildings.ini";
constexpr int kBuildingMaxUpgrades = 3;
constexpr int kBuildingHitMs = 300;
constexpr int kBuildingJoyMs = 2000;
constexpr int kFireDyingMs = 2000;
constexpr int kFireSoundMs = 3000;

// An event about an object at its position: with the object, its id (word 1)
// and name hash (word 4); with the type, its type hash (word 6).
sEventData MakePositionEvent(const cObject &object, int eventId, bool withObject, bool withType);
// Clears the object's obstacle flag and frees its cells on the path grid.
void FreeObstacle(cObject &object);

// The key of the script file for a workers' skin: "animScript" for skin 0,
// "animScript<s + 1>" above.
void BuildingScriptKey(int skin, gFixedStr<32> &key);

// A named screen effect copied from its prototype and run as the place
// effect of a building.
class cBuildingEffect : public cPlaceEffect {
public:
    // Null when the prototype does not exist.
    static cBuildingEffect *FromPrototype(int slot);
    ~cBuildingEffect() override;

    void Start(sPointF point) override;
    void Update(float seconds) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void Stop();
    int Slot() const { return m_slot; }

private:
    cBuildingEffect(FxManager::cSimpleEffect *effect, int slot) : m_effect(effect), m_slot(slot) {}
    FxManager::cSimpleEffect *m_effect;
    int m_slot;
};

// A looped sound that stops 3000 ms after its last start.
struct sBuildingFireSound {
    sSound *sound = nullptr;
    sTimer timer = {0, 0, sTimer::kStopped};

    void Play();
    void Update(int ms);
    void Stop();
};

// The common base of every building on a level map: its states, the worker
// operations it offers, breakage and fire, and its presentation.
class cBuilding : public cSubjectObject {
public:
    cBuilding();
    ~cBuilding() override;

    // --- overrides ---
    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    int GetOperationState() override;
    int GetCursor() override;
    void UpdateLevelOver(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    bool OnCommand(int senderId, uint32_t commandHash, int flag) override;
    void CancelOperation() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool NeedsWorkersFromHome() override { return state == kBuildingBurning; }
    bool ShowsGainInInfo() override { return state != kBuildingWaitAnimal; }
    void GetProgress(bool *shown, float *progress, bool *flag) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    bool IsOperationAllowed() override;
    const char *GetStateHint() override;
    const char *GetHint() override;
    bool OnWorkerArrived(int workerId) override;
    bool OnOperationComplete() override;
    int OnStartOperation(bool byPlayer) override;

    // --- operations added here ---
    virtual void LoadAnimScripts(bool reload);
    virtual bool CanUpgrade(bool withPayment);
    virtual bool CanBreak(bool rogue);
    virtual int GetResourceAmount(int upgradeLevel);
    virtual int GetResourceKind() { return kResourceNone; }
    virtual bool IsIdle();
    virtual void PlayJoy(int ms, bool stopWork);
    virtual void StopWork();
    virtual void OnBroken(bool loading);
    virtual void OnRepaired();
    virtual void ShowWaitAnimal();
    virtual void OnAnimalArrived();
    virtual void StartFire(bool loading);
    virtual void StopFire();
    virtual void OnWarmed();
    virtual void OnWarmDone() {}
    virtual void SuspendWork() {}
    virtual void OnUpgradeStarted() {}
    virtual void OnUpgraded(bool loading);
    virtual void OnUpgradeDone() {}
    virtual void OnBuilt(bool loading);
    virtual void OnBuildDone(bool /*loading*/) {}

    // --- other operations ---
    void ChangeState(bool loading, int newState);
    void Break(bool withFire);
    void BreakByMeteor(bool withFire);
    int GetState() const { return state; }
    // The thunder controller marks the building it aims at; Break clears it.
    void SetTargeted(bool on) { targeted = on ? 1 : 0; }
    bool IsTargeted() const { return targeted != 0; }
    int GetExtinguishedSources() const { return extinguishedSources; }
    bool IsCelebrating() const { return celebrating; }
    bool IsWorkStopped() const { return stopWork; }

    // --- fields ---
    int32_t state = kBuildingInitial;
    int32_t upgradeLevel = 0;
    int32_t upgradeLevelMax = 0;
    bool upgradeAtOnce = true;
    bool isBreak = true;
    bool isBreakRogue = false;
    int32_t extinguishedSources = 0;
    int32_t fireSourcesMax = 0;
    bool isWaitAnimal = false;
    bool burningFromBreak = false;
    bool isStateNormalAfterFire = false;
    bool celebrating = false;
    bool stopWork = false;
    uint8_t targeted = 0;

    // --- presentation ---
    cAnimScript idleScript;
    cAnimScript workScript;
    cAnimScript fireScript;
    cAnimScript joyScript;
    sAnimInstance frozenBack;
    sAnimInstance frozenFront;
    sAnimInstance meteorOverlay;
    sTimer hitTimer = {0, 0, sTimer::kStopped};
    sBuildingFireSound fireSound;

protected:
    // The subject's record fields and this building's own, then the scripts.
    void ReadBuildingFields(cBinaryStream &stream);
    void ReadBuildingIni(sFilePath file, const char *section);
    void LoadSoundScript();
    // The script file of the current workers' skin ("" when none).
    std::string ScriptFile() const;
    // Sound channel c for d ms, then this building takes the sound focus.
    void PlayChannel(int channel, int durationMs);
    void ReplaceEffect(int slot);
    void StopEffect();
    void NormalLook(bool loading, int newState);
    void StartWorkDust();
    // The hint child shown or hidden (none: nothing).
    void SetHintShown(bool shown);
    void PostPositionEvent(int eventId, bool withObject, bool withType);
    bool WorkScriptShown() const;
    const cAnimScript &CurrentWorkScript() const;
    void DrawReveal(const sObjectDrawContext &ctx, sPoint p, int spriteAnim, int offsetAnim,
                    bool withSite);
    void DrawLayered(const sObjectDrawContext &ctx, sPoint p);

private:
    bool m_fireChildrenHidden = false;
};

} // namespace Map
