/*
 * Keeps the times and prices of worker operations and runs one operation from payment to the
 * release of its workers. The parameter functions load, save and look up values by operation type,
 * and ApplyStageCost copies one stage of a staged price into that table. The record is a state
 * machine: Order pays, CallWorkers sends at most one worker per call, OnWorkerArrived starts the
 * timers once the last one is there, and Update ends the work through Finish. Update needs regular
 * calls with the elapsed milliseconds, because it also moves the state on from kOpStarted and
 * kOpFinished. Cancel and Abort leave that path early.
 */
#include "game/level/worker_operations.h"

#include "engine/data/ini_file.h"
#include "game/level/level_context.h"
#include "game/level/map_object.h"
#include "game/level/person.h"
#include "game/level/record_io.h"
#include "game/level/workers_controller.h"

namespace {

// Indexed by operation type, so the order is fixed. The strings are also the prefixes of the cost
// keys; their spelling is part of the ini format, and changing one makes existing entries read as
// 0.
const char *const kTimeKeys[kOperationTypes] = {
    "none",
    "Person_Get_Resource_Time",
    "Person_Repair_Time",
    "Person_PutOutFire_Time",
    "Person_Uprade_Time",
    "Person_Build_Time",
    "Person_Warm_Time",
    "Person_Open_Time",
};

// Kinds 1..24 are stored: not "Worker" (0) and not the slot "none".
constexpr int kFirstStoredKind = 1;
constexpr int kLastStoredKind = 24;
constexpr int kRejoiceMs = 1500;

// Fallbacks for lookups out of range. The record has to outlive the call because
// GetOperationCostRecord returns a reference to it.
const sResourceAmounts g_emptyCost;
int32_t g_scratchAmount = 0;
int32_t g_sharedTime = kDefaultOperationTime;

bool TypeInRange(int type) {
    return type >= 0 && type < kOperationTypes;
}

// Folds a kind outside the known range into kResourceNone, so that stored stage pairs can be used
// as indexes later.
int SanitizeKind(int kind) {
    return kind >= 0 && kind < kResourceKinds ? kind : kResourceNone;
}

} // namespace

const char *GetOperationTimeKey(int type) {
    return TypeInRange(type) ? kTimeKeys[type] : "";
}

sOperationParams::sOperationParams() {
    InitOperationParams(*this);
}

void InitOperationParams(sOperationParams &params) {
    for (int t = 0; t < kOperationTypes; ++t) {
        params.time[t] = kDefaultOperationTime;
        params.cost[t] = sResourceAmounts();
    }
}

// The stream holds the 8 times first, then 24 amounts for each of the types 1 to 7, which makes 8
// + 7 * 24 = 176 integers without any header. The costs of type 0 and the unstored slots keep
// their earlier values. WriteOperationParamsBin must keep the same order.
void ReadOperationParamsBin(sOperationParams &params, cBinaryStream &stream) {
    for (int t = 0; t < kOperationTypes; ++t) {
        params.time[t] = stream.ReadInt();
    }
    for (int t = 1; t < kOperationTypes; ++t) {
        for (int k = kFirstStoredKind; k <= kLastStoredKind; ++k) {
            params.cost[t].amounts[k] = stream.ReadInt();
        }
    }
}

void WriteOperationParamsBin(const sOperationParams &params, cBinaryStream &stream) {
    for (int t = 0; t < kOperationTypes; ++t) {
        stream.WriteInt(params.time[t]);
    }
    for (int t = 1; t < kOperationTypes; ++t) {
        for (int k = kFirstStoredKind; k <= kLastStoredKind; ++k) {
            stream.WriteInt(params.cost[t].amounts[k]);
        }
    }
}

