// The waystone program: the game's hooks on the engine's frame, with the
// real window's back end available beside the headless one. The screens and
// windows that live above the application (menus, the book and the comics,
// the in-level interface, the overlays of a level) put themselves into its
// tables before it starts.

#include "engine/platform/sdl2/sdl2_backend.h"
#include "game/app/game_hooks.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/story_windows.h"

int main(int argc, char **argv) {
    sdl2RegisterBackend();
    InstallMenuScreens();
    InstallStoryWindows();
    InstallOverlays();
    Interface::InstallLevelInterface();
    return RunWaystone(argc, argv);
}
