#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/level/path/path_walker.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"

namespace Map {

// The worker actions (index into the action table).
enum : int32_t {
    kActHidden = 0,
    kActStay = 1,
    kActMove = 2,
    kActMoveWithWater = 3,
    kActMoveWithBag = 4,
    kActDig = 5,
    kActRepair = 6,
    kActBuild = 7,
    kActGather = 8,
    kActAxe = 9,
    kActPick = 10,
    kActHappy = 11,
    kActHappy2 = 12,
    kActPour = 13,
    kActTalk = 14,
    kActBoat = 15,
    kActIll = 16,
    kActPutOutFire = 17,
    kActGreetings = 18,
    kActThrow = 19,
    kActMoveWithRabbit = 20,
    kActThrowRope = 21,
    kActMoveRope = 22,
    kActMoveWithEgg = 23,
    kActMoveRopeWithBag = 24,
    kActDragonStrike = 25,
    kActMoveWithBomb = 26,
};
constexpr int kPersonActions = 27;
constexpr int kPersonDirections = 8;

// The person states.
enum : int32_t {
    kPersonIdle = 0,
    kPersonRejoicing = 1,
    kPersonWalking = 2,
    kPersonWalkingHome = 3,
    kPersonActing = 4,
    kPersonIll = 5,
    kPersonWaiting = 6,
    kPersonAtDoor = 7,
    kPersonInside = 8,
};

constexpr float kPersonSpeed = 0.245f;
constexpr float kPersonHomeSpeed = 0.18f;
constexpr float kPersonHomeAnimRate = 1.3611111f;
constexpr const char *kPersonsIni = "data/person/persons.ini";
constexpr const char *kPersonSoundsIni = "data/person/sounds.ini";

// The action name of the table ("" for 0 and outside 0..26).
const char *GetPersonActionName(int action);

// What a worker needs of a swamp it crosses (the swamp kind implements it).
class IPersonSwamp {
public:
    virtual float GetSlowDown() const = 0;
    // Starts fading the overlay in or out; returns the fade time in ms.
    virtual int StartFade(bool in) = 0;
    virtual void DrawOverPerson(const sObjectDrawContext *ctx, sPoint point) = 0;

protected:
    ~IPersonSwamp() = default;
};

// The rope kind: a worker walks along it while it is in place (the rope is
// then disabled as a subject).
class IPersonRope {
protected:
    ~IPersonRope() = default;
};

// What a worker hands to its boat on every step of a ride.
struct sPassengerInfo {
    int32_t direction = 4;
    int32_t isMan = 1;
    int32_t action = kActMove;
    int32_t x = 0;
    int32_t y = 0;
};

// A worker: walks grid paths, plays one of 27 actions in one of 8 directions,
// carries a resource, crosses swamps, ropes and water, and reports what it
// does through events. Disabled as a subject: it takes no operations.
class cPerson : public cSubjectObject {
public:
    cPerson();
    ~cPerson() override;

    void OnEvent(const sEventData *event) override;
    bool ReadIni(sFilePath file, const char *section) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    void OnLoaded() override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    bool ReadAnimsIni(sFilePath file, const char *section) override;

    void LoadActionAnimations(sFilePath file, const char *section, int actionIndex);
    void LoadLevelActionAnimations(int levelNumber, const char *section);
    // The level-only actions load with their own levels; an object that
    // hands one to a worker elsewhere (a test level) loads it for that
    // worker first, from the worker's own section, so that it never acts
    // unseen. Nothing when the action has its animations already.
    void EnsureActionAnimations(int actionIndex);

    // --- orders ---
    void Walk(int target, const tPointPath &path, bool home, float speed);
    void DoAction(int dir, int durationMs);
    void Wait(int durationMs, bool talk, bool faceTarget);
    void GoInside(bool hide);
    void MakeIll();
    void Rejoice(int kind, int durationMs);
    void ShowAtDoor();
    void Arrive();
    void SetInCave(bool inside);
    void GetWalkDirection(float *dx, float *dy) const;
    void PlayAction(int durationMs, int dir, int actionIndex, int startFrame);
    void FaceTarget();
    void RestartHomeTimer();
    void ReleaseFromDoor();
    void LeaveBoat();

    float GetSpeed() const;
    float GetAnimationRate() const;
    bool IsIdle() const;
    bool IsWalking() const { return state == kPersonWalking || state == kPersonWalkingHome; }
    bool HasStayedHome() const;
    sAnimInstance &GetActionAnim(int actionIndex, int dir);
    void SetWalkerSpeed();
    void ClearBoatStops();
    void AddBoatStop(int pathIndex, int crossingId);
    int GetBoatStopCount() const { return boatStopPoints.Count(); }

    // --- fields ---
    int32_t isWoman = 0;
    int32_t state = kPersonIdle;
    int32_t action = kActStay;
    int32_t savedAction = kActStay;
    uint8_t atHome = 0;
    sTimer homeTimer;
    uint8_t freeWhileGoingHome = 1;
    sTimer rejoiceTimer;
    sTimer doorTimer;
    sTimer waitTimer;
    sTimer arrivalTimer;
    sTimer illTimer;
    sAnimInstance actionAnims[kPersonActions][kPersonDirections];
    int32_t direction = 4;
    sInterpolator fade;
    sAnimInstance dust;
    sPoint dustOffsets[kPersonDirections] = {};
    sPathWalker walker;
    float walkSpeed = 0.0f;
    int32_t targetId = -1;
    sResourceAmount cargo;
    uint8_t inCave = 0;
    float speedFactor = 1.0f;
    int32_t swampId = -1;
    sTimer swampTimer;
    int32_t boatId = -1;
    float boatSpeed = 0.0f;
    uint8_t inBoat = 0;
    gSmallArray<int32_t, 5> boatStopPoints;
    gSmallArray<int32_t, 5> boatStopIds;
    int32_t nextStop = 0;
    uint8_t onRope = 0;
    int32_t ropeX = 0;
    int32_t ropeY = 0;
    // The worker's own sounds (gathering, digging), beside the subject's.
    sObjectSoundScript collectSounds;

private:
    void OnSegment(bool first);
    void SetInBoat(bool entering);
    void UpdateSwamp(int ms);
    void EnterSwamp(int id);
    int LeaveSwamp();
    void UpdateRope();
    void UpdatePassenger(bool moving);
    void UpdateFade(int ms);
    sPassengerInfo PassengerInfo() const;
};

// The cPerson of an id in the current registry; null for -1, an unknown id
// or an object of another class.
cPerson *FindPerson(int id);

} // namespace Map
