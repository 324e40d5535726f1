// The engine widget tests' fixture (headless device, block font, sprite
// writers) serves the hint window's drawing test too.
#include "tests/engine/ui/ui_fixture.cpp" // NOLINT(bugprone-suspicious-include)
