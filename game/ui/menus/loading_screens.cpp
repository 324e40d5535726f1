/*
 * Shows the loading screens of the application and of a level, and does the loading itself in
 * small steps. UILoadingMenu moves through loading, waiting and closing: each Update runs one
 * LoadStep, OnLoadingDone starts the wait, StartClose plays the fade, and the fade's command leads
 * to OnClosed. The two derived screens supply their own steps and what follows the close. The
 * level screen adds a hint, the task list and panels made by the functions in g_panels, which must
 * be set before the screen is created.
 */
#include "game/ui/menus/loading_screens.h"

#include <string>

#include "engine/data/ini_file.h"
#include "engine/sound/sound.h"
#include "game/app/app_flow.h"
#include "game/app/game_hooks.h"
#include "game/app/level_flow.h"
#include "game/core/binary_stream.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/core_layouts.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/level_tasks.h"
#include "game/level/level_view.h"

namespace Menu {

namespace {

// A copy of the caller's struct. Its functions may be null, in which case the level screen goes
// without that part.
sLoadingPanels g_panels;

constexpr const char *kHintsIni = "data/menu/LoadingHints/hints.ini";
constexpr const char *kTasksIni = "data/menu/loadingTasks.ini";

void PlaceAtChild(UIWnd *window, const UIWnd *placeholder) {
    if (window != nullptr && placeholder != nullptr) {
        MoveWndTo(window, sPoint{placeholder->x, placeholder->y});
    }
}

} // namespace

void SetLoadingPanels(const sLoadingPanels &panels) {
    g_panels = panels;
}

const sLoadingPanels &LoadingPanels() {
    return g_panels;
}

// ---------------------------------------------------------------------------
// UILoadingMenu
// ---------------------------------------------------------------------------

void UILoadingMenu::LoadCommon(sFilePath file, const char *sectionName) {
    // The prompt stays hidden until OnLoadingDone. Whether this child exists also decides how the
    // wait goes.
    if (UIWnd *press = CreateChildWidget("PressAnyKey", this, file, 0)) {
        press->SetHidden(true);
    }
    CreateChildWidget("Bar", this, file, 0);
    waitTimer.period = iniGetInt(file, sectionName, "waitPeriod", 0);
}

void UILoadingMenu::SetBar(float value) {
    if (UIWnd *bar = FindChild("Bar")) {
        bar->SetValue(value);
    }
}

void UILoadingMenu::OnLoadingDone() {
    // With a prompt the screen shows it; without one the wait timer is started and Update closes
    // the screen when it runs out. A key press closes the screen in both cases, since OnKeyDown
    // looks at the phase alone.
    if (UIWnd *press = FindChild("PressAnyKey")) {
        press->SetHidden(false);
    } else {
        waitTimer.Restart();
    }
    phase = kWaiting;
}

void UILoadingMenu::StartClose() {
    if (UIWnd *fade = FindChild("Fade")) {
        fade->Play(0, 1, 0);
    }
    phase = kClosingPhase;
    menuState = kClosing;
}

void UILoadingMenu::OnClosed() {}

bool UILoadingMenu::LoadStep() {
    // A total of 0 shows a full bar and avoids the division. This base step moves the bar but
    // leaves the stage as it is.
    SetBar(stageTotal > 0 ? float(stage) / float(stageTotal) : 1.0f);
    return stage == stageTotal;
}

int UILoadingMenu::Update(int ms) {
    if (menuState == kOpen) {
        // One step for each Update leaves room for the screen to be drawn between steps. Nothing
        // is loaded until menuState is kOpen.
        if (phase == kLoading) {
            if (LoadStep()) {
                OnLoadingDone();
            }
        } else if (phase == kWaiting && waitTimer.Update(ms)) {
            StartClose();
        }
    }
    return UIWnd::Update(ms);
}

int UILoadingMenu::OnKeyDown(int key, int lParam) {
    // A key held down since before the wait does not skip it. StartClose leaves the waiting phase,
    // so a second press can't start the close again.
    if (phase == kWaiting && !Game::IsHeldKeyRepeat(key, lParam)) {
        sndPlay("menu_click", 0);
        StartClose();
    }
    return UIWnd::OnKeyDown(key, lParam);
}

int UILoadingMenu::OnCommand(UIWnd *sender) {
    // The phase test matters because "Fade" may also report at other times; such a command goes on
    // to the base class and does not end the screen.
    if (sender != nullptr && phase == kClosingPhase && strCmpNoCase(sender->name, "Fade") == 0) {
        OnClosed();
        return 1;
    }
    return Core::UIMenuWithFade::OnCommand(sender);
}

int UILoadingMenu::MouseMoveTimes(int buttons, int position, int times) {
    for (int i = 0; i < times; ++i) {
        UpdateMouseFocus(buttons, position);
        if (UIWnd *child = FocusedChild()) {
            UIWndGuard guard(child);
            child->OnMouseMove(buttons, position);
        }
    }
    return UIWnd::OnMouseMove(buttons, position);
}

int UILoadingMenu::OnMouseMove(int buttons, int position) {
    return MouseMoveTimes(buttons, position, 1);
}

// ---------------------------------------------------------------------------
// UIGameLoading
// ---------------------------------------------------------------------------

void UIGameLoading::Load(sFilePath file, const char *sectionName) {
    Core::UIMenuWithFade::Load(file, sectionName);
    LoadCommon(file, sectionName);
    CreateChildWidget("Back", this, file, 0);
    stageTotal = GetAppInitStageCount();
}

int UIGameLoading::OnMouseMove(int buttons, int position) {
    return MouseMoveTimes(buttons, position, 2);
}

int UIGameLoading::Draw() {
    drawn = true;
    return UILoadingMenu::Draw();
}

bool UIGameLoading::LoadStep() {
    const int s = stage;
    // No stage runs before the first Draw, so the screen is already visible while the first stage
    // works. The number is kept in s because the bar shows the stage just run, not the next one.
    if (drawn) {
        OnAppInit(s);
        stage = s + 1;
    }
    float value = stageTotal > 0 ? float(s) / float(stageTotal) : 0.0f;
    // The bar stops at 0.9 until the last stage. With 30 stages, stage 28 would give 0.93 and is
    // held at 0.9, while stage 29, the last, shows about 0.97.
    if (s + 1 < stageTotal && value > 0.9f) {
        value = 0.9f;
    }
    SetBar(value);
    return stage == stageTotal;
}

void UIGameLoading::OnClosed() {
    // The main menu replaces this screen after the fade's report.
    RunAppAction([](int) { OnAppLoaded(); }, 0);
}

UIWnd *CreateAppLoading() {
    auto *screen = new UIGameLoading();
    screen->Load("data/menu/applicationLoading.ini", "Main");
    return screen;
}

// ---------------------------------------------------------------------------
// UILevelLoading
// ---------------------------------------------------------------------------

void UILevelLoading::LoadRunesAndArtefact() {
    const sFilePath file(iniFile.c_str());
    // The "Runes" widget marks the place: the panel made by the hook is moved to its corner. A
    // panel that is not accepted as a child is deleted, and PlaceAtChild then ignores the null.
    const UIWnd *runesPlace = CreateChildWidget("Runes", this, file, 0);
    UIWnd *runes =
        g_panels.createRunesPanel != nullptr ? g_panels.createRunesPanel(levelNumber) : nullptr;
    if (runes != nullptr && AddChild(runes) == nullptr) {
        delete runes;
        runes = nullptr;
    }
    PlaceAtChild(runes, runesPlace);
    UIWnd *artefact =
        g_panels.createArtefact != nullptr ? g_panels.createArtefact(levelNumber) : nullptr;
    if (artefact != nullptr) {
        if (AddChild(artefact) == nullptr) {
            delete artefact;
        } else {
            PlaceAtChild(artefact, CreateChildWidget("Artefact", this, file, 0));
            artefact->SetState(kUIStateNormal);
        }
    }
    CreateChildWidget("RunesPad", this, file, 1);
    CreateChildWidget("ArtefactPad", this, file, 1);
    if (runes != nullptr) {
        runes->SetState(kUIStateIgnore);
    }
}

void UILevelLoading::Load(sFilePath file, const char *sectionName) {
    Core::UIMenuWithFade::Load(file, sectionName);
    // Multiples of 11 are the bonus levels, and they get neither the runes panel nor the artefact.
    if (levelNumber % 11 != 0) {
        LoadRunesAndArtefact();
    }
    if (UIWnd *level = CreateChildWidget("Level", this, file, 0)) {
        // The caption joins the widget's own text, a space and the level's name. It is built in a
        // separate string because the widget's text is both the source and the target.
        std::u16string caption(level->text.c_str());
        caption += u' ';
        if (const char16_t *own = GetLevelCaption(levelNumber)) {
            caption += own;
        }
        level->SetText(caption.c_str());
    }
    auto add = [this](UIWnd *child) {
        if (child != nullptr && AddChild(child) == nullptr) {
            delete child;
        }
    };
    add(CreateLoadingHint(hintNumber));
    add(CreateLoadingTasks(tasks));
    for (const char *child : {"LogoFrame", "Logo", "BarPad"}) {
        CreateChildWidget(child, this, file, 0);
    }
    LoadCommon(file, sectionName);
    CreateChildWidget("Back", this, file, 0);
    // The step count comes from PrepareLevelLoad, which therefore has to run before the first
    // LoadStep compares against it.
    stageTotal = PrepareLevelLoad();
}

int UILevelLoading::OnMouseMove(int buttons, int position) {
    return MouseMoveTimes(buttons, position, 2);
}

bool UILevelLoading::LoadStep() {
    // Unlike the application screen, this one counts the stage before setting the bar and does not
    // wait for a Draw. With 4 steps the bar shows 0.25 after the first and 1.0 after the last.
    LoadLevelStep(stage);
    ++stage;
    SetBar(stageTotal > 0 ? float(stage) / float(stageTotal) : 1.0f);
    return stage >= stageTotal;
}

void UILevelLoading::OnLoadingDone() {
    UILoadingMenu::OnLoadingDone();
    if (UIWnd *level = FindChild("Level")) {
        level->SetHidden(true);
    }
}

void UILevelLoading::OnClosed() {
    RunAppAction([](int) { OnLevelLoaded(); }, 0);
}

// The three fields must be set before Load, which already uses them for the caption, the hint and
// the task list. The screen keeps the tasks pointer as given.
UIWnd *CreateLevelLoading(Task::cLevelTaskContainer *tasks, int hint, int level) {
    auto *screen = new UILevelLoading();
    screen->tasks = tasks;
    screen->hintNumber = hint;
    screen->levelNumber = level;
    screen->Load("data/menu/levelLoading.ini", "Main");
    return screen;
}

// ---------------------------------------------------------------------------
// UILoadingHint, UILoadingTasks
// ---------------------------------------------------------------------------

void UILoadingHint::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    x = int16_t(iniGetInt(file, "Frame", "x", 0));
    y = int16_t(iniGetInt(file, "Frame", "y", 0));
    if (hintNumber != 0) {
        // Hint 7 reads "hint7.ini", where each section except "Main" becomes a child widget, so a
        // hint's content can change without code. Hint 0 means no hint and leaves just the frame.
        const std::string hintFile =
            "data/menu/LoadingHints/hint" + std::to_string(hintNumber) + ".ini";
        cIniSectionList sections;
        sections.Load(hintFile.c_str());
        for (int i = 0; i < sections.GetCount(); ++i) {
            const char *child = sections.GetName(i);
            if (strCmpNoCase(child, "Main") != 0) {
                CreateChildWidget(child, this, hintFile.c_str(), 1);
            }
        }
    }
    CreateChildWidget("Frame", this, file, 0);
    strCopyN(name, "Hint", kUINameSize);
}

