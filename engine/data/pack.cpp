// The pack archive: one file holding many data files. Byte 0 is the version;
// then records follow to the end of the file, each a u32 little-endian size,
// the name up to and including its zero byte, from version 2 on one pad byte
// when the offset after the zero is odd, then the data. There is no magic, no
// count and no directory.
//
// Entries are loaded on first use and shared: every fileLoad of an entry
// hands out the same block and raises its use count, every memFree of it
// lowers the count, and the last one frees the block.

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/files_internal.h"
#include "engine/platform/fs/file_system.h"
#include "engine/util/memory.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxEntryName = 254;  // chars an entry keeps
constexpr int kMaxNameBytes = 1024; // a name's zero must come within these

struct sPackEntry {
    char name[256];
    unsigned char *data; // the loaded bytes (size + 1, ends with a 0) or null
    int pack;            // index in the pack table
    long long offset;    // where the entry's bytes begin in the pack
    int size;
    int useCount; // wide enough that many holders of one block cannot wrap it
};

struct sPack {
    std::string name;
    FILE *file;
    long long size;
};

// A block still lent out when its pack was closed: it lives on until its
// last memFree.
struct sOrphan {
    unsigned char *data;
    int size;
    int useCount;
};

std::mutex g_mutex; // the free hook may be called from any thread
std::vector<sPackEntry> g_entries;
std::vector<sPack> g_packs;
std::vector<sOrphan> g_orphans;
bool g_hookSet = false;

