// A sawmill level (the campaign's first one with a building place, kept here
// as it was) played through the whole program, headless, by the clicks of
// its playthrough and nothing else: the build menu opened on
// the building place refuses the sawmill while the store cannot pay it and
// builds it once it can, and the lines of the task panel count down and turn
// green. The program's own hooks are watched, not replaced: each watcher
// hands the call on and notes what the interface shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "game/app/app_seams.h"
#include "game/app/game_hooks.h"
#include "game/level/level_view.h"
#include "game/ui/interface/build_menu.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/interface/task_panel.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/story_windows.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// What one task line shows.
struct sLineLook {
    std::string type;
    bool green = false;
    std::u16string value; // "ResourceValue": the amount still missing
    std::u16string parts; // "Parts": parts done of all parts
    std::u16string name;  // "BuildName": the building's caption

    bool operator==(const sLineLook &) const = default;
};

std::string Narrow(const std::u16string &text) {
    return std::string(text.begin(), text.end()); // the texts here are ASCII
}

void PrintTo(const sLineLook &l, std::ostream *os) {
    *os << l.type << (l.green ? " green" : " red") << " value \"" << Narrow(l.value)
        << "\" parts \"" << Narrow(l.parts) << "\" name \"" << Narrow(l.name) << "\"";
}

// The sawmill's row of the build menu when the menu opens.
struct sRowLook {
    int buyState = -1;
    bool coverShown = false;
};

bool (*g_openBuildWindow)(int) = nullptr;
bool (*g_getBuildChoice)(int *, const char **) = nullptr;
void (*g_updateCursor)() = nullptr;
std::vector<sRowLook> g_openings;
std::vector<std::string> g_bought;
std::vector<std::vector<sLineLook>> g_panel; // the panel after each change

std::u16string TextOf(const UIWnd *line, const char *child) {
    const UIWnd *w = line->FindChild(child);
    return w != nullptr && !w->IsHidden() ? std::u16string(w->text.c_str()) : u"-";
}

bool WatchOpenBuildWindow(int placeId) {
    const bool opened = g_openBuildWindow(placeId);
    Interface::UIInterface *root = Interface::GetInterface();
    const UIWnd *row = root != nullptr && root->BuildMenu() != nullptr
                           ? root->BuildMenu()->FindChild("sawMill")
                           : nullptr;
    if (opened && row != nullptr && row->FindChild("BuyButton") != nullptr) {
        const UIWnd *cover = row->FindChild("DisabledPad");
        g_openings.push_back(
            {row->FindChild("BuyButton")->state, cover != nullptr && !cover->IsHidden()});
    }
    return opened;
}

bool WatchGetBuildChoice(int *placeId, const char **building) {
    const bool chosen = g_getBuildChoice(placeId, building);
    g_bought.emplace_back(chosen ? *building : "");
    return chosen;
}

// Every step: the task lines as the panel shows them, kept when they changed.
void WatchUpdateCursor() {
    g_updateCursor();
    Interface::UIInterface *root = Interface::GetInterface();
    if (root == nullptr || root->Tasks() == nullptr || root->Tasks()->lines.Count() == 0) {
        return;
    }
    std::vector<sLineLook> panel;
    for (int i = 0; i < root->Tasks()->lines.Count(); ++i) {
        const UIWnd *line = *root->Tasks()->lines.At(i);
        const UIWnd *green = line->FindChild("DotGreen");
        panel.push_back({line->name, green != nullptr && !green->IsHidden(),
                         TextOf(line, "ResourceValue"), TextOf(line, "Parts"),
                         TextOf(line, "BuildName")});
    }
    if (g_panel.empty() || g_panel.back() != panel) {
        g_panel.push_back(panel);
    }
}

// The values one line went through, in order.
std::vector<std::u16string> ValuesOf(size_t line) {
    std::vector<std::u16string> values;
    for (const auto &panel : g_panel) {
        if (line < panel.size() && (values.empty() || values.back() != panel[line].value)) {
            values.push_back(panel[line].value);
        }
    }
    return values;
}

int NumberOf(const std::u16string &text) {
    int n = 0;
    for (char16_t c : text) {
        n = n * 10 + (c - u'0');
    }
    return n;
}

