/*
 * Maps resource kinds between index and name, moves amounts to and from binary streams and ini
 * sections, compares costs with what is available, and changes the store. Binary records hold kind
 * numbers while ini records hold names, so both depend on the one name table. Changes to the
 * store's counts made here go through SpendResource or AddResource, which update the count first
 * and then post events, so a listener finds the new value.
 */
#include "game/level/resources.h"

#include <climits>

#include "engine/data/ini_file.h"
#include "game/core/event_hub.h"
#include "game/core/text_helpers.h"
#include "game/level/record_io.h"

namespace {

// The position is the kind number that binary records store, so reordering changes what existing
// records mean. Renaming an entry changes the ini keys and caption keys built from it.
const char *const kKindNames[kResourceKinds] = {
    "Worker",      "Water",         "Wood",       "Stone", "Grain",   "Cotton",  "CowMilk",
    "Honey",       "MagicCrystals", "Clothes",    "Fur",   "Fish",    "Diamond", "Seed",
    "Meat",        "Bondages",      "Apples",     "Ore",   "Weapons", "Scrolls", "Key",
    "WhitePowder", "RedPowder",     "GreyPowder", "Sword"};

// Gives out-of-range kinds something to refer to, so the accessors can return a reference without
// touching memory outside their arrays.
int32_t g_scratch = 0;

// Slot 25 counts as in range: "none" has a real array element and a table entry.
bool KindInRange(int kind) {
    return kind >= 0 && kind < kResourceSlots;
}

// Binary kinds are raw: anything outside 0..25 is "none".
int32_t CleanKind(int32_t kind) {
    return KindInRange(kind) ? kind : kResourceNone;
}

void PostChanged() {
    PostEvent(sEventData(108));
}

} // namespace

int32_t &sResourceAmounts::operator[](int kind) {
    // The scratch is zeroed on each such access, so a value written through one bad kind isn't
    // read back through the next.
    return KindInRange(kind) ? amounts[kind] : (g_scratch = 0);
}

int32_t sResourceAmounts::operator[](int kind) const {
    return KindInRange(kind) ? amounts[kind] : 0;
}

sResourceStore::sResourceStore() {
    InitResourceStore(*this);
}

int32_t &sResourceStore::Count(int kind) {
    return KindInRange(kind) ? counts[kind] : g_scratch;
}

int32_t &sResourceStore::Enabled(int kind) {
    return KindInRange(kind) ? enabled[kind] : g_scratch;
}

void BuildResourceKinds(sResourceKinds &table) {
    // Clearing covers all 26 entries while the fill stops at 24, which keeps the "none" name empty
    // even if the table was used before.
    for (auto &name : table.names) {
        name.Clear();
    }
    for (int i = 0; i < kResourceKinds; ++i) {
        table.names[i].FromText(kKindNames[i]);
    }
}

const sResourceKinds &GetResourceKinds() {
    static const sResourceKinds table = [] {
        sResourceKinds t;
        BuildResourceKinds(t);
        return t;
    }();
    return table;
}

int FindResourceKind(const sResourceKinds *table, const char *name) {
    if (table == nullptr || name == nullptr || name[0] == 0) {
        return kResourceNone;
    }
    // The search stops before entry 25 and ignores case: "wood" gives 2, and an unknown name gives
    // 25.
    for (int i = 0; i < kResourceKinds; ++i) {
        if (strCmpNoCase(table->names[i].c_str(), name) == 0) {
            return i;
        }
    }
    return kResourceNone;
}

const char *GetResourceKindName(int kind, const sResourceKinds *table) {
    if (table == nullptr || !KindInRange(kind)) {
        return "";
    }
    return table->names[kind].c_str();
}

const char16_t *GetResourceCaption(int kind, const sResourceKinds *table, bool caseForm) {
    gFixedStr<96> key;
    // Kind 2 gives "#BONUS_NAME_Wood"; "none" or a kind out of range leaves the bare prefix.
    key.Format("#BONUS_NAME_%s", GetResourceKindName(kind, table));
    if (caseForm) {
        return TranslateCase(key.c_str());
    }
    return iniTranslate(INI_TRANSLATION_FILE, key.c_str());
}

// The results equal the worker action numbers in person.h (1 stay, 2 move, 3 with water, 4 with
// bag), so the two sets must change together. Wood (2) falls to the default and gets the bag,
// while 25 and numbers out of range get the plain move.
int GetCollectKind(int kind) {
    switch (kind) {
    case 0:
        return kCarryStay;
    case 1:
        return kCarryWater;
    case 9:
    case 19:
    case 20:
        return kCarryMove;
    default:
        return (kind >= 2 && kind < kResourceKinds) ? kCarryBag : kCarryMove;
    }
}

// ---------------------------------------------------------------------------
// Readers and writers
// ---------------------------------------------------------------------------

