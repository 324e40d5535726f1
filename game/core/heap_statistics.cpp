#include "game/core/heap_statistics.h"

#include <cstdint>
#include <malloc.h>

#include "engine/data/error_log.h"
#include "game/core/game_log.h"

namespace {

struct sHeapFigures {
    int64_t blocks = 0;
    int64_t size = 0;
    int64_t overhead = 0;
};

sHeapFigures g_previous;
bool g_reportedUnavailable = false;

// The allocator's summary counters. An allocator that reports nothing at all
// (a sanitizer's, for one) cannot be counted.
bool QueryHeap(sHeapFigures *out) {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    struct mallinfo2 mi = mallinfo2();
    int64_t held = int64_t(mi.arena) + int64_t(mi.hblkhd);
    int64_t used = int64_t(mi.uordblks) + int64_t(mi.hblkhd);
    if (held == 0 && used == 0) {
        return false;
    }
    // No busy block count exists among the counters.
    out->blocks = -1;
    out->size = used;
    out->overhead = held > used ? held - used : 0;
    return true;
#else
    (void)out;
    return false;
#endif
}

int Clamp32(int64_t v) {
    if (v > INT32_MAX) {
        return INT32_MAX;
    }
    if (v < INT32_MIN) {
        return INT32_MIN;
    }
    return int(v);
}

} // namespace

void HeapStatistics(const char *label, int difference) {
    sHeapFigures now;
    if (!QueryHeap(&now)) {
        if (!g_reportedUnavailable) {
            g_reportedUnavailable = true;
            errLog("Heap statistics: the heap cannot be counted here\n");
        }
        return;
    }
    sHeapFigures shown = now;
    if (difference != 0) {
        shown.blocks =
            (now.blocks < 0 || g_previous.blocks < 0) ? -1 : now.blocks - g_previous.blocks;
        shown.size = now.size - g_previous.size;
        shown.overhead = now.overhead - g_previous.overhead;
    }
    g_previous = now;
    WriteLog("[Heap][ %s ][Total] blocks: %d, size:%d, overhead:%d", label != nullptr ? label : "",
             Clamp32(shown.blocks), Clamp32(shown.size / 1000), Clamp32(shown.overhead / 1000));
}
