#pragma once

// The layout of a baked font: glyph cells packed into rows of a sheet, and
// the metrics text the engine reads beside the sheet image.

#include <cstdint>
#include <string>
#include <vector>

struct sBakedGlyph {
    int code = 0;
    int width = 0;                 // bitmap width in pixels
    int rows = 0;                  // bitmap height in pixels
    int top = 0;                   // bitmap top below the line's top
    int64_t preAdvance26_6 = 0;    // left bearing, 1/64 pixel
    int64_t postAdvance26_6 = 0;   // advance - bearing - width, 1/64 pixel
    std::vector<uint8_t> coverage; // rows x width
    int x = 0, y = 0;              // cell position on the sheet
};

struct sBakedFont {
    int lineHeight = 0;
    int sheetWidth = 0;
    int sheetHeight = 0;
    std::vector<sBakedGlyph> glyphs;
};

// Places the glyphs in rows of at most maxWidth pixels, one line height per
// row and one free pixel between cells, and sets the sheet size. The sheet
// height is the line height plus the largest glyph y, so the font has one
// style variant.
void fontLayoutSheet(sBakedFont &font, int maxWidth);

// The sheet as RGBA: white, alpha from the glyph coverage.
std::vector<uint8_t> fontRenderSheet(const sBakedFont &font);

// The metrics text: "W lineHeight N", then one "code x y pre width post"
// line per glyph, numbers in 1/64 fractions with '.' as the decimal point.
std::string fontMetricsText(const sBakedFont &font);

// The characters baked: Latin (32-126, 160-255 without the soft hyphen),
// typographic punctuation and, when asked, Cyrillic at its Unicode codes
// after the Latin letters.
std::vector<int> fontCharacterSet(bool cyrillic);

// Renders the character set of a TrueType font at a pixel size with FreeType
// into glyph bitmaps (not yet laid out). Characters the font lacks are
// counted in *missing. False when FreeType cannot open the font.
bool fontBake(const char *fontPath, int pixels, bool cyrillic, sBakedFont &font, int *missing);
