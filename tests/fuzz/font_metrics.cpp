// Fuzz target of the font metrics reader: any text must parse into tables
// whose every stored glyph lies within the announced image width.
#include <cstdint>
#include <cstdlib>

#include "engine/gfx/font_metrics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sFontMetrics m;
    fontParseMetrics(reinterpret_cast<const char *>(data), size, m);
    for (int code = 0; code < m.TableSize(); ++code) {
        const sGlyphMetrics &g = m.metrics[code];
        if (g.width != 0 && m.positions[code].x + g.width > m.imageWidth)
            std::abort();
        fontAdvance(m, m.lineHeight / 2, code);
    }
    return 0;
}
