#pragma once

// The engine's own containers: a growable array (gArray), an array that keeps
// its first N items inline (gSmallArray), a fixed array whose index is checked
// (gFixedArray) and a singly linked list of pointers (gPtrList).
//
// Items are copied with their own assignment operator, one by one. For
// gFixedStr that assignment keeps the old text when the new one differs only
// in case (see strings.h), so a growing array of names keeps the case of the
// names already stored in the slots it copies into.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/util/memory.h"

// ---------------------------------------------------------------------------
// gArray: a growable array. Capacities double from 1 (1, 2, 4, 8, ...).
// ---------------------------------------------------------------------------

template <typename T> class gArray {
public:
    T *items = nullptr; // null while nothing was reserved
    int capacity = 0;
    int count = 0;

    gArray() = default;
    gArray(const gArray &other) { CopyFrom(other); }
    gArray(gArray &&other) noexcept
        : items(other.items), capacity(other.capacity), count(other.count) {
        other.items = nullptr;
        other.capacity = 0;
        other.count = 0;
    }
    gArray &operator=(const gArray &other) {
        if (this != &other) {
            count = 0;
            CopyFrom(other);
        }
        return *this;
    }
    gArray &operator=(gArray &&other) noexcept {
        if (this != &other) {
            Clear();
            items = other.items;
            capacity = other.capacity;
            count = other.count;
            other.items = nullptr;
            other.capacity = 0;
            other.count = 0;
        }
        return *this;
    }
    ~gArray() { Clear(); }

    // Grows the block to n items when n is above the capacity (never shrinks).
    // New items are default-constructed; the existing ones are assigned over in
    // order. A size that cannot be allocated is fatal.
    void Reserve(int n) {
        if (n <= capacity) {
            return;
        }
        if (static_cast<size_t>(n) > SIZE_MAX / sizeof(T)) {
            memFatal("gArray: block size overflows");
        }
        T *block = new (std::nothrow) T[static_cast<size_t>(n)];
        if (block == nullptr) {
            memFatal("gArray: out of memory");
        }
        for (int i = 0; i < count; ++i) {
            block[i] = items[i];
        }
        delete[] items;
        items = block;
        capacity = n;
    }

    // Appends an item, doubling the capacity when the array is full.
    void PushBack(const T &item) {
        if (count >= capacity) {
            // The item may live in the block that growing frees.
            const T held(item);
            Reserve(NextCapacity());
            items[count] = held;
        } else {
            items[count] = item;
        }
        count += 1;
    }

    // Inserts an item before index i (0 <= i <= count); returns i, or -1 when
    // i is out of range (nothing changes then).
    int Insert(int i, const T &item) {
        if (i < 0 || i > count) {
            return -1;
        }
        const T held(item); // the item may live in this array
        if (count >= capacity) {
            Reserve(NextCapacity());
        }
        for (int k = count; k > i; --k) {
            items[k] = items[k - 1];
        }
        items[i] = held;
        count += 1;
        return i;
    }

    // Replaces the contents by n items copied from a plain array.
    void Assign(const T *source, int n) {
        count = 0;
        if (n <= 0 || source == nullptr) {
            return;
        }
        Reserve(n);
        for (int i = 0; i < n; ++i) {
            items[i] = source[i];
        }
        count = n;
    }

    // Removes item i, moving the later items down by one; returns i, or -1
    // (and changes nothing) when i is not a valid index.
    int RemoveAt(int i) {
        if (i < 0 || i >= count) {
            return -1;
        }
        for (int k = i + 1; k < count; ++k) {
            items[k - 1] = items[k];
        }
        count -= 1;
        return i;
    }

    // Index of the first item equal to the given one, or -1.
    int Find(const T &item) const {
        for (int i = 0; i < count; ++i) {
            if (items[i] == item) {
                return i;
            }
        }
        return -1;
    }

    // Frees the block; items, capacity and count become zero.
    void Clear() {
        delete[] items;
        items = nullptr;
        capacity = 0;
        count = 0;
    }

    int Count() const { return count; }
    int Capacity() const { return capacity; }
    bool Empty() const { return count == 0; }

    // Unchecked access: 0 <= i < count.
    T &operator[](int i) { return items[i]; }
    const T &operator[](int i) const { return items[i]; }

    T *begin() { return items; }
    T *end() { return items + count; }
    const T *begin() const { return items; }
    const T *end() const { return items + count; }

private:
    int NextCapacity() const {
        if (capacity == 0) {
            return 1;
        }
        if (capacity > INT32_MAX / 2) {
            memFatal("gArray: capacity overflows");
        }
        return capacity * 2;
    }

    void CopyFrom(const gArray &other) {
        Reserve(other.count);
        for (int i = 0; i < other.count; ++i) {
            items[i] = other.items[i];
        }
        count = other.count;
    }
};

