#pragma once

#include <cstdint>

#include "engine/util/containers.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/core/event_hub.h"

// The tasks of a level, read from its "task.ini": observers on the level's
// event hub that count what the map objects and the store post, report
// progress (event 4) and completion (events 2 and 3), appear (event 5), and
// whose container posts event 6 once every task is done.

namespace Task {

constexpr int kTaskTextSize = 100;

class cLevelTask : public Game::cObserver {
public:
    cLevelTask() = default;

    // Appearing; every kind runs this first, then counts its own events.
    void OnEvent(const sEventData *event) override;
    virtual void Load(const char *path, const char *section);
    virtual void Update(int ms);
    virtual void Subscribe(cEventDispatcher *hub);
    // Never called by the game: kept for the task editor's slot.
    virtual void Save(const char *path) const;
    virtual bool IsAvailable() const;

    void SetCompleted(bool flag, sPoint position);
    void ReportProgress(sPoint position);
    // The shared rule of the repair and pick kinds.
    void CountObject(const sEventData &event);
    void Appear();
    // Adds one to the count; completes at objectsMax or above, else reports
    // progress.
    void Count(sPoint position);

    int32_t id = -1;
    int32_t typeHash = 0;
    int32_t order = 0;
    int32_t objectTagHash = 0;
    int32_t objectTypeHash = 0;
    int32_t appearTagHash = 0;
    gFixedStr<kTaskTextSize> name;
    gFixedStr<kTaskTextSize> type;
    gFixedStr<kTaskTextSize> objectTag;
    gFixedStr<kTaskTextSize> objectType;
    gFixedStr<kTaskTextSize> appearTag;
    gFixedStr<kTaskTextSize> appearTask;
    int32_t objectsMax = 0;
    int32_t count = 0;
    int32_t parts = 0;
    int32_t partsDone = 0;
    gFixedStr<kTaskTextSize> objectsName;
    bool isCompleted = false;
    bool isHidden = false;
};

class cLevelTaskContainer : public Game::cObserver {
public:
    cLevelTaskContainer();
    ~cLevelTaskContainer() override;

    void LoadTasks(const char *path);
    void Update(int ms);
    cLevelTask *FindTask(int id) const;
    void OnEvent(const sEventData *) override {}

    int GetCount() const { return m_tasks.Count(); }
    cLevelTask *GetAt(int i) const { return m_tasks[i]; }
    // Takes a task (tests and the loader).
    void Add(cLevelTask *task);

    bool isAllCompleted = false;

private:
    gArray<cLevelTask *> m_tasks;
};

// An int key of a task section; a value that is no whole number is logged
// with the file, section and key and reads as the default.
int ReadTaskInt(const char *path, const char *section, const char *key, int defaultValue);
// Logs a content error of a task section.
void TaskContentError(const char *path, const char *section, const char *key, const char *what);

// The factory: a new loaded task of the section's "type", or null (an empty
// path or section, a missing file, an unknown type: logged).
cLevelTask *CreateLevelTask(const char *path, const char *section);

// Subscribes one task to the running level's hub: its kind's events, then
// 112, 117, 118, 2, 16, 80, then its own Subscribe.
void SubscribeLevelTask(cLevelTask *task);

// The path of a level's task file: "data/maps/<n>/task.ini", or
// "dataTest/maps/..." for levels of 100 and more.
gFixedStr<260> LevelTaskPath(int levelNumber);

// The container of the current level; null outside a level.
cLevelTaskContainer *GetLevelTasks();
void SetLevelTasks(cLevelTaskContainer *tasks);

} // namespace Task
