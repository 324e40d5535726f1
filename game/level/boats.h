#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/level/map_object.h"
#include "game/level/path/path_finder.h"

namespace Map {

class cPerson;
struct sPassengerInfo;

constexpr int kBoatSlots = 3;
constexpr int kBoatAnimSets = 7;

// The animation sets of a boat, in stored order.
enum : int32_t {
    kBoatSetStay = 0,
    kBoatSetMove = 1,
    kBoatSetWomanMove = 2,
    kBoatSetMoveRabbit = 3,
    kBoatSetWomanMoveRabbit = 4,
    kBoatSetCollect = 5,
    kBoatSetWomanCollect = 6,
};

struct sBoatSlot {
    int32_t state = 0; // 0 not available, 1 waiting, 2 taken
    int32_t boatId = -1;
    int32_t x = 0;
    int32_t y = 0;
};

// Where up to three boats wait for workers crossing the water.
class cBoatMoorage : public cObject {
public:
    cBoatMoorage();

    void OnEvent(const sEventData *event) override;
    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool Tick(int ms) override;

    void ActivateSlots(int n);
    int TakeBoat();
    // Gives a taken boat back to its slot (a plan that was dropped).
    void ReturnBoat(int boatId);
    bool HasAvailableBoat() const;
    sPoint GetSlotPoint(int boatId) const;

    int32_t isRails = 0;
    sBoatSlot slots[kBoatSlots];
};

// A boat of a moorage; draws the worker that rides it.
class cBoat : public cObject {
public:
    cBoat();
    ~cBoat() override;

    bool ReadBin(cBinaryStream &stream) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void WriteBin(cBinaryStream &stream) const override;
    void WriteIni(sFilePath file, const char *section) const override;
    void OnLoaded() override;
    bool Tick(int ms) override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void GetSpriteSize(sObjectSpriteSize &out) const override;

    void Show();
    void Disable();
    void UpdatePassenger(const sPassengerInfo &info, bool moving);

    int32_t order = 0;
    int32_t direction = 4;
    int32_t set = kBoatSetStay;
    uint8_t disabled = 0;
    sAnimInstance anims[kBoatAnimSets][8];
    sInterpolator fade;
    uint8_t fading = 0;
    gFixedStr<100> sound;
    gFixedStr<100> moveSound;
    sTimer moveSoundTimer;
    uint32_t animHashes[kBoatAnimSets][8] = {};

private:
    void LoadAnim(int s, int d, uint32_t hash);
};

// The set names of the boat animations ("stay", "move" ...).
const char *GetBoatSetName(int set);

// The level's boat speed and the boats-withdrawn flag.
float GetBoatSpeed();
void SetBoatSpeed(float speed);
bool AreBoatsWithdrawn();
void SetBoatsWithdrawn(bool on);

// --- trip planning ---
cBoatMoorage *FindMoorageOnPath(const tPointPath &path);
bool CollectCrossings(const tPointPath &path, gArray<cObject *> &crossings, cBoatMoorage **moorage,
                      int *moorageIndex);
bool PlanBoatTrip(const cObject *target, cPerson *person, tPointPath &path);
// The boat check of reachability for a path that starts at from (a worker or
// the workers' home).
bool CanUseBoats(const cObject *from, const tPointPath &path);

} // namespace Map
