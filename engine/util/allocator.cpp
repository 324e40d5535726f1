/*
 * Hands out memory either straight from the global heap or by advancing an offset through large
 * heap blocks chained in a list. The arena carves only its newest block and chains another when a
 * request does not fit. Freeing one arena pointer does nothing; the destructor walks the list and
 * releases every block together.
 */
#include "engine/util/allocator.h"

#include <new>

// Blocks come from the global operator new, whose alignment must cover the
// arena's alignment.
static_assert(cArenaAllocator::kAlignment <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
static_assert(cArenaAllocator::kBlockSize % cArenaAllocator::kAlignment == 0);

void *cAllocator::Alloc(int size) {
    if (size < 0) {
        return nullptr;
    }
    return ::operator new(static_cast<std::size_t>(size), std::nothrow);
}

void cAllocator::Free(void *block) {
    ::operator delete(block);
}

cAllocator::~cAllocator() = default;

cAllocator &cAllocator::Heap() {
    static cAllocator heap;
    return heap;
}

cArenaAllocator::~cArenaAllocator() {
    sNode *node = m_First;
    while (node != nullptr) {
        sNode *next = node->next;
        ::operator delete(node->block);
        delete node;
        node = next;
    }
    m_First = nullptr;
    m_Last = nullptr;
}

bool cArenaAllocator::AddBlock() {
    void *block = ::operator new(static_cast<std::size_t>(m_BlockSize), std::nothrow);
    if (block == nullptr) {
        return false;
    }
    // If the node cannot be made, the block is returned, so a failed call leaves the list
    // unchanged.
    sNode *node = new (std::nothrow) sNode{nullptr, block};
    if (node == nullptr) {
        ::operator delete(block);
        return false;
    }
    if (m_Last != nullptr) {
        m_Last->next = node;
    } else {
        m_First = node;
    }
    m_Last = node;
    return true;
}

void *cArenaAllocator::Alloc(int size) {
    if (m_First == nullptr && !AddBlock()) {
        return nullptr;
    }
    // Checking before rounding keeps the addition below from overflowing.
    if (size < 0 || size > m_BlockSize) {
        return nullptr;
    }
    size = (size + m_Alignment - 1) / m_Alignment * m_Alignment;
    if (size >= m_BlockSize) {
        return nullptr;
    }
    // The comparison is strict: with 49,984 bytes used, a 16-byte request would end at 50,000 and
    // so opens a new block.
    if (m_Used + size < m_BlockSize) {
        void *block = static_cast<char *>(m_Last->block) + m_Used;
        m_Used += size;
        return block;
    }
    if (!AddBlock()) {
        return nullptr;
    }
    m_Used = size;
    return m_Last->block;
}

void cArenaAllocator::Free(void *) {}

int cArenaAllocator::GetBlockCount() const {
    int count = 0;
    for (const sNode *node = m_First; node != nullptr; node = node->next) {
        ++count;
    }
    return count;
}
