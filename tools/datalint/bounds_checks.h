#pragma once

// Checks the counts and sizes of the game folder's files against
// engine/data/data_limits.h. Prints one line per fault, "file: [section]
// key: reason", and returns the number of faults.
int lintCheckBounds(const char *gameDir);
