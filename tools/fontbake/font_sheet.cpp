/*
 * Renders a font's characters with FreeType and turns them into a sheet image and its metrics
 * text. The steps share one sBakedFont: baking resets it and fills in bitmaps and bearings, layout
 * then sets cell positions and the sheet size. Rendering and the metrics text only read it, so
 * both must come after layout.
 */
#include "tools/fontbake/font_sheet.h"

#include <cstdio>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// A 26.6 value as decimal text, exact and independent of the locale.
std::string Fixed26_6(int64_t v) {
    // The sign is taken off first, so whole part and fraction both come from the magnitude: -32
    // gives 0 and 500000, printed as "-0.5".
    const bool negative = v < 0;
    const uint64_t a = static_cast<uint64_t>(negative ? -v : v);
    const uint64_t whole = a / 64;
    const uint64_t frac = (a % 64) * 1000000 / 64; // 64ths are exact in 6 digits
    char buf[64];
    if (frac == 0) {
        std::snprintf(buf, sizeof buf, "%s%llu", negative ? "-" : "",
                      static_cast<unsigned long long>(whole));
    } else {
        std::snprintf(buf, sizeof buf, "%s%llu.%06llu", negative ? "-" : "",
                      static_cast<unsigned long long>(whole),
                      static_cast<unsigned long long>(frac));
        std::string s = buf;
        // Stops before the point, because a fraction that is not zero has a digit other than 0:
        // "1.500000" becomes "1.5".
        while (s.back() == '0')
            s.pop_back();
        return s;
    }
    return buf;
}

} // namespace

void fontLayoutSheet(sBakedFont &font, int maxWidth) {
    int x = 0, y = 0, widest = 0;
    for (sBakedGlyph &g : font.glyphs) {
        const int cell = g.width > 0 ? g.width : 1;
        // With maxWidth 20 and three glyphs 8 wide, cells start at 0 and 9; the third would end at
        // 26, so it opens a new row. The x > 0 test lets a glyph wider than maxWidth stay first in
        // its row, and the sheet then grows past maxWidth.
        if (x > 0 && x + cell > maxWidth) {
            x = 0;
            y += font.lineHeight;
        }
        g.x = x;
        g.y = y;
        if (x + cell > widest)
            widest = x + cell;
        x += cell + 1;
    }
    font.sheetWidth = widest > 0 ? widest : 1;
    // y never decreases, so here it is the top of the last row.
    font.sheetHeight = font.lineHeight + y;
}

std::vector<uint8_t> fontRenderSheet(const sBakedFont &font) {
    std::vector<uint8_t> rgba(static_cast<size_t>(font.sheetWidth) * font.sheetHeight * 4, 0);
    // Empty pixels are white too, with alpha 0, so smoothing at glyph edges does not mix in black.
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    for (const sBakedGlyph &g : font.glyphs) {
        for (int r = 0; r < g.rows; ++r) {
            const int sy = g.y + g.top + r;
            // Ink outside the line is dropped, or it would land in the neighbouring row of cells.
            // Columns have no such test: they rely on layout having made the sheet wide enough.
            if (g.top + r < 0 || g.top + r >= font.lineHeight || sy >= font.sheetHeight)
                continue;
            for (int c = 0; c < g.width; ++c) {
                const size_t at = (static_cast<size_t>(sy) * font.sheetWidth + g.x + c) * 4;
                rgba[at + 3] = g.coverage[static_cast<size_t>(r) * g.width + c];
            }
        }
    }
    return rgba;
}

std::string fontMetricsText(const sBakedFont &font) {
    std::string out = std::to_string(font.sheetWidth) + " " + std::to_string(font.lineHeight) +
                      " " + std::to_string(font.glyphs.size()) + "\r\n";
    for (const sBakedGlyph &g : font.glyphs) {
        // A glyph 10 wide with bearing 64 and advance 800 has 96 left over, so its line ends "1 10
        // 1.5".
        out += std::to_string(g.code) + " " + std::to_string(g.x) + " " + std::to_string(g.y) +
               " " + Fixed26_6(g.preAdvance26_6) + " " + std::to_string(g.width) + " " +
               Fixed26_6(g.postAdvance26_6) + "\r\n";
    }
    return out;
}

