/*
 * Slides a pause menu in from the right, handles its buttons and popups, and slides it out again.
 * Load parks the sliding children off the screen by distance, and Update moves them back one step
 * per timer tick until the menu is open. OnCommand opens a popup and notes its kind in pending; a
 * yes goes to Finish, which hides the menu and runs the action that pending selects. Continue
 * takes the slower way, through StartSlideOut and a Finish with nothing pending.
 */
#include "game/ui/overlays/game_menu.h"

#include "engine/sound/music.h"
#include "engine/util/strings.h"
#include "game/app/game_hooks.h"
#include "game/app/level_flow.h"
#include "game/core/widgets/widget_factory.h"
#include "game/players/player_list.h"
#include "game/ui/menus/menu_popups.h"

namespace Menu {

namespace {

constexpr int kStepMs = 25;
constexpr int kStepPixels = 8;
constexpr const char *kSlidingChildren[] = {"Continue", "Restart", "Options",    "Scores",
                                            "Exit",     "LogoPad", "ButtonsPad", "Logo"};

// The level is left before the map is shown. The argument is unused and only fits the signature
// RunAppAction is given.
void DoLeaveToMap(int) {
    LeaveLevel(1);
    sndPlayMusic("menu", 1, 1);
    ShowGlobalMap();
}

void LeaveToMap() {
    RunAppAction(DoLeaveToMap, 0);
}

// Built on first use, so SetGameMenuActions works however early it is called.
sGameMenuActions &Actions() {
    static sGameMenuActions actions = DefaultGameMenuActions();
    return actions;
}

} // namespace

sGameMenuActions DefaultGameMenuActions() {
    sGameMenuActions a;
    a.leaveToMap = LeaveToMap;
    a.restart = RestartLevel;
    return a;
}

void SetGameMenuActions(const sGameMenuActions &actions) {
    Actions() = actions;
}

UIGameMenu::UIGameMenu() {
    stepTimer.period = kStepMs;
    stepTimer.flags = sTimer::kStopped;
}

UIGameMenu::~UIGameMenu() = default;

void UIGameMenu::MoveSliding(int dx) {
    for (int i = 0; i < sliding.Count(); ++i) {
        sliding[i]->Move(dx, 0);
    }
}

void UIGameMenu::Load(sFilePath iniFile, const char *sectionName) {
    UIWnd::Load(iniFile, sectionName);
    for (const char *childName : kSlidingChildren) {
        if (UIWnd *child = CreateChildWidget(childName, this, iniFile, 0)) {
            sliding.PushBack(child);
        }
    }
    if (const UIWnd *logo = FindChild("Logo")) {
        // Rounded to whole steps plus one more, so the logo clears the 1024 edge and the steps end
        // exactly at home: x = 300 gives 724 / 8 = 90, times 8 plus 8 = 728, or 91 steps.
        distance = ((1024 - logo->x) / kStepPixels) * kStepPixels + kStepPixels;
        MoveSliding(distance);
        remaining = distance;
        stepTimer.Restart();
    }
    strCopyN(name, "GameMenu", kUINameSize);
}

// Moves nothing itself: the children must already stand distance to the right, where Load or a
// finished slide-out leaves them.
void UIGameMenu::Start() {
    SetHidden(false);
    remaining = distance;
    stepTimer.Restart();
    menuState = kSlidingIn;
    pending = kPendingNone;
    // A yes of an earlier level must not cut this menu's steps short.
    leaving = false;
}

void UIGameMenu::StartSlideOut() {
    remaining = distance;
    menuState = kSlidingOut;
    stepTimer.Restart();
}

// With atOnce the children jump the whole way out, so the next Start finds them where it expects
// them.
void UIGameMenu::Finish(bool atOnce) {
    if (atOnce) {
        menuState = kSlidingOut;
        remaining = distance;
        MoveSliding(distance);
    }
    if (parent != nullptr) {
        parent->OnCommand(this);
    }
    SetHidden(true);
    // Taken and cleared before the action runs, so nothing stays pending for the next opening.
    const int kind = pending;
    pending = kPendingNone;
    if (kind == kPendingExit || kind == kPendingAbort) {
        if (Actions().leaveToMap != nullptr) {
            Actions().leaveToMap();
        }
    } else if (kind == kPendingRestart) {
        if (Actions().restart != nullptr) {
            Actions().restart();
        }
    }
}

void UIGameMenu::OpenPopup(UIWnd *window, int kind) {
    popup.Open(this, window, kind);
    // If no popup came up, nothing may stay pending.
    pending = popup.Active() ? kind : kPendingNone;
}

// An open popup takes all keys; the menu beneath gets none.
int UIGameMenu::OnKeyDown(int key, int lParam) {
    if (popup.Active()) {
        popup.KeyDown(key, lParam);
    } else {
        UIWnd::OnKeyDown(key, lParam);
    }
    return 0;
}

int UIGameMenu::OnKeyUp(int key, int lParam) {
    if (popup.Active()) {
        popup.KeyUp(key, lParam);
    } else {
        UIWnd::OnKeyUp(key, lParam);
    }
    return 0;
}

int UIGameMenu::OnMouseMove(int buttons, int position) {
    if (popup.Active()) {
        popup.MouseMove(buttons, position);
        return 0;
    }
    UpdateMenuMouseFocus(this, position);
    if (UIWnd *focused = FocusedChild()) {
        focused->OnMouseMove(buttons, position);
    }
    UIWnd::OnMouseMove(buttons, position);
    return 0;
}

int UIGameMenu::OnCommand(UIWnd *sender) {
    // While sliding, button commands go to the base only, so no popup opens and no second slide
    // starts.
    if (menuState != kOpen || sender == nullptr) {
        return UIWnd::OnCommand(sender);
    }
    if (IsNamed(sender, "Continue")) {
        StartSlideOut();
    } else if (IsNamed(sender, "Exit")) {
        OpenPopup(CreateDialog("Exit"), kPendingExit);
    } else if (IsNamed(sender, "Abort")) {
        OpenPopup(CreateDialog("Abort"), kPendingAbort);
    } else if (IsNamed(sender, "Restart")) {
        OpenPopup(CreateDialog("Restart"), kPendingRestart);
    } else if (IsNamed(sender, "DialogNo") || IsNamed(sender, "DialogCancel") ||
               IsNamed(sender, "OptionsOk") || IsNamed(sender, "OptionsCancel") ||
               IsNamed(sender, "ScoresOk")) {
        // "DialogCancel" closes the question as "DialogNo" does.
        popup.Close();
        pending = kPendingNone;
        return 0;
    } else if (IsNamed(sender, "DialogYes")) {
        // Unlike the closing answers above, this leaves pending alone: Finish needs it to choose
        // the action.
        popup.Close();
        leaving = true;
        Finish(true);
        return 1;
    } else if (IsNamed(sender, "Options")) {
        OpenPopup(CreateOptions(cPlayerList::Instance().GetCurrentProfile()), kPendingOptions);
    } else if (IsNamed(sender, "Scores")) {
        const cPlayerList &players = cPlayerList::Instance();
        OpenPopup(CreateScores(players.GetName(players.GetCurrent()), 0, 0), kPendingScores);
    }
    return UIWnd::OnCommand(sender);
}

int UIGameMenu::Update(int ms) {
    if (IsHidden()) {
        return 0;
    }
    if (popup.Active()) {
        popup.Update(ms);
        // A yes given during popup.Update has already finished the menu, so the sliding step and
        // the base Update are skipped.
        if (leaving) {
            return 1;
        }
    }
    if (stepTimer.Update(ms)) {
        if (remaining > 0) {
            MoveSliding(menuState == kSlidingIn ? -kStepPixels : kStepPixels);
            remaining -= kStepPixels;
            // Also restarted after the last step: the tick after it changes the state. Once open,
            // the timer is left to rest.
            stepTimer.Restart();
        } else if (menuState == kSlidingOut) {
            Finish(false);
        } else if (menuState == kSlidingIn) {
            menuState = kOpen;
        }
    }
    UIWnd::Update(ms);
    return 0;
}

int UIGameMenu::Draw() {
    if (IsHidden()) {
        return 0;
    }
    UIWnd::Draw();
    // Drawn last so that it covers the menu.
    popup.Draw();
    return 0;
}

// The caller owns the returned menu.
UIGameMenu *CreateGameMenu() {
    auto *menu = new UIGameMenu();
    menu->Load(kGameMenuIni, "Main");
    return menu;
}

} // namespace Menu
