// The levels the content build ships, read and played with the game's own
// readers and objects: each map, task list and balance of the built game
// folder loads without a content error, every worker action the persons
// name is in the animation table, and each level is won by a player who
// orders every pile the moment it is on the map, buys what a build task asks
// for as soon as the store can pay it and clicks whatever else on the map
// takes an order (inside the gold time on the levels of piles and buildings,
// inside the level's clock on the others).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "game/app/game_parts.h"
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
        // The classes and the seams between the object families as the game
        // joins them (a camp fire kindled by a mammoth, a totem's fire ...).
        InstallGameParts();
        Map::RegisterWorldMapClasses();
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

// A shipped level and how its player is judged: the levels of piles and
// buildings alone are won inside their gold time.
struct sShippedLevel {
    int level = 0;
    bool pilesOnly = false;
};

void PrintTo(const sShippedLevel &l, std::ostream *os) {
    *os << "level " << l.level;
}

// Every campaign level of the built game folder (1 to 44).
std::vector<sShippedLevel> ShippedLevels() {
    std::vector<sShippedLevel> levels;
    const fs::path maps = qvtest::BinaryPath("game/data/maps");
    for (int n = 1; n <= 44; ++n) {
        if (fs::exists(maps / std::to_string(n) / "map.bin")) {
            const bool pilesOnly = n % 11 == 0;
            levels.push_back({n, pilesOnly});
        }
    }
    return levels;
}

class ShippedLevel : public ShippedContent, public ::testing::WithParamInterface<sShippedLevel> {};

// The error log without the lines of the screen effects, which load with the
// drawing device of a running game (particles, a flower's opening burst):
// here the level runs without one.
std::string ContentErrors() {
    std::string kept;
    std::string line;
    std::istringstream lines(leveltest::ErrorLogText());
    int n = 0;
    while (std::getline(lines, line)) {
        if (n++ < 2 || line.find("Cannot place sprite image (data/fx/") != std::string::npos ||
            line.find("\" is not loaded") != std::string::npos ||
            line.find("finds no effect") != std::string::npos) {
            continue; // the log's two heading lines, or an effect's
        }
        kept += line + "\n";
    }
    return kept;
}

// The tasks that wait for something the level's own controllers do while it
// runs, which this world of objects alone does not: a building struck by a
// meteor, by lightning, by the volcano or by the evil shaman is then to be
// repaired, and the evil shaman's defeat follows his strikes.
bool WaitsForTheRunningLevel(int level, const Task::cLevelTask &task) {
    const bool struck = level == 23 || level == 26 || level == 35 || level == 36;
    const std::string type = task.type.c_str();
    return struck && (type == "repair" || type == "defeatEvilShaman");
}

} // namespace

TEST_P(ShippedLevel, LoadsItsMapTasksAndBalanceWithoutAContentError) {
    LoadLevel(GetParam().level);
    EXPECT_NE(registry->FindByName("Barn1"), nullptr);
    ASSERT_GT(tasks.GetCount(), 0) << "a level without a task is never won";
    EXPECT_GT(balance.bonusTime3, 0) << "the level clock";
    EXPECT_TRUE(balance.resources[0] > 0 || registry->FindByName("WorkerStart") != nullptr)
        << "the starting workers, or the place the first one walks in from";
    for (int i = 0; i < tasks.GetCount(); ++i) {
        if (auto *collect = dynamic_cast<Task::cCollectResource *>(tasks.GetAt(i))) {
            EXPECT_NE(balance.harvest[collect->goal.kind], 0)
                << tasks.GetAt(i)->name.c_str() << ": the kind it collects is not harvested";
        }
    }
    EXPECT_EQ(ContentErrors(), "");
}

