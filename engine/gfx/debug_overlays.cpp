/*
 * Draws a frame rate display from line segments and dumps the loaded sprites, textures and drawing
 * statistics for debugging. The overlay hook feeds the current time to a shared counter, which
 * averages the rate over a run of frames, then draws the last finished rate as seven-segment
 * digits. The dump is separate: it logs each live entry and writes each texture it can lock to a
 * TGA file, after converting the texels to 8-bit channels.
 */
#include "engine/gfx/debug_overlays.h"

#include <cstdio>
#include <vector>

#include "engine/app/app_frame.h"
#include "engine/data/error_log.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/image_file.h"
#include "engine/gfx/sprites.h"
#include "engine/gfx/textures.h"

// The single counter, created on first use, through which grFpsMeasure passes the rate to
// grFpsDraw.
sFpsCounter &grFpsCounter() {
    static sFpsCounter counter;
    return counter;
}

// Expects one call per frame with a time in milliseconds. The first call has no earlier time to
// compare with, so it only stores now.
void grFpsMeasure(float now) {
    sFpsCounter &c = grFpsCounter();
    if (c.hasPrevious) {
        ++c.frames;
        c.summed += now - c.previous;
    }
    c.previous = now;
    c.hasPrevious = true;
    // A rate covers 101 intervals: at 16 ms each they sum to 1616, and 101 / 1616 * 1000 gives
    // 62.5. Until the next run is full, the old rate stays on display.
    if (c.frames > 100) {
        // Guards the division: if the clock did not advance, the former rate is kept and a new run
        // starts.
        if (c.summed > 0.0f)
            c.rate = static_cast<float>(c.frames) / c.summed * 1000.0f;
        c.frames = 0;
        c.summed = 0.0f;
    }
}

// Returns the bit mask that DrawDigit reads, one bit per segment. '1' is 36 = 4 + 32, the two
// right-hand segments; '7' adds the top one, 37.
int grFpsSegments(char c) {
    switch (c) {
    case ' ':
        return 0;
    // The decimal sign printed by snprintf depends on the locale, so both forms map to the dot.
    case ',':
    case '.':
        return 128;
    case '0':
        return 119;
    case '1':
        return 36;
    case '2':
        return 93;
    case '3':
        return 109;
    case '4':
        return 46;
    case '5':
        return 107;
    case '6':
        return 123;
    case '7':
        return 37;
    case '8':
        return 127;
    case '9':
        return 111;
    default:
        // An unknown character lights every segment and the dot, which makes it stand out.
        return 255;
    }
}

namespace {

void Line(int x1, int y1, int x2, int y2, uint32_t color) {
    grDrawLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
               static_cast<float>(y2), color);
}

// Fills a cell 11 pixels wide and 21 high from x, y. Each bar is two lines thick, the inner line
// one pixel shorter at both ends, so neighbouring bars meet at a slant.
void DrawDigit(int x, int y, int bits, uint32_t color) {
    const int h = 10;
    if (bits & 1) { // top
        Line(x + 1, y, x + 9, y, color);
        Line(x + 2, y + 1, x + 8, y + 1, color);
    }
    if (bits & 2) { // upper left
        Line(x, y + 1, x, y + h - 1, color);
        Line(x + 1, y + 2, x + 1, y + h - 2, color);
    }
    if (bits & 4) { // upper right
        Line(x + 10, y + 1, x + 10, y + h - 1, color);
        Line(x + 9, y + 2, x + 9, y + h - 2, color);
    }
    if (bits & 8) { // middle
        Line(x + 1, y + h, x + 9, y + h, color);
        Line(x + 2, y + h + 1, x + 8, y + h + 1, color);
    }
    if (bits & 16) { // lower left
        Line(x, y + h + 1, x, y + 19, color);
        Line(x + 1, y + h + 2, x + 1, y + 18, color);
    }
    if (bits & 32) { // lower right
        Line(x + 10, y + h + 1, x + 10, y + 19, color);
        Line(x + 9, y + h + 2, x + 9, y + 18, color);
    }
    if (bits & 64) { // bottom
        Line(x + 1, y + 20, x + 9, y + 20, color);
        Line(x + 2, y + 19, x + 8, y + 19, color);
    }
    if (bits & 128) { // dot
        Line(x + 8, y + 20, x + 10, y + 20, color);
        Line(x + 8, y + 19, x + 10, y + 19, color);
    }
}

} // namespace

void grFpsDraw() {
    const sFpsCounter &c = grFpsCounter();
    // Nothing shows until the first run of frames is complete; written as a negation, the test
    // also rejects a NaN.
    if (!(c.rate > 0.0f))
        return;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(c.rate));
    int x = 10;
    const int y = 10;
    for (const char *p = text; *p; ++p) {
        // The backing box comes before its digit, or it would cover it.
        grFillRect(static_cast<float>(x - 2), static_cast<float>(y - 2), static_cast<float>(x + 12),
                   static_cast<float>(y + 22), 0xB4000000u);
        DrawDigit(x, y, grFpsSegments(*p), 0xFFFF00FFu);
        x += 12;
    }
}

