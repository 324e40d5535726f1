/*
 * Stands in for the application's screens and level model, so that tests can check which parts the
 * application asked for and in what order. Calls through the seams land in the small functions
 * below, which log to g_calls; the screen makers also return a recording window whose name
 * AppTest::Shown() reads back from the root. The fake level's view lives in g_view from set-up
 * stage 0 until release or reset. The fixture resets the game state before it installs the seams.
 */
#include "tests/game/app/app_fixtures.h"

#include <cstdio>
#include <filesystem>

#include "engine/data/error_log.h"
#include "engine/util/strings.h"
#include "game/core/game_log.h"
#include "game/core/random_streams.h"
#include "game/core/widgets/game_root.h"
#include "game/level/level_parts.h"
#include "game/level/level_seams.h"
#include "game/level/level_view.h"
#include "tests/game/app_state_reset.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_support.h"

namespace apptest {

std::vector<std::string> g_calls;

namespace {

UIWnd *g_view = nullptr;

// A format with a single %d leaves b unused.
std::string Str(const char *format, int a, int b = 0) {
    char text[96];
    strFormat(text, sizeof(text), format, a, b);
    return text;
}

UIWnd *Screen(const std::string &name) {
    g_calls.push_back("show " + name);
    return new cRecordingScreen(name.c_str());
}

UIWnd *Logo() {
    return Screen("logo");
}
UIWnd *AppLoading() {
    return Screen("app loading");
}
UIWnd *MainMenu() {
    return Screen("main menu");
}
UIWnd *LastScreen(int kind) {
    return Screen(Str("last %d", kind));
}
UIWnd *Book(int mode) {
    return Screen(Str("book %d", mode));
}
UIWnd *Comics(int page) {
    return Screen(Str("comics %d", page));
}
UIWnd *GlobalMap() {
    UIWnd *map = Screen("global map");
    UIWnd *panel = new UIWnd();
    strCopyN(panel->name, "GlobalMapInterface", int(sizeof(panel->name)));
    panel->SetHidden(true);
    map->AddChild(panel);
    return map;
}
// The seam passes the hint before the level but the log puts the level first: hint 4 and level 5
// give "level loading 5 hint 4".
UIWnd *LevelLoading(Task::cLevelTaskContainer *, int hint, int level) {
    return Screen(Str("level loading %d hint %d", level, hint));
}
void SetupGame(int stage) {
    g_calls.push_back(Str("setupGame %d", stage));
}
void CreateCursor() {
    g_calls.push_back("cursor and interface");
}
Task::cLevelTaskContainer *LoadRules(int level) {
    g_calls.push_back(Str("rules %d", level));
    return nullptr;
}
// A repeated stage 0 keeps the view already made, even for another level number.
void SetupLevel(int level, int stage, cPlayerProfile *) {
    g_calls.push_back(Str("setupLevel %d stage %d", level, stage));
    if (stage == 0 && g_view == nullptr) {
        g_view = new cRecordingScreen(Str("view %d", level).c_str());
    }
}
void StartLevel(int level, int mode) {
    g_calls.push_back(Str("start %d mode %d", level, mode));
}
void ReleaseLevel(int notWon) {
    g_calls.push_back(Str("release %d", notWon));
    // Cleared before the deletion, so LevelView() gives null while the window is going away.
    UIWnd *view = g_view;
    g_view = nullptr;
    uiDeleteWnd(view);
}
UIWnd *LevelView() {
    return g_view;
}
void ViewLeave() {
    g_calls.push_back("view leave");
}

} // namespace

cRecordingScreen::cRecordingScreen(const char *screenName) {
    strCopyN(name, screenName, int(sizeof(name)));
}

// The count goes up before the hook runs, so the hook sees 1 on the first step. The hook must not
// delete the screen, as the base update still follows.
int cRecordingScreen::Update(int ms) {
    ++updates;
    if (onUpdate != nullptr) {
        onUpdate(this);
    }
    return UIWnd::Update(ms);
}

// Input is recorded and reported as handled without reaching UIWnd. Key 13 with lParam 0 gives
// "down 13 0".
int cRecordingScreen::OnKeyDown(int key, int lParam) {
    input.push_back(Str("down %d", key) + Str(" %d", lParam));
    return 1;
}

int cRecordingScreen::OnKeyUp(int key, int lParam) {
    input.push_back(Str("up %d", key) + Str(" %d", lParam));
    return 1;
}

int cRecordingScreen::OnMouseMove(int buttons, int position) {
    input.push_back(Str("move %d %d", uiPointX(position), uiPointY(position)));
    (void)buttons;
    return 1;
}

sAppSeams RecordingSeams() {
    sAppSeams s;
    s.createLogo = Logo;
    s.createAppLoading = AppLoading;
    s.createMainMenu = MainMenu;
    s.createLastScreen = LastScreen;
    s.createBook = Book;
    s.createComics = Comics;
    s.createGlobalMap = GlobalMap;
    s.createLevelLoading = LevelLoading;
    s.createGameCursorAndInterface = CreateCursor;
    s.setupGame = SetupGame;
    s.loadLevelRules = LoadRules;
    s.setupLevel = SetupLevel;
    s.startLevel = StartLevel;
    s.releaseLevel = ReleaseLevel;
    s.getLevelView = LevelView;
    s.levelViewOnLeaveLevel = ViewLeave;
    return s;
}

UIWnd *FakeLevelView() {
    return g_view;
}

void ResetGameState() {
    CancelPendingScreenSwitch();
    // The level's view first: it may be the root's child.
    if (g_view != nullptr) {
        uiDeleteWnd(g_view);
        g_view = nullptr;
    }
    gametest::ResetAppFlowState();
    // The parts the program joins at start go back to the level's own.
    Game::SetLevelHooks(Game::DefaultLevelHooks());
    Game::SetViewHooks(Game::sViewHooks());
    Map::SetEffectCalls(Map::sEffectCalls());
    Random::ClearFixedSeed();
    // One seed for every test keeps random draws independent of the tests run before.
    Random::Init(1);
    CloseLog();
}

void AppTest::SetUp() {
    ResetGameState();
    g_calls.clear();
    SetAppSeams(RecordingSeams());
    qvtest::ClearErrorLog();
    std::error_code ec;
    // Deletes "data" under the current folder, so these tests need a working folder that holds no
    // real game data.
    std::filesystem::remove_all("data", ec);
    for (const char *folder : {"data/snd", "data/menu", "data/fonts", "data/maps"}) {
        std::filesystem::create_directories(folder, ec);
    }
}

void AppTest::TearDown() {
    ResetGameState();
    g_calls.clear();
}

UIWnd *AppTest::MakeRoot() {
    if (UIWnd *old = GetRootWindow()) {
        // Detached first, so GetRootWindow() does not return a window being deleted.
        SetRootWindow(nullptr);
        uiDeleteWnd(old);
    }
    SetRootWindow(new UIWnd());
    return GetRootWindow();
}

std::string AppTest::Shown() const {
    UIWnd *root = GetRootWindow();
    if (root == nullptr || root->GetChildCount() == 0) {
        return "";
    }
    return root->GetChildCount() == 1 ? root->GetChild(0)->name : "?";
}

std::string AppTest::ErrorLog() const {
    return qvtest::ErrorLogText();
}

void AppTest::WriteAnimationTable(int records, int declared) {
    std::string bytes;
    // Lowest byte first; the unsigned cast lets negative counts through: -30 becomes E2 FF FF FF.
    auto int32 = [&bytes](int v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(char((uint32_t(v) >> (8 * i)) & 0xFF));
        }
    };
    // A length byte, the characters and a closing zero; an empty text is the single byte 0.
    // "anim0" takes 7 bytes, which makes its whole record 29.
    auto text = [&bytes](const std::string &s) {
        bytes.push_back(char(s.size()));
        if (!s.empty()) {
            bytes += s;
            bytes.push_back('\0');
        }
    };
    // Any count but kTrueCount is written as given, so a test can declare 1000 or -30 over 20
    // records.
    int32(declared == kTrueCount ? records : declared);
    for (int i = 0; i < records; ++i) {
        text("anim" + std::to_string(i));
        text("always");
        text("");
        text("");
        int32(100);
        bytes.push_back(char(1)); // frames
        bytes.append(7, char(0)); // flags
    }
    // A failed write ends only this function; the calling test runs on, marked as failed.
    ASSERT_TRUE(qvtest::WriteFile("data/animations.bin", bytes));
}

} // namespace apptest
