/*
 * Sets up a small level with a free grid, a store, a workers controller and an operations queue,
 * and stands in for the level's click and tick. Click lets an object take an order and queues its
 * id; Step then advances the objects, the controller and the queue, so that queued orders get
 * workers. The tests place the barn first, because workers are created in it. Wall and Fence
 * change the grid under objects already placed, and NoWorkerLost checks the controller's workers
 * against that grid.
 */
#include "tests/game/level/workers_fixture.h"

#include <filesystem>

#include "game/level/boats.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"

namespace workerstest {

void WorkersTest::SetUp() {
    LevelTest::SetUp();
    std::filesystem::create_directories("data/person");
    std::filesystem::create_directories("data/obstacles");
    leveltest::WriteIni("data/person/persons.ini", "[Worker1]\ntype=person\nsubType=worker\n"
                                                   "[Woman1]\ntype=person\nsubType=woman\n");
    finder = new Map::cPathFinder();
    finder->LoadGrid(1024, 768, nullptr);
    registry->SetPathFinder(finder);
    finder->SetObjectManager(registry);
    InitResourceStore(store);
    // The store is a member of the fixture, so TearDown clears this pointer before the fixture is
    // destroyed.
    Map::SetPlayerStore(&store);
    controller = new Game::cWorkersController();
    controller->SubscribeEvents(&hub);
    Game::SetWorkersController(controller);
    queue = new Game::cOperationsQueue();
    queue->SubscribeEvents(&hub);
    Game::SetOperationsQueue(queue);
    Map::SetBoatsWithdrawn(false);
    Map::SetBoatSpeed(0.07f);
}

void WorkersTest::TearDown() {
    Game::SetOperationsQueue(nullptr);
    Game::SetWorkersController(nullptr);
    Map::SetPlayerStore(nullptr);
    // Both leave the hub before they are deleted, so an event posted during the base teardown
    // cannot reach a freed observer.
    hub.UnsubscribeAll(queue);
    hub.UnsubscribeAll(controller);
    delete queue;
    delete controller;
    LevelTest::TearDown();
    // The registry was given this pointer in SetUp, so the finder outlives the base teardown.
    delete finder;
}

Map::cObject *WorkersTest::AddBarn(float x, float y) {
    barn = Place<cTestBarn>("building", "barn", x, y);
    barn->SetSupportPoint(0, sPoint{0, 20});
    finder->SetBarn(barn);
    return barn;
}

cTestResource *WorkersTest::AddResource(float x, float y, int time) {
    auto *object = Place<cTestResource>("obstacle", "tree", x, y);
    object->SetSupportPoint(0, sPoint{0, 20});
    // Index 1 is the operation type that cTestResource starts.
    object->params.time[1] = time;
    return object;
}

Map::cPerson *WorkersTest::AddWorker() {
    return controller->CreateWorkerInBarn(false, Game::kWorkerMan);
}

bool WorkersTest::Gone(int id) const {
    const Map::cObject *object = registry->FindById(id);
    return object == nullptr || object->IsDead();
}

bool WorkersTest::Click(Map::cObject *object) {
    // False is returned for a cancel as well as for a refused click.
    if (queue->Contains(object->id)) {
        queue->Cancel(object->id);
        return false;
    }
    if (!object->OnClick(true)) {
        return false;
    }
    queue->Add(object->id);
    return true;
}

void WorkersTest::Step(int ms) {
    registry->AnimateObjects(ms);
    registry->TickObjects(ms);
    controller->Update(ms);
    queue->Update();
}

void WorkersTest::StepFor(int ms) {
    // Rounds up to whole steps: 30 ms runs two, 2975 ms runs 119.
    for (int t = 0; t < ms; t += 25) {
        Step();
    }
}

void WorkersTest::Wall(int left, int top, int right, int bottom) {
    // Cells are 10 px wide and both ends are included: 440 to 450 marks columns 44 and 45.
    for (int cy = top / 10; cy <= bottom / 10; ++cy) {
        for (int cx = left / 10; cx <= right / 10; ++cx) {
            finder->SetCellFlags(cx, cy, Map::kPathTerrain);
        }
    }
    // A path cached earlier could still cross the new wall.
    finder->GetCache().Clear();
}

void WorkersTest::Fence(int left, int top, int right, int bottom) {
    Wall(left, top, right, top + 10);
    Wall(left, bottom - 10, right, bottom);
    Wall(left, top, left + 10, bottom);
    Wall(right - 10, top, right, bottom);
}

::testing::AssertionResult WorkersTest::NoWorkerLost() const {
    for (int i = 0; i < controller->GetWorkerCount(); ++i) {
        const Map::cPerson *p = controller->GetWorker(i);
        if (p == nullptr) {
            return ::testing::AssertionFailure() << "worker " << i << " vanished";
        }
        // An ill worker (struck by a villain) gets well again: not lost.
        const bool ok = p->IsIdle() || p->IsWalking() || p->state == Map::kPersonActing ||
                        p->state == Map::kPersonInside || p->state == Map::kPersonIll;
        if (!ok) {
            return ::testing::AssertionFailure() << "worker " << p->id << " in state " << p->state;
        }
        // A target that has left the registry passes. For one still there the path is searched
        // afresh, so a wall raised after the worker set out is noticed.
        if (p->state == Map::kPersonWalking) {
            const Map::cObject *target = registry->FindById(p->targetId);
            tPointPath path;
            if (target != nullptr) {
                finder->FindPathToObject(-1, p, path, target);
                if (path.Count() == 0) {
                    return ::testing::AssertionFailure()
                           << "worker " << p->id << " walks to unreachable " << p->targetId;
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace workerstest
