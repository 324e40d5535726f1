/*
 * Moves the player between comics, global map, loading screen and running level by swapping the
 * root screen. ShowLevelLoading checks that the level's data exists and puts up the loading
 * screen; PrepareLevelLoad must then run before LoadLevelStep takes the stages from 0 up to one
 * less than its result, and OnLevelLoaded starts the music and shows the view. g_load carries the
 * level, path and step count between these calls, and a level of 0 in it means that none is
 * running. A won, lost or restarted level is handled through RunAppAction and passes LeaveLevel
 * before the next screen is shown.
 */
#include "game/app/level_flow.h"

#include "engine/data/data_limits.h"
#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/sound/music.h"
#include "engine/ui/ui_wnd.h"
#include "engine/util/strings.h"
#include "game/app/app_seams.h"
#include "game/app/game_hooks.h"
#include "game/app/game_sound.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/game_root.h"
#include "game/level/level_setup.h"
#include "game/level/map_loader.h"
#include "game/players/player_list.h"

namespace {

constexpr const char *kHintsFile = "data/menu/LoadingHints/hints.ini";
// The fixed hints of levels 1..4.
constexpr int kFixedHints[4] = {1, 4, 3, 2};
// Stage 0, the six set-up stages and the start around the map steps.
constexpr int kLevelStagesBesideMap = 8;
// Stages 1 to 6 are the set-up, so map step 0 is stage 7.
constexpr int kFirstMapStage = 7;

// Each row is level, first page, page count. The two tables together cover pages 1 to 25 without
// gap or overlap, so a page belongs to one row; {10, 9, 4} means pages 9 to 12 after level 10.
constexpr sComicsRow kOpeningRows[] = {{-1, 1, 8}, {12, 13, 1}, {23, 16, 1}, {34, 20, 1}};
constexpr sComicsRow kClosingRows[] = {{10, 9, 4}, {21, 14, 2}, {32, 17, 3}, {43, 21, 5}};

Map::cMap *g_map = nullptr;
int g_hintsMax = -1; // not read yet
// The notice the next global map opens with (a section of the dialog file).
const char *g_mapNotice = nullptr;

// The level being loaded or run, its map path and its map step count.
struct sLevelLoad {
    int level = 0;
    int mapSteps = 0;
    bool binary = true;
    gFixedStr<260> mapPath;
};
sLevelLoad g_load;

cPlayerProfile *CurrentProfile() {
    return cPlayerList::Instance().GetCurrentProfile();
}

bool IsBonusLevel(int level) {
    return level % 11 == 0;
}

void SwitchToLevelView() {
    SwitchRootScreen(AppSeams().getLevelView(), 0);
}

// A level without its data goes no further than the global map: the reason
// in the error log, a notice on the map, and the level of the profile moved
// back to the last one the game holds.
bool RefuseMissingLevel(int level) {
    if (IsLevelShipped(level)) {
        return false;
    }
    errLog("Content: level %d cannot be played: its map \"%s\" or its tasks \"%s\" are "
           "missing; back to the global map\n",
           level, AppSeams().getLevelMapPath(level, GetTestSwitch(Game_No_Binary_Load) == 0),
           GetLevelTaskPath(level));
    cPlayerProfile *profile = CurrentProfile();
    // The search starts from a number held within 0..44 and walks down: with 15 and 14 missing and
    // 13 present, 13 becomes current. If it reaches 0, the profile keeps its level.
    int shipped = level < 1 ? 0 : level > kLastLevel ? kLastLevel : level;
    while (shipped >= 1 && !IsLevelShipped(shipped)) {
        --shipped;
    }
    if (shipped >= 1) {
        profile->SetLevel(shipped, false);
    }
    // Set before the map is created, so the new map can take it as it opens.
    g_mapNotice = kLevelMissingNotice;
    ShowGlobalMap();
    return true;
}

void DoLevelWon(int level) {
    // This zeroes the running level, so from here on the number has to come from the parameter.
    LeaveLevel(0);
    sndPlayMusic("menu", 1, 1);
    if (level == 43) {
        sndPlayMusic("OnGameWin", 1, 1);
    }
    cPlayerProfile *profile = CurrentProfile();
    // Closing comics follow levels 10, 21, 32 and 43, so the last level is opened only once the
    // comics of 43 are up. For these levels the map comes later, from OnComicsPageDone.
    if (ShowComicsAfterLevel(level)) {
        if (level == 43) {
            profile->OpenLastLevel();
        }
    } else if (GetTestSwitch(Game_No_Menu) != 0) {
        LoadLevelAtOnce();
    } else {
        ShowGlobalMap();
    }
    // Saved last, so that the opening of the last level is in the saved profile too.
    SaveProfile(profile, kProfileMode);
}

void DoLevelLost(int) {
    LeaveLevel(1);
    ShowGlobalMap();
}

void DoRestartLevel(int) {
    const sAppSeams &seams = AppSeams();
    // The view is told while the level still exists; LeaveLevel then takes it down.
    if (seams.getLevelView() != nullptr) {
        seams.levelViewOnLeaveLevel();
    }
    LeaveLevel(1);
    if (GetTestSwitch(Game_No_Menu) != 0) {
        LoadLevelAtOnce();
    } else {
        ShowLevelLoading();
    }
}

} // namespace

