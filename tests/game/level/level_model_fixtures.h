#pragma once

#include <string>
#include <vector>

#include "game/level/level_balance.h"
#include "game/level/level_model.h"
#include "game/level/level_parts.h"
#include "tests/game/level/level_fixtures.h"

namespace leveltest {

// Writes an ini file, creating its folders first.
void WriteLevelFile(const std::string &path, const std::string &text);

// Closes the game log and gives its lines.
std::vector<std::string> ReadLogLines(const char *path);

// The end of a level test: the map objects, then the level's parts and the
// game data, the hooks back to the game's own.
void TearDownLevel(Map::cObjectManager *&registry);

// What the fake parts of a level saw and answer: idle workers and the flying
// messages.
struct sFakeParts {
    int idleWorkers = 1;
    int waitingWorkers = 0;
    std::vector<std::string> calls;
    std::vector<std::string> messages; // "text|animation|x,y"
};
sFakeParts &Fakes();
// Hooks that route the workers and the flying messages to Fakes(); the rest
// stay null.
Game::sLevelHooks FakeHooks();

// A map object that accepts or refuses a click, clickable in a 20 x 20 box
// around its position.
class cClickable : public Map::cObject {
public:
    cClickable(int objectId, float px, float py, int cursorKind = 0) : cursor(cursorKind) {
        id = objectId;
        x = px;
        y = py;
        boundXS = 10;
        boundYS = 10;
        flags |= Map::kObjClickable;
    }
    bool OnClick(bool byPlayer) override {
        ++clicks;
        return byPlayer && accept;
    }
    int GetCursor() override { return cursor; }
    bool accept = true;
    int clicks = 0;
    int cursor = 0;
};

// A level with a registry, a hub, fake parts and a balance of "tBonusTime3"
// 30000 with the score points installed through the set-up's game data.
class LevelModelTest : public LevelTest {
protected:
    void SetUp() override;
    void TearDown() override;
    void WriteScores();
    // Ticks of 25 ms until the tick returns something else than go-on (at most
    // n); returns that result and counts the ticks made.
    int TickUntilResult(int n, int *ticks = nullptr);

    // The level set up again from its first stage as level n (after the
    // current one is released); the model of the new level.
    void Relaunch(int level);
    // The level's operations queue holds the object.
    static bool Queued(int id);

    Game::cGameModel *model = nullptr;
};

} // namespace leveltest
