#pragma once

#include "engine/util/containers.h"
#include "engine/util/strings.h"
#include "game/core/binary_stream.h"

struct sAnimInstance;

// A map object's reference to an animation of the table with a drawing
// offset. No reference count is taken: the table's own instance is pointed
// at. Stored in "map.ini" as "anim_" + name (the id; empty or "null" for none)
// with "animDelta_" + name + "x" / "y", and in "map.bin" as the id hash and
// the two offsets.
struct sAnimRef {
    sAnimInstance *anim = nullptr;
    int dx = 0;
    int dy = 0;

    // False (the reference unchanged) for an empty or "null" id; false with a
    // null animation for an id not in the table; else the offset is read too.
    bool ReadIni(const char *name, sFilePath file, const char *section);
    void ReadBin(cBinaryStream &stream);
    // The file is changed in the cache only, not saved.
    void WriteIni(sFilePath file, const char *section, const char *name) const;
    void WriteBin(cBinaryStream &stream) const;
};

// Lists: "anim_" + name + index from 0 up to the first empty or "null" id
// (ids not in the table are skipped); in binary an int32 count and the
// entries in list order (a hash not in the table keeps a null entry).
void ReadAnimRefListIni(const char *name, sFilePath file, const char *section,
                        gArray<sAnimRef> &list);
// Stops at the end of the stream (the stream's failure flag tells).
void ReadAnimRefListBin(gArray<sAnimRef> &list, cBinaryStream &stream);
void WriteAnimRefListIni(sFilePath file, const char *section, const char *name,
                         const gArray<sAnimRef> &list);
void WriteAnimRefListBin(cBinaryStream &stream, const gArray<sAnimRef> &list);
