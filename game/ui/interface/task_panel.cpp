/*
 * Lays out the level's tasks as lines over background pads at the right edge of the screen. Load
 * comes first, because the row count and layout path it keeps drive all that BuildTaskLines
 * creates. Lines and pads are made for hidden tasks too, so Update only refreshes existing lines
 * by task id, and event 5 only uncovers a pad that is already there.
 */
#include "game/ui/interface/task_panel.h"

#include <cmath>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/level_controllers.h"
#include "game/level/level_tasks.h"
#include "game/level/task_panel_items.h"

namespace Interface {

namespace {

constexpr int kScreenRight = 1024;

Task::UILevelTask *AsLine(UIWnd *w) {
    return dynamic_cast<Task::UILevelTask *>(w);
}

} // namespace

void UITaskInterface::Load(sFilePath iniFile, const char *) {
    // BuildTaskLines needs this path later as narrow text, so a null or wide one is replaced by
    // the default layout.
    m_layout = iniFile.text == nullptr || iniFile.isWide != 0
                   ? Task::kTaskInterfaceIni
                   : static_cast<const char *>(iniFile.text);
    rows = iniGetInt(iniFile, "Table", "rows", 0);
    if (rows < 1) {
        // Without a positive row count the columns cannot be counted.
        errLog("%s: [Table] \"rows\" is %d; one row per column is used\n", m_layout.c_str(), rows);
        // Columns divides by this value, so it must stay at 1 or more.
        rows = 1;
    }
}

int UITaskInterface::Columns(int tasks) const {
    // Rounds up so that a partly filled column counts: with 4 rows, 4 tasks give 1 column, 5 give
    // 2 and 0 give 0.
    return static_cast<int>(std::ceil(static_cast<double>(tasks) / static_cast<double>(rows)));
}

// Appends to the lines and children already present, so a rebuild needs ClearTasks first.
void UITaskInterface::BuildTaskLines() {
    Task::cLevelTaskContainer *tasks = Task::GetLevelTasks();
    if (tasks == nullptr) {
        return;
    }
    // A build line names its building by the game's building caption.
    Task::SetBuildingCaption(&Game::GetBuildingCaption);
    const char *ini = m_layout.c_str();
    int visible = 0;
    for (int i = 0; i < tasks->GetCount(); ++i) {
        Task::cLevelTask *task = tasks->GetAt(i);
        if (task == nullptr) {
            continue;
        }
        if (!task->isHidden) {
            ++visible;
        }
        UIWnd *line = Task::CreateLevelTaskWnd(task, false);
        if (line == nullptr) {
            continue;
        }
        // A null result means the line was not taken as a child, so it is still ours to delete.
        if (UIWnd::AddChild(line) == nullptr) {
            delete line;
            continue;
        }
        lines.PushBack(line);
    }
    // With 4 rows and 5 visible tasks out of 9 these are 2 and 3: three pads are made, the first
    // from PadSmall, and the third starts hidden.
    const int visibleColumns = Columns(visible);
    const int allColumns = Columns(tasks->GetCount());
    UIWnd *lastVisible = nullptr;
    shownColumns = 0;
    for (int i = 0; i < allColumns; ++i) {
        const char *section = (allColumns == 3 && i == 0) ? "PadSmall" : "Pad";
        UIWnd *pad = CreateChildWidget(section, this, ini, 0);
        if (pad == nullptr) {
            continue;
        }
        // The step is one pixel less than the width, so neighbours overlap by a pixel: a width of
        // 200 gives offsets 0, -199 and -398.
        pad->Move(-i * (pad->xs - 1), 0);
        if (i >= visibleColumns) {
            pad->SetHidden(true);
        } else {
            lastVisible = pad;
            ++shownColumns;
        }
    }
    int shift = 0;
    if (allColumns == 3) {
        UIWnd *pad = FindChild("Pad");
        UIWnd *small = FindChild("PadSmall");
        if (pad != nullptr && small != nullptr) {
            // The first of three pads has its own width, so all pads, and later the table, move by
            // the difference: 200 against 180 gives 20.
            shift = pad->xs - small->xs;
            for (int i = 0; i < UIWnd::GetChildCount(); ++i) {
                UIWnd *child = GetChild(i);
                if (strCmpNoCase(child->name, "Pad") == 0 ||
                    strCmpNoCase(child->name, "PadSmall") == 0) {
                    child->Move(shift, 0);
                }
            }
        }
    }
    UIWnd *head = CreateChildWidget("PadHead", this, ini, 0);
    if (head != nullptr && lastVisible != nullptr) {
        // Subtracting head->x turns the wanted position into a relative move; the head then
        // overlaps the last visible pad by one pixel.
        head->Move(lastVisible->x - head->xs + 1 - head->x, 0);
        const UIWnd *pad = FindChild("Pad") != nullptr ? FindChild("Pad") : lastVisible;
        // Hidden columns count too, so uncovering one needs no resize. Pads of 200, a head of 30
        // and 2 columns give 199 * 2 + 31 = 429, which puts x at 595.
        xs = static_cast<int16_t>((pad->xs - 1) * allColumns + head->xs + 1);
        x = static_cast<int16_t>(kScreenRight - xs);
        head->SetHidden(visibleColumns > 2);
    }
    if (UIWnd *table = CreateChildWidget("Table", this, ini, 1)) {
        table->Move(shift, 0);
        for (int i = 0; i < lines.Count(); ++i) {
            table->AddChild(*lines.At(i));
        }
    }
}

void UITaskInterface::ClearTasks() {
    while (UIWnd::GetChildCount() > 0) {
        UIWnd *child = GetChild(UIWnd::GetChildCount() - 1);
        RemoveChild(child); // detaches and deletes
    }
    // These pointers do not own the widgets, which went with the children, so they must not
    // outlive them.
    lines.Clear();
    shownColumns = 0;
}

int UITaskInterface::OnMouseMove(int buttons, int position) {
    UpdateMouseFocus(buttons, position);
    return UIWnd::OnMouseMove(buttons, position);
}

int UITaskInterface::Update(int ms) {
    if (Task::cLevelTaskContainer *tasks = Task::GetLevelTasks()) {
        for (int i = 0; i < lines.Count(); ++i) {
            Task::UILevelTask *line = AsLine(*lines.At(i));
            if (line == nullptr) {
                continue;
            }
            if (Task::cLevelTask *task = tasks->FindTask(line->taskId)) {
                line->Refresh(task);
            }
        }
        if (UIWnd *table = FindChild("Table")) {
            table->Start();
        }
    }
    return UIWnd::Update(ms);
}

void UITaskInterface::OnEvent(const sEventData *event) {
    Game::cObserver::OnEvent(event);
    if (event->id != 5) {
        return;
    }
    Task::cLevelTaskContainer *tasks = Task::GetLevelTasks();
    if (tasks == nullptr) {
        return;
    }
    int notHidden = 0;
    for (int i = 0; i < tasks->GetCount(); ++i) {
        if (tasks->GetAt(i) != nullptr && !tasks->GetAt(i)->isHidden) {
            ++notHidden;
        }
    }
    // One event uncovers at most one column; with 4 rows, a fifth visible task raises the need
    // from 1 to 2.
    if (Columns(notHidden) <= shownColumns) {
        return;
    }
    for (int i = 0; i < UIWnd::GetChildCount(); ++i) {
        UIWnd *pad = GetChild(i);
        if (strCmpNoCase(pad->name, "Pad") == 0 && pad->IsHidden()) {
            pad->SetHidden(false);
            if (UIWnd *head = FindChild("PadHead")) {
                // The same step as between pads, which keeps the head's one-pixel overlap.
                head->Move(-(pad->xs - 1), 0);
            }
            ++shownColumns;
            return;
        }
    }
}

bool UITaskInterface::GetTaskEffectTarget(int taskId, sPoint *dot, sPoint *first,
                                          sPoint *second) const {
    for (int i = 0; i < lines.Count(); ++i) {
        auto *line = AsLine(*lines.At(i));
        if (line == nullptr || line->taskId != taskId) {
            continue;
        }
        // Without a DotGreen child *dot stays as the caller left it, and the result is still true.
        if (const UIWnd *green = line->FindChild("DotGreen")) {
            if (dot != nullptr) {
                *dot = {green->x, green->y + green->ys / 2};
            }
        }
        line->GetEffectAnchors(first, second);
        return true;
    }
    return false;
}

} // namespace Interface
