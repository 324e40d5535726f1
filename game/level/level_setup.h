#pragma once

class cPlayerProfile;
class UIWnd;
struct sAchievementCounters;
namespace Task {
class cLevelTaskContainer;
}

// The game data that lives for the whole run, the staged set-up of a level's
// parts, its start and its teardown.

// A level's files: "data/maps/" + n + suffix ("dataTest/maps/" above 99 for
// the map, test, task and balance files). Each result stays valid until the
// next call of the same function.
const char *GetLevelMapPath(int level, bool binary);
const char *GetLevelTestIniPath(int level);
const char *GetLevelTaskPath(int level);
const char *GetLevelBalancePath(int level);
const char *GetLevelSoundsPath(int level);

// Application loading, stages 0 and 1.
void SetupGame(int stage);
// Loads the level's "task.ini" into a new task container and its
// "balance.ini" into the balance record; returns the container (may be null).
Task::cLevelTaskContainer *LoadLevelRules(int level);
// One stage 0..5 of the level set-up.
void SetupLevel(int level, int stage, cPlayerProfile *profile);
// Starts a level whose map is loaded.
void StartLevel(int level, int gameMode);
// Frees the level's parts (flag: the level was not won).
void ReleaseLevel(int notWon);
// Frees the game data at exit.
void ReleaseGameData();

// For the level flow: the model takes the current mode's achievement
// counters; the level view as a window (null while none); the view's leave
// handling before a restart or a leave.
void GiveAchievementCounters(sAchievementCounters *counters);
UIWnd *GetLevelViewWindow();
void LevelViewOnLeaveLevel();

// The worker skin whose animation group is loaded (-1 before the first level)
// and the skin number that the buildings of the running level read.
int GetLoadedWorkerSkin();
int GetLevelSkin();
