// The counts and sizes of a built game folder against the bounds its readers
// hold them to (engine/data/data_limits.h): a value outside is clamped or
// refused by the game with a line in its error log, so the content linter
// reports it here first.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data/bounded_ini.h"
#include "engine/data/data_limits.h"
#include "engine/data/ini_file.h"
#include "engine/util/strings.h"
#include "tools/datalint/bounds_checks.h"

namespace {

// One rule of a table: both ends are allowed values, and section and key compare without regard to
// case. CheckEntry walks a table from the top and stops at the first rule that fits, so the order
// of rows is part of the meaning.
struct sBound {
    const char *section; // null: any section
    const char *key;     // a trailing '*' matches any rest
    int lo, hi;
};

const sBound kGameIni[] = {
    {"main", "xs", 0, kWindowSizeMax},
    {"main", "ys", 0, kWindowSizeMax},
    {"main", "x", -kWindowPositionMax, kWindowPositionMax},
    {"main", "y", -kWindowPositionMax, kWindowPositionMax},
};

// Narrow rules must stay above the wildcards that also cover them. "iBuildingBrokenOnThunderMax"
// fits "iBuildingBrokenOnThunder*" too, and "Worker" fits the "*" of Resources; moved below, each
// would be held to the wrong limit. "t*" takes every key of Main that starts with t or T.
const sBound kBalance[] = {
    {"Main", "iBuildingBrokenOnThunderMax", 0, kBalanceEventsMax},
    {"Main", "iBuildingBrokenOnThunder*", 0, kBalanceWeightMax},
    {"Main", "iSnowDriftsMax", 0, kBalanceEventsMax},
    {"Main", "iRogueCost", 0, kBalanceAmountMax},
    {"Main", "iWorkersSkin", 0, kBalanceSkinMax},
    {"Main", "iEpisode", 0, kBalanceEpisodeMax},
    {"Main", "t*", 0, kBalanceTimeMax},
    {"Resources", "Worker", 0, kBalanceWorkersMax},
    {"Resources", "*", 0, kBalanceAmountMax},
    {"Buildings", "*", 0, kBalanceBuildingsMax},
};

const sBound kScores[] = {
    {"Main", "*", 0, kScorePointMax},
};

const sBound kEffects[] = {
    {nullptr, "fxCount", 0, kEffectPartsMax},
    {nullptr, "effectsCount", 0, kEffectPartsMax},
    {nullptr, "rocketsCount", 0, kEffectPartsMax},
    {nullptr, "multiplier", 0, kEffectMultiplierMax},
    {nullptr, "iterationsCount", 0, kEffectIterationsMax},
    {nullptr, "pointsCount", 0, kEffectPointsMax},
};

const sBound kMedalPads[] = {
    {nullptr, "padsCount", 0, kMedalPadsMax},
};

const sBound kMapSource[] = {
    {nullptr, "obstacleX", -kObstacleExtentMax, kObstacleExtentMax},
    {nullptr, "obstacleY", -kObstacleExtentMax, kObstacleExtentMax},
    {nullptr, "obstacleXS", 0, kObstacleExtentMax},
    {nullptr, "obstacleYS", 0, kObstacleExtentMax},
    {nullptr, "supportsAmount", INT8_MIN, INT8_MAX},
};

// A pattern of just "*" leaves an empty prefix and so fits every name. Without a star the whole
// name has to be equal.
bool NameMatches(const char *pattern, const std::string &name) {
    std::string p = pattern;
    if (!p.empty() && p.back() == '*') {
        p.pop_back();
        return name.size() >= p.size() &&
               strCmpNoCase(name.substr(0, p.size()).c_str(), p.c_str()) == 0;
    }
    return strCmpNoCase(name.c_str(), p.c_str()) == 0;
}

// The state carried through iniVisit from one callback to the next. The section has to be
// remembered here because CheckEntry gets a key without its section.
struct sScan {
    std::string rel;
    const sBound *bounds;
    int count;
    std::string section;
    int faults = 0;
};

void Fault(sScan &scan, const std::string &key, const std::string &reason) {
    std::printf("%s: [%s] %s: %s\n", scan.rel.c_str(), scan.section.c_str(), key.c_str(),
                reason.c_str());
    ++scan.faults;
}

// Called by iniVisit for each section and key. A null value marks the start of a section, and the
// keys that follow are judged under that name. A key that fits no rule passes silently.
void CheckEntry(void *context, const char *name, const char *value) {
    auto &scan = *static_cast<sScan *>(context);
    if (value == nullptr) {
        scan.section = name;
        return;
    }
    for (int i = 0; i < scan.count; ++i) {
        const sBound &b = scan.bounds[i];
        if ((b.section != nullptr && strCmpNoCase(b.section, scan.section.c_str()) != 0) ||
            !NameMatches(b.key, name)) {
            continue;
        }
        // An opening quote is stepped over before parsing, while the fault line prints the value
        // as written. The number is 64 bits wide or more, so a value too large for int can still
        // be compared with the int bounds.
        const long long n = iniParseLongInt(value[0] == '"' ? value + 1 : value);
        if (n < b.lo || n > b.hi) {
            Fault(scan, name,
                  "\"" + std::string(value) + "\" is outside " + std::to_string(b.lo) + ".." +
                      std::to_string(b.hi) + " (data_limits.h)");
        }
        return; // the first rule that matches decides
    }
}

// N comes from the array itself, so the row count cannot drift from the table. An absent file has
// no faults here.
template <int N>
int CheckFile(const std::string &dir, const std::string &rel, const sBound (&bounds)[N]) {
    const std::string path = dir + "/" + rel;
    if (!std::filesystem::is_regular_file(path)) {
        return 0;
    }
    sScan scan{rel, bounds, N, "", 0};
    iniVisit(path.c_str(), CheckEntry, &scan);
    return scan.faults;
}

// An absent file, an absent key, an empty value and 0 are all accepted. Other text must parse as a
// whole number that IsPlayableLevelNumber accepts, and n is looked at only when the parse
// succeeded.
int CheckTestLevel(const std::string &dir, const std::string &rel) {
    const std::string path = dir + "/" + rel;
    if (!std::filesystem::is_regular_file(path)) {
        return 0;
    }
    const char *text = iniGetString(path.c_str(), "main", "Game_Test_Level", nullptr);
    if (text == nullptr || text[0] == 0) {
        return 0;
    }
    long long n = 0;
    const bool number = iniParseIntStrict(text, &n);
    const bool level = number && (n == 0 || IsPlayableLevelNumber(n));
    if (level) {
        return 0;
    }
    std::printf("%s: [main] Game_Test_Level: \"%s\" names no level (%d..%d or %d..%d)\n",
                rel.c_str(), text, kCampaignLevelFirst, kCampaignLevelLast, kTestLevelFirst,
                kTestLevelLast);
    return 1;
}

} // namespace

