// Layered settings and the settings store: typed access to "game.ini" (the
// shipped settings), "profgame.ini" (the user's overrides), "profile.ini"
// (one section per player) and "scores.ini", all through the ini cache.
#pragma once

// ---- the settings files ----
// "game.ini" in the game folder, and the profile folder with its three files.
const char *settingsGetGameIniPath();
const char *settingsGetProfileDir();
const char *settingsGetProfgameIniPath();
const char *settingsGetProfileIniPath();
const char *settingsGetScoresIniPath();
// 1 once the paths have been computed (here or by the file layer).
int settingsPathsReady();
// Computes the paths again on next use (after a change of the environment).
void settingsResetPaths();

// ---- layered reads: "game.ini" [S], then [S_win], then "profgame.ini" [S] ----
// Each layer that has the key overrides the earlier ones.
int iniGetSettingInt(const char *section, const char *key, int *out, int defaultValue);
int iniGetSettingBool(const char *section, const char *key, bool *out, bool defaultValue);
// Copies the result into buffer (size chars, terminated, at most 65,534
// chars); returns the chars copied.
int iniGetSettingString(const char *section, const char *key, char *buffer, int size,
                        const char *defaultValue);
// Writes into "profgame.ini" [S]; returns 0 when a requested save failed.
int iniSetGameInt(const char *section, const char *key, int value, int save);
int iniSetGameString(const char *section, const char *key, const char *text, int save);

// ---- per-player store: "profile.ini", the current profile's section ----
// Keys are prefix + "_" + key (prefix + "_" for a null key), at most 255
// chars; a longer key is refused and logged. Without a current profile
// nothing happens and out values stay as they are.

// The value when not empty and within [min, max], else the default. Returns 1
// when there is a current profile.
int iniGetProfileInt(const char *prefix, const char *key, int *out, int min, int max,
                     int defaultValue);
int iniGetProfileFloat(const char *prefix, const char *key, float *out, float min, float max,
                       float defaultValue);
// Copies the value (empty when missing) into buffer, at most size - 1 chars.
int iniGetProfileString(const char *prefix, const char *key, char *buffer, int size);
// Return 1, or 0 without a current profile, for a refused key or a failed save.
int iniSetProfileInt(const char *prefix, const char *key, int value, int save);
int iniSetProfileFloat(const char *prefix, const char *key, float value, int save);
int iniSetProfileString(const char *prefix, const char *key, const char *text, int save);
// Saves "profile.ini" when it is in the ini cache.
int iniSaveProfile();
// Makes name the current profile and saves main_name=name in its section.
// Refuses (0) a null or empty name and one holding white space, '=' or ']'
// (it could not be read back as a section name); 0 also when the save failed
// (logged; the name is current all the same).
int iniSetCurrentProfile(const char *name);
// The current profile ("" for none).
const char *iniGetCurrentProfile();
// Deletes the player's section (saved at once); the current profile is
// forgotten when it is the one deleted. Returns 0 when the save failed.
int iniDeleteProfile(const char *name);

// ---- scores: "scores.ini" ----
int iniSetScoreStringW(const char *section, const char *key, const char16_t *text, int save);
int iniSetScoreInt(const char *section, const char *key, int value, int save);
// Copies the value or the default into buffer (size units, terminated).
int iniGetScoreStringW(const char *section, const char *key, char16_t *buffer, int size,
                       const char16_t *defaultValue);
int iniGetScoreInt(const char *section, const char *key, int *out, int defaultValue);
