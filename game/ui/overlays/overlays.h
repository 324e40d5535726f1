#pragma once

#include "engine/util/math.h"

namespace Game {
struct sLevelHooks;
struct sViewHooks;
} // namespace Game
namespace Icon {
class cHintInfo;
}

// What lies over a running level besides its panels: the map icons, the
// object hint window and the hint arrow.

// Binds the icon classes to the object factory's table (every "icon"
// sub-type). Call once before the first map or child script is loaded; the
// map compiler calls it too, so that it reads and writes icon records.
void InstallOverlays();
// Takes the bindings back (tests).
void UninstallOverlays();

// The factory's one hint window, loaded from "data/hint/hint.ini" section
// "Main"; the caller hands it to the factory (SetHintInfo) and deletes it
// after the factory.
Icon::cHintInfo *CreateHintInfo();

// The level's hooks into the overlays: the hint arrow's PointAt.
void FillOverlayHooks(Game::sLevelHooks &hooks);

// The mouse in screen coordinates, as the information icons test it; the
// level view passes every mouse move on.
void SetOverlayMousePoint(sPoint point);
sPoint GetOverlayMousePoint();

// The end of a level: the statistics window (game/ui/overlays/
// statistics_window.h, CreateStatisticsWindow) is the interface's child
// "Statistics", registered with SetStatisticsWindow. These hooks fill it with
// the results and answer whether it is shown; the hooks held before are
// called after (the interface's own show) or asked while no window is
// registered.
void FillStatisticsHooks(Game::sViewHooks &hooks);
