/*
 * Keeps one atomic pointer, which any thread may set or read without locking.
 */
#include "engine/platform/audio/audio_output.h"

#include <atomic>

namespace {
std::atomic<CAudioOutput *> g_output{nullptr};
}

void audioSetOutput(CAudioOutput *output) {
    g_output.store(output);
}

CAudioOutput *audioGetOutput() {
    return g_output.load();
}
