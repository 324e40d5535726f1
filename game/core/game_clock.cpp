#include "game/core/game_clock.h"

#include <cstdint>

namespace {
int32_t g_gameClock = 0;
}

namespace Game {

int GetGameClock() {
    return g_gameClock;
}

void SetGameClock(int ms) {
    g_gameClock = ms;
}

void AdvanceGameClock(int ms) {
    // Wraps like the 32-bit counter it is, without signed overflow.
    g_gameClock = int32_t(uint32_t(g_gameClock) + uint32_t(ms));
}

} // namespace Game
