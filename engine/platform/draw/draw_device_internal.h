#pragma once

// What the drawing device's files share: the buffer limit, the 16-bit
// formats and the layout of a vertex format.

#include <cstdint>

#include "engine/platform/draw/draw_device.h"

namespace draw_internal {

constexpr uint32_t kMaxBufferBytes = 64u << 20;

inline bool Is16BitFormat(eDrawFormat f) {
    return f == DRAWFMT_R5G6B5 || f == DRAWFMT_X1R5G5B5 || f == DRAWFMT_A1R5G5B5 ||
           f == DRAWFMT_A4R4G4B4;
}

// Vertex layout of a vertex format; false for formats the device cannot draw.
struct sVertexLayout {
    bool rhw = false;
    int diffuse = -1;
    int specular = -1;
    int texCount = 0;
    int tex = 0;
    uint32_t size = 0;
};

inline bool LayoutOf(uint32_t fvf, sVertexLayout *out) {
    sVertexLayout l;
    const uint32_t pos = fvf & DRAWFVF_POSITION_MASK;
    uint32_t off;
    if (pos == DRAWFVF_XYZ) {
        off = 12;
    } else if (pos == DRAWFVF_XYZRHW) {
        off = 16;
        l.rhw = true;
    } else {
        return false;
    }
    if (fvf & DRAWFVF_NORMAL) {
        off += 12;
    }
    if (fvf & DRAWFVF_DIFFUSE) {
        l.diffuse = static_cast<int>(off);
        off += 4;
    }
    if (fvf & DRAWFVF_SPECULAR) {
        l.specular = static_cast<int>(off);
        off += 4;
    }
    l.texCount = static_cast<int>((fvf & DRAWFVF_TEXCOUNT_MASK) >> DRAWFVF_TEXCOUNT_SHIFT);
    if (l.texCount > 8) {
        return false;
    }
    l.tex = static_cast<int>(off);
    off += 8 * static_cast<uint32_t>(l.texCount);
    l.size = off;
    *out = l;
    return true;
}

} // namespace draw_internal
