#include "game/level/fog.h"

#include <algorithm>
#include <cmath>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "game/core/event_hub.h"
#include "game/core/name_hash.h"
#include "game/core/random_streams.h"
#include "game/core/test_switches.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"

namespace Map {

namespace {

constexpr int kLattice = 64;
constexpr int kOctaves = 5;

// One axis entry of an octave: the blend weights and the two lattice indices.
struct sOctaveEntry {
    float f = 0.0f;
    float g = 1.0f;
    int n = 0;
    int n1 = 0;
};

// Built by Init and shared by every fog.
struct sFogTables {
    bool built = false;
    std::vector<float> lattice; // [t][y][x]
    sOctaveEntry columns[kOctaves][kFogColumns];
    sOctaveEntry rows[kOctaves][kFogRows];
    std::vector<float> positions; // kFogRows x kFogRowTexels x (x, y)
};

sFogTables &Tables() {
    static sFogTables tables;
    return tables;
}

int Mod64(int n) {
    return ((n % kLattice) + kLattice) % kLattice;
}

sOctaveEntry OctaveEntry(int i, int k) {
    const float u = float(i) / float(1 << k);
    const float n = std::floor(u);
    sOctaveEntry e;
    e.f = u - n;
    e.g = 1.0f - e.f;
    e.n = Mod64(int(n));
    e.n1 = Mod64(int(n) - 1);
    return e;
}

cFog *g_fog = nullptr;

void RevealAroundWorker(sPoint centre, int radius) {
    if (g_fog != nullptr) {
        g_fog->RevealEllipse(centre.x, centre.y, radius, radius, false);
    }
}

uint32_t WithAlpha(uint32_t texel, int alpha) {
    return (texel & 0x00FFFFFFu) | (uint32_t(alpha & 0xFF) << 24);
}

} // namespace

int FogGridWidth(int screenWidth) {
    const int w = (screenWidth / kFogCellSize + 2 + 3) / 4 * 4;
    return std::clamp(w, 1, kFogColumns);
}

int FogGridHeight(int screenHeight) {
    return std::clamp(screenHeight / kFogCellSize + 2, 1, kFogRows);
}

void FillFogVertexPositions(std::vector<float> &positions) {
    positions.resize(size_t(kFogLayerTexels) * 2);
    for (int r = 0; r < kFogRows; ++r) {
        for (int c = 0; c < kFogColumns; ++c) {
            float *p = &positions[(size_t(r) * kFogRowTexels + size_t(2 * c)) * 2];
            p[0] = float(kFogCellSize * c);
            p[1] = float(kFogCellSize * r);
            p[2] = float(kFogCellSize * c);
            p[3] = float(kFogCellSize * r + kFogCellSize);
        }
    }
}

void DrawFogStrips(const std::vector<float> &positions, const std::vector<uint32_t> &colors) {
    if (positions.size() < size_t(kFogLayerTexels) * 2 || colors.size() < size_t(kFogLayerTexels)) {
        return;
    }
    for (int r = 0; r < kFogRows; ++r) {
        sPolygonDrawRecord record;
        record.state = kFogDrawState;
        record.vertexCount = kFogRowTexels;
        record.xy = &positions[size_t(r) * kFogRowTexels * 2];
        record.colors = &colors[size_t(r) * kFogRowTexels];
        grDrawPolygon(record);
    }
}

void HslToRgb(int h, int s, int l, uint8_t *red, uint8_t *green, uint8_t *blue) {
    const int v = l < 128 ? (l * (256 + s)) >> 8 : (((256 - l) * s) + 256 * l) >> 8;
    int r = 0;
    int g = 0;
    int b = 0;
    if (v > 0) {
        const int m = 2 * l - v;
        const int sextant = (6 * h) >> 8;
        const int frac = 6 * h - 256 * sextant;
        const int q = ((v - m) * frac) >> 8;
        const int up = m + q;
        const int down = v - q;
        switch (sextant) {
        case 0:
            r = v, g = up, b = m;
            break;
        case 1:
            r = down, g = v, b = m;
            break;
        case 2:
            r = m, g = v, b = up;
            break;
        case 3:
            r = m, g = down, b = v;
            break;
        case 4:
            r = up, g = m, b = v;
            break;
        case 5:
            r = v, g = m, b = down;
            break;
        default:
            r = g = b = l;
            break;
        }
    }
    *red = uint8_t(std::clamp(r, 0, 255));
    *green = uint8_t(std::clamp(g, 0, 255));
    *blue = uint8_t(std::clamp(b, 0, 255));
}

cFog::cFog()
    : current(kFogLayerTexels, 0xFF000000u), base(kFogLayerTexels, 0xFF000000u),
      noiseSums(size_t(kFogRows) * kFogColumns, 0.0f) {
    layer = 90;
    id = 10000;
    flags &= ~(kObjClickable | kObjPickable | kObjHeap | kObjDestroyOnly);
}

void cFog::Init(int screenWidth, int screenHeight) {
    width = FogGridWidth(screenWidth);
    height = FogGridHeight(screenHeight);
    SetupOpacity();
    noiseSpeed = 0.0025f;
    // The shared tables are filled anew from the visual stream on every call
    // (once at start-up in the game).
    sFogTables &t = Tables();
    t.lattice.resize(size_t(kLattice) * kLattice * kLattice);
    for (float &value : t.lattice) {
        value = float(Random::get(32768, 1)) / 32768.0f;
    }
    for (int k = 0; k < kOctaves; ++k) {
        for (int c = 0; c < kFogColumns; ++c) {
            t.columns[k][c] = OctaveEntry(c, k);
        }
        for (int r = 0; r < kFogRows; ++r) {
            t.rows[k][r] = OctaveEntry(r, k);
        }
    }
    FillFogVertexPositions(t.positions);
    t.built = true;
}

void cFog::SetupOpacity() {
    hueMin = hueMax = 0;
    saturationMin = saturationMax = 0;
    if (isDark) {
        lightnessMin = 0;
        lightnessMax = 20;
        maxAlpha = float(iniGetInt("data/balance.ini", "Main", "darkOpacity", 0));
    } else {
        lightnessMin = 125;
        lightnessMax = 255;
        maxAlpha = 241.0f;
    }
}

void cFog::LoadFromMap(cBinaryStream &stream) {
    gArray<float> values;
    values.Reserve(kFogValues);
    for (int i = 0; i < kFogValues; ++i) {
        values.PushBack(stream.ReadFloat());
    }
    LoadFromValues(values);
}

void cFog::LoadFromValues(const gArray<float> &values) {
    for (int i = 0; i < kFogLayerTexels; ++i) {
        const float v = i < values.Count() ? values[i] : 1.0f;
        // A broken value (not a number) reads as closed fog.
        const float fraction = std::isnan(v) ? 1.0f : std::clamp(v, 0.0f, 1.0f);
        const int alpha = int(std::lround(maxAlpha * fraction));
        current[size_t(i)] = WithAlpha(current[size_t(i)], alpha);
        base[size_t(i)] = WithAlpha(base[size_t(i)], alpha);
    }
    isClearing = false;
    clearWanted = false;
    totemsRepaired = 0;
    reveals.Clear();
}

void cFog::WriteBin(cBinaryStream &stream) const {
    const std::vector<uint32_t> &layerData = isDark ? base : current;
    for (uint32_t texel : layerData) {
        stream.WriteFloat(maxAlpha > 0.0f ? float(texel >> 24) / maxAlpha : 0.0f);
    }
}

bool cFog::IsFogged(sPoint point) const {
    if (GetTestSwitch(Game_Map_Hide_Fog) != 0) {
        return false;
    }
    const int c = point.x / kFogCellSize;
    const int r = point.y / kFogCellSize;
    if (c < 0 || r < 0 || c >= kFogColumns || r >= kFogRows) {
        return true;
    }
    return maxAlpha - float(AlphaAt(r, 2 * c)) < 10.0f;
}

void cFog::SetAlpha(int row, int texel, float value, bool toBase, bool onlyLower) {
    value = std::clamp(value, 0.0f, 1.0f);
    std::vector<uint32_t> &target = (toBase && isDark) ? base : current;
    uint32_t &t = target[size_t(Index(row, texel))];
    float alpha = maxAlpha * value;
    if (onlyLower) {
        alpha = std::min(alpha, float(t >> 24));
    }
    t = WithAlpha(t, int(alpha));
}

void cFog::RevealEllipse(int cx, int cy, int rx, int ry, bool isLasting) {
    if (ry == 0) {
        ry = rx;
    }
    // A zero or negative radius opens nothing.
    if (rx <= 0 || ry <= 0) {
        return;
    }
    const int m = std::max(rx, ry);
    const float rx2 = float(rx) * float(rx);
    const float ry2 = float(ry) * float(ry);
    ForEachFogVertexNear(FogSnap(cx), FogSnap(cy), m + 50, m + 50,
                         [&](int r, int texel, float dx, float dy) {
                             const float t = dy * dy / ry2 + dx * dx / rx2;
                             if (t < 1.0f) {
                                 const float value = t < 0.2f ? 0.0f : (t - 0.2f) * 1.25f * 0.9f;
                                 SetAlpha(r, texel, value, isLasting, true);
                             }
                         });
}

void cFog::SubscribeEvents(cEventDispatcher *hub) {
    if (hub != nullptr) {
        hub->Subscribe(27, this);
        hub->Subscribe(26, this);
        hub->Subscribe(31, this);
    }
}

void cFog::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    switch (event->id) {
    case 26:
        if (event->value2 == 0) {
            RevealEllipse(event->x, event->y, event->value0, event->value1, true);
        } else {
            sFogReveal reveal;
            reveal.delay.period = event->value3;
            reveal.delay.value = 0;
            reveal.delay.flags = 0;
            reveal.radiusX.SetFromInts(event->value2, 0, event->value0);
            reveal.radiusY.SetFromInts(event->value2, 0, event->value1);
            reveal.centre = sPoint{event->x, event->y};
            reveal.ownerId = event->objectId;
            reveal.isLasting = event->value4 != 0;
            reveal.removeWhenDone = reveal.isLasting;
            reveals.PushBack(reveal);
        }
        break;
    case 27:
        for (int i = 0; i < reveals.Count(); ++i) {
            sFogReveal &reveal = reveals[i];
            if (reveal.ownerId == event->objectId) {
                const int duration = reveal.radiusX.timer.period;
                reveal.radiusX.Set(duration, reveal.radiusX.to, 0.0f);
                reveal.radiusY.Set(duration, reveal.radiusY.to, 0.0f);
                reveal.radiusX.Restart();
                reveal.radiusY.Restart();
                reveal.removeWhenDone = true;
                break;
            }
        }
        break;
    case 31:
        ++totemsRepaired;
        if (totemsRepaired == totemCount) {
            clearWanted = true;
            StartTotemWalkingFire(0.0f, -1000.0f);
        }
        break;
    default:
        break;
    }
}

