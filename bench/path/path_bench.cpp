// The grid search of the path finder against Boost Graph's astar_search on the
// same 103 x 77 grids and the same seeded queries, in the same run: the same
// eight neighbours and step costs, the same heuristic (the Euclidean cell
// distance truncated), and the same neighbour test (only the neighbour's own
// cell is looked at, so a diagonal may cut a corner). Costs compared are those
// of the cell paths (g at the goal).
//
//   bench_path [map.bin]
//
// Without an argument the level grid comes from the first level map of the
// content build (maps 1 to 49) when one exists, else from a level-like grid
// drawn here; the level line says which.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include "game/core/binary_stream.h"
#include "game/level/path/path_finder.h"

namespace {

constexpr int kWidth = 103;
constexpr int kHeight = 77;
constexpr int kQueries = 200;
// Timed passes over a query set. The fastest pass is kept, so one slowed by other work on the
// machine does not count.
constexpr int kRounds = 7;
// Handed to Search and FindPath and also applied in Passable, so both searches treat the same
// cells as blocked.
constexpr int kMask = 3;
// The grid and fog parts close every map file; the grid comes first.
constexpr int kGridAndFogBytes = 96620;
// Four bytes per cell, 31724 in all. The remaining 64896 of the 96620 tail bytes are fog and stay
// unread.
constexpr int kGridBytes = kWidth * kHeight * 4;

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, int>>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;

struct sQuery {
    sPoint start;
    sPoint goal;
};

struct sGrid {
    std::string name;
    std::string note;
    std::unique_ptr<Map::cPathFinder> finder;
};

// The steady clock cannot jump backwards. Its zero point has no meaning, so use differences of two
// readings.
double NowMicros() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

std::unique_ptr<Map::cPathFinder> EmptyFinder() {
    auto finder = std::make_unique<Map::cPathFinder>();
    finder->LoadGrid(1024, 768, nullptr);
    return finder;
}

// Both corners are inclusive and the rectangle is clipped to the grid, so shapes may stick out
// over an edge. A rectangle whose end lies before its start touches nothing. Passing 0 as flags
// reopens cells, which is how the bridges are cut.
void Block(Map::cPathFinder &f, int x0, int y0, int x1, int y1, int flags = Map::kPathTerrain) {
    for (int y = std::max(y0, 0); y <= std::min(y1, kHeight - 1); ++y) {
        for (int x = std::max(x0, 0); x <= std::min(x1, kWidth - 1); ++x) {
            f.SetCellFlags(x, y, flags);
        }
    }
}

// Takes one number per cell from the caller's generator. main goes on drawing queries from the
// same generator, so a change in the number of draws here changes the queries of all grids.
std::unique_ptr<Map::cPathFinder> ScatteredGrid(std::mt19937 &random) {
    auto f = EmptyFinder();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Rolls 0 to 11 give terrain, 12 to 21 an obstacle, and the other 78 of 100 leave the
            // cell open.
            const unsigned roll = random() % 100u;
            if (roll < 12) {
                f->SetCellFlags(x, y, Map::kPathTerrain);
            } else if (roll < 22) {
                f->SetCellFlags(x, y, Map::kPathObstacle);
            }
        }
    }
    return f;
}

// Vertical walls every 6 columns, open at the bottom and the top in turn: the
// way from one side to the other winds through every corridor.
std::unique_ptr<Map::cPathFinder> MazeGrid() {
    auto f = EmptyFinder();
    // Walls stand at x = 6, 12, up to 96. Even ones cover rows 1 to 73 and leave 74 and 75 open at
    // the bottom; odd ones cover 3 to 75 and leave rows 1 and 2. Rows 0 and 76 are no way round,
    // since BuildGraph lets no edge enter the border.
    for (int x = 6, k = 0; x < kWidth - 1; x += 6, ++k) {
        if (k % 2 == 0) {
            Block(*f, x, 1, x, kHeight - 4);
        } else {
            Block(*f, x, 3, x, kHeight - 2);
        }
    }
    return f;
}

