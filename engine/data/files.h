// The file layer: every data file of the engine and the game is read through
// it. A name is looked up in the opened pack archive first and only then on
// disk, where '\' and '/' are both separators and letters match without
// regard to case. A name ending in a lower-case 'z' is a compressed data file,
// unpacked on loading. The layer also knows the game, profile and temporary
// folders, and replaces saved files atomically.
#pragma once

#include "engine/util/strings.h"

// An open file. Opaque; created by fileOpen or fileOpenReplace.
struct gFile;

// Modes of fileOpen.
enum eFileMode {
    kFileRead = 1,   // binary reading; the file must exist
    kFileWrite = 2,  // binary writing; creates or empties the file
    kFileUpdate = 3, // binary reading and writing of an existing file (any other value too)
};

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------

// Opens a file on disk (never a pack entry). A relative name is relative to
// the current folder. Returns null when the name is null or empty or the file
// cannot be opened.
gFile *fileOpen(const sFilePath &path, int mode);

// Closes the file: 1, or 0 for null and when the close failed (bytes written
// may not all have reached the file). A handle of fileOpenReplace closed this
// way is abandoned: its temporary file is removed and the target is left as
// it was.
int fileClose(gFile *file);

// Moves to the offset from the start: 0, or 1 for null or a failed seek.
int fileSeek(gFile *file, int offset);

// Size in bytes, keeping the position; 0 for null.
int fileGetSize(gFile *file);

// Reads up to n bytes; returns the bytes read (0 for null arguments, n <= 0).
int fileRead(gFile *file, void *buffer, int n);

// Writes n bytes and flushes them at once; returns the bytes written (0 for
// null arguments, n <= 0, or a failed write).
int fileWrite(gFile *file, const void *buffer, int n);

// 1 when the pack holds a non-empty entry of that name or the file can be
// opened for reading from disk; 0 otherwise and for a null or empty name.
int fileExists(const sFilePath &path);

// Loads a whole file (pack entry first, else disk; a name ending in 'z' is
// unpacked). *out receives a block of the returned size followed by one 0
// byte that the size does not count. The block is read-only: a pack entry's
// block is shared between all its callers. Give it back with memFree (or
// fileFree). Returns 0, with *out null, when the file is missing or empty,
// for a null or empty name, and when the file is damaged (a short read of a
// pack entry, a compressed file that does not unpack).
int fileLoad(const sFilePath &path, const void **out);

// memFree of a block from fileLoad.
void fileFree(const void *block);

// Unpacks a compressed data file held in memory (its bytes 8 to 15 give the
// size in ASCII decimal, a zlib stream starts at byte 16). *out receives a
// new block (followed by one 0 byte not counted) that the caller frees with
// memFree; returns the unpacked size. Returns 0, with *out null, for data
// shorter than 16 bytes, a zlib error or a stream that does not end within
// the stated size + 256 bytes; *reason (when given) then receives a short
// text saying why.
int fileUnpack(const void *data, int size, void **out, const char **reason = nullptr);

// Copies source into destination (size bytes) with the part after the last
// '.' replaced by extension; a name without a '.' after its last '/' or '\'
// gets '.' and the extension appended. Truncates to size - 1 bytes.
void fileChangeExtension(const char *source, const char *extension, char *destination, int size);

// ---------------------------------------------------------------------------
// Atomic replacement (the saves of ini files)
// ---------------------------------------------------------------------------

// Opens a new temporary file beside the target for writing. fileWrite
// writes into it; the target is untouched until fileCommitReplace. A target
// that is a symbolic link is replaced through it: the temporary file goes
// beside the plain file the link names, so the link stays a link. A link that
// names nothing or no plain file is refused (logged). Returns null when the
// temporary file cannot be created or the target is refused.
gFile *fileOpenReplace(const sFilePath &target);

// Flushes the temporary file to the disk, closes it and renames it over the
// target. Returns 1 when every step succeeded; otherwise 0, the temporary
// file is removed and the target is as it was before. The handle is gone in
// both cases. A null handle gives 0. A write that failed earlier on this
// handle makes the commit fail too.
int fileCommitReplace(gFile *file);

