#pragma once

#include <cstdint>
#include <vector>

#include "engine/util/containers.h"
#include "game/level/fog.h"
#include "game/level/map_object.h"

namespace Map {

// The night that falls over a level when its time runs short: a darkness
// mesh on the fog's vertex grid with a target and a drawn darkness per
// vertex. Repaired totems cut lasting holes into it; the cursor carries a
// moving light.
class cDark : public cObject {
public:
    struct sPendingLight {
        float x = 0.0f;
        float y = 0.0f;
        float radius = 0.0f;
    };

    cDark();

    void BuildMesh(int screenWidth, int screenHeight);
    void StartFalling(int durationMs);
    void MoveCursorLight(sPoint point);
    void OnLight(sPoint point, int radius);
    void LightCircle(sPoint centre, int radius, bool light, bool lasting);
    void SetVertex(int row, int texel, float v, bool light, bool lasting);

    void OnEvent(const sEventData *event) override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;

    bool HasMesh() const { return !colors.empty(); }
    int AlphaAt(int row, int texel) const { return int(colors[Index(row, texel)] >> 24); }
    uint32_t TargetAt(int row, int texel) const { return targets[Index(row, texel)]; }
    int PendingCount() const { return pending.Count(); }

    int32_t width = 0;
    int32_t height = 0;
    bool isFalling = false;
    int32_t elapsed = 0;
    int32_t duration = 0;
    int32_t current = 0;
    int32_t targetLevel = 0;
    sPoint cursorLight = {0, 0};

private:
    static size_t Index(int row, int texel) { return size_t(row) * kFogRowTexels + size_t(texel); }

    std::vector<float> positions;
    std::vector<uint32_t> colors;
    std::vector<uint32_t> targets;
    gSmallArray<sPendingLight, 10> pending;
    // The fall has ended in a tick but its last darkness is not drawn yet
    // (the registry animates before it ticks).
    bool m_lastFallStepPending = false;
};

} // namespace Map
