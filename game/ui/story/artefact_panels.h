#pragma once

// The in-level collection panels: the picture of an artefact or rune (grey
// until found, its colour wiping in from the bottom when found), the flight
// that carries a found artefact's picture from the map to a panel, the runes
// panel of the level's runes and the artefact panel that slides in while a
// hidden artefact lies on the map.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/ui_widgets.h"
#include "game/core/event_hub.h"
#include "game/core/timers.h"
#include "game/objects/effects/assembled_effects.h"
#include "game/objects/effects/screen_effects.h"

namespace Interface {

constexpr int kEventArtefactPlaced = 65;
constexpr int kEventArtefactLost = 66;
constexpr int kEventArtefactFound = 115;
constexpr int kArtefactRevealMs = 1000;
constexpr int kPanelFlightMs = 1500;

// "artefact": mode 0 not found (grey), 1 found, 2 revealing.
class UIArtefact : public UIWndSprite {
public:
    enum : int { kNotFound = 0, kFound = 1, kRevealing = 2 };
    int mode = kNotFound;
    sTimer reveal;
    bool sound = true;
    float scale = 1.0f;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    void SetMode(int newMode);
};

// A found artefact's picture flying from a map point to a panel.
struct sPanelFlight {
    sTimer timer;
    std::unique_ptr<FxManager::sFlyingTrail> trail;
    std::unique_ptr<FxManager::cSimpleEffect> arrival;
    int endX = 0, endY = 0;
    int32_t id = 0;

    void Start(int32_t artefactId, float flightScale, int fromX, int fromY, int toX, int toY);
    // True on arrival.
    bool Update(int ms);
    void Draw() const;
};

// "RunesInterface": the level's runes, found ones in colour.
class UIRunesInterface : public UIWnd, public Game::cObserver {
public:
    using UIWnd::AddChild;
    using UIWnd::GetChildCount;
    std::vector<std::unique_ptr<sPanelFlight>> flights;
    std::vector<bool> arrived;
    int runesFound = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;
    void OnEvent(const sEventData *event) override;
    void LoadRunes(int level, int showAll);
};

// "ArtefactInterface": slides in while an artefact lies on the map.
class UIArtefactInterface : public UIWnd, public Game::cObserver {
public:
    using UIWnd::AddChild;
    using UIWnd::GetChildCount;
    enum : int { kHidden = 0, kSlidingIn, kShown, kFoundState, kSad, kSlidingOut };
    int panelState = kHidden;
    sTimer slide;
    sTimer sad;
    sTimer found;
    int32_t artefactId = 0;
    std::vector<UIWnd *> pictures;
    std::unique_ptr<sPanelFlight> flight;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    void OnEvent(const sEventData *event) override;
    void OnArtefactPlaced(int32_t id);
    bool OnArtefactFound(sPoint point, int32_t id);
    void ResetForLevel();

private:
    void Reset();
    void SlideOut();
    void ShowChild(const char *childName, bool shown);
};

} // namespace Interface
