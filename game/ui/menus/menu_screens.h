#pragma once

// Fills the application's screen entries with the menus built here (the
// logos, the loading screens, the closing screens) and registers the menus'
// widget kinds; the entries of screens built elsewhere are kept.
void InstallMenuScreens();
