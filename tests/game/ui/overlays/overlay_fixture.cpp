#include "tests/game/ui/overlays/overlay_fixture.h"

#include "game/core/animation_manager.h"
#include "game/ui/overlays/overlays.h"

// The level tests' fixture serves the overlay tests too.
#include "tests/game/level/level_fixtures.cpp" // NOLINT(bugprone-suspicious-include)

namespace overlaytest {

void OverlayTest::SetUp() {
    LevelTest::SetUp();
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    anims.AddDef("ObjectHint_Arrow", "");
    anims.Sort();
    InstallOverlays();
}

void OverlayTest::TearDown() {
    UninstallOverlays();
    LevelTest::TearDown();
}

} // namespace overlaytest
