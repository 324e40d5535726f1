/*
 * Holds the interface shown during a level and the game's own cursor, and connects both to the
 * rest of the game through tables of function pointers. InstallLevelInterface fills those tables;
 * the create entry then builds the two global objects, and Load hangs the panels into the
 * interface window. From there on panels are mostly found by child name, so the names given while
 * loading must match the later lookups. Commands from the windows arrive in OnCommand and game
 * events in OnEvent. The flags modal, gameMenu and statistics are shared by all of this and decide
 * which windows may open and who gets the mouse.
 */
#include "game/ui/interface/level_interface.h"

#include <algorithm>
#include <new>

#include "engine/app/app_frame.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/sprites.h"
#include "engine/util/strings.h"
#include "game/app/app_seams.h"
#include "game/core/animation_manager.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/artefacts.h"
#include "game/level/level_balance.h"
#include "game/level/level_model.h"
#include "game/level/level_parts.h"
#include "game/level/level_view.h"
#include "game/level/object_manager.h"
#include "game/level/person.h"
#include "game/level/task_panel_items.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/effect_manager.h"
#include "game/players/achievements.h"
#include "game/players/player_profile.h"
#include "game/ui/interface/build_menu.h"
#include "game/ui/interface/messages.h"
#include "game/ui/interface/resource_panel.h"
#include "game/ui/interface/task_panel.h"
#include "game/ui/interface/time_panel.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/overlays/game_menu.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/overlays/statistics_window.h"
#include "game/ui/story/achievement_pads.h"
#include "game/ui/story/artefact_panels.h"
#include "game/ui/story/quest_windows.h"