void ReadResourceAmountBin(sResourceAmount &out, cBinaryStream &stream) {
    // Kind comes before amount, as the writer puts them. A stored kind of 40 becomes 25, but its
    // amount is still read, which keeps the stream in step.
    out.kind = CleanKind(stream.ReadInt());
    out.amount = stream.ReadInt();
}

void WriteResourceAmountBin(const sResourceAmount &value, cBinaryStream &stream) {
    stream.WriteInt(value.kind);
    stream.WriteInt(value.amount);
}

void ReadResourceAmountIni(sResourceAmount &out, sFilePath ini, const char *section) {
    const char *name = iniGetString(ini, section, "resource", "");
    // Without a name the whole value is reset and "resourceValue" is ignored. A name that isn't in
    // the table gives kind 25 but keeps its amount.
    if (name == nullptr || name[0] == 0) {
        out = sResourceAmount();
        return;
    }
    out.kind = FindResourceKind(&GetResourceKinds(), name);
    out.amount = iniGetInt(ini, section, "resourceValue", 0);
}

void WriteResourceAmountIni(const sResourceAmount &value, sFilePath ini, const char *section) {
    const Map::IniWriter w{ini, section};
    w.Text("resource", GetResourceKindName(value.kind, &GetResourceKinds()));
    w.Int("resourceValue", value.amount);
}

void ReadResourceArrayBin(sResourceAmounts &out, cBinaryStream &stream) {
    for (int i = 0; i < kResourceKinds; ++i) {
        out.amounts[i] = stream.ReadInt();
    }
    // The stream holds only kinds 0..24, so the last slot is set here rather than left with an old
    // value.
    out.amounts[kResourceNone] = 0;
}

void WriteResourceArrayBin(const sResourceAmounts &value, cBinaryStream &stream) {
    for (int i = 0; i < kResourceKinds; ++i) {
        stream.WriteInt(value.amounts[i]);
    }
}

void ReadResourceArrayIni(sResourceAmounts &out, sFilePath ini, const char *section,
                          const char *prefix) {
    const sResourceKinds &kinds = GetResourceKinds();
    gFixedStr<128> key;
    for (int i = 0; i < kResourceKinds; ++i) {
        // The prefix lets several arrays share a section: prefix "cost" reads Wood from
        // "costWood", and a null prefix reads "Wood".
        key.Format("%s%s", prefix != nullptr ? prefix : "", kinds.names[i].c_str());
        out.amounts[i] = iniGetInt(ini, section, key.c_str(), 0);
    }
    out.amounts[kResourceNone] = 0;
}

void WriteResourceArrayIni(const sResourceAmounts &value, sFilePath ini, const char *section,
                           const char *prefix) {
    const sResourceKinds &kinds = GetResourceKinds();
    const Map::IniWriter w{ini, section};
    gFixedStr<128> key;
    for (int i = 0; i < kResourceKinds; ++i) {
        // Zeros can be left out because the reader takes a missing key as 0; negative amounts are
        // written.
        if (value.amounts[i] != 0) {
            key.Format("%s%s", prefix != nullptr ? prefix : "", kinds.names[i].c_str());
            w.Int(key.c_str(), value.amounts[i]);
        }
    }
}

void ReadLevelAmountsBin(sLevelAmounts &out, cBinaryStream &stream) {
    for (int32_t &amount : out.amounts) {
        amount = stream.ReadInt();
    }
}

void WriteLevelAmountsBin(const sLevelAmounts &value, cBinaryStream &stream) {
    for (int32_t amount : value.amounts) {
        stream.WriteInt(amount);
    }
}

namespace {
// The first level has no number in its key, so "resourceValue1" is the second level here but the
// first entry in the numbered lists below.
const char *const kLevelKeys[4] = {"resourceValue", "resourceValue1", "resourceValue2",
                                   "resourceValue3"};
}

void ReadLevelAmountsIni(sLevelAmounts &out, sFilePath ini, const char *section) {
    for (int i = 0; i < 4; ++i) {
        out.amounts[i] = iniGetInt(ini, section, kLevelKeys[i], 0);
    }
}

void WriteLevelAmountsIni(const sLevelAmounts &value, sFilePath ini, const char *section) {
    const Map::IniWriter w{ini, section};
    for (int i = 0; i < 4; ++i) {
        w.Int(kLevelKeys[i], value.amounts[i]);
    }
}

void ReadResourceAmountListIni(sResourceAmount *out, int n, sFilePath ini, const char *section) {
    gFixedStr<32> key;
    for (int i = 0; i < n; ++i) {
        // Keys count from 1, so out[0] comes from "resourceType1" and "resourceValue1". The caller
        // provides room for n entries.
        key.Format("resourceType%d", i + 1);
        out[i].kind =
            FindResourceKind(&GetResourceKinds(), iniGetString(ini, section, key.c_str(), ""));
        key.Format("resourceValue%d", i + 1);
        out[i].amount = iniGetInt(ini, section, key.c_str(), 0);
    }
}

