#pragma once

// Reference-counted engine objects, the registries that keep them and the
// list of managed (device) resources.

#include <cstdio>
#include <cstdlib>

#include "engine/util/memory.h"
#include "engine/util/strings.h"

// Where leftover reports of the registries go: one formatted line each. The
// default writes them on standard error; the engine routes them to its log.
using RegistryReportFn = void (*)(const char *line);
void registrySetReport(RegistryReportFn report);
void registryReport(const char *format, const char *what);

// A reference-counted object. Owners raise and lower the count directly; the
// owner that lowers it to 0 calls OnLastRelease or deletes the object.
class gRefCounter {
public:
    int refCount = 0;

    virtual ~gRefCounter() = default;
    // What happens when the last reference goes (nothing in the base).
    virtual void OnLastRelease() {}
};

// A device-side object that is unloaded on device loss and loaded again after
// a reset.
class gManagedResource : public gRefCounter {
public:
    int loaded = 0;

    // A text naming the resource for reports.
    virtual void ToString(gHeapStr &out) const;
    // Non-zero on success.
    virtual int Load() { return 0; }
    virtual void Unload() {}

    void LoadIfNeeded();
    void UnloadIfLoaded();
};

// The list of managed resources.
class gResman {
public:
    ~gResman();

    void Add(gManagedResource *resource);
    void Remove(gManagedResource *resource);
    // Unloads every resource; with report set each one is named in the
    // report first.
    void UnloadAllResources(int report);
    // Loads every resource that is not loaded (after a device reset).
    void RestoreAllResources();
    // Names, unloads and forgets every resource.
    void DeleteAllResources();
    int Count() const;

private:
    struct Node {
        gManagedResource *resource;
        Node *next;
    };
    Node *m_head = nullptr;
};

// The process-wide managed-resource list.
gResman &grResman();

// A registry of reference-counted objects. Slots are never compacted: a
// removed object leaves an empty slot that the next Add reuses, so indices of
// live objects stay stable. T derives from gRefCounter; DeleteAll names a
// leftover through T::RegistryName() (a C string).
template <class T> class CBaseCounterManager {
public:
    explicit CBaseCounterManager(int initialCapacity = 0) {
        if (initialCapacity > 0)
            Reserve(initialCapacity, 0);
    }
    ~CBaseCounterManager() { std::free(m_items); }
    CBaseCounterManager(const CBaseCounterManager &) = delete;
    CBaseCounterManager &operator=(const CBaseCounterManager &) = delete;

    // The slot index of the object: the first empty slot, else appended;
    // a full registry grows by half first.
    int Add(T *object) {
        for (int i = 0; i < m_count; ++i) {
            if (!m_items[i]) {
                m_items[i] = object;
                return i;
            }
        }
        if (m_count >= m_capacity)
            Reserve(m_capacity > 1 ? m_capacity + m_capacity / 2 : m_capacity + 1, m_count);
        m_items[m_count] = object;
        return m_count++;
    }

    // Clears the slot holding the object; nothing when absent.
    void Remove(const T *object) {
        for (int i = 0; i < m_count; ++i) {
            if (m_items[i] == object) {
                m_items[i] = nullptr;
                return;
            }
        }
    }

    // Deletes every registered object; one still referenced is reported as a
    // leftover first. Count and capacity become 0.
    void DeleteAll() {
        for (int i = 0; i < m_count; ++i) {
            T *object = m_items[i];
            if (!object)
                continue;
            m_items[i] = nullptr;
            if (object->refCount != 0)
                registryReport("CBaseCounterManager: %s", object->RegistryName());
            delete object;
        }
        Reserve(0, 0);
    }

    // Frees every registered block with memFree (registries of plain records).
    void Clear() {
        for (int i = 0; i < m_count; ++i)
            memFree(m_items[i]);
        Reserve(0, 0);
    }

    // A capacity of 0 clears; otherwise a new array of that capacity takes the
    // first used slots.
    void Reserve(int capacity, int used) {
        if (capacity <= 0) {
            std::free(m_items);
            m_items = nullptr;
            m_count = m_capacity = 0;
            return;
        }
        if (used > capacity)
            used = capacity;
        if (used > m_count)
            used = m_count;
        T **items = static_cast<T **>(std::calloc(static_cast<size_t>(capacity), sizeof(T *)));
        if (!items)
            memFatal("registry allocation");
        for (int i = 0; i < used; ++i)
            items[i] = m_items[i];
        std::free(m_items);
        m_items = items;
        m_capacity = capacity;
        m_count = used;
    }

    // The first registered object for which match(object) is true.
    template <class Match> T *FindIf(Match match) const {
        for (int i = 0; i < m_count; ++i)
            if (m_items[i] && match(m_items[i]))
                return m_items[i];
        return nullptr;
    }

    int Count() const { return m_count; }
    int Capacity() const { return m_capacity; }
    // The object in a slot (null for an empty or out-of-range slot).
    T *At(int i) const { return i >= 0 && i < m_count ? m_items[i] : nullptr; }

private:
    T **m_items = nullptr;
    int m_count = 0;
    int m_capacity = 0;
};
