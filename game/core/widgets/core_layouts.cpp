/*
 * Computes positions for windows that other windows own. AddChild, Move, SetPos and Start all end
 * in Arrange, where the subclass walks m_placed in order of adding and moves each visible window
 * with PlaceAt. Loading, removing, hiding or resizing does not arrange anything, so after such a
 * change the caller must bring about a new Arrange.
 */
#include "game/core/widgets/core_layouts.h"

#include "engine/data/ini_file.h"
#include "game/core/widgets/widget_util.h"

namespace Core {

// Being hidden and in the ignore state keeps the layout itself out of mouse tests that skip such
// windows.
UILayoutBase::UILayoutBase() {
    state = kUIStateIgnore;
    SetHidden(true);
}

UILayoutBase::~UILayoutBase() {
    ClearPlaced();
}

void UILayoutBase::ClearPlaced() {
    m_placed.clear();
}

// The input handlers and Update pass nothing on. Placed windows are served by their real parent,
// and forwarding would deliver each event and each time step twice.
int UILayoutBase::OnKeyDown(int, int) {
    return 0;
}

int UILayoutBase::OnKeyUp(int, int) {
    return 0;
}

int UILayoutBase::OnChar(int, int) {
    return 0;
}

int UILayoutBase::OnMouseMove(int, int) {
    return 0;
}

int UILayoutBase::OnMouseWheel(int, int, int) {
    return 0;
}

int UILayoutBase::Update(int) {
    return 0;
}

int UILayoutBase::Draw() {
    if (uiBoundsMode() != 0) {
        uiDrawBounds(this);
    }
    return 0;
}

UIWnd *UILayoutBase::AddChild(UIWnd *window) {
    // A layout that placed itself would re-enter Arrange through its own Move.
    if (window == nullptr || window == this) {
        return nullptr;
    }
    bool known = false;
    for (UIWnd *placed : m_placed) {
        known = known || placed == window;
    }
    // Adding a window again keeps its place in the order and only arranges anew. A full list
    // refuses new windows and leaves the others where they are.
    if (!known) {
        if (PlacedCount() >= kUIMaxChildren - 1) {
            return nullptr;
        }
        m_placed.push_back(window);
    }
    Arrange();
    return window;
}

// The rest keep their positions, gap included, until the next Arrange. One match is enough, since
// AddChild admits no duplicates.
void UILayoutBase::RemoveChild(UIWnd *window) {
    for (size_t i = 0; i < m_placed.size(); ++i) {
        if (m_placed[i] == window) {
            m_placed.erase(m_placed.begin() + static_cast<long>(i));
            return;
        }
    }
}

// Placed windows are not shifted by (dx, dy) but positioned afresh from the new origin, so a
// window moved by others falls back into line.
int UILayoutBase::Move(int dx, int dy) {
    x = static_cast<int16_t>(x + dx);
    y = static_cast<int16_t>(y + dy);
    Arrange();
    return 0;
}

void UILayoutBase::SetPos(const int pos[2]) {
    Move(pos[0] - x, pos[1] - y);
}

void UILayoutBase::Start() {
    Arrange();
}

void UILayoutBase::PlaceAt(UIWnd *window, int px, int py) {
    // A window already in place gets no Move call, which for a nested layout would arrange all its
    // windows again.
    if (window->x != px || window->y != py) {
        window->Move(px - window->x, py - window->y);
    }
}

// ---------------------------------------------------------------------------
// UIBoxLayout
// ---------------------------------------------------------------------------

void UIBoxLayout::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    step = iniGetInt(iniFile.c_str(), section.c_str(), "step", 0);
    orient = iniGetInt(iniFile.c_str(), section.c_str(), "orient", 0);
    layout = iniGetInt(iniFile.c_str(), section.c_str(), "layout", 0);
}

void UIBoxLayout::Arrange() {
    // Only three combinations place anything: a centred row, a row from x and a column from y. A
    // missing "layout" reads as 0, so a column needs "layout" 1 in its section.
    const bool row = orient == 0 && (layout == 0 || layout == 1);
    const bool column = orient == 1 && layout == 1;
    if (!row && !column) {
        return;
    }
    int at = row ? x : y;
    if (row && layout == 0) {
        // A centred row: the widths and the steps between them.
        int total = 0;
        int shown = 0;
        for (const UIWnd *placed : m_placed) {
            if (!placed->IsHidden()) {
                total += WidgetAbs(placed->xs);
                shown += 1;
            }
        }
        if (shown > 1) {
            total += step * (shown - 1);
        }
        // Widths 40 and 60 with step 10 make 110. In a 200 pixel layout at x = 0 the first window
        // starts at 100 - 55 = 45, the second at 45 + 40 + 10 = 95.
        at = x + xs / 2 - total / 2;
    }
    for (UIWnd *child : m_placed) {
        if (child->IsHidden()) {
            continue;
        }
        if (row) {
            PlaceAt(child, at, y);
            at += WidgetAbs(child->xs) + step;
        } else {
            PlaceAt(child, x, at);
            at += WidgetAbs(child->ys) + step;
        }
    }
}

// ---------------------------------------------------------------------------
// UITableLayout
// ---------------------------------------------------------------------------

void UITableLayout::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    if (file.IsNull() || sectionName == nullptr) {
        return;
    }
    stepX = iniGetInt(iniFile.c_str(), section.c_str(), "stepX", 0);
    stepY = iniGetInt(iniFile.c_str(), section.c_str(), "stepY", 0);
    rows = iniGetInt(iniFile.c_str(), section.c_str(), "rows", 0);
    layout = iniGetInt(iniFile.c_str(), section.c_str(), "layout", 0);
}

void UITableLayout::Arrange() {
    const int count = PlacedCount();
    // A table of no rows (the key missing) holds one window per column.
    const int perColumn = rows < 1 ? 1 : rows;
    const bool rightToLeft = layout == 2;
    // Right to left, filling begins in the last column. Five windows in columns of two need (5 -
    // 1) / 2 = 2 steps, so the first column is at x + 2 * stepX and the third is back at x.
    int columnX = rightToLeft ? x + ((count - 1) / perColumn) * stepX : x;
    int j = 0;
    for (UIWnd *child : m_placed) {
        if (child->IsHidden()) {
            continue;
        }
        // The column changes only when another visible window needs a cell. Hidden windows take
        // none.
        if (j == perColumn) {
            j = 0;
            columnX += rightToLeft ? -stepX : stepX;
        }
        PlaceAt(child, columnX, y + j * stepY);
        j += 1;
    }
}

} // namespace Core
