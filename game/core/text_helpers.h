#pragma once

#include <cstdint>

// Small text helpers of the game.

// Decimal digits with a leading "-" for negatives, zero-terminated, into a
// buffer of at least 12 characters. Returns the characters written.
int IntToText(int32_t value, char *buffer);

// The translation ("data/translation.ini") of key + "_CASE"; when that is
// missing or empty, the translation of the key itself. Valid until the next
// call.
const char16_t *TranslateCase(const char *key);

// 0 for a null text, else the number of blanks (code 32) plus one.
int CountWords(const char16_t *text);

// Fifteen decimal digits, each a logged logic-stream draw get(10). Valid until
// the next call.
const char *MakeRandomDigits();