Map::cMap &GetGameMap() {
    // Created on first use, and again on the first use after FreeGameMap; references handed out
    // earlier die with that call.
    if (g_map == nullptr) {
        g_map = new Map::cMap();
    }
    return *g_map;
}

void FreeGameMap() {
    delete g_map;
    g_map = nullptr;
}

// The opening flag is written only when a row is found.
const sComicsRow *FindComicsRow(int page, bool *opening) {
    for (const sComicsRow &row : kOpeningRows) {
        if (page >= row.firstPage && page < row.firstPage + row.pages) {
            *opening = true;
            return &row;
        }
    }
    for (const sComicsRow &row : kClosingRows) {
        if (page >= row.firstPage && page < row.firstPage + row.pages) {
            *opening = false;
            return &row;
        }
    }
    return nullptr;
}

void OnPlay() {
    // Page 1 begins the row of level -1, whose last page, 8, leads to the loading screen.
    if (CurrentProfile()->GetLevel() == 1) {
        SwitchRootScreen(AppSeams().createComics(1), 0);
    } else {
        ShowGlobalMap();
    }
}

UIWnd *ShowGlobalMap() {
    UIWnd *map = AppSeams().createGlobalMap();
    UIWnd *panel = map != nullptr ? map->FindChild("GlobalMapInterface") : nullptr;
    if (panel != nullptr) {
        // The panel carries the map's buttons: it is shown.
        panel->SetHidden(false);
    }
    SwitchRootScreen(map, 0);
    return panel;
}

bool ShowComicsBeforeLevel(int level) {
    for (const sComicsRow &row : kOpeningRows) {
        if (row.level == level) {
            SwitchRootScreen(AppSeams().createComics(row.firstPage), 0);
            return true;
        }
    }
    return false;
}

bool ShowComicsAfterLevel(int level) {
    for (const sComicsRow &row : kClosingRows) {
        if (row.level == level) {
            SwitchRootScreen(AppSeams().createComics(row.firstPage), 0);
            return true;
        }
    }
    return false;
}

void OnComicsPageDone(int page, bool toMap, bool skip) {
    if (toMap) {
        ShowGlobalMap();
        return;
    }
    bool opening = false;
    const sComicsRow *row = FindComicsRow(page, &opening);
    if (row == nullptr) {
        ShowGlobalMap();
        return;
    }
    // The last page is firstPage + pages - 1: page 12 ends the row {10, 9, 4} and returns to the
    // map, while page 9 leads on to page 10. A skip acts like the last page.
    if (skip || page == row->firstPage + row->pages - 1) {
        if (opening) {
            ShowLevelLoading();
        } else {
            ShowGlobalMap();
        }
        return;
    }
    SwitchRootScreen(AppSeams().createComics(page + 1), 0);
}

int GetLoadingHintCount() {
    if (g_hintsMax < 0) {
        g_hintsMax = iniGetInt(kHintsFile, "Main", "hintsMax", 0);
        // A negative count becomes 0, since it would otherwise pass for "not read yet" and the
        // file would be read again on the next call.
        if (g_hintsMax < 0) {
            g_hintsMax = 0;
        }
    }
    return g_hintsMax;
}

int ChooseLoadingHint(int level, int hintsMax) {
    if (level >= 1 && level <= 4) {
        return kFixedHints[level - 1];
    }
    int hint = 0;
    // With 20 hints, level 10 draws from 5 to 20, leaving out the four fixed ones, and level 30
    // draws from 1 to 20. A level from 5 on gets here only with at least 5 hints, so the range is
    // not empty.
    if (level <= hintsMax) {
        hint = 5 + Random::get(hintsMax - 4);
    } else {
        hint = 1 + Random::get(hintsMax);
    }
    return hint > hintsMax ? hintsMax : hint;
}

bool IsLevelShipped(int level) {
    if (!IsPlayableLevelNumber(level)) {
        return false;
    }
    const bool binary = GetTestSwitch(Game_No_Binary_Load) == 0;
    const gHeapStr map(AppSeams().getLevelMapPath(level, binary));
    return fileExists(map.c_str()) != 0 && fileExists(GetLevelTaskPath(level)) != 0;
}

const char *TakeGlobalMapNotice() {
    const char *notice = g_mapNotice;
    g_mapNotice = nullptr;
    return notice;
}

void ShowLevelLoading() {
    cPlayerProfile *profile = CurrentProfile();
    const int level = profile->GetLevel();
    // A refused level leaves before a hint is drawn, so it uses up no random number.
    if (RefuseMissingLevel(level)) {
        return;
    }
    profile->SetLevel(level, true);
    const int hint = ChooseLoadingHint(level, GetLoadingHintCount());
    const sAppSeams &seams = AppSeams();
    Task::cLevelTaskContainer *tasks = seams.loadLevelRules(level);
    SwitchRootScreen(seams.createLevelLoading(tasks, hint, level), 0);
}

