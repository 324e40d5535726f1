#pragma once

// Small helpers shared by the game's widget kinds.

#include <cmath>
#include <cstdint>

#include "engine/ui/ui_wnd.h"
#include "engine/util/strings.h"

namespace Core {

inline int WidgetAbs(int v) {
    return v < 0 ? -v : v;
}

// True when a Load call names a file and a section to read own keys from.
inline bool WidgetLoadable(sFilePath file, const char *section) {
    return !file.IsNull() && section != nullptr;
}

// An alpha value rounded into a byte: 255 from 256 up, 0 below 0.
inline uint32_t WidgetAlphaByte(float value) {
    const long v = std::lround(value);
    return static_cast<uint32_t>(v > 255 ? 255 : (v < 0 ? 0 : v));
}

// Replaces the alpha byte of the window's colour.
inline void WidgetSetAlpha(UIWnd *window, uint32_t alpha) {
    window->color = sColor((window->color.argb & 0x00FFFFFFu) | (alpha & 0xFFu) << 24);
}

} // namespace Core