// A wall of obstacle cells from top to bottom in the middle.
std::unique_ptr<Map::cPathFinder> ClosedGrid() {
    auto f = EmptyFinder();
    // The wall covers the border rows too, and a step moves by one column at most, so nothing gets
    // past it. A query across it makes Boost exhaust the start's side before it gives up.
    Block(*f, 51, 0, 52, kHeight - 1, Map::kPathObstacle);
    return f;
}

// Drawn like a level: a river with two bridges, a lake, buildings and rocks.
std::unique_ptr<Map::cPathFinder> LevelLikeGrid() {
    auto f = EmptyFinder();
    for (int y = 0; y < kHeight; ++y) {
        // The left bank swings by at most 6 columns around x = 40, so the four-cell river stays
        // within columns 34 to 49.
        const int x = 40 + static_cast<int>(6.0f * std::sin(static_cast<float>(y) * 0.15f));
        Block(*f, x, y, x + 3, y);
    }
    // Must follow the river loop, which would otherwise draw over the bridges. Columns 30 to 50
    // span the river at its widest swing.
    Block(*f, 30, 20, 50, 22, 0); // bridges
    Block(*f, 30, 55, 50, 57, 0);
    for (int y = 8; y < 22; ++y) {
        // The lake is a diamond cut off at the top and bottom: row 15 has half = 10 and covers
        // columns 65 to 85, row 8 has half = 3 and covers 72 to 78.
        const int half = 10 - std::abs(y - 15);
        Block(*f, 75 - half, y, 75 + half, y);
    }
    const int buildings[][4] = {{10, 10, 16, 15}, {18, 30, 25, 36}, {60, 40, 68, 46},
                                {80, 50, 90, 58}, {12, 60, 20, 66}, {85, 28, 92, 34}};
    for (const auto &b : buildings) {
        Block(*f, b[0], b[1], b[2], b[3], Map::kPathObstacle);
    }
    // A generator of its own keeps this grid the same in each run and leaves main's sequence
    // untouched, whether or not a map was found.
    std::mt19937 random(77u);
    for (int i = 0; i < 60; ++i) {
        const int x = 1 + static_cast<int>(random() % (kWidth - 2));
        const int y = 1 + static_cast<int>(random() % (kHeight - 2));
        // A rock is two cells wide. x reaches 101 at most, so x + 1 is still the last column.
        Block(*f, x, y, x + 1, y, Map::kPathObstacle);
    }
    return f;
}

// The grid part of a built map file, or null when there is none.
std::unique_ptr<Map::cPathFinder> LoadMapGrid(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    // A shorter file would put the start of the tail before the start of the buffer.
    if (static_cast<int>(bytes.size()) < kGridAndFogBytes) {
        return nullptr;
    }
    cBinaryStream stream;
    // The tail is located from the end of the file, so the size of the parts before it does not
    // matter: in a file of 100000 bytes the grid starts at 3380. The stream is given the grid's
    // bytes alone, and the buffer stays alive until LoadGrid has returned.
    stream.OpenMemory(bytes.data() + bytes.size() - kGridAndFogBytes, kGridBytes);
    auto f = std::make_unique<Map::cPathFinder>();
    f->LoadGrid(1024, 768, &stream);
    return f;
}

// A cell is blocked when it has a flag that is in both kMask and kPathFlagBits. There is no range
// check here, so callers must pass coordinates inside the grid.
bool Passable(const Map::cPathFinder &f, int x, int y) {
    return (f.GetCell(x, y).flags & kMask & Map::kPathFlagBits) == 0;
}

