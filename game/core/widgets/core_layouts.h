#pragma once

// Invisible windows that only place other windows in rows, columns and
// grids. What a layout places is not its child: every placed window belongs
// to an ordinary window (its parent stays that window), which draws it and
// deletes it. The layout keeps its own list of them, apart from the child
// array that the window tree walks; the owner empties that list
// (ClearPlaced) before it deletes a placed window.

#include <vector>

#include "engine/ui/ui_wnd.h"

namespace Core {

class UILayoutBase : public UIWnd {
public:
    UILayoutBase();
    ~UILayoutBase() override;

    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnChar(int character, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnMouseWheel(int delta, int a, int b) override;
    int Update(int ms) override;
    int Draw() override;
    // Places the window (its parent and font are left as they are); null
    // when the list is full.
    UIWnd *AddChild(UIWnd *window) override;
    // Takes the window out of the list without deleting it.
    void RemoveChild(UIWnd *window) override;
    int Move(int dx, int dy) override;
    void SetPos(const int pos[2]) override;
    void Start() override;

    // Empties the list; nothing is deleted.
    void ClearPlaced();
    int PlacedCount() const { return static_cast<int>(m_placed.size()); }
    UIWnd *Placed(int i) const { return m_placed[static_cast<size_t>(i)]; }
    virtual void Arrange() = 0;

protected:
    std::vector<UIWnd *> m_placed;

    // Moves a placed window so that its top-left corner is at (px, py).
    static void PlaceAt(UIWnd *window, int px, int py);
};

// "box": a row ("orient" 0) or column (1) of the placed windows that are not
// ignored, "step" pixels apart; "layout" 0 centres a row, 1 starts at x / y.
class UIBoxLayout : public UILayoutBase {
public:
    int orient = 0;
    int layout = 0;
    int step = 0;

    void Load(sFilePath iniFile, const char *section) override;
    void Arrange() override;
};

// "table": columns of "rows" windows, "stepX" and "stepY" apart, from the
// left, or from the right with "layout" 2.
class UITableLayout : public UILayoutBase {
public:
    int stepX = 0;
    int stepY = 0;
    int reserved = 0;
    int rows = 0;
    int layout = 1;

    void Load(sFilePath iniFile, const char *section) override;
    void Arrange() override;
};

} // namespace Core
