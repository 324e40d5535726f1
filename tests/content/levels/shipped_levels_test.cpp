// The levels the content build ships, read and played with the game's own
// readers and objects: each map, task list and balance of the built game
// folder loads without a content error, every worker action the persons
// name is in the animation table, and each level is won inside its gold
// time by a player who orders every pile the moment it is on the map and
// buys what a build task asks for as soon as the store can pay it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/level/bonuses.h"
#include "game/level/level_balance.h"
#include "game/level/level_tasks.h"
#include "game/level/map_loader.h"
#include "game/level/menu_map_walker.h"
#include "game/level/path/path_finder.h"
#include "game/level/person.h"
#include "game/level/resources.h"
#include "game/level/task_kinds.h"
#include "game/level/worker_operations.h"
#include "game/objects/buildings/building.h"
#include "game/objects/buildings/building_classes.h"
#include "game/objects/buildings/building_place.h"
#include "game/objects/ways/ways_classes.h"
#include "game/objects/worldmap/worldmap_objects.h"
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
        Map::RegisterWorldMapClasses();
        Map::RegisterWayClasses();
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

TEST_P(ShippedLevel, IsWonInsideItsGoldTimeByAPlayerWhoOrdersEveryPileAndBuilds) {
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
    // The buildings the build tasks ask for, bought on a building place once
    // the store covers the option's build cost; a site left unpaid (no idle
    // worker then) is clicked until its build is ordered.
    std::vector<std::string> wanted;
    for (int i = 0; i < tasks.GetCount(); ++i) {
        if (auto *build = dynamic_cast<Task::cBuildBuilding *>(tasks.GetAt(i))) {
            wanted.emplace_back(build->building.c_str());
        }
    }
    constexpr int kBuildCost = 5;
    int bought = 0;
    auto buyWanted = [&] {
        for (int i = 0; i < registry->GetCount(); ++i) {
            auto *place = dynamic_cast<Map::cBuildingPlace *>(registry->GetAt(i));
            if (place == nullptr || place->IsDead()) {
                continue;
            }
            if (place->GetBuiltId() != -1) {
                auto *site =
                    dynamic_cast<Map::cBuilding *>(registry->FindById(place->GetBuiltId()));
                if (site != nullptr && site->state == Map::kBuildingOrdered &&
                    site->operation.state == kOpIdle && !queue->Contains(site->id)) {
                    Click(site);
                }
                continue;
            }
            for (int k = 0; k < place->GetOptionCount(); ++k) {
                const Map::sBuildingOption &option = place->GetOption(k);
                if (std::find(wanted.begin(), wanted.end(), option.id.c_str()) == wanted.end() ||
                    !IsCostCovered(GetOperationCostRecord(option.params, kBuildCost),
                                   store.counts)) {
                    continue;
                }
                const int built = place->BuildBuilding(HashString(option.id.c_str()));
                if (built != -1) {
                    queue->Add(built);
                }
                bought += 1;
                break;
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
        buyWanted();
        Step();
    }
    EXPECT_TRUE(won()) << "not won within " << goldMs << " ms: " << ordered.size()
                       << " piles ordered, " << bought << " of " << wanted.size()
                       << " buildings bought, Wood " << store.Count(2) << ", Stone "
                       << store.Count(3);
    EXPECT_TRUE(NoWorkerLost());
    EXPECT_EQ(leveltest::ErrorLogText(), "");
    RecordProperty("wonAfterMs", ms);
}

INSTANTIATE_TEST_SUITE_P(Campaign, ShippedLevel, ::testing::Values(1, 2, 3, 11, 22, 33, 44));

TEST_F(ShippedContent, EveryWorkerActionOfEverySkinIsInTheTableInEightDirections) {
    const char *const actions[] = {"stay",   "move",  "moveWithWater", "moveWithBag",
                                   "gather", "happy", "happy2",        "greetings",
                                   "talk",   "build", "repair",        "dig"};
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    for (const char *section :
         {"Worker1", "Woman1", "Worker2", "Woman2", "Worker3", "Woman3", "Worker4", "Woman4"}) {
        for (const char *action : actions) {
            for (int d = 0; d < Map::kPersonDirections; ++d) {
                const std::string key = std::string(action) + "_anim" + std::to_string(d);
                const char *id = iniGetString(Map::kPersonsIni, section, key.c_str(), "");
                EXPECT_NE(anims.Get(id), nullptr) << section << " " << key << " = \"" << id << "\"";
            }
        }
    }
}

// The menu maps: the main menu's village (50) and the hamlet of the global
// map (51). Every figure can reach every building from where it stands, and
// left to itself for a while each one strolls to a building and arrives at
// its door.
class ShippedMenuMap : public ShippedContent, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedMenuMap, EachFigureStrollsToABuildingAndArrivesAtItsDoor) {
    Random::Init(1);
    factory->SetMenuMap(true);
    ASSERT_TRUE(map.LoadMapFile(GetParam(), registry, finder));
    factory->SetMenuMap(false);
    std::vector<Map::cPersonForMenuMap *> figures;
    std::vector<Map::cObject *> buildings;
    for (int i = 0; i < registry->GetCount(); ++i) {
        Map::cObject *object = registry->GetAt(i);
        if (auto *figure = dynamic_cast<Map::cPersonForMenuMap *>(object)) {
            figures.push_back(figure);
        } else if (dynamic_cast<Map::IMenuMapBuilding *>(object) != nullptr &&
                   object->typeHash == int32_t(HashString("menuBuilding"))) {
            buildings.push_back(object);
        }
    }
    ASSERT_GE(figures.size(), 2u);
    ASSERT_GE(buildings.size(), 2u);
    for (Map::cPersonForMenuMap *figure : figures) {
        for (Map::cObject *building : buildings) {
            tPointPath path;
            finder->FindPathToObject(-1, figure, path, building);
            EXPECT_GT(path.Count(), 0)
                << figure->name.c_str() << " cannot reach " << building->name.c_str();
        }
        figure->SetMap(registry, finder);
    }

    std::vector<int> arrivals(figures.size(), 0);
    std::vector<int> walking(figures.size(), 0);
    for (int ms = 0; ms < 90000; ms += 25) {
        registry->AnimateObjects(25);
        registry->TickObjects(25);
        for (size_t i = 0; i < figures.size(); ++i) {
            Map::cPersonForMenuMap *figure = figures[i];
            if (walking[i] != 0 && figure->walking == 0) {
                const Map::cObject *at = registry->FindById(figure->targetId);
                ASSERT_NE(at, nullptr) << figure->name.c_str();
                const sPoint door = at->GetSupportPointWorld(0);
                const sPoint p = figure->GetPositionInt();
                // A path ends at the centre of the door's grid cell.
                EXPECT_LE(std::abs(p.x - door.x) + std::abs(p.y - door.y), 20)
                    << figure->name.c_str() << " stopped short of " << at->name.c_str();
                arrivals[i] += 1;
            }
            walking[i] = figure->walking;
        }
    }
    for (size_t i = 0; i < figures.size(); ++i) {
        EXPECT_GE(arrivals[i], 1) << figures[i]->name.c_str() << " never reached a building";
    }
    EXPECT_EQ(leveltest::ErrorLogText(), "");
}

INSTANTIATE_TEST_SUITE_P(MainMenuAndGlobalMap, ShippedMenuMap, ::testing::Values(50, 51));
