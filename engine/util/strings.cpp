// C-string helpers, the fixed and heap string types and sFilePath.

#include "engine/util/strings.h"

#include <cstdio>
#include <cstring>

#include "engine/util/memory.h"

namespace {

// Folds ASCII letters only, whatever the locale, so the bytes of UTF-8 sequences pass through
// unchanged.
int FoldUpper(int c) {
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Makes "Data\A.PNG" and "data/a.png" compare equal: ASCII letters go to lower case and a
// backslash counts as a slash.
int FoldPath(int c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 'a';
    }
    return c == '\\' ? '/' : c;
}

// A fixed ASCII set, independent of the locale. A negative char becomes a huge unsigned value here
// and so matches nothing.
bool IsSpaceUnit(unsigned c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Counts units, not characters. Null counts as length 0, which is what lets the heap strings
// assign, append and join null texts.
template <typename C> size_t UnitLength(const C *text) {
    size_t n = 0;
    if (text != nullptr) {
        while (text[n] != 0) {
            ++n;
        }
    }
    return n;
}

// Builds a followed by b in a new terminated block that the caller must give to memFree. Running
// out of memory is fatal, so callers don't check for null.
template <typename C> C *AllocCopy(const C *a, size_t na, const C *b, size_t nb) {
    C *block = static_cast<C *>(memAllocChecked((na + nb + 1) * sizeof(C)));
    // A part of length 0 may have a null pointer, which memcpy must not be given.
    if (na > 0) {
        std::memcpy(block, a, na * sizeof(C));
    }
    if (nb > 0) {
        std::memcpy(block + na, b, nb * sizeof(C));
    }
    block[na + nb] = 0;
    return block;
}

// Number of units of source (of n) that fit in room units without splitting
// a surrogate pair.
size_t WideFit(const char16_t *source, size_t n, size_t room) {
    if (n <= room) {
        return n;
    }
    size_t take = room;
    // A high surrogate in the last place that fits would lose its partner, so it is left out too:
    // for D83D DE00 with room 1 the result is 0.
    if (take > 0 && source[take - 1] >= 0xD800 && source[take - 1] <= 0xDBFF) {
        --take;
    }
    return take;
}

// Shortens the text in place; the block keeps its size. A text of nothing but spaces becomes
// empty.
template <typename C> void TrimRightUnits(C *text) {
    if (text == nullptr) {
        return;
    }
    size_t n = UnitLength(text);
    while (n > 0 && IsSpaceUnit(static_cast<unsigned>(text[n - 1]))) {
        --n;
    }
    text[n] = 0;
}

template <typename C> void TrimLeftUnits(C *text) {
    if (text == nullptr) {
        return;
    }
    size_t start = 0;
    while (text[start] != 0 && IsSpaceUnit(static_cast<unsigned>(text[start]))) {
        ++start;
    }
    if (start > 0) {
        const size_t n = UnitLength(text + start);
        // The ranges overlap, hence memmove, and the extra unit carries the terminator along. For
        // "  ab" start is 2 and n is 2, so three units move.
        std::memmove(text, text + start, (n + 1) * sizeof(C));
    }
}

// Puts a slash between the parts unless a is empty or already ends in one: "a" and "b" give "a/b",
// "a/" and "b" give the same, "" and "b" give "b". An empty b still leaves the slash, as in "a/".
template <typename C> C *JoinUnits(const C *a, const C *b) {
    const size_t na = UnitLength(a);
    const size_t nb = UnitLength(b);
    if (na == 0) {
        return AllocCopy<C>(nullptr, 0, b, nb);
    }
    if (a[na - 1] == C('/')) {
        return AllocCopy(a, na, b, nb);
    }
    // Two units beyond the texts: the slash and the terminator.
    C *block = static_cast<C *>(memAllocChecked((na + nb + 2) * sizeof(C)));
    std::memcpy(block, a, na * sizeof(C));
    block[na] = C('/');
    if (nb > 0) {
        std::memcpy(block + na + 1, b, nb * sizeof(C));
    }
    block[na + nb + 1] = 0;
    return block;
}

} // namespace

// ---------------------------------------------------------------------------
// C-string helpers
// ---------------------------------------------------------------------------

int strCmpNoCase(const char *a, const char *b) {
    // Null never compares equal, not even to another null, so the 1 here says "different" and
    // gives no order.
    if (a == nullptr || b == nullptr) {
        return 1;
    }
    const unsigned char *pa = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(b);
    for (;; ++pa, ++pb) {
        // Bytes are compared as unsigned after folding to upper case, so UTF-8 sequences sort
        // after ASCII and '_' sorts after the letters.
        const int ca = FoldUpper(*pa);
        const int cb = FoldUpper(*pb);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0) {
            return 0;
        }
    }
}

