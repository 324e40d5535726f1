#pragma once

#include "tests/game/level/level_fixtures.h"

namespace overlaytest {

using leveltest::WriteIni;

// The level tests' hub, factory and registry, with the overlay classes bound
// and the hint arrow's animation in the table.
class OverlayTest : public leveltest::LevelTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace overlaytest
