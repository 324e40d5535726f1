// Particle parameter blocks from outside bytes: the reader takes any size
// (only 128 bytes give parameters), and whatever it decodes must run through
// emission, motion and death without fault. The same bytes are also read as
// the text form of partc.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/util/math.h"
#include "game/objects/effects/emitter_params.h"
#include "game/objects/effects/particle_emitter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static auto emitter = std::make_unique<sParticleEmitter>();
    const int n = size > 4096 ? 4096 : static_cast<int>(size);
    mathMTInit(1);
    LoadEmitterParamsFromMemory(emitter.get(), data, n, nullptr);
    FireEmitterAt(emitter.get(), 100.0f, 100.0f);
    for (int i = 0; i < 12; ++i) {
        MoveEmitter(emitter.get(), 100.0f + float(i), 100.0f);
        UpdateEmitter(emitter.get(), i == 5 ? 0.5f : 0.025f);
        if (emitter->alive < 0 || emitter->alive > kEmitterPoolSize) {
            __builtin_trap();
        }
    }
    DrawEmitter(*emitter); // no actor: nothing drawn

    sEmitterParams params;
    char message[256];
    if (ParseEmitterSource(reinterpret_cast<const char *>(data), n, "fuzz.ini", &params, message,
                           sizeof message)) {
        uint8_t block[kEmitterParamsSize];
        EncodeEmitterParams(params, block);
        sEmitterParams back;
        if (!DecodeEmitterParams(block, kEmitterParamsSize, &back)) {
            __builtin_trap();
        }
        char text[4096];
        FormatEmitterSource(back, text, sizeof text);
    }
    return 0;
}
