/*
 * Checks the slot registry and the managed resource list built on the same ideas. Both send text
 * lines to a global report function; the fixture points it at Collect, which copies them into
 * g_reports, and removes it after each test. Item and Resource count deletions, loads and unloads
 * so the tests can see what the registries did to them.
 */
#include "engine/util/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_reports;
void Collect(const char *line) {
    g_reports.emplace_back(line);
}

struct Item : gRefCounter {
    // The counter pointer is optional; items without one are destroyed uncounted.
    explicit Item(const char *n, int *deleted = nullptr) : name(n), deletedCount(deleted) {}
    ~Item() override {
        if (deletedCount)
            ++*deletedCount;
    }
    const char *RegistryName() const { return name; }
    const char *name;
    int *deletedCount;
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_reports.clear();
        registrySetReport(Collect);
    }
    void TearDown() override { registrySetReport(nullptr); }
};

TEST_F(RegistryTest, RemovedSlotsAreReusedAndIndicesStayStable) {
    CBaseCounterManager<Item> registry(200);
    Item a("a"), b("b"), c("c"), d("d");
    EXPECT_EQ(registry.Add(&a), 0);
    EXPECT_EQ(registry.Add(&b), 1);
    EXPECT_EQ(registry.Add(&c), 2);
    registry.Remove(&b);
    EXPECT_EQ(registry.At(1), nullptr);
    // Count still includes the emptied slot, so it stays 3. The next Add fills that hole at index
    // 1, and c keeps index 2.
    EXPECT_EQ(registry.Count(), 3);
    EXPECT_EQ(registry.Add(&d), 1);
    EXPECT_EQ(registry.At(2), &c);
    registry.Remove(&b); // absent: nothing happens
    EXPECT_EQ(registry.FindIf([](Item *i) { return i->name[0] == 'c'; }), &c);
    registry.Reserve(0, 0);
}

TEST_F(RegistryTest, FullRegistryGrowsByHalf) {
    CBaseCounterManager<Item> registry(200);
    std::vector<Item> items;
    items.reserve(201);
    for (int i = 0; i < 201; ++i)
        items.emplace_back("x");
    for (int i = 0; i < 200; ++i)
        registry.Add(&items[i]);
    EXPECT_EQ(registry.Capacity(), 200);
    EXPECT_EQ(registry.Add(&items[200]), 200);
    // 200 + 200 / 2 = 300. Items already registered keep their indexes.
    EXPECT_EQ(registry.Capacity(), 300);
    EXPECT_EQ(registry.At(0), &items[0]);
    registry.Reserve(0, 0);

    CBaseCounterManager<Item> empty;
    Item one("one"), two("two");
    EXPECT_EQ(empty.Add(&one), 0);
    EXPECT_EQ(empty.Add(&two), 1);
    empty.Reserve(0, 0);
}

TEST_F(RegistryTest, DeleteAllReportsLeftoversAndDeletesEverything) {
    int deleted = 0;
    CBaseCounterManager<Item> registry(4);
    Item *held = new Item("hero.png", &deleted);
    // A count above zero marks the item as still in use. DeleteAll reports it by name but deletes
    // it all the same; the item with an untouched count goes without a report.
    held->refCount = 2;
    registry.Add(new Item("free.png", &deleted));
    registry.Add(held);
    registry.DeleteAll();
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(registry.Capacity(), 0);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "CBaseCounterManager: hero.png");
}

struct Resource : gManagedResource {
    int loads = 0, unloads = 0, loadResult = 1;
    // The comma counts the call first and then returns the chosen result, where 0 means failure.
    int Load() override { return ++loads, loadResult; }
    void Unload() override { ++unloads; }
};

TEST_F(RegistryTest, ManagedResourcesUnloadAndRestoreThroughTheList) {
    Resource good, failing;
    failing.loadResult = 0;
    gResman list;
    list.Add(&good);
    list.Add(&failing);
    list.RestoreAllResources();
    EXPECT_EQ(good.loaded, 1);
    EXPECT_EQ(failing.loaded, 0) << "a failed load is stored as not loaded";
    // The second pass skips the loaded resource and tries the failed one again, hence 1 and 2
    // loads.
    list.RestoreAllResources();
    EXPECT_EQ(good.loads, 1) << "loaded resources are not loaded again";
    EXPECT_EQ(failing.loads, 2);

    list.UnloadAllResources(1);
    EXPECT_EQ(good.unloads, 1);
    // The failed resource was not loaded, so it gets no Unload call, though it is still reported
    // as left.
    EXPECT_EQ(failing.unloads, 0);
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0], "gResman::UnloadAllResources resource left: Resiurce unidentified: "
                            "pls override gManagedResource::ToString");
    list.Remove(&failing);
    EXPECT_EQ(list.Count(), 1);
    g_reports.clear();
    list.DeleteAllResources();
    EXPECT_EQ(list.Count(), 0);
    // One resource was still in the list, so one line is reported.
    EXPECT_EQ(g_reports.size(), 1u);
}

} // namespace
