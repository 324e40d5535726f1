#pragma once

// Text types and helpers. Narrow text is UTF-8 (ini values, file names); wide
// text is UTF-16 in char16_t (everything shown on screen). ASCII-only case
// folding everywhere.
//
// Every writer into a caller's buffer takes the buffer's size in units
// (chars or char16_t) including the terminator, never writes past it, always
// terminates when the size is at least 1 and truncates what does not fit.

#include <cstdarg>
#include <cstddef>

#define QV_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))

// ---------------------------------------------------------------------------
// C-string helpers (narrow)
// ---------------------------------------------------------------------------

// ASCII case-insensitive compare ('a'..'z' folded to upper case): -1, 0 or 1;
// 1 when either pointer is null.
int strCmpNoCase(const char *a, const char *b);

// 0 when the two names are equal with 'A'..'Z' folded to lower case and '/'
// equal to '\', 1 otherwise (also when either pointer is null).
int strPathEqual(const char *a, const char *b);

// 'A'..'Z' to lower case in place (null does nothing).
void strToLowerAscii(char *text);

// Copies at most n - 1 chars and terminates (n <= 0 writes nothing); returns
// the position in the source where copying stopped. With a null pointer
// nothing is copied and the source is returned. Callers that want no limit of
// their own pass 0xFFFF.
const char *strCopyN(char *destination, const char *source, int n);

// Pointer to the text after the last '.' of the name when it equals the
// extension without case; null otherwise (no '.', name shorter than the
// extension, either pointer null).
const char *strHasExtension(const char *name, const char *extension);

// Frees the text held at *destination (memFree), then stores an allocated copy
// of text there (null for a null text).
void strDupAlloc(char **destination, const char *text);

// printf-style formatting into a buffer of size chars; truncates to size - 1
// chars. Returns the number of chars stored (without the terminator).
int strFormat(char *buffer, size_t size, const char *format, ...) QV_PRINTF_LIKE(3, 4);
int strFormatV(char *buffer, size_t size, const char *format, va_list args) QV_PRINTF_LIKE(3, 0);

// 1 when no byte has its high bit set (a null text counts as ASCII).
int strIsAscii(const char *text);

// 1 when the length bytes form UTF-8 in the loose sense of the ini reader:
// lead bytes 110xxxxx, 1110xxxx, 11110xxx and 0xF8/0xF9 need 1, 2, 3 and 4
// continuation bytes (10xxxxxx) before the end; overlong forms and surrogate
// code points are not rejected. Stray continuation bytes and 0xFA..0xFF make
// the text invalid. A null text or a length <= 0 counts as valid.
int strIsUtf8(const char *text, int length);

// ---------------------------------------------------------------------------
// Wide (UTF-16) helpers
// ---------------------------------------------------------------------------

// Length in UTF-16 units (0 for null).
int strLenW(const char16_t *text);

// Copies source into a buffer of size units, truncating (never splitting a
// surrogate pair) and terminating. Returns the resulting length of the
// destination; null pointers or size 0 do nothing and give 0.
int strCopyW(char16_t *destination, size_t size, const char16_t *source);

// Appends source to the text in a buffer of size units, truncating (never
// splitting a surrogate pair) and terminating. Returns the resulting length
// of the destination; null pointers or size 0 do nothing and give 0. A
// destination with no zero inside its size is cut to size - 1 units.
int strCatW(char16_t *destination, size_t size, const char16_t *source);

// Wide compare, unit by unit: -1, 0 or 1; 1 when either pointer is null.
int strCmpW(const char16_t *a, const char16_t *b);

// ---------------------------------------------------------------------------
// Conversions. Invalid input becomes U+FFFD: a byte that cannot start a
// sequence, a truncated sequence, an overlong form, an encoded surrogate or a
// value above U+10FFFF in UTF-8; a lone surrogate in UTF-16.
// ---------------------------------------------------------------------------

// UTF-8 to UTF-16 into a buffer of size units; truncates at a whole
// character. Returns the units stored (without the terminator). A null text
// gives an empty string.
int strUtf8ToWide(const char *text, char16_t *buffer, size_t size);
// The same for the first length bytes of text (length < 0: up to the zero).
int strUtf8ToWideN(const char *text, int length, char16_t *buffer, size_t size);

// UTF-16 to UTF-8 into a buffer of size bytes; truncates at a whole
// character. Returns the bytes stored (without the terminator).
int strWideToUtf8(const char16_t *text, char *buffer, size_t size);

// Units (bytes) the converted text needs, without the terminator.
int strUtf8ToWideLength(const char *text, int length);
int strWideToUtf8Length(const char16_t *text);

// Allocated (memAlloc) converted copies, released with memFree. A null or
// empty text gives an allocated empty string. The length forms take the
// first length bytes (length < 0: up to the zero).
char16_t *strUtf8ToWideAlloc(const char *text);
char16_t *strUtf8ToWideAllocN(const char *text, int length);
char *strWideToUtf8Alloc(const char16_t *text);
// A Windows-1251 text of length bytes (length < 0: up to the zero) as UTF-8.
char *strCp1251ToUtf8Alloc(const char *text, int length);

