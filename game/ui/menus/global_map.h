#pragma once

// The global map between the main menu and the levels: the living map of the
// four episodes with one totem per level, the episode gates and the objects
// that appear as the player advances; a panel over the hovered totem with
// the level's caption, best time, score and artefacts; a first click on a
// totem makes its level current, a second one within 300 ms (or "Play")
// starts it, after a question when the level is already won.

#include <memory>

#include "game/core/timers.h"
#include "game/core/widgets/core_widgets.h"
#include "game/ui/menus/dialogs.h"

namespace Game {
class cSoundsController;
}

namespace Map {
class cObject;
class cGlobalMapGate;
class cObjectManager;
class cPathFinder;
class cTotemForWorldMap;
} // namespace Map

namespace Menu {

constexpr const char *kGlobalMapIni = "data/menu/globalMap.ini";
constexpr const char *kGlobalTotemInfoIni = "data/menu/globalTotemInfo.ini";
constexpr const char *kGlobalMapSounds = "data/maps/51/sounds.ini";

class UIGlobalMapTotemInfo : public UIWnd {
public:
    static constexpr int kFadeMs = 500;

    int level = 0;
    int score = 0;
    int timeSeconds = 0;
    int artefactsFound = 0;
    int artefactsTotal = 0;
    sInterpolator fade;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;

    void Show(int score, int timeSeconds, int found, int level, int total, int x, int y);
    void Hide();
    // The medal row: the medal won on the level, none before it is won.
    enum : int { kNoMedal = 0, kSilverMedal = 1, kGoldMedal = 2 };
    void SetMedal(int medal);
};

// The frame window with the map's "Menu", "Play" and "Book" buttons; its
// commands go to the global map.
class UIGlobalMapInterface : public Core::UIWndWithMouseTest {
public:
    void Load(sFilePath iniFile, const char *section) override;
};

class UIGlobalMap : public UIWnd {
public:
    static constexpr int kDoubleClickMs = 300;

    bool startRequested = false;
    Map::cTotemForWorldMap *hoveredTotem = nullptr;  // not owned
    UIGlobalMapTotemInfo *totemInfo = nullptr;       // a child
    Map::cTotemForWorldMap *selectedTotem = nullptr; // not owned
    sTimer doubleClick;
    cPopupSlot popup;
    Game::cSoundsController *sounds = nullptr;
    Map::cGlobalMapGate *hoveredGate = nullptr; // not owned; a closed one

    ~UIGlobalMap() override;
    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;

    // The map's objects (the application's global map unless set otherwise)
    // and the path finder of its figures; refreshes them from the profile.
    void SetObjectManager(Map::cObjectManager *objects, Map::cPathFinder *finder);
    Map::cObjectManager *GetObjectManager() const { return m_manager; }

    void Refresh(bool appearing);
    void RefreshTotems(bool appearing);
    void UpdateGates(int levelMax);
    void UpdateObjects(int levelMax);
    void ShowTotemInfoFor(Map::cTotemForWorldMap *totem);
    // True when the click started the level.
    bool ClickTotem(Map::cTotemForWorldMap *totem);
    bool TryPlayCurrentLevel();

    // The medal a totem's level has earned (UIGlobalMapTotemInfo's kinds).
    static int MedalOfLevel(int level);
    // The note over a hovered closed gate (null without its section).
    const UIWnd *GateNote() const { return m_gateNote.get(); }

private:
    Map::cObject *ObjectAt(int position) const;
    void LoadMarks(sFilePath iniFile);
    void DrawTotemMarks();
    void DrawGateNote();
    void HoverGate(Map::cGlobalMapGate *gate);

    Map::cObjectManager *m_manager = nullptr; // not owned
    Map::cPathFinder *m_finder = nullptr;     // not owned
    // Drawn over the map, no children: each shown totem's number plaque and
    // the medal of its level, and the note over a hovered closed gate, all
    // from sections of the map's file.
    std::unique_ptr<UIWnd> m_totemNumber, m_goldMedal, m_silverMedal, m_gateNote;
    sPoint m_numberOffset{0, 0}, m_medalOffset{0, 0}, m_noteOffset{0, 0};
};

// The objects a new global map shows: the application's second menu map,
// unless other objects are set here (checks); null restores the default.
void SetGlobalMapObjects(Map::cObjectManager *objects, Map::cPathFinder *finder);

UIWnd *CreateGlobalMap();
UIGlobalMapTotemInfo *CreateTotemInfo();

} // namespace Menu
