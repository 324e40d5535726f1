// Replays the playthrough of the busiest level headless in this process and
// times the game's frame hook (its steps and the draw) on every frame.
//   bench_level [GAMEDIR [PLAYTHROUGH]]
// Prints the level, the median and the 99th percentile of a frame's update
// and draw as fractions of the 25 ms step, and the peak resident memory.

#include <sys/resource.h>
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

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    fs::path game = argc > 1 ? fs::path(argv[1]) : fs::path(QV_BENCH_GAME_DIR);
    fs::path play = argc > 2 ? fs::path(argv[2]) : fs::path(QV_BENCH_PLAYTHROUGH);
    game = fs::absolute(game);
    play = fs::absolute(play);

    // A fresh copy of the game folder with its own profile folder.
    std::string pattern = (fs::temp_directory_path() / "bench-level.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    fs::path work = pattern;
    std::error_code ec;
    fs::copy(game, work / "game", fs::copy_options::recursive, ec);
    if (ec) {
        std::fprintf(stderr, "cannot copy %s: %s\n", game.c_str(), ec.message().c_str());
        return 1;
    }
    fs::create_directories(work / "home");
    fs::create_directories(work / "game" / "data");
    if (fs::exists(play / "test.ini")) {
        fs::copy_file(play / "test.ini", work / "game" / "data" / "test.ini",
                      fs::copy_options::overwrite_existing);
    }
    setenv("HOME", (work / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (work / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (work / "home").c_str(), 1);
    if (chdir((work / "game").c_str()) != 0) {
        std::perror("chdir");
        return 1;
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
    if (rc != 0 || g_frameMs.empty()) {
        std::fprintf(stderr, "the replay failed (exit %d, %zu frames)\n", rc, g_frameMs.size());
        return 1;
    }

    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double step = static_cast<double>(kAppStepMs);
    std::printf("level %d\n", TestLevelOf(play / "test.ini"));
    std::printf("frames %zu\n", g_frameMs.size());
    std::printf("median %.3f\n", Percentile(g_frameMs, 0.5) / step);
    std::printf("p99 %.3f\n", Percentile(g_frameMs, 0.99) / step);
    std::printf("peak_mb %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    return 0;
}
