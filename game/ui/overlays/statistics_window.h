#pragma once

// The level statistics window: the results of a finished level counted up
// one after the other, the artefacts and runes of the level, and the gold or
// silver seal stamped onto the page of a won level; then the diamonds page.

#include <memory>

#include "engine/ui/ui_wnd.h"
#include "game/core/timers.h"
#include "game/level/level_model.h"
#include "game/objects/effects/screen_effects.h"

class CBaseSprite;
class cPlayerProfile;
struct sSound;

namespace Interface {

class UIDiamondsStatistics;

constexpr const char *kStatisticsIni = "data/interface/statistics.ini";

// A seal picture flying onto the page while shrinking from three times its
// size, then shaking for a moment.
struct sSealStamp {
    enum : int { kIdle = 0, kFlying = 1, kShaking = 2, kDone = 3 };
    enum : int { kGold = 0, kSilver = 1 };

    int state = kIdle;
    CBaseSprite *sprites[2] = {};
    int which = kGold;
    int startX = 0, startY = 0, targetX = 0, targetY = 0;
    sInterpolator x, y, scale;
    sTimer shake;
    std::unique_ptr<FxManager::cSimpleEffect> effect;

    sSealStamp();
    ~sSealStamp();
    sSealStamp(const sSealStamp &) = delete;
    sSealStamp &operator=(const sSealStamp &) = delete;

    // Gold and silver pictures from the "ignore" keys of "GoldSeal" and
    // "SilverSeal"; the effect copied from its prototype.
    void LoadSprites(sFilePath iniFile);
    void Start(int duration, int whichSeal);
    // True when the shake ends.
    bool Update(int ms, bool sound);
    void Draw() const;
    void Finish(int whichSeal);
};

class UILevelStatistics : public UIWnd {
public:
    enum : int {
        kFadeIn = 0,
        kTasks = 1,
        kResources = 2,
        kDiamonds = 3,
        kTime = 4,
        kTotal = 6,
        kSeal = 8,
        kWaiting = 9,
        kDiamondsPage = 10,
        kDiamondsDone = 11,
        kClosed = 13
    };

    int phase = kClosed;
    int level = 0;
    sLevelStatistics result;
    cPlayerProfile *profile = nullptr;
    sSealStamp seal;
    int sealStartX = 0, sealStartY = 0, sealX = 0, sealY = 0;
    sInterpolator fader;
    sApproachValue counter;
    int artefactsCount = 0;
    sTimer sealWait;
    sSound *countSound = nullptr;
    UIWnd *closer = nullptr;

    UILevelStatistics();
    ~UILevelStatistics() override;

    void Load(sFilePath iniFile, const char *section) override;
    // The box and its icons move once: the box places them again.
    int Move(int dx, int dy) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;

    void ShowResults(int levelNumber, const char *playerName, const sLevelStatistics &results,
                     cPlayerProfile *playerProfile);
    UIDiamondsStatistics *DiamondsPage() const;

private:
    void ShowNamed(const char *childName);
    void StartCount(int from, int to, int duration);
    bool CountStep(const char *numberName);
    void ShowGainedKinds();
    void FillArtefactsBox();
    void GoToDiamondsPage();
    void Skip();
    void Close(UIWnd *sender);
    // The level's own diamonds: the scores of the bonuses on its map at the
    // start (diamonds spawned later are collected on top of them).
    bool HadDiamonds() const { return result.bonusScoreAtStart > 0; }
};

// Shows a child of a statistics page: not hidden, fully opaque.
void ShowPageChild(UIWnd *window);

// A new window loaded from the statistics file, section "Main" (hidden).
UILevelStatistics *CreateStatisticsWindow();

// The level view's entries: the window the interface holds as its child
// "Statistics" is registered here; the show fills it with the results.
void SetStatisticsWindow(UILevelStatistics *window);
void ShowLevelStatistics(int level, int highestLevel, const char *playerName,
                         const sLevelStatistics &result, cPlayerProfile *profile);
bool IsLevelStatisticsShown();

} // namespace Interface
