/*
 * Keeps a high-score table of fixed length and shows it in a dialog. CreateScores sets the order:
 * the table is read, the new score inserted, the rows built from the result and the table written
 * back. Load takes its rows only from the table in memory, so a score inserted after it would not
 * be shown.
 */
#include "game/ui/menus/scores_menu.h"

#include <initializer_list>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/data/settings.h"
#include "game/core/widgets/widget_factory.h"
#include "game/ui/menus/menu_popups.h"

namespace Menu {

namespace {

constexpr const char *kDefaultScores = "data/menu/default_scores.ini";

std::u16string CutName(const char16_t *name) {
    std::u16string text = name != nullptr ? name : u"";
    if (text.size() > kScoreNameLength) {
        text.resize(kScoreNameLength);
    }
    return text;
}

std::string SectionOf(int i) {
    return "Score" + std::to_string(i);
}

} // namespace

void UIScores::LoadTable() {
    table.clear();
    for (int i = 0; i < kScoreRows; ++i) {
        const std::string section = SectionOf(i);
        char16_t name[64] = {};
        iniGetScoreStringW(section.c_str(), "name", name, 64, u"");
        // One empty name drops the rows read so far and takes the whole default table, so stored
        // and default rows are never mixed.
        if (name[0] == 0) {
            LoadDefaults();
            return;
        }
        sScoreEntry entry;
        entry.name = CutName(name);
        iniGetScoreInt(section.c_str(), "value", &entry.value, 0);
        table.push_back(entry);
    }
}

void UIScores::LoadDefaults() {
    table.clear();
    for (int i = 0; i < kScoreRows; ++i) {
        const std::string section = SectionOf(i);
        sScoreEntry entry;
        entry.name = CutName(iniGetStringW(kDefaultScores, section.c_str(), "name", u""));
        entry.value = iniGetInt(kDefaultScores, section.c_str(), "value", 0);
        table.push_back(entry);
    }
}

// Relies on the rows running from highest to lowest and keeps their number. With 500, 300, 100, a
// new 300 goes ahead of the old one and 100 drops out: 500, 300, 300. A score of 50 would change
// nothing.
void UIScores::InsertScore(int score, const char16_t *playerName) {
    // Without a name or with a score below 1 the table stays as it is, and the dialog just shows
    // it.
    if (playerName == nullptr || playerName[0] == 0 || score < 1) {
        return;
    }
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i].value <= score) {
            sScoreEntry entry;
            entry.name = CutName(playerName);
            entry.value = score;
            table.insert(table.begin() + std::ptrdiff_t(i), entry);
            table.pop_back();
            return;
        }
    }
}

bool UIScores::SaveTable() const {
    bool ok = true;
    for (size_t j = 0; j < table.size(); ++j) {
        const std::string section = SectionOf(int(j));
        const bool last = j + 1 == table.size();
        iniSetScoreStringW(section.c_str(), "name", table[j].name.c_str(), 0);
        // A return of 0 counts as a failure, but the loop goes on so that the remaining rows are
        // still written. Only the last row's value is passed with 1 as the final argument.
        if (iniSetScoreInt(section.c_str(), "value", table[j].value, last ? 1 : 0) == 0) {
            ok = false;
        }
    }
    if (!ok) {
        errLog("Scores: the high-score table could not be saved\n");
    }
    return ok;
}

void UIScores::Load(sFilePath file, const char *sectionName) {
    LoadDialog(file, sectionName, "");
    const int deltaY = iniGetInt(file, sectionName, "deltaY", 0);
    const int nameY = iniGetInt(file, sectionName, "playerStrY", 0);
    const int nameX = iniGetInt(file, sectionName, "playerStrX", 0);
    const int valueY = iniGetInt(file, sectionName, "playerScoresY", 0);
    const int valueX = iniGetInt(file, sectionName, "playerScoresX", 0);
    const int rows = int(table.size()) < kScoreRows ? int(table.size()) : kScoreRows;
    for (int i = 0; i < rows; ++i) {
        if (UIWnd *nameRow = CreateChildWidget("PlayerScores", this, file, 0)) {
            // Row i lies deltaY * i below the first: with playerStrY 100 and deltaY 30, row 2 is
            // at 160.
            MoveWndTo(nameRow, sPoint{nameX, nameY + deltaY * i});
            // An empty name leaves the widget with the text it was loaded with.
            if (!table[size_t(i)].name.empty()) {
                nameRow->SetText(table[size_t(i)].name.c_str());
            }
        }
        if (UIWnd *valueRow = CreateChildWidget("PlayerStr", this, file, 0)) {
            MoveWndTo(valueRow, sPoint{valueX, valueY + deltaY * i});
            valueRow->SetTextF("%d", table[size_t(i)].value);
            valueRow->SetColor(0xFF96FF96u);
        }
    }
    for (const char *child : {"Scores", "ScoresOk", "ScoresMat", "Frame"}) {
        CreateChildWidget(child, this, file, 1);
    }
    strCopyN(name, "MenuScores", kUINameSize);
}

int UIScores::OnMouseMove(int buttons, int position) {
    return PopupMouseMove(this, buttons, position);
}

UIWnd *CreateScores(const char16_t *playerName, int score, int mode) {
    auto *scores = new UIScores();
    scores->LoadTable();
    scores->InsertScore(score, playerName);
    scores->mode = mode;
    scores->Load("data/menu/menu_scores.ini", "Main");
    // Runs even when no score was inserted, so default rows that stood in for an unfilled table
    // are stored as well. A failed save is logged and the dialog still opens.
    scores->SaveTable();
    return scores;
}

} // namespace Menu
