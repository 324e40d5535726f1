/*
 * Builds, starts and frees the parts of a level and keeps them in file-level pointers that the
 * getters hand out, null while a part does not exist. SetupGame makes the data that outlives
 * levels. For each level LoadLevelRules reads tasks and balance, SetupLevel runs its stages in
 * rising order, StartLevel adds the workers and starts view and model, and ReleaseLevel frees the
 * level's own parts. Later steps need the earlier ones: stage 0 makes the event hub and the
 * resource store, stage 1 fills the store and makes model and view, and stage 5 subscribes the
 * observers to the hub.
 */
#include "game/level/level_setup.h"

#include <cstdio>
#include <new>

#include "engine/data/error_log.h"
#include "engine/gfx/sprites.h"
#include "engine/sound/sound.h"
#include "game/core/animation_manager.h"
#include "game/core/event_hub.h"
#include "game/core/test_switches.h"
#include "game/level/artefacts.h"
#include "game/level/fog.h"
#include "game/level/level_balance.h"
#include "game/level/level_context.h"
#include "game/level/level_controllers.h"
#include "game/level/level_model.h"
#include "game/level/level_parts.h"
#include "game/level/level_tasks.h"
#include "game/level/level_view.h"
#include "game/level/object_manager.h"
#include "game/level/operations_queue.h"
#include "game/level/person.h"
#include "game/level/resources.h"
#include "game/level/workers_controller.h"
#include "game/players/achievements.h"
#include "game/players/player_profile.h"

