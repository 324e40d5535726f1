#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "game/core/event_hub.h"
#include "game/level/bonus_places.h"
#include "game/level/bonuses.h"
#include "game/level/fog.h"
#include "game/level/level_tasks.h"
#include "game/level/task_kinds.h"
#include "tests/game/level/fog_draw_fixture.h"
#include "tests/game/level/workers_fixture.h"

namespace {

// A small level: the barn with one worker, a wood heap on the map, a bonus
// place renewing heaps, the fog closed everywhere, and three tasks.
class TaskLevel : public workerstest::WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        leveltest::WriteIniMakingFolders(
            "data/bonus/bonuses.ini",
            "[Wood]\ntype=bonus\nsubType=wood\nresource=Wood\nresourceValue=5\n"
            "Person_Get_Resource_Time=500\nsupportY=20\n");
        leveltest::WriteIniMakingFolders(
            "data/maps/7/task.ini",
            "[Wood]\ntype=collectResource\nresource=Wood\nresourceValue=10\norder=1\n"
            "[Heaps]\ntype=pick\nobjectType=bonus\nobjectsMax=2\norder=2\n"
            "[Chief]\ntype=customTask\norder=3\n");
        AddBarn();
        ASSERT_NE(AddWorker(), nullptr);
        Map::FogInit(1024, 768);
        gArray<float> closed;
        for (int i = 0; i < Map::kFogValues; ++i) {
            closed.PushBack(1.0f);
        }
        Map::GetFog()->LoadFromValues(closed);
        tasks.LoadTasks(Task::LevelTaskPath(7).c_str());
        for (int i = 0; i < tasks.GetCount(); ++i) {
            Task::SubscribeLevelTask(tasks.GetAt(i));
        }
        recorder.Listen(hub, {2, 6, 39, 114});
    }
    void TearDown() override {
        Map::ReleaseFog();
        WorkersTest::TearDown();
    }
    void LevelStep() {
        Step();
        tasks.Update(25);
    }
    bool StepUntilCount(int id, int n) {
        for (int t = 0; t < 60000; t += 25) {
            if (Count(id) >= n) {
                return true;
            }
            LevelStep();
        }
        return false;
    }
    int Count(int id) const {
        int n = 0;
        for (const sEventData &e : recorder.events) {
            n += e.id == id ? 1 : 0;
        }
        return n;
    }
    Task::cLevelTaskContainer tasks;
};

TEST_F(TaskLevel, WonByWorkersCollectingBonusesThroughTheFog) {
    const int wood = FindResourceKind(&GetResourceKinds(), "Wood");
    const int heap = Map::SpawnBonus(sPoint{400, 300}, "Wood", nullptr, 0);
    ASSERT_GT(heap, 0);
    auto *place = dynamic_cast<Map::cBonusPlace *>(factory->Create("bonusPlace", ""));
    place->SetPosition(sPointF{250.0f, 450.0f});
    place->resource = sResourceAmount{wood, 5};
    place->spawnTimer.period = 1000;
    place->spawnTimer.Restart();
    registry->AddObject(place);
    factory->RegisterEvents(place);
    const Map::cFog *fog = Map::GetFog();
    EXPECT_TRUE(fog->IsFogged(sPoint{400, 300}));

    ASSERT_TRUE(Click(registry->FindById(heap)));
    ASSERT_TRUE(StepUntil([&] { return store.Count(wood) == 5; }));
    // The worker's walk opened the fog along its way, and only there.
    EXPECT_FALSE(fog->IsFogged(sPoint{400, 300}));
    EXPECT_FALSE(fog->IsFogged(sPoint{250, 200}));
    EXPECT_TRUE(fog->IsFogged(sPoint{900, 700}));
    EXPECT_EQ(Count(2), 0);

    ASSERT_TRUE(StepUntilCount(39, 1));
    ASSERT_NE(place->bonusId, -1);
    ASSERT_TRUE(Click(registry->FindById(place->bonusId)));
    ASSERT_TRUE(StepUntil([&] { return store.Count(wood) == 10; }));
    LevelStep();
    EXPECT_EQ(Count(2), 2); // the wood and the two heaps
    EXPECT_TRUE(tasks.GetAt(0)->isCompleted);
    EXPECT_TRUE(tasks.GetAt(1)->isCompleted);
    EXPECT_EQ(Count(6), 0); // the chief's event is still missing

    // The place renews its heap after its period.
    ASSERT_TRUE(StepUntilCount(114, 1));
    ASSERT_TRUE(StepUntilCount(39, 2));

    // The scripted scene's event completes the last task; the win follows
    // in the next step, once.
    sEventData scene(129);
    hub.SendEvent(&scene);
    EXPECT_EQ(Count(6), 0);
    LevelStep();
    LevelStep();
    EXPECT_EQ(Count(6), 1);
    EXPECT_TRUE(NoWorkerLost());
}

} // namespace
