// The hook tables of the whole program after it has installed its parts:
// every hook of the application, level, view and overlay tables is filled,
// except those written below that wait for a family of map objects not yet
// in the game. A hook added to a table without being listed here does not
// compile (each table's size is checked against its list).

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/app/app_seams.h"
#include "game/app/game_parts.h"
#include "game/level/level_context.h"
#include "game/level/level_parts.h"
#include "game/level/level_view.h"
#include "game/players/achievements.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/story_windows.h"

namespace {

// One hook of a table: its name and whether the program filled it.
template <class T> struct sHook {
    const char *name;
    bool (*filled)(const T &table, const T &standIns);
};

// A hook is filled when it is not null and not the table's stand-in.
#define QV_HOOK(T, member)                                                                         \
    sHook<T> {                                                                                     \
#member, [](const T &t, const T &s) {                                                      \
            return t.member != nullptr && (s.member == nullptr || t.member != s.member);           \
        }       \
    }

// The hooks that wait for a map-object family not built yet, by the family
// that fills them. Shrink this list as the families land.
const std::set<std::string> kWaiting = {};

template <class T, size_t N>
void Collect(const char *table, const T &hooks, const T &standIns, const sHook<T> (&list)[N],
             std::vector<std::string> *empty) {
    static_assert(sizeof(T) == N * sizeof(void (*)()), "a hook of the table is not listed");
    for (const sHook<T> &hook : list) {
        const std::string name = std::string(table) + "." + hook.name;
        if (!hook.filled(hooks, standIns)) {
            empty->push_back(name);
        }
    }
}

TEST(ProgramSeams, EveryHookIsFilledOnceTheGameHasInstalledItsPartsButThoseWaitingForAFamily) {
    InstallMenuScreens();
    InstallStoryWindows();
    InstallOverlays();
    Interface::InstallLevelInterface();
    InstallGameParts();

    using L = Game::sLevelHooks;
    const sHook<L> level[] = {
        QV_HOOK(L, countIdleWorkers),      QV_HOOK(L, updateWorkers),
        QV_HOOK(L, releaseWaitingWorkers), QV_HOOK(L, allTotemsBurning),
        QV_HOOK(L, startDarknessFall),     QV_HOOK(L, updateLevelEffects),
        QV_HOOK(L, startFireworks),        QV_HOOK(L, tickCreatureSoundCooldown),
        QV_HOOK(L, playNextMusicTrack),    QV_HOOK(L, showFlyingMessage),
        QV_HOOK(L, buildBuilding),         QV_HOOK(L, level9TreasureRule),
        QV_HOOK(L, stopAllBuildings),      QV_HOOK(L, playJoyOnIdleBuildings),
        QV_HOOK(L, startPrincessFinish),   QV_HOOK(L, startGoodShamanTeleport),
        QV_HOOK(L, canBuildingBreak),      QV_HOOK(L, breakBuilding),
        QV_HOOK(L, setBuildingTargeted),   QV_HOOK(L, productionKind),
        QV_HOOK(L, bonusPlaceKind),        QV_HOOK(L, launchStrike),
        QV_HOOK(L, canUpgradeBuilding),    QV_HOOK(L, pointHintMarker),
        QV_HOOK(L, supplierKind),          QV_HOOK(L, fillUpgradeCost),
        QV_HOOK(L, subscribeDarkness),     QV_HOOK(L, subscribeAfterView),
        QV_HOOK(L, getInterface),          QV_HOOK(L, resetInterfaceForLevel),
    };
    using V = Game::sViewHooks;
    const sHook<V> view[] = {
        QV_HOOK(V, isModal),         QV_HOOK(V, isGameMenuOpen),   QV_HOOK(V, isStatisticsShown),
        QV_HOOK(V, toggleGameMenu),  QV_HOOK(V, setModal),         QV_HOOK(V, showQuest),
        QV_HOOK(V, showLevelUp),     QV_HOOK(V, showStatistics),   QV_HOOK(V, getBuildChoice),
        QV_HOOK(V, openBuildWindow), QV_HOOK(V, showMessageAgain), QV_HOOK(V, launchTaskEffect),
        QV_HOOK(V, setCursorKind),   QV_HOOK(V, getCursorPos),     QV_HOOK(V, moveCursorLight),
        QV_HOOK(V, mouseMoved),      QV_HOOK(V, advanceLevel),     QV_HOOK(V, onLevelWon),
        QV_HOOK(V, onLevelLost),     QV_HOOK(V, restartLevel),     QV_HOOK(V, drawLevelEffects),
        QV_HOOK(V, drawTaskEffect),  QV_HOOK(V, drawPathGrid),     QV_HOOK(V, drawPathCache),
        QV_HOOK(V, currentProfile),
    };
    using A = sAppSeams;
    const sHook<A> app[] = {
        QV_HOOK(A, createLogo),
        QV_HOOK(A, createAppLoading),
        QV_HOOK(A, createMainMenu),
        QV_HOOK(A, createLastScreen),
        QV_HOOK(A, createBook),
        QV_HOOK(A, createComics),
        QV_HOOK(A, createGlobalMap),
        QV_HOOK(A, createLevelLoading),
        QV_HOOK(A, createGameCursorAndInterface),
        QV_HOOK(A, releaseGameCursorAndInterface),
        QV_HOOK(A, hasGameCursor),
        QV_HOOK(A, updateGameCursor),
        QV_HOOK(A, drawGameCursor),
        QV_HOOK(A, setGameCursorPos),
        QV_HOOK(A, clearInterfaceTasks),
        QV_HOOK(A, setupGame),
        QV_HOOK(A, releaseGameData),
        QV_HOOK(A, loadLevelRules),
        QV_HOOK(A, setupLevel),
        QV_HOOK(A, startLevel),
        QV_HOOK(A, giveAchievementCounters),
        QV_HOOK(A, releaseLevel),
        QV_HOOK(A, getLevelView),
        QV_HOOK(A, levelViewOnLeaveLevel),
        QV_HOOK(A, getLevelMapPath),
        QV_HOOK(A, getLevelTestIniPath),
    };
    using P = Menu::sLoadingPanels;
    const sHook<P> panels[] = {
        QV_HOOK(P, createRunesPanel),
        QV_HOOK(P, createArtefact),
        QV_HOOK(P, createTaskWnd),
    };

    std::vector<std::string> empty;
    Collect("level", Game::LevelHooks(), Game::sLevelHooks(), level, &empty);
    Collect("view", Game::ViewHooks(), Game::sViewHooks(), view, &empty);
    Collect("app", AppSeams(), AppSeamStandIns(), app, &empty);
    Collect("loadingPanels", Menu::LoadingPanels(), Menu::sLoadingPanels(), panels, &empty);
    // The single calls of the medal popup and the panned level sounds.
    if (Game::GetShowMedalHandler() == nullptr) {
        empty.push_back("showMedal");
    }
    if (Map::GetPlayLevelSound() == nullptr) {
        empty.push_back("playLevelSound");
    }

    std::vector<std::string> unjoined;
    for (const std::string &name : empty) {
        if (kWaiting.count(name) == 0) {
            unjoined.push_back(name);
        }
    }
    EXPECT_EQ(unjoined, std::vector<std::string>()) << "hooks the program leaves empty";
    // A listed hook that has been filled leaves the list.
    for (const std::string &name : kWaiting) {
        EXPECT_NE(std::find(empty.begin(), empty.end(), name), empty.end())
            << name << " is filled: take it off the waiting list";
    }
}

} // namespace
