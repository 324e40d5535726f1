// The order, walk, work and delivery loop across subject objects, the
// operation record, the workers controller and the operations queue.

#include <gtest/gtest.h>

#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "tests/game/level/workers_fixture.h"

using namespace workerstest;

namespace {

// Matches the default cargoKind of cTestResource, whose cargoAmount of 3 is the wood one finished
// operation adds to the store.
constexpr int kWood = 2;

class WorkersFlow : public WorkersTest {};

} // namespace

// Both workers are idle, but near stands about 100 px from the tree and far about 670 px away at
// the barn door, so the choice cannot depend on equal distances.
TEST_F(WorkersFlow, OneClickIsServedByTheNearestIdleWorkerAndDelivered) {
    AddBarn();
    Map::cPerson *near = AddWorker();
    Map::cPerson *far = AddWorker();
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    // Both start at the barn door; the first one stands out in the field
    // (just arrived there, so it is not sent home yet).
    near->atHome = 0;
    near->SetPositionInt(sPoint{600, 400});
    near->arrivalTimer.period = 100000;
    near->arrivalTimer.Restart();
    cTestResource *tree = AddResource(700, 400, 1000);
    // Costs are indexed by operation type and then by resource kind; type 1 is the one an accepted
    // click orders.
    tree->params.cost[1][0] = 0;
    recorder.Listen(hub, {91, 92, 93, 104, 109, 120, 121, 122});

    ASSERT_TRUE(Click(tree));
    EXPECT_EQ(tree->operation.state, kOpOrdered);
    Step();
    ASSERT_EQ(tree->operation.workers.Count(), 1);
    EXPECT_EQ(tree->operation.workers[0], near->id);
    // An order leaves the queue once it has all the workers it needs, here after a single step.
    EXPECT_EQ(queue->Count(), 0);
    EXPECT_EQ(far->state, Map::kPersonIdle);

    ASSERT_TRUE(StepUntil([&] { return tree->operation.state == kOpWorking; }));
    EXPECT_EQ(near->state, Map::kPersonActing);
    EXPECT_EQ(near->action, Map::kActGather);
    // The work lasts time[1] = 1000 ms, so these 40 steps of 25 ms bring it to its end.
    StepFor(1000);
    // Released with its cargo: credited where it stands, then home.
    EXPECT_EQ(store.Count(kWood), 3);
    EXPECT_EQ(near->state, Map::kPersonWalkingHome);
    EXPECT_TRUE(near->IsIdle());
    ASSERT_TRUE(StepUntil([&] { return near->atHome != 0; }));
    EXPECT_TRUE(NoWorkerLost());

    // 120 comes from the click, 91 and 92 from the walk to the tree and the arrival, 109 from the
    // credit, 91 and 93 from being sent home, and the last 92 from reaching the barn. The other
    // ids are listened for so that a stray one would break the comparison.
    const std::vector<int> golden = {120, 91, 92, 109, 91, 93, 92};
    EXPECT_EQ(recorder.Ids(), golden);
    // Index 3 is the 109 in the golden list.
    const sEventData &credit = recorder.events[3];
    EXPECT_EQ(credit.resourceKind, kWood);
    EXPECT_EQ(credit.amount, 3);
}

// With a single worker the second order has to wait, which shows that the queue serves equal
// orders in the order of the clicks.
TEST_F(WorkersFlow, TwoOrdersForOneWorkerAreServedInOrder) {
    AddBarn();
    Map::cPerson *worker = AddWorker();
    cTestResource *first = AddResource(300, 300, 500);
    cTestResource *second = AddResource(200, 400, 500);
    ASSERT_TRUE(Click(first));
    ASSERT_TRUE(Click(second));
    EXPECT_EQ(queue->GetEntry(0).objectId, first->id);
    EXPECT_EQ(queue->GetEntry(1).objectId, second->id);
    Step();
    EXPECT_EQ(first->operation.workers.Count(), 1);
    EXPECT_EQ(second->operation.state, kOpOrdered);
    EXPECT_EQ(queue->Count(), 1);
    // The second order waits until the worker is free again (walking home).
    ASSERT_TRUE(StepUntil([&] { return second->operation.state == kOpCalling; }));
    EXPECT_EQ(first->operation.workers.Count(), 0);
    EXPECT_EQ(second->operation.workers[0], worker->id);
    ASSERT_TRUE(StepUntil([&] { return worker->atHome != 0; }));
    // Two deliveries of 3 wood each.
    EXPECT_EQ(store.Count(kWood), 6);
}

