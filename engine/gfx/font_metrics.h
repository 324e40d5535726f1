#pragma once

// The glyph tables of a bitmap font, read from its metrics text (".fh"
// beside the font image), and the advance rules that measuring and drawing
// share.

#include <cstddef>
#include <cstdint>
#include <vector>

struct sGlyphPosition {
    uint16_t x = 0;
    uint16_t y = 0;
};

struct sGlyphMetrics {
    uint16_t width = 0;
    float preAdvance = 0.0f;
    float postAdvance = 0.0f;
};

struct sFontMetrics {
    int imageWidth = 0; // the file's first number: glyphs must lie within it
    int lineHeight = 0;
    int glyphCount = 0; // as the file says
    int maxGlyphY = 0;  // the largest glyph y seen
    // Indexed by character code; the table size is the highest code stored + 1.
    std::vector<sGlyphPosition> positions;
    std::vector<sGlyphMetrics> metrics;

    int TableSize() const { return static_cast<int>(metrics.size()); }
};

// Reads a metrics text of `size` bytes (it need not end with a zero). A text
// without its three header numbers gives empty tables and false. Lines whose
// code lies outside 0..65535 are skipped; a text with fewer glyph lines than
// it announces stops at its end.
bool fontParseMetrics(const char *text, size_t size, sFontMetrics &out);

// How far a character moves the pen at scale 1: 0 for the soft hyphen (173),
// the default space width for codes of 32 or less without a glyph width, else
// width + pre-advance + post-advance (0 beyond the table).
float fontAdvance(const sFontMetrics &font, int defaultSpaceWidth, int code);

// The width of a UTF-16 text at scale 1: the advances of its characters up to
// the first 0 or maxChars (a negative count has no limit), summed as floats
// and rounded to the nearest integer.
int fontTextWidth(const sFontMetrics &font, int defaultSpaceWidth, const char16_t *text,
                  int maxChars);

// The number of style variants of a font sheet of the given height: the
// height over (line height + largest glyph y), rounded; 1 when that sum is 0.
int fontStyleVariants(const sFontMetrics &font, int sheetHeight);

// The sheet row a style selects among the font's variants.
int fontStyleRow(int style, int variants);
