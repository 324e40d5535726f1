#pragma once

// The loading screens: a full screen that fades in, runs one stage of long
// work per update step while its bar grows, then waits for a key (when it has
// "PressAnyKey") or for "waitPeriod", fades out and hands over. The
// application loading runs the application's stages; the level loading runs
// the level's and shows its caption, runes, artefact, a hint and its tasks.

#include "game/core/widgets/core_widgets.h"

namespace Task {
class cLevelTaskContainer;
class cLevelTask;
} // namespace Task

namespace Menu {

class UILoadingMenu : public Core::UIMenuWithFade {
public:
    enum : int { kLoading = 0, kWaiting = 1, kClosingPhase = 2 };
    int phase = kLoading;
    int stage = 0;
    int stageTotal = 0;
    sTimer waitTimer;

    int OnKeyDown(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;

    virtual void OnLoadingDone();
    virtual void StartClose();
    virtual void OnClosed();
    // Runs one stage; true when the last one has run.
    virtual bool LoadStep();

protected:
    // "PressAnyKey" (hidden until the stages are done) and "Bar"; the wait
    // period.
    void LoadCommon(sFilePath iniFile, const char *section);
    void SetBar(float value);
    // The focus under the mouse, then the focused child's move (`times`
    // times), then the base.
    int MouseMoveTimes(int buttons, int position, int times);
};

class UIGameLoading : public UILoadingMenu {
public:
    bool drawn = false;

    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int Draw() override;
    void OnClosed() override;
    bool LoadStep() override;
};

class UILevelLoading : public UILoadingMenu {
public:
    Task::cLevelTaskContainer *tasks = nullptr; // not owned
    int hintNumber = 0;
    int levelNumber = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    void OnLoadingDone() override;
    void OnClosed() override;
    bool LoadStep() override;

private:
    void LoadRunesAndArtefact();
};

class UILoadingHint : public UIWnd {
public:
    int hintNumber = 0;
    void Load(sFilePath iniFile, const char *section) override;
};

class UILoadingTasks : public UIWnd {
public:
    Task::cLevelTaskContainer *tasks = nullptr; // not owned
    void Load(sFilePath iniFile, const char *section) override;
};

UIWnd *CreateAppLoading();
UIWnd *CreateLevelLoading(Task::cLevelTaskContainer *tasks, int hint, int level);
UIWnd *CreateLoadingHint(int hint);
UIWnd *CreateLoadingTasks(Task::cLevelTaskContainer *tasks);

// The in-level interface's windows that the level loading shows. Until that
// interface is built each entry gives null and the screen goes on without
// the window.
struct sLoadingPanels {
    // The runes panel filled for the level ("data/interface/UIRunesInterface.ini").
    UIWnd *(*createRunesPanel)(int level) = nullptr;
    // The artefact picture of the level's balance in its found look; null
    // when the level names no artefact.
    UIWnd *(*createArtefact)(int level) = nullptr;
    // A task's line for the loading screen, from the given layout file; null
    // while the in-level interface does not exist.
    UIWnd *(*createTaskWnd)(Task::cLevelTask *task, const char *iniFile) = nullptr;
};
void SetLoadingPanels(const sLoadingPanels &panels);
const sLoadingPanels &LoadingPanels();

} // namespace Menu
