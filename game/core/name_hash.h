#pragma once

#include <cstdint>

// Name hashes: object types and sub-types, object names and tags, animation
// and sprite names are compared by these 32-bit values everywhere in the game.

// MurmurHash2 (32-bit) with seed 12345 over `length` bytes. A length of 0 is
// the hash of nothing, not 0.
uint32_t HashName(uint32_t length, const void *bytes);

// HashName over a zero-terminated text without its terminator; 0 for a null
// or empty text. Names are hashed exactly as written (case-sensitive).
uint32_t HashString(const char *text);
