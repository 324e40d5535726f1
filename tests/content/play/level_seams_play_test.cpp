// Small test levels played through the whole program, headless, from a copy
// of the built game folder: each shows a seam between the level and a part
// built in another folder acting in the running level. The program's own
// hooks are watched, not replaced: each watcher hands the call on and notes
// what the level shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/ini_file.h"
#include "game/app/app_seams.h"
#include "game/app/game_hooks.h"
#include "game/app/game_parts.h"
#include "game/app/level_flow.h"
#include "game/core/event_hub.h"
#include "game/level/darkness.h"
#include "game/level/fog.h"
#include "game/level/level_context.h"
#include "game/level/level_model.h"
#include "game/level/level_parts.h"
#include "game/level/level_view.h"
#include "game/level/map_compiler.h"
#include "game/level/map_loader.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/task_panel_items.h"
#include "game/objects/buildings/building.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/effect_manager.h"
#include "game/players/achievements.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/interface/task_panel.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/overlays/map_icons.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/achievement_pads.h"
#include "game/ui/story/artefact_panels.h"
#include "game/ui/story/story_windows.h"
#include "tests/content/play/play_fixture.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kLevel = 101;
constexpr const char *kLevelFolder = "dataTest/maps/101";

void Write(const std::string &path, const std::string &text) {
    playtest::WriteData(path, text);
}

// The game folder with the test level: its map compiled from a source, its
// tasks, its balance; the program's parts joined as the game's main does.
class LevelSeamsPlay : public playtest::GamePlayTest {
protected:
    void SetUp() override {
        GamePlayTest::SetUp();
        OpenTestLevel(kLevel);
    }

    static void WriteLevel(const std::string &map, const std::string &balance,
                           const std::string &tasks) {
        GamePlayTest::WriteLevel(kLevelFolder, map, balance, tasks);
    }

    // The watchers go in once the program has installed its own parts: at
    // the application loading's last stage, before the level loads.
    static void WatchAfterInstall(void (*install)()) {
        g_install = install;
        sAppSeams seams = AppSeams();
        g_createInterface = seams.createGameCursorAndInterface;
        seams.createGameCursorAndInterface = [] {
            g_createInterface();
            g_install();
        };
        SetAppSeams(seams);
    }
    static inline void (*g_install)() = nullptr;
    static inline void (*g_createInterface)() = nullptr;
};

// A barn with its door off its access point, a tree to gather from.
constexpr const char *kBarnAndTree =
    "[Barn1]\ntype=building\nsubType=barn\nx=220\ny=290\nboundY=-10\nboundXS=90\nboundYS=80\n"
    "supportsAmount=1\nsupportX=0\nsupportY=85\nworkerX=30\nworkerY=60\n"
    "[Wood1]\ntype=bonus\nsubType=resource\nx=520\ny=330\nboundY=-20\nboundXS=40\n"
    "boundYS=60\nsupportsAmount=1\nsupportX=0\nsupportY=70\nresource=Wood\nresourceValue=3\n"
    "Person_Get_Resource_Time=2000\n";

constexpr const char *kWoodTask =
    "[CollectWood]\ntype=collectResource\norder=1\nresource=Wood\nresourceValue=3\n";

std::string Balance(int bonusTime3, int workers, const std::string &main = "") {
    return "[Main]\ntBonusTime3=" + std::to_string(bonusTime3) +
           "\niWorkersSkin=0\nbIsFog=0\nbIsDark=0\n" + main +
           "[Resources]\nWorker=" + std::to_string(workers) +
           "\n[ResourceHarvest]\nWood=1\nStone=1\n";
}

// The game cursor's step, which runs after every step of the root window:
// the watchers of a test run in it, then hand on to the program's own.
void (*g_updateCursor)() = nullptr;

void WatchEveryStep(void (*watch)()) {
    sAppSeams seams = AppSeams();
    g_updateCursor = seams.updateGameCursor;
    seams.updateGameCursor = watch;
    SetAppSeams(seams);
}

// ---------------------------------------------------------------------------
// The darkness
// ---------------------------------------------------------------------------

// What the darkness of the running level showed at one step.
struct sDarkLook {
    int step = 0;
    bool hidden = true;
    int current = 0;
    int totem = 0;  // the drawn darkness at the totem's light
    int far = 0;    // far from every light
    int first = 0;  // at the cursor's first place
    int second = 0; // at its second place
};

