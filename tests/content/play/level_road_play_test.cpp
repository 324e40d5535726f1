// The way into a level and out of it, played through the whole program,
// headless, from a copy of the built game folder: a level the game does not
// hold never opens, and a level without bonus time ends as its content error
// says, and a key held since the comics does not reach the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/content/play/play_fixture.h"

namespace fs = std::filesystem;

namespace {

using playtest::kBom;

size_t IndexOf(const std::vector<std::string> &lines, const std::string &line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

class LevelRoadPlay : public playtest::GamePlayTest {};

// A level the game does not hold is refused on the way in, with its reason
// in the error log, and no level starts.
TEST_F(LevelRoadPlay, ALevelTheGameDoesNotHoldNeverStarts) {
    // The campaign holds all its levels: a test level without files stands
    // for a level the game does not hold.
    ASSERT_FALSE(fs::exists("dataTest/maps/199"));
    OpenTestLevel(199);
    const std::vector<std::string> log = Play(200, "20f key SPACE\n40f click left 520 340\n");
    EXPECT_EQ(IndexOf(log, "[Event] 1"), log.size()) << "a level started";
    EXPECT_NE(ErrorLog().find("level 199 cannot be played"), std::string::npos) << ErrorLog();
}

// A test level whose balance gives no positive "tBonusTime3": reported, and
// lost on time two steps after the first key (the main time, then the bonus
// time, each over at once).
TEST_F(LevelRoadPlay, ALevelWithoutBonusTimeIsLostAtOnce) {
    WriteLevel("dataTest/maps/101",
               "[Barn1]\ntype=building\nsubType=barn\nx=220\ny=290\nboundY=-10\nboundXS=90\n"
               "boundYS=80\nsupportsAmount=1\nsupportX=0\nsupportY=85\nworkerX=30\nworkerY=60\n",
               "[Main]\ntBonusTime3=0\nbIsFog=0\n[Resources]\nWorker=1\n",
               "[CollectWood]\ntype=collectResource\norder=1\nresource=Wood\nresourceValue=3\n");
    OpenTestLevel(101);
    const std::vector<std::string> log = Play(300, "100f key SPACE\n");
    EXPECT_NE(ErrorLog().find("no positive \"tBonusTime3\""), std::string::npos) << ErrorLog();
    const size_t begin = IndexOf(log, "[Event] 107");
    const size_t bonus = IndexOf(log, "[Event] 8");
    const size_t over = IndexOf(log, "[Event] 9");
    ASSERT_LT(over, log.size()) << "the level never ended";
    EXPECT_LT(begin, bonus);
    EXPECT_LT(bonus, over);
    EXPECT_EQ(IndexOf(log, "[Event] 6"), log.size()) << "won without a task done";
}

// From the main menu into level 1 with Escape pressed on the first comics
// page and held down: the press skips the comics; its repeats neither hurry
// the loading screen nor reach the level (no clock started, no game menu).
// A fresh key leaves the loading screen and the next one starts the clock.
TEST_F(LevelRoadPlay, AKeyHeldSinceTheComicsDoesNotReachTheLevel) {
    ASSERT_TRUE(
        qvtest::WriteFile("data/test.ini", std::string(kBom) + "[main]\nGame_Log_On_Playback=1\n"));
    std::string script = "600f text Ann\n610f key RETURN\n650f move 800 258\n"
                         "655f click left 800 258\n700f move 421 548\n705f click left 421 548\n";
    for (int frame = 820; frame <= 1160; frame += 10) {
        script += std::to_string(frame) + "f keydown ESCAPE\n";
    }
    script += "1170f keyup ESCAPE\n1200f key SPACE\n1260f key SPACE\n";
    const std::vector<std::string> log = Play(1300, script);
    const size_t start = IndexOf(log, "[Event] 1");
    ASSERT_LT(start, log.size()) << "level 1 never loaded";
    EXPECT_EQ(IndexOf(log, "[Event] 132"), log.size()) << "the game menu opened";
    std::vector<std::string> actions;
    for (const std::string &line : log) {
        if (line.rfind("[Action]", 0) == 0) {
            actions.push_back(line);
        }
    }
    ASSERT_FALSE(actions.empty()) << "the fresh key never reached the level";
    EXPECT_NE(actions.front(), "[Action]:0 - action 1") << "a held key started the clock";
}

} // namespace
