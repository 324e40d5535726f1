#include "game/core/heap_statistics.h"

#include <cstdint>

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

// The heap walk: busy blocks, bytes in use and overhead. The C library here
// has no walk over its blocks and its summary counters hold no count of busy
// blocks, so the heap cannot be counted: figures without the block count
// would not be the statistics the log line states.
bool QueryHeap(sHeapFigures *out) {
    (void)out;
    return false;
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
