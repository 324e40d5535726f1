/*
 * Loads a level's tasks from an ini file, one for each section, and moves them from hidden to
 * visible to completed as events and counted objects come in. Tasks report through posted events:
 * 5 on appearing, 4 on progress, 2 on completion and 3 on reopening. A task that waits for another
 * by name appears on that one's event 2. The container owns the tasks, updates those not yet
 * completed and posts event 6 once all are done.
 */
#include "game/level/level_tasks.h"

#include <algorithm>
#include <cctype>

#include "engine/data/error_log.h"
#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "game/core/binary_stream.h"
#include "game/core/name_hash.h"

namespace Task {

namespace {

cLevelTaskContainer *g_levelTasks = nullptr;

// Allows blanks at both ends, one optional sign and at least one digit: " -12 " passes, while
// "3.5", "+" and "1 2" do not. The cast is needed because isdigit is undefined for negative char
// values.
bool IsWholeNumber(const char *text) {
    const char *p = text;
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    if (*p == '+' || *p == '-') {
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
        return false;
    }
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        ++p;
    }
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return *p == 0;
}

bool CanRead(const char *path, const char *section) {
    return path != nullptr && path[0] != 0 && section != nullptr && section[0] != 0 &&
           fileExists(path) != 0;
}

// A hash of 0 stands for a text that was not given.
int32_t HashOrZero(const gFixedStr<kTaskTextSize> &text) {
    return text.Empty() ? 0 : int32_t(HashString(text.c_str()));
}

void ReadText(gFixedStr<kTaskTextSize> &out, const char *path, const char *section,
              const char *key) {
    out.FromText(iniGetString(path, section, key, ""));
}

} // namespace

void TaskContentError(const char *path, const char *section, const char *key, const char *what) {
    errLog("Tasks: \"%s\" [%s] \"%s\": %s\n", path, section, key, what);
}

int ReadTaskInt(const char *path, const char *section, const char *key, int defaultValue) {
    static const char kMissing[] = "";
    const char *text = iniGetString(path, section, key, kMissing);
    // Compares addresses, not text: a missing key gives back the very pointer passed as the
    // default. A key that is present without a value is thus told apart and reported as an error.
    if (text == kMissing) {
        return defaultValue;
    }
    if (!IsWholeNumber(text)) {
        TaskContentError(path, section, key, "the value is not a whole number");
        return defaultValue;
    }
    return iniParseInt(text);
}

// ---------------------------------------------------------------------------
// cLevelTask
// ---------------------------------------------------------------------------

void cLevelTask::Load(const char *path, const char *section) {
    if (!CanRead(path, section)) {
        return;
    }
    order = ReadTaskInt(path, section, "order", 0);
    name.FromText(section);
    // Two hashes of the name are in use: this id, and the HashString value that SetCompleted sends
    // as value1 for tasks that wait by name.
    id = int32_t(HashName(uint32_t(name.Length()), name.c_str()));
    ReadText(type, path, section, "type");
    typeHash = HashOrZero(type);
    ReadText(objectTag, path, section, "objectTag");
    objectTagHash = HashOrZero(objectTag);
    ReadText(objectType, path, section, "objectType");
    objectTypeHash = HashOrZero(objectType);
    ReadText(appearTag, path, section, "appearTag");
    appearTagHash = HashOrZero(appearTag);
    const char *appear = iniGetString(path, section, "appearTask", "");
    if (appear != nullptr && appear[0] != 0) {
        appearTask.FromText(appear);
    }
    isHidden = ReadTaskInt(path, section, "isHidden", 0) != 0;
    objectsMax = ReadTaskInt(path, section, "objectsMax", 0);
    if (objectsMax < 0) {
        TaskContentError(path, section, "objectsMax", "the count is negative; 0 is used");
        objectsMax = 0;
    }
    ReadText(objectsName, path, section, "objectsName");
    parts = ReadTaskInt(path, section, "parts", 0);
}

void cLevelTask::Update(int) {}

void cLevelTask::Subscribe(cEventDispatcher *) {}

void cLevelTask::Save(const char *) const {}

bool cLevelTask::IsAvailable() const {
    return !isHidden && !isCompleted;
}

void cLevelTask::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    switch (event->id) {
    case 16:
    case 112:
    case 118:
        if (event->tag == appearTagHash) {
            Appear();
        }
        break;
    case 2:
        // value1 of event 2 is the hash of the completed task's section name, so appearTask has to
        // name a section.
        if (!appearTask.Empty() && int32_t(HashString(appearTask.c_str())) == event->value1) {
            Appear();
        }
        break;
    default:
        break;
    }
}

void cLevelTask::Appear() {
    isHidden = false;
    PostEvent(sEventData(5));
}