bool cFog::Tick(int ms) {
    if (isDark) {
        for (int i = 0; i < kFogLayerTexels; ++i) {
            current[size_t(i)] = WithAlpha(current[size_t(i)], int(base[size_t(i)] >> 24));
        }
    }
    for (int i = 0; i < reveals.Count();) {
        sFogReveal &reveal = reveals[i];
        if (reveal.delay.IsStopped()) {
            reveal.radiusX.Update(ms);
            reveal.radiusY.Update(ms);
            RevealEllipse(reveal.centre.x, reveal.centre.y,
                          int(std::lround(reveal.radiusX.current)),
                          int(std::lround(reveal.radiusY.current)), reveal.isLasting);
            if (reveal.radiusX.timer.IsStopped() && reveal.removeWhenDone) {
                reveals.RemoveAt(i);
                continue;
            }
        } else if (reveal.delay.Update(ms)) {
            reveal.radiusX.Restart();
            reveal.radiusY.Restart();
        }
        ++i;
    }
    return false;
}

void cFog::Animate(int ms) {
    if (clearWanted && !isClearing && totemsRepaired == totemCount && AllTotemsBurningNow()) {
        isClearing = true;
    }
    noiseTime += noiseSpeed * float(ms);
    if (noiseTime > 10000.0f) {
        noiseTime = 0.0f;
    }
    if (!needsNoise || IsHidden()) {
        return;
    }
    UpdateNoise();
    if (isClearing) {
        for (uint32_t &texel : current) {
            texel = WithAlpha(texel, int(float(texel >> 24) * 0.95f));
        }
    }
    needsNoise = false;
}

