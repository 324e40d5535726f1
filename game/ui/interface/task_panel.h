#pragma once

// The list of the level's tasks on pads at the right edge of the screen.

#include "engine/ui/ui_wnd.h"
#include "engine/util/containers.h"
#include "game/core/event_hub.h"

namespace Interface {

class UITaskInterface : public UIWnd, public Game::cObserver {
public:
    gSmallArray<UIWnd *, 10> lines;
    int shownColumns = 0;
    int rows = 0;

    // Reads "rows" of [Table] (the window itself is loaded by the root).
    void Load(sFilePath iniFile, const char *section) override;
    int OnMouseMove(int buttons, int position) override;
    int Update(int ms) override;
    void OnEvent(const sEventData *event) override;

    void BuildTaskLines();
    void ClearTasks();
    // The line of the task: the point left of its green dot and its picture's
    // two anchors. False (nothing written) when no line has that id.
    bool GetTaskEffectTarget(int taskId, sPoint *dot, sPoint *first, sPoint *second) const;

private:
    int Columns(int tasks) const;
    gHeapStr m_layout;
};

} // namespace Interface
