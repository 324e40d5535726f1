// Bounded integer reads: parsing without wrapping, strict parsing, and the
// logged clamp.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "engine/data/bounded_ini.h"
#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "tests/support/test_support.h"

namespace {

// Resetting before the read makes the next message begin a new log instead of continuing the file
// removed here. Because the file is deleted after reading, a call returns just what was logged
// since the previous one.
std::string TakeErrorLog() {
    errLogReset();
    std::string text;
    qvtest::ReadFile("gerr.log", &text);
    std::remove("gerr.log");
    return text;
}

TEST(BoundedIni, ParsesWithoutWrapping) {
    struct Case {
        const char *text;
        long long loose; // iniParseLongInt
        bool strict;     // iniParseIntStrict accepts it
    } cases[] = {
        {"42", 42, true},
        {" \t-7 ", -7, true},
        {"+5", 5, true},
        {"2abc", 2, false},
        {"abc", 0, false},
        {"", 0, false},
        {"-", 0, false},
        {"4294967297", 4294967297LL, true}, // iniParseInt would give 1
        {"-2147483648", -2147483648LL, true},
        {"99999999999999999999999", 1LL << 62, true}, // saturated
        {"1 2", 1, false},
    };
    // The value 4294967297 is 2^32 + 1, so a 32-bit parse would wrap it to 1, while the long long
    // result keeps it whole.
    for (const Case &c : cases) {
        EXPECT_EQ(iniParseLongInt(c.text), c.loose) << c.text;
        // No rejected text has a loose value of -1, so finding -1 afterwards proves that a refused
        // parse leaves the output alone.
        long long strict = -1;
        EXPECT_EQ(iniParseIntStrict(c.text, &strict), c.strict) << c.text;
        if (c.strict) {
            EXPECT_EQ(strict, c.loose) << c.text;
        } else {
            EXPECT_EQ(strict, -1) << c.text;
        }
    }
    EXPECT_EQ(iniParseLongInt(nullptr), 0);
    long long untouched = 3;
    EXPECT_FALSE(iniParseIntStrict(nullptr, &untouched));
    EXPECT_EQ(untouched, 3);
}

TEST(BoundedIni, ReadsClampAndLogOutsideTheRange) {
    // Drops messages left by earlier tests, which would otherwise show up in the first case.
    TakeErrorLog();
    ASSERT_TRUE(qvtest::WriteFile("bounded.ini", "[s]\nin=7\nlow=-2147483648\nhigh=2000000000\n"
                                                 "wide=4294967297\nempty=\n"));
    // Forgets ini files loaded earlier, so the reads below see the file just written.
    iniUnloadAll();
    struct Case {
        const char *key;
        int value;
        const char *logged; // "" for no line
    } cases[] = {
        {"in", 7, ""},
        {"missing", 9, ""}, // the default, as given
        {"empty", 0, ""},
        {"low", 0, "\"bounded.ini\" [s] \"low\" = -2147483648 is outside 0..50; 0 is used"},
        {"high", 50, "\"bounded.ini\" [s] \"high\" = 2000000000 is outside 0..50; 50 is used"},
        {"wide", 50, "\"wide\" = 4294967297 is outside 0..50"},
    };
    for (const Case &c : cases) {
        // The default is 9 and the range 0..50. For "wide", wrapping to 32 bits would give 1,
        // which is in range and would pass unlogged; clamping the full value gives 50 and a line.
        EXPECT_EQ(iniGetIntInRange("bounded.ini", "s", c.key, 9, 0, 50), c.value) << c.key;
        const std::string log = TakeErrorLog();
        // Looks for the clamp wording rather than an empty log, since loading an ini file without
        // a signature can log a warning of its own.
        if (c.logged[0] == 0) {
            EXPECT_EQ(log.find("is outside"), std::string::npos) << c.key << log;
        } else {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.key << log;
        }
    }
    // The low 32 bits of LLONG_MIN are all zero, so narrowing before the comparison would give 0
    // and log nothing.
    EXPECT_EQ(dataClampInt(LLONG_MIN, INT_MIN, INT_MAX, "f", "s", "k"), INT_MIN);
    EXPECT_NE(TakeErrorLog().find("\"f\" [s] \"k\""), std::string::npos);
    iniUnloadAll();
}

} // namespace