void cFog::UpdateNoise() {
    const sFogTables &t = Tables();
    if (!t.built) {
        return;
    }
    hueMax = std::min(hueMax, 255);
    saturationMax = std::min(saturationMax, 255);
    lightnessMax = std::min(lightnessMax, 255);
    std::fill(noiseSums.begin(), noiseSums.end(), 0.0f);
    for (int k = kOctaves - 1; k >= 0; --k) {
        const float a = float(1 << k);
        const float s = noiseTime / a;
        const float n = std::floor(s);
        const float f = s - n;
        const float g = 1.0f - f;
        const float *t0 = &t.lattice[size_t(Mod64(int(n))) * kLattice * kLattice];
        const float *t1 = &t.lattice[size_t(Mod64(int(n) - 1)) * kLattice * kLattice];
        for (int r = 0; r < kFogRows; ++r) {
            const sOctaveEntry &re = t.rows[k][r];
            for (int c = 0; c < kFogColumns; ++c) {
                const sOctaveEntry &ce = t.columns[k][c];
                auto plane = [&](const float *p) {
                    const float *y0 = p + re.n * kLattice;
                    const float *y1 = p + re.n1 * kLattice;
                    const float top = y0[ce.n] * ce.f + y0[ce.n1] * ce.g;
                    const float bottom = y1[ce.n] * ce.f + y1[ce.n1] * ce.g;
                    return top * re.f + bottom * re.g;
                };
                noiseSums[size_t(r * kFogColumns + c)] += a * (plane(t0) * f + plane(t1) * g);
            }
        }
    }
    for (int r = 0; r < kFogRows; ++r) {
        for (int c = 0; c < kFogColumns; ++c) {
            const float v = noiseSums[size_t(r * kFogColumns + c)] / 29.0f;
            // The octave sum can pass 29: a channel then saturates at 255.
            const int h = std::clamp(hueMin + int(std::lround(v * float(hueMax - hueMin))), 0, 255);
            const int sat = std::clamp(
                saturationMin + int(std::lround(v * float(saturationMax - saturationMin))), 0, 255);
            const int l = std::clamp(
                lightnessMin + int(std::lround(v * float(lightnessMax - lightnessMin))), 0, 255);
            uint8_t red = 0;
            uint8_t green = 0;
            uint8_t blue = 0;
            HslToRgb(h, sat, l, &red, &green, &blue);
            uint32_t &texel = current[size_t(Index(r, 2 * c))];
            texel = (texel & 0xFF000000u) | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
        }
    }
    for (int r = 0; r + 1 < kFogRows; ++r) {
        for (int c = 0; c < kFogColumns; ++c) {
            current[size_t(Index(r, 2 * c + 1))] = current[size_t(Index(r + 1, 2 * c))];
        }
    }
}

