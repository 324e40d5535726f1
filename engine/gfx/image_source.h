#pragma once

// Where image files come from: the engine's file layer (pack or disk).

#include <cstddef>
#include <cstdint>

struct sFilePath;

// The whole file as a memAlloc block (given back with memFree), or null when
// it cannot be read; *size receives its length.
uint8_t *imgLoadFileBytes(const sFilePath &name, int *size);

// The name as UTF-8 in a buffer of the given size; false when it is null or
// does not fit.
bool imgPathToUtf8(const sFilePath &name, char *buffer, size_t size);
