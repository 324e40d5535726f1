// Feeds arbitrary bytes to the binary stream reader: first as the animation
// table's record layout (a count, then strings, an int and flag bytes per
// record), then as a mixture of reads chosen by the data itself. Every read
// must stay inside the data and a short input must end in the failure flag.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/core/binary_stream.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        abort();
    }
}

void ReadAsAnimationTable(cBinaryStream &s) {
    int count = s.ReadInt();
    for (int i = 0; i < count && !s.HasFailed(); i++) {
        for (int k = 0; k < 4; k++) {
            const char *text = s.ReadString();
            Check(strlen(text) <= size_t(cBinaryStream::kMaxStringLength));
        }
        s.ReadInt();
        for (int k = 0; k < 8; k++) {
            s.ReadByte();
        }
        Check(s.GetPos() <= s.GetSize());
    }
}

void ReadMixed(cBinaryStream &s) {
    while (!s.IsAtEnd()) {
        int before = s.GetPos();
        switch (uint8_t(s.ReadByte()) % 6) {
        case 0:
            s.ReadInt();
            break;
        case 1:
            s.ReadFloat();
            break;
        case 2:
            s.ReadIntPair();
            break;
        case 3:
            s.ReadColor();
            break;
        case 4:
            Check(strlen(s.ReadString()) <= size_t(cBinaryStream::kMaxStringLength));
            break;
        default:
            s.ReadByte();
            break;
        }
        Check(s.GetPos() > before && s.GetPos() <= s.GetSize());
    }
    // Past the end: zeros and the flag.
    Check(s.ReadInt() == 0);
    Check(s.HasFailed());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    cBinaryStream s;
    Check(s.OpenMemory(data, int(size)));
    ReadAsAnimationTable(s);
    Check(s.OpenMemory(data, int(size)));
    ReadMixed(s);
    return 0;
}
