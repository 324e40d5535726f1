// Any bytes as a headless input script: parsed, and when accepted, played
// into a queue on the virtual clock.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/headless_backend.h"
#include "engine/platform/headless_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    sHeadlessConfig config;
    std::string error;
    const std::string text(reinterpret_cast<const char *>(data), size);
    if (!scriptParse(text, &config.script, &error)) {
        return 0;
    }
    config.maxFrames = 50;
    CHeadlessBackend backend(std::move(config));
    CPlatformQueue queue;
    sPlatMessage message;
    for (int frame = 0; frame < 50; ++frame) {
        backend.PumpEvents(queue);
        if (queue.Empty()) {
            backend.WaitEvents(queue);
        }
        while (queue.Take(&message)) {
        }
        backend.FramePassed(queue);
    }
    return 0;
}
