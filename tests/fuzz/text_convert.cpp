// Fuzz target of the text conversions: any bytes convert from UTF-8 and
// from Windows-1251 without leaving their buffers, and the UTF-16 result of
// a valid UTF-8 text converts back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/util/memory.h"
#include "engine/util/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 4096)
        return 0;
    std::vector<char> text(data, data + size);
    text.push_back(0);
    const int length = static_cast<int>(std::strlen(text.data()));

    char16_t *wide = strUtf8ToWideAllocN(text.data(), length);
    if (wide) {
        char *back = strWideToUtf8Alloc(wide);
        // Our decoder accepts exactly the well-formed UTF-8 texts (strIsUtf8
        // is looser: it also takes five-byte leads), so only a text without
        // U+FFFD in its conversion must come back byte for byte.
        bool replaced = false;
        for (const char16_t *p = wide; *p; ++p)
            replaced = replaced || *p == 0xFFFD;
        if (back && !replaced && std::strcmp(back, text.data()) != 0)
            std::abort();
        memFree(back);
        memFree(wide);
    }
    char16_t small[8];
    strUtf8ToWide(text.data(), small, sizeof small / sizeof small[0]);
    char narrow[8];
    strWideToUtf8(small, narrow, sizeof narrow);
    memFree(strCp1251ToUtf8Alloc(text.data(), length));
    strIsUtf8(text.data(), length);
    return 0;
}
