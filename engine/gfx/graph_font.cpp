/*
 * Loads the glyph tables that belong to a font sprite, then measures and draws text with them, one
 * sprite rectangle per glyph. The sprite image comes first, because the number of style variants
 * is worked out from the sheet's height. The drawing calls all end in grDrawTextAt, whose pen
 * follows the same rules as fontAdvance, so drawn and measured text agree. UTF-8 text is converted
 * to UTF-16 on the way.
 */
#include "engine/gfx/graph_font.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/gfx/textures.h"

CGraphFont::CGraphFont() {
    flags |= kSpriteFlagFont;
}

CGraphFont::~CGraphFont() {
    CGraphFont::Unload();
}

int CGraphFont::Load(int q) {
    const int ok = CBaseSprite::Load(q);
    // LoadMetrics needs the image height, so it runs only after the sprite has loaded. Its own
    // failure does not change the result.
    if (ok)
        LoadMetrics();
    return ok;
}

void CGraphFont::Unload() {
    CBaseSprite::Unload();
    // Only the tables are emptied here. This method leaves lineHeight and defaultSpaceWidth at
    // their last values.
    metrics = sFontMetrics();
}

void CGraphFont::LoadMetrics() {
    char name[1024];
    fileChangeExtension(file.c_str(), "fh", name, static_cast<int>(sizeof name));
    const void *block = nullptr;
    const int size = fileLoad(name, &block);
    // A missing or empty metrics file leaves the tables empty: the font loads
    // and reports every glyph as missing.
    if (size <= 0 || !block ||
        !fontParseMetrics(static_cast<const char *>(block), static_cast<size_t>(size), metrics)) {
        metrics = sFontMetrics();
        errLog("Font metrics missing or unreadable (%s)\n", name);
    }
    // The parser copies the numbers out, so the block can go at once, and it is freed after a
    // failed parse as well.
    if (block)
        fileFree(block);
    // The member has 16 bits: without the limit a height of 40000 would turn negative.
    const int clampedHeight = metrics.lineHeight < 0       ? 0
                              : metrics.lineHeight > 32767 ? 32767
                                                           : metrics.lineHeight;
    lineHeight = static_cast<int16_t>(clampedHeight);
    glyphCount = metrics.glyphCount;
    // grDrawTextAt reads this variant count back from the period to choose the sheet row.
    SetFrames(fontStyleVariants(metrics, height), 1);
    // Derived from the limited line height just stored, so it must come after it: 17 gives 8.
    defaultSpaceWidth = static_cast<int16_t>(lineHeight / 2);
}

int grGetFontSpaceWidth(CGraphFont *font) {
    if (!font)
        return 0;
    font->EnsureLoaded();
    const sFontMetrics &m = font->metrics;
    // A table of at least 33 entries makes index 32 valid. The result is the bare glyph width,
    // without the pre- and post-advance that fontAdvance would add.
    if (m.TableSize() >= 33 && m.metrics[32].width != 0)
        return m.metrics[32].width;
    return font->defaultSpaceWidth;
}

int grGetFontHeight(CGraphFont *font) {
    // Unlike the measuring calls this does not load the font, so one that was never loaded reports
    // 0.
    return font ? font->lineHeight : 0;
}

int grGetTextWidth(CGraphFont *font, const char16_t *text, int maxChars) {
    if (!font || !text)
        return 0;
    font->EnsureLoaded();
    return fontTextWidth(font->metrics, font->defaultSpaceWidth, text, maxChars);
}