// Writes size bytes as the whole new content of the target, atomically as
// above. 1 on success, 0 (target unchanged) on failure.
int fileSaveWhole(const sFilePath &target, const void *data, int size);

// Renames a file over another one (replacing it atomically): 1 on success.
int fileRename(const sFilePath &from, const sFilePath &to);

// ---------------------------------------------------------------------------
// Copies kept beside a file
// ---------------------------------------------------------------------------
// A copy is named target + suffix, or, when that name is taken, target +
// suffix + ".1", ".2", ... : the first name that no file or link has. An
// earlier copy is never replaced. The name chosen is copied into chosen (when
// given, truncated to chosenSize - 1 bytes).

// Writes size bytes as a new copy beside target (atomically). 1 on success;
// 0 when no name is free or the write failed (logged).
int fileKeepBeside(const sFilePath &target, const char *suffix, const void *data, int size,
                   char *chosen, int chosenSize);

// Moves the disk file target to a new copy name. 1 when it was moved or there
// is no such file; 0 when it is there and could not be moved (logged).
int fileMoveBeside(const sFilePath &target, const char *suffix, char *chosen, int chosenSize);

// ---------------------------------------------------------------------------
// Pack archive
// ---------------------------------------------------------------------------

// Opens a pack and reads its records into the entry table. Nothing happens
// for an empty name, a file that does not open or a pack of that name that is
// already open. Returns 1 when the pack was opened and read whole, 0 when
// nothing was opened, -1 when the pack is damaged: the entries read before
// the damage are kept and the damage is logged.
int filePackOpen(const sFilePath &path);

// filePackOpen of "game.ini" [main] "pack" when that value is not empty.
void filePackOpenFromSettings();

// Closes every pack and forgets every entry. Blocks still lent out stay
// valid until their last memFree.
void filePackClose();

// Index of the first entry whose name equals the given one (ASCII letters
// without case, '/' equal to '\'), or -1.
int filePackFind(const sFilePath &name);

// The entry table, for tools and diagnostics: the number of entries, and an
// entry's name ('/' separators), size and use count (index out of range: null
// and -1). A name stays valid until the next filePackOpen or filePackClose.
int filePackGetEntryCount();
const char *filePackGetEntryName(int index);
int filePackGetEntrySize(int index);
int filePackGetEntryUseCount(int index);

// ---------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------

// Computes the folders and paths once at start-up: the game folder (the
// current folder), the profile folder ($XDG_DATA_HOME, or ~/.local/share,
// then "game.ini" [main] "path", or "name" when "path" is empty; created
// with its parents) and the paths of "game.ini", "profile.ini", "scores.ini"
// and "profgame.ini". Returns 1, or 0 when the profile folder cannot be made
// (the paths are still set).
int fileInitPaths();

// The folder texts copied into a buffer of size bytes (truncated). The game
// folder ends with '/'; the profile folder has no separator at the end.
void fileGetProfileDir(char *buffer, int size);
void fileGetGameDir(char *buffer, int size);

// The paths of the four settings files. Before fileInitPaths the game.ini
// path is "game.ini" (relative to the current folder) and the others are
// empty.
const char *fileGetGameIniPath();
const char *fileGetProfileIniPath();
const char *fileGetScoresIniPath();
const char *fileGetProfGameIniPath();

// The temporary folder private to the user, created on first use. Empty ("")
// when no private folder can be had (a link, a folder of another user or with
// other permissions, a folder that cannot be made): it is then not used.
const char *fileGetTempDir();

// Creates the folder and every missing parent: 1 on success (also when it
// exists already).
int fileCreateDir(const sFilePath &path);

// Deletes the plain files directly inside the folder; sub-folders and links
// are left alone and no link is followed. Returns the number of files
// deleted, or -1 for an empty name or a folder that cannot be read.
int fileDeleteAllInDir(const sFilePath &path);

// ---------------------------------------------------------------------------
// Test seams
// ---------------------------------------------------------------------------

// Forgets the computed folders and paths (the state before fileInitPaths) and
// the temporary folder.
void fileResetPaths();
