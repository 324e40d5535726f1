/*
 * Registers the menu widgets and the world map classes, then takes a copy of the application's
 * seams, replaces six screen creators in it and stores it back, so a seam not assigned here keeps
 * its value.
 */
#include "game/ui/menus/menu_screens.h"

#include "game/app/app_seams.h"
#include "game/objects/worldmap/worldmap_objects.h"
#include "game/ui/menus/global_map.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/menus/logos.h"
#include "game/ui/menus/main_menu.h"

void InstallMenuScreens() {
    Menu::RegisterMenuWidgets();
    Map::RegisterWorldMapClasses();
    sAppSeams seams = AppSeams();
    seams.createLogo = CreateLogo;
    seams.createAppLoading = Menu::CreateAppLoading;
    seams.createMainMenu = Menu::CreateMainMenu;
    seams.createLastScreen = Menu::CreateLastScreen;
    seams.createLevelLoading = Menu::CreateLevelLoading;
    seams.createGlobalMap = Menu::CreateGlobalMap;
    SetAppSeams(seams);
}