void ReadOperationParamsIni(sOperationParams &params, sFilePath ini, const char *section) {
    for (int t = 0; t < kOperationTypes; ++t) {
        // A missing key gives 0 here, not the default of 5000 set by InitOperationParams.
        params.time[t] = iniGetInt(ini, section, kTimeKeys[t], 0);
    }
    const sResourceKinds &kinds = GetResourceKinds();
    gFixedStr<128> key;
    for (int t = 1; t < kOperationTypes; ++t) {
        for (int k = kFirstStoredKind; k <= kLastStoredKind; ++k) {
            // A kind without a name has no key, so its amount stays as it was.
            if (kinds.names[k].Empty()) {
                continue;
            }
            // The key joins the time key and the kind's name: for a kind named "x", type 5 reads
            // "Person_Build_Time_x".
            key.Format("%s_%s", kTimeKeys[t], kinds.names[k].c_str());
            params.cost[t].amounts[k] = iniGetInt(ini, section, key.c_str(), 0);
        }
    }
}

void WriteOperationParamsIni(const sOperationParams &params, sFilePath ini, const char *section) {
    const Map::IniWriter w{ini, section};
    for (int t = 0; t < kOperationTypes; ++t) {
        w.Int(kTimeKeys[t], params.time[t]);
    }
    const sResourceKinds &kinds = GetResourceKinds();
    gFixedStr<128> key;
    for (int t = 1; t < kOperationTypes; ++t) {
        for (int k = kFirstStoredKind; k <= kLastStoredKind; ++k) {
            // Zero amounts are left out to keep the section short; the reader takes a missing key
            // as 0, so the value survives a round trip.
            if (kinds.names[k].Empty() || params.cost[t].amounts[k] == 0) {
                continue;
            }
            key.Format("%s_%s", kTimeKeys[t], kinds.names[k].c_str());
            w.Int(key.c_str(), params.cost[t].amounts[k]);
        }
    }
}

// The kind is checked here and the type in GetOperationCostRecord, so a bad type reads an amount
// from the shared empty record.
int GetOperationCost(const sOperationParams &params, int type, int kind) {
    if (kind < 0 || kind >= kResourceSlots) {
        return g_scratchAmount;
    }
    return GetOperationCostRecord(params, type).amounts[kind];
}

// The reference points into params for a valid type, so it lives no longer than params does.
const sResourceAmounts &GetOperationCostRecord(const sOperationParams &params, int type) {
    return TypeInRange(type) ? params.cost[type] : g_emptyCost;
}

int GetOperationTime(const sOperationParams &params, int type) {
    return TypeInRange(type) ? params.time[type] : g_sharedTime;
}

void SetOperationCost(sOperationParams &params, int type, const sResourceAmounts &cost) {
    if (TypeInRange(type)) {
        params.cost[type] = cost;
    }
}

// With stage 1 holding kind 3, amount 50 and time 4000, the type ends up costing 50 of kind 3 and
// nothing else, takes 4000 ms, and 4000 is returned. A stage outside 0..3 or a bad type returns 0
// and changes nothing.
int ApplyStageCost(int stage, const sStageCosts &stages, int type, sOperationParams &params) {
    if (stage < 0 || stage >= 4 || !TypeInRange(type)) {
        return 0;
    }
    params.cost[type] = sResourceAmounts();
    const sResourceAmount &pair = stages.stage[stage];
    // A pair whose kind is out of range leaves the cost at the cleared record, but the stage time
    // still applies.
    if (pair.kind >= 0 && pair.kind < kResourceKinds) {
        params.cost[type].amounts[pair.kind] = pair.amount;
    }
    params.time[type] = stages.time[stage];
    return stages.time[stage];
}

// Four kind and amount pairs come first, then the four times: 12 integers, in the order
// WriteStageCostsBin produces.
void ReadStageCostsBin(sStageCosts &stages, cBinaryStream &stream) {
    for (sResourceAmount &pair : stages.stage) {
        // A raw kind outside the kinds would index past the cost record.
        pair.kind = SanitizeKind(stream.ReadInt());
        pair.amount = stream.ReadInt();
    }
    for (int32_t &t : stages.time) {
        t = stream.ReadInt();
    }
}

void WriteStageCostsBin(const sStageCosts &stages, cBinaryStream &stream) {
    for (const sResourceAmount &pair : stages.stage) {
        stream.WriteInt(pair.kind);
        stream.WriteInt(pair.amount);
    }
    for (int32_t t : stages.time) {
        stream.WriteInt(t);
    }
}

