#pragma once

// The game log: a buffered text file of the game's own trace lines (random
// draws with the game clock, events, actions, created objects, loading steps).
// Off until EnableLog; lines carry no time stamp of their own.

// Creates the file for writing (truncating); empties the buffer. Does not
// switch logging on. A file that cannot be created leaves no file: lines are
// still buffered and discarded at each flush.
void OpenLog(const char *fileName);

// Logging on.
void EnableLog();

bool IsLogEnabled();

// One printf-formatted line plus a line feed, while logging is on. A line is cut
// at 254 characters; the line feed stays. The buffer of 10,000 bytes is written
// to the file first when the new line would fill it.
void WriteLog(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Writes the buffered bytes to the file (nothing without a file) and empties
// the buffer.
void FlushLog();

// Flushes, closes the file and switches logging off (the game itself never
// closes its log; a test or a second start does).
void CloseLog();

// Bytes waiting in the buffer.
int GetLogBufferedLength();

// The start hook's log: when any of the test switches Game_Dump_Memory_Statistics,
// Game_Dump_Animations or Game_Log_On_Playback is set, opens "log_playback.txt"
// (with both Game_Log_On_Playback and Game_Playback) or "log.txt" and switches
// logging on. Returns whether the log was opened.
bool OpenLogFromTestSwitches();
