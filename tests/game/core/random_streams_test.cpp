/*
 * Pins down the random number streams, because the same seed and input must give the same run.
 * Init seeds a logic stream and a visual stream alike, and each draw then advances just the one it
 * names, with the visual flag 1 choosing the second. Logic draws are also written to the game log
 * with the game clock, so two runs can be compared line by line. Seed, streams, clock and log are
 * global, which is why the tests call Init before they draw from a stream and the fixture closes
 * the log and clears the fixed seed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/game_clock.h"
#include "game/core/game_log.h"
#include "game/core/random_streams.h"
#include "tests/support/test_support.h"

namespace {

// The published output of this linear congruential rule (x 214013 + 2531011,
// bits 16 to 30) from the state 1.
const int kSequenceFromOne[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};

// Flushes first, since lines still in the buffer would be missing from the file. The line feed
// that ends the file adds no empty entry.
std::vector<std::string> LogLines(const std::string &path) {
    FlushLog();
    std::string text;
    EXPECT_TRUE(qvtest::ReadFile(path, &text));
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed is kept as well, and start then passes the end of the
        // text, which stops the loop.
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class RandomStreams : public ::testing::Test {
protected:
    void TearDown() override {
        CloseLog();
        // A fixed seed outlives Init and would replace the seed given to InitForRun in a later
        // test.
        Random::ClearFixedSeed();
    }
};

TEST_F(RandomStreams, BothStreamsFollowThePublishedSequence) {
    for (int visual : {0, 1}) {
        Random::Init(1);
        for (int expected : kSequenceFromOne) {
            // get(32768) returns the raw 15-bit value.
            EXPECT_EQ(Random::get(32768, visual), expected) << "visual " << visual;
        }
    }
}

TEST_F(RandomStreams, StreamsAreIndependent) {
    Random::Init(1);
    EXPECT_EQ(Random::get(32768, 1), 41);
    EXPECT_EQ(Random::get(32768, 1), 18467);
    // Two visual draws have already been made, yet the logic stream still gives its first value,
    // and the visual stream then goes on with its third.
    EXPECT_EQ(Random::get(32768, 0), 41);
    EXPECT_EQ(Random::get(32768, 1), 6334);
}

TEST_F(RandomStreams, DrawFormulasOnKnownValues) {
    // Seed 1: the first draw has r = 41, the second r = 18467.
    struct sCase {
        const char *what;
        int (*draw)();
        int expected;
    };
    // A draw computes r x n / 32768 and drops the fraction. For get(100) that is 41 x 100 / 32768
    // = 0.125, so 0. An empty range and a count of 0 are valid and give the lower end and 0.
    const sCase cases[] = {
        {"get(100)", [] { return Random::get(100); }, 0},
        {"getPeriod(0, 100)", [] { return Random::getPeriod(0, 100); }, 0},
        {"get(0)", [] { return Random::get(0); }, 0},
        {"get(-10)", [] { return Random::get(-10); }, 0},
        {"getPeriod(5, 5)", [] { return Random::getPeriod(5, 5); }, 5},
        {"getPeriod(10, 0)", [] { return Random::getPeriod(10, 0); }, 10},
        // r x n needs 64 bits: 41 x 2^30 / 2^15.
        {"get(2^30)", [] { return Random::get(1 << 30); }, 41 * 32768},
        {"get(INT_MIN)", [] { return Random::get(INT32_MIN); }, -41 * 65536},
    };
    for (const sCase &c : cases) {
        Random::Init(1);
        EXPECT_EQ(c.draw(), c.expected) << c.what;
        // Every draw advanced the stream once.
        EXPECT_EQ(Random::get(32768), 18467) << c.what;
    }
    Random::Init(1);
    // Uses up r = 41, so the draw under test gets r = 18467, large enough to show the rounding.
    Random::get(1);
    // r = 18467: 18467 x 100 / 32768 = 56; -10 gives -5 (toward zero).
    EXPECT_EQ(Random::get(100), 56);
    Random::Init(1);
    Random::get(1);
    EXPECT_EQ(Random::get(-10), -5);
    // getPeriod(0, 100) with r = 18467: 100 x 0.56358 = 56.36 -> 56; reversed
    // ends give the mirror value.
    Random::Init(1);
    Random::get(1);
    EXPECT_EQ(Random::getPeriod(0, 100), 56);
    Random::Init(1);
    Random::get(1);
    // The offset is cut to a whole number before it is added: 100 - 56 = 44. Cutting the sum 43.64
    // would give 43.
    EXPECT_EQ(Random::getPeriod(100, 0), 44);
}

TEST_F(RandomStreams, FloatDraws) {
    Random::Init(1);
    EXPECT_FLOAT_EQ(Random::getf(1.0f), 41.0f / 32768.0f);
    Random::Init(1);
    EXPECT_FLOAT_EQ(Random::getPeriodf(2.0f, 4.0f), 2.0f + 2.0f * 41.0f / 32768.0f);
    Random::Init(1);
    // Takes whole ends but returns a fraction: -4 + 8 x 41 / 32768 is about -3.99.
    EXPECT_FLOAT_EQ(Random::getPeriodfInt(-4, 4), -4.0f + 8.0f * 41.0f / 32768.0f);
    // Results stay below the upper end for the largest r.
    Random::Init(1);
    for (int i = 0; i < 2000; i++) {
        float v = Random::getPeriodf(1.0f, 3.0f, 1);
        ASSERT_GE(v, 1.0f);
        ASSERT_LT(v, 3.0f);
        int p = Random::getPeriod(-3, 3, 1);
        ASSERT_GE(p, -3);
        ASSERT_LE(p, 3);
    }
}

TEST_F(RandomStreams, LogicDrawsAreLoggedWithTheGameClockVisualDrawsAreNot) {
    OpenLog("random.log");
    EnableLog();
    // A value that Init must reset: if the clock kept its 500, the logged times below would be 525
    // and 550.
    Game::SetGameClock(500);
    Random::Init(7);
    EXPECT_EQ(Game::GetGameClock(), 0);
    Game::AdvanceGameClock(25);
    Random::get(10);
    // These two visual draws leave no line, so drawing effects cannot make two logs differ.
    Random::get(10, 1);
    Random::getf(1.0f, 1);
    Game::AdvanceGameClock(25);
    Random::getPeriod(1, 2);
    Random::getf(2.0f);
    Random::getPeriodf(1.0f, 2.0f);
    // Logged under the name getPeriodf, which is why that line is expected twice.
    Random::getPeriodfInt(1, 2);
    // A draw that can only give 0 still advances the stream, so it is logged too.
    Random::get(0);
    const std::vector<std::string> expected = {
        "[Random]:Init 7",     "[Random - get ]:25",        "[Random - getPeriod ]:50",
        "[Random - getf ]:50", "[Random - getPeriodf ]:50", "[Random - getPeriodf ]:50",
        "[Random - get ]:50",
    };
    EXPECT_EQ(LogLines("random.log"), expected);
}

TEST_F(RandomStreams, SameSeedSameInputGivesTheSameLog) {
    // One complete run: a logic draw on each third step and a visual draw on each step, all
    // returned in order. The log is closed at the end so that the file is complete when it is
    // read.
    auto run = [](const char *file) {
        OpenLog(file);
        EnableLog();
        Random::Init(4242);
        std::vector<int> results;
        for (int step = 0; step < 40; step++) {
            Game::AdvanceGameClock(25);
            if (step % 3 == 0) {
                results.push_back(Random::get(1000));
            }
            results.push_back(Random::get(7, 1));
        }
        CloseLog();
        return results;
    };
    EXPECT_EQ(run("a.log"), run("b.log"));
    std::string a, b;
    ASSERT_TRUE(qvtest::ReadFile("a.log", &a));
    ASSERT_TRUE(qvtest::ReadFile("b.log", &b));
    EXPECT_EQ(a, b);
    // The clock advances before the first draw, so the first logged time is 25. This also shows
    // that the equal logs are not both empty.
    EXPECT_NE(a.find("[Random - get ]:25\n"), std::string::npos);
}

TEST_F(RandomStreams, FixedSeedReplacesTheClockSeedAndLogsAlike) {
    OpenLog("seed.log");
    EnableLog();
    EXPECT_EQ(Random::InitForRun(1234), 1234);
    EXPECT_TRUE(Random::SetFixedSeedFromText("99"));
    // With a fixed seed set, the argument of InitForRun is ignored, and GetSeed and the log both
    // show 99, the seed really used.
    EXPECT_EQ(Random::InitForRun(1234), 99);
    EXPECT_EQ(Random::GetSeed(), 99);
    EXPECT_EQ(LogLines("seed.log"),
              (std::vector<std::string>{"[Random]:Init 1234", "[Random]:Init 99"}));

    struct sText {
        const char *text;
        bool accepted;
        int seed;
    };
    // The whole text must be a decimal number that fits in 32 bits, with an optional sign.
    // 2147483647 is the last value accepted. A leading blank, trailing letters or a sign alone are
    // refused.
    const sText texts[] = {
        {"-7", true, -7}, {"+12", true, 12},        {"2147483647", true, INT32_MAX},
        {"", false, 0},   {"-", false, 0},          {"12x", false, 0},
        {" 5", false, 0}, {"2147483648", false, 0}, {"99999999999999999999", false, 0}};
    for (const sText &t : texts) {
        // A refused text must leave the seed set before it in force, so InitForRun has to return
        // 555 for those rows.
        Random::SetFixedSeed(555);
        EXPECT_EQ(Random::SetFixedSeedFromText(t.text), t.accepted) << t.text;
        EXPECT_EQ(Random::InitForRun(1), t.accepted ? t.seed : 555) << t.text;
    }
    Random::ClearFixedSeed();
    EXPECT_FALSE(Random::HasFixedSeed());
    EXPECT_EQ(Random::InitForRun(31), 31);
}

TEST_F(RandomStreams, ShuffleDrawsOncePerEntryOverTheWholeList) {
    // Seed 1, n = 3: j = 0, 1, 0 (r = 41, 18467, 6334), so only entries 2 and 0 swap.
    Random::Init(1);
    char items[] = {'a', 'b', 'c'};
    // Each j is r x 3 / 32768: 0.004, 1.69 and 0.58, cut to 0, 1 and 0. Entries 0 and 1 swap with
    // themselves, then entry 2 swaps with entry 0, giving "cba". The partner comes from the whole
    // list, not just from the rest of it.
    Random::Shuffle(items, 3, 0);
    EXPECT_EQ(std::string(items, 3), "cba");
    // Three draws were used, so the fourth value of the sequence comes next.
    EXPECT_EQ(Random::get(32768), 26500);

    // One entry still draws once.
    Random::Init(1);
    void *one[] = {items};
    Random::ShufflePtrs(one, 1, 1);
    EXPECT_EQ(one[0], items);
    EXPECT_EQ(Random::get(32768, 1), 18467);
    // The shuffle above ran on the visual stream, so the logic stream has not moved.
    EXPECT_EQ(Random::get(32768, 0), 41);
}

TEST_F(RandomStreams, AuxiliaryGeneratorKeepsItsOwnStateFromOne) {
    // Nothing else in this program draws from it: it starts at state 1 and
    // neither Init nor the other streams touch it.
    EXPECT_EQ(Random::NextAuxiliary(), 41);
    Random::Init(1);
    Random::get(5);
    Random::get(5, 1);
    EXPECT_EQ(Random::NextAuxiliary(), 18467);
    // Each stream was seeded with 1 and drawn from once, so their states match. The draw from the
    // auxiliary generator moved neither.
    EXPECT_EQ(Random::GetState(0), Random::GetState(1));
}

} // namespace