TEST_F(WorkersFlow, CancelRefundsAndAThirdClickOrdersAgain) {
    AddBarn();
    AddWorker();
    cTestResource *tree = AddResource(300, 300);
    tree->params.cost[1][3] = 5; // Stone
    // The price is taken at the click, not when work starts: 7 - 5 leaves 2, the cancel brings
    // back 7, and the new order leaves 2 again.
    store.Count(3) = 7;
    ASSERT_TRUE(Click(tree));
    EXPECT_EQ(store.Count(3), 2);
    EXPECT_FALSE(Click(tree)); // the second click cancels
    EXPECT_EQ(store.Count(3), 7);
    EXPECT_EQ(tree->operation.state, kOpIdle);
    EXPECT_EQ(queue->Count(), 0);
    ASSERT_TRUE(Click(tree));
    EXPECT_EQ(store.Count(3), 2);
    EXPECT_TRUE(queue->Contains(tree->id));
}

// Only an order still waiting for its workers is cancelled by a click: once
// the worker has set out, a click neither cancels nor pays again, and the
// work ends as ordered.
TEST_F(WorkersFlow, AClickOnceTheWorkerHasSetOutKeepsTheOrder) {
    AddBarn();
    AddWorker();
    cTestResource *tree = AddResource(300, 300, 500);
    tree->params.cost[1][3] = 5; // Stone
    store.Count(3) = 7;
    ASSERT_TRUE(Click(tree));
    Step();
    ASSERT_EQ(queue->Count(), 0);
    ASSERT_EQ(tree->operation.workers.Count(), 1);
    // The id has already left the queue, so Click does not take its cancel branch; the false comes
    // from the object refusing the click.
    EXPECT_FALSE(Click(tree));
    EXPECT_EQ(store.Count(3), 2);
    EXPECT_EQ(queue->Count(), 0);
    EXPECT_EQ(tree->operation.workers.Count(), 1);
    // Wood arrives at the end of the work, so reaching 3 proves that the extra click did not stop
    // the operation.
    ASSERT_TRUE(StepUntil([&] { return store.Count(kWood) == 3; }));
    EXPECT_EQ(store.Count(3), 2);
}

TEST_F(WorkersFlow, CancellingWhileWorkingRefundsAndTheWorkerStandsBeforeItIsFree) {
    AddBarn();
    Map::cPerson *worker = AddWorker();
    // The long work time keeps the operation running when the cancel comes.
    cTestResource *tree = AddResource(300, 300, 5000);
    tree->params.cost[1][3] = 4;
    store.Count(3) = 4;
    ASSERT_TRUE(Click(tree));
    ASSERT_TRUE(StepUntil([&] { return tree->operation.state == kOpWorking; }));
    // Called on the object directly, because Click cancels just those orders that are still
    // queued.
    tree->CancelOperation();
    EXPECT_EQ(store.Count(3), 4);
    EXPECT_EQ(worker->state, Map::kPersonWaiting);
    EXPECT_EQ(tree->operation.workers.Count(), 0);
    // These are 119 steps; the worker has to stand until the 120th, at 3000 ms, sets it free.
    StepFor(2975);
    EXPECT_EQ(worker->state, Map::kPersonWaiting);
    // Free again: nothing takes it, so it walks home.
    Step();
    EXPECT_EQ(worker->state, Map::kPersonWalkingHome);
    EXPECT_EQ(store.Count(kWood), 0);
    EXPECT_TRUE(NoWorkerLost());
}

TEST_F(WorkersFlow, ACancelBetweenTheLastArrivalAndTheNextStepStillRefunds) {
    AddBarn();
    AddWorker();
    cTestResource *tree = AddResource(300, 300);
    tree->params.cost[1][3] = 2;
    store.Count(3) = 2;
    ASSERT_TRUE(Click(tree));
    // StepUntil looks at the state between steps, so it stops while the operation is kOpStarted,
    // before a further step can turn it into kOpWorking.
    ASSERT_TRUE(StepUntil([&] { return tree->operation.state == kOpStarted; }));
    tree->CancelOperation();
    EXPECT_EQ(store.Count(3), 2);
}

