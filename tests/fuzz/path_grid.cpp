// Feeds arbitrary bytes to the path grid reader: the first 16 bytes choose
// two points (the second near the first), a mask and an obstacle rectangle;
// the rest is read as the grid part of a map file. A search runs on that
// grid, with or without a blocking list: a found path begins and ends at the
// centres of the asked cells, the blocking list holds no id twice and the
// cell flags keep to their seven bits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/core/binary_stream.h"
#include "game/level/path/path_finder.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        abort();
    }
}

int16_t Read16(const uint8_t *data) {
    int16_t v;
    memcpy(&v, data, 2);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 16) {
        return 0;
    }
    static Map::cPathFinder *finder = new Map::cPathFinder();
    const sPoint from{Read16(data), Read16(data + 2)};
    // The goal within 25 cells of the start: the search explores about a disc
    // of that radius, which keeps a run short.
    const sPoint to{from.x + static_cast<int8_t>(data[4]) * 2,
                    from.y + static_cast<int8_t>(data[5]) * 2};
    const int mask = data[8] & 3;
    const sPoint topLeft{Read16(data + 10) % 1100, Read16(data + 12) % 800};
    const sPoint bottomRight{topLeft.x + data[14], topLeft.y + data[15]};

    cBinaryStream stream;
    stream.OpenMemory(data + 16, static_cast<int>(size - 16));
    finder->LoadGrid(1024, 768, &stream);
    for (int y = 0; y < finder->GetHeight(); ++y) {
        for (int x = 0; x < finder->GetWidth(); ++x) {
            Check((finder->GetCell(x, y).flags & 0x80) == 0);
        }
    }

    // One search per input (searches are the slow part): plain, or one that
    // collects the obstacles it meets.
    tPointPath path;
    tIdList ids;
    finder->FindPath(path, from, to, mask, (data[8] & 4) != 0 ? &ids : nullptr);
    if (!path.Empty()) {
        Check(path[0] == (sPoint{from.x / 10 * 10 + 5, from.y / 10 * 10 + 5}));
        Check(path[path.Count() - 1] == (sPoint{to.x / 10 * 10 + 5, to.y / 10 * 10 + 5}));
    }
    for (int i = 0; i < ids.Count(); ++i) {
        for (int k = i + 1; k < ids.Count(); ++k) {
            Check(ids[i] != ids[k]);
        }
    }
    // An obstacle set and cleared again leaves its cells free: no other
    // rectangle is live after a load.
    finder->SetRectObstacle(data[9], bottomRight, topLeft, true);
    finder->SetRectObstacle(data[9], bottomRight, topLeft, false);
    Check(finder->IsRectFreeOfObjects(bottomRight, topLeft));
    return 0;
}