constexpr sPoint kTotem{300, 200};
constexpr sPoint kFar{900, 700};
constexpr sPoint kFirst{700, 500};
constexpr sPoint kSecond{400, 600};

void (*g_startFall)(int) = nullptr;
std::vector<int> g_fallDurations;
std::vector<int> g_pendingAtFall;
std::vector<sDarkLook> g_looks;
int g_step = 0;
bool g_totemLit = false;

Map::cDark *Darkness() {
    return dynamic_cast<Map::cDark *>(GetGameMap().GetDarkness());
}

int AlphaAt(const Map::cDark &dark, sPoint p) {
    return dark.AlphaAt(p.y / 10, 2 * (p.x / 10));
}

void WatchStartFall(int durationMs) {
    Map::cDark *dark = Darkness();
    g_pendingAtFall.push_back(dark != nullptr ? dark->PendingCount() : -1);
    g_fallDurations.push_back(durationMs);
    g_startFall(durationMs);
}

// Every step: a totem lights the night once the level runs (event 28, as a
// repaired totem posts it), and the darkness's look is kept.
void WatchDarkness() {
    g_updateCursor();
    ++g_step;
    Map::cDark *dark = Darkness();
    if (dark == nullptr || !dark->HasMesh() || Game::GetGameModel() == nullptr) {
        return;
    }
    if (!g_totemLit) {
        g_totemLit = true;
        sEventData light(28);
        light.x = kTotem.x;
        light.y = kTotem.y;
        light.value0 = 100;
        PostEvent(light);
    }
    g_looks.push_back({g_step, dark->IsHidden(), dark->current, AlphaAt(*dark, kTotem),
                       AlphaAt(*dark, kFar), AlphaAt(*dark, kFirst), AlphaAt(*dark, kSecond)});
}

TEST_F(LevelSeamsPlay, DarknessFallsInTheLastTenthTakesTheTotemsLightAndFollowsTheCursor) {
    // Normal mode: a level time of 7800 ms and a bonus time of 2600 ms; the
    // warning comes with 260 ms of it left and the night falls over 260 ms.
    WriteLevel(kBarnAndTree, Balance(6000, 1), kWoodTask);
    WatchAfterInstall([] {
        Game::sLevelHooks level = Game::LevelHooks();
        g_startFall = level.startDarknessFall;
        level.startDarknessFall = WatchStartFall;
        Game::SetLevelHooks(level);
        WatchEveryStep(WatchDarkness);
    });

    // The clock starts at frame 20 and the night falls from frame 427 to
    // 438; the mouse stands on the first place, then moves to the second
    // while the night is falling.
    std::string script = "20f key SPACE\n";
    for (int frame = 400; frame < 442; ++frame) {
        const sPoint at = frame < 432 ? kFirst : kSecond;
        script += std::to_string(frame) + "f move " + std::to_string(at.x) + " " +
                  std::to_string(at.y) + "\n";
    }
    const std::vector<std::string> log = Play(460, script);

    ASSERT_NE(g_startFall, nullptr);
    ASSERT_EQ(g_fallDurations, std::vector<int>{260});
    EXPECT_EQ(g_pendingAtFall, std::vector<int>{1}) << "the totem's light waits for the fall";
    ASSERT_FALSE(g_looks.empty());
    const auto fall =
        std::find_if(g_looks.begin(), g_looks.end(), [](const sDarkLook &l) { return !l.hidden; });
    ASSERT_NE(fall, g_looks.end()) << "the night never fell";
    // Before the warning the darkness waits, hidden and clear.
    for (auto l = g_looks.begin(); l != fall; ++l) {
        EXPECT_EQ(l->far, 0) << "step " << l->step;
    }
    // During the fall it rises step by step to 120, never back.
    int last = -1;
    for (auto l = fall; l != g_looks.end(); ++l) {
        EXPECT_GE(l->far, last) << "step " << l->step;
        last = l->far;
    }
    const sDarkLook &end = g_looks.back();
    EXPECT_EQ(end.far, 120);
    EXPECT_EQ(end.current, 120);
    EXPECT_GT(std::count_if(fall, g_looks.end(),
                            [](const sDarkLook &l) { return l.far > 0 && l.far < 120; }),
              0)
        << "the night came at once, not over its duration";
    // The totem's light is cut in for good; the cursor's light moved on and
    // the darkness closed again behind it.
    EXPECT_EQ(end.totem, 0);
    EXPECT_EQ(end.second, 0);
    EXPECT_EQ(end.first, 120);
    EXPECT_TRUE(std::any_of(fall, g_looks.end(), [](const sDarkLook &l) {
        return l.first == 0 && l.second > 0;
    })) << "the cursor carried no light to its first place";
    EXPECT_TRUE(std::find(log.begin(), log.end(), "[Event] 7") != log.end());
}