// Draws cells until a passable one turns up, so the column range given must contain one. Start and
// goal may be the same cell, and the goal need not be reachable.
std::vector<sQuery> MakeQueries(const Map::cPathFinder &f, std::mt19937 &random, bool across) {
    std::vector<sQuery> queries;
    auto cell = [&](int x0, int x1) {
        for (;;) {
            // x1 is exclusive: cell(1, 50) gives columns 1 to 49, left of the closed grid's wall,
            // and cell(54, 102) gives 54 to 101, right of it. Rows run from 1 to 75, so the border
            // is never picked.
            const int x = x0 + static_cast<int>(random() % static_cast<unsigned>(x1 - x0));
            const int y = 1 + static_cast<int>(random() % (kHeight - 2));
            if (Passable(f, x, y)) {
                return sPoint{x, y};
            }
        }
    };
    while (static_cast<int>(queries.size()) < kQueries) {
        // The closed grid asks across its wall; the others anywhere.
        const sPoint start = across ? cell(1, 50) : cell(1, kWidth - 1);
        const sPoint goal = across ? cell(54, kWidth - 1) : cell(1, kWidth - 1);
        queries.push_back({start, goal});
    }
    return queries;
}

// Cell (x, y) becomes vertex y * kWidth + x, and an edge is added for each step into a passable
// inner cell. Blocked and border cells keep outgoing edges but get no incoming ones, so a search
// from a passable inner cell never reaches them.
Graph BuildGraph(const Map::cPathFinder &f) {
    // The three tables share the index k: the first four steps are straight and cost 10, the last
    // four diagonal and cost 14. From (5, 5), vertex 520, k = 7 leads to (6, 6), vertex 624.
    static const int dxs[8] = {0, 0, -1, 1, -1, -1, 1, 1};
    static const int dys[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
    static const int costs[8] = {10, 10, 10, 10, 14, 14, 14, 14};
    Graph g(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            for (int k = 0; k < 8; ++k) {
                const int nx = x + dxs[k], ny = y + dys[k];
                // The range test comes first, so Passable is not asked about a cell outside the
                // grid.
                if (nx > 0 && nx < kWidth - 1 && ny > 0 && ny < kHeight - 1 &&
                    Passable(f, nx, ny)) {
                    boost::add_edge(static_cast<Vertex>(y * kWidth + x),
                                    static_cast<Vertex>(ny * kWidth + nx), costs[k], g);
                }
            }
        }
    }
    return g;
}

// Measures in cells while a step costs 10 or 14, so it stays far below the true cost: for 3
// columns and 4 rows it says 5, and the cheapest way costs 3 * 14 + 10 = 52. One step changes it
// by 2 at most, so a vertex taken from the queue has its final cost.
class CellDistance : public boost::astar_heuristic<Graph, int> {
public:
    explicit CellDistance(Vertex goal) : m_gx(goal % kWidth), m_gy(goal / kWidth) {}
    int operator()(Vertex v) const {
        // Vertex is unsigned, so the cast must come before the subtraction or a goal further right
        // would wrap around.
        const int dx = static_cast<int>(v % kWidth) - m_gx;
        const int dy = static_cast<int>(v / kWidth) - m_gy;
        return static_cast<int>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
    }

private:
    int m_gx, m_gy;
};

struct FoundGoal {};

// astar_search has no early exit of its own, so the visitor throws FoundGoal to leave it.
// examine_vertex runs when a vertex is taken from the queue, not when it is first seen, and by
// then the goal's distance is final.
class GoalVisitor : public boost::default_astar_visitor {
public:
    explicit GoalVisitor(Vertex goal) : m_goal(goal) {}
    void examine_vertex(Vertex u, const Graph &) {
        if (u == m_goal) {
            throw FoundGoal{};
        }
    }

private:
    Vertex m_goal;
};

// Holds the search's working arrays, one entry per vertex, so that queries do not pay for
// allocating them. astar_search resets them at the start of a run. The graph is held by reference
// and must outlive this object.
struct sBoostSearch {
    const Graph &graph;
    std::vector<Vertex> predecessors;
    std::vector<int> distances;
    std::vector<int> ranks;
    std::vector<boost::default_color_type> colors;

    explicit sBoostSearch(const Graph &g)
        : graph(g), predecessors(boost::num_vertices(g)), distances(boost::num_vertices(g)),
          ranks(boost::num_vertices(g)), colors(boost::num_vertices(g)) {}