int FindLocked(const char *name) {
    for (size_t i = 0; i < g_entries.size(); ++i) {
        if (strPathEqual(g_entries[i].name, name) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool InRange(const unsigned char *data, int size, const void *block) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t p = reinterpret_cast<uintptr_t>(block);
    return p >= start && p <= start + static_cast<uintptr_t>(size);
}

// memFree asks here first: true when the block was a lent pack block.
bool PackFreeHook(void *block) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (sPackEntry &e : g_entries) {
        if (e.data != nullptr && InRange(e.data, e.size, block)) {
            if (--e.useCount <= 0) {
                std::free(e.data);
                e.data = nullptr;
                e.useCount = 0;
            }
            return true;
        }
    }
    for (size_t i = 0; i < g_orphans.size(); ++i) {
        if (InRange(g_orphans[i].data, g_orphans[i].size, block)) {
            if (--g_orphans[i].useCount <= 0) {
                std::free(g_orphans[i].data);
                g_orphans.erase(g_orphans.begin() + static_cast<long>(i));
            }
            return true;
        }
    }
    return false;
}

// Grows the entry table the way it always has: from room for 100 entries,
// a full table to count + capacity / 2 + 1.
void ReserveForOneMore() {
    if (g_entries.capacity() == 0) {
        g_entries.reserve(100);
    } else if (g_entries.size() == g_entries.capacity()) {
        g_entries.reserve(g_entries.size() + g_entries.capacity() / 2 + 1);
    }
}

// Reads n bytes at the offset straight from the file (not through the
// stream's buffer, which may hold bytes of the pack as it was when opened).
bool ReadAt(FILE *file, long long offset, void *buffer, size_t n) {
    unsigned char *p = static_cast<unsigned char *>(buffer);
    const int fd = fileno(file);
    while (n > 0) {
        const ssize_t got = pread(fd, p, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        p += got;
        n -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

// Messages formed while the tables are locked, written once they are not
// (the log may itself load files).
class cDeferredLog {
public:
    void Add(const char *format, ...) __attribute__((format(printf, 2, 3))) {
        char buffer[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        m_lines.push_back(buffer);
    }
    ~cDeferredLog() {
        for (const std::string &line : m_lines) {
            errLog("%s", line.c_str());
        }
    }

private:
    std::vector<std::string> m_lines;
};

} // namespace

int filePackOpen(const sFilePath &path) {
    const std::string name = qvfiles::NarrowName(path);
    if (name.empty()) {
        return 0;
    }
    cDeferredLog log; // declared before the lock: written after it is released
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const sPack &p : g_packs) {
        if (strPathEqual(p.name.c_str(), name.c_str()) == 0) {
            return 0;
        }
    }
    FILE *file = std::fopen(fsResolvePath(name.c_str()).c_str(), "rb");
    if (file == nullptr) {
        return 0;
    }
    struct stat st;
    if (fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(file);
        return 0;
    }
    const long long fileSize = static_cast<long long>(st.st_size);
    if (g_packs.capacity() == 0) {
        g_packs.reserve(1);
    }
    g_packs.push_back(sPack{name, file, fileSize});
    const int packIndex = static_cast<int>(g_packs.size()) - 1;
    if (!g_hookSet) {
        memSetFreeHook(PackFreeHook);
        g_hookSet = true;
    }
    if (fileSize == 0) {
        return 1;
    }

    const int version = std::fgetc(file);
    long long offset = 1;
    int result = 1;
    int added = 0;
    while (offset < fileSize) {
        const long long recordStart = offset;
        unsigned char sizeBytes[4];
        if (std::fread(sizeBytes, 1, 4, file) != 4) {
            log.Add("Pack archive (%s) is damaged: record at offset %lld is cut short; %d "
                    "entries kept\n",
                    name.c_str(), recordStart, added);
            result = -1;
            break;
        }
        offset += 4;
        const uint32_t size =
            static_cast<uint32_t>(sizeBytes[0]) | static_cast<uint32_t>(sizeBytes[1]) << 8 |
            static_cast<uint32_t>(sizeBytes[2]) << 16 | static_cast<uint32_t>(sizeBytes[3]) << 24;
        char entryName[kMaxNameBytes];
        int length = 0;
        bool ended = false;
        bool cut = false;
        while (length < kMaxNameBytes) {
            const int c = std::fgetc(file);
            if (c == EOF) {
                cut = true;
                break;
            }
            ++offset;
            if (c == 0) {
                ended = true;
                break;
            }
            entryName[length++] = c == '\\' ? '/' : static_cast<char>(c);
        }
        if (cut) {
            log.Add("Pack archive (%s) is damaged: the name of the record at offset %lld is "
                    "cut short; %d entries kept\n",
                    name.c_str(), recordStart, added);
            result = -1;
            break;
        }
        if (!ended) {
            log.Add("Pack archive (%s) is damaged: no end of name within %d bytes at offset "
                    "%lld; %d entries kept\n",
                    name.c_str(), kMaxNameBytes, recordStart, added);
            result = -1;
            break;
        }
        entryName[length] = 0;
        if (version >= 2 && (offset & 1) != 0) {
            offset += 1;
        }
        if (offset + static_cast<long long>(size) > fileSize) {
            log.Add("Pack archive (%s) is damaged: record \"%.254s\" at offset %lld runs past the "
                    "end of the file; %d entries kept\n",
                    name.c_str(), entryName, recordStart, added);
            result = -1;
            break;
        }
        if (length > kMaxEntryName) {
            log.Add("Pack archive (%s): record name at offset %lld is longer than %d bytes; "
                    "record skipped\n",
                    name.c_str(), recordStart, kMaxEntryName);
        } else if (size > static_cast<uint32_t>(INT_MAX - 1)) {
            log.Add("Pack archive (%s): record \"%s\" is too large (%u bytes); record skipped\n",
                    name.c_str(), entryName, size);
        } else if (FindLocked(entryName) < 0) {
            ReserveForOneMore();
            sPackEntry e;
            std::memcpy(e.name, entryName, static_cast<size_t>(length) + 1);
            e.data = nullptr;
            e.pack = packIndex;
            e.offset = offset;
            e.size = static_cast<int>(size);
            e.useCount = 0;
            g_entries.push_back(e);
            ++added;
        }
        offset += static_cast<long long>(size);
        if (offset < fileSize && fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0) {
            log.Add("Pack archive (%s): cannot seek to offset %lld; %d entries kept\n",
                    name.c_str(), offset, added);
            result = -1;
            break;
        }
    }
    return result;
}

void filePackClose() {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (sPackEntry &e : g_entries) {
        if (e.data != nullptr) {
            if (e.useCount > 0) {
                g_orphans.push_back(sOrphan{e.data, e.size, e.useCount});
            } else {
                std::free(e.data);
            }
            e.data = nullptr;
        }
    }
    for (sPack &p : g_packs) {
        std::fclose(p.file);
    }
    std::vector<sPackEntry>().swap(g_entries);
    std::vector<sPack>().swap(g_packs);
}

int filePackFind(const sFilePath &name) {
    const std::string n = qvfiles::NarrowName(name);
    if (n.empty()) {
        return -1;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    return FindLocked(n.c_str());
}

int filePackGetEntryCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return static_cast<int>(g_entries.size());
}

const char *filePackGetEntryName(int index) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (index < 0 || index >= static_cast<int>(g_entries.size())) {
        return nullptr;
    }
    return g_entries[static_cast<size_t>(index)].name;
}

int filePackGetEntrySize(int index) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (index < 0 || index >= static_cast<int>(g_entries.size())) {
        return -1;
    }
    return g_entries[static_cast<size_t>(index)].size;
}

int filePackGetEntryUseCount(int index) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (index < 0 || index >= static_cast<int>(g_entries.size())) {
        return -1;
    }
    return g_entries[static_cast<size_t>(index)].useCount;
}

