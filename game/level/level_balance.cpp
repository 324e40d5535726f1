/*
 * Reads a level's tuning numbers and the score points from ini files into plain records, and holds
 * the name trie that keeps the building limits. LoadBalance stores a number for every key it asks
 * for, 0 where the file has none, then walks the file once more to report resource keys it could
 * never have asked for. The trie links first child and next sibling: Insert grows it through
 * NewNode, Find and ValueOf walk it, and Clear frees it. Nodes must go back where they came from,
 * so the trie's allocator has to stay the same while nodes exist.
 */
#include "game/level/level_balance.h"

#include <new>

#include "engine/data/bounded_ini.h"
#include "engine/data/data_limits.h"
#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/util/containers.h"

namespace {

// Each name is both a key of [Buildings] and the name its limit is stored under in the trie, whose
// look-up tells upper from lower case.
const char *const kBuildingNames[kBalanceBuildingCount] = {
    "sawMill",   "waterTower", "quarry",      "barn",        "beeGarden",   "cottonFarm",
    "grainFarm", "cowFarm",    "school",      "factory",     "weavery",     "goatFarm",
    "sheepFarm", "fisherman",  "boatStation", "railStation", "appleGarden",
};

// The order must follow eScorePoint, as entry i is read into points[i]: index 5 is
// kScoreBuildingBuilt. The strings are file keys, so changing one here without changing the data
// makes that score read as 0.
const char *const kScoreKeys[kScorePointCount] = {
    "Statistics_For_Normal_Time",
    "Building_Upgraded",
    "Statistics_For_Bonus_Time",
    "Resource_Harvested",
    "Building_Warmed",
    "Building_Buit",
    "Statistics_For_One_Task",
    "Object_Restorated",
    "Fire_Removed",
    "Worker_Warmed",
    "Simple_Artefact_Picked",
    "Building_Fire_Removed",
    "Cargo_Loaded",
    "Statistics_For_One_Person_Pixel",
    "Resource_Spent",
    "Statistics_For_One_Resource",
    "Resource_Brought_To_Building",
    "Worker_Cured",
    "Artefact_Picked",
    "Object_Repaired",
    "Building_Repaired",
    "Task_Completed",
};

// A child of the node for the character: appended at the end of the node's
// child chain when missing.
sNameTrieNode *ChildFor(sNameTrie &trie, sNameTrieNode *&first, char c) {
    // The address of the pointer that leads to the current node. With it, filling an empty chain
    // and appending after the last sibling are the same store.
    sNameTrieNode **link = &first;
    while (*link != nullptr) {
        if ((*link)->character == uint8_t(c)) {
            return *link;
        }
        link = &(*link)->next;
    }
    *link = trie.NewNode(c);
    // Null when NewNode failed; the chain then still ends in null and stays usable.
    return *link;
}

// Reports every key of [Resources] and [ResourceHarvest] that names no
// resource kind: its amount is never read.
struct sKindCheck {
    // Must stay the first member: LoadBalance initialises the record with the path alone.
    const char *path;
    bool inKinds = false;
    const char *section = nullptr;
};

// The visitor's callback: a null value announces a section, and the keys that follow belong to it
// until the next one. The state between calls lives in the sKindCheck behind the context pointer.
void CheckKindKey(void *context, const char *name, const char *value) {
    auto &check = *static_cast<sKindCheck *>(context);
    if (value == nullptr) {
        check.inKinds =
            strCmpNoCase(name, "Resources") == 0 || strCmpNoCase(name, "ResourceHarvest") == 0;
        check.section = name;
        return;
    }
    // A kind past kResourceKinds counts as unknown too, since the loop in LoadBalance stops there.
    const int kind = FindResourceKind(&GetResourceKinds(), name);
    if (check.inKinds && (kind < 0 || kind >= kResourceKinds)) {
        errLog("Content: \"%s\" [%s] names no resource kind: \"%s\"; it is ignored\n", check.path,
               check.section, name);
    }
}

} // namespace

const char *GetBalanceBuildingName(int index) {
    return index >= 0 && index < kBalanceBuildingCount ? kBuildingNames[index] : nullptr;
}

