/*
 * Keeps one table of function pointers through which the application calls the menu screens, the
 * game cursor and the level model, and supplies the default behind each entry. The table is built
 * from the defaults on first use; SetAppSeams then overwrites it entry by entry, with the default
 * wherever the given entry is null, so callers can call any entry without testing it. The default
 * screens are empty windows named after their layouts. The logo and loading ones also drive the
 * start-up from their Update calls, so the flow reaches the main menu without real screens.
 */
#include "game/app/app_seams.h"

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/ui/ui_wnd.h"
#include "engine/util/strings.h"
#include "game/app/app_flow.h"
#include "game/app/level_flow.h"
#include "game/level/level_setup.h"

namespace {

// A screen of the menus that is not built yet: an empty full-screen window
// named after its layout file, which must exist all the same.
UIWnd *MakeEmptyScreen(UIWnd *screen, const char *layout) {
    // The copy is bounded by the size of the name field, so a long layout path cannot run past it.
    strCopyN(screen->name, layout, int(sizeof(screen->name)));
    screen->xs = 1024;
    screen->ys = 768;
    // A missing layout is only logged. The window is returned all the same, so the flow goes on
    // and the caller gets a usable screen.
    if (fileExists(layout) == 0) {
        errLog("Content: the screen layout \"%s\" is missing\n", layout);
    }
    return screen;
}

// The logo screen without logos: the application loading follows at once.
class cNoLogos : public UIWnd {
public:
    int Update(int ms) override {
        // ShowAppLoading must be asked for once, yet this window may be updated again before it is
        // replaced. The flag is set before the call, so a repeated update cannot start the loading
        // twice.
        if (!m_done) {
            m_done = true;
            ShowAppLoading();
        }
        return UIWnd::Update(ms);
    }

private:
    bool m_done = false;
};

// A loading screen without its pictures: one stage per update step, then the
// hand-over at the next step.
class cStagedLoading : public UIWnd {
public:
    // The total is fixed when the screen is built, so whatever determines the number of stages
    // must be known by then.
    cStagedLoading(int total, void (*stage)(int), void (*done)())
        : m_total(total), m_stage(stage), m_done(done) {}
    int Update(int ms) override {
        // With a total of 3, the first three updates run stages 0, 1 and 2, the fourth calls
        // m_done and later ones do neither. A total of 0 hands over at the first update.
        if (m_next < m_total) {
            // The index moves on before the stage runs, so a stage that leads to another update of
            // this window does not run twice.
            m_stage(m_next++);
        } else if (!m_finished) {
            m_finished = true;
            m_done();
        }
        return UIWnd::Update(ms);
    }

private:
    int m_total;
    int m_next = 0;
    bool m_finished = false;
    void (*m_stage)(int);
    void (*m_done)();
};

UIWnd *DefaultLogo() {
    return MakeEmptyScreen(new cNoLogos(), "data/logo/logo.ini");
}
UIWnd *DefaultAppLoading() {
    // The stage count depends on the animation table's head, which has to be read before this
    // screen is created. A table of 250 definitions gives 25 + 11 = 36 stages, and the 37th update
    // calls OnAppLoaded.
    return MakeEmptyScreen(new cStagedLoading(GetAppInitStageCount(), OnAppInit, OnAppLoaded),
                           "data/menu/applicationLoading.ini");
}
UIWnd *DefaultMainMenu() {
    return MakeEmptyScreen(new UIWnd(), "data/menu/UIMainMenu.ini");
}
UIWnd *DefaultLastScreen(int kind) {
    // Any kind other than 1 gets the layout of kind 0.
    return MakeEmptyScreen(new UIWnd(), kind == 1 ? "data/menu/last2.ini" : "data/menu/last.ini");
}
UIWnd *DefaultBook(int) {
    return MakeEmptyScreen(new UIWnd(), "data/menu/UIBook.ini");
}
UIWnd *DefaultComics(int) {
    return MakeEmptyScreen(new UIWnd(), "data/menu/comics.ini");
}
UIWnd *DefaultGlobalMap() {
    return MakeEmptyScreen(new UIWnd(), "data/menu/globalMap.ini");
}
UIWnd *DefaultLevelLoading(Task::cLevelTaskContainer *, int, int) {
    // PrepareLevelLoad runs here, while the screen is being created, and its result is the number
    // of LoadLevelStep calls. The three arguments are not used by this default.
    return MakeEmptyScreen(new cStagedLoading(PrepareLevelLoad(), LoadLevelStep, OnLevelLoaded),
                           "data/menu/levelLoading.ini");
}

void Nothing() {}
bool No() {
    return false;
}
void NothingPoint(int, int) {}

// Fills every entry. A new entry in sAppSeams needs a line here and a Take line in SetAppSeams, or
// it stays null in the live table.
sAppSeams Defaults() {
    sAppSeams s;
    s.createLogo = DefaultLogo;
    s.createAppLoading = DefaultAppLoading;
    s.createMainMenu = DefaultMainMenu;
    s.createLastScreen = DefaultLastScreen;
    s.createBook = DefaultBook;
    s.createComics = DefaultComics;
    s.createGlobalMap = DefaultGlobalMap;
    s.createLevelLoading = DefaultLevelLoading;
    s.createGameCursorAndInterface = Nothing;
    s.releaseGameCursorAndInterface = Nothing;
    s.hasGameCursor = No;
    s.updateGameCursor = Nothing;
    s.drawGameCursor = Nothing;
    s.setGameCursorPos = NothingPoint;
    s.clearInterfaceTasks = Nothing;
    s.setupGame = SetupGame;
    s.releaseGameData = ReleaseGameData;
    s.loadLevelRules = LoadLevelRules;
    s.setupLevel = SetupLevel;
    s.startLevel = StartLevel;
    s.giveAchievementCounters = GiveAchievementCounters;
    s.releaseLevel = ReleaseLevel;
    s.getLevelView = GetLevelViewWindow;
    s.levelViewOnLeaveLevel = LevelViewOnLeaveLevel;
    s.getLevelMapPath = GetLevelMapPath;
    s.getLevelTestIniPath = GetLevelTestIniPath;
    return s;
}

// A local static is built at the first call, so the table is complete even when nothing has been
// installed yet.
sAppSeams &Current() {
    static sAppSeams seams = Defaults();
    return seams;
}

template <typename F> void Take(F &target, F given, F fallback) {
    target = given != nullptr ? given : fallback;
}

} // namespace

