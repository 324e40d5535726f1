/*
 * Wraps the C heap and lets one process-wide hook, held in an atomic pointer, claim a block before
 * memFree passes it to free.
 */
#include "engine/util/memory.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<bool (*)(void *)> g_freeHook{nullptr};

} // namespace

void *memAlloc(size_t n) {
    return std::malloc(n == 0 ? 1 : n);
}

void *memAllocChecked(size_t n) {
    void *block = memAlloc(n);
    if (block == nullptr) {
        memFatal("out of memory");
    }
    return block;
}

void memFree(void *block) {
    if (block == nullptr) {
        return;
    }
    // Acquire pairs with the release store in memSetFreeHook, so whatever was written before the
    // hook was installed is visible when it runs.
    bool (*hook)(void *) = g_freeHook.load(std::memory_order_acquire);
    if (hook != nullptr && hook(block)) {
        return;
    }
    std::free(block);
}

void memSetFreeHook(bool (*hook)(void *block)) {
    g_freeHook.store(hook, std::memory_order_release);
}

void memFatal(const char *what) {
    std::fprintf(stderr, "Quorvane: fatal: %s\n", what != nullptr ? what : "(null)");
    std::fflush(stderr);
    std::abort();
}
