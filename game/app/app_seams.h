#pragma once

#include "game/players/player_profile.h"

class UIWnd;
namespace Task {
class cLevelTaskContainer;
}

// The calls the application makes into parts of the game that live in other
// folders and may not be built yet: the screens of the menus, the game cursor
// with the in-level interface, and the level model (game data, level set-up,
// start and release, the level view). The owner of each part installs its
// calls; every entry left null takes the default below, which does the least
// the application relies on.
//
// Default screens: the logos go straight on to the application loading (as
// an empty logo list does), and the application and level loading screens
// run their stages one per update step and then hand over; every other screen
// is an empty window. Each default screen reports a missing layout file once
// in the error log. The level-model entries default to the level model
// itself (game/level/level_setup.h); the cursor and interface defaults do
// nothing (null or false results).
struct sAppSeams {
    // ---- screens ----
    UIWnd *(*createLogo)() = nullptr;
    UIWnd *(*createAppLoading)() = nullptr;
    UIWnd *(*createMainMenu)() = nullptr;
    // Kind 1 "data/menu/last2.ini", kind 0 "data/menu/last.ini".
    UIWnd *(*createLastScreen)(int kind) = nullptr;
    // Mode 2: closing returns to the global map; 1: "menu" music, then the map.
    UIWnd *(*createBook)(int mode) = nullptr;
    UIWnd *(*createComics)(int page) = nullptr;
    UIWnd *(*createGlobalMap)() = nullptr;
    UIWnd *(*createLevelLoading)(Task::cLevelTaskContainer *tasks, int hint, int level) = nullptr;

    // ---- the game cursor and the in-level interface ----
    void (*createGameCursorAndInterface)() = nullptr;
    void (*releaseGameCursorAndInterface)() = nullptr;
    // False while no game cursor exists.
    bool (*hasGameCursor)() = nullptr;
    void (*updateGameCursor)() = nullptr; // one 25 ms step of its animation
    void (*drawGameCursor)() = nullptr;
    void (*setGameCursorPos)(int x, int y) = nullptr;
    // The interface's "TaskInterface" drops its task items (nothing without
    // an interface).
    void (*clearInterfaceTasks)() = nullptr;

    // ---- the level model ----
    void (*setupGame)(int stage) = nullptr; // stages 0 and 1
    void (*releaseGameData)() = nullptr;
    // Loads the level's "task.ini" into a new task container and its
    // "balance.ini"; returns the container (may be null).
    Task::cLevelTaskContainer *(*loadLevelRules)(int level) = nullptr;
    void (*setupLevel)(int level, int stage, cPlayerProfile *profile) = nullptr; // stages 0..5
    void (*startLevel)(int level, int mode) = nullptr;
    // The level model takes the current mode's achievement counters.
    void (*giveAchievementCounters)(sAchievementCounters *counters) = nullptr;
    void (*releaseLevel)(int notWon) = nullptr;
    // The level view of the running level (null while none exists); it is
    // owned by the level and freed by releaseLevel.
    UIWnd *(*getLevelView)() = nullptr;
    // The view's leave handling before a restart (undoes a won level's advance).
    void (*levelViewOnLeaveLevel)() = nullptr;
    // A level's files: "data/maps/" + n + suffix, "dataTest/maps/" for n above
    // 99. Valid until the next call of the same entry.
    const char *(*getLevelMapPath)(int level, bool binary) = nullptr;
    const char *(*getLevelTestIniPath)(int level) = nullptr;
};

// Installs a table: null entries take the defaults. A default-built table
// restores every default.
void SetAppSeams(const sAppSeams &seams);
const sAppSeams &AppSeams();
// The entries whose default is a stand-in for a part not installed (the
// screens, the cursor and the interface); the level-model entries, whose
// defaults are the level model itself, are null.
sAppSeams AppSeamStandIns();
