// Fuzz target of every screen's layout reader: the game is set up as its
// program sets it up (tests/fuzz/game_setup.h) on the headless drawing
// device; the first byte chooses a screen, the rest replaces the one file of
// that screen (its layout, or a file its reader takes besides: the default
// and the saved high scores, the loading hints, a quest's text), the other
// files being the shipped ones. The screen is created as the game creates
// it, given keys, characters, mouse moves and clicks, steps and a draw, and
// deleted. Nothing may crash, read outside the data or leak.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "engine/gfx/graphics.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/platform.h"
#include "engine/platform/sys_codes.h"
#include "engine/ui/ui_wnd.h"
#include "game/level/level_tasks.h"
#include "game/players/player_list.h"
#include "game/ui/interface/build_menu.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/interface/messages.h"
#include "game/ui/interface/resource_panel.h"
#include "game/ui/interface/task_panel.h"
#include "game/ui/interface/time_panel.h"
#include "game/ui/menus/dialogs.h"
#include "game/ui/menus/global_map.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/menus/logos.h"
#include "game/ui/menus/main_menu.h"
#include "game/ui/menus/menu_popups.h"
#include "game/ui/overlays/diamonds_page.h"
#include "game/ui/overlays/game_menu.h"
#include "game/ui/overlays/hint_window.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/overlays/statistics_window.h"
#include "game/ui/story/achievement_pads.h"
#include "game/ui/story/artefact_panels.h"
#include "game/ui/story/book.h"
#include "game/ui/story/comics.h"
#include "game/ui/story/quest_windows.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/game_setup.h"

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

// The level's tasks for the loading screens, from the shipped level 3.
Task::cLevelTaskContainer *Tasks() {
    static Task::cLevelTaskContainer *tasks = [] {
        auto *t = new Task::cLevelTaskContainer();
        t->LoadTasks("data/maps/3/task.ini");
        return t;
    }();
    return tasks;
}

cPlayerProfile *Profile() {
    return cPlayerList::Instance().GetCurrentProfile();
}

template <class T> UIWnd *Loaded(const char *file, const char *section = "Main") {
    T *window = new T();
    window->Load(file, section);
    return window;
}

UIWnd *Quest(int kind) {
    int frameSet = 0;
    return Interface::CreateQuestContent(kind, &frameSet);
}

struct sScreen {
    const char *file; // null: the saved high scores of the profile folder
    UIWnd *(*create)();
};