// Adds up the faults of the fixed files first, then of each level folder under both map roots.
// Reported paths are relative to gameDir.
int lintCheckBounds(const char *gameDir) {
    const std::string dir = gameDir;
    int faults = CheckFile(dir, "game.ini", kGameIni);
    faults += CheckFile(dir, "data/scores.ini", kScores);
    faults += CheckFile(dir, "data/fx/effects.ini", kEffects);
    faults += CheckFile(dir, "data/interface/achievementsInterface.ini", kMedalPads);
    faults += CheckTestLevel(dir, "data/test.ini");
    for (const char *root : {"data/maps", "dataTest/maps"}) {
        std::error_code ec;
        std::vector<std::string> levels;
        // With the error code passed in, a root that does not exist yields an empty range instead
        // of an exception, so a folder without "dataTest/maps" is fine.
        for (const auto &entry : std::filesystem::directory_iterator(dir + "/" + root, ec)) {
            if (entry.is_directory()) {
                levels.push_back(entry.path().filename().string());
            }
        }
        // Directory order is unspecified; sorting keeps the printed lines in the same order from
        // run to run.
        std::sort(levels.begin(), levels.end());
        for (const std::string &n : levels) {
            const std::string level = std::string(root) + "/" + n;
            faults += CheckFile(dir, level + "/balance.ini", kBalance);
            faults += CheckFile(dir, level + "/map.ini", kMapSource);
            faults += CheckTestLevel(dir, level + "/test.ini");
        }
    }
    // Must follow the last check, since CheckTestLevel reads and prints text it gets from the ini
    // module.
    iniUnloadAll();
    return faults;
}
