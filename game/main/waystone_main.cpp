// The waystone program: the game's hooks on the engine's frame, with the
// real window's back end available beside the headless one.

#include "engine/platform/sdl2/sdl2_backend.h"
#include "game/app/game_hooks.h"

int main(int argc, char **argv) {
    sdl2RegisterBackend();
    return RunWaystone(argc, argv);
}
