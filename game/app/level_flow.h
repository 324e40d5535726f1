#pragma once

#include "engine/util/math.h"

class UIWnd;
namespace Map {
class cMap;
}

// The way into a level and out of it: the main menu's play command, the
// comics around the episodes, the global map, the level loading screen with
// its hint, the staged level load, and what follows a won, lost, restarted
// or left level. Levels are numbered 1..44, every eleventh a bonus level.

constexpr int kLastLevel = 44;

// The map containers of the application (menu maps, factory, fog) and of the
// running level.
Map::cMap &GetGameMap();
// Frees the level and the application's map parts (exit, tests).
void FreeGameMap();

struct sComicsRow {
    int level;
    int firstPage;
    int pages;
};
// The opening rows (before a level; level -1 is the main menu's play) and
// the closing rows (after a won level).
const sComicsRow *FindComicsRow(int page, bool *opening);

void OnPlay();
// Shows the global map with its "GlobalMapInterface" child visible; returns
// that child (null when the map has none).
UIWnd *ShowGlobalMap();
bool ShowComicsBeforeLevel(int level);
bool ShowComicsAfterLevel(int level);
void OnComicsPageDone(int page, bool toMap, bool skip);

// The loading hint of a level: 1, 4, 3, 2 for levels 1..4, else one draw of
// the logic stream within the hints of "data/menu/LoadingHints/hints.ini".
int ChooseLoadingHint(int level, int hintsMax);
// "hintsMax" of [Main] of the hints file, read once per run.
int GetLoadingHintCount();

// True when the game holds the level's data: its map (the binary one unless
// the test switch asks for the source) and its "task.ini". The global map
// lights no other level, and the way into a level refuses one.
bool IsLevelShipped(int level);
// The notice a level refused for its missing data leaves for the global map
// (a section of "data/menu/dialog.ini"); taken once, null when none.
constexpr const char *kLevelMissingNotice = "LevelMissing";
const char *TakeGlobalMapNotice();

// The level loading screen of the profile's current level; a level whose
// data is missing goes back to the global map with a notice instead.
void ShowLevelLoading();
// Reads the level's own "test.ini" when it has one, opens its "map.bin"
// (a missing or short file is reported and the load goes on with what was
// read) and returns the number of level load stages, S + 8.
int PrepareLevelLoad();
void LoadLevelStep(int stage);
void OnLevelLoaded();
void LoadLevelAtOnce();

// The level just completed is recorded as won and the next one becomes
// current (episode ends skip the bonus level unless it is open).
void AdvanceLevel();

// The level view's ends of a level. Each runs as one action after the
// current step or input event (the view that calls it is freed by it).
void OnLevelWon(int level);
void OnLevelLost();
void RestartLevel();
// Tears a running level down (flag 1: ended without a win); nothing beyond
// what exists when no level runs. It runs at once: a caller inside the level
// view (the game menu's leave) goes through RunAppAction.
void LeaveLevel(int notWon);

// The level that is loaded or running (0 when none).
int GetRunningLevel();
// Forgets the level flow's state of the run (hint count, running level).
void ResetLevelFlow();