void ReadStageCostsIni(sStageCosts &stages, sFilePath ini, const char *section) {
    gFixedStr<64> key;
    // The resource keys count from 1 and the time keys from 0: the first stage uses resourceType1,
    // resourceValue1 and time0. WriteStageCostsIni follows the same numbering.
    for (int i = 0; i < 4; ++i) {
        key.Format("resourceType%d", i + 1);
        const int kind = ReadResourceKindIni(ini, section, key.c_str());
        stages.stage[i].kind = SanitizeKind(kind);
        key.Format("resourceValue%d", i + 1);
        stages.stage[i].amount = iniGetInt(ini, section, key.c_str(), 0);
        key.Format("%s%d", "time", i);
        stages.time[i] = iniGetInt(ini, section, key.c_str(), 0);
    }
}

void WriteStageCostsIni(const sStageCosts &stages, sFilePath ini, const char *section) {
    const Map::IniWriter w{ini, section};
    gFixedStr<64> key;
    for (int i = 0; i < 4; ++i) {
        key.Format("resourceType%d", i + 1);
        // The kind is saved as its name, not its number, to match ReadResourceKindIni on the way
        // back.
        w.Text(key.c_str(), GetResourceKindName(stages.stage[i].kind, &GetResourceKinds()));
        key.Format("resourceValue%d", i + 1);
        w.Int(key.c_str(), stages.stage[i].amount);
        key.Format("%s%d", "time", i);
        w.Int(key.c_str(), stages.time[i]);
    }
}

// ---------------------------------------------------------------------------
// The operation record
// ---------------------------------------------------------------------------

bool sPersonOperation::Order(int operationType, const sResourceAmounts &price, int durationMs) {
    // Only an idle record takes an order, so a running operation can't be charged twice or have
    // its price overwritten before a refund.
    if (state != kOpIdle) {
        return false;
    }
    type = operationType;
    cost = price;
    // A zero or negative duration becomes 2000 ms, which keeps the end timer from getting an empty
    // period.
    duration = durationMs <= 0 ? kOrderFallbackTime : durationMs;
    state = kOpOrdered;
    // The price is taken now, before any worker is called, which is why Cancel refunds from
    // kOpOrdered onwards. Without a store the order is still accepted.
    if (sResourceStore *store = Map::GetPlayerStore()) {
        if (!IsCostEmpty(cost)) {
            SpendResources(cost, *store);
        }
    }
    return true;
}

// Sends at most one worker, so an operation needing several calls this repeatedly until
// HasAllWorkers reports true. The result is true even if no worker could be sent; only a null
// object or a missing controller gives false.
bool sPersonOperation::CallWorkers(int requiredWorkers, Map::cObject *ownerObject, bool fromHome) {
    if (ownerObject == nullptr) {
        state = kOpIdle;
        return false;
    }
    required = requiredWorkers;
    Game::cWorkersController *controller = Game::GetWorkersController();
    if (controller == nullptr) {
        state = kOpIdle;
        return false;
    }
    // Several workers spread over the object's access points.
    const int accessPoint = required > 1 ? workers.Count() : -1;
    // With three workers required, successive successful calls pass access points 0, 1 and 2; a
    // single worker gets -1. An id of -1 means nobody was sent, so the list doesn't grow and the
    // next call tries the same point.
    const int id = controller->ChooseAndSendWorker(ownerObject, callKind, fromHome, accessPoint);
    if (id != -1) {
        workers.PushBack(id);
    }
    state = kOpCalling;
    // Remembered for ReleaseWorkers, which sends the workers back to this object when resend is
    // set.
    ownerId = ownerObject->id;
    return true;
}

// Splits the duration evenly, rounding down: 5000 ms in 3 steps gives 1666. With 0 or 1 steps the
// whole duration is one period, which also avoids a division by zero.
int sPersonOperation::StepPeriod() const {
    return stepCount > 1 ? duration / stepCount : duration;
}

