#pragma once

// Joins the parts of the game that are built in separate folders: the level
// model's hooks get the effects, the music playlist, the flying messages, the
// buildings, the bonus places and the level's darkness; the level view's
// hooks get the level flow, the level effects, the cursor's light in the
// darkness, the path debug overlays and the current player's profile; the
// map's loading gets the effect prototypes; the map objects' sounds play
// panned. Entries that other parts own (the interface, the cursor, the
// statistics) keep what they hold. Called once at start, before the first
// map is read; a second call installs the same calls again.
void InstallGameParts();
