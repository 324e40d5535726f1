#include "engine/gfx/image_source.h"

#include <cstdio>
#include <cstring>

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
    char path[1024];
    if (!imgPathToUtf8(name, path, sizeof path))
        return nullptr;
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return nullptr;
    uint8_t *data = nullptr;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    if (length >= 0 && length < 0x7FFFFFFF && std::fseek(f, 0, SEEK_SET) == 0) {
        data = static_cast<uint8_t *>(memAlloc(static_cast<size_t>(length) + 1));
        if (data &&
            std::fread(data, 1, static_cast<size_t>(length), f) != static_cast<size_t>(length)) {
            memFree(data);
            data = nullptr;
        }
    }
    std::fclose(f);
    if (!data)
        return nullptr;
    data[length] = 0;
    *size = static_cast<int>(length);
    return data;
}