// Returns 0 when the paths are equal and 1 when they differ, as a comparison does and not as the
// name reads. Two nulls count as different.
int strPathEqual(const char *a, const char *b) {
    if (a == nullptr || b == nullptr) {
        return 1;
    }
    const unsigned char *pa = reinterpret_cast<const unsigned char *>(a);
    const unsigned char *pb = reinterpret_cast<const unsigned char *>(b);
    for (;; ++pa, ++pb) {
        if (FoldPath(*pa) != FoldPath(*pb)) {
            return 1;
        }
        // Only the terminator folds to 0, so with equal folded bytes both texts end here.
        if (*pa == 0) {
            return 0;
        }
    }
}

void strToLowerAscii(char *text) {
    if (text == nullptr) {
        return;
    }
    for (; *text != 0; ++text) {
        if (*text >= 'A' && *text <= 'Z') {
            *text = static_cast<char>(*text - 'A' + 'a');
        }
    }
}

// n includes the terminator. The result points at the first source character not copied, so
// subtracting source gives the number stored: "abcdef" with n = 4 stores "abc" and returns the
// address of 'd'. With a null argument or n <= 0 nothing is written.
const char *strCopyN(char *destination, const char *source, int n) {
    if (destination == nullptr || source == nullptr || n <= 0) {
        return source;
    }
    int i = 0;
    while (i + 1 < n && source[i] != 0) {
        destination[i] = source[i];
        ++i;
    }
    destination[i] = 0;
    return source + i;
}

// The extension is given without its dot and matched, ignoring case, against what follows the last
// dot. "a.tar.gz" matches "gz" but not "tar.gz". The result points into name.
const char *strHasExtension(const char *name, const char *extension) {
    if (name == nullptr || extension == nullptr) {
        return nullptr;
    }
    if (std::strlen(name) < std::strlen(extension)) {
        return nullptr;
    }
    const char *dot = std::strrchr(name, '.');
    if (dot == nullptr) {
        return nullptr;
    }
    return strCmpNoCase(dot + 1, extension) == 0 ? dot + 1 : nullptr;
}

// The old value must be null or a block memFree accepts, since it is freed here. A null text
// leaves null, not an empty string.
void strDupAlloc(char **destination, const char *text) {
    if (destination == nullptr) {
        return;
    }
    // Copy before freeing: the text may lie in the old block.
    char *copy = text != nullptr ? AllocCopy<char>(text, std::strlen(text), nullptr, 0) : nullptr;
    memFree(*destination);
    *destination = copy;
}

// Returns the number of characters stored, not the number wanted as vsnprintf does, so callers can
// add it to a length. Formatting 12345 into 4 bytes stores "123" and returns 3.
int strFormatV(char *buffer, size_t size, const char *format, va_list args) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    if (format == nullptr) {
        buffer[0] = 0;
        return 0;
    }
    const int wanted = std::vsnprintf(buffer, size, format, args);
    // After a formatting error the buffer's content can't be relied on, so it is made empty.
    if (wanted < 0) {
        buffer[0] = 0;
        return 0;
    }
    if (static_cast<size_t>(wanted) >= size) {
        return static_cast<int>(size - 1);
    }
    return wanted;
}

int strFormat(char *buffer, size_t size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int n = strFormatV(buffer, size, format, args);
    va_end(args);
    return n;
}

