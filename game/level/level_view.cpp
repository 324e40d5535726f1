/*
 * Connects the player to a running level: mouse and key input becomes time-stamped actions for the
 * model, which is ticked from Update while no other window holds the game. The embedded tips see
 * input before the map does and get the events this view receives. When the model reports the end,
 * EndLevel works out the score, stores the bests in the profile and shows the statistics; a later
 * Update, once that window is gone, tells the level flow whether the level was won or lost. The
 * menus, the profile and the other windows are reached through a shared table of hooks.
 */
#include "game/level/level_view.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/app/app_frame.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/platform/sys_codes.h"
#include "engine/util/strings.h"
#include "game/core/game_log.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"
#include "game/level/artefacts.h"
#include "game/level/level_controllers.h"
#include "game/level/level_parts.h"
#include "game/level/map_object.h"
#include "game/level/object_manager.h"
#include "game/players/player_profile.h"

namespace Game {

namespace {

// One table for the whole program, replaced as a whole by SetViewHooks. An unset hook is null, so
// every call tests it first.
sViewHooks gViewHooks;

constexpr int kKeyEscape = 27;
constexpr int kKeyLeftButton = 1;
constexpr int kKeyRightButton = 2;
constexpr int kLastLevel = 44;

// Splits a packed mouse position into signed 16-bit halves, x low and y high: 0x00640032 gives 50,
// 100, and a half of 0xFFFF gives -1.
sPoint Unpack(int position) {
    return sPoint{int(int16_t(position & 0xFFFF)), int(int16_t((position >> 16) & 0xFFFF))};
}

// An unset hook answers no, so a missing window never blocks play.
bool Ask(bool (*query)()) {
    return query != nullptr && query();
}

cPlayerProfile *Profile() {
    return gViewHooks.currentProfile != nullptr ? gViewHooks.currentProfile() : nullptr;
}

// The interface stays alive after the level: out of the children, not deleted.
void DetachKept(UIWnd *parentWnd, UIWnd *child) {
    const int count = parentWnd->GetChildCount();
    for (int i = 0; i < count; ++i) {
        if (parentWnd->children[i] != child) {
            continue;
        }
        // The later children move down one slot, which keeps their order.
        for (int k = i; k + 1 < count; ++k) {
            parentWnd->children[k] = parentWnd->children[k + 1];
        }
        parentWnd->children[count - 1] = nullptr;
        // The focus is an index, so one at the old last slot would point past the end. With three
        // children a focus of 2 becomes 1; with a single child 0 becomes -1, no focus.
        if (parentWnd->focus >= count - 1) {
            parentWnd->focus = int8_t(count - 2);
        }
        child->parent = nullptr;
        return;
    }
}

} // namespace

void SetViewHooks(const sViewHooks &hooks) {
    gViewHooks = hooks;
}

const sViewHooks &ViewHooks() {
    return gViewHooks;
}

cGameView::cGameView() {
    snprintf(name, sizeof(name), "%s", "GameView");
    xs = 1024;
    ys = 768;
}

cGameView::~cGameView() {
    // Has to happen in this body: the base destructor runs afterwards and must no longer find the
    // interface among its children.
    ReleaseInterface();
}

void cGameView::ReleaseInterface() {
    // If the interface has meanwhile moved to another parent, that parent's list is left alone and
    // only the pointer is dropped.
    if (m_interface != nullptr && m_interface->parent == this) {
        DetachKept(this, m_interface);
    }
    m_interface = nullptr;
}

void cGameView::Load(sFilePath iniFile, const char *section) {
    UIWnd::Load(iniFile, section);
}

void cGameView::SetInterface(UIWnd *interfaceWnd) {
    m_interface = interfaceWnd;
    if (interfaceWnd != nullptr) {
        UIWnd::AddChild(interfaceWnd);
    }
}

// True while the interface is attached and no modal window, game menu or statistics are up. Tip
// input and most of the model's ticking depend on it.
bool cGameView::IsActive() const {
    return m_interface != nullptr && !Ask(gViewHooks.isModal) && !Ask(gViewHooks.isGameMenuOpen) &&
           !Ask(gViewHooks.isStatisticsShown);
}

void cGameView::SendAction(sGameAction action) {
    if (m_model == nullptr) {
        return;
    }
    // The one place where actions get their time, so callers leave it unset. The action was passed
    // by value, so the stamp goes on a copy; without a model it is dropped.
    action.time = clock;
    if (GetTestSwitch(Game_Log_On_Playback) != 0) {
        WriteLog("[Action]:%d - action %d", action.time, action.action);
    }
    m_model->DoAction(action);
}

bool IsHeldKeyRepeat(int key, int lParam) {
    // For mouse buttons lParam holds the packed position, so the "was already down" bit would be
    // just a bit of a coordinate there.
    const bool mouse = key == VK_LBUTTON || key == VK_RBUTTON || key == VK_MBUTTON;
    return !mouse && (uint32_t(lParam) & kKeyDataPrevious) != 0;
}

int cGameView::OnKeyDown(int key, int lParam) {
    if (IsHeldKeyRepeat(key, lParam)) {
        // A key held since before the level (the one that skipped the
        // comics or left the loading screen) neither starts the clock nor
        // opens the menu.
        return 1;
    }
    UIWndGuard guard(this);
    const sPoint point = Unpack(lParam);
    if (m_model != nullptr) {
        // Sent for every fresh key or button, ahead of the tips and of the playing state test
        // further down.
        SendAction(sGameAction{kActionBeginPlay});
    }
    if (cPlayerProfile *profile = Profile()) {
        // Read again from the profile on each press, so a change made elsewhere takes effect
        // without restarting the level.
        m_tipsOn = profile->tipsOn;
        m_tips.SetTipsOn(m_tipsOn != 0);
    }
    // Another window is in front of the tip, so the press goes to the child windows and cannot
    // close the tip.
    if (m_tips.IsTipShown() && !IsActive()) {
        return UIWnd::OnKeyDown(key, lParam);
    }
    // Nonzero means the press fell inside the tip's window and must not act on the map beneath. A
    // press that closed the tip from outside returns 0 and goes on as a normal click.
    if (m_tips.OnKeyDown(key, lParam) != 0) {
        return 0;
    }
    if (key == kKeyEscape) {
        if (m_interface != nullptr && gViewHooks.toggleGameMenu != nullptr) {
            gViewHooks.toggleGameMenu();
        }
        return UIWnd::OnKeyDown(key, lParam);
    }
    if (key == kKeyLeftButton || key == kKeyRightButton) {
        Map::cObjectManager *registry = Map::GetObjectManager();
        // A press becomes a map click only off the interface, while playing and with input
        // enabled; otherwise the child windows get it.
        if (m_interface != nullptr && m_interface->HitTest(point.x, point.y) == 0 &&
            m_model != nullptr && m_model->GetState() == kLevelPlaying &&
            m_model->IsInputEnabled() && registry != nullptr) {
            // A click on covered ground is swallowed: no action is sent, not even the one for
            // clicking nothing.
            if (IsHiddenByFogOrDark(point)) {
                return 0;
            }
            Map::cObject *object = registry->ObjectAtPoint(3, point);
            sGameAction a;
            a.x = point.x;
            a.y = point.y;
            a.left = key == kKeyLeftButton ? 1 : 0;
            // An object without the clickable flag counts as empty ground, but the action still
            // carries the point.
            if (object != nullptr && (object->flags & Map::kObjClickable) != 0) {
                a.action = kActionClick;
                a.objectId = object->id;
            } else {
                a.action = kActionClickNothing;
            }
            SendAction(a);
            return 0;
        }
        return UIWnd::OnKeyDown(key, lParam);
    }
    // Reached only by keys other than Escape and the left and right buttons, since those have
    // returned above.
    if (GetTestSwitch(Game_Chit) != 0 && sysCheckTypedWord(kCheatWord) != 0) {
        SendAction(sGameAction{kActionCheat});
    }
    return 1;
}

int cGameView::OnKeyUp(int key, int lParam) {
    if (m_tips.IsTipShown() && !Ask(gViewHooks.isModal) && !Ask(gViewHooks.isGameMenuOpen)) {
        // The tip's answer is ignored: the release goes on to the child windows as well.
        m_tips.OnKeyUp(key, lParam);
    }
    return UIWnd::OnKeyUp(key, lParam);
}

int cGameView::OnMouseMove(int buttons, int position) {
    UIWndGuard guard(this);
    if (gViewHooks.mouseMoved != nullptr) {
        gViewHooks.mouseMoved(Unpack(position));
    }
    if (m_tips.IsTipShown() && IsActive()) {
        m_tips.OnMouseMove(buttons, position);
    }
    if (m_interface == nullptr || m_model == nullptr) {
        return 0;
    }
    {
        UIWndGuard interfaceGuard(m_interface);
        // The interface took the move, so the map keeps its last hovered object until the mouse is
        // back over the map.
        if (m_interface->OnMouseMove(buttons, position) != 0) {
            return 0;
        }
    }
    const sPoint point = Unpack(position);
    const int state = m_model->GetState();
    // Hovering already works in the ready state, before play has begun; clicks need the playing
    // state.
    if ((state == kLevelReady || (state == kLevelPlaying && m_model->IsInputEnabled())) &&
        Map::GetObjectManager() != nullptr) {
        Map::cObject *object = FindVisibleObjectAt(point);
        sGameAction a;
        a.x = point.x;
        a.y = point.y;
        if (object != nullptr) {
            // Actions are sent only when the hovered object changes. Going from object 5 straight
            // to object 7 sends one hover for 7 and no leave; going from 7 to bare ground sends
            // one leave and resets the id to -1.
            if (object->id != m_hoveredId) {
                a.action = kActionHover;
                a.objectId = object->id;
                SendAction(a);
                m_hoveredId = object->id;
                if (gViewHooks.setCursorKind != nullptr) {
                    gViewHooks.setCursorKind(object->GetCursor());
                }
            }
        } else if (m_hoveredId != -1) {
            a.action = kActionLeave;
            SendAction(a);
            m_hoveredId = -1;
            if (gViewHooks.setCursorKind != nullptr) {
                gViewHooks.setCursorKind(0);
            }
        }
    }
    sPoint cursor;
    // The light follows the position from the hook rather than the one of this message; the call
    // in the condition fills it in before use.
    if (m_model->IsTimeWarningGiven() && gViewHooks.moveCursorLight != nullptr &&
        gViewHooks.getCursorPos != nullptr && gViewHooks.getCursorPos(&cursor)) {
        gViewHooks.moveCursorLight(cursor);
    }
    return 0;
}

int cGameView::OnCommand(UIWnd *sender) {
    UIWndGuard guard(this);
    const char *childName = sender != nullptr ? sender->name : "";
    if (strCmpNoCase(childName, "BuyButton") == 0) {
        int placeId = -1;
        const char *building = nullptr;
        // The choice is read before the code below takes the modal state away. With no choice
        // nothing is built, but the window closes all the same.
        if (gViewHooks.getBuildChoice != nullptr &&
            gViewHooks.getBuildChoice(&placeId, &building)) {
            sGameAction a;
            a.action = kActionBuild;
            a.objectId = placeId;
            a.nameHash = int32_t(HashString(building));
            SendAction(a);
        }
        // Buying also closes the window, so it goes on into the "Close" branch.
        childName = "Close";
    }
    if (strCmpNoCase(childName, "Close") == 0) {
        if (gViewHooks.setModal != nullptr) {
            gViewHooks.setModal(false, true);
        }
        if (Map::cObjectManager *registry = Map::GetObjectManager()) {
            // Undoes the switch-off made when event 125 opened the build window.
            registry->SetShakeEnabled(true);
        }
        return UIWnd::OnCommand(sender);
    }
    if (strCmpNoCase(childName, "StatisticsRestart") == 0) {
        // The level flow tears this view down after the current input event.
        if (gViewHooks.restartLevel != nullptr) {
            gViewHooks.restartLevel();
        }
        return 1;
    }
    return UIWnd::OnCommand(sender);
}

int cGameView::Update(int ms) {
    UIWndGuard guard(this);
    // Not tied to IsActive, so the tip's arrow keeps moving under a menu.
    if (m_model != nullptr && m_interface != nullptr) {
        m_tips.Update(ms);
    }
    // EndLevel set the flag; this waits for the statistics window to be gone. The flag is cleared
    // before the hooks run, so the outcome is reported once.
    if (m_statisticsShown != 0 && !Ask(gViewHooks.isStatisticsShown) && m_model != nullptr) {
        // The level flow runs these after the current step.
        m_statisticsShown = 0;
        if (m_model->GetState() == kLevelTimeOver) {
            if (gViewHooks.onLevelLost != nullptr) {
                gViewHooks.onLevelLost();
            }
        } else if (gViewHooks.onLevelWon != nullptr) {
            gViewHooks.onLevelWon(m_model->GetLevelNumber());
        }
        return 1;
    }
    // The model also ticks while the statistics are shown, but not under a modal window or the
    // menu.
    if (m_model != nullptr &&
        (IsActive() || (m_interface != nullptr && Ask(gViewHooks.isStatisticsShown)))) {
        // The tips are checked before the tick, so they judge the map as the last step left it.
        m_tips.Check(m_model->GetLevelNumber());
        const int result = m_model->Tick(ms);
        if (result == kTickEnding && gViewHooks.showLevelUp != nullptr) {
            gViewHooks.showLevelUp();
        } else if (result == kTickOver) {
            EndLevel();
        }
    }
    return UIWnd::Update(ms);
}

int cGameView::Draw() {
    // While the interface holds a "Book" child, the map, the level effects, the tips and the task
    // effect are not drawn.
    const bool book = m_interface != nullptr && m_interface->FindChild("Book") != nullptr;
    if (m_interface != nullptr && !book) {
        if (m_model != nullptr) {
            if (Map::cObjectManager *registry = Map::GetObjectManager()) {
                registry->DrawObjects();
            }
            if (GetTestSwitch(Game_Map_Show_Path_Find_Grid) != 0 &&
                gViewHooks.drawPathGrid != nullptr) {
                gViewHooks.drawPathGrid();
            }
            // Stops after the objects and the optional grid: no effects, tips or windows are
            // drawn.
            if (GetTestSwitch(Game_Hide_Interface) != 0) {
                return 0;
            }
        }
        if (gViewHooks.drawLevelEffects != nullptr) {
            gViewHooks.drawLevelEffects();
        }
        // Drawn after the map and effects but before the child windows, which therefore cover the
        // tip.
        m_tips.Draw();
    }
    UIWnd::Draw();
    if (!Ask(gViewHooks.isModal) && !book && gViewHooks.drawTaskEffect != nullptr) {
        gViewHooks.drawTaskEffect();
    }
    if (GetTestSwitch(Game_Map_Show_Path_Cache) != 0 && gViewHooks.drawPathCache != nullptr) {
        gViewHooks.drawPathCache();
    }
    return 0;
}

void cGameView::Subscribe(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    // Keep this list apart from the one in cTips::Subscribe: OnEvent passes each of these on to
    // the tips.
    static const int kEvents[] = {125, 12, 6, 2, 4, 9, 10, 132, 13, 115, 41};
    for (int id : kEvents) {
        hub->Subscribe(id, this);
    }
}

void cGameView::SubscribeTips(cEventDispatcher *hub) {
    m_tips.Subscribe(hub);
}

void cGameView::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    m_tips.OnEvent(event);
    const sEventData &e = *event;
    cPlayerProfile *profile = Profile();
    switch (e.id) {
    case 2:
    case 4:
        if (gViewHooks.launchTaskEffect != nullptr) {
            gViewHooks.launchTaskEffect(e.value0, sPoint{e.x, e.y});
        }
        break;
    case 6:
        if (gViewHooks.advanceLevel != nullptr) {
            gViewHooks.advanceLevel();
        }
        // Remembered so that OnLeaveLevel can take the step back.
        m_levelAdvanced = 1;
        break;
    case 10:
        if (profile != nullptr && m_model != nullptr) {
            // Marks this level's tips as seen; OnLevelStart will then not give them again unless
            // the test switch forces it.
            profile->SetTipShown(m_model->GetLevelNumber(), true);
        }
        break;
    case 12:
        if (gViewHooks.showQuest != nullptr) {
            gViewHooks.showQuest(e.value0);
        }
        break;
    case 132: {
        sGameAction a;
        a.action = kActionInterface;
        a.left = e.value0 != 0 ? 1 : 0;
        SendAction(a);
        // Event 132 carries the same "tips off" value as event 13, so it shares the next case.
        [[fallthrough]];
    }
    case 13:
        // Tips can only be switched off here. A value1 of 0 leaves the profile as it is.
        if (e.value1 != 0 && profile != nullptr) {
            profile->tipsOn = 0;
        }
        break;
    case 115:
        if (m_model != nullptr) {
            if (profile != nullptr) {
                profile->AddArtefact(uint32_t(e.tag), m_model->GetLevelNumber());
            }
            // The profile gets the artefact at once; this list remembers it so that
            // TakeBackArtefacts can remove it again. The two lists run in step, one entry each per
            // find.
            m_found.PushBack(uint32_t(e.tag));
            m_foundSimple.PushBack(e.value0 != 0 ? 1 : 0);
        }
        break;
    case 125:
        // The modal state and the shake change only if a window really opened; "Close" in
        // OnCommand reverses both.
        if (gViewHooks.openBuildWindow != nullptr && gViewHooks.openBuildWindow(e.objectId)) {
            if (gViewHooks.setModal != nullptr) {
                gViewHooks.setModal(true, true);
            }
            if (Map::cObjectManager *registry = Map::GetObjectManager()) {
                registry->SetShakeEnabled(false);
            }
        }
        break;
    default:
        break;
    }
}

