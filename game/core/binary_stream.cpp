/*
 * Moves fixed-layout values between memory and little-endian files, and collects the section names
 * of ini files. An open call comes first and drops whatever the stream held. Each read then goes
 * through Take, which checks the bounds and advances the position, and each write goes through
 * Put, which hands the bytes to the open file. Both record trouble in one failure flag, which
 * CommitReplace consults before it renames anything. The section list copies names into one
 * character array and finds them again by offset.
 */
#include "game/core/binary_stream.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"

cBinaryStream::cBinaryStream() {
    m_text[0] = '\0';
}

cBinaryStream::~cBinaryStream() {
    Close();
}

void cBinaryStream::Close() {
    delete[] m_data;
    m_data = nullptr;
    if (m_file != nullptr) {
        fileClose(m_file);
        m_file = nullptr;
    }
    m_pos = 0;
    m_size = 0;
    m_failed = false;
    m_replacing = false;
}

bool cBinaryStream::OpenRead(const sFilePath &path) {
    Close();
    if (path.IsNull() || path.Length() == 0 || fileExists(path) == 0) {
        return false;
    }
    m_file = fileOpen(path, kFileRead);
    if (m_file == nullptr) {
        return false;
    }
    int size = fileGetSize(m_file);
    // An empty file leaves m_data null and still opens; the first read then fails in Take.
    if (size > 0) {
        m_data = new (std::nothrow) uint8_t[size_t(size)];
        if (m_data == nullptr) {
            errLog("Binary stream: no memory for a file of %d bytes\n", size);
            Close();
            return false;
        }
        // A short read keeps what arrived; the readers stop at its end.
        int got = fileRead(m_file, m_data, size);
        m_size = got > 0 ? got : 0;
    }
    return true;
}

bool cBinaryStream::OpenMemory(const void *bytes, int count) {
    Close();
    if (count < 0 || (count > 0 && bytes == nullptr)) {
        return false;
    }
    if (count > 0) {
        m_data = new (std::nothrow) uint8_t[size_t(count)];
        if (m_data == nullptr) {
            return false;
        }
        memcpy(m_data, bytes, size_t(count));
        m_size = count;
    }
    return true;
}

bool cBinaryStream::OpenWrite(const sFilePath &path) {
    Close();
    if (path.IsNull() || path.Length() == 0) {
        return false;
    }
    m_file = fileOpen(path, kFileWrite);
    return m_file != nullptr;
}

bool cBinaryStream::OpenReplace(const sFilePath &path) {
    Close();
    if (path.IsNull() || path.Length() == 0) {
        return false;
    }
    m_file = fileOpenReplace(path);
    m_replacing = m_file != nullptr;
    return m_replacing;
}

bool cBinaryStream::CommitReplace() {
    // The file and the failure state are copied out first because Close clears both. A stream
    // opened with OpenWrite is closed here and gives false.
    gFile *file = m_replacing ? m_file : nullptr;
    const bool wroteAll = !m_failed;
    if (file != nullptr && wroteAll) {
        m_file = nullptr; // the commit closes it
    }
    Close(); // abandons a replacement with a refused write
    return file != nullptr && wroteAll && fileCommitReplace(file) != 0;
}

const uint8_t *cBinaryStream::Take(int n) {
    // Comparing with the remainder avoids the overflow that m_pos + n could reach. With 10 bytes
    // and the position at 8, Take(4) finds 4 > 2, moves to 10 and returns null, so later reads
    // fail too instead of resuming in the middle of a record.
    if (m_data == nullptr || m_pos < 0 || n > m_size - m_pos) {
        m_failed = true;
        m_pos = m_size;
        return nullptr;
    }
    const uint8_t *p = m_data + m_pos;
    m_pos += n;
    return p;
}

int32_t cBinaryStream::ReadInt() {
    const uint8_t *p = Take(4);
    if (p == nullptr) {
        return 0;
    }
    // The first byte is the lowest: E8 03 00 00 gives 0x3E8, which is 1000. The bytes are widened
    // to unsigned before the shift, so a top byte of 80 or more does not overflow a signed int.
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return int32_t(v);
}

float cBinaryStream::ReadFloat() {
    const uint8_t *p = Take(4);
    if (p == nullptr) {
        return 0.0f;
    }
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float f;
    memcpy(&f, &v, 4);
    return f;
}

int8_t cBinaryStream::ReadByte() {
    const uint8_t *p = Take(1);
    return p != nullptr ? int8_t(p[0]) : int8_t(0);
}

sPoint cBinaryStream::ReadIntPair() {
    sPoint point;
    // Separate statements fix the order: x comes before y in the file.
    point.x = ReadInt();
    point.y = ReadInt();
    return point;
}

