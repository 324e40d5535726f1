#include "game/ui/menus/menu_screens.h"

#include "game/app/app_seams.h"
#include "game/ui/menus/loading_screens.h"
#include "game/ui/menus/logos.h"
#include "game/ui/menus/main_menu.h"

void InstallMenuScreens() {
    Menu::RegisterMenuWidgets();
    sAppSeams seams = AppSeams();
    seams.createLogo = CreateLogo;
    seams.createAppLoading = Menu::CreateAppLoading;
    seams.createMainMenu = Menu::CreateMainMenu;
    seams.createLastScreen = Menu::CreateLastScreen;
    seams.createLevelLoading = Menu::CreateLevelLoading;
    SetAppSeams(seams);
}