std::vector<std::string> ReadLines(const std::string &path) {
    std::string text;
    EXPECT_TRUE(qvtest::ReadFile(path, &text));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST(Level3Played, BuildMenuRefusesWhatTheStoreCannotPayThenBuildsAndTheTaskLinesComplete) {
    const fs::path built = qvtest::BinaryPath("game");
    ASSERT_TRUE(fs::is_directory(built)) << built << " is missing: build the content first";
    fs::copy(built, ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The level of this test is the sawmill clearing kept beside it (the
    // campaign's level 3 is laid out otherwise), opened as a test level from
    // the disk; the map compiler builds its map.
    const fs::path fixture = qvtest::SourcePath("tests/content/play/level3_sawmill");
    const fs::path folder = "dataTest/maps/190";
    fs::create_directories(folder);
    for (const char *file : {"map.ini", "balance.ini", "task.ini", "sounds.ini"}) {
        fs::copy_file(fixture / file, folder / file, fs::copy_options::overwrite_existing);
    }
    const std::string compile =
        qvtest::BinaryPath("bin/mapc") + " build " + (folder / "map.ini").string() + " " +
        (fixture / "grid.png").string() + " " + (fixture / "fog.png").string() + " " +
        (folder / "map.bin").string() + " --game .";
    ASSERT_EQ(qvtest::RunCommand(compile, nullptr), 0) << compile;
    ASSERT_TRUE(qvtest::WriteFile(
        "data/test.ini",
        "\xEF\xBB\xBF[main]\nGame_No_Menu=1\nGame_Test_Level=190\nGame_Log_On_Playback=1\n"));

    // The program's parts as the game's main joins them, then the watchers.
    InstallMenuScreens();
    InstallStoryWindows();
    InstallOverlays();
    Interface::InstallLevelInterface();
    Game::sViewHooks view = Game::ViewHooks();
    g_openBuildWindow = view.openBuildWindow;
    g_getBuildChoice = view.getBuildChoice;
    ASSERT_TRUE(g_openBuildWindow != nullptr && g_getBuildChoice != nullptr);
    view.openBuildWindow = WatchOpenBuildWindow;
    view.getBuildChoice = WatchGetBuildChoice;
    Game::SetViewHooks(view);
    sAppSeams seams = AppSeams();
    g_updateCursor = seams.updateGameCursor;
    ASSERT_NE(g_updateCursor, nullptr);
    seams.updateGameCursor = WatchUpdateCursor;
    SetAppSeams(seams);

    const std::string script =
        "--script=" + qvtest::SourcePath("tests/content/play/level3_sawmill/input.script");
    const char *argv[] = {"waystone", "--backend=headless", "--seed=1", script.c_str(),
                          "--frames=2100"};
    ASSERT_EQ(RunWaystone(5, argv), 0);

    // The menu opened twice: first with the sawmill's buy button inert under
    // its cover (the store held no Wood), then buyable; only the second
    // opening bought anything, and what it bought was built.
    ASSERT_EQ(g_openings.size(), 2u);
    EXPECT_EQ(g_openings[0].buyState, kUIStateIgnore);
    EXPECT_TRUE(g_openings[0].coverShown);
    EXPECT_EQ(g_openings[1].buyState, kUIStateNormal);
    EXPECT_FALSE(g_openings[1].coverShown);
    EXPECT_EQ(g_bought, std::vector<std::string>{"sawMill"});
    const std::vector<std::string> log = ReadLines("log.txt");
    const auto at = [&](const std::string &line, size_t from = 0) {
        return size_t(std::find(log.begin() + long(from), log.end(), line) - log.begin());
    };
    const size_t firstMenu = at("[Event] 125");
    const size_t secondMenu = at("[Event] 125", firstMenu + 1);
    ASSERT_LT(secondMenu, log.size());
    const auto buy = std::find_if(log.begin(), log.end(), [](const std::string &line) {
        return line.find("- action 5") != std::string::npos;
    });
    ASSERT_NE(buy, log.end());
    EXPECT_GT(size_t(buy - log.begin()), secondMenu) << "a buy before the second opening";
    const auto sawMill = std::find_if(buy, log.end(), [](const std::string &line) {
        return line.find("type:building subtype:sawMill") != std::string::npos;
    });
    ASSERT_NE(sawMill, log.end());
    EXPECT_LT(at("[Event] 21", size_t(sawMill - log.begin())), at("[Event] 6"));
    ASSERT_LT(at("[Event] 6"), log.size()) << "the level is not won";

    // The panel: Wood, Stone and the sawmill, in the tasks' order. The Wood
    // line counts down from the goal, goes up again when the sawmill is paid
    // and is empty once the store holds the goal; the build line's parts go
    // from 0/1 to 1/1 under the building's caption; every line ends green.
    ASSERT_FALSE(g_panel.empty());
    const std::vector<sLineLook> &start = g_panel.front();
    ASSERT_EQ(start.size(), 3u);
    EXPECT_EQ(start[0], (sLineLook{"collectResource", false, u"10", u"-", u"-"}));
    EXPECT_EQ(start[1], (sLineLook{"collectResource", false, u"4", u"-", u"-"}));
    EXPECT_EQ(start[2], (sLineLook{"build", false, u"-", u"0/1", u"Sawmill"}));
    const std::vector<sLineLook> &end = g_panel.back();
    EXPECT_EQ(end[0], (sLineLook{"collectResource", true, u"", u"-", u"-"}));
    EXPECT_EQ(end[1], (sLineLook{"collectResource", true, u"", u"-", u"-"}));
    EXPECT_EQ(end[2], (sLineLook{"build", true, u"-", u"1/1", u"Sawmill"}));
    const std::vector<std::u16string> wood = ValuesOf(0);
    const auto rise =
        std::adjacent_find(wood.begin(), wood.end(), [](const auto &a, const auto &b) {
            return !a.empty() && !b.empty() && NumberOf(a) < NumberOf(b);
        });
    EXPECT_NE(rise, wood.end()) << "the Wood line never went up when the sawmill was paid";
    EXPECT_GE(wood.size(), 5u) << "the Wood line hardly ticked";
}

} // namespace
