#pragma once

// The creators of the main menu's popups. Each returns a loaded popup that
// the owner adopts through its cPopupSlot (the owner becomes its parent), or
// null when that popup cannot be shown.

class UIWnd;
class cPlayerList;
class cPlayerProfile;

namespace Menu {

UIWnd *CreatePlayersMenu(cPlayerList *list);
// fromPlayers 1: opened by the players screen (with a cancel button).
UIWnd *CreatePlayerName(cPlayerList *list, int fromPlayers);
UIWnd *CreateGameModeMenu(cPlayerProfile *profile);
UIWnd *CreateOptions(cPlayerProfile *profile);
UIWnd *CreateScores(const char16_t *playerName, int score, int mode);
UIWnd *CreatePromoMenu();

} // namespace Menu