bool sPersonOperation::OnWorkerArrived(int workerId) {
    // Arrivals of workers who were not assigned, or after the calling phase, are refused and not
    // counted.
    if (state != kOpCalling || !IsWorkerAssigned(workerId)) {
        return false;
    }
    arrived += 1;
    // Early arrivals go inside and wait for the rest. With two required, the first takes this
    // branch and the second starts the work below.
    if (arrived != required) {
        if (Map::cPerson *person = Map::FindPerson(workerId)) {
            person->GoInside(arrivalPose != 0);
        }
        return true;
    }
    endTimer.period = duration;
    endTimer.Restart();
    if (stepCount > 1) {
        stepTimer.period = duration / stepCount;
        stepTimer.Start(0);
    }
    if (Game::GetWorkersController() != nullptr) {
        for (int i = 0; i < workers.Count(); ++i) {
            Map::cPerson *person = Map::FindPerson(workers[i]);
            if (person == nullptr) {
                continue;
            }
            // The point {-1, -1} means the workers stay where they stand; one coordinate other
            // than -1 is enough to move them.
            if (workPoint.x != -1 || workPoint.y != -1) {
                person->SetPositionInt(workPoint);
            }
            person->action = workAction;
            person->DoAction(workDirection, StepPeriod());
        }
    }
    state = kOpStarted;
    return true;
}

// Pending state changes are made before the timers run, so kOpStarted and kOpFinished stay visible
// to other code until the next update.
void sPersonOperation::Update(int ms) {
    if (state == kOpStarted) {
        state = kOpWorking;
    } else if (state == kOpFinished) {
        // A repeating operation keeps its worker list and puts the workers on the stay action;
        // otherwise the record is free for a new Order.
        if (repeat) {
            state = kOpRepeating;
            for (int i = 0; i < workers.Count(); ++i) {
                if (Map::cPerson *person = Map::FindPerson(workers[i])) {
                    person->action = Map::kActStay;
                }
            }
        } else {
            state = kOpIdle;
        }
        workDirection = kWorkTowardsTarget;
        arrived = 0;
    }
    if (stepTimer.Update(ms)) {
        stepsDone += 1;
        // The end timer is held while the owner handles the step and goes on when OnStep clears
        // the flag. The owner gets a step index counted from 0, hence the minus one, and the first
        // worker, or -1 without any.
        endTimer.flags |= sTimer::kPaused;
        if (owner != nullptr) {
            owner->OnOperationStep(stepsDone - 1, workers.Count() > 0 ? workers[0] : -1);
        }
        return;
    }
    // The end timer is advanced on each update that has no step, but its expiry finishes the
    // operation only in kOpWorking.
    if (endTimer.Update(ms) && state == kOpWorking) {
        Finish(0, 0);
    }
}

void sPersonOperation::OnStep() {
    if (stepsDone > stepCount) {
        stepTimer.Restart();
        if (Map::cPerson *person = Map::FindPerson(workers.Count() > 0 ? workers[0] : -1)) {
            if (workPoint.x != -1 || workPoint.y != -1) {
                person->SetPositionInt(workPoint);
            }
            person->action = workAction;
            person->DoAction(workDirection, StepPeriod());
        }
    }
    // Lifts the pause that Update set when the step fired, so the remaining duration runs on.
    endTimer.flags &= uint8_t(~sTimer::kPaused);
}

// The offset is handed to ReleaseWorkers and moves the workers before they leave. It has no effect
// when they rejoice or the operation repeats, since they are not released then.
void sPersonOperation::Finish(int dx, int dy) {
    endTimer.Stop();
    if (workers.Count() > 0) {
        if (rejoice) {
            // Without repeat the rejoicing workers stay on their own.
            for (int i = 0; i < workers.Count(); ++i) {
                if (Map::cPerson *person = Map::FindPerson(workers[i])) {
                    person->Rejoice(1, kRejoiceMs);
                }
            }
        } else if (!repeat) {
            ReleaseWorkers(dx, dy);
        }
    }
    // Cleared only after the release, because ReleaseWorkers reads it to choose where the workers
    // go. The flag therefore serves one finish.
    resend = false;
    state = kOpFinished;
}

