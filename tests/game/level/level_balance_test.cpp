/*
 * Checks the name trie behind the building limits, and the loaders that fill a level's balance and
 * its score points from ini files. The trie test counts live blocks through its own allocator, so
 * sharing and freeing show up as numbers. The file tests write an ini file, load it into a new
 * structure, compare the fields and search the error log for the expected message. Some fields
 * hold a non-zero value before the load, so a zero afterwards proves that the loader wrote it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/data/data_limits.h"
#include "engine/data/ini_file.h"
#include "game/level/level_balance.h"
#include "tests/game/level/level_model_fixtures.h"

namespace {

using leveltest::ErrorLogText;
using leveltest::WriteIni;
using leveltest::WriteLevelFile;

// Counts what the trie takes and gives back.
class cCountingAllocator : public cTrieNodeAllocator {
public:
    // The count equals the number of nodes only while the trie asks for one block per node, which
    // the expected counts below rely on.
    void *Allocate(int bytes) override {
        ++live;
        return std::malloc(size_t(bytes));
    }
    void Free(void *block) override {
        --live;
        std::free(block);
    }
    int live = 0;
};

TEST(LevelBalanceTrie, PrefixesShareNodesAndOnlyNamedNodesHaveValues) {
    // Declared outside the inner block so that it outlives the trie, whose destructor still gives
    // its nodes back through this pointer.
    cCountingAllocator allocator;
    {
        sNameTrie trie;
        // Has to be set before the first Insert: the root is counted among the four blocks of
        // "cow", so it is allocated then and not in the constructor.
        trie.allocator = &allocator;
        trie.Insert("cow", 4);
        const int afterCow = allocator.live; // root + c, o, w
        trie.Insert("cowFarm", 7);
        EXPECT_EQ(afterCow, 4);
        EXPECT_EQ(allocator.live, afterCow + 4); // F, a, r, m under the existing w
        trie.Insert("barn", 2);
        trie.Insert("cow", 9); // an existing name takes the new value
        // Neither an empty nor a null name is stored. The table below expects "" to be not found
        // with value 0, not 5.
        trie.Insert("", 5);
        trie.Insert(nullptr, 5);

        struct sCase {
            const char *name;
            bool found;
            bool hasValue;
            int value;
        };
        // Three outcomes are covered: a stored name, a prefix that has a node but no value ("cowF"
        // lies on the way to "cowFarm"), and no node at all ("cowFarms" runs one letter past the
        // last node).
        const sCase cases[] = {
            {"cow", true, true, 9},   {"cowFarm", true, true, 7},    {"co", true, false, 0},
            {"barn", true, true, 2},  {"bar", true, false, 0},       {"cowF", true, false, 0},
            {"cat", false, false, 0}, {"cowFarms", false, false, 0}, {"", false, false, 0},
        };
        for (const sCase &c : cases) {
            const sNameTrieNode *node = trie.Find(c.name);
            EXPECT_EQ(node != nullptr, c.found) << c.name;
            if (node != nullptr) {
                EXPECT_EQ(node->hasValue != 0, c.hasValue) << c.name;
            }
            // ValueOf gives 0 both for a bare prefix and for an unknown name; only Find with
            // hasValue tells the two apart.
            EXPECT_EQ(trie.ValueOf(c.name), c.value) << c.name;
        }
        EXPECT_EQ(trie.Find(nullptr), nullptr);
        // Clear gives back the root as well, as the count of 0 shows, yet the trie stays usable:
        // the insert below starts a new one.
        trie.Clear();
        EXPECT_EQ(allocator.live, 0);
        EXPECT_EQ(trie.Find("cow"), nullptr);
        // A long chain is freed without recursion.
        std::string longName(5000, 'a');
        // This makes a chain of 5000 nodes under the root, left in place so that the destructor
        // has to free it at the end of the block.
        trie.Insert(longName.c_str(), 1);
        EXPECT_EQ(trie.ValueOf(longName.c_str()), 1);
    }
    EXPECT_EQ(allocator.live, 0); // the destructor clears
}

class LevelBalanceFile : public leveltest::LevelTest {};

TEST_F(LevelBalanceFile, ReadsEveryKeyWithZeroForMissingOnes) {
    WriteIni("balance.ini", "[Main]\n"
                            "tBonusTime3=300000\n"
                            "iBuildingBrokenOnThunder2=5\n"
                            "bIsFog=1\n"
                            "sArtefact=mask\n"
                            "iWorkersSkin=2\n"
                            "iSnowDriftsMax=4\n"
                            "[Resources]\n"
                            "Worker=3\n"
                            "Wood=20\n"
                            "[ResourceHarvest]\n"
                            "Wood=1\n"
                            "[Buildings]\n"
                            "sawMill=2\n"
                            "appleGarden=1\n"
                            "castle=9\n");
    sLevelBalance b;
    b.buildings.Insert("quarry", 6); // the trie is not emptied; quarry is read as 0
    LoadBalance(b, "balance.ini");
    EXPECT_EQ(b.bonusTime3, 300000);
    EXPECT_EQ(b.breaksWeight2, 5);
    EXPECT_EQ(b.breaksWeight1, 0); // constructed 80, not in the file
    EXPECT_EQ(b.breaksMax, 0);     // constructed 3
    EXPECT_EQ(b.isFog, 1);
    EXPECT_EQ(b.isDark, 0);
    EXPECT_STREQ(b.artefact.text, "mask");
    EXPECT_EQ(b.workersSkin, 2);
    EXPECT_EQ(b.snowDriftsMax, 4);
    const int wood = FindResourceKind(&GetResourceKinds(), "Wood");
    // Index 0 is the worker. The other kinds are looked up by name, so the test does not depend on
    // their order.
    EXPECT_EQ(b.resources[0], 3);
    EXPECT_EQ(b.resources[wood], 20);
    EXPECT_EQ(b.harvest[wood], 1);
    EXPECT_EQ(b.harvest[1], 0);
    EXPECT_EQ(b.GetBuildingLimit("sawMill"), 2);
    EXPECT_EQ(b.GetBuildingLimit("appleGarden"), 1);
    EXPECT_EQ(b.GetBuildingLimit("quarry"), 0);
    EXPECT_EQ(b.GetBuildingLimit("castle"), 0); // not one of the 17 names
    // Neither the missing keys nor the unknown "castle" leave a "Content:" message. An unknown
    // resource name is reported, as the next test shows.
    EXPECT_EQ(ErrorLogText().find("Content:"), std::string::npos);
}

TEST_F(LevelBalanceFile, BrokenFilesAreReportedAndReadAsZero) {
    struct sCase {
        const char *label;
        const char *text; // null: no file
        const char *message;
    };
    const sCase cases[] = {
        {"missing", nullptr, "is missing"},
        {"empty", "", "is empty"},
        {"no bonus time", "[Main]\ntBonusTime3=0\n", "no positive \"tBonusTime3\""},
        {"unknown kind", "[Main]\n[Resources]\nGold=5\n",
         "[Resources] names no resource kind: \"Gold\""},
    };
    for (const sCase &c : cases) {
        // Each case has its own file name. The null text turns into "b_none.ini", which is not
        // written, so the loader meets a file that does not exist.
        const std::string path =
            std::string("b_") + (c.text == nullptr ? "none" : c.label) + ".ini";
        if (c.text != nullptr) {
            WriteIni(path, c.text);
        }
        sLevelBalance b;
        LoadBalance(b, path.c_str());
        EXPECT_EQ(b.bonusTime3, 0) << c.label;
        EXPECT_EQ(b.breaksWeight1, 0) << c.label;
        EXPECT_EQ(b.resources[1], 0) << c.label;
        // The expected messages all differ, so a line logged for an earlier case cannot satisfy a
        // later one.
        EXPECT_NE(ErrorLogText().find(c.message), std::string::npos) << c.label;
    }
}

// Counts, amounts and times are bounded before the level uses them: a
// worker count of two billion would make the start create workers for
// hours, a time times a mode factor would overflow.
TEST_F(LevelBalanceFile, NumbersOutsideWhatTheLevelHoldsAreLoggedAndClamped) {
    // Two of these numbers do not fit in 32 bits, so the range check must see them before they are
    // narrowed to int. 4294967297 is 2^32 + 1 and would narrow to 1, which is in range and would
    // pass without a message.
    WriteIni("balance.ini", "[Main]\n"
                            "tBonusTime3=2147483647\n"
                            "tArtefactPeriod=-5\n"
                            "iBuildingBrokenOnThunder1=2000000000\n"
                            "iWorkersSkin=2147483647\n"
                            "iSnowDriftsMax=99999999999999\n"
                            "[Resources]\n"
                            "Worker=2000000000\n"
                            "Wood=-3\n"
                            "Stone=4294967297\n"
                            "[Buildings]\n"
                            "sawMill=1000000\n");
    sLevelBalance b;
    LoadBalance(b, "balance.ini");
    const int wood = FindResourceKind(&GetResourceKinds(), "Wood");
    const int stone = FindResourceKind(&GetResourceKinds(), "Stone");
    // The table copies the loaded fields, so it has to be built after LoadBalance.
    struct sCase {
        const char *key;
        int value, expected;
    } cases[] = {
        {"[Main] \"tBonusTime3\" = 2147483647", b.bonusTime3, kBalanceTimeMax},
        {"[Main] \"tArtefactPeriod\" = -5", b.artefactPeriod, 0},
        {"[Main] \"iBuildingBrokenOnThunder1\" = 2000000000", b.breaksWeight1, kBalanceWeightMax},
        {"[Main] \"iWorkersSkin\" = 2147483647", b.workersSkin, kBalanceSkinMax},
        {"[Main] \"iSnowDriftsMax\" = 99999999999999", b.snowDriftsMax, kBalanceEventsMax},
        {"[Resources] \"Worker\" = 2000000000", b.resources[0], kBalanceWorkersMax},
        {"[Resources] \"Wood\" = -3", b.resources[wood], 0},
        // Not wrapped to 1.
        {"[Resources] \"Stone\" = 4294967297", b.resources[stone], kBalanceAmountMax},
        {"[Buildings] \"sawMill\" = 1000000", b.GetBuildingLimit("sawMill"), kBalanceBuildingsMax},
    };
    const std::string log = ErrorLogText();
    for (const sCase &c : cases) {
        EXPECT_EQ(c.value, c.expected) << c.key;
        // The message quotes the number as the file has it, not the clamped one: for Wood the log
        // must hold -3 while the field holds 0.
        EXPECT_NE(log.find("\"balance.ini\" " + std::string(c.key) + " is outside"),
                  std::string::npos)
            << c.key << "\n"
            << log;
    }
}

TEST_F(LevelBalanceFile, ScorePointsFollowTheKeyOrder) {
    WriteLevelFile("data/scores.ini", "[Main]\n"
                                      "Statistics_For_Normal_Time=100\n"
                                      "Building_Buit=40\n"
                                      "Task_Completed=500\n"
                                      "Statistics_For_One_Person_Pixel=2\n");
    sScorePoints points;
    // Fire_Removed has no line in the file, so this 77 must be overwritten with 0.
    points.points[kScoreFireRemoved] = 77;
    LoadScorePoints(points);
    EXPECT_EQ(points.points[kScoreForNormalTime], 100);
    EXPECT_EQ(points.points[kScoreBuildingBuilt], 40);
    EXPECT_EQ(points.points[kScoreTaskCompleted], 500);
    EXPECT_EQ(points.points[kScoreForOnePersonPixel], 2);
    EXPECT_EQ(points.points[kScoreFireRemoved], 0);
    // The key is spelled just as in the ini file above. If only one of the two changed, the value
    // would count as missing and read as 0.
    EXPECT_STREQ(GetScorePointKey(5), "Building_Buit");
    EXPECT_EQ(GetScorePointKey(22), nullptr);
}

} // namespace
