#pragma once

// The root window over a running level and the game's animated cursor. One
// interface and one cursor live from the last loading stage to the exit;
// each level view holds the interface as a child while its level runs.

#include "engine/ui/ui_wnd.h"
#include "game/core/animation_instance.h"
#include "game/core/event_hub.h"

namespace Interface {

class UIResourceInterface;
class UIGameTimeInterface;
class UITaskInterface;
class UIBuildBuildingWnd;

class UIInterface : public UIWnd, public Game::cObserver {
public:
    bool modal = false;
    bool gameMenu = false;
    bool statistics = false;
    UIWnd *achievementPanel = nullptr;

    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Draw() override;
    int HitTest(int px, int py) override;
    void OnEvent(const sEventData *event) override;

    void SetModal(bool modalOn, bool fade);
    void ToggleGameMenu();
    void ShowQuest(int kind);
    void ShowBuildWindow(bool show);
    void ShowStatistics();
    void ShowLevelUp();
    void OnArtefactFound(int id, sPoint point);
    void ResetForLevel(int level);
    void ShowStartMessage(bool show);

    UIResourceInterface *Resources() const;
    UIGameTimeInterface *Time() const;
    UITaskInterface *Tasks() const;
    UIBuildBuildingWnd *BuildMenu() const;

private:
    // Adds a panel that also observes the level's events; deleted when the
    // child list is full.
    template <class T> bool AddPanel(T *panel, const char *panelName);
};

struct sGameCursor {
    static constexpr int kKinds = 5;
    sAnimInstance anims[kKinds];
    int kind = 0;
    int savedKind = 0;
    int x = 0, y = 0;
    bool hidden = false;

    sGameCursor();
    ~sGameCursor();
    sGameCursor(const sGameCursor &) = delete;
    sGameCursor &operator=(const sGameCursor &) = delete;

    void Update();
    void Draw();
    void SetPos(int px, int py);
};

// Registers "resourceValue" with the game's widget factory and puts the
// cursor and interface calls into the application's, the level's and the
// level view's call tables (their other entries are kept).
void InstallLevelInterface();

void CreateGameCursorAndInterface();
void ReleaseGameCursorAndInterface();
void ResetInterfaceForLevel(int level);

// Null while none exists.
UIInterface *GetInterface();
sGameCursor *GetGameCursor();
// False while no game cursor exists.
bool GetGameCursorPos(sPoint *point);
// The player's cursor switch (on at start).
void SetGameCursorSwitch(bool drawOwnCursor);

} // namespace Interface
