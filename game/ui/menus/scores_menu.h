#pragma once

// The high-score popup: eight names with their scores, kept in the user's
// "scores.ini" (the defaults of "data/menu/default_scores.ini" while that has
// no whole table). Opening it can insert a new score and always writes the
// table back.

#include <string>
#include <vector>

#include "game/ui/menus/dialogs.h"

namespace Menu {

constexpr int kScoreRows = 8;
constexpr size_t kScoreNameLength = 10;

struct sScoreEntry {
    std::u16string name; // at most 10 units
    int value = 0;
};

class UIScores : public UIDialog {
public:
    int mode = 0;
    std::vector<sScoreEntry> table;

    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;

    void LoadTable();
    void LoadDefaults();
    void InsertScore(int score, const char16_t *playerName);
    // Writes every entry and saves the file once; false when the save failed
    // (logged).
    bool SaveTable() const;
};

} // namespace Menu