void grDrawTextAt(sDrawState state, uint8_t mask, float scaleX, float scaleY, CGraphFont *font,
                  float x, int y, const char16_t *text, int style, int alignX, int alignY,
                  uint32_t color) {
    if (!font || !text)
        return;
    font->EnsureLoaded();
    if (scaleX == 0.0f || scaleY == 0.0f)
        return;
    state.mask = mask;
    const sFontMetrics &m = font->metrics;
    const int row = fontStyleRow(style, font->period);
    const int lineH = font->lineHeight;
    // Left-aligned text needs no measuring. Otherwise the whole text is measured first: 41 wide
    // and centred on 100, it starts at 79.5, and x keeps the fraction.
    if (alignX == 0 || alignX > 0) {
        const float w =
            scaleX * static_cast<float>(fontTextWidth(m, font->defaultSpaceWidth, text, -1));
        x -= alignX == 0 ? w / 2.0f : w;
    }
    const float h = scaleY * static_cast<float>(lineH);
    const int roundedH = static_cast<int>(std::lround(h));
    if ((style & 3) == 3)
        y += 1;
    if (alignY == 0)
        y -= roundedH / 2;
    else if (alignY > 0)
        y -= roundedH;
    for (int i = 0; text[i] != 0; ++i) {
        const int c = text[i];
        if (c == 173)
            continue;
        const bool inTable = c < m.TableSize();
        // Same test as in fontAdvance: the pen moves by the default space and nothing is drawn.
        if (c <= 32 && (!inTable || m.metrics[c].width == 0)) {
            x += scaleX * static_cast<float>(font->defaultSpaceWidth);
            continue;
        }
        const sGlyphMetrics g = inTable ? m.metrics[c] : sGlyphMetrics();
        // A code beyond the table has three zeros here and leaves the loop, which is what keeps
        // the index into positions below in range. A glyph with only an advance still moves the
        // pen.
        if (g.width == 0 && g.preAdvance == 0.0f && g.postAdvance == 0.0f) {
            logPrint(2, "Glyph was not found for code %d\n", c);
            continue;
        }
        const sGlyphPosition p = m.positions[c];
        // Each position is rounded from the unrounded pen, so rounding errors do not add up along
        // the line.
        grDrawSpriteRect(state, static_cast<int>(std::lround(x + scaleX * g.preAdvance)), y,
                         static_cast<int>(std::lround(scaleX * g.width)), roundedH, font, p.x,
                         row * lineH + p.y, g.width, lineH, color, 0);
        x += scaleX * (g.preAdvance + static_cast<float>(g.width) + g.postAdvance);
    }
}

void grDrawText(sDrawState state, uint8_t mask, CGraphFont *font, int x, int y,
                const char16_t *text, uint32_t color, int style, int alignX, int alignY) {
    grDrawTextAt(state, mask, 1.0f, 1.0f, font, static_cast<float>(x), y, text, style, alignX,
                 alignY, color);
}

void grDrawTextScaled(sDrawState state, uint8_t mask, CGraphFont *font, float x, int y,
                      float scaleX, float scaleY, const char16_t *text, uint32_t color, int style,
                      int alignX, int alignY) {
    grDrawTextAt(state, mask, scaleX, scaleY, font, x, y, text, style, alignX, alignY, color);
}

void grDrawTextUtf8(CGraphFont *font, int x, int y, const char *text, int style, int alignX,
                    int alignY) {
    if (!font || !text)
        return;
    const int units = strUtf8ToWideLength(text, -1);
    if (units < 0)
        return;
    // One unit more than the measured length, all zeros, because drawing stops only at a 0.
    std::vector<char16_t> wide(static_cast<size_t>(units) + 1, 0);
    strUtf8ToWide(text, wide.data(), wide.size());
    // The texture checked below exists only once the font is loaded, so this cannot move down.
    font->EnsureLoaded();
    sDrawState state = kDrawStateStandard;
    state.alphaOp = 1;
    // The alpha operation stays 1 unless the first piece's texture has alpha bits. Each link is
    // checked in turn, as a font without an image may lack any of them.
    if (font->frames && font->frameCount > 0 && font->frames[0].pieceCount > 0 &&
        font->frames[0].pieces[0].texture &&
        font->frames[0].pieces[0].texture->format.alphaBits > 0)
        state.alphaOp = 2;
    grDrawText(state, 15, font, x, y, wide.data(), 0, style, alignX, alignY);
}
