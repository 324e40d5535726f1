#pragma once

#include <string>
#include <vector>

// Helpers for tests. Every test process runs in folders of its own (see
// test_main.cpp): a working folder, a data home, a temporary folder and a
// runtime folder, all removed when the process ends.
namespace qvtest {

// Absolute path of a file in the source tree, from a path relative to its root.
std::string SourcePath(const std::string &relative);

// Absolute path of a file in the build tree (e.g. "bin/pack").
std::string BinaryPath(const std::string &relative);

// Runs a shell command line, collecting its standard output; returns its exit
// status (-1 when it could not be run).
int RunCommand(const std::string &command, std::string *output);

// The folder this test process runs in (also the current folder at start).
std::string WorkDir();

// Writes bytes to a file (relative names are relative to the current folder);
// returns false when the file cannot be written.
bool WriteFile(const std::string &path, const std::string &bytes);

// Reads a whole file; returns false when it cannot be read.
bool ReadFile(const std::string &path, std::string *bytes);

// The lines of a text file (a game log), without their line ends; a last
// line without one is left out. Empty when the file cannot be read.
std::vector<std::string> ReadLines(const std::string &path);

// Copies the files of one folder of the built game ("data/menu" from
// game/data/menu of the build tree) whose names end in one of the
// extensions into the same folder under the current one; false when the
// folder cannot be read or a file cannot be copied.
bool CopyBuiltGameFiles(const std::string &folder, const std::vector<std::string> &extensions);

} // namespace qvtest
