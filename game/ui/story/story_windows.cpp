/*
 * Connects the story windows to the game through function pointers, two given to the widget
 * factory by name and two placed in the seams table.
 */
#include "game/ui/story/story_windows.h"

#include "game/app/app_seams.h"
#include "game/core/widgets/widget_factory.h"
#include "game/ui/story/artefact_panels.h"
#include "game/ui/story/book.h"
#include "game/ui/story/comics.h"

namespace {

UIWnd *MakeArtefact() {
    return new Interface::UIArtefact();
}

UIWnd *MakeComicsFire() {
    return new Menu::UIComicsFire();
}

} // namespace

void InstallStoryWindows() {
    RegisterGameWidget("artefact", MakeArtefact);
    RegisterGameWidget("comicsFire", MakeComicsFire);
    // Start from a copy of the current table, because a fresh one would wipe the entries other
    // installers have set.
    sAppSeams seams = AppSeams();
    seams.createBook = Menu::CreateBook;
    seams.createComics = Menu::CreateComics;
    SetAppSeams(seams);
}