// Decodes the character at the start of the first length bytes of text
// (length > 0) into *cp; returns the bytes it took (at least 1; 0 and *cp = 0
// for a null text or length <= 0). Ill-formed
// input gives U+FFFD for the longest start of a sequence that breaks off, or
// for one bad byte.
int strDecodeUtf8(const char *text, int length, char32_t *cp);

// The UTF-16 unit of one Windows-1251 byte.
char16_t strCp1251ToWideChar(unsigned char byte);

// ---------------------------------------------------------------------------
// gFixedStr: a narrow text of at most N - 1 chars, stored inline.
// ---------------------------------------------------------------------------

namespace qvdetail {
int FixedAppendV(char *text, int capacity, int *length, const char *format, va_list args)
    QV_PRINTF_LIKE(4, 0);
int FixedAppendText(char *text, int capacity, int *length, const char *source);
int FixedWideAppend(char16_t *text, int capacity, int *length, const char16_t *source);
int FixedWideSetUtf8(char16_t *text, int capacity, int *length, const char *source);
int FixedWideAppendInt(char16_t *text, int capacity, int *length, int value);
} // namespace qvdetail

template <int N> struct gFixedStr {
    static_assert(N > 1, "gFixedStr needs room for a char and the terminator");

    char text[N];
    int length;

    gFixedStr() { Clear(); }
    gFixedStr(const gFixedStr &other) { Copy(other); }
    explicit gFixedStr(const char *source) {
        Clear();
        FromText(source);
    }
    // Assignment is Assign: a text equal ignoring case is kept as it is.
    gFixedStr &operator=(const gFixedStr &other) {
        Assign(other);
        return *this;
    }

    // All N chars and the length zero.
    void Clear() {
        for (int i = 0; i < N; ++i) {
            text[i] = 0;
        }
        length = 0;
    }

    // Copies the whole record (unless it is the same object).
    void Copy(const gFixedStr &other) {
        if (this == &other) {
            return;
        }
        for (int i = 0; i < N; ++i) {
            text[i] = other.text[i];
        }
        length = other.length;
    }

    // Copies text and length unless the two texts are equal ignoring case.
    void Assign(const gFixedStr &other) {
        if (strCmpNoCase(text, other.text) == 0) {
            return;
        }
        Copy(other);
    }

    // Formats into the text, bounded to N - 1 chars; returns the chars stored.
    int Format(const char *format, ...) QV_PRINTF_LIKE(2, 3) {
        Reset();
        va_list args;
        va_start(args, format);
        const int n = qvdetail::FixedAppendV(text, N, &length, format, args);
        va_end(args);
        return n;
    }

    // Formats at the end of the text, bounded to N - 1 chars in all; returns
    // the chars stored.
    int AppendFormat(const char *format, ...) QV_PRINTF_LIKE(2, 3) {
        va_list args;
        va_start(args, format);
        const int n = qvdetail::FixedAppendV(text, N, &length, format, args);
        va_end(args);
        return n;
    }

    // Replaces the text by a copy of source, taken literally ('%' is a plain
    // char); truncated to N - 1 chars. Returns the chars stored.
    int FromText(const char *source) {
        Reset();
        return qvdetail::FixedAppendText(text, N, &length, source);
    }

    // Appends source literally, truncated; returns the chars stored.
    int Append(const char *source) { return qvdetail::FixedAppendText(text, N, &length, source); }

    const char *c_str() const { return text; }
    int Length() const { return length; }
    bool Empty() const { return length == 0; }
    static constexpr int Capacity() { return N; }

    // Exact (case-sensitive) equality of the texts.
    bool operator==(const gFixedStr &other) const {
        for (int i = 0; i < N; ++i) {
            if (text[i] != other.text[i]) {
                return false;
            }
            if (text[i] == 0) {
                return true;
            }
        }
        return true;
    }

private:
    void Reset() {
        length = 0;
        text[0] = 0;
    }
};

// ---------------------------------------------------------------------------
// gFixedWStr: a UTF-16 text of at most N - 1 units, stored inline.
// ---------------------------------------------------------------------------