namespace qvfiles {

bool PackHas(const std::string &name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    const int i = FindLocked(name.c_str());
    return i >= 0 && g_entries[static_cast<size_t>(i)].size > 0;
}

bool PackLoad(const std::string &name, const void **out, int *size) {
    *out = nullptr;
    *size = 0;
    std::unique_lock<std::mutex> lock(g_mutex);
    const int i = FindLocked(name.c_str());
    if (i < 0 || g_entries[static_cast<size_t>(i)].size <= 0) {
        return false;
    }
    sPackEntry &e = g_entries[static_cast<size_t>(i)];
    FILE *file = g_packs[static_cast<size_t>(e.pack)].file;
    const std::string packName = g_packs[static_cast<size_t>(e.pack)].name;

    if (EndsWithZ(name)) {
        // A compressed entry is unpacked into a block of the caller's own;
        // the packed bytes are not kept.
        unsigned char *raw = static_cast<unsigned char *>(std::malloc(static_cast<size_t>(e.size)));
        if (raw == nullptr || !ReadAt(file, e.offset, raw, static_cast<size_t>(e.size))) {
            std::free(raw);
            lock.unlock();
            errLog("Cannot read \"%s\" from pack archive (%s)\n", name.c_str(), packName.c_str());
            return true;
        }
        const long long rawSize = e.size;
        lock.unlock();
        void *block = nullptr;
        const char *reason = "";
        const int n = Unpack(raw, rawSize, &block, &reason);
        std::free(raw);
        if (n == 0 && block == nullptr) {
            errLog("Cannot unpack compressed file (%s) from pack archive (%s): %s\n", name.c_str(),
                   packName.c_str(), reason);
        }
        *out = block;
        *size = n;
        if (n == 0 && block != nullptr) {
            memFree(block); // unpacked to nothing: counts as empty
            *out = nullptr;
        }
        return true;
    }

    if (e.data == nullptr) {
        unsigned char *data =
            static_cast<unsigned char *>(std::malloc(static_cast<size_t>(e.size) + 1));
        if (data == nullptr || !ReadAt(file, e.offset, data, static_cast<size_t>(e.size))) {
            std::free(data);
            lock.unlock();
            errLog("Cannot read \"%s\" from pack archive (%s)\n", name.c_str(), packName.c_str());
            return true;
        }
        data[e.size] = 0;
        e.data = data;
        e.useCount = 0;
    }
    ++e.useCount;
    *out = e.data;
    *size = e.size;
    return true;
}

} // namespace qvfiles