// ---------------------------------------------------------------------------
// The starting workers
// ---------------------------------------------------------------------------

std::vector<sPoint> g_starters;

void WatchStarters() {
    g_updateCursor();
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (!g_starters.empty() || registry == nullptr || Game::GetGameModel() == nullptr) {
        return;
    }
    for (int i = 0; i < registry->GetCount(); ++i) {
        if (const auto *person = dynamic_cast<const Map::cPerson *>(registry->GetAt(i))) {
            g_starters.push_back(person->GetPositionInt());
        }
    }
}

TEST_F(LevelSeamsPlay, TheStartingWorkersGreetAtTheBarnsDoorAndTheFogGoesAtExit) {
    WriteLevel(kBarnAndTree, Balance(60000, 2), kWoodTask);
    WatchEveryStep(WatchStarters);
    Play(20, "");
    // The application's fog goes with the rest of its map data at exit.
    EXPECT_EQ(Map::GetFog(), nullptr);
    // The barn at (220, 290) with "workerX" 30, "workerY" 60.
    EXPECT_EQ(g_starters.size(), 2u);
    for (const sPoint &p : g_starters) {
        EXPECT_EQ(p.x, 250);
        EXPECT_EQ(p.y, 350);
    }
}

// ---------------------------------------------------------------------------
// The thunder and the buildings
// ---------------------------------------------------------------------------

void (*g_setTargeted)(Map::cObject *) = nullptr;
std::vector<std::string> g_targeted; // the names of the targeted buildings
bool g_stormPosted = false;
bool g_hitPosted = false;
int g_stateAfterHit = -1;
bool g_targetedAfterHit = true;

void WatchSetTargeted(Map::cObject *building) {
    g_targeted.emplace_back(building != nullptr ? building->name.c_str() : "-");
    g_setTargeted(building);
}

// Every step: a thunderstorm begins once the level runs (event 43, as the
// weather posts it); the step after a building was aimed at, the lightning
// hits it (event 48, as the lightning posts it on arrival).
void WatchThunder() {
    g_updateCursor();
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (registry == nullptr || Game::GetGameModel() == nullptr) {
        return;
    }
    if (!g_stormPosted) {
        g_stormPosted = true;
        PostEvent(sEventData(43));
        return;
    }
    auto *tower = dynamic_cast<Map::cBuilding *>(registry->FindByName("Tower1"));
    if (g_hitPosted || g_targeted.empty() || tower == nullptr) {
        return;
    }
    g_hitPosted = true;
    EXPECT_TRUE(tower->IsTargeted()) << "the aimed-at building's upgrade is not blocked";
    sEventData hit(48);
    hit.objectId = tower->id;
    hit.value0 = 0; // a water tower is struck without fire
    PostEvent(hit);
    g_stateAfterHit = tower->GetState();
    g_targetedAfterHit = tower->IsTargeted();
}

// A water tower breaks only while the workers can fetch Wood to mend it:
// from a producing sawmill or from a place that grows Wood again. One
// program run per case.
struct sThunderCase {
    const char *source;
    const char *records;
    bool aimed;
};