const char *GetScorePointKey(int index) {
    return index >= 0 && index < kScorePointCount ? kScoreKeys[index] : nullptr;
}

sNameTrieNode *sNameTrie::NewNode(char character) {
    // The non-throwing new makes a failed heap allocation return null, as NewNode's callers
    // expect.
    void *block = allocator != nullptr ? allocator->Allocate(int(sizeof(sNameTrieNode)))
                                       : ::operator new(sizeof(sNameTrieNode), std::nothrow);
    if (block == nullptr) {
        return nullptr;
    }
    // The block is raw memory; constructing the node in it sets both links to null, which ends the
    // chains.
    sNameTrieNode *node = new (block) sNameTrieNode();
    node->character = uint8_t(character);
    return node;
}

// Names share the nodes of their common beginning. With "cottonFarm" present, "cowFarm" reuses the
// nodes of c and o and appends w as the next sibling of t.
void sNameTrie::Insert(const char *name, int value) {
    if (name == nullptr || name[0] == 0) {
        return;
    }
    if (root == nullptr) {
        root = NewNode(0);
        if (root == nullptr) {
            return;
        }
    }
    // The root heads the chain of first characters: the root itself stands in
    // the chain with character 0, which no name character matches.
    sNameTrieNode *node = ChildFor(*this, root, name[0]);
    // A failed allocation ends the walk with a null node: the nodes made so far remain, but none
    // is given the value.
    for (int i = 1; node != nullptr && name[i] != 0; ++i) {
        node = ChildFor(*this, node->child, name[i]);
    }
    if (node != nullptr) {
        node->value = value;
        // Tells a stored 0 from a node that is merely part of a longer name.
        node->hasValue = 1;
    }
}

sNameTrieNode *sNameTrie::Find(const char *name) const {
    if (name == nullptr || name[0] == 0) {
        return nullptr;
    }
    sNameTrieNode *node = root;
    int i = 0;
    while (node != nullptr) {
        // A match goes down to the children with the next character, a mismatch goes on to the
        // sibling. The end of the name is tested before going down, so the terminator is never
        // compared and the root's character 0 cannot match.
        if (node->character == uint8_t(name[i])) {
            if (name[i + 1] == 0) {
                return node;
            }
            node = node->child;
            ++i;
        } else {
            node = node->next;
        }
    }
    return nullptr;
}

// A mere prefix such as "cow" does have a node, but one without a value, and gives 0 like an
// unknown name.
int sNameTrie::ValueOf(const char *name) const {
    const sNameTrieNode *node = Find(name);
    return node != nullptr && node->hasValue != 0 ? node->value : 0;
}

void sNameTrie::Clear() {
    if (root == nullptr) {
        return;
    }
    // An explicit stack: a long name would nest deeply.
    gArray<sNameTrieNode *> stack;
    stack.Reserve(10);
    stack.PushBack(root);
    while (stack.Count() > 0) {
        sNameTrieNode *node = stack[stack.Count() - 1];
        stack.RemoveAt(stack.Count() - 1);
        // Both links are saved on the stack before the node that holds them is destroyed.
        if (node->next != nullptr) {
            stack.PushBack(node->next);
        }
        if (node->child != nullptr) {
            stack.PushBack(node->child);
        }
        node->~sNameTrieNode();
        if (allocator != nullptr) {
            allocator->Free(node);
        } else {
            ::operator delete(node);
        }
    }
    // Lets the trie be filled again and makes a further Clear, such as the destructor's, do
    // nothing.
    root = nullptr;
}

