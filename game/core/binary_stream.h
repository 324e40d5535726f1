#pragma once

#include <cstdint>

#include "engine/data/files.h"
#include "engine/util/containers.h"
#include "engine/util/math.h"

// Little-endian reader and writer of the game's binary files ("map.bin",
// "data/animations.bin"): ints, floats, bytes, int pairs, colours and short
// strings (a length byte read as signed, the characters and one 0 byte when the
// length is not 0). Files are read whole from disk (never from the pack).
//
// Reads never leave the data: a read past the end returns 0 or an empty text,
// moves to the end and sets a failure flag that stays set until the stream is
// closed, so a loader can read a record and test once. A write that fails or
// is refused sets the same flag.
class cBinaryStream {
public:
    static constexpr int kMaxStringLength = 127;

    cBinaryStream();
    ~cBinaryStream();
    cBinaryStream(const cBinaryStream &) = delete;
    cBinaryStream &operator=(const cBinaryStream &) = delete;

    // Opens the file for reading and reads it whole. False for a null or empty
    // path, a file that does not exist and a file that cannot be opened; an
    // existing empty file gives true with no data.
    bool OpenRead(const sFilePath &path);

    // Reads from a copy of the given bytes instead of a file (checks, tools).
    bool OpenMemory(const void *bytes, int count);

    // Creates (or empties) the file for the writers. False when it cannot.
    bool OpenWrite(const sFilePath &path);
    // Opens a temporary file beside path for the writers; path itself is
    // untouched until CommitReplace renames the temporary file over it. Close
    // (or the destructor) before the commit abandons the new content.
    bool OpenReplace(const sFilePath &path);
    // Flushes and closes the temporary file and renames it over its target:
    // true only when every write, the flush, the close and the rename
    // succeeded; otherwise the target is as it was. The stream is closed.
    bool CommitReplace();

    // Frees the data, closes the file; position, size and failure back to 0.
    void Close();

    int32_t ReadInt();
    float ReadFloat();
    int8_t ReadByte();
    sPoint ReadIntPair();
    // The stored red, green, blue, alpha bytes into an ARGB colour.
    sColor ReadColor();
    // The text is valid until the next string read. A length byte of 0 or
    // below gives an empty text and consumes only that byte.
    const char *ReadString();

    // Writers do nothing (false) without an open file.
    bool WriteInt(int32_t value);
    bool WriteFloat(float value);
    bool WriteByte(uint8_t value);
    bool WriteIntPair(const sPoint &point);
    bool WriteColor(sColor color);
    // A null text writes nothing. A text longer than 127 bytes cannot be read
    // back from its length byte: it is refused with an error-log message.
    bool WriteString(const char *text);

    bool HasFailed() const { return m_failed; }
    int GetPos() const { return m_pos; }
    int GetSize() const { return m_size; }
    bool IsAtEnd() const { return m_pos >= m_size; }

private:
    // The next n bytes, or null (and the failure flag) when fewer remain.
    const uint8_t *Take(int n);
    bool Put(const void *bytes, int n);

    gFile *m_file = nullptr;
    uint8_t *m_data = nullptr;
    char m_text[256];
    int m_pos = 0;
    int m_size = 0;
    bool m_failed = false;
    bool m_replacing = false;
};

// The section names of an ini file and of the files its section "Include"
// names under the keys "0" to "8" (up to the first empty one), in that order.
// Included files are not searched for includes of their own.
class cIniSectionList {
public:
    cIniSectionList();

    // Empties the list, then fills it; nothing more for a null or empty path or
    // a file that does not exist.
    void Load(const sFilePath &path);

    // The name at index i; null when i is not below the count.
    const char *GetName(int i) const;

    int GetCount() const { return m_offsets.Count(); }

private:
    void AppendNamesOf(const sFilePath &path);

    gArray<char> m_names;
    gArray<int> m_offsets;
};