const sThunderCase kThunderCases[] = {
    {"a producing sawmill",
     "[SawMill1]\ntype=building\nsubType=sawMill\nx=600\ny=500\nsupportsAmount=1\n"
     "supportY=60\nresource=Wood\nresourcePeriod=100000\nstate=0\n",
     true},
    {"a broken sawmill",
     "[SawMill1]\ntype=building\nsubType=sawMill\nx=600\ny=500\nsupportsAmount=1\n"
     "supportY=60\nresource=Wood\nresourcePeriod=100000\nstate=4\n",
     false},
    {"a grove",
     "[Grove1]\ntype=bonusPlace\nx=600\ny=500\nsupportsAmount=1\nsupportY=70\n"
     "resource=Wood\nresourceValue=2\nperiod=100000\n",
     true},
    {"a grove that grows once",
     "[Grove1]\ntype=bonusPlace\nx=600\ny=500\nsupportsAmount=1\nsupportY=70\n"
     "resource=Wood\nresourceValue=2\nperiod=100000\nisOnce=1\n",
     false},
};

class ThunderPlay : public LevelSeamsPlay, public ::testing::WithParamInterface<int> {};

TEST_P(ThunderPlay, AimsAtABreakableBuildingOnlyWhereItsRepairSourceIsAndBreaksIt) {
    const sThunderCase &c = kThunderCases[GetParam()];
    SCOPED_TRACE(c.source);
    const std::string map =
        std::string(kBarnAndTree) +
        "[Tower1]\ntype=building\nsubType=waterTower\nx=760\ny=300\nsupportsAmount=1\n"
        "supportY=60\nresource=Water\nresourcePeriod=100000\nisBreak=1\nstate=0\n" +
        c.records;
    WriteLevel(map,
               Balance(60000, 1,
                       "iBuildingBrokenOnThunder1=60\niBuildingBrokenOnThunder2=60\n"
                       "iBuildingBrokenOnThunderMax=1\n"),
               kWoodTask);
    WatchAfterInstall([] {
        Game::sLevelHooks level = Game::LevelHooks();
        g_setTargeted = level.setBuildingTargeted;
        level.setBuildingTargeted = WatchSetTargeted;
        Game::SetLevelHooks(level);
        WatchEveryStep(WatchThunder);
    });
    // The strike comes 5 to 20 seconds after the storm began.
    Play(900, "20f key SPACE\n");
    ASSERT_TRUE(g_stormPosted);
    if (!c.aimed) {
        EXPECT_EQ(g_targeted, std::vector<std::string>());
        return;
    }
    ASSERT_EQ(g_targeted, std::vector<std::string>{"Tower1"});
    EXPECT_EQ(g_stateAfterHit, Map::kBuildingBroken);
    EXPECT_FALSE(g_targetedAfterHit) << "a broken building stays marked";
}

INSTANTIATE_TEST_SUITE_P(WoodSources, ThunderPlay, ::testing::Range(0, 4));

// ---------------------------------------------------------------------------
// The hints of what is missing
// ---------------------------------------------------------------------------

bool (*g_pointHint)(Map::cObject *, int, bool) = nullptr;
std::vector<std::string> g_hinted; // the names the hint arrow pointed at
bool g_upgradeAsked = false;

bool WatchPointHint(Map::cObject *marker, int objectId, bool flag) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    const Map::cObject *o = registry != nullptr ? registry->FindById(objectId) : nullptr;
    g_hinted.emplace_back(o != nullptr ? o->name.c_str() : "-");
    return g_pointHint(marker, objectId, flag);
}

// Once the stone's refusal has been hinted, the quarry's upgrade is asked
// for without the Wood it costs (event 123, as its upgrade icon posts it).
void WatchUpgradeAsk() {
    g_updateCursor();
    Map::cObjectManager *registry = Map::GetObjectManager();
    const Map::cObject *quarry = registry != nullptr ? registry->FindByName("Quarry1") : nullptr;
    if (g_upgradeAsked || g_hinted.empty() || quarry == nullptr) {
        return;
    }
    g_upgradeAsked = true;
    sEventData ask(123);
    ask.objectId = quarry->id;
    PostEvent(ask);
}

class HintPlay : public LevelSeamsPlay, public ::testing::WithParamInterface<bool> {};

