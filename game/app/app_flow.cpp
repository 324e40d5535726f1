/*
 * Runs application startup as numbered stages and switches between root screens built by the
 * AppSeams factories. The head of the animation table has to be read first, because the stage
 * count it leaves in g_tableStages decides what each later stage number means. OnAppInit then does
 * one stage per call, and OnAppInitAll does the whole sequence in a single loop. The flying font
 * loaded in stage 0 is kept here until ReleaseAppFlow.
 */
#include "game/app/app_flow.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/sprites.h"
#include "engine/sound/music.h"
#include "game/app/app_seams.h"
#include "game/app/game_sound.h"
#include "game/app/level_flow.h"
#include "game/core/animation_manager.h"
#include "game/core/game_log.h"
#include "game/core/heap_statistics.h"
#include "game/core/profiler.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/game_root.h"
#include "game/level/map_loader.h"
#include "game/objects/effects/flying_message.h"
#include "game/players/player_list.h"

namespace {

constexpr const char *kFontList = "data/fonts/fonts.ini";
// Counts stage 0 as well as those behind the table: 1 + 2 setupGame + 7 map stages + 1 for cursor
// and interface. It must change with the ranges in OnAppInit.
constexpr int kStagesAfterTable = 11;

int g_tableStages = 0; // N: the ten-definition stages of the animation table
CGraphFont *g_flyingFont = nullptr;

// Does nothing once a font is held. If no name is configured the pointer stays null, so a later
// call tries again.
void LoadFlyingFont() {
    if (g_flyingFont != nullptr) {
        return;
    }
    const gHeapStr name(iniGetString(kFontList, "FlyingFont", "name", ""));
    if (name.c_str()[0] == '\0') {
        errLog("Content: \"%s\" [FlyingFont] names no font; flying messages have no font\n",
               kFontList);
        return;
    }
    g_flyingFont = grLoadFont(name.c_str());
    Fx::SetFlyingFont(g_flyingFont);
}

} // namespace

void ReadAnimationTableHead() {
    Core::cAnimationManager &animations = Core::cAnimationManager::Instance();
    animations.BeginLoad();
    g_tableStages = animations.GetLoadStageCount();
}

int GetAnimationStageCount() {
    return g_tableStages;
}

// Gives 11 until ReadAnimationTableHead has run, so ask for it only afterwards.
int GetAppInitStageCount() {
    return g_tableStages + kStagesAfterTable;
}

void StartApplication() {
    ReadAnimationTableHead();
    const int testLevel = GetTestSwitch(Game_Test_Level);
    if (testLevel != 0) {
        cPlayerList::Instance().GetCurrentProfile()->SetLevel(testLevel, false);
    }
    SwitchRootScreen(AppSeams().createLogo(), 0);
}

void ShowAppLoading() {
    SwitchRootScreen(AppSeams().createAppLoading(), 0);
}

// With n = 3 there are 14 stages: 0 for sound, font and players, 1..3 for the table, 4 and 5 for
// setupGame(1) and (2), 6..12 for InitStage(0) to (6), and 13 for cursor and interface.
void OnAppInit(int stage) {
    const int n = g_tableStages;
    const sAppSeams &seams = AppSeams();
    Core::cAnimationManager &animations = Core::cAnimationManager::Instance();
    if (stage == 0) {
        InitGameSound();
        if (GetTestSwitch(Game_Dump_Memory_Statistics) != 0) {
            HeapStatistics("[OnAppInit:Start]", 0);
        }
        LoadFlyingFont();
        cPlayerList::Instance().Load();
        if (n == 0) {
            // Fewer than ten definitions: no later stage reads the table, so
            // the rest is read here.
            animations.LoadStage();
        }
    } else if (stage >= 1 && stage <= n) {
        animations.LoadStage();
    } else if (stage == n + 1 || stage == n + 2) {
        seams.setupGame(stage - n - 1);
    } else if (stage >= n + 3 && stage <= n + 9) {
        GetGameMap().InitStage(stage - n - 3);
    } else {
        // Takes every number outside the ranges above, so callers must keep stage below
        // GetAppInitStageCount().
        seams.createGameCursorAndInterface();
    }
}

void OnAppLoaded() {
    sndPlayMusic("menu", 1, 1);
    ShowMainMenu();
}

void OnAppInitAll() {
    cProfileScope scope("APPINIT");
    const bool dump = GetTestSwitch(Game_Dump_Memory_Statistics) != 0;
    if (dump) {
        HeapStatistics("OnAppInit:Start", 0);
    }
    ReadAnimationTableHead();
    const int stages = GetAppInitStageCount();
    for (int s = 0; s < stages; ++s) {
        OnAppInit(s);
        if (dump) {
            gFixedStr<64> label;
            label.Format("[OnAppInit:Stage%d", s);
            HeapStatistics(label.c_str(), 1);
        }
    }
    cPlayerList &players = cPlayerList::Instance();
    const char16_t *testName = u"Test";
    // Needs the player list that stage 0 loaded. If the name already exists, the current selection
    // is left alone.
    if (players.FindPlayer(testName) < 0) {
        players.AddPlayer(testName);
        players.SelectPlayer(players.FindPlayer(testName));
    }
    // GetCurrentProfile creates the default profile when none exists.
    cPlayerProfile *profile = players.GetCurrentProfile();
    const int testLevel = GetTestSwitch(Game_Test_Level);
    if (testLevel != 0) {
        profile->SetLevel(testLevel, false); // raises the highest level too
    }
    if (dump) {
        HeapStatistics("[OnAppInit:Fin]", 0);
    }
    if (GetTestSwitch(Game_Dump_Animations) != 0) {
        Core::cAnimationManager::Instance().Dump();
    }
}

void ShowMainMenu() {
    SwitchRootScreen(AppSeams().createMainMenu(), 0);
}

void ShowExitScreen() {
    SwitchRootScreen(AppSeams().createLastScreen(1), 0);
}

// Leaving takes two screens: ShowExitScreen opens kind 1, its end opens kind 0, and the end of
// that one switches to a null root.
void OnLastScreenDone(int kind) {
    if (kind == 1) {
        SwitchRootScreen(AppSeams().createLastScreen(0), 0);
        return;
    }
    SwitchRootScreen(nullptr, 1);
}

void OpenBookFromMap() {
    SwitchRootScreen(AppSeams().createBook(2), 0);
}

void OpenBookAfterScores() {
    SwitchRootScreen(AppSeams().createBook(1), 0);
}

// Null before stage 0, after ReleaseAppFlow, or when the ini file names no font.
CGraphFont *GetFlyingFont() {
    return g_flyingFont;
}

void ReleaseAppFlow() {
    if (g_flyingFont != nullptr) {
        // Fx gives up its pointer before the font is released, so it is not left with a released
        // font.
        Fx::SetFlyingFont(nullptr);
        grReleaseFont(g_flyingFont);
        g_flyingFont = nullptr;
    }
    // Another startup must read the table head again before running stages.
    g_tableStages = 0;
}