// Four workers are exactly enough: three for the hut and one for the rock.
TEST_F(WorkersFlow, AMultiWorkerObjectIsServedFirstAndStartsOnlyWithAllWorkers) {
    AddBarn();
    for (int i = 0; i < 4; ++i) {
        AddWorker();
    }
    cTestResource *rock = AddResource(400, 300, 500);
    cTestResource *hut = AddResource(300, 500, 500);
    hut->workersNeeded = 3;
    // AddResource has set access point 0; two more give each of the three workers a place of its
    // own, and supportsAmount has to be raised to match.
    hut->SetSupportPoint(1, sPoint{20, 20});
    hut->SetSupportPoint(2, sPoint{-20, 20});
    hut->supportsAmount = 3;
    ASSERT_TRUE(Click(rock));
    ASSERT_TRUE(Click(hut));
    // The hut was clicked second but needs three workers, so it moves ahead of the rock.
    EXPECT_EQ(queue->GetEntry(0).objectId, hut->id);
    // One worker per entry and step, the front entry first.
    Step();
    ASSERT_EQ(hut->operation.workers.Count(), 1);
    EXPECT_EQ(hut->operation.workers[0], controller->GetWorkerId(0));
    EXPECT_EQ(rock->operation.workers[0], controller->GetWorkerId(1));
    // One worker joins per step, so two more steps complete the hut; the 100 ms limit allows four.
    ASSERT_TRUE(StepUntil([&] { return hut->operation.workers.Count() == 3; }, 100));
    EXPECT_FALSE(queue->Contains(hut->id));
    // Early arrivers wait inside; the timer starts only with the third.
    ASSERT_TRUE(StepUntil([&] { return hut->operation.arrived > 0; }));
    EXPECT_TRUE(hut->operation.endTimer.IsStopped());
    EXPECT_EQ(Map::FindPerson(hut->operation.workers[0])->state, Map::kPersonInside);
    ASSERT_TRUE(StepUntil([&] { return hut->operation.state == kOpWorking; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Map::FindPerson(hut->operation.workers[i])->state, Map::kPersonActing);
    }
}

// One row of the click checks: whether the tree is fenced off, how much stone is in the store
// against a price of 5, and the events and the result expected.
struct sClickCase {
    const char *name;
    bool wallOff;
    int stone;
    std::vector<int> events;
    bool accepted;
};

class WorkersClick : public WorkersTest, public ::testing::WithParamInterface<sClickCase> {};

TEST_P(WorkersClick, ChecksPostTheirEventsInOrder) {
    const sClickCase &c = GetParam();
    AddBarn();
    AddWorker();
    cTestResource *tree = AddResource(500, 300);
    tree->params.cost[1][3] = 5;
    store.Count(3) = c.stone;
    // The path is checked at the click, so the fence has to stand before it. It encloses both the
    // tree at (500, 300) and its access point at (500, 320).
    if (c.wallOff) {
        Fence(440, 240, 560, 370);
    }
    recorder.Listen(hub, {120, 121, 122});
    EXPECT_EQ(Click(tree), c.accepted);
    EXPECT_EQ(recorder.Ids(), c.events);
    EXPECT_EQ(tree->operation.state, c.accepted ? kOpOrdered : kOpIdle);
    // An accepted order uses up exactly the 5 stone, while a refused one leaves the store as it
    // was.
    EXPECT_EQ(store.Count(3), c.accepted ? 0 : c.stone);
}

// Each refused row has a single cause: the unreachable tree could be paid for, and the unpaid one
// can be reached. 120 is posted in all three rows, followed by 121 for a missing path or 122 for
// missing stone. The last argument turns the row name into the test name, so names must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WorkersClick,
                         ::testing::Values(sClickCase{"accepted", false, 5, {120}, true},
                                           sClickCase{"unreachable", true, 5, {120, 121}, false},
                                           sClickCase{"cannotPay", false, 0, {120, 122}, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(WorkersFlow, AClickWhileTheWorkersAreOnTheirWayDoesNothing) {
    AddBarn();
    AddWorker();
    cTestResource *tree = AddResource(500, 300);
    ASSERT_TRUE(Click(tree));
    Step();
    ASSERT_EQ(tree->operation.state, kOpCalling);
    // Listening starts after the first click, so its own 120 is not in the log.
    recorder.Listen(hub, {120});
    // The object is asked directly, without the queue handling in Click, and must refuse for both
    // values of the argument.
    EXPECT_FALSE(tree->OnClick(true));
    EXPECT_FALSE(tree->OnClick(false));
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WorkersFlow, AnOrderNoIdleWorkerCanReachWaitsUntilAPathOpens) {
    AddBarn();
    Map::cPerson *worker = AddWorker();
    cTestResource *tree = AddResource(500, 300);
    // The click comes while the path is still open, since an unreachable tree would be refused.
    ASSERT_TRUE(Click(tree));
    // The worker is taken away from the barn and fenced in.
    worker->atHome = 0;
    worker->SetPositionInt(sPoint{800, 600});
    // The long period keeps the worker from being sent home during the test.
    worker->arrivalTimer.period = 100000;
    worker->arrivalTimer.Restart();
    Fence(760, 560, 840, 650);
    StepFor(500);
    EXPECT_TRUE(queue->Contains(tree->id));
    EXPECT_EQ(tree->operation.state, kOpOrdered);
    // Opens the left side of the fence. Wall includes both end cells, so 760 to 770 filled columns
    // 76 and 77, and clearing one of them would leave the way blocked.
    for (int cy = 56; cy <= 65; ++cy) {
        finder->SetCellFlags(76, cy, 0);
        finder->SetCellFlags(77, cy, 0);
    }
    // SetCellFlags is called here without Wall, so the cache has to be cleared by hand, or the
    // earlier failed search could still be used.
    finder->GetCache().Clear();
    Step();
    EXPECT_FALSE(queue->Contains(tree->id));
    EXPECT_EQ(tree->operation.workers[0], worker->id);
}

TEST_F(WorkersFlow, TheQueueKeepsItsOrderOnTheHeapAndDropsRemovedObjects) {
    std::vector<int> ids;
    // Ids go straight into the queue without a click, so no order or payment is involved.
    for (int i = 0; i < 31; ++i) {
        ids.push_back(AddResource(float(10 * i), 100)->id);
        queue->Add(ids.back());
    }
    // A duplicate and a negative id must both be ignored, which leaves the count at 31.
    queue->Add(ids[3]); // already queued
    queue->Add(-1);
    ASSERT_EQ(queue->Count(), 31);
    EXPECT_TRUE(queue->IsOnHeap());
    for (int i = 0; i < 31; ++i) {
        EXPECT_EQ(queue->GetEntry(i).objectId, ids[i]);
    }
    // Reading past the last entry gives an entry with id -1.
    EXPECT_EQ(queue->GetEntry(31).objectId, -1);
    // The entry has to go at once, without a step, and the ones behind it move up: index 5 now
    // holds ids[6].
    registry->FindById(ids[5])->Kill();
    EXPECT_FALSE(queue->Contains(ids[5]));
    EXPECT_EQ(queue->GetEntry(5).objectId, ids[6]);
}

TEST_F(WorkersFlow, ABlockedTargetSendsItsWorkerHomeAndOthersKeepTheirPaths) {
    AddBarn();
    Map::cPerson *a = AddWorker();
    Map::cPerson *b = AddWorker();
    cTestResource *blocked = AddResource(600, 300);
    cTestResource *open = AddResource(100, 500);
    ASSERT_TRUE(Click(blocked));
    ASSERT_TRUE(Click(open));
    Step();
    ASSERT_EQ(a->state, Map::kPersonWalking);
    ASSERT_EQ(b->state, Map::kPersonWalking);
    // The test does not assume which worker took which order.
    Map::cPerson *toBlocked = a->targetId == blocked->id ? a : b;
    Map::cPerson *toOpen = toBlocked == a ? b : a;
    const tPointPath keptPath = toOpen->walker.path;
    StepFor(250);
    recorder.Listen(hub, {93, 106});
    Fence(540, 260, 660, 340);
    // Fence changes the grid but posts nothing; event 79 makes the walking workers check their
    // way. The checks below run without a step, so the reaction has to happen inside PostEvent.
    sEventData appeared(79);
    PostEvent(appeared);
    // Sent home, then the cancelled order makes it stand until it is free.
    EXPECT_EQ(toBlocked->state, Map::kPersonWaiting);
    EXPECT_EQ(toOpen->state, Map::kPersonWalking);
    EXPECT_EQ(toOpen->walker.path.Count(), keptPath.Count());
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{93, 106}));
    EXPECT_EQ(recorder.events[1].objectId, toBlocked->id);
    EXPECT_EQ(recorder.events[1].objectId2, blocked->id);
    // The lost worker gave up the blocked order.
    EXPECT_EQ(blocked->operation.state, kOpIdle);
    EXPECT_TRUE(NoWorkerLost());
    // Checked after each of 160 steps, which covers the 3000 ms of standing and the start of the
    // way home.
    for (int t = 0; t < 4000; t += 25) {
        Step();
        ASSERT_TRUE(NoWorkerLost());
    }
    EXPECT_TRUE(StepUntil([&] { return toBlocked->atHome != 0; }));
}

TEST_F(WorkersFlow, ARemovedTargetLeavesNoWorkerLost) {
    AddBarn();
    Map::cPerson *worker = AddWorker();
    cTestResource *tree = AddResource(600, 300);
    ASSERT_TRUE(Click(tree));
    StepFor(200);
    ASSERT_EQ(worker->state, Map::kPersonWalking);
    // The step after Kill frees the tree, so its id is copied while the pointer is still valid.
    const int treeId = tree->id;
    tree->Kill();
    Step();
    EXPECT_EQ(registry->FindById(treeId), nullptr);
    for (int t = 0; t < 8000; t += 25) {
        Step();
        ASSERT_TRUE(NoWorkerLost());
    }
    EXPECT_NE(worker->atHome, 0);
}

TEST_F(WorkersFlow, TheClickHintNamesWhatIsMissing) {
    AddBarn();
    Map::cPerson *busy = AddWorker();
    AddWorker();
    AddWorker();
    busy->state = Map::kPersonActing; // two of three are free
    // With two of three workers free, "three" asks for as many as exist but more than are free,
    // while "four" asks for more than exist, so their hints differ. "threeBusyOk" does not insist
    // on idle workers and gets no hint, yet its state is 1 rather than 0.
    const struct {
        const char *name;
        int needed;
        bool idleOnly;
        bool fenced;
        const char *hint;
        int state;
    } cases[] = {
        {"fine", 1, false, false, nullptr, 0},
        {"three", 3, true, false, "#OBJECT_HINT_YOUNEEDFREEWORKERS3", 3},
        {"four", 4, true, false, "#OBJECT_HINT_NOFREEWORKER", 3},
        {"twoOfTwo", 2, true, false, nullptr, 0},
        {"threeBusyOk", 3, false, false, nullptr, 1},
        {"noPath", 1, false, true, "#OBJECT_HINT_NOPATH", 3},
    };
    int x = 300;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cTestResource *tree = AddResource(float(x), 500);
        // The trees stand at 300 to 800. The fenced case comes last, because its walls stay on the
        // grid and would remain for later cases.
        x += 100;
        tree->workersNeeded = c.needed;
        tree->needsIdleWorkers = c.idleOnly;
        if (c.fenced) {
            const int left = int(tree->x) - 60, right = int(tree->x) + 60;
            Fence(left, 440, right, 570);
        }
        EXPECT_EQ(tree->GetHint(), nullptr); // no click yet
        // The hint is worked out by this call; GetHint returned null before it.
        tree->ShowClickInfo(true);
        const char *hint = tree->GetHint();
        if (c.hint == nullptr) {
            EXPECT_EQ(hint, nullptr);
        } else {
            ASSERT_NE(hint, nullptr);
            EXPECT_STREQ(hint, c.hint);
        }
        EXPECT_EQ(tree->GetOperationState(), c.state);
    }
}