template <int N> struct gFixedWStr {
    static_assert(N > 1, "gFixedWStr needs room for a unit and the terminator");

    char16_t text[N];
    int length;

    gFixedWStr() { Clear(); }

    void Clear() {
        for (int i = 0; i < N; ++i) {
            text[i] = 0;
        }
        length = 0;
    }

    // Empty for a null or empty text or one of 100 bytes or more; otherwise
    // the text converted to UTF-16 (truncated to N - 1 units at a whole
    // character). Returns the length.
    int SetUtf8(const char *source) { return qvdetail::FixedWideSetUtf8(text, N, &length, source); }

    // Appends a wide text, truncated to N - 1 units in all; returns the units
    // stored.
    int Append(const char16_t *source) {
        return qvdetail::FixedWideAppend(text, N, &length, source);
    }

    // Appends the decimal form of value.
    int AppendInt(int value) { return qvdetail::FixedWideAppendInt(text, N, &length, value); }

    // Appends U+0020.
    int AppendSpace() {
        static const char16_t space[] = {u' ', 0};
        return Append(space);
    }

    const char16_t *c_str() const { return text; }
    int Length() const { return length; }
    bool Empty() const { return length == 0; }
    static constexpr int Capacity() { return N; }

    bool operator==(const gFixedWStr &other) const { return strCmpW(text, other.text) == 0; }
};

// ---------------------------------------------------------------------------
// gHeapStr / gHeapWStr: an owned, zero-terminated text (memAlloc). The text
// pointer is null while the string is empty and was never set; c_str() always
// gives a valid text.
// ---------------------------------------------------------------------------

class gHeapStr {
public:
    char *text = nullptr;

    gHeapStr() = default;
    gHeapStr(const char *source); // NOLINT: implicit on purpose
    gHeapStr(const gHeapStr &other);
    gHeapStr(gHeapStr &&other) noexcept;
    gHeapStr &operator=(const gHeapStr &other);
    gHeapStr &operator=(gHeapStr &&other) noexcept;
    gHeapStr &operator=(const char *source);
    ~gHeapStr();

    // Frees the old text and holds a copy of source (empty for null).
    void Assign(const char *source);
    // The old text followed by source.
    void Append(const char *source);
    // Removes trailing / leading white space (blank, tab, CR, LF, VT, FF).
    void TrimRight();
    void TrimLeft();
    // Holds the path b joined to the folder a: b when a is empty (or null),
    // a followed by b when a ends with '/', else a, '/', b. Either input may
    // be this string's own text.
    void JoinPath(const char *a, const char *b);
    // Frees the text.
    void Clear();

    const char *c_str() const { return text != nullptr ? text : ""; }
    int Length() const;
    bool Empty() const { return text == nullptr || text[0] == 0; }
};

class gHeapWStr {
public:
    char16_t *text = nullptr;

    gHeapWStr() = default;
    gHeapWStr(const char16_t *source); // NOLINT: implicit on purpose
    gHeapWStr(const gHeapWStr &other);
    gHeapWStr(gHeapWStr &&other) noexcept;
    gHeapWStr &operator=(const gHeapWStr &other);
    gHeapWStr &operator=(gHeapWStr &&other) noexcept;
    gHeapWStr &operator=(const char16_t *source);
    ~gHeapWStr();

    void Assign(const char16_t *source);
    // Takes ownership of a block from memAlloc (e.g. strUtf8ToWideAlloc).
    void Adopt(char16_t *block);
    void Append(const char16_t *source);
    // White space as for gHeapStr (blank, tab, CR, LF, VT, FF); no other unit
    // counts, U+00A0 and U+3000 included.
    void TrimRight();
    void TrimLeft();
    // As gHeapStr::JoinPath.
    void JoinPath(const char16_t *a, const char16_t *b);
    void Clear();

    const char16_t *c_str() const { return text != nullptr ? text : u""; }
    int Length() const { return strLenW(text); }
    bool Empty() const { return text == nullptr || text[0] == 0; }
};

// ---------------------------------------------------------------------------
// sFilePath: a borrowed file name, narrow (UTF-8) or UTF-16. Owns nothing.
// ---------------------------------------------------------------------------

struct sFilePath {
    const void *text = nullptr;
    int isWide = 0;

    sFilePath() = default;
    sFilePath(const char *name) : text(name), isWide(0) {}              // NOLINT: implicit
    sFilePath(const char16_t *name) : text(name), isWide(1) {}          // NOLINT: implicit
    sFilePath(const gHeapStr &name) : text(name.c_str()), isWide(0) {}  // NOLINT
    sFilePath(const gHeapWStr &name) : text(name.c_str()), isWide(1) {} // NOLINT
    template <int N> sFilePath(const gFixedStr<N> &name) : text(name.text), isWide(0) {} // NOLINT

    const char *Narrow() const { return isWide != 0 ? nullptr : static_cast<const char *>(text); }
    const char16_t *Wide() const {
        return isWide != 0 ? static_cast<const char16_t *>(text) : nullptr;
    }
    bool IsNull() const { return text == nullptr; }

    // Chars: UTF-16 units for a wide name, bytes for a narrow one (0 for null).
    int Length() const;
    // The unit at position i (0 <= i < Length()).
    int CharAt(int i) const;
};

// 0 when the two names are equal (ASCII letters without case, '/' equal to
// '\'), either side narrow or wide; 1 otherwise or when either text is null.
int strPathEqualNW(const sFilePath &a, const sFilePath &b);