const sScreen kScreens[] = {
    {"data/menu/UIMainMenu.ini", [] { return Menu::CreateMainMenu(); }},
    {"data/menu/options.ini", [] { return Menu::CreateOptions(Profile()); }},
    {"data/menu/players.ini", [] { return Menu::CreatePlayersMenu(&cPlayerList::Instance()); }},
    {"data/menu/playerName.ini",
     [] { return Menu::CreatePlayerName(&cPlayerList::Instance(), 1); }},
    {"data/menu/UIGameModeMenu.ini", [] { return Menu::CreateGameModeMenu(Profile()); }},
    {"data/menu/menu_scores.ini", [] { return Menu::CreateScores(u"Fuzz", 1234, 0); }},
    {"data/menu/default_scores.ini", [] { return Menu::CreateScores(u"Fuzz", 99999, 1); }},
    {nullptr, [] { return Menu::CreateScores(u"Fuzz", 50, 2); }},
    {"data/menu/UIPromoMenu.ini", [] { return Menu::CreatePromoMenu(); }},
    {"data/menu/UIPromoMenu_content.ini", [] { return Menu::CreatePromoMenu(); }},
    {kLogoIni, [] { return CreateLogo(); }},
    {"data/menu/last.ini", [] { return Menu::CreateLastScreen(0); }},
    {"data/menu/applicationLoading.ini", [] { return Menu::CreateAppLoading(); }},
    {"data/menu/levelLoading.ini", [] { return Menu::CreateLevelLoading(Tasks(), 1, 3); }},
    {"data/menu/LoadingHints/hints.ini", [] { return Menu::CreateLoadingHint(1); }},
    {"data/menu/LoadingHints/hint1.ini", [] { return Menu::CreateLoadingHint(1); }},
    {"data/menu/loadingTasks.ini", [] { return Menu::CreateLoadingTasks(Tasks()); }},
    {Menu::kGlobalMapIni, [] { return Menu::CreateGlobalMap(); }},
    {Menu::kGlobalTotemInfoIni, [] { return static_cast<UIWnd *>(Menu::CreateTotemInfo()); }},
    {Menu::kDialogIni, [] { return static_cast<UIWnd *>(Menu::CreateDialog("Exit")); }},
    {Menu::kDialogIni, [] { return static_cast<UIWnd *>(Menu::CreateWarning("CantDelete")); }},
    {Menu::kBookIni, [] { return Menu::CreateBook(0); }},
    {Menu::kComicsIni, [] { return Menu::CreateComics(0); }},
    {"data/quest/hook.ini", [] { return Quest(0); }},
    {"data/quest/ship.ini", [] { return Quest(2); }},
    {"data/quest/shaman_level8.ini", [] { return Quest(3); }},
    {"data/quest/level_2_start.ini", [] { return Quest(16); }},
    {Interface::kQuestWndIni,
     [] { return Loaded<Interface::UIQuestWnd>(Interface::kQuestWndIni); }},
    {"data/interface/achievementsInterface.ini",
     [] { return static_cast<UIWnd *>(Interface::CreateAchievementInterface()); }},
    {Menu::kGameMenuIni, [] { return static_cast<UIWnd *>(Menu::CreateGameMenu()); }},
    {Interface::kStatisticsIni,
     [] { return static_cast<UIWnd *>(Interface::CreateStatisticsWindow()); }},
    {Icon::kHintIni, [] { return static_cast<UIWnd *>(CreateHintInfo()); }},
    {Interface::kDiamondsIni,
     [] { return Loaded<Interface::UIDiamondsStatistics>(Interface::kDiamondsIni); }},
    // The level's interface whole, then each of its panels as it loads them.
    {"data/interface/main.ini",
     [] { return Loaded<Interface::UIInterface>("data/interface/main.ini"); }},
    {"data/interface/buildBuilding.ini",
     [] { return Loaded<Interface::UIBuildBuildingWnd>("data/interface/buildBuilding.ini"); }},
    {"data/interface/resource.ini",
     [] {
         return Loaded<Interface::UIResourceInterface>("data/interface/resource.ini",
                                                       "ResourceInterface");
     }},
    {"data/interface/gameTime.ini",
     [] {
         return Loaded<Interface::UIGameTimeInterface>("data/interface/gameTime.ini",
                                                       "TimeInterface");
     }},
    {"data/interface/taskInterface.ini",
     [] { return Loaded<Interface::UITaskInterface>("data/interface/taskInterface.ini"); }},
    {"data/interface/artefact.ini",
     [] { return Loaded<Interface::UIArtefactInterface>("data/interface/artefact.ini"); }},
    {"data/interface/UIRunesInterface.ini",
     [] { return Loaded<Interface::UIRunesInterface>("data/interface/UIRunesInterface.ini"); }},
    {"data/interface/message.ini",
     [] { return Loaded<Interface::UIGameMessage>("data/interface/message.ini"); }},
};
constexpr int kScreenCount = static_cast<int>(sizeof(kScreens) / sizeof(kScreens[0]));

// The bytes a file has in the shipped data (empty when it has none).
const std::string &Shipped(const char *file) {
    static std::map<std::string, std::string> files;
    auto found = files.find(file);
    if (found == files.end()) {
        std::ifstream in(file, std::ios::binary);
        found = files.emplace(file, std::string(std::istreambuf_iterator<char>(in), {})).first;
    }
    return found->second;
}

void SetUpOnce() {
    static bool done = false;
    if (done)
        return;
    done = true;
    logSetLevel(-1);
    if (!OpenHeadlessScreen(kScreenW, kScreenH))
        std::abort();
    InstallShippedGame();
    cPlayerList::Instance().AddPlayer(u"Fuzz");
    cPlayerList::Instance().SelectPlayer(0);
}

void Drive(UIWnd *window, int at) {
    UIWndGuard guard(window);
    for (int key : {VK_LBUTTON, VK_RETURN, VK_ESCAPE, VK_LEFT, VK_RIGHT, VK_BACK}) {
        window->OnMouseMove(0, at);
        window->OnKeyDown(key, at);
        window->OnKeyUp(key, at);
    }
    window->OnChar('a', 0);
    for (int step = 0; step < 6; ++step)
        window->Update(step == 5 ? 5000 : 25);
    window->Draw();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > 1 << 15)
        return 0;
    SetUpOnce();
    const sScreen &screen = kScreens[data[0] % kScreenCount];
    const char *file = screen.file != nullptr ? screen.file : settingsGetScoresIniPath();
    const std::string &shipped = Shipped(file);
    iniLoadFromMemory(file, data + 1, static_cast<int>(size - 1));
    const int at = uiPackPoint(size > 1 ? data[1] * 4 : 0, size > 2 ? data[2] * 3 : 0);
    if (UIWnd *window = screen.create()) {
        Drive(window, at);
        uiDeleteWnd(window);
    }
    // The next input reads the shipped file again; the other files stay
    // parsed in the cache, as in the game.
    iniLoadFromMemory(file, shipped.data(), static_cast<int>(shipped.size()));
    return 0;
}
