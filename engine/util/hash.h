#pragma once

// Name hashes: MurmurHash2 (32-bit) as the engine uses it for sprite names
// and paths, and as the game uses it for every name it compares by hash.

#include <cstddef>
#include <cstdint>

// MurmurHash2 over `length` bytes (multiplier 0x5bd1e995, shift 24, the
// seed xor the length, tail bytes 3, 2, 1, final shifts 13 and 15).
uint32_t strMurmurHash2Bytes(const void *bytes, size_t length, uint32_t seed);

// MurmurHash2 over the bytes of a zero-terminated text (0 bytes for null).
uint32_t strMurmurHash2(const char *text, uint32_t seed);

// The hash of a path: 0 for a null or empty name; otherwise the name with
// 'A'..'Z' lower-cased and '/' turned into '\' (at most 259 characters),
// hashed with seed 12345. Equal paths in any case and with either slash
// hash alike.
uint32_t strHashPath(const char *name);
