/*
 * Turns the metrics text of a bitmap font into two parallel tables indexed by character code, and
 * answers the width and style questions that depend on them. Parsing takes three header numbers
 * and then one line per glyph, each line through its own number reader, so a short line cannot
 * borrow numbers from the next. Measuring only reads the finished tables and adds up single
 * advances. Nothing is kept between calls.
 */
#include "engine/gfx/font_metrics.h"

#include <cmath>

namespace {

constexpr int kMaxCode = 65535;
constexpr int kMaxLine = 256;

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads numbers out of a span of text: anything that is not part of a number
// separates them. Numbers are an optional '-', digits and an optional
// fraction after '.'; the decimal point is always '.', whatever the locale.
class NumberReader {
public:
    NumberReader(const char *begin, const char *end) : m_at(begin), m_end(end) {}

    bool Next(double &value) {
        while (m_at < m_end) {
            const char c = *m_at;
            // A dash is a sign only when a digit, or a point and a digit, follows it. "3-4"
            // therefore reads as 3 and then -4, while a lone dash merely separates.
            const bool minus =
                c == '-' && m_at + 1 < m_end &&
                (IsDigit(m_at[1]) || (m_at[1] == '.' && m_at + 2 < m_end && IsDigit(m_at[2])));
            const bool point = c == '.' && m_at + 1 < m_end && IsDigit(m_at[1]);
            if (IsDigit(c) || minus || point)
                break;
            ++m_at;
        }
        if (m_at >= m_end)
            return false;
        bool negative = false;
        if (*m_at == '-') {
            negative = true;
            ++m_at;
        }
        double v = 0.0;
        while (m_at < m_end && IsDigit(*m_at)) {
            v = v * 10.0 + (*m_at - '0');
            if (v > 1e15) // keep absurd numbers finite
                v = 1e15;
            ++m_at;
        }
        // The point is consumed even when no digit follows, so "5." gives 5. A second point starts
        // a new number: "1.2.3" gives 1.2 and then 0.3.
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            double scale = 0.1;
            while (m_at < m_end && IsDigit(*m_at)) {
                v += (*m_at - '0') * scale;
                scale *= 0.1;
                ++m_at;
            }
        }
        value = negative ? -v : v;
        return true;
    }

    const char *Position() const { return m_at; }

private:
    const char *m_at;
    const char *m_end;
};

// The limits come before the cast because converting a double outside the int range is undefined.
// Fractions are cut towards zero.
int ToInt(double v) {
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483647.0)
        return -2147483647;
    return static_cast<int>(v);
}

// Both tables grow together, so one bounds check covers both. Codes in a gap get zeroed entries,
// and a code listed twice keeps its last values. The code must not be negative.
void Store(sFontMetrics &out, int code, const sGlyphPosition &pos, const sGlyphMetrics &m) {
    if (code >= static_cast<int>(out.metrics.size())) {
        out.metrics.resize(static_cast<size_t>(code) + 1);
        out.positions.resize(static_cast<size_t>(code) + 1);
    }
    out.positions[code] = pos;
    out.metrics[code] = m;
}

} // namespace