namespace {

// Starts with the three worker calls filled in; the hooks that this code calls itself are tested
// for null first.
Game::sLevelHooks gHooks = Game::DefaultLevelHooks();

// The game data.
sLevelBalance *gBalance = nullptr;
sScorePoints *gScorePoints = nullptr;

// The level's parts built here.
Game::cGameModel *gModel = nullptr;
Game::cGameView *gView = nullptr;
sResourceStore *gStore = nullptr;
Game::cSoundsController *gSounds = nullptr;
Game::cSnowDriftController *gSnowDrifts = nullptr;
Game::cThunderController *gThunder = nullptr;
Game::cArtefactController *gArtefacts = nullptr;
Game::sScoreBonusSpawner *gScoreBonuses = nullptr;
Game::cAllTaskCompletedController *gAllTasks = nullptr;

// Keeps its value across ReleaseLevel, so a next level with the same skin reuses the loaded group.
int gLoadedSkin = -1;
int gLevelSkin = 0;

constexpr const char *kGameSounds = "data/snd/gameSounds.ini";
constexpr const char *kFonts = "data/fonts/fonts.ini";

// The buffer is a reference to an array so that sizeof gives 256 and not the size of a pointer.
// With testFolder set, level 12 and "/task.ini" give "data/maps/12/task.ini", while level 100
// gives "dataTest/maps/100/task.ini".
const char *LevelFile(char (&buffer)[256], int level, const char *suffix, bool testFolder) {
    snprintf(buffer, sizeof(buffer), "%s%d%s",
             testFolder && level > 99 ? "dataTest/maps/" : "data/maps/", level, suffix);
    return buffer;
}

// Skins count from 0 and group names from 1, so skin 0 is the group "skin1".
void LoadSkinGroup(int skin, bool load) {
    char group[24];
    snprintf(group, sizeof(group), "skin%d", skin + 1);
    if (load) {
        Core::cAnimationManager::Instance().LoadGroup(group);
    } else {
        Core::cAnimationManager::Instance().UnloadGroup(group);
    }
}

void DumpAnimationsWhenAsked() {
    if (GetTestSwitch(Game_Dump_Animations) != 0) {
        Core::cAnimationManager::Instance().Dump();
    }
}

// Needs the store that stage 0 has initialised. The loop starts at 1 because entry 0 of the
// balance's resources is the number of starting workers, which StartLevel reads.
void StartingResources(const sLevelBalance &b) {
    const bool many = GetTestSwitch(Game_Many_Resources) != 0;
    constexpr int kFur = 10;
    for (int k = 1; k < kResourceKinds; ++k) {
        // With the switch on, a kind gets 500 and the continue also skips the harvest test, so it
        // is not disabled here. kFur still follows the balance.
        if (many && k != kFur) {
            AddResource(*gStore, k, 500, 0, sPoint{0, 0});
            continue;
        }
        if (b.resources[k] >= 1) {
            AddResource(*gStore, k, b.resources[k], 0, sPoint{0, 0});
        }
        // A kind with harvest 0 is switched off even when it was just given a starting amount.
        if (b.harvest[k] == 0) {
            gStore->Enabled(k) = 0;
        }
    }
}

// The workers controller's part of the level hooks.
int CountIdleWorkers() {
    const Game::cWorkersController *workers = Game::GetWorkersController();
    // -1 means that there is no workers controller, which a caller can tell apart from 0 idle
    // workers.
    return workers != nullptr ? workers->CountIdleWorkers(false) : -1;
}

void UpdateWorkers(int ms) {
    if (Game::cWorkersController *workers = Game::GetWorkersController()) {
        workers->Update(ms);
    }
}

// Releases every worker found in the state kPersonAtDoor and returns how many there were; without
// a controller the loop never starts and the result is 0.
int ReleaseWaitingWorkers() {
    Game::cWorkersController *workers = Game::GetWorkersController();
    int released = 0;
    for (int i = 0; workers != nullptr && i < workers->GetWorkerCount(); ++i) {
        Map::cPerson *person = workers->GetWorker(i);
        if (person != nullptr && person->state == Map::kPersonAtDoor) {
            person->ReleaseFromDoor();
            ++released;
        }
    }
    return released;
}

// The starting workers: held at the barn door; a "WorkerStart" object adds
// one that walks to the barn (or starts in it when it cannot).
void CreateStartingWorkers(int level, int count) {
    // The map must be loaded by now, since the object registry is searched for "WorkerStart"
    // below.
    Game::cWorkersController *workers = Game::GetWorkersController();
    if (workers == nullptr || gBalance == nullptr) {
        return;
    }
    workers->SetLevelNumber(level);
    constexpr int kMan = 0;
    constexpr int kAlternating = 2;
    for (int i = 0; i < count; ++i) {
        // Only the first worker of level 12 is made with kMan: a count of 3 there gives one kMan
        // and two kAlternating.
        workers->CreateWorkerInBarn(true, level == 12 && i == 0 ? kMan : kAlternating);
    }
    Map::cObjectManager *registry = Map::GetObjectManager();
    const Map::cObject *start = registry != nullptr ? registry->FindByName("WorkerStart") : nullptr;
    if (start == nullptr) {
        return;
    }
    Map::cPerson *joining = workers->CreateWorker(kAlternating, start->GetPositionInt(), true);
    if (joining == nullptr || !workers->SendWorkerHome(joining->id, Map::kActMove, false)) {
        workers->CreateWorkerInBarn(true, kAlternating);
    }
}

// Takes the pointer by reference so that the caller's variable becomes null. The set-up makes a
// part only while its pointer is null, so this reset is what gives the next level a new one. A
// null pointer may be passed, as delete ignores it.
template <class T> void Free(T *&part) {
    delete part;
    part = nullptr;
}

} // namespace

