// UTF-8 <-> UTF-16 codecs, the Windows-1251 table and the UTF-8 validity
// test of the ini reader.

#include <cstdint>
#include <cstring>

#include "engine/util/memory.h"
#include "engine/util/strings.h"

namespace {

// Conversions pass through single code points: a decoder reads one character into a char32_t and
// an encoder writes it in the other form, with one loop per direction joining the two. Each loop
// only measures when its output is null and otherwise stops at a room limit, so the allocating
// functions run it once to size the block and once to fill it. The loops write no terminator; the
// public functions add it, which is why buffer callers pass size - 1. strIsUtf8 does not use the
// decoder and is looser, so a text it accepts can still convert to U+FFFD.
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character from s (s < end). Returns the bytes consumed (at
// least 1). Ill-formed input gives U+FFFD for each maximal ill-formed
// subpart: a lone bad byte, or the valid start of a sequence that breaks off.
int DecodeUtf8(const unsigned char *s, const unsigned char *end, char32_t *cp) {
    const unsigned char b0 = s[0];
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    }
    // lo and hi bound the next continuation byte. Only the second byte of a sequence can have a
    // narrower range than 0x80..0xBF, depending on the lead byte.
    int need = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    char32_t value = 0;
    // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII; they end
    // in the last branch with stray continuation bytes and 0xF5..0xFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        value = b0 & 0x0F;
        if (b0 == 0xE0) {
            lo = 0xA0; // no overlong three-byte forms
        } else if (b0 == 0xED) {
            hi = 0x9F; // no encoded surrogates
        }
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        value = b0 & 0x07;
        if (b0 == 0xF0) {
            lo = 0x90; // no overlong four-byte forms
        } else if (b0 == 0xF4) {
            hi = 0x8F; // nothing above U+10FFFF
        }
    } else {
        *cp = kReplacement;
        return 1;
    }
    int used = 1;
    for (int k = 0; k < need; ++k) {
        if (s + used >= end) {
            *cp = kReplacement;
            return used;
        }
        const unsigned char b = s[used];
        // The offending byte is not counted in used, so the caller decodes it again as a possible
        // start: E2 82 41 gives U+FFFD for two bytes, then 'A'.
        if (b < lo || b > hi) {
            *cp = kReplacement;
            return used;
        }
        lo = 0x80;
        hi = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (b & 0x3F);
        ++used;
    }
    *cp = value;
    return used;
}

// Decodes one character from UTF-16 at s (s < end); returns units consumed.
int DecodeUtf16(const char16_t *s, const char16_t *end, char32_t *cp) {
    const char32_t u = s[0];
    // A high surrogate followed by a low one makes one character: D83D DE00 is 0x10000 + (0x3D <<
    // 10) + 0x200 = U+1F600. Without its partner it takes one unit only, so the unit after it is
    // still decoded on its own.
    if (u >= 0xD800 && u <= 0xDBFF) {
        if (s + 1 < end && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            *cp = 0x10000 + ((u - 0xD800) << 10) + (char32_t(s[1]) - 0xDC00);
            return 2;
        }
        *cp = kReplacement;
        return 1;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
        *cp = kReplacement;
        return 1;
    }
    *cp = u;
    return 1;
}

// Must agree with what EncodeUtf16 writes, since the room check relies on this count before the
// units are stored.
int Utf16Units(char32_t cp) {
    return cp >= 0x10000 ? 2 : 1;
}

// The same limits as the branches of EncodeUtf8; changing one without the other would break both
// the measuring and the bounds.
int Utf8Bytes(char32_t cp) {
    if (cp < 0x80) {
        return 1;
    }
    if (cp < 0x800) {
        return 2;
    }
    if (cp < 0x10000) {
        return 3;
    }
    return 4;
}

// Taking off 0x10000 leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600, giving D83D
// and DE00.
void EncodeUtf16(char32_t cp, char16_t *out) {
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out[0] = static_cast<char16_t>(0xD800 + (cp >> 10));
        out[1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
        out[0] = static_cast<char16_t>(cp);
    }
}

void EncodeUtf8(char32_t cp, char *out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out[0] = static_cast<char>(0xF0 | (cp >> 18));
        out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A length of 0 or more is taken as given, so zero bytes inside it are converted like other
// characters instead of ending the text.
size_t ByteLength(const char *text, int length) {
    if (text == nullptr) {
        return 0;
    }
    return length < 0 ? std::strlen(text) : static_cast<size_t>(length);
}

// Converts [s, end) to UTF-16. With out null only measures. Writes at most
// room units (whole characters only); returns units produced.
size_t Utf8ToUtf16(const unsigned char *s, const unsigned char *end, char16_t *out, size_t room) {
    size_t n = 0;
    while (s < end) {
        char32_t cp = 0;
        s += DecodeUtf8(s, end, &cp);
        const int units = Utf16Units(cp);
        if (out != nullptr) {
            // Stops at the first character that does not fit, even if a later, shorter one would.
            // With room 3 and two surrogate pairs, the second would need 4 units, so 2 are
            // produced.
            if (n + static_cast<size_t>(units) > room) {
                break;
            }
            EncodeUtf16(cp, out + n);
        }
        n += static_cast<size_t>(units);
    }
    return n;
}

// The counterpart of Utf8ToUtf16, with the same measuring mode and whole-character limit. A lone
// surrogate counts three bytes, the UTF-8 size of U+FFFD.
size_t Utf16ToUtf8(const char16_t *s, const char16_t *end, char *out, size_t room) {
    size_t n = 0;
    while (s < end) {
        char32_t cp = 0;
        s += DecodeUtf16(s, end, &cp);
        const int bytes = Utf8Bytes(cp);
        if (out != nullptr) {
            if (n + static_cast<size_t>(bytes) > room) {
                break;
            }
            EncodeUtf8(cp, out + n);
        }
        n += static_cast<size_t>(bytes);
    }
    return n;
}

// Limits only the reported count; the text already written is not affected.
int ClampInt(size_t n) {
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// The bytes 0x80..0xFF of Windows-1251. 0x98 is unassigned and reads as
// U+FFFD.
const char16_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, // F8
};

} // namespace

