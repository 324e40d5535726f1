#pragma once

// Bitmap fonts: a sprite whose image holds the glyphs, with the metrics text
// beside it (".fh") that says where each glyph lies and how wide it is, and
// the measuring and drawing of UTF-16 text with them.

#include <cstdint>

#include "engine/gfx/draw_batch.h"
#include "engine/gfx/font_metrics.h"
#include "engine/gfx/sprite_base.h"

class CGraphFont : public CBaseSprite {
public:
    sFontMetrics metrics; // glyph positions and widths by character code
    int16_t defaultSpaceWidth = 0;
    int16_t lineHeight = 0;
    int glyphCount = 0;

    CGraphFont();
    ~CGraphFont() override;
    // The sprite, then its metrics; the period holds the style variants.
    int Load(int quality) override;
    void Unload() override;
    void LoadMetrics();
};

// The width of glyph 32 when the font has one, else half the line height;
// 0 for null. Loads the font when needed.
int grGetFontSpaceWidth(CGraphFont *font);
int grGetFontHeight(CGraphFont *font);
// The width of the text at scale 1 (up to maxChars characters; negative: all).
int grGetTextWidth(CGraphFont *font, const char16_t *text, int maxChars = -1);

// Alignment: horizontal 0 centre, > 0 right, < 0 left (x is the left edge);
// vertical 0 centre, > 0 bottom, < 0 top (y is the top). The mask replaces
// the state's colour-write mask.
void grDrawTextAt(sDrawState state, uint8_t mask, float scaleX, float scaleY, CGraphFont *font,
                  float x, int y, const char16_t *text, int style, int alignX, int alignY,
                  uint32_t color);
void grDrawText(sDrawState state, uint8_t mask, CGraphFont *font, int x, int y,
                const char16_t *text, uint32_t color, int style, int alignX, int alignY);
void grDrawTextScaled(sDrawState state, uint8_t mask, CGraphFont *font, float x, int y,
                      float scaleX, float scaleY, const char16_t *text, uint32_t color, int style,
                      int alignX, int alignY);
// UTF-8 text at scale 1 in the font's own standard state.
void grDrawTextUtf8(CGraphFont *font, int x, int y, const char *text, int style, int alignX,
                    int alignY);
