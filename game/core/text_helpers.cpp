/*
 * Converts integers to text, fetches translations with a preferred "_CASE" variant, counts words
 * and builds random digit strings, using static buffers for the texts it returns by pointer.
 */
#include "game/core/text_helpers.h"

#include <cstdio>

#include "engine/data/ini_file.h"
#include "game/core/random_streams.h"

namespace {

constexpr int kTranslateSize = 1024;

} // namespace

int IntToText(int32_t value, char *buffer) {
    if (buffer == nullptr) {
        return 0;
    }
    char digits[12];
    int n = 0;
    // Through unsigned, so the smallest value has its ten digits.
    uint32_t magnitude = value < 0 ? 0u - uint32_t(value) : uint32_t(value);
    // Digits come out lowest first and are copied back in reverse: 305 is collected as 5, 0, 3.
    // Testing after the body lets 0 produce one digit.
    do {
        digits[n++] = char('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0u);
    int out = 0;
    if (value < 0) {
        buffer[out++] = '-';
    }
    while (n > 0) {
        buffer[out++] = digits[--n];
    }
    buffer[out] = '\0';
    return out;
}

const char16_t *TranslateCase(const char *key) {
    static char16_t s_text[kTranslateSize];
    s_text[0] = u'\0';
    if (key == nullptr) {
        return s_text;
    }
    char caseKey[256];
    snprintf(caseKey, sizeof(caseKey), "%s_CASE", key);
    const char16_t *text = iniTranslate("data/translation.ini", caseKey);
    if (text == nullptr || text[0] == u'\0') {
        text = iniTranslate("data/translation.ini", key);
    }
    int n = 0;
    if (text != nullptr) {
        while (n < kTranslateSize - 1 && text[n] != u'\0') {
            s_text[n] = text[n];
            n++;
        }
    }
    s_text[n] = u'\0';
    return s_text;
}

int CountWords(const char16_t *text) {
    if (text == nullptr) {
        return 0;
    }
    // Starting at one means an empty text counts as one word, and two blanks in a row count as two
    // separators.
    int words = 1;
    for (; *text != u'\0'; text++) {
        if (*text == u' ') {
            words++;
        }
    }
    return words;
}

const char *MakeRandomDigits() {
    static char s_digits[16];
    for (int i = 0; i < 15; i++) {
        // Each call uses fifteen logic draws, so an extra call shifts the logic results that
        // follow.
        s_digits[i] = char('0' + Random::get(10));
    }
    s_digits[15] = '\0';
    return s_digits;
}
