#pragma once

// Heap statistics for the game log, at the application-loading stages.
// Logs "[Heap][ %s ][Total] blocks: %d, size:%d, overhead:%d" with the label,
// the busy block count, the bytes in use / 1000 and the heap's overhead / 1000:
// the totals, or with the difference flag the change since the previous call
// (the totals are kept for the next call either way). When the heap cannot be
// counted, nothing is logged and the error log says so once.
//
// The C library here offers no walk over its blocks and no count of busy
// blocks, so on this platform the heap is not counted: nothing is logged.
void HeapStatistics(const char *label, int difference);
