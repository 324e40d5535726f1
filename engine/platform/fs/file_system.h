// File system services of the platform layer: finding a name written with
// '\' or '/' and in any letter case on a case-sensitive disk, the user's
// folders, a private temporary folder, creating folder trees and emptying a
// folder safely.
#pragma once

#include <cstdio>
#include <string>

// Maps a name with '\' or '/' separators to the file or folder on disk,
// matching each part of the path without regard to ASCII case where the
// exact spelling does not exist (the exact spelling wins; among several
// case-insensitive matches the smallest name in byte order). A relative name
// stays relative to the current folder. Parts that do not exist keep the
// spelling given (with '/' separators), so the result also names a file that
// is about to be created. Returns the result; empty for a null or empty name.
std::string fsResolvePath(const char *name);

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share (the home folder from the user database when HOME is not
// set). No separator at the end.
std::string fsUserDataDir();

// Creates the folder and every missing parent with the given mode (before the
// umask). 1 when the folder exists afterwards, 0 otherwise.
int fsCreateDirs(const std::string &path, unsigned mode);

// 1 when path is a real folder (not a link), owned by this user, with mode
// 0700 exactly; 0 otherwise.
int fsIsPrivateDir(const std::string &path);

// The place of the private temporary folder: "$XDG_RUNTIME_DIR/QuorvaneTemp"
// when XDG_RUNTIME_DIR is an absolute path, else "/tmp/QuorvaneTemp-<uid>".
std::string fsPrivateTempPlace();

// Creates the private temporary folder (mode 0700) when missing and checks
// it. Returns its path, or "" when it is not a private folder (a link, another
// owner, other permissions) or cannot be made.
std::string fsPrivateTempDir();

// Deletes the plain files directly inside the folder. The folder itself must
// not be a link; entries are examined without following links, and only
// regular files are removed. Returns the number deleted, -1 when the folder
// cannot be opened (or the path is empty).
int fsDeletePlainFiles(const std::string &path);

// Renames from over to (replacing to atomically): 1 on success.
int fsRenameOver(const std::string &from, const std::string &to);

// Opens a file for writing without following a link in its place: "wb"
// creates or empties it, "ab" creates it or appends, "r+b" updates an
// existing file. A link where the file should be makes the open fail, so a
// link planted beside the game cannot send its writes elsewhere. Null on
// failure or for another mode.
std::FILE *fsOpenForWriting(const std::string &path, const char *mode);