namespace Game {

sLevelHooks DefaultLevelHooks() {
    sLevelHooks h;
    h.countIdleWorkers = CountIdleWorkers;
    h.updateWorkers = UpdateWorkers;
    h.releaseWaitingWorkers = ReleaseWaitingWorkers;
    return h;
}

cArtefactController *GetArtefactController() {
    return gArtefacts;
}

cThunderController *GetThunderController() {
    return gThunder;
}

cSnowDriftController *GetSnowDriftController() {
    return gSnowDrifts;
}

sScoreBonusSpawner *GetScoreBonusSpawner() {
    return gScoreBonuses;
}

cSoundsController *GetSoundsController() {
    return gSounds;
}

cAllTaskCompletedController *GetAllTasksController() {
    return gAllTasks;
}

// Replaces the whole set; to keep the worker calls, start from DefaultLevelHooks and change single
// members.
void SetLevelHooks(const sLevelHooks &hooks) {
    gHooks = hooks;
}

const sLevelHooks &LevelHooks() {
    return gHooks;
}

cGameModel *GetGameModel() {
    return gModel;
}

cGameView *GetGameView() {
    return gView;
}

sLevelBalance *GetLevelBalance() {
    return gBalance;
}

const sScorePoints *GetScorePoints() {
    return gScorePoints;
}

} // namespace Game

const char *GetLevelMapPath(int level, bool binary) {
    static char buffer[256];
    return LevelFile(buffer, level, binary ? "/map.bin" : "/map.ini", true);
}

const char *GetLevelTestIniPath(int level) {
    static char buffer[256];
    return LevelFile(buffer, level, "/test.ini", true);
}

const char *GetLevelTaskPath(int level) {
    static char buffer[256];
    return LevelFile(buffer, level, "/task.ini", true);
}

const char *GetLevelBalancePath(int level) {
    static char buffer[256];
    return LevelFile(buffer, level, "/balance.ini", true);
}

// Passes false for the test folder, so level 100 reads "data/maps/100/sounds.ini" while its other
// files come from "dataTest/maps/".
const char *GetLevelSoundsPath(int level) {
    static char buffer[256];
    return LevelFile(buffer, level, "/sounds.ini", false);
}

// The model exists from stage 1 of SetupLevel until ReleaseLevel; outside that span the counters
// are not taken.
void GiveAchievementCounters(sAchievementCounters *counters) {
    if (gModel != nullptr) {
        gModel->SetAchievementCounters(counters);
    }
}

UIWnd *GetLevelViewWindow() {
    return gView;
}

void LevelViewOnLeaveLevel() {
    if (gView != nullptr) {
        gView->OnLeaveLevel();
    }
}

int GetLoadedWorkerSkin() {
    return gLoadedSkin;
}

int GetLevelSkin() {
    return gLevelSkin;
}

// Stage 0 handles the "always" animation group and stage 1 the data shared by the levels; other
// numbers do nothing. With the dump switch on, stage 0 dumps the animations before and after the
// load, so the two can be compared.
void SetupGame(int stage) {
    if (stage == 0) {
        DumpAnimationsWhenAsked();
        if (GetTestSwitch(Game_Delay_Load_Animations) == 0) {
            Core::cAnimationManager::Instance().LoadGroup("always");
        }
        DumpAnimationsWhenAsked();
        return;
    }
    if (stage != 1) {
        return;
    }
    grLoadSpriteList(kFonts);
    GetResourceKinds();
    Game::GetProductionBuildings();
    LoadArtefactList();
    // Each object is made only while its pointer is null, so a second call keeps the existing
    // ones, though the score points are loaded again.
    if (gBalance == nullptr) {
        gBalance = new (std::nothrow) sLevelBalance();
    }
    if (gScorePoints == nullptr) {
        gScorePoints = new (std::nothrow) sScorePoints();
    }
    if (gScorePoints != nullptr) {
        LoadScorePoints(*gScorePoints);
    }
    if (gScoreBonuses == nullptr) {
        gScoreBonuses = new (std::nothrow) Game::sScoreBonusSpawner();
    }
    if (Game::cAchievements *achievements = Game::cAchievements::Create()) {
        achievements->Load();
    }
    if (gArtefacts == nullptr) {
        gArtefacts = new (std::nothrow) Game::cArtefactController();
    }
    if (gSnowDrifts == nullptr) {
        gSnowDrifts = new (std::nothrow) Game::cSnowDriftController();
    }
}

