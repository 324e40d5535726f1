/*
 * Takes the global game state down in one fixed sequence: the pending screen switch first, then
 * the root window, then the map, the singletons and at last the ini cache.
 */
#include "tests/game/app_state_reset.h"

#include "engine/data/ini_file.h"
#include "game/app/app_flow.h"
#include "game/app/app_seams.h"
#include "game/app/game_hooks.h"
#include "game/app/game_sound.h"
#include "game/app/level_flow.h"
#include "game/core/animation_manager.h"
#include "game/core/test_switches.h"
#include "game/core/widgets/game_root.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/artefacts.h"
#include "game/players/player_list.h"

namespace gametest {

void ResetAppFlowState() {
    CancelPendingScreenSwitch();
    if (UIWnd *root = GetRootWindow()) {
        // The global pointer is emptied before the delete, so code that asks for the root during
        // destruction gets null.
        SetRootWindow(nullptr);
        uiDeleteWnd(root);
    }
    FreeGameMap();
    ResetAppState();
    ResetGameSound();
    ResetLevelFlow();
    ReleaseAppFlow();
    SetAppSeams(sAppSeams());
    ClearRegisteredGameWidgets();
    ClearTestSwitches();
    Core::cAnimationManager::Instance().Clear();
    cPlayerList::Instance().Clear();
    ReleaseArtefactList();
    iniUnloadAll();
}

} // namespace gametest
