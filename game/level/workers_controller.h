#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "game/core/event_hub.h"
#include "game/level/path/path_finder.h"

namespace Map {
class cObject;
class cPerson;
class cSubjectObject;

// The workers' home kind: where a new worker greets at the door, relative
// to the home's position ((0, 0): at the access point).
class IWorkersHome {
public:
    virtual sPoint GetWorkerOffset() const = 0;

protected:
    ~IWorkersHome() = default;
};
} // namespace Map

namespace Game {

// The worker kinds of CreateWorker.
enum : int { kWorkerMan = 0, kWorkerWoman = 1, kWorkerAnyKind = 2 };

// The level's band of workers: creates them, counts the idle ones, answers
// whether a target can be reached, chooses and dispatches workers, sends
// them home, re-routes the ones whose target became unreachable and makes
// everybody rejoice at the level end.
class cWorkersController : public cObserver {
public:
    cWorkersController();
    ~cWorkersController() override = default;

    void OnEvent(const sEventData *event) override;
    void SubscribeEvents(cEventDispatcher *hub);

    // --- lookups ---
    int GetWorkerCount() const { return m_workers.Count(); }
    Map::cPerson *GetWorker(int index) const;
    int GetWorkerId(int index) const;
    Map::cObject *GetBarn() const;
    int CountIdleWorkers(bool atHome) const;
    bool IsExtraWorker(int id) const { return m_extra.Find(id) >= 0; }

    // --- reachability ---
    bool CanReach(const Map::cObject *target, const Map::cObject *from, bool boatCheck) const;
    bool CanIdleWorkerReach(int targetId, const Map::cPerson *person) const;
    bool IsTargetReachable(int targetId, bool fromBarn, bool boatCheck = true,
                           bool idleOnly = false) const;
    bool WouldBlockWorkers(int objectId) const;

    // --- orders ---
    int ChooseAndSendWorker(Map::cObject *target, int action, bool atHomeOnly, int accessPoint);
    bool SendWorker(int personId, int targetId, int action, int accessPoint, float speed);
    bool SendWorkerHome(int personId, int action, bool freeFlag);
    void SendAllWorkers(int targetId, bool spread);
    int GetExtraWorker(Map::cSubjectObject *subject, int action);
    void RerouteBlockedWorkers();

    // --- creation ---
    Map::cPerson *CreateWorker(int kind, sPoint point, bool joining);
    Map::cPerson *CreateWorkerInBarn(bool atDoor, int kind);
    void ReskinWorker(int personId);

    // --- per step and level end ---
    void Update(int ms);
    sPoint FindSpotNearBarn() const;
    void SendToCelebrate(int personId);
    void CelebrateLevelEnd();
    void OnWorkerArrived(int personId);

    void SetLevelNumber(int level) { m_levelNumber = level; }
    void SetSkin(int skin) { m_skin = skin; }
    int GetSkin() const { return m_skin; }
    void SetAutoHome(bool on) { m_autoHome = on ? 1 : 0; }
    bool HasLevelEnded() const { return m_levelEnded != 0; }
    // While set the controller counts no idle worker (the level-end walk).
    void SetDisabled(bool on) { m_disabled = on ? 1 : 0; }
    int GetGenderBit() const { return m_genderBit; }

private:
    Map::cPathFinder *Finder() const;

    uint8_t m_levelEnded = 0;
    uint8_t m_autoHome = 1;
    uint8_t m_disabled = 0;
    gSmallArray<int32_t, 10> m_workers;
    gSmallArray<int32_t, 10> m_extra;
    gSmallArray<int32_t, 5> m_celebrants;
    int32_t m_levelNumber = 0;
    int32_t m_skin = 1;
    int32_t m_genderBit = 0;
};

} // namespace Game
