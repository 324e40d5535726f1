// Ini files: the process-wide cache of parsed files and the typed reads and
// writes every part of the engine and the game uses.
//
// Syntax as parsed: lines end at CR or LF; leading white space is skipped; a
// line starting with ';' is a comment; "[name]" opens a section (the name is
// cut at the first white space, '=' or ']'); any other line is a key: its
// name up to the first white space or '=', then, after all white space and
// '=' characters, its value up to the line end, trimmed on the right.
// Names compare without ASCII case. Duplicates are kept; the first wins.
//
// Encodings: UTF-16LE with FF FE, UTF-8 with EF BB BF, and unsigned text,
// read as UTF-8 when valid, else as Windows-1251.
//
// String reads return one of four rotating buffers: a result stays valid
// until four further string reads.
#pragma once

#include "engine/util/strings.h"

// Longest value a narrow read returns (bytes) and a wide read (UTF-16 units).
constexpr int kIniReadBufferSize = 2048;
constexpr int kIniMaxNarrowValue = kIniReadBufferSize - 1;
constexpr int kIniMaxWideValue = kIniReadBufferSize / 2 - 1;

// The translation table: '#' keys of the layouts.
#define INI_TRANSLATION_FILE "data\\translation.ini"

// ---- reads (the file is loaded and cached on first use) ----

// The key's value without a leading '"'; the default itself (not copied) when
// the key is missing. A null section searches the whole file, an empty one
// only the keys before the first section.
const char *iniGetString(sFilePath file, const char *section, const char *key,
                         const char *defaultValue);
// The value by iniParseInt (an empty value gives 0); the default when missing.
int iniGetInt(sFilePath file, const char *section, const char *key, int defaultValue);
// The value by iniParseFloat; the default when missing.
float iniGetFloat(sFilePath file, const char *section, const char *key, float defaultValue);
// The value as UTF-16 without a leading '"'; the default when the key name is
// null or empty or the key is missing.
const char16_t *iniGetStringW(sFilePath file, const char *section, const char *key,
                              const char16_t *defaultValue);
// Display text: the value; an empty value gives the default; a value starting
// with '#' is looked up in the translation table (with the default); a
// missing key looks up "#UNK".
const char16_t *iniGetTextW(sFilePath file, const char *section, const char *key,
                            const char16_t *defaultValue);
// The first key of that name anywhere in the file, as UTF-16; empty when
// missing.
const char16_t *iniTranslate(sFilePath file, const char *key);
// Every section name in file order, each zero-terminated, then one more zero.
// Writes at most size bytes and whole names only, always ending the list with
// the extra zero (when size >= 1). Returns the length the whole list needs.
int iniGetSectionNames(sFilePath file, char *buffer, int size);

// ---- writes (change the cached file; with save set, save it at once) ----
// Each returns 1, or 0 when the requested save failed (logged in "gerr.log").

int iniSetString(sFilePath file, const char *section, const char *key, const char *value, int save);
int iniSetStringW(sFilePath file, const char *section, const char *key, const char16_t *value,
                  int save);
int iniSetInt(sFilePath file, const char *section, const char *key, int value, int save);
// "%f": six decimals, always with '.' as the decimal point.
int iniSetFloat(sFilePath file, const char *section, const char *key, float value, int save);
// Deletes the first section of that name with its keys, then saves.
int iniDeleteSection(sFilePath file, const char *section);
// Saves a cached file (atomically: a temporary file beside it, flushed, then
// renamed over it). Returns 1 on success; 0 when the file is not cached or the
// save failed, in which case the old file stays as it was.
int iniSave(sFilePath file);
// Drops every cached file without saving.
void iniUnloadAll();

// ---- parsers ----

// Blanks and tabs, an optional sign, decimal digits; 0 without digits or for
// null.
int iniParseInt(const char *text);
// As iniParseInt, then an optional '.' and up to nine fraction digits.
float iniParseFloat(const char *text);

// ---- inspection ----

// Calls visit for every entry of the file in order: sections with their name
// and a null value, keys with name and value (UTF-8). Returns the entry count.
using IniVisitFn = void (*)(void *context, const char *name, const char *value);
int iniVisit(sFilePath file, IniVisitFn visit, void *context);
// Puts the file into the cache as parsed from the given bytes (replacing a
// cached file of that name), as if it had been loaded. For tools and tests.
void iniLoadFromMemory(sFilePath file, const void *data, int size);
// 1 when the file is in the cache and did not read cleanly: it held
// sequences that are not valid text in its encoding (read as U+FFFD), or it
// exists but could not be read or parsed at all. Its readable keys are kept.
int iniIsBroken(sFilePath file);