    // The cost at the goal, -1 when unreachable.
    int Run(const sQuery &q) {
        const Vertex s = static_cast<Vertex>(q.start.y * kWidth + q.start.x);
        const Vertex t = static_cast<Vertex>(q.goal.y * kWidth + q.goal.x);
        if (s == t) {
            return 0;
        }
        try {
            boost::astar_search(
                graph, s, CellDistance(t),
                boost::visitor(GoalVisitor(t))
                    .predecessor_map(boost::make_iterator_property_map(
                        predecessors.begin(), boost::get(boost::vertex_index, graph)))
                    .distance_map(boost::make_iterator_property_map(
                        distances.begin(), boost::get(boost::vertex_index, graph)))
                    .rank_map(boost::make_iterator_property_map(
                        ranks.begin(), boost::get(boost::vertex_index, graph)))
                    .color_map(boost::make_iterator_property_map(
                        colors.begin(), boost::get(boost::vertex_index, graph))));
        } catch (const FoundGoal &) {
            // Reached through the exception thrown at the goal. A normal return from astar_search
            // means the queue ran empty without meeting it.
            return distances[t];
        }
        return -1;
    }
};

// Times are microseconds per query; in main's total they are sums of those averages.
struct sLine {
    double ours = 0.0;
    double boost = 0.0;
    bool same = true;
};

void Print(const char *name, const sLine &line, const std::string &note) {
    std::printf("%-10s ours %9.2f us  boost %9.2f us  ratio %6.3f  %s%s\n", name, line.ours,
                line.boost, line.ours / line.boost, line.same ? "same" : "differ", note.c_str());
}

// The graph is built before the clock starts, so Boost is not charged for it. In each round our
// whole query set runs first, then Boost's, and the best round of each is divided by the number of
// queries.
sLine MeasureSearch(Map::cPathFinder &finder, const std::vector<sQuery> &queries) {
    const Graph graph = BuildGraph(finder);
    sBoostSearch boostSearch(graph);
    std::vector<int> ourCosts(queries.size()), boostCosts(queries.size());
    gArray<sPoint> cells;
    double bestOurs = 1e300, bestBoost = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        double t0 = NowMicros();
        for (size_t i = 0; i < queries.size(); ++i) {
            const bool found =
                finder.Search(queries[i].start, queries[i].goal, cells, kMask, nullptr);
            // The same -1 as sBoostSearch::Run returns, so two searches that both find no way
            // agree.
            ourCosts[i] = found ? finder.GetLastCost() : -1;
        }
        double t1 = NowMicros();
        bestOurs = std::min(bestOurs, t1 - t0);
        t0 = NowMicros();
        for (size_t i = 0; i < queries.size(); ++i) {
            boostCosts[i] = boostSearch.Run(queries[i]);
        }
        t1 = NowMicros();
        bestBoost = std::min(bestBoost, t1 - t0);
    }
    sLine line;
    line.ours = bestOurs / static_cast<double>(queries.size());
    line.boost = bestBoost / static_cast<double>(queries.size());
    // One differing cost makes the whole line differ. Costs are compared rather than routes,
    // because equally cheap routes may run through different cells.
    line.same = ourCosts == boostCosts;
    return line;
}