// ---------------------------------------------------------------------------
// gSmallArray: the first N items live inline; the (N+1)-th push moves all
// items to a heap array of 2N, which then doubles. Heap mode is kept until
// the array is destroyed.
// ---------------------------------------------------------------------------

template <typename T, int N> class gSmallArray {
    static_assert(N > 0, "gSmallArray needs at least one inline item");

public:
    // Only the first inlineCount items are valid. Pointer slots start zeroed;
    // other items are left as their type constructs them (a path of points
    // does not pay for zeroing 300 points).
    T inlineItems[N];
    int inlineCount = 0;
    int heapMode = 0;
    gArray<T> heap;

    gSmallArray() {
        if constexpr (std::is_pointer_v<T>) {
            for (int i = 0; i < N; ++i) {
                inlineItems[i] = nullptr;
            }
        }
    }
    gSmallArray(const gSmallArray &other) : gSmallArray() { Assign(other); }
    gSmallArray &operator=(const gSmallArray &other) {
        Assign(other);
        return *this;
    }

    void PushBack(const T &item) {
        if (heapMode != 0) {
            heap.PushBack(item);
            return;
        }
        if (inlineCount < N) {
            inlineItems[inlineCount] = item;
            inlineCount += 1;
            return;
        }
        heap.Reserve(2 * N);
        heap.Assign(inlineItems, N);
        heap.PushBack(item);
        heapMode = 1;
    }

    int Count() const { return heapMode != 0 ? heap.count : inlineCount; }
    bool Empty() const { return Count() == 0; }

    // Address of item i; an index outside 0..Count()-1 gives the shared
    // default item of this instantiation.
    T *At(int i) {
        if (static_cast<unsigned>(i) < static_cast<unsigned>(Count())) {
            return heapMode != 0 ? &heap.items[i] : &inlineItems[i];
        }
        return &s_default;
    }
    const T *At(int i) const { return const_cast<gSmallArray *>(this)->At(i); }
    T &operator[](int i) { return *At(i); }
    const T &operator[](int i) const { return *At(i); }

    // Empties the array; a heap block stays reserved (heap mode is kept).
    void Clear() {
        inlineCount = 0;
        heap.count = 0;
    }

    // Removes item i; returns i, or -1 when i is not a valid index.
    int RemoveAt(int i) {
        if (heapMode != 0) {
            return heap.RemoveAt(i);
        }
        if (i < 0 || i >= inlineCount || inlineCount > N) {
            return -1;
        }
        for (int k = i + 1; k < inlineCount; ++k) {
            inlineItems[k - 1] = inlineItems[k];
        }
        inlineCount -= 1;
        return i;
    }

    // Index of the first item equal to the given one, or -1.
    int Find(const T &item) const {
        const int n = Count();
        for (int i = 0; i < n; ++i) {
            if (*At(i) == item) {
                return i;
            }
        }
        return -1;
    }

    // Clears, then appends every item of the other array (a deep copy).
    void Assign(const gSmallArray &other) {
        if (this == &other) {
            return;
        }
        Clear();
        const int n = other.Count();
        for (int i = 0; i < n; ++i) {
            PushBack(*other.At(i));
        }
    }

    // The item every bad index reaches; one per instantiation.
    static T &DefaultItem() { return s_default; }

private:
    static inline T s_default{};
};

