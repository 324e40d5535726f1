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
// sub-type): the library's one register call, made by InstallOverlays and by
// the map compiler.
void RegisterOverlayClasses();
// RegisterOverlayClasses, the overlay hooks, and every factory built
// afterwards loads its own hint window. Call once before the factory is
// built.
void InstallOverlays();
// Takes the bindings and the hint window maker back (tests).
void UninstallOverlays();

// A hint window loaded from "data/hint/hint.ini" section "Main": the one a
// factory makes for itself and frees with itself.
Icon::cHintInfo *CreateHintInfo();

// The level's hooks into the overlays: the hint arrow's PointAt.
void FillOverlayHooks(Game::sLevelHooks &hooks);

// The mouse in screen coordinates, as the information icons test it; the
// level view passes every mouse move on (its mouseMoved hook, which
// InstallOverlays sets).
void SetOverlayMousePoint(sPoint point);
sPoint GetOverlayMousePoint();

// The end of a level: the statistics window (game/ui/overlays/
// statistics_window.h, CreateStatisticsWindow) is the interface's child
// "Statistics", registered with SetStatisticsWindow. These hooks fill it with
// the results and answer whether it is shown; the hooks held before are
// called after (the interface's own show) or asked while no window is
// registered.
void FillStatisticsHooks(Game::sViewHooks &hooks);
