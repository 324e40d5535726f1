#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/level/path/path_finder.h"

inline void PrintTo(const sPoint &p, std::ostream *os) {
    *os << "(" << p.x << ", " << p.y << ")";
}

// Fixtures of the path tests: level-sized path finders drawn from text rows.
namespace pathtest {

// A clear 103 x 77 grid (a 1024 x 768 map).
std::unique_ptr<Map::cPathFinder> MakeOpenFinder();

// Draws rows of text onto the grid from cell (x0, y0): '#' terrain (bit 0),
// 'o' an obstacle cell (bit 1, occupant -1), anything else leaves the cell.
void DrawCells(Map::cPathFinder &finder, int x0, int y0, const std::vector<const char *> &rows);

// The centre of a cell as a world point.
sPoint Centre(int cx, int cy);

std::vector<sPoint> ToVector(const tPointPath &path);
std::vector<sPoint> ToVector(const gArray<sPoint> &path);

// The text of "gerr.log" so far (the log is closed first).
std::string ErrorLogText();

} // namespace pathtest
