#pragma once

#include <cstdint>

#include "game/level/level_tasks.h"
#include "game/level/resources.h"

// The task kinds the factory makes from a section's "type".

namespace Task {

class cCollectResource : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
    void Load(const char *path, const char *section) override;
    // What is still missing of the goal (0 without a store).
    int32_t GetRemaining() const;
    bool IsReached() const;

    sResourceAmount goal;
};

class cRepairObject : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
};

class cBuildBuilding : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
    void Load(const char *path, const char *section) override;

    gFixedStr<kTaskTextSize> building;
};

class cRemoveObstacle : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
    void Load(const char *path, const char *section) override;

    bool isPick = false;
    bool isAny = false;
};

class cBurnFire : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
};

// The balloon, sledge and ship: production stages (event 30) report
// progress, the kind's own event completes.
class cBuildVehicle : public cLevelTask {
public:
    cBuildVehicle(int doneEvent, bool onlyFirstStage)
        : m_doneEvent(doneEvent), m_onlyFirstStage(onlyFirstStage) {}
    void OnEvent(const sEventData *event) override;

private:
    int m_doneEvent;
    bool m_onlyFirstStage;
};

class cBuildBaloon : public cBuildVehicle {
public:
    cBuildBaloon() : cBuildVehicle(52, false) {}
};

class cBuildSledge : public cBuildVehicle {
public:
    cBuildSledge() : cBuildVehicle(54, false) {}
};

class cBuildShip : public cBuildVehicle {
public:
    cBuildShip() : cBuildVehicle(55, true) {}
};

class cRestorateObject : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
};

class cOffering : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
};

class cPutOutFire : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
};

class cFindArtefact : public cLevelTask {
public:
    void OnEvent(const sEventData *event) override;
};

// The kinds that wait for one event id of a sender object.
class cEventTask : public cLevelTask {
public:
    cEventTask(int event, bool onValue0, bool toMax)
        : eventId(event), completesOnValue0(onValue0), countsToMax(toMax) {}
    void OnEvent(const sEventData *event) override;
    void Subscribe(cEventDispatcher *hub) override;

    int32_t eventId;
    bool completesOnValue0;
    bool countsToMax;
};

// The number of task kinds and the type name of kind i (factory order).
int GetTaskKindCount();
const char *GetTaskKindName(int i);

} // namespace Task
