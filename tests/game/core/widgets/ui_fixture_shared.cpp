// The engine widget tests' fixture (headless device, block font, sprite
// writers, input as the frame hands it on) serves these tests too.
#include "tests/engine/ui/ui_fixture.cpp" // NOLINT(bugprone-suspicious-include)
