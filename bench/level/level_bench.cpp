// Replays the winning playthrough of every shipped level headless, each in a
// process of its own, and times the game's frame hook (its steps and the
// draw) on every frame.
//   bench_level [GAMEDIR [PLAYTHROUGH...]]
// Without playthroughs it takes every "levelN-win" folder of
// tests/playthroughs, in level order. Prints one line per level: the level,
// the median and the 99th percentile of a frame's update and draw as
// fractions of the 25 ms step, and the peak resident memory of its process;
// the exit status is 1 when a replay fails or a line misses the budget
// (median <= 0.1, 99th percentile <= 0.25, peak <= 128 MB).

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/game_hooks.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/story_windows.h"

namespace {

std::vector<double> g_frameMs;

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    size_t at = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// The level the playthrough's test.ini opens ("Game_Test_Level").
int TestLevelOf(const std::filesystem::path &ini) {
    FILE *f = std::fopen(ini.c_str(), "r");
    if (f == nullptr) {
        return 0;
    }
    char line[256];
    int level = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        std::sscanf(line, "Game_Test_Level=%d", &level);
    }
    std::fclose(f);
    return level;
}

} // namespace

extern "C" int __real__Z10OnAppFramev();
extern "C" int __wrap__Z10OnAppFramev() {
    auto start = std::chrono::steady_clock::now();
    int result = __real__Z10OnAppFramev();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    g_frameMs.push_back(took.count());
    return result;
}

namespace {

constexpr double kMedianBudget = 0.1;
constexpr double kP99Budget = 0.25;
constexpr double kPeakBudgetMb = 128.0;

// One replay in this process: 0 when the line is within the budget, 1 when
// it misses it, 2 when the replay fails.
int ReplayLevel(const std::filesystem::path &game, const std::filesystem::path &play) {
    namespace fs = std::filesystem;
    // A fresh copy of the game folder with its own profile folder.
    std::string pattern = (fs::temp_directory_path() / "bench-level.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    fs::path work = pattern;
    std::error_code ec;
    fs::copy(game, work / "game", fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy %s: %s\n", game.c_str(), ec.message().c_str());
        return 2;
    }
    fs::create_directories(work / "home");
    fs::create_directories(work / "game" / "data");
    // The scripts' screenshots go into "screens" as in the playthrough runs.
    fs::create_directories(work / "game" / "screens");
    if (fs::exists(play / "test.ini")) {
        fs::copy_file(play / "test.ini", work / "game" / "data" / "test.ini",
                      fs::copy_options::overwrite_existing);
    }
    setenv("HOME", (work / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (work / "home").c_str(), 1);
    if (chdir((work / "game").c_str()) != 0) {
        std::perror("chdir");
        return 2;
    }

    InstallMenuScreens();
    InstallStoryWindows();
    InstallOverlays();
    Interface::InstallLevelInterface();
    std::string script = "--script=" + (play / "input.script").string();
    const char *args[] = {"bench_level", "--backend=headless", "--seed=1", script.c_str()};
    int rc = RunWaystone(4, args);
    fs::current_path(work.parent_path(), ec);
    fs::remove_all(work, ec);
    const int level = TestLevelOf(play / "test.ini");
    if (rc != 0 || g_frameMs.empty()) {
        std::fprintf(stderr, "level %d: the replay failed (exit %d, %zu frames)\n", level, rc,
                     g_frameMs.size());
        return 2;
    }

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double step = static_cast<double>(kAppStepMs);
    const double median = Percentile(g_frameMs, 0.5) / step;
    const double p99 = Percentile(g_frameMs, 0.99) / step;
    const double peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    const bool within = median <= kMedianBudget && p99 <= kP99Budget && peakMb <= kPeakBudgetMb;
    std::printf("level %d median %.3f p99 %.3f peak_mb %.1f frames %zu %s\n", level, median, p99,
                peakMb, g_frameMs.size(), within ? "ok" : "OVER");
    std::fflush(stdout);
    return within ? 0 : 1;
}

// The "levelN-win" playthroughs of the folder, in level order.
std::vector<std::filesystem::path> WinningPlaythroughs(const std::filesystem::path &folder) {
    std::vector<std::pair<int, std::filesystem::path>> found;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        int level = 0;
        char tail[8] = {};
        const std::string name = entry.path().filename().string();
        if (std::sscanf(name.c_str(), "level%d-%7s", &level, tail) == 2 &&
            std::string(tail) == "win" && std::filesystem::exists(entry.path() / "input.script")) {
            found.emplace_back(level, entry.path());
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::filesystem::path> paths;
    for (const auto &f : found) {
        paths.push_back(f.second);
    }
    return paths;
}

} // namespace

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    const fs::path game = fs::absolute(argc > 1 ? fs::path(argv[1]) : fs::path(QV_BENCH_GAME_DIR));
    std::vector<fs::path> plays;
    for (int i = 2; i < argc; ++i) {
        plays.push_back(fs::absolute(argv[i]));
    }
    if (plays.empty()) {
        plays = WinningPlaythroughs(QV_BENCH_PLAYTHROUGHS);
    }
    if (plays.empty()) {
        std::fprintf(stderr, "no playthrough to replay\n");
        return 1;
    }
    // Each level in a child process: its peak memory is its own, and no
    // state of one run reaches the next.
    int worst = 0;
    for (const fs::path &play : plays) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) {
            std::perror("fork");
            return 1;
        }
        if (child == 0) {
            _exit(ReplayLevel(game, play));
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
            std::fprintf(stderr, "%s: the replay did not end normally\n", play.c_str());
            worst = 2;
            continue;
        }
        worst = std::max(worst, WEXITSTATUS(status));
    }
    return worst == 0 ? 0 : 1;
}
