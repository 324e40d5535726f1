#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/binary_stream.h"
#include "game/core/timers.h"
#include "game/level/resources.h"

// The operation that workers perform on a subject object: its times and
// costs by operation type, staged costs, and the operation record that pays,
// calls the workers, runs the work and releases the workers.

namespace Map {
class cObject;
}

namespace Game {

// What the operation record calls back on every work step.
class IPersonOperationSubject {
public:
    virtual void OnOperationStep(int step, int workerId) = 0;

protected:
    ~IPersonOperationSubject() = default;
};

} // namespace Game

constexpr int kOperationTypes = 8;
constexpr int kDefaultOperationTime = 5000;
constexpr int kOrderFallbackTime = 2000;
constexpr int kWorkTowardsTarget = 8; // work direction: face the object

// The ini time keys of the operation types.
const char *GetOperationTimeKey(int type);

struct sOperationParams {
    int32_t time[kOperationTypes];
    sResourceAmounts cost[kOperationTypes];

    sOperationParams();
};

struct sStageCosts {
    sResourceAmount stage[4];
    int32_t time[4] = {};
};

void InitOperationParams(sOperationParams &params);
void ReadOperationParamsBin(sOperationParams &params, cBinaryStream &stream);
void WriteOperationParamsBin(const sOperationParams &params, cBinaryStream &stream);
void ReadOperationParamsIni(sOperationParams &params, sFilePath ini, const char *section);
void WriteOperationParamsIni(const sOperationParams &params, sFilePath ini, const char *section);
// Type above 7: a shared empty record; kind outside 0..25: a scratch value.
int GetOperationCost(const sOperationParams &params, int type, int kind);
const sResourceAmounts &GetOperationCostRecord(const sOperationParams &params, int type);
int GetOperationTime(const sOperationParams &params, int type);
void SetOperationCost(sOperationParams &params, int type, const sResourceAmounts &cost);
// The type's cost becomes the stage's pair alone and its time the stage time;
// returns the stage time.
int ApplyStageCost(int stage, const sStageCosts &stages, int type, sOperationParams &params);
void ReadStageCostsBin(sStageCosts &stages, cBinaryStream &stream);
void WriteStageCostsBin(const sStageCosts &stages, cBinaryStream &stream);
void ReadStageCostsIni(sStageCosts &stages, sFilePath ini, const char *section);
void WriteStageCostsIni(const sStageCosts &stages, sFilePath ini, const char *section);

// States of the operation record.
enum : int32_t {
    kOpIdle = 0,
    kOpRepeating = 1,
    kOpOrdered = 2,
    kOpCalling = 3,
    kOpStarted = 4,
    kOpWorking = 5,
    kOpFinished = 6,
};

struct sPersonOperation {
    Game::IPersonOperationSubject *owner = nullptr;
    int32_t ownerId = -1;
    int32_t state = kOpIdle;
    sTimer endTimer;
    sTimer stepTimer;
    gSmallArray<int32_t, 3> workers;
    bool resend = false;
    bool toHomeWhenEmpty = false;
    bool repeat = false;
    bool rejoice = false;
    int32_t arrivalPose = 0;
    int32_t required = 1;
    int32_t arrived = 0;
    int32_t type = 0;
    int32_t duration = 0;
    int32_t stepsDone = 0;
    int32_t stepCount = 0;
    int32_t workDirection = kWorkTowardsTarget;
    sPoint workPoint = {-1, -1};
    int32_t callKind = 0;
    int32_t workAction = 0;
    int32_t leaveKind = 0;
    sResourceAmounts cost;
    int32_t returnDelay = 3000;
    // Set by the buildings while their workers work on the site; nothing here
    // reads it.
    bool onSite = false;

    bool Order(int operationType, const sResourceAmounts &price, int durationMs);
    bool CallWorkers(int requiredWorkers, Map::cObject *ownerObject, bool fromHome);
    bool OnWorkerArrived(int workerId);
    void Update(int ms);
    void OnStep();
    void Finish(int dx, int dy);
    void ReleaseWorkers(int dx, int dy);
    void Cancel();
    void Abort();
    void SetWorkersCargo(int kind, int amount);
    void SetKinds(int call, int work, int leave);
    void AddWorker(int workerId) { workers.PushBack(workerId); }
    void ClearWorkers() { workers.Clear(); }
    bool HasAllWorkers() const;
    bool IsWorkerAssigned(int workerId) const;

private:
    int StepPeriod() const;
};