// Must run after SetupGame(1), which makes gBalance, and before SetupLevel, whose stage 0 reads
// skin and darkness from the balance and whose stage 2 subscribes the tasks. Without a balance
// record only the tasks are loaded.
Task::cLevelTaskContainer *LoadLevelRules(int level) {
    delete Task::GetLevelTasks();
    // From here to the second SetLevelTasks there is no current container, so GetLevelTasks
    // returns neither the deleted one nor one that is half loaded.
    Task::SetLevelTasks(nullptr);
    auto *tasks = new (std::nothrow) Task::cLevelTaskContainer();
    if (tasks != nullptr) {
        tasks->LoadTasks(GetLevelTaskPath(level));
    }
    Task::SetLevelTasks(tasks);
    if (gBalance != nullptr) {
        LoadBalance(*gBalance, GetLevelBalancePath(level));
    }
    return tasks;
}

namespace {

// Makes the hub and the store first because later stages need them: stage 1 adds the starting
// amounts and stage 5 subscribes. InitResourceStore runs even for a store that already exists, so
// it must come before those amounts.
void SetupStage0(cPlayerProfile *profile) {
    if (g_eventDispatcher == nullptr) {
        g_eventDispatcher = new (std::nothrow) cEventDispatcher();
    }
    if (gStore == nullptr) {
        gStore = new (std::nothrow) sResourceStore();
    }
    if (gStore != nullptr) {
        InitResourceStore(*gStore);
    }
    Map::SetPlayerStore(gStore);
    if (gBalance != nullptr) {
        gLevelSkin = gBalance->workersSkin;
        if (Map::cFog *fog = Map::GetFog()) {
            fog->isDark = gBalance->isDark != 0;
            fog->SetupOpacity();
        }
    }
    if (Game::cAchievements *achievements = Game::cAchievements::Instance()) {
        // Stands in for a player without a profile or a valid mode. HasValidMode is tested before
        // the mode is used as an index into achiv.
        const sAchievementCounters empty;
        achievements->SetLevelsFromCounters(
            profile != nullptr && profile->HasValidMode() ? profile->achiv[profile->mode] : empty);
    }
    // The group is exchanged only when the skin changes. Going from skin 0 to 2 unloads "skin1"
    // and then loads "skin3"; at the first level gLoadedSkin is -1 and there is nothing to unload.
    if (gBalance != nullptr && gLoadedSkin != gBalance->workersSkin) {
        if (gLoadedSkin >= 0) {
            LoadSkinGroup(gLoadedSkin, false);
        }
        gLoadedSkin = gBalance->workersSkin;
        LoadSkinGroup(gLoadedSkin, true);
    }
}

void SetupStage1(int level, cPlayerProfile *profile) {
    if (gBalance != nullptr && gStore != nullptr) {
        StartingResources(*gBalance);
    }
    if (gModel == nullptr) {
        gModel = new (std::nothrow) Game::cGameModel();
    }
    // The address comes from the model, so ReleaseLevel must clear it before it frees the model.
    Map::SetWalkingTotal(gModel != nullptr ? &gModel->DistanceWalked() : nullptr);
    if (gView == nullptr) {
        gView = new (std::nothrow) Game::cGameView();
    }
    if (gView != nullptr) {
        if (gHooks.getInterface != nullptr) {
            gView->SetInterface(gHooks.getInterface());
        }
        gView->SetModel(gModel);
    }
    if (Game::GetWorkersController() == nullptr) {
        Game::SetWorkersController(new (std::nothrow) Game::cWorkersController());
    }
    if (Game::cWorkersController *workers = Game::GetWorkersController()) {
        // The added 1 matches the group names of LoadSkinGroup: balance skin 0 is skin 1 here,
        // which is also the value used without a balance.
        workers->SetSkin((gBalance != nullptr ? gBalance->workersSkin : 0) + 1);
    }
    if (Game::GetOperationsQueue() == nullptr) {
        Game::SetOperationsQueue(new (std::nothrow) Game::cOperationsQueue());
    }
    if (gThunder == nullptr) {
        gThunder = new (std::nothrow) Game::cThunderController();
    }
    if (gThunder != nullptr && gBalance != nullptr) {
        const sLevelBalance &b = *gBalance;
        // Five rows pair the numbers 1 to 5 with their weights from the balance; the last row is
        // all zero.
        const Game::cThunderController::sStrikeRow table[Game::cThunderController::kStrikeRows] = {
            {1, b.breaksWeight1}, {2, b.breaksWeight2}, {3, b.breaksWeight3},
            {4, b.breaksWeight4}, {5, b.breaksWeight5}, {0, 0}};
        gThunder->Configure(table, b.breaksMax);
    }
    if (gSnowDrifts != nullptr) {
        // The controller outlives the level, so its limit is set anew each time and falls to 0
        // without a balance.
        gSnowDrifts->Configure(gBalance != nullptr ? gBalance->snowDriftsMax : 0);
    }
    if (gScoreBonuses != nullptr) {
        gScoreBonuses->periodMin = gBalance != nullptr ? gBalance->scoreBonusPeriodMin : 0;
        gScoreBonuses->periodMax = gBalance != nullptr ? gBalance->scoreBonusPeriodMax : 0;
        gScoreBonuses->Restart();
    }
    if (gArtefacts != nullptr && gBalance != nullptr) {
        const int mode = profile != nullptr ? profile->mode : 1;
        // Modes 2 and 3 make artefactPeriod five times as long, so 60 becomes 300; the two appear
        // periods stay as they are. Without a profile mode 1 applies and the factor is 1.
        const int factor = mode == 2 || mode == 3 ? 5 : 1;
        gArtefacts->Setup(level, gBalance->artefactAppearPeriodMin,
                          gBalance->artefactAppearPeriodMax, gBalance->artefactPeriod * factor,
                          gBalance->artefact.text);
        gArtefacts->SetProfile(profile);
    }
}

void SetupStage2() {
    if (Task::cLevelTaskContainer *tasks = Task::GetLevelTasks()) {
        for (int i = 0; i < tasks->GetCount(); ++i) {
            Task::SubscribeLevelTask(tasks->GetAt(i));
        }
    }
    if (gAllTasks == nullptr) {
        gAllTasks = new (std::nothrow) Game::cAllTaskCompletedController();
    }
}

void SetupStage3(int level) {
    if (gSounds == nullptr) {
        // The ambient sounds are read only when the controller is made; ReleaseLevel frees it, so
        // the next level reads its own file.
        gSounds = new (std::nothrow) Game::cSoundsController();
        if (gSounds != nullptr) {
            gSounds->LoadAmbientSounds(GetLevelSoundsPath(level));
        }
    }
    sndLoadScript(kGameSounds);
}

// Each observer joins the lists of its events, in this order.
void SetupStage5() {
    // The hub comes from stage 0 and the observers from the stages after it or from the game data,
    // so this stage has to run last. Without a hub nothing is subscribed.
    cEventDispatcher *hub = g_eventDispatcher;
    if (hub == nullptr) {
        return;
    }
    if (gModel != nullptr) {
        gModel->Subscribe(hub);
    }
    if (gAllTasks != nullptr) {
        gAllTasks->Subscribe(hub);
    }
    if (Map::cFog *fog = Map::GetFog()) {
        for (int id : {27, 26, 31}) {
            hub->Subscribe(id, fog);
        }
    }
    if (gHooks.subscribeDarkness != nullptr) {
        gHooks.subscribeDarkness(hub);
    }
    hub->Subscribe(10, Task::GetLevelTasks());
    if (gSounds != nullptr) {
        gSounds->Subscribe(hub);
    }
    if (Game::cWorkersController *workers = Game::GetWorkersController()) {
        workers->SubscribeEvents(hub);
    }
    if (Game::cOperationsQueue *queue = Game::GetOperationsQueue()) {
        queue->SubscribeEvents(hub);
    }
    if (gThunder != nullptr) {
        gThunder->Subscribe(hub);
    }
    if (gSnowDrifts != nullptr) {
        gSnowDrifts->Subscribe(hub);
    }
    if (gView != nullptr) {
        gView->Subscribe(hub);
    }
    if (gHooks.subscribeAfterView != nullptr) {
        gHooks.subscribeAfterView(hub);
    }
    if (gArtefacts != nullptr) {
        gArtefacts->SubscribeEvents(hub);
    }
    // The view joins a second time for its tips, so that they come after the subscribeAfterView
    // hook and the artefacts.
    if (gView != nullptr) {
        gView->SubscribeTips(hub);
    }
}

} // namespace