bool fontParseMetrics(const char *text, size_t size, sFontMetrics &out) {
    out = sFontMetrics();
    if (!text)
        return false;
    const char *end = text + size;
    NumberReader header(text, end);
    double w, lineHeight, count;
    if (!header.Next(w) || !header.Next(lineHeight) || !header.Next(count))
        return false;
    out.imageWidth = ToInt(w);
    out.lineHeight = ToInt(lineHeight);
    out.glyphCount = ToInt(count);

    const char *at = header.Position();
    // Skipped lines count too: a blank or malformed line uses up one of the announced glyphs. The
    // first pass starts right behind the third header number and so steps over the header's own
    // line break.
    for (int line = 0; line < out.glyphCount && at < end; ++line) {
        // Leading blanks and tabs, and one line break.
        while (at < end && (*at == ' ' || *at == '\t'))
            ++at;
        if (at < end && *at == '\r')
            ++at;
        if (at < end && *at == '\n')
            ++at;
        const char *lineEnd = at;
        while (lineEnd < end && lineEnd - at < kMaxLine && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        NumberReader numbers(at, lineEnd);
        at = lineEnd;
        double values[6];
        int n = 0;
        while (n < 6 && numbers.Next(values[n]))
            ++n;
        if (n < 3)
            continue;
        const int code = ToInt(values[0]);
        if (code < 0 || code > kMaxCode)
            continue;
        sGlyphPosition pos;
        const int x = ToInt(values[1]), y = ToInt(values[2]);
        pos.x = static_cast<uint16_t>(x);
        pos.y = static_cast<uint16_t>(y);
        sGlyphMetrics m;
        double width = 0.0;
        // Six numbers are code, x, y, pre-advance, width and post-advance: "65 10 0 1 12 2" has
        // width 12 and advance 15. With four or five the fourth is the width, and with three the
        // width stays 0.
        if (n >= 6) {
            m.preAdvance = static_cast<float>(values[3]);
            width = values[4];
            m.postAdvance = static_cast<float>(values[5]);
        } else if (n >= 4) {
            width = values[3];
        }
        const long rounded = std::lround(width);
        m.width = static_cast<uint16_t>(rounded < 0 ? 0 : (rounded > 65535 ? 65535 : rounded));
        // A glyph that does not fit is stored as zeros, which drawing reports as missing. In an
        // image 256 wide, x 250 with width 10 ends at 260 and is refused. The wide type keeps that
        // sum from overflowing.
        if (x < 0 || y < 0 || x > 65535 || y > 65535 ||
            static_cast<long long>(x) + m.width > out.imageWidth) {
            pos = sGlyphPosition();
            m = sGlyphMetrics();
        }
        if (pos.y > out.maxGlyphY)
            out.maxGlyphY = pos.y;
        Store(out, code, pos, m);
        // The Windows-1251 letters are reachable at their Unicode codes too.
        if (code >= 192 && code <= 255)
            Store(out, code + 848, pos, m);
        else if (code == 168)
            Store(out, 1025, pos, m);
    }
    return true;
}

float fontAdvance(const sFontMetrics &font, int defaultSpaceWidth, int code) {
    if (code == 173)
        return 0.0f;
    // grDrawTextAt repeats these tests while it moves the pen, so a change here must be made there
    // too or aligned text will shift.
    const bool inTable = code >= 0 && code < font.TableSize();
    if (code <= 32 && (!inTable || font.metrics[code].width == 0))
        return static_cast<float>(defaultSpaceWidth);
    if (!inTable)
        return 0.0f;
    const sGlyphMetrics &m = font.metrics[code];
    return static_cast<float>(m.width) + m.preAdvance + m.postAdvance;
}

int fontTextWidth(const sFontMetrics &font, int defaultSpaceWidth, const char16_t *text,
                  int maxChars) {
    if (!text)
        return 0;
    // Rounding waits until the end: three advances of 0.4 give 1, not 0.
    float sum = 0.0f;
    for (int i = 0; text[i] != 0 && (maxChars < 0 || i < maxChars); ++i)
        sum += fontAdvance(font, defaultSpaceWidth, text[i]);
    return static_cast<int>(std::lround(sum));
}

int fontStyleVariants(const sFontMetrics &font, int sheetHeight) {
    const int cell = font.lineHeight + font.maxGlyphY;
    if (cell <= 0)
        return 1;
    return static_cast<int>(std::lround(static_cast<double>(sheetHeight) / cell));
}

// Only the low two bits of the style count. With two variants, styles 0 and 1 share row 0 and
// styles 2 and 3 share row 1; with three, styles 0 and 1 share row 0, 2 takes row 1 and 3 takes
// row 2.
int fontStyleRow(int style, int variants) {
    const int s = style & 3;
    switch (variants) {
    case 1:
        return 0;
    case 2:
        return (s >> 1) & 1;
    case 3:
        return s > 0 ? s - 1 : 0;
    default:
        return s;
    }
}
