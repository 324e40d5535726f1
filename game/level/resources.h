#pragma once

#include <cstdint>

#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/binary_stream.h"

// Resource kinds, amounts, costs and the player's store of a running level.

constexpr int kResourceKinds = 25; // kinds 0..24
constexpr int kResourceSlots = 26; // with the slot 25 "none"
constexpr int kResourceNone = 25;

// The kind names, index = kind; entry 25 stays empty.
struct sResourceKinds {
    gFixedStr<52> names[kResourceSlots];
};

struct sResourceAmount {
    int32_t kind = kResourceNone;
    int32_t amount = 0;
};

// One amount per kind (slot 25 unused, kept 0); costs, rewards, missing
// amounts. Kinds outside 0..25 reach a shared scratch value.
struct sResourceAmounts {
    int32_t amounts[kResourceSlots] = {};

    int32_t &operator[](int kind);
    int32_t operator[](int kind) const;
};

// One amount for each of four upgrade levels.
struct sLevelAmounts {
    int32_t amounts[4] = {};
};

// The player's store: counts (0 at start) and enabled flags (1 at start).
struct sResourceStore {
    int32_t counts[kResourceSlots] = {};
    int32_t enabled[kResourceSlots] = {};

    sResourceStore();
    int32_t &Count(int kind);
    int32_t &Enabled(int kind);
};

// The worker actions that carry a kind.
constexpr int kCarryStay = 1;
constexpr int kCarryMove = 2;
constexpr int kCarryWater = 3;
constexpr int kCarryBag = 4;

// --- kinds ---
void BuildResourceKinds(sResourceKinds &table);
// The application's table (built on first use).
const sResourceKinds &GetResourceKinds();
int FindResourceKind(const sResourceKinds *table, const char *name);
const char *GetResourceKindName(int kind, const sResourceKinds *table);
const char16_t *GetResourceCaption(int kind, const sResourceKinds *table, bool caseForm);
int GetCollectKind(int kind);

// --- readers and their mirrors ---
void ReadResourceAmountBin(sResourceAmount &out, cBinaryStream &stream);
void WriteResourceAmountBin(const sResourceAmount &value, cBinaryStream &stream);
void ReadResourceAmountIni(sResourceAmount &out, sFilePath ini, const char *section);
void WriteResourceAmountIni(const sResourceAmount &value, sFilePath ini, const char *section);
void ReadResourceArrayBin(sResourceAmounts &out, cBinaryStream &stream);
void WriteResourceArrayBin(const sResourceAmounts &value, cBinaryStream &stream);
void ReadResourceArrayIni(sResourceAmounts &out, sFilePath ini, const char *section,
                          const char *prefix);
void WriteResourceArrayIni(const sResourceAmounts &value, sFilePath ini, const char *section,
                           const char *prefix);
void ReadLevelAmountsBin(sLevelAmounts &out, cBinaryStream &stream);
void WriteLevelAmountsBin(const sLevelAmounts &value, cBinaryStream &stream);
void ReadLevelAmountsIni(sLevelAmounts &out, sFilePath ini, const char *section);
void WriteLevelAmountsIni(const sLevelAmounts &value, sFilePath ini, const char *section);
// "resourceType<i>" / "resourceValue<i>" for i = 1..n (n is 4 or 5).
void ReadResourceAmountListIni(sResourceAmount *out, int n, sFilePath ini, const char *section);
void WriteResourceAmountListIni(const sResourceAmount *list, int n, sFilePath ini,
                                const char *section);
void ReadResourceAmountList4Ini(sResourceAmount (&out)[4], sFilePath ini, const char *section);
int ReadResourceKindIni(sFilePath ini, const char *section, const char *key);

// --- cost arithmetic (kinds 0..24) ---
int CountCostKinds(const sResourceAmounts &costs);
bool IsCostEmpty(const sResourceAmounts &costs);
bool IsCostCovered(const sResourceAmounts &costs, const int32_t *available);
sResourceAmounts &GetMissingResources(sResourceAmounts &out, const int32_t *available,
                                      const sResourceAmounts &needed);

// --- the store ---
void InitResourceStore(sResourceStore &store);
void SpendResource(sResourceStore &store, int kind, int amount);
void AddResource(sResourceStore &store, int kind, int amount, int flag, sPoint point);
void AddResources(const sResourceAmounts &amounts, sPoint point, sResourceStore &store);
void SpendResources(const sResourceAmounts &amounts, sResourceStore &store);
