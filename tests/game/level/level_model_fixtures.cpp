/*
 * Sets up a complete level 1 for tests, with fake hooks in place of workers, messages and
 * fireworks, and takes it down again. The ini files are written first, then the game data and
 * level rules are loaded, and the level is built stage by stage. The hooks and the tests share one
 * global record of what was called and what to answer. Tear-down runs from the map objects to the
 * level's parts, the game data and at last the hooks.
 */
#include "tests/game/level/level_model_fixtures.h"

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/data/ini_file.h"
#include "game/core/game_log.h"
#include "game/level/level_context.h"
#include "game/level/level_setup.h"
#include "game/level/operations_queue.h"
#include "tests/support/test_support.h"

namespace leveltest {

namespace {

// Global because the hook lambdas capture nothing; each set-up replaces it with a new one.
sFakeParts gFakes;

// Keeps only the low byte of each character, which is enough for ASCII text. Null gives an empty
// string.
std::string Narrow(const char16_t *text) {
    std::string out;
    for (; text != nullptr && *text != 0; ++text) {
        out.push_back(char(*text));
    }
    return out;
}

} // namespace

void WriteLevelFile(const std::string &path, const std::string &text) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder);
    }
    WriteIni(path, text);
}

sFakeParts &Fakes() {
    return gFakes;
}

Game::sLevelHooks FakeHooks() {
    Game::sLevelHooks h;
    h.countIdleWorkers = [] { return gFakes.idleWorkers; };
    // Moves the waiting workers to the idle ones and returns how many: 2 waiting and 1 idle give 2
    // and leave 3 idle. A second call returns 0.
    h.releaseWaitingWorkers = [] {
        const int n = gFakes.waitingWorkers;
        gFakes.waitingWorkers = 0;
        gFakes.idleWorkers += n;
        return n;
    };
    h.showFlyingMessage = [](const char16_t *text, const char *animation, sPoint point) {
        gFakes.messages.push_back(Narrow(text) + "|" + (animation != nullptr ? animation : "") +
                                  "|" + std::to_string(point.x) + "," + std::to_string(point.y));
    };
    h.startFireworks = [] { gFakes.calls.push_back("fireworks"); };
    return h;
}

void LevelModelTest::SetUp() {
    LevelTest::SetUp();
    gFakes = sFakeParts();
    Game::SetLevelHooks(FakeHooks());
    // The score and balance files must be on disk before the set-up calls below read them.
    WriteScores();
    WriteLevelFile("data/maps/1/balance.ini", "[Main]\ntBonusTime3=30000\n"
                                              "[Resources]\nWorker=1\nWood=7\nWater=3\n"
                                              "[ResourceHarvest]\nWood=1\nWater=1\n");
    SetupGame(1);
    LoadLevelRules(1);
    g_eventDispatcher = nullptr; // the set-up makes the level's own hub
    for (int stage = 0; stage <= 5; ++stage) {
        SetupLevel(1, stage, nullptr);
    }
    // Listens on the hub made by the set-up, not on the fixture's own member, which is no longer
    // the current one.
    recorder.Listen(*g_eventDispatcher, {1, 6, 7, 8, 9, 10, 11, 107, 109});
    model = Game::GetGameModel();
}

void LevelModelTest::WriteScores() {
    WriteLevelFile("data/scores.ini", "[Main]\n"
                                      "Statistics_For_Normal_Time=100\n"
                                      "Statistics_For_Bonus_Time=300\n"
                                      "Building_Repaired=20\n"
                                      "Object_Repaired=10\n"
                                      "Resource_Harvested=1\n"
                                      "Statistics_For_One_Task=50\n"
                                      "Statistics_For_One_Resource=2\n"
                                      "Statistics_For_One_Person_Pixel=3\n"
                                      "Task_Completed=1000\n"
                                      "Artefact_Picked=7\n"
                                      "Simple_Artefact_Picked=5\n");
}

// Takes the pointer by reference and nulls it, so the base tear-down does not delete the registry
// a second time.
void TearDownLevel(Map::cObjectManager *&registry) {
    delete registry; // the map objects go before the level's parts
    registry = nullptr;
    Map::SetObjectManager(nullptr);
    ReleaseLevel(1);
    ReleaseGameData();
    Game::SetLevelHooks(Game::DefaultLevelHooks());
}

std::vector<std::string> ReadLogLines(const char *path) {
    CloseLog();
    std::string text;
    qvtest::ReadFile(path, &text);
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text that ends in a line break becomes a line: "a\nb" gives just "a".
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The registry, the game data and the hooks stay. The model pointer is fetched again because the
// old model went with the released level. The recorder is not subscribed to the new hub here.
void LevelModelTest::Relaunch(int level) {
    ReleaseLevel(1);
    g_eventDispatcher = nullptr;
    for (int stage = 0; stage <= 5; ++stage) {
        SetupLevel(level, stage, nullptr);
    }
    model = Game::GetGameModel();
}

void LevelModelTest::TearDown() {
    TearDownLevel(registry);
    LevelTest::TearDown();
}

} // namespace leveltest

namespace leveltest {

// The tick that gives the result is counted too, so a result on the first tick reports 1. If none
// comes, the count is n and the result is go-on.
int LevelModelTest::TickUntilResult(int n, int *ticks) {
    for (int i = 1; i <= n; ++i) {
        const int result = model->Tick(25);
        if (result != kTickGoOn) {
            if (ticks != nullptr) {
                *ticks = i;
            }
            return result;
        }
    }
    if (ticks != nullptr) {
        *ticks = n;
    }
    return kTickGoOn;
}

} // namespace leveltest

namespace leveltest {

bool LevelModelTest::Queued(int id) {
    const Game::cOperationsQueue *queue = Game::GetOperationsQueue();
    // Without a queue nothing can be queued, so the answer is false.
    return queue != nullptr && queue->Contains(id);
}

} // namespace leveltest
