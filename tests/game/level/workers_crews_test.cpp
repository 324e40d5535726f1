// Orders that need several workers, cancels that come while the workers are
// still on their way, and the walking total the workers build up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "tests/game/level/workers_fixture.h"

using namespace workerstest;

namespace {

constexpr int kStone = 3;

class WorkersCrews : public WorkersTest {
protected:
    // A resource that needs `needed` workers, with an access point for each.
    cTestResource *AddCrewJob(float x, float y, int needed, int time = 1000) {
        cTestResource *job = AddResource(x, y, time);
        job->workersNeeded = needed;
        for (int i = 1; i < needed; ++i) {
            job->SetSupportPoint(i, sPoint{i % 2 == 1 ? 20 * i : -20 * i, 20});
        }
        job->supportsAmount = needed;
        return job;
    }
};

// The cost paid with the order comes back however the order ends while a
// worker is on its way: a second click on an order still waiting for its
// second worker, a worker that loses its way, a worker that falls ill.
enum class eCancel { kSecondClick, kWorkerLost, kWorkerIll };

const char *CancelName(eCancel how) {
    switch (how) {
    case eCancel::kSecondClick:
        return "SecondClick";
    case eCancel::kWorkerLost:
        return "WorkerLost";
    default:
        return "WorkerIll";
    }
}

class WalkingCancel : public WorkersCrews, public ::testing::WithParamInterface<eCancel> {};

TEST_P(WalkingCancel, RefundsTheCost) {
    const eCancel how = GetParam();
    AddBarn();
    Map::cPerson *worker = AddWorker();
    // A second worker, busy: the two-worker order stays queued for it.
    AddWorker()->state = Map::kPersonActing;
    cTestResource *tree = AddCrewJob(500, 300, how == eCancel::kSecondClick ? 2 : 1, 5000);
    tree->params.cost[1][kStone] = 5;
    store.Count(kStone) = 5;
    ASSERT_TRUE(Click(tree));
    EXPECT_EQ(store.Count(kStone), 0);
    StepFor(200);
    ASSERT_EQ(tree->operation.state, kOpCalling);
    ASSERT_EQ(worker->state, Map::kPersonWalking);
    ASSERT_EQ(worker->targetId, tree->id);
    switch (how) {
    case eCancel::kSecondClick:
        ASSERT_TRUE(queue->Contains(tree->id));
        EXPECT_FALSE(Click(tree));
        break;
    case eCancel::kWorkerLost: {
        // The way to the tree closes; the worker gives up (event 106).
        recorder.Listen(hub, {106});
        Fence(440, 240, 560, 370);
        sEventData appeared(79);
        PostEvent(appeared);
        ASSERT_EQ(recorder.Ids(), std::vector<int>{106});
        break;
    }
    case eCancel::kWorkerIll:
        worker->MakeIll();
        break;
    }
    EXPECT_EQ(tree->operation.state, kOpIdle);
    EXPECT_EQ(tree->operation.workers.Count(), 0);
    EXPECT_FALSE(queue->Contains(tree->id));
    EXPECT_EQ(store.Count(kStone), 5) << "the order's cost comes back";
    StepFor(11000);
    EXPECT_EQ(store.Count(kStone), 5) << "and is not paid again";
    EXPECT_EQ(store.Count(2), 0) << "nothing was gathered";
    EXPECT_TRUE(worker->IsIdle() || worker->IsWalking()) << worker->state;
}

INSTANTIATE_TEST_SUITE_P(Cases, WalkingCancel,
                         ::testing::Values(eCancel::kSecondClick, eCancel::kWorkerLost,
                                           eCancel::kWorkerIll),
                         [](const auto &info) { return std::string(CancelName(info.param)); });

// An order that needs two or more workers goes before every order already
// queued; a one-worker order waits its turn.
TEST_F(WorkersCrews, OrdersForSeveralWorkersGoToTheFrontOfTheQueue) {
    AddBarn();
    for (int i = 0; i < 3; ++i) {
        AddWorker();
    }
    for (int needed = 1; needed <= 3; ++needed) {
        SCOPED_TRACE(needed);
        queue->Clear();
        cTestResource *first = AddResource(200, 500);
        cTestResource *second = AddResource(300, 500);
        cTestResource *job = AddCrewJob(400, 500, needed);
        queue->Add(first->id);
        queue->Add(second->id);
        queue->Add(job->id);
        ASSERT_EQ(queue->Count(), 3);
        const int expected = needed > 1 ? 0 : 2;
        EXPECT_EQ(queue->GetEntry(expected).objectId, job->id);
        // The others keep their order.
        EXPECT_EQ(queue->GetEntry(needed > 1 ? 1 : 0).objectId, first->id);
        EXPECT_EQ(queue->GetEntry(needed > 1 ? 2 : 1).objectId, second->id);
    }
}

// The work and its timer start with the arrival of the last worker the
// order needs, never earlier; the early ones wait inside.
class CrewStart : public WorkersCrews, public ::testing::WithParamInterface<int> {};

TEST_P(CrewStart, TheWorkStartsOnlyWhenTheLastNeededWorkerArrives) {
    const int needed = GetParam();
    AddBarn();
    for (int i = 0; i < needed; ++i) {
        AddWorker();
    }
    // Far enough that the workers, sent one per step, arrive apart.
    cTestResource *job = AddCrewJob(600, 500, needed);
    ASSERT_TRUE(Click(job));
    int lastArrived = 0;
    for (int t = 0; t < 60000 && job->operation.state != kOpWorking; t += 25) {
        Step();
        const sPersonOperation &op = job->operation;
        ASSERT_LE(op.arrived, needed);
        if (op.arrived < needed) {
            ASSERT_TRUE(op.state == kOpOrdered || op.state == kOpCalling) << op.state;
            ASSERT_TRUE(op.endTimer.IsStopped()) << op.arrived << " of " << needed;
            for (int i = 0; i < op.workers.Count(); ++i) {
                const Map::cPerson *p = Map::FindPerson(op.workers[i]);
                ASSERT_NE(p, nullptr);
                ASSERT_NE(p->state, Map::kPersonActing) << "worker " << i;
            }
        } else {
            ASSERT_TRUE(op.state == kOpStarted || op.state == kOpWorking) << op.state;
        }
        if (op.arrived > lastArrived && op.arrived < needed) {
            // Every early arriver stands inside.
            int inside = 0;
            for (int i = 0; i < op.workers.Count(); ++i) {
                inside += Map::FindPerson(op.workers[i])->state == Map::kPersonInside ? 1 : 0;
            }
            EXPECT_EQ(inside, op.arrived);
        }
        lastArrived = op.arrived;
    }
    ASSERT_EQ(job->operation.state, kOpWorking);
    EXPECT_EQ(job->operation.arrived, needed);
    EXPECT_FALSE(job->operation.endTimer.IsStopped());
    for (int i = 0; i < needed; ++i) {
        EXPECT_EQ(Map::FindPerson(job->operation.workers[i])->state, Map::kPersonActing);
    }
}

INSTANTIATE_TEST_SUITE_P(Workers, CrewStart, ::testing::Values(2, 3));

// A click needs as many workers as the order: idle ones when the object asks
// for idle workers, else workers at all. One fewer refuses the click.
struct sCrewClick {
    const char *name;
    int needed;
    bool idleOnly;
    int workers;
    int busy;
    bool accepted;
};

class CrewClick : public WorkersCrews, public ::testing::WithParamInterface<sCrewClick> {};

TEST_P(CrewClick, NeedsAsManyWorkersAsTheOrder) {
    const sCrewClick &c = GetParam();
    AddBarn();
    for (int i = 0; i < c.workers; ++i) {
        Map::cPerson *worker = AddWorker();
        if (i < c.busy) {
            worker->state = Map::kPersonActing;
        }
    }
    cTestResource *job = AddCrewJob(400, 500, c.needed);
    job->needsIdleWorkers = c.idleOnly;
    job->params.cost[1][kStone] = 2;
    store.Count(kStone) = 2;
    EXPECT_EQ(Click(job), c.accepted);
    EXPECT_EQ(job->operation.state, c.accepted ? kOpOrdered : kOpIdle);
    EXPECT_EQ(store.Count(kStone), c.accepted ? 0 : 2);
    EXPECT_EQ(queue->Contains(job->id), c.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CrewClick,
    ::testing::Values(sCrewClick{"twoIdleNeededOneIdle", 2, true, 2, 1, false},
                      sCrewClick{"twoIdleNeededTwoIdle", 2, true, 3, 1, true},
                      sCrewClick{"threeIdleNeededTwoIdle", 3, true, 3, 1, false},
                      sCrewClick{"threeIdleNeededThreeIdle", 3, true, 3, 0, true},
                      sCrewClick{"threeNeededTwoInAll", 3, false, 2, 0, false},
                      sCrewClick{"threeNeededThreeOneBusy", 3, false, 3, 1, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Every step a worker walks (to a target or home) adds its walking speed to
// the level's walking total; standing or working adds nothing.
TEST_F(WorkersCrews, TheWalkingTotalGrowsWithEveryStepWalked) {
    float total = 0.0f;
    Map::SetWalkingTotal(&total);
    AddBarn();
    Map::cPerson *worker = AddWorker();
    cTestResource *tree = AddResource(500, 400, 500);
    StepFor(500);
    EXPECT_EQ(total, 0.0f) << "a worker at home walks nowhere";
    ASSERT_TRUE(Click(tree));
    int steps[2] = {}; // walking out, walking home
    float totalAtWork = -1.0f;
    for (int t = 0; t < 60000 && !(worker->atHome != 0 && steps[1] > 0); t += 25) {
        SCOPED_TRACE(testing::Message() << "after " << t + 25 << " ms");
        const bool walked = worker->IsWalking();
        const int state = worker->state;
        const float speed = worker->walker.speed;
        const float before = total;
        Step();
        if (walked && worker->IsWalking()) {
            ASSERT_GT(speed, 0.0f);
            const float expected = before + speed;
            ASSERT_EQ(total, expected);
            steps[state == Map::kPersonWalking ? 0 : 1] += 1;
        } else if (!walked && !worker->IsWalking()) {
            ASSERT_EQ(total, before) << "state " << state << " to " << worker->state;
        }
        if (tree->operation.state == kOpWorking && totalAtWork < 0.0f) {
            totalAtWork = total;
        }
    }
    Map::SetWalkingTotal(nullptr);
    EXPECT_GT(steps[0], 10);
    EXPECT_GT(steps[1], 10);
    EXPECT_GT(totalAtWork, 0.0f) << "the walk out counts";
    EXPECT_GT(total, totalAtWork) << "the walk home counts";
}

} // namespace