void cFog::Draw(const sObjectDrawContext *) {
    if (IsHidden() || GetTestSwitch(Game_Map_Hide_Fog) != 0) {
        return;
    }
    const sFogTables &t = Tables();
    if (t.built) {
        DrawFogStrips(t.positions, current);
    }
    needsNoise = true;
}

cFog *GetFog() {
    return g_fog;
}

void ReleaseFog() {
    SetRevealFog(nullptr);
    delete g_fog;
    g_fog = nullptr;
}

// --- the map loader's calls ---

cObject *GetFogObject() {
    return g_fog;
}

void FogInit(int width, int height) {
    if (g_fog == nullptr) {
        g_fog = new cFog();
    }
    g_fog->Init(width, height);
    SetRevealFog(RevealAroundWorker);
}

void FogLoadFromMap(cBinaryStream &stream, sFogLayers &layers) {
    layers.values.Clear();
    layers.values.Reserve(kFogValues);
    for (int i = 0; i < kFogValues; ++i) {
        layers.values.PushBack(stream.ReadFloat());
    }
    if (g_fog == nullptr) {
        return;
    }
    g_fog->LoadFromValues(layers.values);
    int totems = 0;
    if (const cObjectManager *registry = GetObjectManager()) {
        const int32_t totem = int32_t(HashString("totem"));
        for (int i = 0; i < registry->GetCount(); ++i) {
            totems += registry->GetAt(i)->typeHash == totem ? 1 : 0;
        }
    }
    g_fog->totemCount = totems;
}

} // namespace Map
