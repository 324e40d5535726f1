// The levels the content build ships, read and played with the game's own
// readers and objects: each map, task list and balance of the built game
// folder loads without a content error, every worker action the persons
// name is in the animation table, and each level is won inside its gold
// time by a player who orders every pile the moment it is on the map.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/level/bonuses.h"
#include "game/level/level_balance.h"
#include "game/level/level_tasks.h"
#include "game/level/map_loader.h"
#include "game/level/person.h"
#include "game/level/task_kinds.h"
#include "game/objects/buildings/building_classes.h"
#include "tests/game/level/workers_fixture.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The game folder of the build, the animation table from it, and the real
// building classes.
class ShippedContent : public workerstest::WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        const fs::path built = qvtest::BinaryPath("game/data");
        ASSERT_TRUE(fs::is_directory(built)) << built << " is missing: build the content first";
        fs::copy(built, "data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        iniUnloadAll();
        Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
        anims.Clear();
        ASSERT_TRUE(anims.BeginLoad("data/animations.bin"));
        anims.LoadAll();
        Map::RegisterBuildingClasses();
        errLogReset();
        fs::remove("gerr.log");
    }

    // Loads the level's map, tasks (subscribed) and balance.
    void LoadLevel(int level) {
        ASSERT_TRUE(map.LoadMapFile(level, registry, finder));
        tasks.LoadTasks(Task::LevelTaskPath(level).c_str());
        const std::string path = "data/maps/" + std::to_string(level) + "/balance.ini";
        LoadBalance(balance, path.c_str());
    }

    void TearDown() override {
        map.FreeAll();
        WorkersTest::TearDown();
    }

    Map::cMap map;
    Task::cLevelTaskContainer tasks;
    sLevelBalance balance;
};

class ShippedLevel : public ShippedContent, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(ShippedLevel, LoadsItsMapTasksAndBalanceWithoutAContentError) {
    LoadLevel(GetParam());
    EXPECT_NE(registry->FindByName("Barn1"), nullptr);
    ASSERT_GT(tasks.GetCount(), 0) << "a level without a task is never won";
    EXPECT_GT(balance.bonusTime3, 0) << "the level clock";
    EXPECT_GT(balance.resources[0], 0) << "the starting workers";
    for (int i = 0; i < tasks.GetCount(); ++i) {
        if (auto *collect = dynamic_cast<Task::cCollectResource *>(tasks.GetAt(i))) {
            EXPECT_NE(balance.harvest[collect->goal.kind], 0)
                << tasks.GetAt(i)->name.c_str() << ": the kind it collects is not harvested";
        }
    }
    EXPECT_EQ(leveltest::ErrorLogText(), "");
}

TEST_P(ShippedLevel, IsWonInsideItsGoldTimeByAPlayerWhoOrdersEveryPile) {
    LoadLevel(GetParam());
    Map::cObject *home = registry->FindByName("Barn1");
    ASSERT_NE(home, nullptr);
    finder->SetBarn(home);
    barn = home;
    for (int i = 0; i < tasks.GetCount(); ++i) {
        Task::SubscribeLevelTask(tasks.GetAt(i));
    }
    for (int i = 0; i < balance.resources[0]; ++i) {
        ASSERT_NE(controller->CreateWorkerInBarn(false, Game::kWorkerAnyKind), nullptr);
    }

    std::vector<int> ordered;
    auto orderNewPiles = [&] {
        for (int i = 0; i < registry->GetCount(); ++i) {
            auto *pile = dynamic_cast<Map::cBonus *>(registry->GetAt(i));
            if (pile != nullptr && !pile->IsDead() &&
                std::find(ordered.begin(), ordered.end(), pile->id) == ordered.end() &&
                Click(pile)) {
                ordered.push_back(pile->id);
            }
        }
    };
    auto won = [&] {
        for (int i = 0; i < tasks.GetCount(); ++i) {
            if (!tasks.GetAt(i)->isCompleted) {
                return false;
            }
        }
        return true;
    };
    // Gold is the first third of the clock in the hardest mode.
    const int goldMs = balance.bonusTime3 / 3;
    int ms = 0;
    for (; ms < goldMs && !won(); ms += 25) {
        orderNewPiles();
        Step();
    }
    EXPECT_TRUE(won()) << "not won within " << goldMs << " ms: " << ordered.size()
                       << " piles ordered, Wood " << store.Count(2) << ", Stone " << store.Count(3);
    EXPECT_TRUE(NoWorkerLost());
    EXPECT_EQ(leveltest::ErrorLogText(), "");
    RecordProperty("wonAfterMs", ms);
}

INSTANTIATE_TEST_SUITE_P(Episode1, ShippedLevel, ::testing::Values(1, 2, 3));

TEST_F(ShippedContent, EveryWorkerActionOfTheFirstSkinIsInTheTableInEightDirections) {
    const char *const actions[] = {"stay",   "move",  "moveWithWater", "moveWithBag",
                                   "gather", "happy", "happy2",        "greetings",
                                   "talk",   "build", "repair",        "dig"};
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    for (const char *section : {"Worker1", "Woman1"}) {
        for (const char *action : actions) {
            for (int d = 0; d < Map::kPersonDirections; ++d) {
                const std::string key = std::string(action) + "_anim" + std::to_string(d);
                const char *id = iniGetString(Map::kPersonsIni, section, key.c_str(), "");
                EXPECT_NE(anims.Get(id), nullptr) << section << " " << key << " = \"" << id << "\"";
            }
        }
    }
}