TEST_P(HintPlay, AStoneThatCostsWoodAndAnUpgradePointAtTheNearestWoodSupplier) {
    const bool sawMill = GetParam();
    // Harvesting the stone costs 2 Wood, the quarry's upgrade 4; the store
    // holds none. A producing sawmill comes before any Wood lying about.
    std::string map = std::string(kBarnAndTree) +
                      "[Stone1]\ntype=bonus\nsubType=resource\nx=380\ny=600\nboundY=-20\n"
                      "boundXS=40\nboundYS=60\nsupportsAmount=1\nsupportY=70\nresource=Stone\n"
                      "resourceValue=2\nPerson_Get_Resource_Time=1000\n"
                      "Person_Get_Resource_Time_Wood=2\n"
                      "[Quarry1]\ntype=building\nsubType=quarry\nx=760\ny=300\n"
                      "supportsAmount=1\nsupportY=60\nresource=Stone\nresourcePeriod=100000\n"
                      "state=0\nupgradeLevelMax=2\nPerson_Uprade_Time=1000\n"
                      "Person_Uprade_Time_Wood=4\n";
    if (sawMill) {
        map += "[SawMill1]\ntype=building\nsubType=sawMill\nx=600\ny=560\nsupportsAmount=1\n"
               "supportY=60\nresource=Wood\nresourcePeriod=100000\nstate=0\n";
    }
    WriteLevel(map, Balance(60000, 1), kWoodTask);
    WatchAfterInstall([] {
        Game::sLevelHooks level = Game::LevelHooks();
        g_pointHint = level.pointHintMarker;
        level.pointHintMarker = WatchPointHint;
        Game::SetLevelHooks(level);
        WatchEveryStep(WatchUpgradeAsk);
    });
    const std::vector<std::string> log = Play(120, "20f key SPACE\n40f click left 380 590\n");
    EXPECT_TRUE(std::find(log.begin(), log.end(), "[Event] 122") != log.end());
    EXPECT_TRUE(g_upgradeAsked);
    // Each hint asks the arrow for the nearest producer first and for the
    // nearest Wood lying about only while no producer took the arrow (it
    // starts on the second request for the same object).
    const std::vector<std::string> once =
        sawMill ? std::vector<std::string>{"SawMill1", "Wood1"} : std::vector<std::string>{"Wood1"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(g_hinted, twice);
}

INSTANTIATE_TEST_SUITE_P(WoodSuppliers, HintPlay, ::testing::Bool());

// ---------------------------------------------------------------------------
// The task sparks and the map's sounds
// ---------------------------------------------------------------------------

struct sSparkLaunch {
    int taskId = 0;
    sPoint from;
    sPoint to;  // where the task's line asks the sparks to fly
    int flying; // sparks on their first leg after the launch
};

void (*g_launchTaskEffect)(int, sPoint) = nullptr;
Map::tPlayLevelSoundFn g_playLevelSound = nullptr;
std::vector<sSparkLaunch> g_launches;
std::vector<std::pair<std::string, int>> g_levelSounds;

void WatchLaunchTaskEffect(int taskId, sPoint from) {
    g_launchTaskEffect(taskId, from);
    sSparkLaunch launch{taskId, from, {-1, -1}, 0};
    Interface::UIInterface *root = Interface::GetInterface();
    sPoint first;
    sPoint second;
    if (root != nullptr && root->Tasks() != nullptr) {
        root->Tasks()->GetTaskEffectTarget(taskId, &launch.to, &first, &second);
    }
    if (const FxManager::cTaskEffect *sparks = FxManager::GetTaskEffect()) {
        for (int i = 0; i < FxManager::cTaskEffect::kSparks; ++i) {
            launch.flying += sparks->Leg(i) == 0 ? 1 : 0;
        }
    }
    g_launches.push_back(launch);
}

void WatchLevelSound(const char *name, int x, float volume) {
    g_levelSounds.emplace_back(name, x);
    g_playLevelSound(name, x, volume);
}

TEST_F(LevelSeamsPlay, AGatheredTreeSoundsAtItsPlaceAndSendsSparksToItsTaskLine) {
    WriteLevel(kBarnAndTree, Balance(90000, 1), kWoodTask);
    WatchAfterInstall([] {
        Game::sViewHooks view = Game::ViewHooks();
        g_launchTaskEffect = view.launchTaskEffect;
        view.launchTaskEffect = WatchLaunchTaskEffect;
        Game::SetViewHooks(view);
        g_playLevelSound = Map::GetPlayLevelSound();
        Map::SetPlayLevelSound(WatchLevelSound);
    });
    // The tree's three Wood come home one by one: the task counts on.
    Play(700, "20f key SPACE\n40f click left 520 320\n");
    ASSERT_NE(g_launchTaskEffect, nullptr);
    ASSERT_NE(g_playLevelSound, nullptr) << "the level's sounds play unpanned";
    ASSERT_FALSE(g_launches.empty()) << "no task progress reached the view";
    for (const sSparkLaunch &l : g_launches) {
        EXPECT_NE(l.to.x, -1) << "task " << l.taskId << " has no line to fly to";
        EXPECT_GE(l.flying, 1) << "no spark set out for task " << l.taskId;
    }
    // The tree's pick-up sound goes to the game's panned play with the
    // tree's screen x.
    const auto picked = std::find(g_levelSounds.begin(), g_levelSounds.end(),
                                  std::make_pair(std::string("PickBonus"), 520));
    EXPECT_NE(picked, g_levelSounds.end());
}

// ---------------------------------------------------------------------------
// The level loading screen's panels
// ---------------------------------------------------------------------------

UIWnd *(*g_createLevelLoading)(Task::cLevelTaskContainer *, int, int) = nullptr;
int g_loadingRunesPanels = -1;
int g_loadingTaskLines = -1;
int g_levelTasks = -1;

template <class T> int CountOf(const UIWnd *parent) {
    int n = 0;
    for (int i = 0; parent != nullptr && i < parent->GetChildCount(); ++i) {
        n += dynamic_cast<const T *>(parent->GetChild(i)) != nullptr ? 1 : 0;
    }
    return n;
}

UIWnd *WatchCreateLevelLoading(Task::cLevelTaskContainer *tasks, int hint, int level) {
    UIWnd *screen = g_createLevelLoading(tasks, hint, level);
    g_loadingRunesPanels = CountOf<Interface::UIRunesInterface>(screen);
    g_levelTasks = 0;
    for (int i = 0; tasks != nullptr && i < tasks->GetCount(); ++i) {
        g_levelTasks += tasks->GetAt(i) != nullptr && !tasks->GetAt(i)->isHidden ? 1 : 0;
    }
    for (int i = 0; screen != nullptr && i < screen->GetChildCount(); ++i) {
        if (auto *list = dynamic_cast<const Menu::UILoadingTasks *>(screen->GetChild(i))) {
            g_loadingTaskLines = CountOf<Task::UILevelTask>(list);
        }
    }
    return screen;
}

// Through the menus into level 1, as its playthrough goes, until its
// loading screen is up.
TEST_F(LevelSeamsPlay, TheLevelLoadingScreenShowsTheRunesPanelAndALineForEveryTask) {
    Write("data/test.ini", "[main]\nGame_Log_On_Playback=1\n");
    WatchAfterInstall([] {
        sAppSeams seams = AppSeams();
        g_createLevelLoading = seams.createLevelLoading;
        seams.createLevelLoading = WatchCreateLevelLoading;
        SetAppSeams(seams);
    });
    std::string script;
    ASSERT_TRUE(qvtest::ReadFile(
        qvtest::SourcePath("tests/playthroughs/menus-to-level1/input.script"), &script));
    Play(1040, script);
    ASSERT_GT(g_levelTasks, 0) << "the level loading screen never came";
    EXPECT_EQ(g_loadingRunesPanels, 1);
    EXPECT_EQ(g_loadingTaskLines, g_levelTasks);
}

// ---------------------------------------------------------------------------
// The book over a running level
// ---------------------------------------------------------------------------

struct sBookLook {
    float alpha;
    bool turning;
    bool open;
};
std::vector<sBookLook> g_bookLooks;

bool g_bookAsked = false;

// Once the level runs, the runes panel asks for the book (as a press on one
// of its runes does); every step the medals' book state is kept.
void WatchBook() {
    g_updateCursor();
    const Game::cAchievements *medals = Game::cAchievements::Instance();
    Interface::UIInterface *root = Interface::GetInterface();
    if (!g_bookAsked && root != nullptr && Game::GetGameModel() != nullptr &&
        root->FindChild("RunesInterface") != nullptr) {
        g_bookAsked = true;
        root->OnCommand(root->FindChild("RunesInterface"));
    }
    if (medals != nullptr && root != nullptr) {
        g_bookLooks.push_back(
            {medals->bookAlpha, medals->pageTurning, root->FindChild("Book") != nullptr});
    }
}

TEST_F(LevelSeamsPlay, TheBooksMedalsFadeWithItsPageTurn) {
    WriteLevel(kBarnAndTree, Balance(90000, 1), kWoodTask);
    WatchAfterInstall([] { WatchEveryStep(WatchBook); });
    // The book's right corner turns a page: a click in the middle of its
    // "Right" button, wherever the layout puts it.
    const char *layout = "data/menu/UIBook.ini";
    const int x = iniGetInt(layout, "Main", "x", 0) + iniGetInt(layout, "Right", "x", 0) +
                  iniGetInt(layout, "Right", "xs", 0) / 2;
    const int y = iniGetInt(layout, "Main", "y", 0) + iniGetInt(layout, "Right", "y", 0) +
                  iniGetInt(layout, "Right", "ys", 0) / 2;
    iniUnloadAll();
    const std::string at = std::to_string(x) + " " + std::to_string(y) + "\n";
    Play(200, "20f key SPACE\n80f move " + at + "82f click left " + at);
    const auto open = std::find_if(g_bookLooks.begin(), g_bookLooks.end(),
                                   [](const sBookLook &l) { return l.open; });
    ASSERT_NE(open, g_bookLooks.end()) << "the book did not open";
    const auto turn =
        std::find_if(open, g_bookLooks.end(), [](const sBookLook &l) { return l.turning; });
    ASSERT_NE(turn, g_bookLooks.end()) << "no page turned";
    // Half-way through the turn the medals are gone; they come back with it.
    EXPECT_TRUE(std::any_of(turn, g_bookLooks.end(),
                            [](const sBookLook &l) { return l.turning && l.alpha < 0.05f; }));
    EXPECT_FALSE(g_bookLooks.back().turning);
    EXPECT_EQ(g_bookLooks.back().alpha, 1.0f);
    EXPECT_TRUE(g_bookLooks.back().open);
}

// ---------------------------------------------------------------------------
// The information icon after a click
// ---------------------------------------------------------------------------

std::vector<bool> g_infoHidden; // the stone's info icon, step by step

void WatchStoneInfo() {
    g_updateCursor();
    Map::cObjectManager *registry = Map::GetObjectManager();
    Map::cObject *stone = registry != nullptr ? registry->FindByName("Stone1") : nullptr;
    if (stone == nullptr || Game::GetGameModel() == nullptr) {
        return;
    }
    const auto *info = dynamic_cast<const Icon::cObjectInfo *>(stone->FindChild("hint"));
    g_infoHidden.push_back(info == nullptr || info->IsHidden());
}

TEST_F(LevelSeamsPlay, AClickedObjectsInfoIconStaysASecondAfterTheMouseLeaves) {
    // A stone the store cannot pay for: the click is refused.
    WriteLevel(std::string(kBarnAndTree) +
                   "[Stone1]\ntype=bonus\nsubType=resource\nx=380\ny=600\nboundY=-20\n"
                   "boundXS=40\nboundYS=60\nsupportsAmount=1\nsupportY=70\nresource=Stone\n"
                   "resourceValue=2\nPerson_Get_Resource_Time=1000\n"
                   "Person_Get_Resource_Time_Wood=2\nchildScript=data/bonus/icons.ini\n"
                   "childsKey=Stone\n",
               Balance(90000, 1), kWoodTask);
    WatchAfterInstall([] { WatchEveryStep(WatchStoneInfo); });
    // Hover from frame 30, click at 40, leave at 60.
    Play(160, "20f key SPACE\n30f move 380 590\n40f click left 380 590\n60f move 900 100\n");
    ASSERT_FALSE(g_infoHidden.empty());
    // It was shown while hovered, and its last hidden-to-shown change is
    // followed by one shown run that outlasts the second's delay.
    size_t shownFrom = g_infoHidden.size();
    size_t shownTo = g_infoHidden.size();
    for (size_t i = 1; i < g_infoHidden.size(); ++i) {
        if (g_infoHidden[i - 1] && !g_infoHidden[i]) {
            shownFrom = i;
        }
        if (!g_infoHidden[i - 1] && g_infoHidden[i]) {
            shownTo = i;
        }
    }
    ASSERT_LT(shownFrom, g_infoHidden.size()) << "the info icon never showed";
    ASSERT_LT(shownTo, g_infoHidden.size()) << "the info icon never hid again";
    ASSERT_GT(shownTo, shownFrom);
    // Hovered for 30 steps, less its 100 ms show delay; after the leave it
    // waits 1000 ms (40 steps) and fades over 300 ms, against a fade at
    // once without the delay.
    EXPECT_GE(shownTo - shownFrom, 26u + 40u) << "shown for " << (shownTo - shownFrom) << " steps";
    EXPECT_TRUE(g_infoHidden.back());
}

// ---------------------------------------------------------------------------
// A medal earned inside a level
// ---------------------------------------------------------------------------

Game::tShowMedalFn g_showMedal = nullptr;
std::vector<std::u16string> g_medalCaptions;
int g_padsMoving = -1;

void WatchShowMedal(const Game::sMedalView &view, const char16_t *caption, sPoint point) {
    g_showMedal(view, caption, point);
    g_medalCaptions.emplace_back(caption != nullptr ? caption : u"");
    Interface::UIInterface *root = Interface::GetInterface();
    const auto *pads =
        root != nullptr
            ? dynamic_cast<const Interface::UIAchievementInterface *>(root->achievementPanel)
            : nullptr;
    g_padsMoving = 0;
    for (size_t i = 0; pads != nullptr && i < pads->pads.size(); ++i) {
        g_padsMoving += pads->pads[i]->padState != Interface::UIAchPad::kIdle ? 1 : 0;
    }
}

TEST_F(LevelSeamsPlay, TheSeventhWoodBroughtHomeShowsTheBronzeMedalOnAPad) {
    // A tree of eight Wood; seven earn the first Wood medal.
    std::string map = kBarnAndTree;
    map.replace(map.find("resourceValue=3"), 15, "resourceValue=8");
    WriteLevel(map, Balance(90000, 1),
               "[CollectWood]\ntype=collectResource\norder=1\nresource=Wood\nresourceValue=8\n");
    WatchAfterInstall([] {
        g_showMedal = Game::GetShowMedalHandler();
        Game::SetShowMedalHandler(WatchShowMedal);
    });
    Play(1200, "20f key SPACE\n40f click left 520 320\n");
    ASSERT_NE(g_showMedal, nullptr) << "no medal popup in the level";
    ASSERT_EQ(g_medalCaptions.size(), 1u);
    EXPECT_FALSE(g_medalCaptions[0].empty());
    EXPECT_EQ(g_padsMoving, 1) << "no pad took the medal";
}

// ---------------------------------------------------------------------------
// The path debug overlays
// ---------------------------------------------------------------------------

void (*g_drawPathGrid)() = nullptr;
void (*g_drawPathCache)() = nullptr;
int g_gridDraws = 0;
int g_cacheDraws = 0;

TEST_F(LevelSeamsPlay, ThePathSwitchesDrawTheRunningLevelsGridAndCache) {
    WriteLevel(kBarnAndTree, Balance(90000, 1), kWoodTask);
    Write("data/test.ini", "[main]\nGame_No_Menu=1\nGame_Test_Level=" + std::to_string(kLevel) +
                               "\nGame_Log_On_Playback=1\nGame_Map_Show_Path_Find_Grid=1\n"
                               "Game_Map_Show_Path_Cache=1\n");
    WatchAfterInstall([] {
        Game::sViewHooks view = Game::ViewHooks();
        g_drawPathGrid = view.drawPathGrid;
        g_drawPathCache = view.drawPathCache;
        view.drawPathGrid = [] {
            ++g_gridDraws;
            g_drawPathGrid();
        };
        view.drawPathCache = [] {
            ++g_cacheDraws;
            g_drawPathCache();
        };
        Game::SetViewHooks(view);
    });
    // Both draw in every frame of the level, the grid with the cell under
    // the cursor.
    Play(60, "20f key SPACE\n40f move 300 300\n");
    ASSERT_NE(g_drawPathGrid, nullptr);
    ASSERT_NE(g_drawPathCache, nullptr);
    EXPECT_GT(g_gridDraws, 10);
    EXPECT_GT(g_cacheDraws, 10);
}

} // namespace
