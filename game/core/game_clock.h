#pragma once

namespace Game {

// The game clock: game time in milliseconds, 0 at start, +25 per fixed step.
// The logged random draws carry it, and seeding the streams sets it back to 0.
int GetGameClock();
void SetGameClock(int ms);
void AdvanceGameClock(int ms);

} // namespace Game
