#pragma once

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "game/app/game_parts.h"
#include "game/core/animation_calls.h"
#include "game/core/animation_manager.h"
#include "game/ui/interface/level_interface.h"
#include "game/ui/menus/menu_screens.h"
#include "game/ui/overlays/overlays.h"
#include "game/ui/story/story_windows.h"

// The game as its program sets it up, for the fuzz targets that read what
// the game reads: the shipped data files of the fuzz tree's own copy (made
// at build time into QV_FUZZ_GAME_DIR) reached as "data/" from the current
// folder, the animation table loaded from it without pictures, and every
// library's tables and classes filled by the game's own register calls.
inline void InstallShippedGame() {
    static bool done = false;
    if (done)
        return;
    done = true;
    if (access("data", F_OK) != 0 && symlink(QV_FUZZ_GAME_DIR "/data", "data") != 0) {
        std::perror("fuzz: the shipped data folder");
        std::abort();
    }
    sAnimEngineCalls calls;
    calls.loadSprite = [](const char *, const char *) -> CBaseSprite * { return nullptr; };
    animSetEngineCalls(calls);
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    if (!anims.BeginLoad("data/animations.bin")) {
        std::fprintf(stderr, "fuzz: %s/data/animations.bin does not load\n", QV_FUZZ_GAME_DIR);
        std::abort();
    }
    anims.LoadAll();
    InstallMenuScreens();
    InstallStoryWindows();
    InstallOverlays();
    Interface::InstallLevelInterface();
    InstallGameParts();
}