// Each call starts again from the defaults and does not add to the previous table. Installing only
// createLogo and then only createBook leaves the default logo in place, so an owner who wants to
// keep other entries must pass them too.
void SetAppSeams(const sAppSeams &seams) {
    const sAppSeams d = Defaults();
    sAppSeams &c = Current();
    Take(c.createLogo, seams.createLogo, d.createLogo);
    Take(c.createAppLoading, seams.createAppLoading, d.createAppLoading);
    Take(c.createMainMenu, seams.createMainMenu, d.createMainMenu);
    Take(c.createLastScreen, seams.createLastScreen, d.createLastScreen);
    Take(c.createBook, seams.createBook, d.createBook);
    Take(c.createComics, seams.createComics, d.createComics);
    Take(c.createGlobalMap, seams.createGlobalMap, d.createGlobalMap);
    Take(c.createLevelLoading, seams.createLevelLoading, d.createLevelLoading);
    Take(c.createGameCursorAndInterface, seams.createGameCursorAndInterface,
         d.createGameCursorAndInterface);
    Take(c.releaseGameCursorAndInterface, seams.releaseGameCursorAndInterface,
         d.releaseGameCursorAndInterface);
    Take(c.hasGameCursor, seams.hasGameCursor, d.hasGameCursor);
    Take(c.updateGameCursor, seams.updateGameCursor, d.updateGameCursor);
    Take(c.drawGameCursor, seams.drawGameCursor, d.drawGameCursor);
    Take(c.setGameCursorPos, seams.setGameCursorPos, d.setGameCursorPos);
    Take(c.clearInterfaceTasks, seams.clearInterfaceTasks, d.clearInterfaceTasks);
    Take(c.setupGame, seams.setupGame, d.setupGame);
    Take(c.releaseGameData, seams.releaseGameData, d.releaseGameData);
    Take(c.loadLevelRules, seams.loadLevelRules, d.loadLevelRules);
    Take(c.setupLevel, seams.setupLevel, d.setupLevel);
    Take(c.startLevel, seams.startLevel, d.startLevel);
    Take(c.giveAchievementCounters, seams.giveAchievementCounters, d.giveAchievementCounters);
    Take(c.releaseLevel, seams.releaseLevel, d.releaseLevel);
    Take(c.getLevelView, seams.getLevelView, d.getLevelView);
    Take(c.levelViewOnLeaveLevel, seams.levelViewOnLeaveLevel, d.levelViewOnLeaveLevel);
    Take(c.getLevelMapPath, seams.getLevelMapPath, d.getLevelMapPath);
    Take(c.getLevelTestIniPath, seams.getLevelTestIniPath, d.getLevelTestIniPath);
}

// Refers to the live table, so a reference kept by a caller shows the entries of a later
// SetAppSeams call.
const sAppSeams &AppSeams() {
    return Current();
}

// Returns a changed copy and leaves the live table alone. Passing the result to SetAppSeams
// restores all defaults, since the null entries fall back to the level model.
sAppSeams AppSeamStandIns() {
    sAppSeams s = Defaults();
    s.setupGame = nullptr;
    s.releaseGameData = nullptr;
    s.loadLevelRules = nullptr;
    s.setupLevel = nullptr;
    s.startLevel = nullptr;
    s.giveAchievementCounters = nullptr;
    s.releaseLevel = nullptr;
    s.getLevelView = nullptr;
    s.levelViewOnLeaveLevel = nullptr;
    s.getLevelMapPath = nullptr;
    s.getLevelTestIniPath = nullptr;
    return s;
}