sColor cBinaryStream::ReadColor() {
    const uint8_t *p = Take(4);
    if (p == nullptr) {
        return sColor(0u);
    }
    // The bytes 10 20 30 FF become 0xFF102030.
    return sColor(uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 |
                  uint32_t(p[2]));
}

const char *cBinaryStream::ReadString() {
    m_text[0] = '\0';
    const uint8_t *lengthByte = Take(1);
    if (lengthByte == nullptr) {
        return m_text;
    }
    int n = int8_t(lengthByte[0]);
    if (n < 1) {
        return m_text;
    }
    // Takes one byte more than the text, so that the stored 0 is consumed as well: 03 'a' 'b' 'c'
    // 00 moves the position by 5 in all. n is at most 127 here, so the text and its terminator fit
    // in m_text.
    const uint8_t *p = Take(n + 1);
    if (p == nullptr) {
        return m_text;
    }
    memcpy(m_text, p, size_t(n));
    m_text[n] = '\0';
    return m_text;
}

bool cBinaryStream::Put(const void *bytes, int n) {
    if (m_file == nullptr) {
        return false;
    }
    if (fileWrite(m_file, bytes, n) != n) {
        m_failed = true;
        return false;
    }
    return true;
}

bool cBinaryStream::WriteInt(int32_t value) {
    uint32_t v = uint32_t(value);
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return Put(b, 4);
}

bool cBinaryStream::WriteFloat(float value) {
    uint32_t v;
    memcpy(&v, &value, 4);
    return WriteInt(int32_t(v));
}

bool cBinaryStream::WriteByte(uint8_t value) {
    return Put(&value, 1);
}

bool cBinaryStream::WriteIntPair(const sPoint &point) {
    bool ok = WriteInt(point.x);
    // The second write runs even when the first one failed; ok just carries the first result into
    // the answer.
    return WriteInt(point.y) && ok;
}

bool cBinaryStream::WriteColor(sColor color) {
    uint8_t b[4] = {uint8_t(color.R()), uint8_t(color.G()), uint8_t(color.B()), uint8_t(color.A())};
    return Put(b, 4);
}

bool cBinaryStream::WriteString(const char *text) {
    if (text == nullptr || m_file == nullptr) {
        return false;
    }
    size_t n = strlen(text);
    if (n > size_t(kMaxStringLength)) {
        errLog("Binary stream: a string of %d bytes is too long to store (at most %d)\n", int(n),
               kMaxStringLength);
        // Nothing has reached the file yet, but the record is now incomplete: the flag makes a
        // later CommitReplace leave the target alone.
        m_failed = true;
        return false;
    }
    uint8_t length = uint8_t(n);
    if (!Put(&length, 1)) {
        return false;
    }
    // An empty text is its length byte alone, because ReadString takes no 0 byte after a length of
    // 0.
    if (n == 0) {
        return true;
    }
    return Put(text, int(n) + 1);
}

cIniSectionList::cIniSectionList() {
    m_offsets.Reserve(50);
}

void cIniSectionList::AppendNamesOf(const sFilePath &path) {
    char probe[1];
    // The call with size 0 asks for the room needed; 1 or less is taken as no names.
    int needed = iniGetSectionNames(path, probe, 0);
    if (needed <= 1) {
        return;
    }
    std::string names(size_t(needed), '\0');
    int got = iniGetSectionNames(path, names.data(), needed);
    (void)got;
    int i = 0;
    // The names lie one after another, each with its terminator, and an empty one ends them. "ab"
    // and "cd" added to an empty list get the offsets 0 and 3.
    while (i < needed && names[size_t(i)] != '\0') {
        int start = m_names.Count();
        int len = int(strlen(names.c_str() + i));
        for (int k = 0; k <= len; k++) {
            m_names.PushBack(names[size_t(i + k)]);
        }
        // An offset stays right when m_names moves while growing; a pointer would not.
        m_offsets.PushBack(start);
        i += len + 1;
    }
}

void cIniSectionList::Load(const sFilePath &path) {
    m_names.count = 0;
    m_offsets.count = 0;
    if (path.IsNull() || path.Length() == 0 || fileExists(path) == 0) {
        return;
    }
    AppendNamesOf(path);
    for (int i = 0; i <= 8; i++) {
        char key[2] = {char('0' + i), '\0'};
        const char *value = iniGetString(path, "Include", key, "");
        if (value == nullptr || value[0] == '\0') {
            break;
        }
        std::string included(value); // the ini layer's buffer rotates
        AppendNamesOf(sFilePath(included.c_str()));
    }
}

const char *cIniSectionList::GetName(int i) const {
    // The unsigned comparison rejects a negative i as well.
    if (unsigned(i) >= unsigned(m_offsets.Count())) {
        return nullptr;
    }
    // Points into m_names, so the name must not be kept across another Load.
    return m_names.items + m_offsets[i];
}
