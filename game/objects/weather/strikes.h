#pragma once

#include <cstdint>

#include "game/core/timers.h"
#include "game/level/map_object.h"

namespace FxManager {
class cSimpleEffect;
}
namespace Game {
struct sLevelHooks;
}

namespace Fx {

// The object templates of the strikes.
constexpr const char *kFxIni = "data/fx/fx.ini";

// A lightning bolt: flashes down onto its target and announces the hit.
class cThunder : public Map::cObject {
public:
    cThunder();

    bool ReadIni(sFilePath file, const char *section) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    void Strike(sPoint target, int targetId, uint8_t flag);

    static constexpr int kLayer = 79;
    static constexpr int kStruckMs = 250;

    sPoint target = {0, 0};
    int32_t targetId = -1;
    uint8_t flag = 0;
    sTimer timer;
    uint8_t struck = 0;
};

// What the meteor and the lava bomb share: the speed from the template, the
// target, the flight and impact effects (the shared prototypes, not owned).
class cFlyingStrike : public Map::cObject {
public:
    cFlyingStrike();
    ~cFlyingStrike() override;
    cFlyingStrike(const cFlyingStrike &) = delete;
    cFlyingStrike &operator=(const cFlyingStrike &) = delete;

    bool ReadIni(sFilePath file, const char *section) override;
    void WriteIni(sFilePath file, const char *section) const override;
    void Animate(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    int32_t targetId = -1;
    uint8_t flag = 0;
    float speed = 0.0f;
    FxManager::cSimpleEffect *flight = nullptr;
    FxManager::cSimpleEffect *impact = nullptr;

protected:
    // The flight effect restarted at the position; event 49.
    void BeginFlight(sPoint targetPoint, sPoint start);
    void FollowFlight();
    // Event 50, the flight effect stopped, the impact started here.
    void Hit();
    void KillFlight();
};

// A meteor falling from above the screen onto its target.
class cMeteor : public cFlyingStrike {
public:
    void OnEvent(const sEventData *event) override;
    bool Tick(int ms) override;

    void Launch(sPoint target, int targetId, uint8_t flag);

    sPoint target = {0, 0};
    sPointF direction = {0.0f, 0.0f};
};

// A lava bomb thrown along a cubic curve from a volcano to its target.
class cVolcanoEruption : public cFlyingStrike {
public:
    bool Tick(int ms) override;

    void Launch(sPoint start, sPoint target, int targetId, uint8_t flag);

    sPointF curve[4] = {}; // start, first control, second control, end
    int32_t distance = 0;
    int32_t travelled = 0;
};

// The strike effects of the thunder controller: 0 lightning, 1 meteor,
// 2 lava bomb from a point; each made from its template and added to the
// level's registry.
void LaunchStrike(int kind, sPoint from, sPoint to, int targetId, bool fire);
// A lava bomb with a 500 ms screen shake (the volcano bonus's throw).
void SpawnVolcanoEruption(sPoint from, sPoint to, int targetId, bool fire);
// Installs LaunchStrike as the level's strike hook.
void FillWeatherHooks(Game::sLevelHooks &hooks);

} // namespace Fx