UIWnd *CreateLoadingHint(int hint) {
    auto *window = new UILoadingHint();
    window->hintNumber = hint;
    window->Load(kHintsIni, "Main");
    return window;
}

void UILoadingTasks::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    UIWnd *box = CreateChildWidget("Box", this, file, 0);
    // Without a task list or a function to make the lines, the window still appears with its box
    // alone.
    if (tasks == nullptr || g_panels.createTaskWnd == nullptr) {
        return;
    }
    for (int i = 0; i < tasks->GetCount(); ++i) {
        Task::cLevelTask *task = tasks->GetAt(i);
        if (task == nullptr || task->isHidden) {
            continue;
        }
        UIWnd *line = g_panels.createTaskWnd(task, kTasksIni);
        // Deleting a null line does nothing, so one branch serves both a line that was not made
        // and a missing box.
        if (line == nullptr || box == nullptr) {
            delete line;
            continue;
        }
        if (AddChild(line) == nullptr) {
            delete line;
            continue;
        }
        box->AddChild(line);
    }
}

UIWnd *CreateLoadingTasks(Task::cLevelTaskContainer *tasks) {
    auto *window = new UILoadingTasks();
    window->tasks = tasks;
    window->Load(kTasksIni, "Main");
    return window;
}

} // namespace Menu
