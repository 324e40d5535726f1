#pragma once

#include <cstdint>

#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/level/object_sounds.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"

namespace Map {

constexpr const char *kBonusesIni = "data/bonus/bonuses.ini";

// A pick-up that one collect operation of the workers takes: a heap of a
// resource, a score bonus, or a plain object that only the tasks count.
class cBonus : public cSubjectObject {
public:
    cBonus();

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnLoaded() override;
    int GetOperationState() override;
    bool IsOperationAllowed() override;
    void OnOperationNotAllowed() override;
    int OnStartOperation(bool byPlayer) override;
    bool StartOperation(int operationType) override;
    void RequestWorkers() override;
    void CancelOperation() override;
    bool OnWorkerArrived(int workerId) override;
    bool GetOperationOffer(sResourceAmounts *gain, sResourceAmounts *cost) override;
    const char *GetHint() override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    // Removes the collected bonus; true when it is gone or going.
    virtual bool Disappear();

    bool IsKindUsable() const;
    void HideChildrenOnce();

    bool pickValue = true;
    sObjectSoundScript bonusSounds;
    gFixedStr<100> soundKey;
    sResourceAmount resource;
    int32_t placeId = -1;
    // The building that produced the bonus; -1 for none.
    int32_t sourceId = -1;
    sTimer lifeTimer;
    int32_t lifeTime = 0;
    bool isSmoothAppear = false;
    bool isVanishing = false;
    int32_t score = 0;
    sInterpolator fadeIn;

private:
    void ReadSoundScript(const char *section);
    bool m_childrenHiddenOnce = false;
    bool m_collected = false;

protected:
    void ClearChildrenHidden() { m_childrenHiddenOnce = false; }
    // Lets a bonus that stays on the map be collected again.
    void ClearCollected() { m_collected = false; }
};

// A bonus that opens when collected and shows a diamond rising out of it,
// worth that diamond's score.
class cBonusChest : public cBonus {
public:
    void OnLoaded() override;
    bool Disappear() override;
    bool Tick(int ms) override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void PickDiamond();

    int32_t chestState = 0;
    sTimer chestTimer;
    sAnimInstance diamond;
    int32_t diamondScore = 0;
    sTimer diamondDelay;
    sInterpolator rise;
    sInterpolator diamondAlpha;
};

// Creates the section's objects of "data/bonus/bonuses.ini" at a point; the
// bonus's registry id, 0 when nothing (or no bonus) was made, -1 for an
// empty section.
int32_t SpawnBonus(sPoint point, const char *section, cObject *source, int lifeTimeMs);

// The bonus of a list made by the factory, or null: a list whose first
// object is no bonus is logged with the section and destroyed.
cBonus *TakeSpawnedBonus(gArray<cObject *> &list, const char *section);
// Adds the bonus and the rest of the list to the registry, calls OnLoaded
// of each and places the bonus's effect.
int32_t AddSpawnedBonus(cBonus *bonus, gArray<cObject *> &list);

} // namespace Map
