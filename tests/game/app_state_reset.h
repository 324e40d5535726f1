#pragma once

namespace gametest {

// Sets the application's global state back to program start: a pending
// screen switch, the root window and its screens, the game map, the app
// state, the game sound, the level flow, the app flow and its seams, the
// registered widgets, the test switches, the animations, the players, the
// artefact list and the cached ini files.
void ResetAppFlowState();

} // namespace gametest
