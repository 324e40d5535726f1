#pragma once

#include <string>
#include <vector>

#include "game/level/operations_queue.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"
#include "game/level/workers_controller.h"
#include "tests/game/level/level_fixtures.h"

namespace workerstest {

// A resource object: an accepted click orders operation type 1 with the cost
// of its parameters; its working workers carry the cargo home.
class cTestResource : public Map::cSubjectObject {
public:
    int OnStartOperation(bool) override {
        if (operation.state != kOpIdle) {
            return Map::kStartRefuse;
        }
        operation.SetKinds(Map::kActMove, Map::kActGather, Map::kActMoveWithBag);
        return StartOperation(1) ? Map::kStartAccept : Map::kStartRefuse;
    }
    bool GetOperationOffer(sResourceAmounts *, sResourceAmounts *cost) override {
        return FillOperationCost(1, *cost, true);
    }
    bool Tick(int ms) override {
        // The workers pick up what they gather while they work.
        if (operation.state == kOpWorking) {
            operation.SetWorkersCargo(cargoKind, cargoAmount);
        }
        return cSubjectObject::Tick(ms);
    }
    int cargoKind = 2; // "Wood"
    int cargoAmount = 3;
};

// The workers' home: a worker that reaches it goes inside; new workers
// greet at its door offset.
class cTestBarn : public Map::cSubjectObject, public Map::IWorkersHome {
public:
    sPoint GetWorkerOffset() const override { return workerOffset; }
    bool OnWorkerArrived(int workerId) override {
        if (cSubjectObject::OnWorkerArrived(workerId)) {
            return true;
        }
        if (Map::cPerson *person = Map::FindPerson(workerId)) {
            person->atHome = 1;
            person->RestartHomeTimer();
        }
        return false;
    }
    sPoint workerOffset = {0, 0};
};

// A level of the workers' parts: a 1024 x 768 free grid, the store, the
// workers controller, the operations queue, a barn at (100, 100) whose door
// is 20 px below it, "data/person/persons.ini" with "Worker1" and "Woman1",
// and the stand-in of the level model (click and step).
class WorkersTest : public leveltest::LevelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    Map::cObject *AddBarn(float x = 100.0f, float y = 100.0f);
    // A resource object at a point with one access point 20 px below it.
    cTestResource *AddResource(float x, float y, int time = 1000);
    Map::cPerson *AddWorker();
    // The level model's click: a second click on a queued object cancels it.
    bool Click(Map::cObject *object);
    // True when the registry no longer holds the object of the id, or holds
    // it dead: a step frees the dead objects, so a test that waits for an
    // object to go asks by its id, never through its pointer.
    bool Gone(int id) const;
    // One 25 ms step in the level tick's order.
    void Step(int ms = 25);
    void StepFor(int ms);
    // Steps until the predicate holds (at most the limit); true when it held.
    template <class F> bool StepUntil(F done, int limitMs = 60000) {
        for (int t = 0; t < limitMs; t += 25) {
            if (done()) {
                return true;
            }
            Step();
        }
        return done();
    }
    // An object of a class of the test, registered and subscribed.
    template <class T> T *Place(const char *type, const char *subType, float x, float y) {
        auto *object = new T();
        object->id = nextTestId++;
        object->SetType(type);
        object->SetSubType(subType);
        object->SetPosition(sPointF{x, y});
        registry->AddObject(object);
        object->SubscribeEvents(&hub);
        return object;
    }
    // Blocks the cells of a rectangle of world pixels as terrain.
    void Wall(int left, int top, int right, int bottom);
    // A ring of terrain 10 px thick along the rectangle's edges.
    void Fence(int left, int top, int right, int bottom);
    // Every worker is idle, at work or on its way somewhere.
    ::testing::AssertionResult NoWorkerLost() const;

    Map::cPathFinder *finder = nullptr;
    sResourceStore store;
    Game::cWorkersController *controller = nullptr;
    Game::cOperationsQueue *queue = nullptr;
    Map::cObject *barn = nullptr;
    int nextTestId = 500;
};

} // namespace workerstest
