/*
 * Checks growth, index handling, copying and ownership in the growable array, the inline-first
 * array, the fixed array and the pointer list, and reads their public fields where the methods
 * alone would not show which storage is in use. The two Items helpers turn an array into a
 * std::vector, so one comparison covers count, order and values. The default item behind bad
 * indexes is static and shared by the arrays of one instantiation, so its value carries over
 * between tests; code that expects zero from it must assign zero first. The destruction counter is
 * global too and is reset before each measured scope.
 */
#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace {

std::vector<int> Items(const gArray<int> &a) {
    return std::vector<int>(a.begin(), a.end());
}

// Reads through At, so it works in inline and heap mode alike. The loop must stop at Count,
// because an index past it yields the shared default item instead of failing.
template <typename T, int N> std::vector<T> Items(const gSmallArray<T, N> &a) {
    std::vector<T> out;
    for (int i = 0; i < a.Count(); ++i) {
        out.push_back(*a.At(i));
    }
    return out;
}

TEST(GArray, GrowsByDoublingFromOneAndKeepsOrder) {
    gArray<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 9; ++i) {
        a.PushBack(i * 10);
        capacities.push_back(a.Capacity());
    }
    // The first push makes room for one; pushes 2, 3, 5 and 9 find the block full and double it:
    // 1, 2, 4, 8, 16.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(Items(a), (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80}));

    a.Reserve(4); // never shrinks
    EXPECT_EQ(a.Capacity(), 16);
    // An explicit reserve takes the number as given: 40, where doubling from 16 would have gone to
    // 32 and then 64.
    a.Reserve(40);
    EXPECT_EQ(a.Capacity(), 40);
    EXPECT_EQ(a.Count(), 9);
    EXPECT_EQ(a[8], 80);
}

