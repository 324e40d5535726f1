/*
 * Covers the screen with a grid of dark alpha values and cuts light into it. StartFalling sets the
 * level to reach, Tick advances the common level with time, and Animate writes it to the vertices.
 * Lights from event 28 lower the targets of nearby vertices, while the cursor light changes just
 * the colours shown. Lights that come too early wait in pending until StartFalling applies them.
 * BuildMesh has to come first, since LightCircle and Animate do nothing without a mesh.
 */
#include "game/level/darkness.h"

#include <algorithm>
#include <cmath>

#include "engine/gfx/draw_batch.h"
#include "game/core/event_hub.h"

namespace Map {

namespace {

constexpr int kCursorLightRadius = 80;

uint32_t Round(float value) {
    // Negative values are raised to 0 first, because the unsigned conversion would wrap them to
    // huge numbers.
    return uint32_t(std::max(0L, std::lround(value)));
}

} // namespace

cDark::cDark() {
    layer = 91;
    id = 10001;
    flags &= ~(kObjClickable | kObjPickable | kObjHeap);
    flags |= kObjHidden;
}

void cDark::BuildMesh(int screenWidth, int screenHeight) {
    width = FogGridWidth(screenWidth);
    height = FogGridHeight(screenHeight);
    colors.assign(size_t(kFogLayerTexels), 0u);
    targets.assign(size_t(kFogLayerTexels), uint32_t(targetLevel));
    FillFogVertexPositions(positions);
}

// A v of 0 lights the vertex fully and 1 leaves it at its target. Lighting does not raise the
// present alpha, so overlapping lights do not darken each other; restoring returns to the common
// level, capped by the vertex's target.
void cDark::SetVertex(int row, int texel, float v, bool light, bool lasting) {
    v = std::clamp(v, 0.0f, 1.0f);
    const size_t i = Index(row, texel);
    uint32_t &target = targets[i];
    const float lit = float(target) * v;
    const uint32_t alpha = colors[i] >> 24;
    const uint32_t value =
        light ? Round(std::min(float(alpha), lit)) : Round(std::min(float(current), lit));
    colors[i] = (colors[i] & 0x00FFFFFFu) | (std::min(value, 255u) << 24);
    if (lasting) {
        // Keeps a light cut during the fall from freezing the momentary alpha. With target 120, v
        // 0.5 and alpha 30, the colour stays 30 but the target becomes 60, so the vertex goes on
        // darkening to 60.
        target = Round(std::max(float(value), lit));
    }
}

void cDark::LightCircle(sPoint centre, int radius, bool light, bool lasting) {
    // No mesh or no radius: nothing to light.
    if (!HasMesh() || radius <= 0) {
        return;
    }
    const float r2 = float(radius) * float(radius);
    ForEachFogVertexNear(FogSnap(centre.x), FogSnap(centre.y), radius, radius,
                         [&](int r, int texel, float dx, float dy) {
                             // Compares squared distances, which saves a root. The core up to t =
                             // 0.2 is fully lit; beyond it v grows evenly, 0.45 at t = 0.6 and
                             // nearly 0.9 at the rim.
                             const float t = (dx * dx + dy * dy) / r2;
                             if (t < 1.0f) {
                                 float v = 1.0f;
                                 if (light) {
                                     v = t < 0.2f ? 0.0f : (t - 0.2f) * 1.125f;
                                 }
                                 SetVertex(r, texel, v, light, lasting);
                             }
                         });
}

void cDark::StartFalling(int durationMs) {
    if (durationMs <= 0) {
        return;
    }
    duration = durationMs;
    isFalling = true;
    targetLevel = 120;
    // Has to come before the pending lights are applied, or it would wipe out the targets they
    // lower.
    std::fill(targets.begin(), targets.end(), uint32_t(targetLevel));
    for (int i = 0; i < pending.Count(); ++i) {
        const sPendingLight &p = pending[i];
        LightCircle(sPoint{int(std::lround(p.x)), int(std::lround(p.y))},
                    int(std::lround(p.radius)), true, true);
    }
    SetHidden(false);
}

void cDark::OnLight(sPoint point, int radius) {
    // A target level of 0 leaves nothing to cut light into, so the light is queued.
    if (targetLevel != 0) {
        LightCircle(point, radius, true, true);
    } else {
        pending.PushBack(sPendingLight{float(point.x), float(point.y), float(radius)});
    }
}

void cDark::MoveCursorLight(sPoint point) {
    // The old circle is restored before the new one is lit, so that their overlap ends up lit.
    // During the fall Animate rewrites all vertices, which makes restoring needless.
    if (!isFalling) {
        if (point == cursorLight) {
            return;
        }
        LightCircle(cursorLight, kCursorLightRadius, false, false);
    }
    LightCircle(point, kCursorLightRadius, true, false);
    cursorLight = point;
}

void cDark::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(28, this);
    }
}

void cDark::OnEvent(const sEventData *event) {
    cObject::OnEvent(event);
    if (event != nullptr && event->id == 28) {
        OnLight(sPoint{event->x, event->y}, event->value0);
    }
}

bool cDark::Tick(int ms) {
    if (isFalling) {
        elapsed += ms;
        // With a level of 120 and a duration of 2000, 500 ms gives 30. The minimum stops the
        // overshoot of the last step.
        current = duration > 0
                      ? std::min(int32_t(int64_t(targetLevel) * elapsed / duration), targetLevel)
                      : targetLevel;
        if (elapsed > duration) {
            isFalling = false;
            // Asks Animate for one more pass after the fall has ended, so that the vertices reach
            // their full targets.
            m_lastFallStepPending = true;
        }
    }
    return false;
}

void cDark::Animate(int ms) {
    cObject::Animate(ms);
    if (!HasMesh()) {
        return;
    }
    if ((isFalling || m_lastFallStepPending) && duration > 0) {
        m_lastFallStepPending = false;
        for (int r = 0; r < kFogRows; ++r) {
            for (int c = 0; c < kFogColumns; ++c) {
                const int64_t target = targets[Index(r, 2 * c)];
                // Each vertex heads for its own target: halfway through the fall, one with target
                // 60 has alpha 30 while an unlit one at 120 has 60.
                const uint32_t a = uint32_t(std::min(target * elapsed / duration, target));
                for (int j = 0; j < 2; ++j) {
                    uint32_t &texel = colors[Index(r, 2 * c + j)];
                    texel = (texel & 0x00FFFFFFu) | (std::min(a, 255u) << 24);
                }
            }
        }
        // The loop above has overwritten the cursor's circle, so it is cut in again.
        LightCircle(cursorLight, kCursorLightRadius, true, false);
    }
    // The second texel of each pair repeats the first one of the row below, so adjoining rows
    // agree on the alpha where they meet. This comes last in order to pick up the changes made by
    // the fall and the lights.
    for (int r = 1; r + 1 < kFogRows; ++r) {
        for (int c = 0; c < kFogColumns; ++c) {
            colors[Index(r, 2 * c + 1)] = colors[Index(r + 1, 2 * c)];
        }
    }
}

void cDark::Draw(const sObjectDrawContext *) {
    DrawFogStrips(positions, colors);
}

// --- the map loader's calls ---

cObject *CreateDarkness() {
    return new cDark();
}

void DarknessBuildMesh(cObject *darkness, int width, int height) {
    if (auto *dark = dynamic_cast<cDark *>(darkness)) {
        dark->BuildMesh(width, height);
    }
}

void DeleteDarkness(cObject *darkness) {
    delete darkness;
}

} // namespace Map