void cLevelTask::ReportProgress(sPoint position) {
    if (g_eventDispatcher != nullptr) {
        sEventData e(4);
        e.value0 = id;
        e.x = position.x;
        e.y = position.y;
        PostEvent(e);
    }
    // Counts even without a hub; only the event is skipped then.
    ++partsDone;
}

void cLevelTask::SetCompleted(bool flag, sPoint position) {
    // Repeating the current state posts nothing and leaves partsDone alone.
    if (flag == isCompleted) {
        return;
    }
    sEventData e(flag ? 2 : 3);
    e.value0 = id;
    e.value1 = int32_t(HashString(name.c_str()));
    e.value2 = typeHash;
    e.x = position.x;
    e.y = position.y;
    // Reopening a task does not lower partsDone.
    if (flag) {
        ++partsDone;
    }
    isCompleted = flag;
    PostEvent(e);
}

void cLevelTask::Count(sPoint position) {
    ++count;
    // With objectsMax 3 the first two calls report progress and the third completes the task; with
    // 0 or 1 the first call completes it.
    if (count >= objectsMax) {
        SetCompleted(true, position);
    } else {
        ReportProgress(position);
    }
}

void cLevelTask::CountObject(const sEventData &event) {
    const sPoint position{event.x, event.y};
    // Above 1, objects are counted by type or subtype; otherwise a single object with the task's
    // tag completes it. A subTypeHash of 0 is ignored, so it cannot match a task that has no
    // objectType.
    if (objectsMax > 1) {
        const bool matches = objectTypeHash == event.typeHash ||
                             (event.subTypeHash != 0 && objectTypeHash == event.subTypeHash);
        if (!matches) {
            return;
        }
        ++count;
        if (count == objectsMax) {
            SetCompleted(true, position);
        } else {
            ReportProgress(position);
        }
    } else if (event.tag == objectTagHash) {
        SetCompleted(true, position);
    }
}

// ---------------------------------------------------------------------------
// cLevelTaskContainer
// ---------------------------------------------------------------------------

cLevelTaskContainer::cLevelTaskContainer() {
    m_tasks.Reserve(10);
}

cLevelTaskContainer::~cLevelTaskContainer() {
    // A hub that outlives the tasks must not call them any more.
    if (g_eventDispatcher != nullptr) {
        g_eventDispatcher->UnsubscribeAll(this);
    }
    for (cLevelTask *task : m_tasks) {
        if (g_eventDispatcher != nullptr) {
            g_eventDispatcher->UnsubscribeAll(task);
        }
        delete task;
    }
    m_tasks.Clear();
    // Another container may have been made current in the meantime, and that one must stay.
    if (g_levelTasks == this) {
        g_levelTasks = nullptr;
    }
}

// The container takes ownership, and its destructor deletes the task.
void cLevelTaskContainer::Add(cLevelTask *task) {
    if (task != nullptr) {
        m_tasks.PushBack(task);
    }
}

void cLevelTaskContainer::LoadTasks(const char *path) {
    if (path == nullptr || path[0] == 0) {
        return;
    }
    cIniSectionList sections;
    sections.Load(path);
    for (int i = 0; i < sections.GetCount(); ++i) {
        Add(CreateLevelTask(path, sections.GetName(i)));
    }
    if (!m_tasks.Empty()) {
        // Lowest order first; std::sort promises no sequence among equal values, so tasks whose
        // sequence matters need different orders.
        std::sort(m_tasks.begin(), m_tasks.end(),
                  [](const cLevelTask *a, const cLevelTask *b) { return a->order < b->order; });
    }
}

void cLevelTaskContainer::Update(int ms) {
    if (isAllCompleted) {
        return;
    }
    bool open = false;
    for (cLevelTask *task : m_tasks) {
        if (!task->isCompleted) {
            task->Update(ms);
            // Set even when the task completes inside this Update, so event 6 then waits for a
            // later call. Hidden tasks count as open too.
            open = true;
        }
    }
    // An empty list never counts as completed, and the flag keeps event 6 from being posted again.
    if (!m_tasks.Empty() && !open) {
        PostEvent(sEventData(6));
        isAllCompleted = true;
    }
}

cLevelTask *cLevelTaskContainer::FindTask(int taskId) const {
    for (cLevelTask *task : m_tasks) {
        if (task->id == taskId) {
            return task;
        }
    }
    return nullptr;
}

gFixedStr<260> LevelTaskPath(int levelNumber) {
    gFixedStr<260> path;
    // Splits the folders at the same level as GetLevelTaskPath, but returns the path by value, so
    // a later call does not overwrite it.
    path.Format("%s%d/task.ini", levelNumber >= 100 ? "dataTest/maps/" : "data/maps/", levelNumber);
    return path;
}

cLevelTaskContainer *GetLevelTasks() {
    return g_levelTasks;
}

void SetLevelTasks(cLevelTaskContainer *tasks) {
    g_levelTasks = tasks;
}

} // namespace Task
