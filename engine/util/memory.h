#pragma once

// The engine's byte blocks. Every block the engine hands out (conversion
// results, loaded files, duplicated texts) comes from memAlloc and goes back
// through memFree. The pack archive lends out blocks that lie inside its
// loaded entries; it claims them back through the free hook.

#include <cstddef>

// A block of n bytes from the C heap, or null when the heap has no room.
// memAlloc(0) gives a valid block of its own (never null for lack of size).
void *memAlloc(size_t n);

// Like memAlloc, but a failed allocation is fatal (see memFatal). For the
// containers and strings, which have no way to report a failure.
void *memAllocChecked(size_t n);

// Gives a block back. A null block does nothing. When a free hook is set it is
// asked first: it returns true when it took the block (a pack entry's data)
// and false when the block is an ordinary heap block, which memFree then
// frees itself.
void memFree(void *block);

// Installs the free hook (null removes it). Only one hook exists.
void memSetFreeHook(bool (*hook)(void *block));

// Writes "Quorvane: fatal: <what>" to standard error and aborts. Used where an
// allocation that the program cannot do without fails.
[[noreturn]] void memFatal(const char *what);
