// Fuzz target of the sprite sidecar reader: any text parses or is refused,
// and a parsed one reads its frames without leaving the loaded bytes.
#include <cstdint>
#include <vector>

#include "engine/gfx/sprite_sidecar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The reader sees exactly the loaded bytes: copy them so that any read
    // past the end is caught.
    std::vector<char> text(data, data + size);
    sXmlNode doc;
    if (xmlParse(text.data(), text.size(), doc)) {
        sSidecar sidecar;
        sprReadSidecar(doc, sidecar);
    }
    return 0;
}