// ---------------------------------------------------------------------------
// gFixedArray: N items; an index outside 0..N-1 reaches one static default
// item shared by every array of the same item type and capacity.
// ---------------------------------------------------------------------------

template <typename T, int N> class gFixedArray {
    static_assert(N > 0, "gFixedArray needs at least one item");

public:
    T items[N]{};

    T &operator[](int i) {
        if (static_cast<unsigned>(i) < static_cast<unsigned>(N)) {
            return items[i];
        }
        return s_default;
    }
    const T &operator[](int i) const { return const_cast<gFixedArray &>(*this)[i]; }
    T *At(int i) { return &(*this)[i]; }
    const T *At(int i) const { return &(*this)[i]; }

    static constexpr int Count() { return N; }
    static T &DefaultItem() { return s_default; }

    T *begin() { return items; }
    T *end() { return items + N; }
    const T *begin() const { return items; }
    const T *end() const { return items + N; }

private:
    static inline T s_default{};
};

// ---------------------------------------------------------------------------
// gPtrList: a singly linked list of pointers. New nodes go to the tail;
// lookups walk from the head. A list made with ownsItems deletes its items
// (through their destructors, virtual where the type has one) when it is
// destroyed.
// ---------------------------------------------------------------------------

template <typename T> class gPtrList {
public:
    struct Node {
        T *item;
        Node *next;
    };

    Node *head = nullptr;

    explicit gPtrList(bool ownsItems = false) : m_ownsItems(ownsItems) {}
    gPtrList(const gPtrList &) = delete;
    gPtrList &operator=(const gPtrList &) = delete;
    ~gPtrList() {
        if (m_ownsItems) {
            ClearDelete();
        } else {
            Clear();
        }
    }

    // Appends a node holding the item at the tail; returns the new node.
    Node *Append(T *item) {
        Node *node = new (std::nothrow) Node{item, nullptr};
        if (node == nullptr) {
            memFatal("gPtrList: out of memory");
        }
        if (head == nullptr) {
            head = node;
        } else {
            Node *last = head;
            while (last->next != nullptr) {
                last = last->next;
            }
            last->next = node;
        }
        return node;
    }

    // Deletes every node; the items are left alone.
    void Clear() {
        Node *node = head;
        while (node != nullptr) {
            Node *next = node->next;
            delete node;
            node = next;
        }
        head = nullptr;
    }

    // Deletes every item, then its node.
    void ClearDelete() {
        Node *node = head;
        while (node != nullptr) {
            Node *next = node->next;
            delete node->item;
            delete node;
            node = next;
        }
        head = nullptr;
    }

    // The first node holding the item, or null.
    Node *Find(const T *item) const {
        for (Node *node = head; node != nullptr; node = node->next) {
            if (node->item == item) {
                return node;
            }
        }
        return nullptr;
    }

    // Unlinks and deletes the first node holding the item; the item is deleted
    // too when deleteItem is set. Returns false when no node holds it.
    bool Remove(const T *item, bool deleteItem = false) {
        Node **link = &head;
        while (*link != nullptr) {
            Node *node = *link;
            if (node->item == item) {
                *link = node->next;
                if (deleteItem) {
                    delete node->item;
                }
                delete node;
                return true;
            }
            link = &node->next;
        }
        return false;
    }

    int Count() const {
        int n = 0;
        for (Node *node = head; node != nullptr; node = node->next) {
            ++n;
        }
        return n;
    }
    bool Empty() const { return head == nullptr; }
    bool OwnsItems() const { return m_ownsItems; }

private:
    bool m_ownsItems;
};
