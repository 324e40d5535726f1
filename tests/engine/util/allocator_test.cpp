#include "engine/util/allocator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

namespace {

bool Aligned(const void *p) {
    return reinterpret_cast<std::uintptr_t>(p) % cArenaAllocator::kAlignment == 0;
}

bool Inside(const void *p, const void *block) {
    auto a = reinterpret_cast<std::uintptr_t>(p);
    auto b = reinterpret_cast<std::uintptr_t>(block);
    return a >= b && a < b + cArenaAllocator::kBlockSize;
}

TEST(Allocator, HeapAllocatesAndRefusesNegativeSizes) {
    cAllocator &heap = cAllocator::Heap();
    void *p = heap.Alloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(Aligned(p));
    std::memset(p, 0xAB, 100);
    heap.Free(p);
    heap.Free(nullptr);
    EXPECT_EQ(heap.Alloc(-1), nullptr);
}

TEST(Allocator, ArenaBumpsInAlignedSteps) {
    static_assert(cArenaAllocator::kAlignment == 16);
    cArenaAllocator arena;
    cAllocator &base = arena; // used through the interface, as the factory does
    char *first = static_cast<char *>(base.Alloc(10));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(Aligned(first));
    EXPECT_EQ(arena.GetUsed(), 16);
    EXPECT_EQ(arena.GetBlockCount(), 1);
    EXPECT_EQ(base.Alloc(1), first + 16);
    EXPECT_EQ(base.Alloc(0), first + 32); // zero bytes take no room
    EXPECT_EQ(base.Alloc(17), first + 32);
    EXPECT_EQ(base.Alloc(16), first + 64);
    base.Free(first); // does nothing
    EXPECT_EQ(arena.GetUsed(), 80);
}

TEST(Allocator, ArenaEndsStrictlyBelowTheBlockSize) {
    cArenaAllocator arena;
    char *block = static_cast<char *>(arena.Alloc(49968));
    ASSERT_NE(block, nullptr);
    // 49,968 + 16 = 49,984 is below 50,000: it fits.
    EXPECT_EQ(arena.Alloc(8), block + 49968);
    EXPECT_EQ(arena.GetUsed(), 49984);
    // 49,984 + 16 = 50,000 is not below 50,000: a new block starts, though
    // the request would have ended exactly at the old block's end.
    char *second = static_cast<char *>(arena.Alloc(16));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(Inside(second, block));
    EXPECT_TRUE(Aligned(second));
    EXPECT_EQ(arena.GetBlockCount(), 2);
    EXPECT_EQ(arena.GetUsed(), 16);
    std::memset(second, 0, 16);
    std::memset(block + 49968, 0, 16);

    // The largest request (49,984 after rounding) takes a block of its own.
    char *big = static_cast<char *>(arena.Alloc(49984));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(arena.GetBlockCount(), 3);
    std::memset(big, 0, 49984);
}

TEST(Allocator, ArenaRefusesOversizedRequests) {
    cArenaAllocator arena;
    void *p = arena.Alloc(32);
    ASSERT_NE(p, nullptr);
    // 49,985 rounds up to 50,000, which is the block size.
    for (int size : {50000, 49985, 50001, INT_MAX, -1, INT_MIN}) {
        EXPECT_EQ(arena.Alloc(size), nullptr) << size;
    }
    EXPECT_EQ(arena.GetUsed(), 32);
    EXPECT_EQ(arena.GetBlockCount(), 1);
}

struct sLargest {
    char bytes[49984];
};
struct sTooLarge {
    char bytes[49985];
};
struct alignas(32) sOverAligned {
    int x;
};
static_assert(cArenaAllocator::Fits<sLargest>());
static_assert(!cArenaAllocator::Fits<sTooLarge>());
static_assert(!cArenaAllocator::Fits<sOverAligned>());
QV_ARENA_CHECK(sLargest);

} // namespace