void SetupLevel(int level, int stage, cPlayerProfile *profile) {
    switch (stage) {
    case 0:
        SetupStage0(profile);
        break;
    case 1:
        SetupStage1(level, profile);
        break;
    case 2:
        SetupStage2();
        break;
    case 3:
        SetupStage3(level);
        break;
    case 5:
        SetupStage5();
        break;
    // Stage 4 ends here too: it is a valid number with no work to do.
    default:
        break;
    }
}

// Entry 0 of the balance's resources is the worker count. The view is told of the level before the
// model starts, and its input is reset only after that.
void StartLevel(int level, int gameMode) {
    CreateStartingWorkers(level, gBalance != nullptr ? gBalance->resources[0] : 0);
    if (gAllTasks != nullptr) {
        gAllTasks->SetLevelNumber(level);
    }
    if (gHooks.resetInterfaceForLevel != nullptr) {
        gHooks.resetInterfaceForLevel(level);
    }
    Map::SetLevelNumber(level);
    if (gView != nullptr) {
        gView->OnLevelStart(level);
    }
    if (gModel != nullptr) {
        gModel->Start(level, gameMode);
    }
    if (gView != nullptr) {
        gView->ResetInput();
    }
    DumpAnimationsWhenAsked();
}

// The order matters. Artefacts are taken back while the view still has its model, and the store
// and the walking total are withdrawn from the map code before their owners are freed. The score
// bonus, snow drift and artefact objects stay for the next level.
void ReleaseLevel(int notWon) {
    if (notWon != 0 && gView != nullptr) {
        gView->TakeBackArtefacts();
    }
    Free(gSounds);
    Free(gAllTasks);
    // The container's destructor unsubscribes from the hub, so it has to run before the hub is
    // deleted below.
    delete Task::GetLevelTasks();
    Task::SetLevelTasks(nullptr);
    Map::SetPlayerStore(nullptr);
    Free(gStore);
    Map::SetWalkingTotal(nullptr);
    Free(gModel);
    if (gView != nullptr) {
        // Deleted once its own handler has returned when one is running.
        gView->SetModel(nullptr);
        gView->ReleaseInterface();
        uiDeleteWnd(gView);
        gView = nullptr;
    }
    delete Game::GetWorkersController();
    Game::SetWorkersController(nullptr);
    Free(gThunder);
    delete Game::GetOperationsQueue();
    Game::SetOperationsQueue(nullptr);
    delete g_eventDispatcher;
    // With the pointer null, stage 0 of the next level makes a new hub without old subscriptions.
    g_eventDispatcher = nullptr;
    Map::SetLevelNumber(0);
    sndStopCategory(0);
    sndUnloadScript(kGameSounds);
}

void ReleaseGameData() {
    Free(gBalance);
    Free(gScorePoints);
    Free(gScoreBonuses);
    Free(gSnowDrifts);
    Free(gArtefacts);
    ReleaseArtefactList();
    Game::cAchievements::Destroy();
    sndUnloadScript(kGameSounds);
    grUnloadSpriteList(kFonts);
    // ReleaseLevel leaves the skin group loaded, so it is unloaded here, but only while the
    // animation manager still exists.
    if (gLoadedSkin >= 0 && Core::cAnimationManager::IfAlive() != nullptr) {
        LoadSkinGroup(gLoadedSkin, false);
    }
    gLoadedSkin = -1;
}
