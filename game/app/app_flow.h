#pragma once

class CGraphFont;

// The screens outside a level and the staged application loading: the way
// from start-up through the logos and the loading stages to the main menu,
// the test path that loads everything at once, the closing screens that end
// the game and the book screens. Every screen change goes through
// SwitchRootScreen (game/core/widgets/game_root.h), so a switch asked for by
// the screen being replaced is applied after its handler.

// Reads the head of "data/animations.bin"; when Game_Test_Level is set, that
// level becomes current (not flagged as started) on the current profile;
// shows the first logo.
void StartApplication();
// Opens the animation table and reads its count; a missing table or a count
// the file cannot hold is reported and loads no table.
void ReadAnimationTableHead();
// The number of ten-definition stages (count / 10) and of loading stages
// (that number + 11).
int GetAnimationStageCount();
int GetAppInitStageCount();

void ShowAppLoading();
// One stage of the application loading.
void OnAppInit(int stage);
// "menu" music (cross-fade, looped), then the main menu.
void OnAppLoaded();
// Every stage in one call, then the test player and its profile (the
// Game_No_Menu path).
void OnAppInitAll();

void ShowMainMenu();
void ShowExitScreen();
// Kind 1: the closing screen of kind 0 follows; any other kind ends the run.
void OnLastScreenDone(int kind);
void OpenBookFromMap();
void OpenBookAfterScores();

// The flying-message font loaded at the first stage (null when none); the
// flying messages are handed it too.
CGraphFont *GetFlyingFont();
// Releases what the application loading keeps for the run (the flying font)
// and forgets the table head; the state at program start.
void ReleaseAppFlow();