void LoadBalance(sLevelBalance &b, const char *path) {
    const sFilePath file(path);
    // Neither report ends the load: the reads below still run and replace the record's initial
    // values, such as 1000 for levelTime1, with 0.
    if (fileExists(file) == 0) {
        errLog("Content: the level balance \"%s\" is missing; every balance value is 0\n", path);
    } else if (iniGetSectionNames(file, nullptr, 0) <= 1) {
        errLog("Content: the level balance \"%s\" is empty; every balance value is 0\n", path);
    }
    // Every number is bounded by what the level can hold (data_limits.h); a
    // value outside is logged with the file and key and clamped.
    auto main = [&](const char *key, int hi) {
        return iniGetIntInRange(file, "Main", key, 0, 0, hi);
    };
    auto time = [&](const char *key) { return main(key, kBalanceTimeMax); };
    auto flag = [&](const char *key) { return uint8_t(iniGetInt(file, "Main", key, 0)); };
    b.breaksWeight4 = main("iBuildingBrokenOnThunder4", kBalanceWeightMax);
    b.breaksWeight5 = main("iBuildingBrokenOnThunder5", kBalanceWeightMax);
    b.breaksWeight2 = main("iBuildingBrokenOnThunder2", kBalanceWeightMax);
    b.breaksWeight3 = main("iBuildingBrokenOnThunder3", kBalanceWeightMax);
    b.artefactPeriod = time("tArtefactPeriod");
    b.breaksWeight1 = main("iBuildingBrokenOnThunder1", kBalanceWeightMax);
    b.bonusTime1 = time("tBonusTime1");
    b.bonusTime2 = time("tBonusTime2");
    b.bonusTime3 = time("tBonusTime3");
    b.episode = main("iEpisode", kBalanceEpisodeMax);
    b.scoreBonusPeriodMax = time("tScoreBonusPeriodMax");
    b.isDark = flag("bIsDark");
    b.artefact.Clear();
    b.artefact.FromText(iniGetString(file, "Main", "sArtefact", ""));
    b.isFog = flag("bIsFog");
    b.roguePeriodMin = time("tRoguePeriodMin");
    b.darkTime = time("tDarkTime");
    b.levelTime1 = time("tLevelTime1");
    b.levelTime2 = time("tLevelTime2");
    b.levelTime3 = time("tLevelTime3");
    b.rogueCost = main("iRogueCost", kBalanceAmountMax);
    b.workersSkin = main("iWorkersSkin", kBalanceSkinMax);
    b.artefactAppearPeriodMax = time("tArtefactAppearPeriodMax");
    b.scoreBonusPeriodMin = time("tScoreBonusPeriodMin");
    b.roguePeriodMax = time("tRoguePeriodMax");
    b.artefactAppearPeriodMin = time("tArtefactAppearPeriodMin");
    b.breaksMax = main("iBuildingBrokenOnThunderMax", kBalanceEventsMax);
    b.snowDriftsMax = main("iSnowDriftsMax", kBalanceEventsMax);
    b.rogueNotAskMoney = flag("bIsRogueNotAskMoney");
    const sResourceKinds &kinds = GetResourceKinds();
    for (int k = 0; k < kResourceKinds; ++k) {
        const char *name = GetResourceKindName(k, &kinds);
        // Kind 0 is the number of workers made in the barn at the start.
        const int most = k == 0 ? kBalanceWorkersMax : kBalanceAmountMax;
        b.resources[k] = iniGetIntInRange(file, "Resources", name, 0, 0, most);
        b.harvest[k] = iniGetInt(file, "ResourceHarvest", name, 0);
    }
    for (const char *name : kBuildingNames) {
        // Every name is inserted, with 0 when the file lacks it, so loading into a used record
        // leaves no old limit behind.
        b.buildings.Insert(name,
                           iniGetIntInRange(file, "Buildings", name, 0, 0, kBalanceBuildingsMax));
    }
    sKindCheck check{path};
    // The reads above ask for known names and so never notice a misspelt key; this pass over the
    // whole file does.
    iniVisit(file, CheckKindKey, &check);
    // Tested after the clamp, so a negative time, already raised to 0, is reported as well.
    if (b.bonusTime3 <= 0) {
        errLog("Content: \"%s\" has no positive \"tBonusTime3\"; the level's time runs out at "
               "once\n",
               path);
    }
}

void LoadScorePoints(sScorePoints &points, const char *path) {
    const sFilePath file(path != nullptr ? path : "data/scores.ini");
    for (int i = 0; i < kScorePointCount; ++i) {
        // The position in the key table is the index that the score point constants use.
        points.points[i] = iniGetIntInRange(file, "Main", kScoreKeys[i], 0, 0, kScorePointMax);
    }
}