TEST_F(WorkersFlow, AWorkerFallingIllGivesUpItsWorkWhichIsRefunded) {
    AddBarn();
    Map::cPerson *worker = AddWorker();
    cTestResource *tree = AddResource(300, 300, 5000);
    tree->params.cost[1][3] = 1;
    store.Count(3) = 1;
    ASSERT_TRUE(Click(tree));
    ASSERT_TRUE(StepUntil([&] { return tree->operation.state == kOpWorking; }));
    recorder.Listen(hub, {97});
    // The effects are checked without a step, so giving up the work and the refund happen within
    // MakeIll.
    worker->MakeIll();
    EXPECT_EQ(recorder.Ids(), std::vector<int>{97});
    EXPECT_EQ(tree->operation.state, kOpIdle);
    EXPECT_EQ(store.Count(3), 1);
    EXPECT_EQ(worker->state, Map::kPersonIll); // the cancel does not make it stand
    EXPECT_EQ(worker->action, Map::kActIll);
    EXPECT_FALSE(worker->IsIdle());
    // 399 steps leave the worker ill; the 400th, at 10000 ms, makes it well.
    StepFor(9975);
    EXPECT_EQ(worker->state, Map::kPersonIll);
    Step();
    EXPECT_TRUE(worker->IsIdle());
}
