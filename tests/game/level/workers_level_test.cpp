// A small level from the map compiler's output runs a worker through order,
// walk, work and delivery, headless, with its events against a golden log.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/level/level_context.h"
#include "game/level/map_compiler.h"
#include "game/level/map_loader.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/worker_parts.h"
#include "tests/game/level/workers_fixture.h"

using namespace workerstest;

namespace {

// Binds the test classes to the class names the map loader looks up, so that a loaded map creates
// cTestBarn and cTestResource objects the test can inspect.
class WorkersLevel : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        // The level's barn and mill kinds stand in for the buildings.
        Map::BindObjectClass("Map::cBarn", Map::MakeObjectClass<cTestBarn>());
        Map::BindObjectClass("Map::cResourceBuilding", Map::MakeObjectClass<cTestResource>());
    }
    void TearDown() override {
        WorkersTest::TearDown();
        // Empty bindings replace the test classes, so they do not carry over into later tests.
        Map::BindObjectClass("Map::cBarn", Map::sObjectClass());
        Map::BindObjectClass("Map::cResourceBuilding", Map::sObjectClass());
    }
};

} // namespace

TEST_F(WorkersLevel, AWorkerOrdersWalksWorksAndDeliversOnACompiledMap) {
    // The directory must exist before the compiler writes map.bin into it, and its number is the
    // one passed to LoadMapFile.
    std::filesystem::create_directories("data/maps/1");
    // The two Person_Get_Resource keys of the mill are expected to arrive as params.time[1] and
    // params.cost[1][3], the slots that operation type 1 uses.
    leveltest::WriteIni("level.ini", "[Barn]\ntype=building\nsubType=barn\nx=100\ny=100\n"
                                     "supportY=20\n"
                                     "[Mill]\ntype=building\nsubType=sawMill\nx=600\ny=400\n"
                                     "supportY=20\nPerson_Get_Resource_Time=1500\n"
                                     "Person_Get_Resource_Time_Stone=2\n");
    Map::sMapTail tail;
    tail.SetEmpty();
    Map::tMapError error;
    // The result of 2 matches the two sections of level.ini; on failure the compiler's message is
    // printed.
    ASSERT_EQ(Map::CompileMapSource("level.ini", tail, "data/maps/1/map.bin", error), 2)
        << error.c_str();
    Map::cMap map;
    ASSERT_TRUE(map.LoadMapFile(1, registry, finder));
    Map::cObject *mapBarn = registry->FindByType("barn", "building");
    // The cast gives null unless the loader used the class bound in SetUp.
    auto *mill = dynamic_cast<cTestResource *>(registry->FindByType("sawMill", "building"));
    ASSERT_NE(mapBarn, nullptr);
    ASSERT_NE(mill, nullptr);
    // AddBarn is not called in this test, so loading the map has to tell the path finder about the
    // barn.
    EXPECT_EQ(finder->GetBarn(), mapBarn);
    EXPECT_EQ(mill->params.time[1], 1500);
    EXPECT_EQ(mill->params.cost[1][3], 2);

    Map::cPerson *worker = controller->CreateWorkerInBarn(false, Game::kWorkerMan);
    ASSERT_NE(worker, nullptr);
    // Exactly the price of the mill, so the accepted click empties the store.
    store.Count(3) = 2;
    recorder.Listen(hub, {42, 91, 92, 93, 104, 109, 110, 120, 121, 122});

    ASSERT_TRUE(Click(mill));
    EXPECT_EQ(store.Count(3), 0);
    ASSERT_TRUE(StepUntil([&] { return mill->operation.state == kOpWorking; }));
    EXPECT_EQ(worker->state, Map::kPersonActing);
    // The wood is credited when the worker is released, before it walks home, so it is in the
    // store by the time the worker is back.
    ASSERT_TRUE(StepUntil([&] { return worker->atHome != 0; }));
    EXPECT_EQ(store.Count(2), 3);
    EXPECT_EQ(mill->operation.state, kOpIdle);
    EXPECT_TRUE(NoWorkerLost());

    // Ordered and paid, called from the barn, working (posted while the mill
    // handles the arrival, so it reaches later observers first), released
    // with the wood credited, sent home, home.
    const std::vector<int> golden = {120, 110, 91, 104, 42, 92, 109, 91, 93, 92};
    EXPECT_EQ(recorder.Ids(), golden);
    // Event 42 at index 4 carries the work time of the mill, 1500 ms as set in level.ini.
    EXPECT_EQ(recorder.events[4].value0, 1500);
    EXPECT_EQ(recorder.events[5].objectId, worker->id);
    // Index 5 is the arrival at the mill and index 9 the arrival at the barn; both are event 92,
    // told apart by the second object id.
    EXPECT_EQ(recorder.events[5].objectId2, mill->id);
    EXPECT_EQ(recorder.events[9].objectId2, mapBarn->id);
}

namespace {

// Built on LevelTest rather than WorkersTest, so that no controller or queue exists until the test
// creates them.
class WorkersParts : public leveltest::LevelTest {};

} // namespace

TEST_F(WorkersParts, TheLevelCreatesStartsAndReleasesTheWorkersParts) {
    std::filesystem::create_directories("data/person");
    leveltest::WriteIni("data/person/persons.ini", "[Worker2]\ntype=person\n"
                                                   "[Woman2]\ntype=person\n");
    Map::cObject *home = Add("building", "barn", 100, 100);
    home->SetSupportPoint(0, sPoint{0, 20});
    // Without a controller the count must be 0 rather than a crash.
    EXPECT_EQ(Game::CountIdleLevelWorkers(), 0);
    Game::QueueAdd(home->id); // nothing without a queue
    EXPECT_FALSE(Game::QueueContains(home->id));

    Game::CreateWorkerParts(3, 2);
    Game::SubscribeWorkerParts(&hub);
    ASSERT_NE(Game::GetWorkersController(), nullptr);
    Game::StartWorkerParts(3, 3);
    EXPECT_EQ(Game::GetWorkersController()->GetWorkerCount(), 3);
    EXPECT_EQ(Game::CountIdleLevelWorkers(), 3);
    // The queue accepts a bare id; the barn has no order of its own here.
    Game::QueueAdd(home->id);
    EXPECT_TRUE(Game::QueueContains(home->id));
    Game::QueueClear();
    EXPECT_FALSE(Game::QueueContains(home->id));

    // One worker is put at the door, so the release must count 1 and post a single 99.
    Game::GetWorkersController()->GetWorker(1)->ShowAtDoor();
    recorder.Listen(hub, {99});
    EXPECT_EQ(Game::ReleaseWaitingWorkers(), 1);
    EXPECT_EQ(recorder.Ids(), std::vector<int>{99});

    // The release has to clear both global pointers and also take the parts off the hub, which
    // would otherwise keep pointers to freed observers.
    Game::ReleaseWorkerParts();
    EXPECT_EQ(Game::GetWorkersController(), nullptr);
    EXPECT_EQ(Game::GetOperationsQueue(), nullptr);
    EXPECT_EQ(hub.GetObserverList(99).Count(), 1); // only the recorder
}
