#include "engine/gfx/image_source.h"

#include <cstring>

#include "engine/data/files.h"
#include "engine/util/memory.h"
#include "engine/util/strings.h"

bool imgPathToUtf8(const sFilePath &name, char *buffer, size_t size) {
    if (name.IsNull() || !buffer || size == 0)
        return false;
    if (name.isWide) {
        const int needed = strWideToUtf8Length(name.Wide());
        if (needed < 0 || static_cast<size_t>(needed) >= size)
            return false;
        strWideToUtf8(name.Wide(), buffer, size);
        return true;
    }
    const size_t n = std::strlen(name.Narrow());
    if (n >= size)
        return false;
    std::memcpy(buffer, name.Narrow(), n + 1);
    return true;
}

uint8_t *imgLoadFileBytes(const sFilePath &name, int *size) {
    *size = 0;
    if (name.IsNull())
        return nullptr;
    // The block is never written to: the decoders copy the pixels out and only
    // give the block back with memFree, which also returns lent pack blocks.
    const void *block = nullptr;
    const int length = fileLoad(name, &block);
    if (length <= 0 || !block) {
        if (block)
            fileFree(block);
        return nullptr;
    }
    *size = length;
    return static_cast<uint8_t *>(const_cast<void *>(block));
}