// Queries answered by the path cache (each asked once before), against
// Boost's search for the same cells. The cached paths must equal fresh ones.
sLine MeasureCached(Map::cPathFinder &finder, const std::vector<sQuery> &queries) {
    // No more than half as many queries as the cache has entries, so the whole set can be held at
    // once.
    const int n = std::min<int>(static_cast<int>(queries.size()), Map::sPathCache::kEntries / 2);
    // FindPath takes world positions, so a cell is turned into its centre: (3, 4) becomes (35,
    // 45).
    auto world = [](sPoint cell) { return sPoint{cell.x * 10 + 5, cell.y * 10 + 5}; };
    std::vector<tPointPath> fresh(static_cast<size_t>(n));
    // Emptied first, so the reference paths below do not come from entries left by earlier calls.
    finder.GetCache().Clear();
    for (int i = 0; i < n; ++i) {
        finder.FindPath(fresh[static_cast<size_t>(i)], world(queries[i].start),
                        world(queries[i].goal), kMask);
    }
    const Graph graph = BuildGraph(finder);
    sBoostSearch boostSearch(graph);
    tPointPath path;
    bool same = true;
    double bestOurs = 1e300, bestBoost = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        double t0 = NowMicros();
        for (int i = 0; i < n; ++i) {
            finder.FindPath(path, world(queries[i].start), world(queries[i].goal), kMask);
        }
        double t1 = NowMicros();
        bestOurs = std::min(bestOurs, t1 - t0);
        t0 = NowMicros();
        for (int i = 0; i < n; ++i) {
            boostSearch.Run(queries[i]);
        }
        t1 = NowMicros();
        bestBoost = std::min(bestBoost, t1 - t0);
    }
    // Compared after the timing, so the checks cost neither side anything. The counts are compared
    // first, and the point loop does not run once they differ, which keeps the index inside both
    // paths.
    for (int i = 0; i < n; ++i) {
        finder.FindPath(path, world(queries[i].start), world(queries[i].goal), kMask);
        const tPointPath &expected = fresh[static_cast<size_t>(i)];
        same = same && path.Count() == expected.Count();
        for (int k = 0; same && k < path.Count(); ++k) {
            same = path[k] == expected[k];
        }
    }
    sLine line;
    line.ours = bestOurs / n;
    line.boost = bestBoost / n;
    line.same = same;
    return line;
}

} // namespace

// One fixed seed feeds the scattered grid and then the queries of each grid in turn, so adding,
// removing or reordering grids changes the queries of those that follow.
int main(int argc, char **argv) {
    std::mt19937 random(1547u);
    std::vector<sGrid> grids;
    grids.push_back({"open", "", EmptyFinder()});
    grids.push_back({"scattered", "", ScatteredGrid(random)});
    grids.push_back({"maze", "", MazeGrid()});
    grids.push_back({"closed", "", ClosedGrid()});

    // The given map, else the first level map of the content build.
    const std::string maps = std::string(QV_BINARY_DIR) + "/game/data/maps/";
    sGrid level{"level", "", nullptr};
    std::string mapPath = argc > 1 ? argv[1] : "";
    if (!mapPath.empty()) {
        level.finder = LoadMapGrid(mapPath);
    }
    // Runs when no argument was given and stops at the first map that loads. mapPath then names
    // that map for the note. A given path that fails to load goes straight to the drawn grid.
    for (int n = 1; argc <= 1 && n < 50 && level.finder == nullptr; ++n) {
        mapPath = maps + std::to_string(n) + "/map.bin";
        level.finder = LoadMapGrid(mapPath);
    }
    if (level.finder == nullptr) {
        level.finder = LevelLikeGrid();
        level.note = "  (no level map.bin found" +
                     (argc > 1 ? " at " + mapPath : " under " + maps + "1..49") +
                     ": a level-like grid of our own)";
    } else {
        level.note = "  (" + mapPath + ")";
    }
    // Must be the last grid added, since the cached measurement takes grids.back(). It is moved
    // because it owns its finder.
    grids.push_back(std::move(level));

    sLine total;
    std::vector<sQuery> levelQueries;
    for (sGrid &grid : grids) {
        const std::vector<sQuery> queries =
            MakeQueries(*grid.finder, random, grid.name == "closed");
        const sLine line = MeasureSearch(*grid.finder, queries);
        Print(grid.name.c_str(), line, grid.note);
        total.ours += line.ours;
        total.boost += line.boost;
        total.same = total.same && line.same;
        if (grid.name == "level") {
            // Kept so the cached line asks the same queries as the level line.
            levelQueries = queries;
        }
    }
    const sLine cached = MeasureCached(*grids.back().finder, levelQueries);
    Print("cached", cached, "  (level grid)");
    total.ours += cached.ours;
    total.boost += cached.boost;
    total.same = total.same && cached.same;
    Print("all", total, "");
    // The exit status is 0 when all results agree and our summed time is no greater than Boost's.
    // The sum adds averages per query, so the grids with the longest searches weigh most.
    return total.same && total.ours <= total.boost ? 0 : 1;
}