void WriteResourceAmountListIni(const sResourceAmount *list, int n, sFilePath ini,
                                const char *section) {
    const Map::IniWriter w{ini, section};
    gFixedStr<32> key;
    for (int i = 0; i < n; ++i) {
        key.Format("resourceType%d", i + 1);
        w.Text(key.c_str(), GetResourceKindName(list[i].kind, &GetResourceKinds()));
        key.Format("resourceValue%d", i + 1);
        w.Int(key.c_str(), list[i].amount);
    }
}

// The array reference makes the compiler reject any array that doesn't have exactly four entries.
void ReadResourceAmountList4Ini(sResourceAmount (&out)[4], sFilePath ini, const char *section) {
    ReadResourceAmountListIni(out, 4, ini, section);
}

int ReadResourceKindIni(sFilePath ini, const char *section, const char *key) {
    return FindResourceKind(&GetResourceKinds(), iniGetString(ini, section, key, ""));
}

// ---------------------------------------------------------------------------
// Cost arithmetic
// ---------------------------------------------------------------------------

int CountCostKinds(const sResourceAmounts &costs) {
    int n = 0;
    for (int i = 0; i < kResourceKinds; ++i) {
        // Negative amounts count as no cost, just like zeros.
        if (costs.amounts[i] > 0) {
            ++n;
        }
    }
    return n;
}

bool IsCostEmpty(const sResourceAmounts &costs) {
    return CountCostKinds(costs) == 0;
}

bool IsCostCovered(const sResourceAmounts &costs, const int32_t *available) {
    for (int i = 0; i < kResourceKinds; ++i) {
        // Kinds with no cost are compared too, so an available count of -1 fails against a cost of
        // 0. The available array needs at least 25 entries.
        if (available[i] < costs.amounts[i]) {
            return false;
        }
    }
    return true;
}

sResourceAmounts &GetMissingResources(sResourceAmounts &out, const int32_t *available,
                                      const sResourceAmounts &needed) {
    // The result is cleared before the inputs are read, so neither input may share memory with it.
    out = sResourceAmounts();
    for (int i = 0; i < kResourceKinds; ++i) {
        // The 64-bit difference can't overflow: needed 5 with 3 available gives 2, a surplus gives
        // 0, and anything above INT_MAX is capped.
        const int64_t missing = int64_t(needed.amounts[i]) - int64_t(available[i]);
        out.amounts[i] = missing > 0 ? int32_t(missing > INT_MAX ? INT_MAX : missing) : 0;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The store
// ---------------------------------------------------------------------------

void InitResourceStore(sResourceStore &store) {
    // Also the body of the constructor, so calling it again returns a used store to its starting
    // state, without posting events.
    for (int i = 0; i < kResourceSlots; ++i) {
        store.counts[i] = 0;
        store.enabled[i] = 1;
    }
}

void SpendResource(sResourceStore &store, int kind, int amount) {
    int32_t &count = store.Count(kind);
    // Spending stops at zero: 3 minus 5 leaves 0, yet event 110 still carries the requested 5, not
    // the 3 taken.
    const int64_t left = int64_t(count) - int64_t(amount);
    count = left > 0 ? int32_t(left > INT_MAX ? INT_MAX : left) : 0;
    PostChanged();
    sEventData e(110);
    e.resourceKind = kind;
    e.amount = amount;
    e.value0 = 1;
    PostEvent(e);
}

void AddResource(sResourceStore &store, int kind, int amount, int flag, sPoint point) {
    int32_t &count = store.Count(kind);
    const int64_t sum = int64_t(count) + int64_t(amount);
    // The sum is held within the int range but not at zero, unlike spending: 2 plus -5 gives -3.
    count = sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : int32_t(sum));
    PostChanged();
    sEventData e(109);
    e.x = point.x;
    e.y = point.y;
    e.resourceKind = kind;
    e.amount = amount;
    // The flag and the point only travel with event 109; neither affects the count.
    e.value0 = flag;
    PostEvent(e);
}

void AddResources(const sResourceAmounts &amounts, sPoint point, sResourceStore &store) {
    for (int i = 0; i < kResourceKinds; ++i) {
        // Each positive kind posts its own pair of events, so three kinds send 108 and 109 three
        // times; zero and negative amounts are skipped.
        if (amounts.amounts[i] > 0) {
            AddResource(store, i, amounts.amounts[i], 0, point);
        }
    }
}

// Doesn't check that the store can pay; a caller that must not underpay tests IsCostCovered first,
// since a shortfall just ends at zero.
void SpendResources(const sResourceAmounts &amounts, sResourceStore &store) {
    for (int i = 0; i < kResourceKinds; ++i) {
        if (amounts.amounts[i] > 0) {
            SpendResource(store, i, amounts.amounts[i]);
        }
    }
}
