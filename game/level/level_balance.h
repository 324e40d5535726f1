#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/level/resources.h"

// A level's tuning ("balance.ini") and the score points of "data/scores.ini".

// Where a name trie takes its nodes from; without one they come from the heap.
class cTrieNodeAllocator {
public:
    virtual void *Allocate(int bytes) = 0;
    virtual void Free(void *block) = 0;

protected:
    ~cTrieNodeAllocator() = default;
};

struct sNameTrieNode {
    int32_t value = 0;
    sNameTrieNode *next = nullptr;  // the next sibling
    sNameTrieNode *child = nullptr; // the first child
    uint8_t character = 0;
    uint8_t hasValue = 0;
};

// Names with an int each. The root is a node of character 0 heading the chain
// of first characters.
struct sNameTrie {
    sNameTrieNode *root = nullptr;
    cTrieNodeAllocator *allocator = nullptr;

    sNameTrie() = default;
    ~sNameTrie() { Clear(); }
    sNameTrie(const sNameTrie &) = delete;
    sNameTrie &operator=(const sNameTrie &) = delete;

    // An empty or null name is ignored; an existing name takes the new value.
    void Insert(const char *name, int value);
    // The node of the name's last character (with or without a value); null
    // when the name is empty or not in the trie.
    sNameTrieNode *Find(const char *name) const;
    // The name's value, 0 when it has none.
    int ValueOf(const char *name) const;
    void Clear();
    sNameTrieNode *NewNode(char character);
};

constexpr int kBalanceBuildingCount = 17;
// The [Buildings] names that a balance file is read for, in their order.
const char *GetBalanceBuildingName(int index);

struct sLevelBalance {
    int32_t breaksWeight4 = 0;
    int32_t breaksWeight5 = 0;
    int32_t breaksWeight2 = 20;
    int32_t breaksWeight3 = 0;
    int32_t artefactPeriod = 0;
    int32_t breaksWeight1 = 80;
    int32_t bonusTime1 = 1000;
    int32_t bonusTime2 = 1000;
    int32_t bonusTime3 = 1000;
    int32_t episode = 1;
    int32_t scoreBonusPeriodMax = 0;
    uint8_t isDark = 0;
    gFixedStr<100> artefact;
    uint8_t isFog = 0;
    int32_t roguePeriodMin = 0;
    int32_t darkTime = 1000;
    int32_t levelTime1 = 1000;
    int32_t levelTime2 = 1000;
    int32_t levelTime3 = 1000;
    int32_t rogueCost = 0;
    int32_t workersSkin = 0;
    int32_t artefactAppearPeriodMax = 0;
    int32_t scoreBonusPeriodMin = 0;
    int32_t roguePeriodMax = 0;
    int32_t artefactAppearPeriodMin = 0;
    int32_t breaksMax = 3;
    int32_t snowDriftsMax = 0;
    uint8_t rogueNotAskMoney = 0;
    int32_t resources[kResourceKinds] = {};
    int32_t harvest[kResourceKinds] = {};
    sNameTrie buildings;

    // How many of the building the building places may build.
    int GetBuildingLimit(const char *typeName) const { return buildings.ValueOf(typeName); }
};

// Reads a level's file into the record: every key with the default 0. A
// missing or empty file, or one without a positive "tBonusTime3", is reported
// in the error log as a content error; the level goes on with what was read.
void LoadBalance(sLevelBalance &balance, const char *path);

// The score points, indexed as the keys of [Main] of "data/scores.ini".
enum eScorePoint {
    kScoreForNormalTime = 0,
    kScoreBuildingUpgraded = 1,
    kScoreForBonusTime = 2,
    kScoreResourceHarvested = 3,
    kScoreBuildingWarmed = 4,
    kScoreBuildingBuilt = 5,
    kScoreForOneTask = 6,
    kScoreObjectRestored = 7,
    kScoreFireRemoved = 8,
    kScoreWorkerWarmed = 9,
    kScoreSimpleArtefactPicked = 10,
    kScoreBuildingFireRemoved = 11,
    kScoreCargoLoaded = 12,
    kScoreForOnePersonPixel = 13,
    kScoreResourceSpent = 14,
    kScoreForOneResource = 15,
    kScoreResourceBrought = 16,
    kScoreWorkerCured = 17,
    kScoreArtefactPicked = 18,
    kScoreObjectRepaired = 19,
    kScoreBuildingRepaired = 20,
    kScoreTaskCompleted = 21,
};
constexpr int kScorePointCount = 22;

struct sScorePoints {
    int32_t points[kScorePointCount] = {};
};

// The key of a score point; null outside 0..21.
const char *GetScorePointKey(int index);
// Reads [Main] of the file ("data/scores.ini" when null), default 0.
void LoadScorePoints(sScorePoints &points, const char *path = nullptr);
