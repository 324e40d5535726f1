// Resource kinds, the record forms of amounts, cost arithmetic and the
// store's spend and add events.

#include <gtest/gtest.h>

#include <climits>

#include "engine/data/ini_file.h"
#include "game/core/binary_stream.h"
#include "game/level/resources.h"
#include "tests/game/level/level_fixtures.h"

namespace {

using leveltest::LevelTest;

TEST(ResourceKinds, NamesAndLookUps) {
    const sResourceKinds &kinds = GetResourceKinds();
    struct sRow {
        const char *name;
        int kind;
    };
    // Look-up ignores letter case. Kind 25 stands for no kind: an empty name, a null pointer and
    // an unknown name all lead to it.
    const sRow rows[] = {{"Worker", 0}, {"wood", 2},   {"MAGICCRYSTALS", 8}, {"Sword", 24},
                         {"", 25},      {nullptr, 25}, {"Gold", 25}};
    for (const sRow &row : rows) {
        EXPECT_EQ(FindResourceKind(&kinds, row.name), row.kind) << (row.name ? row.name : "null");
    }
    EXPECT_STREQ(GetResourceKindName(12, &kinds), "Diamond");
    EXPECT_STREQ(GetResourceKindName(25, &kinds), "");
    EXPECT_STREQ(GetResourceKindName(-1, &kinds), "");
    // Pairs of a kind and the expected result of GetCollectKind; 25, which is no kind, still gets
    // an answer, 2.
    const int carry[][2] = {{0, 1}, {1, 3}, {2, 4}, {9, 2}, {19, 2}, {20, 2}, {24, 4}, {25, 2}};
    for (const auto &c : carry) {
        EXPECT_EQ(GetCollectKind(c[0]), c[1]) << c[0];
    }
}

TEST(ResourceRecords, IniAndBinaryForms) {
    leveltest::WriteIni("r.ini", "[A]\nresource=wood\nresourceValue=7\n"
                                 "[B]\nresource=\nresourceValue=9\n"
                                 "[C]\nresource=Gold\nresourceValue=4\n"
                                 "[D]\ncostWood=3\ncostSword=2\nresourceValue=1\n"
                                 "resourceValue2=5\nresourceType1=Fish\nresourceValue1=6\n"
                                 "resourceType3=nothing\n");
    sResourceAmount a;
    ReadResourceAmountIni(a, "r.ini", "A");
    EXPECT_EQ(a.kind, 2);
    EXPECT_EQ(a.amount, 7);
    // The two failing names differ. An empty name gives kind 25 and drops the amount, so the 9 in
    // the file reads as 0, while an unknown name gives kind 25 but keeps its amount of 4.
    ReadResourceAmountIni(a, "r.ini", "B");
    EXPECT_EQ(a.kind, 25);
    EXPECT_EQ(a.amount, 0);
    ReadResourceAmountIni(a, "r.ini", "C");
    EXPECT_EQ(a.kind, 25);
    EXPECT_EQ(a.amount, 4);
    sResourceAmounts costs;
    // The keys are the prefix joined to a kind name, so costWood fills slot 2 and costSword slot
    // 24.
    ReadResourceArrayIni(costs, "r.ini", "D", "cost");
    EXPECT_EQ(costs[2], 3);
    EXPECT_EQ(costs[24], 2);
    EXPECT_EQ(CountCostKinds(costs), 2);
    sLevelAmounts levels;
    // The key without a number is level 0, and resourceValue2 is level 2.
    ReadLevelAmountsIni(levels, "r.ini", "D");
    EXPECT_EQ(levels.amounts[0], 1);
    EXPECT_EQ(levels.amounts[2], 5);
    sResourceAmount list[4];
    // Here the keys count from 1 but the array from 0: resourceType1 lands in list[0], and the
    // unknown name of resourceType3 leaves kind 25 in list[2].
    ReadResourceAmountList4Ini(list, "r.ini", "D");
    EXPECT_EQ(list[0].kind, 11);
    EXPECT_EQ(list[0].amount, 6);
    EXPECT_EQ(list[2].kind, 25);

    // Binary kinds outside 0..25 read as none.
    const int32_t raw[] = {-7, 5, 40, 6, 3, 2};
    cBinaryStream s;
    s.OpenMemory(raw, sizeof(raw));
    // The data is three pairs of kind and amount. A kind out of range must still consume its
    // amount, or the third read would not start at the 3.
    for (int expected : {25, 25, 3}) {
        ReadResourceAmountBin(a, s);
        EXPECT_EQ(a.kind, expected);
    }
}

// One kind falling short is enough to leave the cost uncovered: 4 of 5 fails although kind 0 is
// fully there. With 1 of 5 in store 4 are missing, and a kind that is fully covered is missing 0.
TEST(ResourceCosts, Arithmetic) {
    sResourceAmounts cost;
    EXPECT_TRUE(IsCostEmpty(cost));
    cost[0] = 2; // workers count like any kind
    cost[3] = 5;
    sResourceStore store;
    store.Count(0) = 2;
    store.Count(3) = 4;
    EXPECT_EQ(CountCostKinds(cost), 2);
    EXPECT_FALSE(IsCostCovered(cost, store.counts));
    store.Count(3) = 5;
    EXPECT_TRUE(IsCostCovered(cost, store.counts));
    store.Count(3) = 1;
    sResourceAmounts missing;
    GetMissingResources(missing, store.counts, cost);
    EXPECT_EQ(missing[3], 4);
    EXPECT_EQ(missing[0], 0);
    // Kinds outside the arrays reach a scratch slot.
    store.Count(-3) = 99;
    // Index 26 is the first past the last slot, 25, which must stay 0 after both writes.
    store.Count(26) = 99;
    EXPECT_EQ(store.Count(25), 0);
    EXPECT_EQ(store.Enabled(4), 1);
}

class StoreTest : public LevelTest {};

TEST_F(StoreTest, SpendAndAddPostTheirEvents) {
    recorder.Listen(hub, {108, 109, 110});
    sResourceStore store;
    store.Count(2) = 3;
    // Spending 5 of 3 stops at 0, yet the event reports the 5 asked for. Each change posts 108
    // first, then 110 for spending or 109 for adding.
    SpendResource(store, 2, 5);
    EXPECT_EQ(store.Count(2), 0);
    AddResource(store, 4, 6, 1, sPoint{10, 20});
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{108, 110, 108, 109}));
    EXPECT_EQ(recorder.events[1].resourceKind, 2);
    EXPECT_EQ(recorder.events[1].amount, 5);
    EXPECT_EQ(recorder.events[1].value0, 1);
    EXPECT_EQ(recorder.events[3].x, 10);
    EXPECT_EQ(recorder.events[3].y, 20);
    EXPECT_EQ(recorder.events[3].value0, 1);

    recorder.events.clear();
    sResourceAmounts pay;
    pay[1] = 1;
    pay[7] = 2;
    pay[9] = -4; // not a payment
    SpendResources(pay, store);
    AddResources(pay, sPoint{0, 0}, store);
    // Kinds 1 and 7 give one pair of events each, first for the spending and then for the adding;
    // the negative entry gives none. So events[3] is the 110 of kind 7 and events[7] the last 109.
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{108, 110, 108, 110, 108, 109, 108, 109}));
    EXPECT_EQ(recorder.events[3].resourceKind, 7);
    EXPECT_EQ(recorder.events[7].value0, 0);

    // Adding 10 to INT_MAX - 1 would overflow, so the count stops at INT_MAX.
    store.Count(5) = INT_MAX - 1;
    AddResource(store, 5, 10, 0, sPoint{0, 0});
    EXPECT_EQ(store.Count(5), INT_MAX);
    // Without a hub the counts change all the same.
    g_eventDispatcher = nullptr;
    AddResource(store, 6, 2, 0, sPoint{0, 0});
    EXPECT_EQ(store.Count(6), 2);
}

} // namespace