void grFpsOverlayHook() {
    if (!sysGetShowFPS())
        return;
    // Measured before drawing, so a rate finished in this frame shows at once.
    grFpsMeasure(sysGetTime());
    grFpsDraw();
}

namespace {

// 8-bit value of a channel of a texel word.
uint8_t Channel(uint32_t word, int bits, int shift) {
    // A channel the format lacks reads as full intensity.
    if (bits <= 0)
        return 255;
    const uint32_t max = (1u << bits) - 1u;
    const uint32_t v = (word >> shift) & max;
    // Scales to 0..255, rounding to nearest by adding half the divisor: a 5-bit 16 gives (16 * 255
    // + 15) / 31 = 132, and 31 gives 255. The 32-bit product holds for channels of up to 24 bits.
    return static_cast<uint8_t>((v * 255u + max / 2u) / max);
}

void SaveTexture(CBaseTexture *t, const char *path) {
    uint8_t *pixels = nullptr;
    int pitch = 0;
    if (!t->Lock(&pixels, &pitch))
        return;
    const sPixelFormat &f = t->format;
    const int w = t->width;
    const int h = t->height;
    const bool alpha = f.alphaBits > 0;
    const int out = alpha ? 4 : 3;
    const int bpp = f.bytesPerPixel;
    // The cast comes first so the whole product is computed as size_t rather than int.
    std::vector<uint8_t> data(static_cast<size_t>(w) * h * out);
    for (int y = 0; y < h; ++y) {
        // Rows are found through pitch, because a locked row may be longer than w * bpp bytes.
        const uint8_t *row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        // Rows bottom-up, as the file stores them.
        uint8_t *dst = data.data() + static_cast<size_t>(h - 1 - y) * w * out;
        for (int x = 0; x < w; ++x) {
            uint32_t word = 0;
            // Builds the word byte by byte, lowest first, so 2-, 3- and 4-byte texels share one
            // path without unaligned reads: 0x34, 0x12 becomes 0x1234.
            for (int b = 0; b < bpp && b < 4; ++b)
                word |= static_cast<uint32_t>(row[x * bpp + b]) << (8 * b);
            dst[0] = Channel(word, f.blueBits, f.blueShift);
            dst[1] = Channel(word, f.greenBits, f.greenShift);
            dst[2] = Channel(word, f.redBits, f.redShift);
            if (alpha)
                dst[3] = Channel(word, f.alphaBits, f.alphaShift);
            dst += out;
        }
    }
    // The texels are in data by now, so the lock isn't held during the file write.
    t->Unlock();
    if (w > 0 && h > 0)
        cTGAImage::WriteFile(path, data.data(), out * 8, w, h);
}

} // namespace

void grDBGOut() {
    CBaseCounterManager<CBaseSprite> &sprites = grSprites();
    for (int i = 1; i < sprites.Count(); ++i) {
        CBaseSprite *s = sprites.At(i);
        // Slots can be empty, so a null entry is skipped and the indices in the log may have gaps.
        if (!s)
            continue;
        // Has to run before the size and frame count are read for the log.
        s->EnsureLoaded();
        errLog("Sprite[%d]: %dx%dx%d   %s\n", i, s->width, s->height, s->frameCount,
               s->DisplayName());
    }
    CBaseCounterManager<CBaseTexture> &textures = grTextures();
    const uint32_t colorFormat = grState().fmtColor.format;
    for (int i = 1; i < textures.Count(); ++i) {
        CBaseTexture *t = textures.At(i);
        if (!t)
            continue;
        // The label comes from comparing with the current colour format, not from the alpha bits:
        // any other format prints as RGBA.
        errLog("TextureLib[%d]: %dx%dx   %s\n", i, t->width, t->height,
               t->format.format == colorFormat ? "RGB" : "RGBA");
        char name[32];
        // Pads the index to three digits, so texture 7 becomes 007.tga.
        std::snprintf(name, sizeof name, "%d%d%d.tga", i / 100 % 10, i / 10 % 10, i % 10);
        SaveTexture(t, name);
    }
    const int *stats = grState().statistics;
    errLog("STATISTICS:\n");
    errLog("SetMaterial = %d\n", stats[0]);
    errLog("SetTexture = %d\n", stats[1]);
    errLog("SetRenderState = %d\n", stats[2]);
    errLog("SetTextureStageState = %d\n", stats[3]);
    errLog("SetVertexShader = %d\n", stats[4]);
    errLog("DrawPrimitive = %d\n", stats[5]);
    errLog("NumberPolygon = %d\n", stats[6]);
    errLog("NumberVertex = %d\n", stats[7]);
}