std::vector<int> fontCharacterSet(bool cyrillic) {
    std::vector<int> codes;
    for (int c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (int c = 160; c <= 255; ++c)
        if (c != 173) // the soft hyphen is never drawn
            codes.push_back(c);
    for (int c : {8211, 8212, 8216, 8217, 8220, 8221, 8222, 8226, 8230, 8470})
        codes.push_back(c);
    // The engine also files the metrics lines of 192-255 and 168 under the
    // Cyrillic codes; the Cyrillic lines come after them and take those codes.
    if (cyrillic) {
        // These two letters, 1025 and 1105, lie outside the unbroken range 1040-1103.
        codes.push_back(1025);
        for (int c = 1040; c <= 1103; ++c)
            codes.push_back(c);
        codes.push_back(1105);
    }
    return codes;
}

bool fontBake(const char *fontPath, int pixels, bool cyrillic, sBakedFont &font, int *missingOut) {
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) {
        return false;
    }
    if (FT_New_Face(library, fontPath, 0, &face) != 0 || FT_Set_Pixel_Sizes(face, 0, pixels) != 0) {
        FT_Done_FreeType(library);
        return false;
    }
    // Both metrics are rounded up to whole pixels: 1000 gives 16. FreeType's descender is negative
    // below the baseline, so it is negated first.
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) / 64);
    const int descender = static_cast<int>((-face->size->metrics.descender + 63) / 64);

    font = sBakedFont();
    font.lineHeight = ascender + descender;
    int missing = 0;
    for (int code : fontCharacterSet(cyrillic)) {
        // Index 0 means the font lacks the character; loading it anyway would bake the font's
        // placeholder glyph.
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(code)) == 0) {
            ++missing;
            continue;
        }
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER) != 0) {
            ++missing;
            continue;
        }
        // FreeType reuses this slot at the next load, so the bitmap has to be copied out within
        // this pass.
        const FT_GlyphSlot slot = face->glyph;
        sBakedGlyph g;
        g.code = code;
        const int64_t advance = slot->advance.x;
        // Both bearings stay 0 here, so the advance is rounded to whole pixels: 350 gives 5.
        if (slot->bitmap.width == 0 || slot->bitmap.rows == 0) {
            // A blank glyph (the space): a blank cell as wide as its advance.
            g.width = static_cast<int>((advance + 32) / 64);
            if (g.width < 1)
                g.width = 1;
        } else {
            g.width = static_cast<int>(slot->bitmap.width);
            g.rows = static_cast<int>(slot->bitmap.rows);
            // bitmap_top counts up from the baseline: ascender 16 and bitmap_top 12 give 4. The
            // result is negative for ink above the line.
            g.top = ascender - slot->bitmap_top;
            g.preAdvance26_6 = static_cast<int64_t>(slot->bitmap_left) * 64;
            // Bearing, width and this remainder add up to the exact advance; it is negative when
            // the ink overhangs.
            g.postAdvance26_6 = advance - g.preAdvance26_6 - static_cast<int64_t>(g.width) * 64;
            g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
            // Source rows lie pitch bytes apart, which may be more than the width, so each is
            // copied separately into the tightly packed coverage.
            for (int r = 0; r < g.rows; ++r)
                std::memcpy(&g.coverage[static_cast<size_t>(r) * g.width],
                            slot->bitmap.buffer + static_cast<ptrdiff_t>(r) * slot->bitmap.pitch,
                            g.width);
        }
        font.glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    if (missingOut)
        *missingOut = missing;
    return true;
}
