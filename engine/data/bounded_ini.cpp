/*
 * Turns ini text into integers without overflow and fits them to the range a caller can hold. Both
 * parsers skip leading blanks and share ParseDigits. iniGetIntInRange looks the key up, parses its
 * text leniently and hands the number to dataClampInt, which logs a value outside the bounds; a
 * missing key skips both steps.
 */
#include "engine/data/bounded_ini.h"

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"

namespace {

constexpr long long kSaturation = 1LL << 62;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Reads sign and digits from text; returns the first char after them and sets
// digits to the number of digits read.
const char *ParseDigits(const char *text, long long *value, int *digits) {
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    long long v = 0;
    int n = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++n) {
        const int digit = *text - '0';
        // Tested before multiplying, so v * 10 + digit cannot pass 2^62. Once saturated, v fails
        // the test for each further digit and stays there.
        v = v > (kSaturation - digit) / 10 ? kSaturation : v * 10 + digit;
    }
    *value = negative ? -v : v;
    *digits = n;
    return text;
}

const char *FileName(const sFilePath &file) {
    if (file.IsNull()) {
        return "(none)";
    }
    return file.Narrow() != nullptr ? file.Narrow() : "(wide name)";
}

} // namespace

long long iniParseLongInt(const char *text) {
    if (text == nullptr) {
        return 0;
    }
    while (IsBlank(*text)) {
        ++text;
    }
    long long value = 0;
    int digits = 0;
    ParseDigits(text, &value, &digits);
    return digits > 0 ? value : 0;
}

bool iniParseIntStrict(const char *text, long long *out) {
    if (text == nullptr) {
        return false;
    }
    while (IsBlank(*text)) {
        ++text;
    }
    long long value = 0;
    int digits = 0;
    text = ParseDigits(text, &value, &digits);
    while (IsBlank(*text)) {
        ++text;
    }
    // What follows the number decides: " -7 " ends at the terminator and passes, "7x" stops at the
    // x and fails.
    if (digits == 0 || *text != 0) {
        return false;
    }
    *out = value;
    return true;
}

int dataClampInt(long long value, int lo, int hi, const char *file, const char *section,
                 const char *key) {
    if (value >= lo && value <= hi) {
        return static_cast<int>(value);
    }
    // With bounds 0..100, 150 is logged and becomes 100, and -3 becomes 0.
    const int used = value < lo ? lo : hi;
    errLog("Data: \"%s\" [%s] \"%s\" = %lld is outside %d..%d; %d is used\n",
           file != nullptr ? file : "(none)", section != nullptr ? section : "",
           key != nullptr ? key : "", value, lo, hi, used);
    return used;
}

int iniGetIntInRange(sFilePath file, const char *section, const char *key, int defaultValue, int lo,
                     int hi) {
    const char *text = iniGetString(file, section, key, nullptr);
    if (text == nullptr) {
        return defaultValue;
    }
    return dataClampInt(iniParseLongInt(text), lo, hi, FileName(file), section, key);
}
