#pragma once

// The second page of the level statistics: a horn filling with the diamonds
// collected while diamond pictures fly into it, effects riding the fill line,
// a counter, and at the end a gold or silver seal.

#include <memory>

#include "engine/ui/ui_wnd.h"
#include "game/core/animation_instance.h"
#include "game/core/timers.h"
#include "game/objects/effects/screen_effects.h"
#include "game/ui/overlays/statistics_window.h"

struct sSound;

namespace Interface {

constexpr const char *kDiamondsIni = "data/interface/UIDiamondsStatistics.ini";

// Diamonds flying along curves into the horn (screen coordinates).
class UIFlyingDiamonds : public UIWnd {
public:
    static constexpr int kParticles = 150;
    struct sParticle {
        sInterpolator scale, alpha;
        sAnimInstance anim;
        sPoint p0{}, p1{}, p2{};
        float t = 0.0f;
        sPointF current{};
        bool done = true;
    };

    sParticle particles[kParticles];
    sTimer emission;
    int quota = 0;
    bool stopped = true;

    UIFlyingDiamonds();
    void Start() override;
    void Stop();
    // True once stopped and every particle is done.
    int Update(int ms) override;
    int Draw() override;
    int LiveCount() const;

private:
    void Respawn(sParticle &particle);
};

class UIDiamondsStatistics : public UIWnd {
public:
    enum : int { kWaiting = 0, kCounting = 1, kSeal = 2, kDone = 3 };
    static constexpr int kHornEffects = 4;
    struct sHornEffect {
        sPointF p[3] = {};
        std::unique_ptr<FxManager::cSimpleEffect> effect;
    };

    int pageState = kDone;
    sTimer startTimer;
    sInterpolator horn;
    sInterpolator count;
    int collected = 0;
    int levelDiamonds = 0;
    sSealStamp seal;
    bool gold = false;
    sHornEffect hornFx[kHornEffects];
    std::unique_ptr<FxManager::cSimpleEffect> fullFx;
    int fullX = 0, fullY = 0;
    UIFlyingDiamonds flying;
    sSound *hornSound = nullptr;

    UIDiamondsStatistics();
    ~UIDiamondsStatistics() override;

    void Load(sFilePath iniFile, const char *section) override;
    int Move(int dx, int dy) override;
    int OnMouseMove(int buttons, int position) override;
    int Update(int ms) override;
    int Draw() override;

    using UIWnd::Start;
    void Start(int diamondsCollected, int diamondsOfLevel);
    // True when the page was already done.
    bool Finish();
    // The horn's fill line: the y the horn effects ride (screen coordinates).
    int FillLineY() const;

    // The parameter of the curve point whose y meets the line (ten halvings).
    static float CurveParamAtY(const sPointF p[3], float lineY);
    static sPointF CurvePoint(const sPointF p[3], float t);

private:
    void Reset();
    void StopEmitting();
    void ShowStar();
};

} // namespace Interface