TEST_P(ShippedLevel, IsWonByAPlayerWhoDoesWhatItsTasksSay) {
    LoadLevel(GetParam().level);
    Map::cObject *home = registry->FindByName("Barn1");
    ASSERT_NE(home, nullptr);
    finder->SetBarn(home);
    barn = home;
    for (int i = 0; i < tasks.GetCount(); ++i) {
        Task::SubscribeLevelTask(tasks.GetAt(i));
    }
    // A level that starts with an empty barn (the first one) has its worker
    // walk in from the map's edge.
    const int workers = std::max(balance.resources[0], 1);
    for (int i = 0; i < workers; ++i) {
        ASSERT_NE(controller->CreateWorkerInBarn(false, Game::kWorkerAnyKind), nullptr);
    }
    // The starting stock of the balance, as the level's set-up puts it in.
    for (int k = 1; k < kResourceKinds; ++k) {
        if (balance.resources[k] >= 1) {
            store.Count(k) += balance.resources[k];
        }
    }

    std::vector<int> ordered;
    // Everything that takes an order (a fire to feed, a totem to mend, a
    // creature to drive off, a shaman to talk to and then to pay ...) is
    // clicked again whenever it is not queued (a broken building is mended,
    // a factory set to work); the barn, the building places and the workers
    // are left alone.
    const bool clickAll = !GetParam().pilesOnly;
    auto clickOthers = [&] {
        for (int i = 0; i < registry->GetCount(); ++i) {
            Map::cObject *object = registry->GetAt(i);
            if (object->IsDead() || queue->Contains(object->id) || object == home ||
                dynamic_cast<Map::cBuildingPlace *>(object) != nullptr ||
                dynamic_cast<Map::cPerson *>(object) != nullptr) {
                continue;
            }
            Click(object);
        }
    };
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
    // One entry per building still to buy: a place offers the first kind a
    // task still lacks.
    std::vector<std::string> wanted;
    for (int i = 0; i < tasks.GetCount(); ++i) {
        if (auto *build = dynamic_cast<Task::cBuildBuilding *>(tasks.GetAt(i))) {
            for (int n = 0; n < std::max(build->objectsMax, 1); ++n) {
                wanted.emplace_back(build->building.c_str());
            }
        }
    }
    const size_t wantedCount = wanted.size();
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
                const auto still = std::find(wanted.begin(), wanted.end(), option.id.c_str());
                if (still == wanted.end() ||
                    !IsCostCovered(GetOperationCostRecord(option.params, kBuildCost),
                                   store.counts)) {
                    continue;
                }
                const int built = place->BuildBuilding(HashString(option.id.c_str()));
                if (built != -1) {
                    queue->Add(built);
                    wanted.erase(still);
                }
                bought += 1;
                break;
            }
        }
    };
    const int level = GetParam().level;
    auto won = [&] {
        for (int i = 0; i < tasks.GetCount(); ++i) {
            if (!tasks.GetAt(i)->isCompleted && !WaitsForTheRunningLevel(level, *tasks.GetAt(i))) {
                return false;
            }
        }
        return true;
    };
    // Gold is the first third of the clock in the hardest mode.
    const int limitMs = GetParam().pilesOnly ? balance.bonusTime3 / 3 : balance.bonusTime3;
    int ms = 0;
    for (; ms < limitMs && !won(); ms += 25) {
        orderNewPiles();
        buyWanted();
        if (clickAll && ms % 250 == 0) {
            clickOthers();
        }
        Step();
    }
    std::string open;
    for (int i = 0; i < tasks.GetCount(); ++i) {
        if (!tasks.GetAt(i)->isCompleted) {
            open += std::string(" ") + tasks.GetAt(i)->name.c_str();
        }
    }
    EXPECT_TRUE(won()) << "not won within " << limitMs << " ms (open:" << open
                       << "): " << ordered.size() << " piles ordered, " << bought << " of "
                       << wantedCount << " buildings bought, Wood " << store.Count(2) << ", Stone "
                       << store.Count(3);
    EXPECT_TRUE(NoWorkerLost());
    EXPECT_EQ(ContentErrors(), "");
    RecordProperty("wonAfterMs", ms);
}

INSTANTIATE_TEST_SUITE_P(Campaign, ShippedLevel, ::testing::ValuesIn(ShippedLevels()),
                         [](const ::testing::TestParamInfo<sShippedLevel> &info) {
                             return "Level" + std::to_string(info.param.level);
                         });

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