int PrepareLevelLoad() {
    const sAppSeams &seams = AppSeams();
    const int level = CurrentProfile()->GetLevel();
    g_load = sLevelLoad();
    g_load.level = level;
    SetMusicLevel(level);
    const gHeapStr testIni(seams.getLevelTestIniPath(level));
    if (fileExists(testIni.c_str()) != 0) {
        // The level's switches are loaded before Game_No_Binary_Load is read below, so its
        // "test.ini" can decide which map is loaded.
        LoadTestSwitches(testIni.c_str());
    }
    Map::cMap &map = GetGameMap();
    const gHeapStr binaryPath(seams.getLevelMapPath(level, true));
    // The binary map is opened in both modes; the switch only picks the path and mode that
    // BeginLoad gets.
    if (!map.OpenMapStream(binaryPath.c_str())) {
        errLog("Content: the map \"%s\" of level %d is missing or cannot be read\n",
               binaryPath.c_str(), level);
    }
    g_load.binary = GetTestSwitch(Game_No_Binary_Load) == 0;
    g_load.mapPath.FromText(g_load.binary ? binaryPath.c_str()
                                          : seams.getLevelMapPath(level, false));
    g_load.mapSteps = map.BeginLoad(g_load.mapPath.c_str(), g_load.binary);
    // With 5 map steps this is 13: stages 7 to 11 read the map and stage 12 starts the level.
    return g_load.mapSteps + kLevelStagesBesideMap;
}

// Relies on g_load as PrepareLevelLoad left it, since mapSteps decides where the map stages end. A
// stage past the start does nothing.
void LoadLevelStep(int stage) {
    const sAppSeams &seams = AppSeams();
    Map::cMap &map = GetGameMap();
    const int level = g_load.level;
    cPlayerProfile *profile = CurrentProfile();
    if (stage == 0) {
        map.CreateLevel();
    } else if (stage >= 1 && stage <= 6) {
        seams.setupLevel(level, stage - 1, profile);
    } else if (stage >= kFirstMapStage && stage < kFirstMapStage + g_load.mapSteps) {
        map.LoadStep(stage - kFirstMapStage, g_load.binary, g_load.mapPath.c_str());
    } else if (stage == kFirstMapStage + g_load.mapSteps) {
        seams.startLevel(level, profile->mode);
        seams.giveAchievementCounters(&profile->GetAchievementCounters());
        map.GetMapFile().Clear();
    }
}

void OnLevelLoaded() {
    PlayNextMusicTrack(true);
    SwitchToLevelView();
}

// Runs the stages in one call, without a loading screen, and ends as OnLevelLoaded does.
void LoadLevelAtOnce() {
    if (RefuseMissingLevel(CurrentProfile()->GetLevel())) {
        return;
    }
    AppSeams().loadLevelRules(CurrentProfile()->GetLevel());
    const int stages = PrepareLevelLoad();
    for (int s = 0; s < stages; ++s) {
        LoadLevelStep(s);
    }
    PlayNextMusicTrack(true);
    SwitchToLevelView();
}

void AdvanceLevel() {
    cPlayerProfile *profile = CurrentProfile();
    // LeaveLevel zeroes the running level; once that has happened, the profile's number is used.
    const int level = g_load.level != 0 ? g_load.level : profile->GetLevel();
    profile->SetLevelWon(level, true);
    // Winning 5 sets 6; winning 44 only records the win, as no level follows.
    if (!IsBonusLevel(level + 1)) {
        if (level < kLastLevel) {
            profile->SetLevel(level + 1, false);
        }
    } else if (level + 2 < kLastLevel) {
        // After 10 the bonus level 11 is passed over and 12 is set; if 11 is open, it is then set
        // in its place. After 43 the test 45 < 44 fails and the level stays; DoLevelWon opens the
        // last level.
        profile->SetLevel(level + 2, false);
        if (profile->IsBonusLevelOpen(level + 1)) {
            profile->SetLevel(level + 1, false);
        }
    }
}

void OnLevelWon(int level) {
    RunAppAction(DoLevelWon, level);
}

void OnLevelLost() {
    RunAppAction(DoLevelLost, 0);
}

void RestartLevel() {
    RunAppAction(DoRestartLevel, 0);
}

void LeaveLevel(int notWon) {
    const sAppSeams &seams = AppSeams();
    if (GetRootWindow() != nullptr) {
        // The view leaves the window tree before the level in the map is freed.
        RemoveFromRoot(seams.getLevelView());
    }
    // g_map is tested directly because GetGameMap would create a map just to empty it.
    if (g_map != nullptr) {
        g_map->FreeLevel();
    }
    seams.clearInterfaceTasks();
    seams.releaseLevel(notWon);
    // Only the level is zeroed here; the next PrepareLevelLoad resets the rest of g_load.
    g_load.level = 0;
    SetMusicLevel(0);
}

int GetRunningLevel() {
    return g_load.level;
}

// The map object and the music level are left alone here.
void ResetLevelFlow() {
    g_hintsMax = -1;
    g_mapNotice = nullptr;
    g_load = sLevelLoad();
}
