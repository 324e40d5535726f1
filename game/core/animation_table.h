#pragma once

#include <cstdint>

#include "engine/util/strings.h"
#include "game/core/binary_stream.h"

// The records of "data/animations.bin": an int32 count, then per animation its
// id, group, path and alpha texts, the period, the frame count and seven flag
// bytes (flipX, flipY, loop, reverse, centre, add, holdLastFrame). No header,
// version or checksum.
struct sAnimTableRecord {
    static constexpr int kTextSize = cBinaryStream::kMaxStringLength + 1;

    char id[kTextSize] = {};
    char group[kTextSize] = {};
    char path[kTextSize] = {};
    char alpha[kTextSize] = {};
    int32_t period = 1000;
    uint8_t frames = 1;
    uint8_t flipX = 0;
    uint8_t flipY = 0;
    uint8_t loop = 1;
    uint8_t reverse = 0;
    uint8_t centre = 1;
    uint8_t add = 0;
    uint8_t holdLastFrame = 0;
};

// The smallest record: four empty texts, the period and eight bytes.
constexpr int kAnimTableMinRecordSize = 16;

// One record; false when the stream ran out inside it.
bool ReadAnimTableRecord(cBinaryStream &stream, sAnimTableRecord *record);
bool WriteAnimTableRecord(cBinaryStream &stream, const sAnimTableRecord &record);

// The table compiler. The source is an ini file with one section per
// animation, its name the id, and the keys "group", "path", "alpha",
// "period", "frames" and the flags "flipX", "flipY", "loop", "reverse",
// "centre", "add", "holdLastFrame" (0 or 1; loop and centre default to 1,
// period to 1000, frames to 1). Records are written in section order.
// Returns the number of records, or -1 after writing every fault of the
// source to the error log (nothing is written then).
int CompileAnimationTable(sFilePath source, sFilePath table);

// Faults are also printed on the standard error (for tools).
void SetAnimationTableEcho(bool echo);

// The table back in the source form, records in file order; false (with an
// error-log message) for a missing, short or lying table.
bool DumpAnimationTable(sFilePath table, gHeapStr *text);
