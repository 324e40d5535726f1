#pragma once

// Allocators. cAllocator hands out memory from the global heap; the arena
// allocator carves objects out of large blocks and gives everything back at
// once when it is destroyed (one arena per running level, used by the object
// factory for the level's map objects).

#include <cstddef>

class cAllocator {
public:
    cAllocator() = default;
    cAllocator(const cAllocator &) = delete;
    cAllocator &operator=(const cAllocator &) = delete;

    // A block of at least size bytes, or null (also for a negative size or
    // when the heap is exhausted).
    virtual void *Alloc(int size);
    // Gives back a block from Alloc; null does nothing.
    virtual void Free(void *block);
    virtual ~cAllocator();

    // The process-wide heap allocator.
    static cAllocator &Heap();
};

class cArenaAllocator : public cAllocator {
public:
    static constexpr int kBlockSize = 50000;
    // Every block handed out is aligned for any fundamental type.
    static constexpr int kAlignment = static_cast<int>(alignof(std::max_align_t));

    static constexpr int RoundUp(std::size_t size) {
        return static_cast<int>((size + kAlignment - 1) / kAlignment * kAlignment);
    }

    // True when an object of type T can come from an arena: its rounded size
    // stays strictly below the block size and its alignment is met. Classes
    // the object factory takes from the arena check it with
    // QV_ARENA_CHECK(T).
    template <class T> static constexpr bool Fits() {
        return sizeof(T) < static_cast<std::size_t>(kBlockSize) &&
               RoundUp(sizeof(T)) < kBlockSize && alignof(T) <= kAlignment;
    }

    cArenaAllocator() = default;
    ~cArenaAllocator() override;

    // The size is rounded up to a multiple of kAlignment. A rounded size of
    // the block size or more gives null. A request that does not end strictly
    // below the end of the newest block starts a new block; the rest of the
    // old one stays unused.
    void *Alloc(int size) override;
    // Does nothing: memory comes back when the arena is destroyed.
    void Free(void *block) override;

    // Bytes used in the newest block.
    int GetUsed() const { return m_Used; }
    // Number of blocks taken from the heap so far.
    int GetBlockCount() const;

private:
    struct sNode {
        sNode *next;
        void *block;
    };

    bool AddBlock();

    int m_BlockSize = kBlockSize;
    int m_Alignment = kAlignment;
    int m_Used = 0;
    sNode *m_First = nullptr;
    sNode *m_Last = nullptr;
};

#define QV_ARENA_CHECK(T)                                                                          \
    static_assert(cArenaAllocator::Fits<T>(), #T " is too large or too aligned for the arena")
