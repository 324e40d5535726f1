// Bounded reads of integers from ini files: every count, size or index that
// comes from a file is checked against the range the reader can hold (the
// limits are in engine/data/data_limits.h). A value outside is written to the
// error log with its file, section and key, then clamped or refused.
#pragma once

#include "engine/util/strings.h"

// The number as iniParseInt reads it (blanks and tabs, an optional sign,
// decimal digits; 0 without digits or for null), but without wrapping: a
// longer run of digits saturates at +-2^62 instead.
long long iniParseLongInt(const char *text);

// Strict: the whole text, blanks and tabs around it aside, is an optional
// sign and at least one decimal digit. Saturates as iniParseLongInt. False
// (out untouched) for anything else, null and the empty text included.
bool iniParseIntStrict(const char *text, long long *out);

// The value when it lies in lo..hi; otherwise the nearer bound, after one
// line in the error log naming the file, section and key.
int dataClampInt(long long value, int lo, int hi, const char *file, const char *section,
                 const char *key);

// The key's value (a leading '"' dropped, then iniParseLongInt; an empty value
// is 0) clamped to lo..hi as dataClampInt does; the default, unchecked, when
// the key is missing.
int iniGetIntInRange(sFilePath file, const char *section, const char *key, int defaultValue, int lo,
                     int hi);