// RemoveAt accepts 0 to count - 1 and returns the removed index. Insert also accepts the count
// itself, which appends. A refused index gives -1 and leaves the items alone.
TEST(GArray, RemoveAtAndInsertRejectBadIndexes) {
    struct Case {
        int index;
        int result;
        std::vector<int> after;
    } cases[] = {
        {-1, -1, {1, 2, 3, 4}}, {4, -1, {1, 2, 3, 4}}, {INT_MIN, -1, {1, 2, 3, 4}},
        {0, 0, {2, 3, 4}},      {1, 1, {1, 3, 4}},     {3, 3, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        gArray<int> a;
        const int source[] = {1, 2, 3, 4};
        a.Assign(source, 4);
        EXPECT_EQ(a.RemoveAt(c.index), c.result) << "index " << c.index;
        EXPECT_EQ(Items(a), c.after) << "index " << c.index;
    }

    gArray<int> a;
    EXPECT_EQ(a.Insert(1, 5), -1);
    EXPECT_EQ(a.Insert(0, 5), 0);
    EXPECT_EQ(a.Insert(1, 7), 1);
    // Goes in front of the 7, which moves from index 1 to index 2.
    EXPECT_EQ(a.Insert(1, 6), 1);
    EXPECT_EQ(a.Insert(-1, 0), -1);
    EXPECT_EQ(Items(a), (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(a.Find(7), 2);
    EXPECT_EQ(a.Find(8), -1);
}

TEST(GArray, ClearAndCopyAndMove) {
    gArray<int> empty;
    empty.Clear();
    EXPECT_EQ(empty.items, nullptr);
    EXPECT_EQ(empty.capacity, 0);
    EXPECT_EQ(empty.count, 0);

    gArray<int> a;
    for (int i = 0; i < 5; ++i) {
        a.PushBack(i);
    }
    gArray<int> copy(a);
    copy[0] = 99;
    EXPECT_EQ(a[0], 0);
    EXPECT_NE(copy.items, a.items);
    copy = a;
    EXPECT_EQ(Items(copy), Items(a));
    copy = copy; // self-assignment keeps the items
    EXPECT_EQ(Items(copy), Items(a));

    gArray<int> moved(static_cast<gArray<int> &&>(a));
    // The block has changed hands: the source gives up its pointer, so the two arrays do not share
    // one block.
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(Items(moved), (std::vector<int>{0, 1, 2, 3, 4}));

    moved.Clear();
    // Clear gives up the block as well as the items, unlike Clear on the small array, so the next
    // push starts again at capacity 1.
    EXPECT_EQ(moved.items, nullptr);
    EXPECT_EQ(moved.capacity, 0);
    EXPECT_EQ(moved.count, 0);
    moved.PushBack(3); // usable again after emptying
    EXPECT_EQ(moved.Capacity(), 1);
}

TEST(GArray, PushingOneOfItsOwnItemsWhileGrowing) {
    gArray<gFixedStr<20>> a;
    a.PushBack(gFixedStr<20>("first"));
    a.PushBack(a[0]); // full: the block that holds a[0] is replaced
    a.PushBack(a[1]);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_STREQ(a[1].text, "first");
    EXPECT_STREQ(a[2].text, "first");
    EXPECT_EQ(a.Insert(0, a[2]), 0); // grows again (capacity 4 -> 8)
    EXPECT_EQ(a.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(a[i].text, "first") << i;
    }
    gArray<int> b;
    for (int i = 0; i < 4; ++i) {
        b.PushBack(i);
    }
    // Four items fill a block of four, so this insert both grows and shifts. The argument refers
    // to a slot inside the array, so the value 3 must survive both steps to arrive at index 1.
    EXPECT_EQ(b.Insert(1, b[3]), 1);
    EXPECT_EQ(Items(b), (std::vector<int>{0, 3, 1, 2, 3}));
}

TEST(GArray, FixedStringSlotsKeepTheirCaseOnReuse) {
    // Items are copied by their own assignment; for fixed strings that keeps a
    // slot's text when the new text differs only in case.
    gArray<gFixedStr<100>> names;
    names.PushBack(gFixedStr<100>("Barn"));
    // Lowers the count but leaves "Barn" in slot 0. The next push assigns over that old text, and
    // the string's assignment skips a text that is equal apart from case.
    names.RemoveAt(0);
    names.PushBack(gFixedStr<100>("BARN"));
    EXPECT_STREQ(names[0].text, "Barn");
    names.RemoveAt(0);
    names.PushBack(gFixedStr<100>("Mill"));
    EXPECT_STREQ(names[0].text, "Mill");
}

// Used only as an element type, never created. INT_MAX items of 2^40 bytes come to about 2^71
// bytes, more than a 64-bit size can hold.
struct Huge {
    char bytes[size_t(1) << 40];
};

TEST(GArrayDeathTest, OverflowingBlockSizeIsFatal) {
    gArray<Huge> a;
    EXPECT_DEATH(a.Reserve(INT_MAX), "overflows");
}

TEST(GSmallArray, MovesToTwiceNOnTheNPlusFirstPushThenDoubles) {
    static int objects[41];
    gSmallArray<int *, 10> list;
    for (int i = 0; i < 10; ++i) {
        list.PushBack(&objects[i]);
    }
    // Ten items exactly fill the inline slots, so no heap block exists yet.
    EXPECT_EQ(list.heapMode, 0);
    EXPECT_EQ(list.heap.items, nullptr);

    list.PushBack(&objects[10]);
    EXPECT_EQ(list.heapMode, 1);
    EXPECT_EQ(list.Count(), 11);
    EXPECT_EQ(list.heap.Capacity(), 20);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(*list.At(i), &objects[i]) << i;
    }
    for (int i = 11; i < 21; ++i) {
        list.PushBack(&objects[i]);
    }
    EXPECT_EQ(list.Count(), 21);
    // The 21st item finds the block of 20 full, which doubles it.
    EXPECT_EQ(list.heap.Capacity(), 40);
    EXPECT_EQ(*list.At(20), &objects[20]);

    // Clearing keeps heap mode and its block.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.heapMode, 1);
    list.PushBack(&objects[40]);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.heap.Capacity(), 40);
}

TEST(GSmallArray, BadIndexesReachOneSharedDefaultItem) {
    gSmallArray<int, 4> a;
    gSmallArray<int, 4> b;
    a.PushBack(1);
    a.PushBack(2);
    a.DefaultItem() = 0;
    // A marker: if At(2) read the inline slot beyond the count, the result would be 5 instead of
    // the default 0.
    a.inlineItems[2] = 5; // an unused slot
    EXPECT_EQ(*a.At(2), 0);
    *a.At(2) = 77; // lands in the default item, not in inline slot 2
    EXPECT_EQ(a.Count(), 2);
    // b is empty, so even index 0 is out of range and reaches the item just written through a.
    EXPECT_EQ(*b.At(0), 77);
    EXPECT_EQ(*a.At(-1), 77);
    EXPECT_EQ(a.inlineItems[2], 5);

    gSmallArray<int *, 3> pointers;
    for (int *slot : pointers.inlineItems) {
        EXPECT_EQ(slot, nullptr);
    }

    // Another instantiation has its own default item.
    gSmallArray<int, 5> c;
    gSmallArray<int, 5>::DefaultItem() = 0;
    EXPECT_EQ(*c.At(0), 0);

    // In heap mode too, a bad index never reads past the heap items.
    for (int i = 0; i < 6; ++i) {
        a.PushBack(i);
    }
    // Two items plus six make eight, which exactly fill the heap block of 2 * 4. Index 7 is the
    // last item and index 8 lies past the end.
    EXPECT_EQ(a.heapMode, 1);
    EXPECT_EQ(a.At(8), &a.DefaultItem());
    EXPECT_EQ(a.At(7), &a.heap.items[7]);
}

TEST(GSmallArray, CopyIsDeepAndRemoveWorksInBothModes) {
    gSmallArray<int, 3> a;
    for (int i = 1; i <= 5; ++i) {
        a.PushBack(i);
    }
    gSmallArray<int, 3> copy(a);
    EXPECT_EQ(Items(copy), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_NE(copy.heap.items, a.heap.items);
    *copy.At(0) = 9;
    EXPECT_EQ(*a.At(0), 1);

    gSmallArray<int, 3> small;
    small.PushBack(7);
    // The assignment replaces the items but does not return to inline storage, so later reads
    // still go through the heap block.
    copy = small; // back to one item; copy stays in heap mode
    EXPECT_EQ(Items(copy), (std::vector<int>{7}));

    EXPECT_EQ(a.RemoveAt(1), 1);
    EXPECT_EQ(a.RemoveAt(4), -1);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 3, 4, 5}));
    small.PushBack(8);
    EXPECT_EQ(small.RemoveAt(0), 0);
    EXPECT_EQ(small.RemoveAt(1), -1);
    EXPECT_EQ(Items(small), (std::vector<int>{8}));
    EXPECT_EQ(small.Find(8), 0);
    EXPECT_EQ(small.Find(7), -1);
}