namespace Interface {

namespace {

constexpr const char *kMainIni = "data/interface/main.ini";
constexpr int kMaxCursorX = 1024;

UIInterface *gInterface = nullptr;
sGameCursor *gCursor = nullptr;
// Kept outside the cursor object, so the profile's setting can arrive before the cursor exists and
// outlasts its release.
bool gCursorSwitch = true;
sAnimInstance gEmptyCursor; // kinds outside 0..4

bool SameName(const UIWnd *w, const char *name) {
    return strCmpNoCase(w->name, name) == 0;
}

// A name that came from the ini is kept; only an empty one is filled in, so that lookups by name
// can find the panel.
void SetDefaultName(UIWnd *w, const char *name) {
    if (w != nullptr && w->name[0] == '\0') {
        strCopyN(w->name, name, kUINameSize);
    }
}

} // namespace

// ------------------------------------------------------------------- root

UIResourceInterface *UIInterface::Resources() const {
    return dynamic_cast<UIResourceInterface *>(FindChild("ResourceInterface"));
}

UIGameTimeInterface *UIInterface::Time() const {
    return dynamic_cast<UIGameTimeInterface *>(FindChild("TimeInterface"));
}

// Takes over the panel: when the window refuses it, the panel is deleted and the caller must not
// touch it again. On success it is a child both of the window and of the observer. A null
// panelName keeps the name the panel already has.
template <class T> bool UIInterface::AddPanel(T *panel, const char *panelName) {
    if (panelName != nullptr) {
        strCopyN(panel->name, panelName, kUINameSize);
    }
    if (UIWnd::AddChild(panel) == nullptr) {
        delete panel;
        return false;
    }
    Game::cObserver::AddChild(panel);
    return true;
}

// A window that cannot be created or added is dropped and loading goes on without it. This is why
// the lookups elsewhere test for null before they use a panel.
void UIInterface::Load(sFilePath iniFile, const char *sectionName) {
    UIWnd::Load(iniFile, sectionName);
    // The statistics window of the level's end, registered for the view's
    // statistics hooks.
    if (Interface::UILevelStatistics *stats = Interface::CreateStatisticsWindow()) {
        strCopyN(stats->name, "Statistics", kUINameSize);
        if (UIWnd::AddChild(stats) != nullptr) {
            // Registered only after the window was accepted; in the other branch it is deleted,
            // and a registered pointer would dangle.
            Interface::SetStatisticsWindow(stats);
        } else {
            delete stats;
        }
    }
    // The level-won letters; their font is the one of [YouWin].
    if (auto *levelUp = new (std::nothrow) UIFlyingMessage()) {
        if (UIWnd::AddChild(levelUp) != nullptr) {
            const char *fontName = iniGetString(iniFile, "YouWin", "Font", "");
            if (fontName[0] != '\0') {
                levelUp->font = grLoadFont(fontName);
            }
            levelUp->SetHidden(true);
        } else {
            delete levelUp;
        }
    }
    if (Menu::UIGameMenu *menu = Menu::CreateGameMenu()) {
        strCopyN(menu->name, "GameMenu", kUINameSize);
        menu->SetHidden(true);
        if (UIWnd::AddChild(menu) == nullptr) {
            delete menu;
        }
    }
    if (auto *build = new (std::nothrow) UIBuildBuildingWnd()) {
        // Its Load ends by setting the name "BuildBuilding", so no name is copied here as for its
        // neighbours.
        build->Load("data/interface/buildBuilding.ini", "Main");
        build->SetHidden(true);
        if (UIWnd::AddChild(build) == nullptr) {
            delete build;
        }
    }
    if (auto *quest = new (std::nothrow) UIQuestWnd()) {
        quest->Load(kQuestWndIni, "Main");
        strCopyN(quest->name, "QuestWnd", kUINameSize);
        quest->SetHidden(true);
        if (UIWnd::AddChild(quest) == nullptr) {
            delete quest;
        }
    }

    if (auto *resources = new (std::nothrow) UIResourceInterface()) {
        // The qualified call reads just the base window's part from the interface's own ini. The
        // panel's own Load below then reads its separate file. The time and task panels are loaded
        // in the same two steps.
        resources->UIWnd::Load(iniFile, "ResourceInterface");
        SetDefaultName(resources, "ResourceInterface");
        resources->Load("data/interface/resource.ini", "ResourceInterface");
        if (UIWnd::AddChild(resources) != nullptr) {
            // Joined to the observer as well as to the window, the same pair of steps AddPanel
            // makes.
            Game::cObserver::AddChild(resources);
        } else {
            delete resources;
        }
    }
    CreateChildWidget("Fade", this, kMainIni, 0);
    if (auto *artefacts = new (std::nothrow) UIArtefactInterface()) {
        artefacts->Load("data/interface/artefact.ini", "Main");
        AddPanel(artefacts, "ArtefactInterface");
    }
    if (UIAchievementInterface *pads = CreateAchievementInterface()) {
        if (AddPanel(pads, nullptr)) {
            // Stored only on success, because AddPanel has deleted the panel otherwise.
            achievementPanel = pads;
        }
    }
    if (auto *runes = new (std::nothrow) UIRunesInterface()) {
        runes->Load("data/interface/UIRunesInterface.ini", "Main");
        AddPanel(runes, "RunesInterface");
    }
    CreateChildWidget("Menu", this, kMainIni, 0);
    if (auto *time = new (std::nothrow) UIGameTimeInterface()) {
        time->UIWnd::Load(iniFile, "TimeInterface");
        SetDefaultName(time, "TimeInterface");
        time->Load("data/interface/gameTime.ini", "TimeInterface");
        // A child of the window only, not of the observer: OnEvent starts its time bar directly on
        // event 107.
        if (UIWnd::AddChild(time) == nullptr) {
            delete time;
        }
    }
    if (auto *message = new (std::nothrow) UIGameMessage()) {
        message->Load("data/interface/message.ini", "Main");
        message->SetHidden(true);
        if (UIWnd::AddChild(message) == nullptr) {
            delete message;
        }
    }
    for (const char *edge : {"Level", "LeftEdge", "RightEdge", "DownEdge", "LeftDownEdge",
                             "RightUpEdge", "RightDownEdge"}) {
        CreateChildWidget(edge, this, kMainIni, 0);
    }
    if (auto *tasks = new (std::nothrow) UITaskInterface()) {
        tasks->UIWnd::Load(iniFile, "TaskInterface");
        SetDefaultName(tasks, "TaskInterface");
        tasks->Load(Task::kTaskInterfaceIni, "TaskInterface");
        if (UIWnd::AddChild(tasks) != nullptr) {
            Game::cObserver::AddChild(tasks);
        } else {
            delete tasks;
        }
    }
    CreateChildWidget("UpEdge", this, kMainIni, 0);
}

// The focused child gets the move first, then children the pointer has left fall back from active
// to normal. While a modal window or the game menu is up it ends there, so the move is not handed
// on to UIWnd::OnMouseMove.
int UIInterface::OnMouseMove(int buttons, int position) {
    UpdateMouseFocus(buttons, position);
    if (UIWnd *focused = FocusedChild()) {
        focused->OnMouseMove(buttons, position);
    }
    const int px = uiPointX(position);
    const int py = uiPointY(position);
    for (int i = 0; i < UIWnd::GetChildCount(); ++i) {
        UIWnd *child = GetChild(i);
        if (child->state == kUIStateActive && child->HitTest(px, py) == 0) {
            child->state = kUIStateNormal;
        }
    }
    if (modal || gameMenu) {
        return 1;
    }
    return UIWnd::OnMouseMove(buttons, position);
}

// Returns 1 when the interface claims the point. A modal window or the game menu claims the whole
// screen; otherwise only the visible panels named here do, and the edges, the message and the
// level caption let the point through.
int UIInterface::HitTest(int px, int py) {
    if (modal || gameMenu) {
        return 1;
    }
    for (const char *panel : {"TimeInterface", "ResourceInterface", "TaskInterface",
                              "BuildBuilding", "Menu", "RunesInterface"}) {
        UIWnd *w = FindChild(panel);
        if (w != nullptr && !w->IsHidden() && w->HitTest(px, py) != 0) {
            return 1;
        }
    }
    return 0;
}

int UIInterface::Draw() {
    // As long as the book is a child it is drawn alone, without the panels around it.
    if (UIWnd *book = FindChild("Book")) {
        book->Draw();
        return 0;
    }
    return UIWnd::Draw();
}

// Senders are told apart by name, ignoring case. Apart from "BookClose", the sender is passed on
// to UIWnd::OnCommand after the reaction here.
int UIInterface::OnCommand(UIWnd *sender) {
    if (sender == nullptr) {
        return UIWnd::OnCommand(sender);
    }
    // Sent once the menu has finished sliding out. Until then gameMenu stays true, which keeps the
    // mouse away from the level during the slide.
    if (SameName(sender, "GameMenu")) {
        gameMenu = false;
        SetModal(false, true);
    } else if (SameName(sender, "Menu")) {
        if (!modal) {
            ToggleGameMenu();
        }
    } else if (SameName(sender, "RunesInterface")) {
        if (!modal && !gameMenu && !statistics) {
            // The book of the runes comes with its own window; until then
            // the press changes nothing here.
            const sAppSeams &seams = AppSeams();
            UIWnd *book = seams.createBook != nullptr ? seams.createBook(0) : nullptr;
            if (book != nullptr) {
                strCopyN(book->name, "Book", kUINameSize);
                if (UIWnd::AddChild(book) != nullptr) {
                    // Made modal only once the book is attached; a refused book must not leave the
                    // level blocked. No fade is needed, since Draw shows nothing but the book.
                    SetModal(true, false);
                } else {
                    delete book;
                }
            }
        }
    } else if (SameName(sender, "BookClose")) {
        // The book sends this from its own handler: it goes after the event.
        if (UIWnd *book = FindChild("Book")) {
            RemoveChild(book); // deferred while the book is inside its handler
        }
        SetModal(false, false);
        // Returns at once, without handing the sender to UIWnd::OnCommand.
        return 1;
    } else if (SameName(sender, "QuestWnd")) {
        SetModal(false, true);
    } else if (SameName(sender, "StatisticsOK") || SameName(sender, "StatisticsRestart")) {
        // ShowStatistics has already cleared modal, but this call is still needed: it takes the
        // fade back, restores the cursor kind and sends event 132 with 0.
        SetModal(false, true);
        if (UIWnd *window = FindChild("Statistics")) {
            window->SetHidden(true);
        }
        statistics = false;
    }
    return UIWnd::OnCommand(sender);
}

// Sets the flag and carries out what goes with it: the fade if asked for, the cursor kind and
// event 132 with value0 = 1 or 0.
void UIInterface::SetModal(bool modalOn, bool fade) {
    modal = modalOn;
    if (fade) {
        if (UIWnd *f = FindChild("Fade")) {
            f->Play(modalOn ? 1 : 0, modalOn ? 1 : 0, 0);
        }
    }
    if (gCursor != nullptr) {
        if (modalOn) {
            // There is room for one saved kind, so calls with true and false have to alternate.
            // From kind 2, switching on saves 2 and sets 0, and switching off returns to 2; a
            // second switch on in between would save the 0.
            gCursor->savedKind = gCursor->kind;
            gCursor->kind = 0;
        } else {
            gCursor->kind = gCursor->savedKind;
        }
    }
    if (g_eventDispatcher != nullptr) {
        sEventData event(132);
        event.value0 = modalOn ? 1 : 0;
        g_eventDispatcher->SendEvent(&event);
        if (UIResourceInterface *resources = Resources()) {
            // Told directly, because 132 is not among the ids SubscribeInterface subscribes the
            // interface to.
            resources->OnEvent(&event);
        }
    }
}

void UIInterface::ToggleGameMenu() {
    // Opens the menu only when no other window holds the screen. With a quest or the statistics up
    // the call falls through, and the test on menuState below keeps it from doing anything.
    if (!gameMenu && !modal && !statistics) {
        if (UIWnd *menu = FindChild("GameMenu")) {
            menu->Start();
        }
        gameMenu = true;
        SetModal(true, true);
        return;
    }
    // An open game menu slides out as on "Continue" and sends the command
    // "GameMenu" when done; never while it asks a question of its own.
    auto *menu = dynamic_cast<Menu::UIGameMenu *>(FindChild("GameMenu"));
    if (menu != nullptr && menu->menuState == Menu::UIGameMenu::kOpen && menu->CanClose()) {
        menu->StartSlideOut();
    }
}

void UIInterface::ShowQuest(int kind) {
    if (auto *quest = dynamic_cast<UIQuestWnd *>(FindChild("QuestWnd"))) {
        // The qualifier is needed: inside the class the plain name finds this method and hides the
        // free function.
        Interface::ShowQuest(quest, kind); // content of the kind, window shown
    }
    // Ended by the "QuestWnd" command in OnCommand.
    SetModal(true, true);
}

void UIInterface::ShowBuildWindow(bool show) {
    if (show) {
        if (UIBuildBuildingWnd *build = BuildMenu()) {
            build->Show();
        }
        SetModal(true, true);
        return;
    }
    // Only the modal state ends here; the build menu hides itself in its own Close.
    SetModal(false, true);
}

// Goes through SetModal for the fade, the cursor and event 132, then clears modal again, so the
// order matters. Afterwards only the statistics flag marks the window as open: HitTest no longer
// claims the whole screen, and mouse moves go on to UIWnd::OnMouseMove.
void UIInterface::ShowStatistics() {
    if (UIWnd *window = FindChild("Statistics")) {
        window->SetHidden(false);
    }
    SetModal(true, true);
    statistics = true;
    modal = false;
}

void UIInterface::ShowLevelUp() {
    if (UIWnd *letters = FindChild("LevelUp")) {
        letters->Start();
    }
}

void UIInterface::OnArtefactFound(int id, sPoint point) {
    if (auto *artefacts = dynamic_cast<UIArtefactInterface *>(FindChild("ArtefactInterface"))) {
        artefacts->OnArtefactFound(point, id);
    }
    if (achievementPanel != nullptr) {
        achievementPanel->SetHidden(false);
    }
}

namespace {

// Whether the level waits for the first click with a worker already out of
// the barn: idle, or standing at its door.
bool LevelWaitsWithAWorkerOut() {
    // Ready counts without a look at the workers. In the started state one person at the door is
    // enough. Other states, a missing model or a missing registry give false.
    const Game::cGameModel *model = Game::GetGameModel();
    if (model == nullptr) {
        return false;
    }
    if (model->GetState() == kLevelReady) {
        return true;
    }
    const Map::cObjectManager *registry = Map::GetObjectManager();
    if (model->GetState() != kLevelStarted || registry == nullptr) {
        return false;
    }
    for (int i = 0; i < registry->GetCount(); ++i) {
        const auto *person = dynamic_cast<const Map::cPerson *>(registry->GetAt(i));
        if (person != nullptr && person->state == Map::kPersonAtDoor) {
            return true;
        }
    }
    return false;
}

} // namespace

void UIInterface::ShowStartMessage(bool show) {
    // Only while the start text is the message's focused child, as its load
    // leaves it.
    UIWnd *message = FindChild("Message");
    if (message != nullptr && message->focus == 0) {
        message->SetHidden(!show);
    }
}

void UIInterface::OnEvent(const sEventData *event) {
    // The observer base sees each event first, including ids that have no case below, such as 9 or
    // 112.
    Game::cObserver::OnEvent(event);
    switch (event->id) {
    case 1:
        // A level whose workers start out of the barn (idle, or waiting at
        // its door for the first click) never reports a worker coming out:
        // its start text shows from the start.
        if (LevelWaitsWithAWorkerOut()) {
            ShowStartMessage(true);
        }
        break;
    case 11:
        ShowStartMessage(true);
        break;
    case 107:
        // Takes back the text shown by event 1 or 11, at the same moment the time bar starts.
        ShowStartMessage(false);
        if (UIGameTimeInterface *time = Time()) {
            time->StartTimeBar();
        }
        break;
    case 65:
        if (auto *artefacts = dynamic_cast<UIArtefactInterface *>(FindChild("ArtefactInterface"))) {
            artefacts->OnArtefactPlaced(event->tag);
        }
        // The achievement panel stays hidden from event 65 until event 66 or until OnArtefactFound
        // shows it again.
        if (achievementPanel != nullptr) {
            achievementPanel->SetHidden(true);
        }
        break;
    case 66:
        if (achievementPanel != nullptr) {
            achievementPanel->SetHidden(false);
        }
        break;
    case 115:
        // Any other value0 is ignored, so neither the artefact panel nor the achievement panel
        // reacts.
        if (event->value0 == 0) {
            OnArtefactFound(event->tag, {event->x, event->y});
        }
        break;
    default:
        break;
    }
}

UIBuildBuildingWnd *UIInterface::BuildMenu() const {
    return dynamic_cast<UIBuildBuildingWnd *>(FindChild("BuildBuilding"));
}

UITaskInterface *UIInterface::Tasks() const {
    return dynamic_cast<UITaskInterface *>(FindChild("TaskInterface"));
}

// The interface outlives a level, so the panels are brought to the new one here instead of being
// rebuilt. Each is looked up on its own, and a missing one does not stop the others.
void UIInterface::ResetForLevel(int level) {
    if (UITaskInterface *tasks = Tasks()) {
        tasks->BuildTaskLines();
    }
    if (UIGameTimeInterface *time = Time()) {
        time->ResetTimeBar();
    }
    if (auto *runes = dynamic_cast<UIRunesInterface *>(FindChild("RunesInterface"))) {
        runes->runesFound = 0;
        runes->LoadRunes(level, 0);
    }
    if (auto *artefacts = dynamic_cast<UIArtefactInterface *>(FindChild("ArtefactInterface"))) {
        artefacts->ResetForLevel();
    }
    if (UIWnd *caption = FindChild("Level")) {
        caption->SetText(GetLevelCaption(level));
    }
    if (UIWnd *letters = FindChild("LevelUp")) {
        // The letters may still be up from the level just won.
        letters->SetHidden(true);
    }
}

// ----------------------------------------------------------------- cursor

sGameCursor::sGameCursor() {
    // Each kind starts out as a copy of "Cursor_Normal". If that animation is missing, the slots
    // keep their empty default and are started all the same.
    const sAnimInstance *normal = Core::cAnimationManager::Instance().Get("Cursor_Normal");
    for (sAnimInstance &anim : anims) {
        if (normal != nullptr) {
            anim.Assign(*normal);
        }
        anim.Start(0);
        // Clears this one flag and keeps the rest; Draw places the picture by a fixed offset of
        // its own.
        anim.flags = static_cast<uint8_t>(anim.flags & ~kAnimCentre);
    }
}

sGameCursor::~sGameCursor() {
    for (sAnimInstance &anim : anims) {
        anim.Release();
    }
}

void sGameCursor::Update() {
    // A kind outside the table advances the shared empty animation, which avoids an index past the
    // end of anims.
    sAnimInstance &anim = (kind >= 0 && kind < kKinds) ? anims[kind] : gEmptyCursor;
    anim.Update(25);
}

void sGameCursor::Draw() {
    // The system cursor is shown exactly when the game's own is hidden or switched off. With the
    // own cursor on and a kind outside the table, neither is visible. At x = 100 the picture is
    // drawn from x = 93.
    const bool own = !hidden && gCursorSwitch;
    if (own && kind >= 0 && kind < kKinds) {
        anims[kind].Draw({x - 7, y});
    }
    sysShowCursor(own ? 0 : 1);
}

void sGameCursor::SetPos(int px, int py) {
    // Only the right side is limited: 1100 becomes 1024, while smaller x values and y are taken as
    // they come.
    x = std::min(px, kMaxCursorX);
    y = py;
}

// -------------------------------------------------------- free functions

UIInterface *GetInterface() {
    return gInterface;
}

sGameCursor *GetGameCursor() {
    return gCursor;
}

// False without a cursor, and the point is then left untouched. A null point is allowed and turns
// the call into a test for the cursor.
bool GetGameCursorPos(sPoint *point) {
    if (gCursor == nullptr) {
        return false;
    }
    if (point != nullptr) {
        *point = {gCursor->x, gCursor->y};
    }
    return true;
}

void SetGameCursorSwitch(bool drawOwnCursor) {
    gCursorSwitch = drawOwnCursor;
}

// Creates only what is missing, so a second call changes nothing and a failed allocation can be
// tried again.
void CreateGameCursorAndInterface() {
    if (gCursor == nullptr) {
        gCursor = new (std::nothrow) sGameCursor();
        if (gCursor != nullptr) {
            gCursor->hidden = false;
            sysShowCursor(0);
        }
    }
    if (gInterface == nullptr) {
        gInterface = new (std::nothrow) UIInterface();
        if (gInterface != nullptr) {
            gInterface->Load(kMainIni, "Interface");
        }
    }
}

void ReleaseGameCursorAndInterface() {
    if (gCursor != nullptr) {
        gCursor->hidden = true;
        // The system cursor is brought back before the own one goes, or the player would be left
        // without a pointer.
        sysShowCursor(1);
        delete gCursor;
        gCursor = nullptr;
    }
    if (gInterface != nullptr) {
        // Removing a child deletes it; a parentless interface goes by itself.
        UIWnd *window = gInterface;
        // Cleared before the window is deleted, so a hook that runs during the deletion finds no
        // interface instead of one half destroyed.
        gInterface = nullptr;
        if (window->parent != nullptr) {
            window->parent->RemoveChild(window);
        } else {
            uiDeleteWnd(window);
        }
    }
}

void ResetInterfaceForLevel(int level) {
    if (gInterface != nullptr) {
        gInterface->ResetForLevel(level);
    }
}

namespace {

// ---- the tables' entries ----

void (*gPreviousAfterView)(cEventDispatcher *hub) = nullptr;

// Runs the entry it replaced first, so earlier subscriptions are kept, then adds the interface's
// own. The interface must exist by then; without it nothing more is subscribed.
void SubscribeInterface(cEventDispatcher *hub) {
    if (gPreviousAfterView != nullptr) {
        gPreviousAfterView(hub);
    }
    if (hub == nullptr || gInterface == nullptr) {
        return;
    }
    // An id handled in UIInterface::OnEvent has to be listed here, or the hub does not deliver it.
    // A new case there needs its id added.
    static const int kEvents[] = {1,   9,   6, 10,  91, 107, 112, 21, 16,
                                  109, 108, 5, 111, 65, 66,  115, 11};
    for (int id : kEvents) {
        hub->Subscribe(id, gInterface);
    }
}

// From here on come the table entries. The tables want plain functions, so these forward to the
// global objects, and without the object they do nothing or return false.
bool HasCursor() {
    return gCursor != nullptr;
}
void UpdateCursor() {
    if (gCursor != nullptr) {
        gCursor->Update();
    }
}
void DrawCursor() {
    if (gCursor != nullptr) {
        gCursor->Draw();
    }
}
void SetCursorPos(int px, int py) {
    if (gCursor != nullptr) {
        gCursor->SetPos(px, py);
    }
}
void ClearTasks() {
    if (gInterface != nullptr) {
        if (UITaskInterface *tasks = gInterface->Tasks()) {
            tasks->ClearTasks();
        }
    }
}

UIWnd *InterfaceWindow() {
    return gInterface;
}

bool IsModal() {
    return gInterface != nullptr && gInterface->modal;
}
bool IsGameMenuOpen() {
    return gInterface != nullptr && gInterface->gameMenu;
}
bool IsStatisticsShown() {
    return gInterface != nullptr && gInterface->statistics;
}
void ToggleMenu() {
    if (gInterface != nullptr) {
        gInterface->ToggleGameMenu();
    }
}
void SetModalHook(bool modalOn, bool fade) {
    if (gInterface != nullptr) {
        gInterface->SetModal(modalOn, fade);
    }
}
void ShowQuestHook(int kind) {
    if (gInterface != nullptr) {
        gInterface->ShowQuest(kind);
    }
}
void ShowLevelUpHook() {
    if (gInterface != nullptr) {
        gInterface->ShowLevelUp();
    }
}
// Only opens the window. The parameters are unnamed and unused, and are there to fit the hook's
// signature.
void ShowStatisticsHook(int, int, const char *, const sLevelStatistics &, cPlayerProfile *) {
    if (gInterface != nullptr) {
        gInterface->ShowStatistics();
    }
}
// The level view's event 125: the menu takes the place's options and opens.
bool OpenBuildWindow(int placeId) {
    // False when the menu or the registry is missing or the id does not belong to a building
    // place. Unlike ShowBuildWindow, this does not set the modal state.
    UIBuildBuildingWnd *menu = gInterface != nullptr ? gInterface->BuildMenu() : nullptr;
    Map::cObjectManager *registry = Map::GetObjectManager();
    if (menu == nullptr || registry == nullptr) {
        return false;
    }
    auto *place = dynamic_cast<Map::cBuildingPlace *>(registry->FindById(placeId));
    if (place == nullptr) {
        return false;
    }
    menu->FillFromPlace(*place);
    menu->Show();
    return true;
}
bool GetBuildChoice(int *placeId, const char **buildingName) {
    // False while no building has been chosen, with both outputs left untouched. The name points
    // into the menu's own buffer, so it holds only until chosen changes or the menu is deleted.
    UIBuildBuildingWnd *menu = gInterface != nullptr ? gInterface->BuildMenu() : nullptr;
    if (menu == nullptr || menu->chosen.Empty()) {
        return false;
    }
    *placeId = menu->placeId;
    *buildingName = menu->chosen.c_str();
    return true;
}
// The level view shows the start text again on a restart.
void ShowMessageAgain() {
    if (gInterface != nullptr) {
        gInterface->ShowStartMessage(true);
    }
}
void SetCursorKind(int kind) {
    if (gCursor != nullptr) {
        // A kind set during a modal window lasts only until that window closes: SetModal(false)
        // puts the saved kind back.
        gCursor->kind = kind;
    }
}
// The sparks of a completed task fly from the map to the task's line.
void LaunchTaskEffect(int taskId, sPoint from) {
    UITaskInterface *tasks = gInterface != nullptr ? gInterface->Tasks() : nullptr;
    FxManager::cTaskEffect *effect = FxManager::GetTaskEffect();
    sPoint dot;
    sPoint first;
    sPoint second;
    // The call gives three points, of which only dot is used as the target. When it finds none for
    // the task, no effect is launched.
    if (tasks != nullptr && effect != nullptr &&
        tasks->GetTaskEffectTarget(taskId, &dot, &first, &second)) {
        effect->Launch(from, dot);
    }
}
void ShowMedal(const Game::sMedalView &view, const char16_t *caption, sPoint point) {
    // The cast also covers a panel that was not created: null stays null, and the medal is left
    // out.
    auto *pads = gInterface != nullptr
                     ? dynamic_cast<UIAchievementInterface *>(gInterface->achievementPanel)
                     : nullptr;
    if (pads != nullptr) {
        pads->ShowMedal(view, caption, point);
    }
}

// ---- the level loading screen's panels ----

UIWnd *CreateLoadingRunes(int level) {
    // A panel of its own, separate from the interface's "RunesInterface" and attached to no
    // window; it goes to the caller as it is, or as null if the allocation fails.
    auto *runes = new (std::nothrow) UIRunesInterface();
    if (runes != nullptr) {
        runes->Load("data/interface/UIRunesInterface.ini", "Main");
        runes->LoadRunes(level, 0);
    }
    return runes;
}
// The level's artefact in its found look, when the balance names one.
UIWnd *CreateLoadingArtefact(int) {
    // The level argument is not used: the artefact comes from the current balance, which must
    // already be that of the level being loaded. The artefact's name is also the ini section it is
    // loaded from.
    const sLevelBalance *balance = Game::GetLevelBalance();
    if (balance == nullptr || balance->artefact.Empty() || GetArtefactCount() == 0) {
        return nullptr;
    }
    auto *artefact = new (std::nothrow) UIArtefact();
    if (artefact != nullptr) {
        artefact->Load("data/interface/artefact.ini", balance->artefact.c_str());
        artefact->SetMode(UIArtefact::kFound);
    }
    return artefact;
}
UIWnd *CreateLoadingTaskLine(Task::cLevelTask *task, const char *) {
    return Task::CreateLevelTaskWnd(task, true);
}

} // namespace

void InstallLevelInterface() {
    RegisterGameWidget("resourceValue", MakeResourceValue);

    // Each of the three tables is copied, changed and written back, so entries set elsewhere and
    // not named here are kept.
    sAppSeams seams = AppSeams();
    seams.createGameCursorAndInterface = CreateGameCursorAndInterface;
    seams.releaseGameCursorAndInterface = ReleaseGameCursorAndInterface;
    seams.hasGameCursor = HasCursor;
    seams.updateGameCursor = UpdateCursor;
    seams.drawGameCursor = DrawCursor;
    seams.setGameCursorPos = SetCursorPos;
    seams.clearInterfaceTasks = ClearTasks;
    SetAppSeams(seams);

    Game::sLevelHooks level = Game::LevelHooks();
    level.getInterface = InterfaceWindow;
    level.resetInterfaceForLevel = ResetInterfaceForLevel;
    // Guards against a second install. Without the test SubscribeInterface would be stored as its
    // own predecessor and call itself without end.
    if (level.subscribeAfterView != SubscribeInterface) {
        gPreviousAfterView = level.subscribeAfterView;
        level.subscribeAfterView = SubscribeInterface;
    }
    Game::SetLevelHooks(level);

    Game::sViewHooks view = Game::ViewHooks();
    view.isModal = IsModal;
    view.isGameMenuOpen = IsGameMenuOpen;
    view.isStatisticsShown = IsStatisticsShown;
    view.toggleGameMenu = ToggleMenu;
    view.setModal = SetModalHook;
    view.showQuest = ShowQuestHook;
    view.showLevelUp = ShowLevelUpHook;
    view.showStatistics = ShowStatisticsHook;
    view.openBuildWindow = OpenBuildWindow;
    view.getBuildChoice = GetBuildChoice;
    view.showMessageAgain = ShowMessageAgain;
    view.setCursorKind = SetCursorKind;
    view.getCursorPos = GetGameCursorPos;
    view.launchTaskEffect = LaunchTaskEffect;
    // The statistics window fills itself, then the interface shows it.
    FillStatisticsHooks(view);
    Game::SetViewHooks(view);

    // From now on the profile's cursor setting ends up in gCursorSwitch, with or without a cursor
    // object.
    SetProfileCursorHandler(SetGameCursorSwitch);
    Game::SetShowMedalHandler(ShowMedal);
    // Built fresh instead of copied from the current table, so fields not set here have the
    // struct's defaults.
    Menu::sLoadingPanels panels;
    panels.createRunesPanel = CreateLoadingRunes;
    panels.createArtefact = CreateLoadingArtefact;
    panels.createTaskWnd = CreateLoadingTaskLine;
    Menu::SetLoadingPanels(panels);
}

} // namespace Interface
