#pragma once

#include <cstdint>

#include "engine/ui/ui_wnd.h"
#include "engine/util/containers.h"
#include "game/core/event_hub.h"
#include "game/level/level_model.h"
#include "game/level/level_tips.h"

class cPlayerProfile;

namespace Game {

// The calls of the level view into the in-level interface, the game cursor,
// the level flow and the effects, which other folders build. Each call left
// null does nothing (a query answers "no").
struct sViewHooks {
    // ---- the interface's blocking bytes and windows ----
    bool (*isModal)() = nullptr;
    bool (*isGameMenuOpen)() = nullptr;
    bool (*isStatisticsShown)() = nullptr;
    void (*toggleGameMenu)() = nullptr;
    void (*setModal)(bool modal, bool fade) = nullptr;
    void (*showQuest)(int kind) = nullptr;
    void (*showLevelUp)() = nullptr;
    void (*showStatistics)(int level, int highestLevel, const char *playerName,
                           const sLevelStatistics &result, cPlayerProfile *profile) = nullptr;
    // The build window's place id and chosen building name ("BuyButton").
    bool (*getBuildChoice)(int *placeId, const char **buildingName) = nullptr;
    // Fills and shows the build window for a building place; false when the
    // object is no building place.
    bool (*openBuildWindow)(int placeId) = nullptr;
    // The "Message" child is shown again unless it is disabled.
    void (*showMessageAgain)() = nullptr;
    // The task effect flies from a point to the task's line (task index).
    void (*launchTaskEffect)(int taskIndex, sPoint from) = nullptr;
    // ---- the game cursor and the darkness ----
    void (*setCursorKind)(int kind) = nullptr;
    // False while no game cursor exists.
    bool (*getCursorPos)(sPoint *point) = nullptr;
    void (*moveCursorLight)(sPoint point) = nullptr;
    // Every mouse move over the running level, in screen coordinates.
    void (*mouseMoved)(sPoint point) = nullptr;
    // ---- the level flow (each runs after the current step or input event) ----
    void (*advanceLevel)() = nullptr;
    void (*onLevelWon)(int level) = nullptr;
    void (*onLevelLost)() = nullptr;
    void (*restartLevel)() = nullptr;
    // ---- effects and debug drawing ----
    void (*drawLevelEffects)() = nullptr;
    void (*drawTaskEffect)() = nullptr;
    void (*drawPathGrid)() = nullptr;
    void (*drawPathCache)() = nullptr;
    // ---- the player ----
    // The current player's profile (null: none).
    cPlayerProfile *(*currentProfile)() = nullptr;
};

void SetViewHooks(const sViewHooks &hooks);
const sViewHooks &ViewHooks();

// The window of a running level: turns the player's input into actions for
// the level model, runs the model's tick in every step, draws the map and
// ends the level with its statistics.
// True for the key-down of a keyboard key that was already down: the repeat
// of a key held since it was pressed, perhaps on an earlier screen. It is no
// new press: the screens between the menus and a level, and the level,
// leave it alone.
bool IsHeldKeyRepeat(int key, int lParam);

class cGameView : public UIWnd, public cObserver {
public:
    cGameView();
    // Takes the interface out of the children without deleting it.
    ~cGameView() override;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;
    void OnEvent(const sEventData *event) override;

    void SendAction(sGameAction action);
    void OnLeaveLevel();
    void OnLevelStart(int level);
    void ResetInput();
    void TakeBackArtefacts();
    void Subscribe(cEventDispatcher *hub);
    // The tips' own events (after the interface and the artefact controller).
    void SubscribeTips(cEventDispatcher *hub);

    void SetModel(cGameModel *model) { m_model = model; }
    // The interface becomes the view's child and its interface.
    void SetInterface(UIWnd *interfaceWnd);
    UIWnd *GetInterface() const { return m_interface; }
    // The interface leaves the children, kept alive for the next level.
    void ReleaseInterface();
    bool IsActive() const;
    int GetHoveredId() const { return m_hoveredId; }
    int GetTipsLevel() const { return m_tipsLevel; }
    cTips &Tips() { return m_tips; }
    bool IsStatisticsShown() const { return m_statisticsShown != 0; }
    int GetFoundCount() const { return m_found.Count(); }

    // The cheat word typed with the test switch Game_Chit.
    static constexpr const char *kCheatWord = "qomtix";

private:
    void EndLevel();
    bool ArtefactsAllFound(int level, cPlayerProfile *profile) const;

    cGameModel *m_model = nullptr;
    UIWnd *m_interface = nullptr;
    uint8_t m_statisticsShown = 0;
    uint8_t m_levelAdvanced = 0;
    int32_t m_hoveredId = -1;
    cTips m_tips;
    int32_t m_tipsLevel = 0;
    uint8_t m_tipsOn = 0;
    gSmallArray<uint32_t, 10> m_found;
    gSmallArray<uint8_t, 10> m_foundSimple;
};

} // namespace Game