namespace {

// A listed artefact is its id, the signed hash of its artefacts.ini section
// (as the runes panel reads it), or else the section's name itself.
uint32_t ListedArtefactId(const char *text) {
    char *end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The number must fill the whole text: "-2" becomes 4294967294, the unsigned form of the same
    // 32 bits, while "12abc" is hashed as a name.
    if (end != text && *end == 0) {
        return uint32_t(int32_t(value));
    }
    return HashString(text);
}

} // namespace

// Both lists must be complete. Keys count from 1, so a count of 2 reads "artefact1" and
// "artefact2". A level that lists none passes even without a profile, but one listed artefact and
// no profile fails.
bool cGameView::ArtefactsAllFound(int level, cPlayerProfile *profile) const {
    const char *path = GetLevelStatisticsPath(level);
    struct sList {
        const char *countKey;
        const char *idKey;
    };
    const sList lists[] = {{"artefacts", "artefact"}, {"artefactsSimple", "artefactSimple"}};
    for (const sList &list : lists) {
        const int n = iniGetInt(path, "Artefacts", list.countKey, 0);
        for (int i = 1; i <= n; ++i) {
            char key[40];
            snprintf(key, sizeof(key), "%s%d", list.idKey, i);
            const char *id = iniGetString(path, "Artefacts", key, "");
            if (profile == nullptr || !profile->HasArtefact(ListedArtefactId(id))) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// The player's total in the current mode: the scores kept for the levels,
// each the best won run of its level.
int PlayerTotal(const cPlayerProfile &profile) {
    // Summed in 64 bits and then clamped, so large scores stop at the int limits instead of
    // wrapping.
    int64_t total = 0;
    for (int n = 1; n <= kProfileLevelCount; ++n) {
        total += profile.GetLevelScore(n);
    }
    return total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : int(total);
}

} // namespace

void cGameView::EndLevel() {
    if (m_model == nullptr || m_interface == nullptr) {
        return;
    }
    cPlayerProfile *profile = Profile();
    // A copy, so the changes below do not touch the model's own result.
    sLevelStatistics result = m_model->GetResult();
    const int level = m_model->GetLevelNumber();
    // The walk score is shown but never counted.
    const int levelScore = result.taskScore + result.resourceScore + result.diamonds +
                           result.timeScore + result.extraScore;
    // From here on extraScore holds the level's whole score, so the sum must be taken first. Parts
    // of 500, 200, 50, 100 and 30 give 880.
    result.extraScore = levelScore;
    // Gold also needs every listed artefact, from this run or an earlier one. It must be settled
    // before the profile and the statistics read it.
    if (result.gold != 0 && !ArtefactsAllFound(level, profile)) {
        result.gold = 0;
    }
    const bool won = result.won != 0;
    // The results count the player's total up from what it was to what it
    // is now: a lost run, or a won run below the level's best, changes
    // nothing that is kept (the best score, its total, the best time, gold).
    result.previousTotal = profile != nullptr ? PlayerTotal(*profile) : 0;
    result.newTotal = result.previousTotal + (won ? levelScore : 0);
    if (won && profile != nullptr) {
        if (levelScore > profile->GetLevelScore(level)) {
            // The running total of a level builds on that of the level before: 3000 up to level 4
            // and a score of 880 on level 5 give 3880. Level 1 starts from 0.
            const int before = level - 1 >= 1 ? profile->GetScoreTotal(level - 1) : 0;
            profile->SetScoreTotal(level, before + levelScore);
            profile->SetLevelScore(level, levelScore);
        }
        // Milliseconds are cut to whole seconds: 95900 counts as 95.
        const int seconds = result.timeUsed / 1000;
        const int bestSeconds = profile->GetLevelTime(level);
        // A stored time of 0 or less means none yet, so the first win always sets it. After that
        // only a shorter time above 0 replaces it.
        if (bestSeconds <= 0 || (seconds > 0 && seconds < bestSeconds)) {
            profile->SetLevelTime(level, seconds);
        }
        // Gold once earned stays, even if this win had none.
        profile->SetLevelGold(level, result.gold != 0 || profile->IsLevelGold(level));
        // Summed again rather than added up, because a win below the level's best leaves the total
        // unchanged.
        result.newTotal = PlayerTotal(*profile);
    }
    if (gViewHooks.showStatistics != nullptr) {
        const int highest = profile != nullptr ? profile->GetLevelMax() - (won ? 1 : 0) : 0;
        gViewHooks.showStatistics(level, highest, profile != nullptr ? profile->name.c_str() : "",
                                  result, profile);
    }
    // Update waits on this flag. It is set even without a statistics hook, and the outcome is then
    // reported on the next Update.
    m_statisticsShown = 1;
    if (won && GetTestSwitch(Game_Write_Statistics) != 0) {
        // One file for every level in the profile folder: each key begins with
        // the level number.
        char folder[512];
        fileGetProfileDir(folder, int(sizeof(folder)));
        char path[600];
        // With an empty folder the slash is left out too, so the path stays relative.
        snprintf(path, sizeof(path), "%s%sstatistics.ini", folder, folder[0] != 0 ? "/" : "");
        char key[40];
        snprintf(key, sizeof(key), "%disGold", level);
        iniSetInt(path, "Main", key, result.gold, 1);
        snprintf(key, sizeof(key), "%dscores", level);
        // This is the player's total after the level, not the score of the level alone.
        iniSetInt(path, "Main", key, result.newTotal, 1);
        snprintf(key, sizeof(key), "%dartefacts", level);
        iniSetInt(path, "Main", key, profile != nullptr ? profile->CountArtefactsOfLevel(level) : 0,
                  1);
    }
}

void cGameView::OnLeaveLevel() {
    if (m_levelAdvanced != 0) {
        if (cPlayerProfile *profile = Profile()) {
            // Event 6 has already run the hook that advances the level, so leaving puts the
            // profile's level back by one, from 6 to 5 for example.
            profile->SetLevel(profile->GetLevel() - 1, false);
        }
    }
    SendAction(sGameAction{kActionLeaveLevel});
}

void cGameView::OnLevelStart(int level) {
    cPlayerProfile *profile = Profile();
    if (profile != nullptr) {
        // The tips see the player's switch from the start, not only from the
        // first key: the level's first events (its start, the first worker
        // out) open or prepare tips before the player has pressed anything.
        m_tipsOn = profile->tipsOn;
        m_tips.SetTipsOn(m_tipsOn != 0);
    }
    // If this fails, the tips keep the level they had, 0 at first, and 0 matches none of the
    // level-bound tips.
    if (profile != nullptr && profile->tipsOn != 0 &&
        (GetTestSwitch(Game_Tips_Always) != 0 ||
         (level < kLastLevel && !profile->IsTipShown(level)))) {
        m_tipsLevel = level;
        m_tips.SetTipsLevel(level);
    }
    cArtefactController *artefacts = GetArtefactController();
    // Only a level with a named artefact restarts and starts its controller.
    if (artefacts != nullptr && !artefacts->artefactName.Empty()) {
        artefacts->appearTimer.Restart();
        artefacts->Start();
        Map::ShowUnfoundArtefacts(profile);
    }
}

void cGameView::ResetInput() {
    if (LevelHooks().countIdleWorkers != nullptr && LevelHooks().countIdleWorkers() > 0 &&
        gViewHooks.showMessageAgain != nullptr) {
        gViewHooks.showMessageAgain();
    }
    // After this TakeBackArtefacts has nothing left to remove, so it has to be called before the
    // reset if the finds are to be undone.
    m_found.Clear();
    m_foundSimple.Clear();
}

void cGameView::TakeBackArtefacts() {
    cPlayerProfile *profile = Profile();
    if (profile == nullptr) {
        return;
    }
    // Removes what event 115 added since the last reset. The list itself is kept; only ResetInput
    // empties it.
    for (int i = 0; i < m_found.Count(); ++i) {
        profile->RemoveArtefact(m_found[i]);
    }
}

} // namespace Game