TEST(GSmallArray, PointPathMovesToSixHundredAndCopiesDeeply) {
    gSmallArray<sPoint, 300> path;
    for (int i = 0; i < 301; ++i) {
        path.PushBack(sPoint{i, -i});
    }
    EXPECT_EQ(path.heap.Capacity(), 600);
    gSmallArray<sPoint, 300> walker;
    walker = path;
    EXPECT_EQ(walker.Count(), 301);
    // Changes the source after the assignment; walker keeps {300, -300} because it has its own
    // block.
    path.At(300)->x = 0;
    EXPECT_EQ(*walker.At(300), (sPoint{300, -300}));
    EXPECT_EQ(*walker.At(0), (sPoint{0, 0}));
    gSmallArray<sPoint, 300>::DefaultItem() = sPoint{0, 0};
    EXPECT_EQ(*walker.At(301), (sPoint{0, 0}));
}

TEST(GFixedArray, CheckedIndexSharesDefaultPerTypeAndCapacity) {
    gFixedArray<int, 26> counts;
    gFixedArray<int, 26> other;
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(counts[i], 0);
    }
    counts.DefaultItem() = 0;
    for (int bad : {-1, 26, 1000, INT_MIN, INT_MAX}) {
        // Stores the bad index itself as the value. It differs in each round, so a value left from
        // the round before could not pass.
        counts[bad] = bad;
        EXPECT_EQ(other[26], bad) << bad;
        EXPECT_EQ(counts.At(bad), &counts.DefaultItem());
    }
    // None of the writes through bad indexes may have landed in a real slot.
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(counts[i], 0) << i;
    }
    counts[25] = 3;
    EXPECT_EQ(counts.items[25], 3);

    gFixedArray<gFixedStr<100>, 8> names;
    for (const gFixedStr<100> &name : names) {
        EXPECT_EQ(name.length, 0);
        EXPECT_EQ(name.text[0], 0);
    }
}

struct Counted {
    static int destroyed;
    virtual ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;

// Destroying one child adds two to the counter: its own destructor runs, then the base's. Deleting
// it through a Counted pointer gives the same two because the base destructor is virtual.
struct CountedChild : Counted {
    ~CountedChild() override { ++destroyed; }
};

TEST(GPtrList, AppendsAtTailFindsAndRemovesFirstMatch) {
    int a = 0, b = 0, c = 0;
    gPtrList<int> list;
    list.Append(&a);
    list.Append(&b);
    list.Append(&a);
    list.Append(&c);
    EXPECT_EQ(list.Count(), 4);
    // Matching is by address: a, b and c all hold 0, yet Find tells them apart.
    EXPECT_EQ(list.Find(&a), list.head);
    EXPECT_EQ(list.Find(&c), list.head->next->next->next);
    EXPECT_EQ(list.Find(nullptr), nullptr);

    EXPECT_TRUE(list.Remove(&a)); // the first of the two
    std::vector<int *> order;
    for (auto *node = list.head; node != nullptr; node = node->next) {
        order.push_back(node->item);
    }
    EXPECT_EQ(order, (std::vector<int *>{&b, &a, &c}));
    EXPECT_TRUE(list.Remove(&c)); // tail
    EXPECT_FALSE(list.Remove(&c));
    EXPECT_EQ(list.Count(), 2);
    list.Clear();
    EXPECT_TRUE(list.Empty());
}

TEST(GPtrList, OwningListDeletesThroughVirtualDestructor) {
    Counted::destroyed = 0;
    {
        gPtrList<Counted> owned(true);
        owned.Append(new CountedChild);
        owned.Append(new Counted);
        Counted *removed = new Counted;
        owned.Append(removed);
        // The second argument deletes the item on removal, so the counter is already 1 while the
        // list still exists.
        EXPECT_TRUE(owned.Remove(removed, true));
        EXPECT_EQ(Counted::destroyed, 1);
    }
    // One from the removed item, two from the child and one from the plain item.
    EXPECT_EQ(Counted::destroyed, 4); // child counts twice

    Counted kept;
    // Reset after kept is constructed and read before it is destroyed, so a count here could come
    // only from the list.
    Counted::destroyed = 0;
    {
        gPtrList<Counted> borrowed;
        borrowed.Append(&kept);
    }
    EXPECT_EQ(Counted::destroyed, 0);
}

} // namespace