// Null and empty texts count as ASCII.
int strIsAscii(const char *text) {
    if (text == nullptr) {
        return 1;
    }
    for (; *text != 0; ++text) {
        if ((static_cast<unsigned char>(*text) & 0x80) != 0) {
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Wide helpers
// ---------------------------------------------------------------------------

int strLenW(const char16_t *text) {
    const size_t n = UnitLength(text);
    // Clamped so that the length can't turn negative in the int result.
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
}

// size counts units including the terminator. A text that doesn't fit is cut, without splitting a
// surrogate pair, and the number of units stored is returned.
int strCopyW(char16_t *destination, size_t size, const char16_t *source) {
    if (destination == nullptr || source == nullptr || size == 0) {
        return 0;
    }
    const size_t take = WideFit(source, UnitLength(source), size - 1);
    std::memmove(destination, source, take * sizeof(char16_t));
    destination[take] = 0;
    return static_cast<int>(take);
}

// Returns the whole length after appending, not the number of units added. With size 6, "abc" and
// "defg" leave room for two units, giving "abcde" and 5.
int strCatW(char16_t *destination, size_t size, const char16_t *source) {
    if (destination == nullptr || source == nullptr || size == 0) {
        return 0;
    }
    size_t have = 0;
    // The search stops at size, so a buffer without a terminator isn't read past its end.
    while (have < size && destination[have] != 0) {
        ++have;
    }
    if (have >= size) {
        // Not terminated inside its buffer: cut it to fit.
        have = WideFit(destination, have, size - 1);
        destination[have] = 0;
        return static_cast<int>(have);
    }
    const size_t take = WideFit(source, UnitLength(source), size - 1 - have);
    std::memmove(destination + have, source, take * sizeof(char16_t));
    destination[have + take] = 0;
    return static_cast<int>(have + take);
}

// Orders by unit value, so surrogate pairs sort before U+E000 to U+FFFF. A null on either side
// gives 1, as in strCmpNoCase.
int strCmpW(const char16_t *a, const char16_t *b) {
    if (a == nullptr || b == nullptr) {
        return 1;
    }
    for (;; ++a, ++b) {
        if (*a != *b) {
            return *a < *b ? -1 : 1;
        }
        if (*a == 0) {
            return 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Fixed strings
// ---------------------------------------------------------------------------

namespace qvdetail {

// Appends at *length, keeps it up to date and returns the number of characters added. capacity
// must be at least 1.
int FixedAppendV(char *text, int capacity, int *length, const char *format, va_list args) {
    // A length outside the buffer is taken to mean a full one: it is set to the last place, which
    // leaves room for the terminator alone.
    if (*length < 0 || *length >= capacity) {
        *length = capacity - 1;
        text[*length] = 0;
    }
    const size_t room = static_cast<size_t>(capacity - *length);
    // Format through a scratch buffer: an argument may be this string's own
    // text, which printf must not read while writing over it.
    char scratch[1024];
    if (room > sizeof scratch) {
        const int stored = strFormatV(text + *length, room, format, args);
        *length += stored;
        return stored;
    }
    const int stored = strFormatV(scratch, room, format, args);
    // strFormatV stores at most room - 1 characters, so the text and its terminator fit.
    std::memcpy(text + *length, scratch, static_cast<size_t>(stored) + 1);
    *length += stored;
    return stored;
}

int FixedAppendText(char *text, int capacity, int *length, const char *source) {
    if (*length < 0 || *length >= capacity) {
        *length = capacity - 1;
        text[*length] = 0;
    }
    if (source == nullptr) {
        return 0;
    }
    // With capacity 8 and "abcde" in place, room is 3: appending "xyz" stores "xy", end - source
    // is 2 and the length becomes 7.
    const char *end = strCopyN(text + *length, source, capacity - *length);
    const int stored = static_cast<int>(end - source);
    *length += stored;
    return stored;
}

int FixedWideAppend(char16_t *text, int capacity, int *length, const char16_t *source) {
    if (*length < 0 || *length >= capacity) {
        *length = capacity - 1;
        text[*length] = 0;
    }
    if (source == nullptr) {
        return 0;
    }
    // A cut at a surrogate pair can leave one unit unused, so the length grows by what was stored,
    // not by the room there was.
    const int stored = strCopyW(text + *length, static_cast<size_t>(capacity - *length), source);
    *length += stored;
    return stored;
}

int FixedWideSetUtf8(char16_t *text, int capacity, int *length, const char *source) {
    *length = 0;
    text[0] = 0;
    // A source of 100 bytes or more is refused whole, not cut, and leaves the text empty. The
    // limit counts UTF-8 bytes, not characters.
    if (source == nullptr || source[0] == 0 || std::strlen(source) >= 100) {
        return 0;
    }
    *length = strUtf8ToWide(source, text, static_cast<size_t>(capacity));
    return *length;
}

int FixedWideAppendInt(char16_t *text, int capacity, int *length, int value) {
    char digits[16];
    const int n = strFormat(digits, sizeof digits, "%d", value);
    char16_t wide[16];
    // Runs to n inclusive so that the terminator is widened too. The longest value, -2147483648,
    // takes 11 characters and fits.
    for (int i = 0; i <= n; ++i) {
        wide[i] = static_cast<char16_t>(digits[i]);
    }
    return FixedWideAppend(text, capacity, length, wide);
}

} // namespace qvdetail

// ---------------------------------------------------------------------------
// gHeapStr
// ---------------------------------------------------------------------------

gHeapStr::gHeapStr(const char *source) {
    // Assign frees the previous text, so text must already be null when a constructor calls it.
    Assign(source);
}
gHeapStr::gHeapStr(const gHeapStr &other) {
    Assign(other.text);
}
// Takes over the block; the source is set to null so that its destructor doesn't free it as well.
gHeapStr::gHeapStr(gHeapStr &&other) noexcept : text(other.text) {
    other.text = nullptr;
}
gHeapStr &gHeapStr::operator=(const gHeapStr &other) {
    if (this != &other) {
        Assign(other.text);
    }
    return *this;
}
gHeapStr &gHeapStr::operator=(gHeapStr &&other) noexcept {
    // Without this test a self-move would free the text and end up with null.
    if (this != &other) {
        memFree(text);
        text = other.text;
        other.text = nullptr;
    }
    return *this;
}
gHeapStr &gHeapStr::operator=(const char *source) {
    Assign(source);
    return *this;
}
gHeapStr::~gHeapStr() {
    memFree(text);
}

// A null source gives an allocated empty string, whereas Clear leaves text null.
void gHeapStr::Assign(const char *source) {
    // Copy first: source may lie inside the old text.
    char *copy = AllocCopy<char>(source, UnitLength(source), nullptr, 0);
    memFree(text);
    text = copy;
}

void gHeapStr::Append(const char *source) {
    // The joined copy is complete before the old block goes, so source may be this string's own
    // text. A null text counts as empty.
    char *joined = AllocCopy(text, UnitLength(text), source, UnitLength(source));
    memFree(text);
    text = joined;
}

void gHeapStr::TrimRight() {
    TrimRightUnits(text);
}
void gHeapStr::TrimLeft() {
    TrimLeftUnits(text);
}

// Either part may be the current text, since the old block is freed only after the join.
void gHeapStr::JoinPath(const char *a, const char *b) {
    char *joined = JoinUnits(a, b);
    memFree(text);
    text = joined;
}

void gHeapStr::Clear() {
    memFree(text);
    text = nullptr;
}

int gHeapStr::Length() const {
    return static_cast<int>(UnitLength(text));
}

// ---------------------------------------------------------------------------
// gHeapWStr
// ---------------------------------------------------------------------------

gHeapWStr::gHeapWStr(const char16_t *source) {
    Assign(source);
}
gHeapWStr::gHeapWStr(const gHeapWStr &other) {
    Assign(other.text);
}
gHeapWStr::gHeapWStr(gHeapWStr &&other) noexcept : text(other.text) {
    other.text = nullptr;
}
gHeapWStr &gHeapWStr::operator=(const gHeapWStr &other) {
    if (this != &other) {
        Assign(other.text);
    }
    return *this;
}
gHeapWStr &gHeapWStr::operator=(gHeapWStr &&other) noexcept {
    if (this != &other) {
        memFree(text);
        text = other.text;
        other.text = nullptr;
    }
    return *this;
}
gHeapWStr &gHeapWStr::operator=(const char16_t *source) {
    Assign(source);
    return *this;
}
gHeapWStr::~gHeapWStr() {
    memFree(text);
}

// As in the narrow string, the copy comes before the free, so source may point into the old text.
void gHeapWStr::Assign(const char16_t *source) {
    char16_t *copy = AllocCopy<char16_t>(source, UnitLength(source), nullptr, 0);
    memFree(text);
    text = copy;
}

// Takes ownership without copying, so the block must be one that memFree accepts and the caller
// must not free it. Null leaves the string without a text.
void gHeapWStr::Adopt(char16_t *block) {
    // Adopting the block already held would otherwise free it and keep the dead pointer.
    if (block == text) {
        return;
    }
    memFree(text);
    text = block;
}

void gHeapWStr::Append(const char16_t *source) {
    char16_t *joined = AllocCopy(text, UnitLength(text), source, UnitLength(source));
    memFree(text);
    text = joined;
}

void gHeapWStr::TrimRight() {
    TrimRightUnits(text);
}
void gHeapWStr::TrimLeft() {
    TrimLeftUnits(text);
}

void gHeapWStr::JoinPath(const char16_t *a, const char16_t *b) {
    char16_t *joined = JoinUnits(a, b);
    memFree(text);
    text = joined;
}

void gHeapWStr::Clear() {
    memFree(text);
    text = nullptr;
}

// ---------------------------------------------------------------------------
// sFilePath
// ---------------------------------------------------------------------------

int sFilePath::Length() const {
    // Counts units of the stored form, bytes or UTF-16, so the same name can have different
    // lengths in the two forms.
    if (text == nullptr) {
        return 0;
    }
    return isWide != 0 ? strLenW(Wide()) : static_cast<int>(std::strlen(Narrow()));
}

// i isn't checked and must lie between 0 and Length(), where the terminator is. Bytes come back as
// 0 to 255, never negative.
int sFilePath::CharAt(int i) const {
    if (isWide != 0) {
        return Wide()[i];
    }
    return static_cast<unsigned char>(Narrow()[i]);
}

namespace {

// Reads the next character of a name as a code point (UTF-8 or UTF-16);
// returns 0 at the end.
char32_t NextPathChar(const sFilePath &path, int *pos) {
    if (path.isWide != 0) {
        const char16_t *w = path.Wide() + *pos;
        if (w[0] == 0) {
            return 0;
        }
        // w[1] can be read because w[0] isn't the terminator. A surrogate without its partner is
        // returned as it stands, one unit long.
        if (w[0] >= 0xD800 && w[0] <= 0xDBFF && w[1] >= 0xDC00 && w[1] <= 0xDFFF) {
            *pos += 2;
            // For D83D DE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            return 0x10000 + ((char32_t(w[0]) - 0xD800) << 10) + (char32_t(w[1]) - 0xDC00);
        }
        *pos += 1;
        return w[0];
    }
    const char *s = path.Narrow() + *pos;
    if (*s == 0) {
        return 0;
    }
    char32_t cp = 0;
    *pos += strDecodeUtf8(s, static_cast<int>(std::strlen(s)), &cp);
    return cp;
}

// Follows the same rule as FoldPath, but on code points; letters outside ASCII keep their case and
// must match exactly.
char32_t FoldPathChar(char32_t c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 'a';
    }
    return c == '\\' ? char32_t('/') : c;
}

} // namespace

// Like strPathEqual, returns 0 for equal paths and 1 otherwise, also when either text is null.
int strPathEqualNW(const sFilePath &a, const sFilePath &b) {
    if (a.text == nullptr || b.text == nullptr) {
        return 1;
    }
    if (a.isWide == b.isWide) {
        // Same kind: unit by unit.
        const int na = a.Length();
        // Folding maps one unit to one unit, so paths of different length can't be equal.
        if (na != b.Length()) {
            return 1;
        }
        for (int i = 0; i < na; ++i) {
            if (FoldPath(a.CharAt(i)) != FoldPath(b.CharAt(i))) {
                return 1;
            }
        }
        return 0;
    }
    // Mixed: compare characters, so that a UTF-8 name equals its UTF-16 form.
    int pa = 0;
    int pb = 0;
    for (;;) {
        // Each side keeps its own position because a character can take a different number of
        // units: U+00E9 is two bytes in UTF-8 and one unit in UTF-16.
        const char32_t ca = FoldPathChar(NextPathChar(a, &pa));
        const char32_t cb = FoldPathChar(NextPathChar(b, &pb));
        if (ca != cb) {
            return 1;
        }
        // Both characters are equal at this point, so 0 means that both names have ended.
        if (ca == 0) {
            return 0;
        }
    }
}
