/*
 * Helpers shared by the path tests: they build an open grid, draw blocked cells from text rows,
 * turn cells into pixels and copy paths into vectors that can be compared and printed.
 */
#include "tests/game/level/path/path_test_support.h"

#include <string>

#include "engine/data/error_log.h"
#include "tests/support/test_support.h"

namespace pathtest {

std::unique_ptr<Map::cPathFinder> MakeOpenFinder() {
    auto finder = std::make_unique<Map::cPathFinder>();
    finder->LoadGrid(1024, 768, nullptr);
    return finder;
}

// Rows may differ in length, each ending at its zero. Characters other than '#' and 'o' leave the
// cell as it was, so drawing a '.' does not clear it.
void DrawCells(Map::cPathFinder &finder, int x0, int y0, const std::vector<const char *> &rows) {
    for (int j = 0; j < static_cast<int>(rows.size()); ++j) {
        for (int i = 0; rows[j][i] != 0; ++i) {
            const char c = rows[j][i];
            if (c == '#') {
                finder.SetCellFlags(x0 + i, y0 + j, Map::kPathTerrain);
            } else if (c == 'o') {
                finder.SetCellFlags(x0 + i, y0 + j, Map::kPathObstacle);
            }
        }
    }
}

// Cell 5 covers pixels 50 to 59 and gives 55.
sPoint Centre(int cx, int cy) {
    return sPoint{cx * 10 + 5, cy * 10 + 5};
}

std::vector<sPoint> ToVector(const tPointPath &path) {
    std::vector<sPoint> out;
    for (int i = 0; i < path.Count(); ++i) {
        out.push_back(path[i]);
    }
    return out;
}

std::vector<sPoint> ToVector(const gArray<sPoint> &path) {
    return std::vector<sPoint>(path.begin(), path.end());
}

std::string ErrorLogText() {
    errLogReset();
    std::string text;
    qvtest::ReadFile("gerr.log", &text);
    return text;
}

} // namespace pathtest
