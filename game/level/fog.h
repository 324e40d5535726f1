#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/util/containers.h"
#include "game/core/timers.h"
#include "game/level/level_seams.h"
#include "game/level/map_object.h"

namespace Map {

// The fog grid: vertices 10 pixels apart, each row drawn as one strip of
// 2 x columns vertices (the vertex and the one below it).
constexpr int kFogCellSize = 10;
constexpr int kFogRowTexels = kFogColumns * 2;
constexpr int kFogLayerTexels = kFogRows * kFogRowTexels;

// Grid size for a logical screen: (width / 10 + 2) rounded up to a multiple
// of 4 columns, height / 10 + 2 rows, never more than the fixed grid.
int FogGridWidth(int screenWidth);
int FogGridHeight(int screenHeight);

// The strip vertices of the grid: vertex 2c of row r at (10c, 10r), vertex
// 2c + 1 at (10c, 10r + 10), as x, y pairs row after row.
void FillFogVertexPositions(std::vector<float> &positions);

// The centre of the grid cell that holds a point (toward zero).
inline int FogSnap(int v) {
    return (v / kFogCellSize) * kFogCellSize + 5;
}

// Calls f(row, texel, dx, dy) for every vertex of the grid rows and columns
// within reach of the snapped centre (sx, sy), one cell more on each side;
// dx, dy are the vertex's offsets from the centre.
template <class F> void ForEachFogVertexNear(int sx, int sy, int reachX, int reachY, F f) {
    const int r0 = std::max((sy - reachY) / kFogCellSize - 1, 0);
    const int r1 = std::min((sy + reachY) / kFogCellSize + 1, kFogRows - 1);
    const int c0 = (sx - reachX) / kFogCellSize - 1;
    const int c1 = (sx + reachX) / kFogCellSize + 1;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            for (int j = 0; j < 2; ++j) {
                const int texel = 2 * c + j;
                if (texel >= 0 && texel < kFogRowTexels) {
                    f(r, texel, float(kFogCellSize * c - sx), float(kFogCellSize * (r + j) - sy));
                }
            }
        }
    }
}

// Draws the grid as one strip per row with the vertex colours.
void DrawFogStrips(const std::vector<float> &positions, const std::vector<uint32_t> &colors);

// The draw state of the fog and darkness strips: vertex colour and alpha,
// blended.
constexpr sDrawState kFogDrawState = {4, 4, 1, 0x65, 0x0F};

// The 0..255 HSL colour as red, green and blue bytes.
void HslToRgb(int h, int s, int l, uint8_t *red, uint8_t *green, uint8_t *blue);
// HslToRgb on count colours (each channel 0..255) as 0x00RRGGBB words.
void HslToRgbTexels(const int32_t *h, const int32_t *s, const int32_t *l, int count, uint32_t *out);
// Keeps the fog's noise and colour passes to their 128-bit code even where
// the processor has the 256-bit one (the tests compare the two).
void SetFogNoiseNarrow(bool narrow);

// One running reveal animation.
struct sFogReveal {
    sTimer delay;
    sInterpolator radiusX;
    sInterpolator radiusY;
    sPoint centre = {0, 0};
    int32_t ownerId = -1;
    bool isLasting = false;
    bool removeWhenDone = false;
};

// The veil over the level map that the workers uncover; in dark levels the
// night layer whose openings around fires and workers are temporary. One
// object for the whole application, added to every level's registry.
class cFog : public cObject {
public:
    cFog();

    void Init(int screenWidth, int screenHeight);
    void SetupOpacity();
    // The fog part of "map.bin" (kFogValues floats): fractions of maxAlpha.
    void LoadFromMap(cBinaryStream &stream);
    void LoadFromValues(const gArray<float> &values);
    bool IsFogged(sPoint point) const;
    void RevealEllipse(int cx, int cy, int rx, int ry, bool isLasting);
    void SetAlpha(int row, int texel, float value, bool toBase, bool onlyLower);

    void OnEvent(const sEventData *event) override;
    void SubscribeEvents(cEventDispatcher *hub) override;
    void Animate(int ms) override;
    bool Tick(int ms) override;
    void Draw(const sObjectDrawContext *ctx) override;
    // Writes the fog part of "map.bin" from the lasting layer.
    void WriteBin(cBinaryStream &stream) const override;

    int AlphaAt(int row, int texel) const { return int(current[Index(row, texel)] >> 24); }
    int BaseAlphaAt(int row, int texel) const { return int(base[Index(row, texel)] >> 24); }
    uint32_t TexelAt(int row, int texel) const { return current[Index(row, texel)]; }
    int RevealCount() const { return reveals.Count(); }

    int32_t hueMin = 0, hueMax = 0;
    int32_t saturationMin = 0, saturationMax = 0;
    int32_t lightnessMin = 125, lightnessMax = 255;
    float noiseSpeed = 0.0025f;
    float maxAlpha = 245.0f;
    int32_t width = kFogColumns;
    int32_t height = kFogRows;
    float noiseTime = 0.0f;
    bool isClearing = false;
    bool clearWanted = false;
    bool needsNoise = true;
    bool isDark = false;
    int32_t totemCount = 0;
    int32_t totemsRepaired = 0;

private:
    static int Index(int row, int texel) { return row * kFogRowTexels + texel; }
    void UpdateNoise();

    std::vector<uint32_t> current;
    std::vector<uint32_t> base;
    std::vector<float> noiseSums;
    gSmallArray<sFogReveal, 20> reveals;
};

// The application's fog (null before FogInit), and its release at exit.
cFog *GetFog();
void ReleaseFog();

} // namespace Map
