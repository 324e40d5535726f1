#pragma once

// Heap statistics for the game log, at the application-loading stages.
// Logs "[Heap][ %s ][Total] blocks: %d, size:%d, overhead:%d" with the label,
// the busy block count, the bytes in use / 1000 and the heap's overhead / 1000:
// the totals, or with the difference flag the change since the previous call
// (the totals are kept for the next call either way). When the heap cannot be
// counted, nothing is logged and the error log says so once.
//
// The C library here offers no walk over its blocks: the figures come from its
// summary counters. The bytes in use include the block headers; "overhead" is
// what the heap holds from the system beyond the bytes in use; the counters
// hold no count of busy blocks, so the block figure is -1 (not counted).
void HeapStatistics(const char *label, int difference);