// Checks bit patterns only, without the range limits of DecodeUtf8: C0 80 passes here but converts
// to two U+FFFD.
int strIsUtf8(const char *text, int length) {
    if (text == nullptr || length <= 0) {
        return 1;
    }
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    int i = 0;
    while (i < length) {
        const unsigned char b = s[i];
        int follow = 0;
        if (b < 0x80) {
            follow = 0;
        } else if ((b & 0xE0) == 0xC0) {
            follow = 1;
        } else if ((b & 0xF0) == 0xE0) {
            follow = 2;
        } else if ((b & 0xF8) == 0xF0) {
            follow = 3;
        } else if (b == 0xF8 || b == 0xF9) {
            follow = 4;
        } else {
            return 0;
        }
        // Compares with the bytes left after the lead byte, which keeps the reads below inside
        // length. With length 3 and i 1 one byte is left, so a lead that needs two fails.
        if (follow > length - i - 1) {
            return 0;
        }
        for (int k = 1; k <= follow; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) {
                return 0;
            }
        }
        i += 1 + follow;
    }
    return 1;
}

int strUtf8ToWideN(const char *text, int length, char16_t *buffer, size_t size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const size_t bytes = ByteLength(text, length);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    // The size test above must come first, as size - 1 would wrap for 0. A size of 1 leaves no
    // room and gives an empty string.
    const size_t n = text == nullptr ? 0 : Utf8ToUtf16(s, s + bytes, buffer, size - 1);
    buffer[n] = 0;
    return ClampInt(n);
}

int strUtf8ToWide(const char *text, char16_t *buffer, size_t size) {
    return strUtf8ToWideN(text, -1, buffer, size);
}

int strWideToUtf8(const char16_t *text, char *buffer, size_t size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const size_t units = static_cast<size_t>(strLenW(text));
    const size_t n = text == nullptr ? 0 : Utf16ToUtf8(text, text + units, buffer, size - 1);
    buffer[n] = 0;
    return ClampInt(n);
}

int strUtf8ToWideLength(const char *text, int length) {
    if (text == nullptr) {
        return 0;
    }
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    return ClampInt(Utf8ToUtf16(s, s + ByteLength(text, length), nullptr, 0));
}

int strWideToUtf8Length(const char16_t *text) {
    if (text == nullptr) {
        return 0;
    }
    return ClampInt(Utf16ToUtf8(text, text + strLenW(text), nullptr, 0));
}

// Both passes see the same bytes, so the second produces exactly the measured units and the room
// limit never cuts it. The text must not change between them. A null text still gets a block of
// one unit for the terminator.
char16_t *strUtf8ToWideAllocN(const char *text, int length) {
    const size_t bytes = ByteLength(text, length);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    const size_t units = text == nullptr ? 0 : Utf8ToUtf16(s, s + bytes, nullptr, 0);
    char16_t *out = static_cast<char16_t *>(memAllocChecked((units + 1) * sizeof(char16_t)));
    if (text != nullptr) {
        Utf8ToUtf16(s, s + bytes, out, units);
    }
    out[units] = 0;
    return out;
}

char16_t *strUtf8ToWideAlloc(const char *text) {
    return strUtf8ToWideAllocN(text, -1);
}

char *strWideToUtf8Alloc(const char16_t *text) {
    const size_t units = static_cast<size_t>(strLenW(text));
    const size_t bytes = text == nullptr ? 0 : Utf16ToUtf8(text, text + units, nullptr, 0);
    char *out = static_cast<char *>(memAllocChecked(bytes + 1));
    if (text != nullptr) {
        Utf16ToUtf8(text, text + units, out, bytes);
    }
    out[bytes] = 0;
    return out;
}

// A zero byte within length is a character: it gives *cp = 0 with a return of 1, while a return of
// 0 means there was no input.
int strDecodeUtf8(const char *text, int length, char32_t *cp) {
    if (text == nullptr || length <= 0) {
        *cp = 0;
        return 0;
    }
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    return DecodeUtf8(s, s + length, cp);
}

// The table starts at byte 0x80, hence the offset: 0xC0 reads entry 0x40, U+0410.
char16_t strCp1251ToWideChar(unsigned char byte) {
    return byte < 0x80 ? static_cast<char16_t>(byte) : kCp1251High[byte - 0x80];
}

// The filling loop has no room check; it relies on the first loop having summed the same sizes.
// The bytes 41 C0 need 1 + 2 bytes plus the terminator. For a null text count is 0, so neither
// loop reads s.
char *strCp1251ToUtf8Alloc(const char *text, int length) {
    const size_t count = ByteLength(text, length);
    const unsigned char *s = reinterpret_cast<const unsigned char *>(text);
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i) {
        bytes += static_cast<size_t>(Utf8Bytes(strCp1251ToWideChar(s[i])));
    }
    char *out = static_cast<char *>(memAllocChecked(bytes + 1));
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        const char32_t cp = strCp1251ToWideChar(s[i]);
        EncodeUtf8(cp, out + n);
        n += static_cast<size_t>(Utf8Bytes(cp));
    }
    out[n] = 0;
    return out;
}