void sPersonOperation::ReleaseWorkers(int dx, int dy) {
    Game::cWorkersController *controller = Game::GetWorkersController();
    // Without a controller nobody can be sent anywhere, and the worker list is kept.
    if (controller == nullptr) {
        return;
    }
    for (int i = 0; i < workers.Count(); ++i) {
        Map::cPerson *person = Map::FindPerson(workers[i]);
        if (person == nullptr) {
            continue;
        }
        const sPoint at = person->GetPositionInt();
        // The move comes first, so cargo is credited at the new position: with dx 10, a worker at
        // (100, 50) delivers at (110, 50).
        person->SetPositionInt(sPoint{at.x + dx, at.y + dy});
        // Resending takes precedence over cargo: such a worker goes back to the object without
        // delivering what it carries.
        if (resend) {
            controller->SendWorker(person->id, ownerId, leaveKind, -1, 0.0f);
            continue;
        }
        if (person->cargo.kind != kResourceNone && person->cargo.amount > 0) {
            if (sResourceStore *store = Map::GetPlayerStore()) {
                AddResource(*store, person->cargo.kind, person->cargo.amount, 1,
                            person->GetPositionInt());
            }
            controller->SendWorkerHome(person->id, leaveKind, true);
        } else if (!toHomeWhenEmpty) {
            // A worker with empty hands stays on the spot for returnDelay, unless toHomeWhenEmpty
            // sends it home at once.
            person->Wait(returnDelay, false, false);
        } else {
            controller->SendWorkerHome(person->id, leaveKind, true);
        }
    }
    workers.Clear();
}

void sPersonOperation::Cancel() {
    // The record refunds whatever is cancelled before it ends: state 4 (the
    // step between the last arrival and the next update) counts as working.
    const bool working = state == kOpStarted || state == kOpWorking;
    if (state == kOpOrdered || state == kOpCalling || working) {
        if (sResourceStore *store = Map::GetPlayerStore()) {
            AddResources(cost, sPoint{0, 0}, *store);
        }
    }
    if (workers.Count() > 0) {
        // Workers are told to wait only if they were on their way or at work. In the other states
        // the list is just emptied.
        if ((state == kOpCalling || working) && Game::GetWorkersController() != nullptr) {
            for (int i = 0; i < workers.Count(); ++i) {
                if (Map::cPerson *person = Map::FindPerson(workers[i])) {
                    person->Wait(returnDelay, false, false);
                }
            }
        }
        endTimer.Stop();
        workers.Clear();
    }
    arrived = 0;
    state = kOpIdle;
}

// Unlike Cancel, this gives no refund, and the workers leave by the rules of ReleaseWorkers, so
// carried cargo is still delivered.
void sPersonOperation::Abort() {
    ReleaseWorkers(0, 0);
    state = kOpIdle;
}

// Call this before the release, which reads the cargo and then empties the list. The amount is per
// worker, not shared: two workers with amount 10 carry 20 together.
void sPersonOperation::SetWorkersCargo(int kind, int amount) {
    for (int i = 0; i < workers.Count(); ++i) {
        if (Map::cPerson *person = Map::FindPerson(workers[i])) {
            person->cargo.kind = kind;
            person->cargo.amount = amount;
        }
    }
}

// The first value is used by CallWorkers, the second when work starts or a step resumes, the third
// by ReleaseWorkers, so set them before calling the workers.
void sPersonOperation::SetKinds(int call, int work, int leave) {
    callKind = call;
    workAction = work;
    leaveKind = leave;
}

// Compares workers sent, not workers arrived, and holds only during the calling phase.
bool sPersonOperation::HasAllWorkers() const {
    return state == kOpCalling && workers.Count() == required;
}

bool sPersonOperation::IsWorkerAssigned(int workerId) const {
    return workers.Find(workerId) >= 0;
}
