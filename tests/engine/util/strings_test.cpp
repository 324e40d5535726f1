/*
 * Checks the text layer: comparison and copying, UTF-8, UTF-16 and Windows-1251 conversion, the
 * fixed and heap string classes, file paths, and the memory functions beneath them. Most tests run
 * a table of inputs and expected results, with null and too-small buffers among the rows. Sizes
 * passed to bounded functions include the terminator, while returned lengths leave it out.
 * Conversions ending in Alloc or AllocN return blocks that the caller releases with memFree,
 * unless a string object adopts them.
 */
#include "engine/util/memory.h"
#include "engine/util/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Turns null into visible text, so a failed comparison prints it instead of constructing a string
// from a null pointer.
std::u16string W(const char16_t *text) {
    return text != nullptr ? std::u16string(text) : u"<null>";
}

// Results are exactly -1, 0 or 1. A null on either side gives 1, even when both are null, so null
// never compares equal and the order means nothing there.
TEST(StrCompare, CmpNoCaseFoldsToUpper) {
    struct Case {
        const char *a;
        const char *b;
        int result;
    } cases[] = {
        {"abc", "ABC", 0},
        {"", "", 0},
        {"a", "b", -1},
        {"B", "a", 1},
        {"abc", "ab", 1},
        {"ab", "abc", -1},
        // '_' lies between 'Z' and 'a': folding to upper case puts it after
        // every letter.
        {"_", "a", 1},
        {"a", "_", -1},
        {"\xC3\xA9", "\xC3\x89", 1}, // no folding outside A..Z
        {nullptr, "a", 1},
        {"a", nullptr, 1},
        {nullptr, nullptr, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(strCmpNoCase(c.a, c.b), c.result)
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }
}

// The answer is 0 for equal and 1 for different, with no ordering. Null differs even from the
// empty string.
TEST(StrCompare, PathEqualFoldsCaseAndSlashes) {
    struct Case {
        const char *a;
        const char *b;
        int result;
    } cases[] = {
        {"Data/Maps\\A.INI", "data\\maps/a.ini", 0},
        {"a/b", "a/b", 0},
        {"a/b", "a/bc", 1},
        {"a.ini", "a.in", 1},
        {"\xC3\x84.ini", "\xC3\xA4.ini", 1},
        {"", "", 0},
        {nullptr, "", 1},
        {"", nullptr, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(strPathEqual(c.a, c.b), c.result)
            << (c.a ? c.a : "null") << " / " << (c.b ? c.b : "null");
    }

    // Each literal picks the narrow or wide constructor, so the rows cover all four pairings. The
    // two Cyrillic rows differ only in the first letter: the upper-case one matches, and the
    // lower-case one does not because case folds only in A..Z.
    struct MixedCase {
        sFilePath a;
        sFilePath b;
        int result;
    } mixed[] = {
        {"Data/Maps\\A.INI", u"data\\maps/a.ini", 0},
        {u"Data/Maps\\A.INI", "data\\maps/a.ini", 0},
        {u"Data/A.ini", u"data\\a.INI", 0},
        {"Data/A.ini", "data\\a.INI", 0},
        // A UTF-8 name equals its UTF-16 form; non-ASCII letters keep case.
        {"\xD0\x9A\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0/a.ini", u"Карта\\A.INI", 0},
        {"\xD0\xBA\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0/a.ini", u"Карта\\A.INI", 1},
        {"\xF0\x9F\x98\x80.ini", u"\U0001F600.ini", 0},
        {"a.ini", u"a.ini2", 1},
        {"a.ini2", u"a.ini", 1},
        {sFilePath(static_cast<const char *>(nullptr)), u"a", 1},
        {u"a", sFilePath(static_cast<const char16_t *>(nullptr)), 1},
    };
    for (size_t i = 0; i < sizeof mixed / sizeof mixed[0]; ++i) {
        // Reports the row number because the names may be wide or null and would not print well.
        EXPECT_EQ(strPathEqualNW(mixed[i].a, mixed[i].b), mixed[i].result) << "case " << i;
    }
}

TEST(StrHelpers, CopyNBoundsAndReportsWhereItStopped) {
    struct Case {
        const char *source;
        int n;
        const char *copied;
        int stopped;
    } cases[] = {
        {"abcdef", 1, "", 0}, {"abcdef", 4, "abc", 3},         {"abc", 4, "abc", 3},
        {"ab", 10, "ab", 2},  {"abcdef", 0xFFFF, "abcdef", 6},
    };
    for (const Case &c : cases) {
        char buffer[16];
        // Filled with a visible character, so a missing terminator would show up as extra text.
        std::memset(buffer, 'x', sizeof buffer);
        const char *end = strCopyN(buffer, c.source, c.n);
        EXPECT_STREQ(buffer, c.copied) << c.source << " n=" << c.n;
        // The returned pointer is into the source, at the first character not copied: with n = 4,
        // "abcdef" gives "abc" and a pointer to 'd'. When everything fits, it points at the
        // source's terminator.
        EXPECT_EQ(end, c.source + c.stopped) << c.source << " n=" << c.n;
    }
    char untouched[4] = {'x', 'x', 'x', 0};
    const char *source = "abc";
    EXPECT_EQ(strCopyN(untouched, source, 0), source); // no room, not even for the zero
    EXPECT_EQ(strCopyN(untouched, source, -5), source);
    EXPECT_STREQ(untouched, "xxx");
    EXPECT_EQ(strCopyN(nullptr, source, 3), source);
    EXPECT_EQ(strCopyN(untouched, nullptr, 3), nullptr);
    EXPECT_STREQ(untouched, "xxx");
}

TEST(StrHelpers, HasExtensionPointsIntoTheName) {
    // A dot must stand directly before the extension, so "png" alone does not match. The offset
    // counts from the start of the name: "image." is six characters, so the match begins at 6. An
    // empty extension after "a." points at the terminator.
    struct Case {
        const char *name;
        const char *extension;
        int offset; // -1: null
    } cases[] = {
        {"image.PNG", "png", 6}, {"png", "png", -1},
        {"a.tar.gz", "gz", 6},   {"a.gz.tar", "gz", -1},
        {"a.", "", 2},           {"x.pn", "png", -1},
        {"ab", "abc", -1},       {"dir.d/file", "d/file", 4},
        {nullptr, "png", -1},    {"a.png", nullptr, -1},
    };
    for (const Case &c : cases) {
        const char *found = strHasExtension(c.name, c.extension);
        if (c.offset < 0) {
            EXPECT_EQ(found, nullptr) << (c.name ? c.name : "null");
        } else {
            EXPECT_EQ(found, c.name + c.offset) << c.name;
        }
    }
}

TEST(StrHelpers, DupAllocReplacesAndLowerAndAscii) {
    char *held = nullptr;
    strDupAlloc(&held, "first");
    EXPECT_STREQ(held, "first");
    // The new copy must be made before the old block is released, since the source text lies
    // inside that block.
    strDupAlloc(&held, held + 2); // a text inside the old block
    EXPECT_STREQ(held, "rst");
    strDupAlloc(&held, nullptr);
    EXPECT_EQ(held, nullptr);

    char text[] = "MiXeD/\xC3\x89.INI";
    strToLowerAscii(text);
    // The two bytes of the accented capital stay as they are; only A..Z change.
    EXPECT_STREQ(text, "mixed/\xC3\x89.ini");
    strToLowerAscii(nullptr);

    // 0x7F is the highest ASCII code and still counts.
    EXPECT_EQ(strIsAscii("plain text ~\x7F"), 1);
    EXPECT_EQ(strIsAscii("caf\xC3\xA9"), 0);
    EXPECT_EQ(strIsAscii(""), 1);
}

TEST(StrHelpers, FormatHonoursItsSize) {
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // Size 4 leaves room for three characters and the terminator. The result is the number stored,
    // 3, not the 5 that the full text would need.
    EXPECT_EQ(strFormat(buffer, 4, "%d", 12345), 3);
    EXPECT_STREQ(buffer, "123");
    EXPECT_EQ(buffer[4], 'x');
    EXPECT_EQ(strFormat(buffer, sizeof buffer, "%s-%d", "ab", 7), 4);
    EXPECT_STREQ(buffer, "ab-7");
    EXPECT_EQ(strFormat(buffer, 1, "%s", "abc"), 0);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'x';
    // With size 0 there is no room even for a terminator, so the buffer must stay untouched.
    EXPECT_EQ(strFormat(buffer, 0, "%s", "abc"), 0);
    EXPECT_EQ(buffer[0], 'x');
    // '.' as the decimal point.
    EXPECT_EQ(strFormat(buffer, sizeof buffer, "%.2f", 1.5), 4);
    EXPECT_STREQ(buffer, "1.50");
}

// The check looks at the lead byte and counts the continuation bytes after it. It is looser than
// the decoder, which turns the overlong forms, surrogates and five-byte sequences accepted here
// into replacement characters. Some literals are split because a hex escape would otherwise
// swallow the following 'A' as another digit.
TEST(StrIsUtf8, FollowsTheLeadByteRules) {
    struct Case {
        std::string bytes;
        int result;
    } cases[] = {
        {"caf\xC3\xA9", 1},
        {"\xA9", 0},
        {"abc\xC3", 0},
        {"", 1},
        {"\xE2\x82\xAC", 1},
        {"\xE2\x82", 0},
        {"\xE2\x82"
         "A",
         0},
        {"\xF0\x9F\x98\x80", 1},
        {"\xF0\x9F\x98", 0},
        {"\xF8\x88\x80\x80\x80", 1}, // five-byte leads are accepted
        {"\xF9\x88\x80\x80\x80", 1},
        {"\xF8\x88\x80\x80", 0},
        {"\xFA\x88\x80\x80\x80", 0},
        {"\xFF", 0},
        {"\xC0\x80", 1},     // overlong forms pass this test
        {"\xED\xA0\x80", 1}, // so do encoded surrogates
        {"\xC3\xA9\xA9", 0}, // stray continuation byte
        {"\xC3"
         "A",
         0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(strIsUtf8(c.bytes.data(), static_cast<int>(c.bytes.size())), c.result)
            << testing::PrintToString(c.bytes);
    }
    // The length bounds the walk: a sequence cut by the length is invalid even
    // when more bytes follow in memory.
    EXPECT_EQ(strIsUtf8("\xC3\xA9", 1), 0);
    EXPECT_EQ(strIsUtf8("ab\xC3\xA9", 2), 1);
}

struct CodePointCase {
    const char *utf8;
    std::u16string utf16;
};

// The rows sit on both sides of each length change: U+007F and U+0080, U+07FF and U+0800, U+FFFF
// and U+10000. U+D7FF and U+E000 are the neighbours of the surrogate range, and U+10FFFF is the
// last code point.
const CodePointCase kRoundTrip[] = {
    {"A", u"A"},
    {"\x7F", u"\x7F"},
    {"\xC2\x80", u"\u0080"},
    {"\xC3\xA9", u"\u00E9"},
    {"\xDF\xBF", u"\u07FF"},
    {"\xE0\xA0\x80", u"\u0800"},
    {"\xE2\x82\xAC", u"\u20AC"},
    {"\xED\x9F\xBF", u"\uD7FF"},
    {"\xEE\x80\x80", u"\uE000"},
    {"\xEF\xBF\xBF", u"\uFFFF"},
    {"\xF0\x90\x80\x80", u"\U00010000"},
    {"\xF0\x9F\x98\x80", u"\U0001F600"},
    {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"a\xD0\x96\xF0\x9F\x98\x80z", u"a\u0416\U0001F600z"},
};

TEST(StrConvert, RoundTripsEveryEncodingLength) {
    for (const CodePointCase &c : kRoundTrip) {
        char16_t wide[16];
        const int units = strUtf8ToWide(c.utf8, wide, 16);
        EXPECT_EQ(std::u16string(wide), c.utf16) << c.utf8;
        EXPECT_EQ(units, static_cast<int>(c.utf16.size()));
        // A length of -1 means to read up to the terminator. The measuring function must agree
        // with the writing one, or a buffer sized by it would not fit.
        EXPECT_EQ(strUtf8ToWideLength(c.utf8, -1), units);

        char narrow[16];
        const int bytes = strWideToUtf8(c.utf16.c_str(), narrow, 16);
        EXPECT_STREQ(narrow, c.utf8);
        EXPECT_EQ(bytes, static_cast<int>(std::strlen(c.utf8)));
        EXPECT_EQ(strWideToUtf8Length(c.utf16.c_str()), bytes);

        char16_t *wideAlloc = strUtf8ToWideAlloc(c.utf8);
        EXPECT_EQ(std::u16string(wideAlloc), c.utf16);
        char *narrowAlloc = strWideToUtf8Alloc(wideAlloc);
        EXPECT_STREQ(narrowAlloc, c.utf8);
        memFree(wideAlloc);
        memFree(narrowAlloc);
    }
}

TEST(StrConvert, InvalidInputBecomesReplacementCharacters) {
    // A sequence that starts well but is cut short gives one mark. When the second byte can never
    // follow the lead, the lead gets a mark and the remaining bytes are judged again one by one:
    // E0 80 AF gives three marks, F0 9F 98 just one.
    const struct {
        const char *utf8;
        std::u16string utf16;
    } bad8[] = {
        {"\x80", u"\uFFFD"},
        {"a\xBF"
         "b",
         u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"}, // truncated at the end
        {"\xE2\x82"
         "A",
         u"\uFFFDA"},                            // truncated, then a letter
        {"\xF0\x9F\x98", u"\uFFFD"},             // one mark for the broken start
        {"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong two-byte
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"}, // overlong three-byte
        {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xFF"
         "x",
         u"\uFFFDx"},
    };
    for (const auto &c : bad8) {
        char16_t *wide = strUtf8ToWideAlloc(c.utf8);
        EXPECT_EQ(std::u16string(wide), c.utf16) << testing::PrintToString(std::string(c.utf8));
        EXPECT_EQ(strUtf8ToWideLength(c.utf8, -1), static_cast<int>(c.utf16.size()));
        memFree(wide);
    }

    // Each surrogate without its partner becomes U+FFFD, which is EF BF BD in UTF-8. A pair in the
    // wrong order counts as two lone surrogates.
    const struct {
        std::u16string utf16;
        const char *utf8;
    } bad16[] = {
        {u"\xD83D", "\xEF\xBF\xBD"}, // lone high surrogate at the end
        {u"\xD83D"
         "A",
         "\xEF\xBF\xBD"
         "A"}, // high surrogate then a letter
        {u"\xDE00"
         "A",
         "\xEF\xBF\xBD"
         "A"},                                         // lone low surrogate
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // pair in the wrong order
    };
    for (const auto &c : bad16) {
        char *narrow = strWideToUtf8Alloc(c.utf16.c_str());
        EXPECT_STREQ(narrow, c.utf8);
        memFree(narrow);
    }
}

TEST(StrConvert, RandomBytesDecodeToWellFormedStableText) {
    // Bytes drawn from the interesting classes: ASCII, continuation bytes,
    // every kind of lead byte and the bytes that never occur in UTF-8.
    const unsigned char pool[] = {0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                  0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEE,
                                  0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xF8, 0xFF};
    // A fixed seed repeats the same 5,000 inputs on each run, so a failure can be reproduced.
    std::mt19937 rng(20261221);
    for (int round = 0; round < 5000; ++round) {
        std::string bytes;
        const int n = 1 + static_cast<int>(rng() % 9);
        for (int i = 0; i < n; ++i) {
            // The pool holds no zero byte, so the terminator of c_str() marks the true end of the
            // input.
            bytes.push_back(static_cast<char>(pool[rng() % sizeof pool]));
        }
        char16_t *wide = strUtf8ToWideAlloc(bytes.c_str());
        const std::u16string w(wide);
        memFree(wide);
        ASSERT_EQ(strUtf8ToWideLength(bytes.c_str(), -1), static_cast<int>(w.size()));
        bool hasReplacement = false;
        for (size_t i = 0; i < w.size(); ++i) {
            const char16_t u = w[i];
            // U+FFFD here can only be a mark for bad input: its own encoding needs the byte BD,
            // which the pool does not contain.
            hasReplacement = hasReplacement || u == 0xFFFD;
            // A high surrogate must be followed by a low one. The pair is then stepped over
            // together, so a low surrogate met in the other branch has no partner.
            if (u >= 0xD800 && u <= 0xDBFF) {
                ASSERT_TRUE(i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF);
                ++i;
            } else {
                ASSERT_FALSE(u >= 0xDC00 && u <= 0xDFFF);
            }
        }
        char *back = strWideToUtf8Alloc(w.c_str());
        const std::string b(back);
        memFree(back);
        ASSERT_EQ(strIsUtf8(b.data(), static_cast<int>(b.size())), 1);
        // Text that decoded without a mark is well-formed UTF-8 and comes back
        // byte for byte (an accepted overlong form would not).
        if (!hasReplacement) {
            ASSERT_EQ(b, bytes) << testing::PrintToString(bytes);
        }
        char16_t *again = strUtf8ToWideAlloc(b.c_str());
        // Decoding once settles the text: the marks are now ordinary characters, and a second trip
        // through UTF-8 changes nothing.
        ASSERT_EQ(std::u16string(again), w) << testing::PrintToString(bytes);
        memFree(again);
    }
}

TEST(StrConvert, BoundedFormsCutAtWholeCharacters) {
    char16_t wide[4];
    // "ab" + U+1F600 needs 4 units and a terminator: the pair does not fit.
    EXPECT_EQ(strUtf8ToWide("ab\xF0\x9F\x98\x80", wide, 4), 2);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(strUtf8ToWide("abcdef", wide, 4), 3);
    EXPECT_EQ(std::u16string(wide), u"abc");
    // The 2 limits the input bytes, while the 4 is the room in the output.
    EXPECT_EQ(strUtf8ToWideN("abcdef", 2, wide, 4), 2);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(strUtf8ToWide(nullptr, wide, 4), 0);
    EXPECT_EQ(wide[0], 0);

    char narrow[4];
    EXPECT_EQ(strWideToUtf8(u"a\u20AC", narrow, 4), 1); // three bytes do not fit after 'a'
    EXPECT_STREQ(narrow, "a");
    // Three bytes and the terminator fill the buffer exactly; after an 'a' the same character no
    // longer fits and is dropped whole.
    EXPECT_EQ(strWideToUtf8(u"\u20AC", narrow, 4), 3);
    EXPECT_STREQ(narrow, "\xE2\x82\xAC");
    narrow[0] = 'x';
    EXPECT_EQ(strWideToUtf8(u"abc", narrow, 0), 0);
    EXPECT_EQ(narrow[0], 'x');

    // Empty and null inputs give allocated empty strings.
    for (const char *text : {static_cast<const char *>(nullptr), ""}) {
        char16_t *w = strUtf8ToWideAlloc(text);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w[0], 0);
        memFree(w);
        char *c = strCp1251ToUtf8Alloc(text, -1);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c[0], 0);
        memFree(c);
    }
    char *n = strWideToUtf8Alloc(nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n[0], 0);
    memFree(n);

    // The length form stops at its length, not at the zero.
    char16_t *part = strUtf8ToWideAllocN("\xD0\x96\xD0\x96", 2);
    // Each letter takes two bytes, so a length of 2 covers the first one alone.
    EXPECT_EQ(W(part), u"\u0416");
    memFree(part);
}

// Bytes below 0x80 keep their ASCII value. 0x98 has no character assigned and becomes U+FFFD.
TEST(StrConvert, Cp1251Table) {
    const struct {
        unsigned char byte;
        char16_t unit;
    } cases[] = {
        {0x41, u'A'},   {0x80, 0x0402}, {0x88, 0x20AC}, {0x98, 0xFFFD},
        {0xA0, 0x00A0}, {0xA8, 0x0401}, {0xB8, 0x0451}, {0xB9, 0x2116},
        {0xC0, 0x0410}, {0xDF, 0x042F}, {0xE0, 0x0430}, {0xFF, 0x044F},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(strCp1251ToWideChar(c.byte), c.unit) << int(c.byte);
    }

    // Every byte converts through UTF-8 to its table entry; the Cyrillic
    // letters and the other assigned bytes are all distinct.
    std::string all;
    // Starts at 1, as a zero byte would end the UTF-8 text early.
    for (int b = 1; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    char *utf8 = strCp1251ToUtf8Alloc(all.data(), static_cast<int>(all.size()));
    EXPECT_EQ(strIsUtf8(utf8, static_cast<int>(std::strlen(utf8))), 1);
    char16_t *wide = strUtf8ToWideAlloc(utf8);
    // Each byte gives one UTF-16 unit, so byte b is found at index b - 1.
    ASSERT_EQ(strLenW(wide), 255);
    std::vector<char16_t> seen;
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(wide[b - 1], strCp1251ToWideChar(static_cast<unsigned char>(b))) << b;
        // The unassigned byte is left out of the check that no two bytes share a character.
        if (b != 0x98) {
            for (char16_t s : seen) {
                EXPECT_NE(s, wide[b - 1]) << b;
            }
            seen.push_back(wide[b - 1]);
        }
    }
    memFree(wide);
    memFree(utf8);

    // The length 7 covers six letters and the '!', so "xyz" stays out.
    char *word = strCp1251ToUtf8Alloc("\xCF\xF0\xE8\xE2\xE5\xF2!xyz", 7);
    EXPECT_STREQ(word, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82!");
    memFree(word);
}

TEST(StrWide, CopyCatAndLengthStayInsideTheBuffer) {
    EXPECT_EQ(strLenW(u"abc"), 3);
    EXPECT_EQ(strLenW(u""), 0);
    EXPECT_EQ(strLenW(nullptr), 0);

    char16_t buffer[5] = {u'x', u'x', u'x', u'x', u'x'};
    EXPECT_EQ(strCopyW(buffer, 5, u"abcdef"), 4);
    EXPECT_EQ(W(buffer), u"abcd");
    EXPECT_EQ(strCopyW(buffer, 4, u"ab\U0001F600"), 2); // the pair would not fit whole
    EXPECT_EQ(W(buffer), u"ab");
    // The result is the whole length after appending, 2 + 1 = 3, not the number of units added.
    EXPECT_EQ(strCatW(buffer, 5, u"c"), 3);
    // Three units, the pair and the terminator need six slots. Half a pair would be invalid text,
    // so nothing is added and the length stays 3.
    EXPECT_EQ(strCatW(buffer, 5, u"\U0001F600"), 3);
    EXPECT_EQ(W(buffer), u"abc");
    EXPECT_EQ(strCatW(buffer, 5, u"defg"), 4);
    EXPECT_EQ(W(buffer), u"abcd");
    EXPECT_EQ(strCatW(buffer, 5, u"e"), 4);

    // A null source leaves the buffer as it was.
    strCopyW(buffer, 5, nullptr);
    strCatW(buffer, 5, nullptr);
    EXPECT_EQ(W(buffer), u"abcd");
    EXPECT_EQ(strCopyW(nullptr, 5, u"a"), 0);
    EXPECT_EQ(strCatW(nullptr, 5, u"a"), 0);

    EXPECT_EQ(strCmpW(u"ab", u"ab"), 0);
    EXPECT_EQ(strCmpW(u"ab", u"abc"), -1);
    EXPECT_EQ(strCmpW(u"b", u"a"), 1);
    EXPECT_EQ(strCmpW(nullptr, u"a"), 1);
}

TEST(GFixedStr, AssignKeepsACaseInsensitiveEqualText) {
    gFixedStr<100> held("abc");
    gFixedStr<100> other("ABC");
    // Assignment first compares without regard to case and copies only when the texts differ, so
    // "abc" stays. Assign follows the same rule, and "abd" does replace it.
    held = other;
    EXPECT_STREQ(held.text, "abc");
    held.Assign(gFixedStr<100>("abd"));
    EXPECT_STREQ(held.text, "abd");
    EXPECT_EQ(held.length, 3);

    held.Copy(other); // Copy always copies
    EXPECT_STREQ(held.text, "ABC");
    gFixedStr<100> copied(held);
    EXPECT_STREQ(copied.text, "ABC");
    EXPECT_EQ(copied.length, 3);

    held.Clear();
    EXPECT_EQ(held.length, 0);
    // Clear zeroes the whole buffer, not just the first character.
    for (char c : held.text) {
        ASSERT_EQ(c, 0);
    }
}

TEST(GFixedStr, FormatAndAppendAreBoundedAndFromTextIsLiteral) {
    gFixedStr<12> s;
    // Twelve slots hold eleven characters and the terminator.
    EXPECT_EQ(s.Format("%s", "0123456789abcdef"), 11);
    EXPECT_STREQ(s.text, "0123456789a");
    EXPECT_EQ(s.length, 11);
    // AppendFormat returns the number of characters added, which is 0 once the string is full.
    EXPECT_EQ(s.AppendFormat("%d", 5), 0);
    EXPECT_EQ(s.length, 11);

    EXPECT_EQ(s.Format("%d-", 42), 3);
    // Three of the eleven places are taken, so eight of the ten letters fit.
    EXPECT_EQ(s.AppendFormat("%s", "abcdefghij"), 8);
    EXPECT_STREQ(s.text, "42-abcdefgh");
    EXPECT_EQ(s.length, 11);

    // The string's own text as an argument: Format empties it first,
    // AppendFormat reads what it held.
    s.FromText("ab");
    EXPECT_EQ(s.AppendFormat("%s", s.text), 2);
    EXPECT_STREQ(s.text, "abab");
    EXPECT_EQ(s.Format("%s!", s.text), 1);
    EXPECT_STREQ(s.text, "!");

    // The percent signs are copied as plain text; no formatting takes place.
    EXPECT_EQ(s.FromText("100%s%n%d"), 9);
    EXPECT_STREQ(s.text, "100%s%n%d");
    EXPECT_EQ(s.FromText("a much longer text"), 11);
    EXPECT_STREQ(s.text, "a much long");
    EXPECT_EQ(s.FromText(nullptr), 0);
    EXPECT_STREQ(s.text, "");
    s.FromText("ab");
    // Append is literal too: both percent signs stay, so three characters are added.
    EXPECT_EQ(s.Append("%%c"), 3);
    EXPECT_STREQ(s.text, "ab%%c");
    EXPECT_EQ(s.length, 5);
}

TEST(GFixedWStr, SetUtf8AndAppendsAreBounded) {
    gFixedWStr<100> w;
    const std::string ninetyNine(99, 'a');
    EXPECT_EQ(w.SetUtf8(ninetyNine.c_str()), 99);
    EXPECT_EQ(w.length, 99);
    const std::string hundred(100, 'a');
    // A text of 100 bytes leaves this string empty rather than cut. The 50 bytes given to the
    // ten-unit string below are cut to nine.
    EXPECT_EQ(w.SetUtf8(hundred.c_str()), 0);
    EXPECT_EQ(w.length, 0);
    EXPECT_EQ(w.text[0], 0);
    // Puts text in first, so the next call has to clear it to pass.
    w.SetUtf8("x");
    EXPECT_EQ(w.SetUtf8(nullptr), 0);
    EXPECT_EQ(W(w.text), u"");
    w.SetUtf8("x");
    EXPECT_EQ(w.SetUtf8(""), 0);
    EXPECT_EQ(W(w.text), u"");

    // 66 bytes of two-byte letters are 33 units.
    std::string cyrillic;
    for (int i = 0; i < 33; ++i) {
        cyrillic += "\xD0\x96";
    }
    EXPECT_EQ(w.SetUtf8(cyrillic.c_str()), 33);
    EXPECT_EQ(w.text[32], u'\u0416');

    w.SetUtf8("Gold:");
    w.AppendSpace();
    w.AppendInt(-120);
    w.Append(u" / ");
    // The smallest int has no positive counterpart in int, so printing it by negating it first
    // would fail.
    w.AppendInt(INT_MIN);
    EXPECT_EQ(W(w.text), u"Gold: -120 / -2147483648");
    EXPECT_EQ(w.length, static_cast<int>(std::u16string(u"Gold: -120 / -2147483648").size()));

    gFixedWStr<10> small;
    EXPECT_EQ(small.SetUtf8(std::string(50, 'b').c_str()), 9);
    EXPECT_EQ(small.length, 9);
    EXPECT_EQ(small.AppendSpace(), 0);
    small.SetUtf8("12345");
    // Five of the nine places are taken, so the number is cut after its fourth digit.
    EXPECT_EQ(small.AppendInt(123456), 4);
    EXPECT_EQ(W(small.text), u"123451234");
    EXPECT_EQ(small.length, 9);
}

TEST(GHeapStr, CopiesAppendsAndTrims) {
    gHeapStr a("name");
    gHeapStr b(a);
    EXPECT_NE(a.text, b.text);
    b.Append(".ini");
    EXPECT_STREQ(a.c_str(), "name");
    EXPECT_STREQ(b.c_str(), "name.ini");
    a = b;
    EXPECT_STREQ(a.c_str(), "name.ini");
    a = a;
    EXPECT_STREQ(a.c_str(), "name.ini");
    // The source lies inside the block being replaced, so the new text must be copied before the
    // old block goes. Skipping the five characters of "name." leaves "ini".
    a = a.text + 5; // a text inside the old block
    EXPECT_STREQ(a.c_str(), "ini");
    a.Append(a.text); // appending itself
    EXPECT_STREQ(a.c_str(), "iniini");

    gHeapStr empty;
    // c_str() gives an empty text, not null, for a string that holds no block.
    EXPECT_STREQ(empty.c_str(), "");
    EXPECT_EQ(empty.Length(), 0);
    empty.Append("x");
    EXPECT_STREQ(empty.c_str(), "x");
    gHeapStr fromNull(static_cast<const char *>(nullptr));
    EXPECT_STREQ(fromNull.c_str(), "");

    // Trimming removes space, tab, carriage return, line feed, vertical tab and form feed. Inner
    // spaces stay, and a text made up of these alone becomes empty.
    const struct {
        const char *text;
        const char *right;
        const char *left;
    } trims[] = {
        {"  a b \t\r\n\v\f", "  a b", "a b \t\r\n\v\f"},
        {" \t\r\n\v\f", "", ""},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"}, // 0xA0 is no space here
        {"", "", ""},
    };
    for (const auto &t : trims) {
        gHeapStr right(t.text);
        right.TrimRight();
        EXPECT_STREQ(right.c_str(), t.right);
        gHeapStr left(t.text);
        left.TrimLeft();
        EXPECT_STREQ(left.c_str(), t.left);
    }
    gHeapStr none;
    none.TrimLeft();
    none.TrimRight();
    EXPECT_STREQ(none.c_str(), "");
}

// A '/' is added unless the first part is empty, null or already ends in one. An empty second part
// still gets the separator, so "a" and "" give "a/".
TEST(GHeapStr, JoinPath) {
    const struct {
        const char *a;
        const char *b;
        const char *joined;
    } cases[] = {
        {"a", "b", "a/b"},   {"a/", "b", "a/b"},    {"", "b", "b"},
        {nullptr, "b", "b"}, {"a\\", "b", "a\\/b"}, // only '/' counts as an ending separator
        {"a", "", "a/"},
    };
    for (const auto &c : cases) {
        gHeapStr s;
        s.JoinPath(c.a, c.b);
        EXPECT_STREQ(s.c_str(), c.joined);
    }
    gHeapStr self("dir");
    self.JoinPath(self.text, "file"); // the old text as an input
    EXPECT_STREQ(self.c_str(), "dir/file");

    gHeapWStr w;
    w.JoinPath(u"data/", u"файл");
    EXPECT_EQ(W(w.c_str()), u"data/файл");
    // Joining replaces what the string held, so the earlier path does not show up here.
    w.JoinPath(u"", u"b");
    EXPECT_EQ(W(w.c_str()), u"b");
    w.JoinPath(u"a", u"b");
    EXPECT_EQ(W(w.c_str()), u"a/b");
}

TEST(GHeapWStr, CopiesAppendsTrimsAndAdopts) {
    gHeapWStr a(u"Слово");
    gHeapWStr b(a);
    b.Append(u" \U0001F600");
    EXPECT_EQ(W(a.c_str()), u"Слово");
    EXPECT_EQ(W(b.c_str()), u"Слово \U0001F600");
    // Five letters, a space and a surrogate pair make eight units. The pair starts at unit 6,
    // which the next line relies on.
    EXPECT_EQ(b.Length(), 8);
    a = b.text + 6;
    EXPECT_EQ(W(a.c_str()), u"\U0001F600");

    gHeapWStr t(u"\u3000 \t x \u00A0\r\n");
    t.TrimRight();
    // Only the line ending goes: the no-break space stops the trim on the right, and the
    // ideographic space at the start stops the left trim at once.
    EXPECT_EQ(W(t.c_str()), u"\u3000 \t x \u00A0");
    t.TrimLeft();
    EXPECT_EQ(W(t.c_str()), u"\u3000 \t x \u00A0");
    gHeapWStr u(u" \t x");
    u.TrimLeft();
    EXPECT_EQ(W(u.c_str()), u"x");

    gHeapWStr adopted;
    // The string takes over the allocated block, so there is no memFree here.
    adopted.Adopt(strUtf8ToWideAlloc("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(W(adopted.c_str()), u"été");
    gHeapWStr moved(static_cast<gHeapWStr &&>(adopted));
    EXPECT_EQ(adopted.text, nullptr);
    EXPECT_EQ(W(moved.c_str()), u"été");
}

TEST(SFilePath, LengthAndCharAtCountUnitsOfItsKind) {
    // Narrow paths count bytes and wide ones UTF-16 units: the accented letter takes two bytes but
    // one unit, giving 6 and 5.
    sFilePath narrow("\xC3\xA9.ini");
    sFilePath wide(u"\u00E9.ini");
    EXPECT_EQ(narrow.Length(), 6);
    EXPECT_EQ(wide.Length(), 5);
    // The byte comes back as 0xC3, not as a negative number from a signed char.
    EXPECT_EQ(narrow.CharAt(0), 0xC3);
    EXPECT_EQ(wide.CharAt(0), 0xE9);
    EXPECT_EQ(narrow.CharAt(5), 'i');
    EXPECT_EQ(sFilePath().Length(), 0);

    gHeapStr heap("x.ini");
    gFixedStr<100> fixed("y.ini");
    // The same address comes back, so the path borrows the text instead of copying it; the string
    // must outlive the path.
    EXPECT_EQ(sFilePath(heap).Narrow(), heap.c_str());
    EXPECT_EQ(sFilePath(fixed).Narrow(), fixed.text);
    EXPECT_EQ(sFilePath(fixed).Wide(), nullptr);
}

bool g_claimAll = false;
void *g_lastAsked = nullptr;
// Stands in for an owner of blocks. Returning true claims the block, and memFree then leaves it
// alone.
bool ClaimHook(void *block) {
    g_lastAsked = block;
    return g_claimAll;
}

TEST(Memory, FreeAsksTheHookFirst) {
    memFree(nullptr);
    void *zero = memAlloc(0);
    EXPECT_NE(zero, nullptr);
    memFree(zero);

    memSetFreeHook(ClaimHook);
    char *block = static_cast<char *>(memAlloc(16));
    g_claimAll = true;
    memFree(block); // claimed: still ours
    EXPECT_EQ(g_lastAsked, block);
    // Writing to the claimed block shows it is still allocated, most clearly under a memory
    // checker.
    std::memset(block, 1, 16);
    g_claimAll = false;
    memFree(block); // not claimed: freed by memFree (a leak otherwise)
    EXPECT_EQ(g_lastAsked, block);
    g_lastAsked = nullptr;
    // A null pointer is not passed to the hook, so the recorded address stays null.
    memFree(nullptr);
    EXPECT_EQ(g_lastAsked, nullptr);
    // The hook is global; left in place, it would be asked about later frees in other tests too.
    memSetFreeHook(nullptr);
}

TEST(MemoryDeathTest, FatalAborts) {
    EXPECT_DEATH(memFatal("no room"), "fatal: no room");
}

} // namespace
