#pragma once

#include <cstdint>

#include "engine/ui/ui_wnd.h"
#include "engine/util/math.h"
#include "engine/util/strings.h"
#include "game/level/level_tasks.h"

// The task lines of the level's task panel and loading screen: one widget
// per task, its children built from a layout ini file, showing the task's
// state, what is missing and the parts done.

namespace Task {

constexpr const char *kTaskPanelLayout = "data/interface/task.ini";
constexpr const char *kLoadingTasksLayout = "data/menu/loadingTasks.ini";
constexpr const char *kTaskInterfaceIni = "data/interface/taskInterface.ini";

class UILevelTask : public UIWnd {
public:
    virtual void Init(const char *layout, cLevelTask *task);
    virtual void Refresh(cLevelTask *task);
    // The picture child's position into first (left alone without it) and
    // (width - 20, height) into second.
    virtual void GetEffectAnchors(sPoint *first, sPoint *second) const = 0;

    void ShowRemaining(const cLevelTask &task, const char *childName);
    void FillObjectNames(const char *layout, const char *namesSection, const cLevelTask &task,
                         const char *amountSection, const char *nameSection);

    int32_t taskId = -1;
    bool isLoadingScreen = false;
    bool showOneLeft = false;

protected:
    UIWnd *AddPart(const char *section, const char *layout);
    void SetChildNumber(const char *childName, int value);
    // The anchors of a kind whose picture is the named child.
    void AnchorsOf(const char *pictureName, sPoint *first, sPoint *second) const;
};

class UICollectResource : public UILevelTask {
public:
    void Init(const char *layout, cLevelTask *task) override;
    void Refresh(cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;
};

class UIRepairObject : public UILevelTask {
public:
    void Init(const char *layout, cLevelTask *task) override;
    void Refresh(cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;
};

class UIBuildBuilding : public UILevelTask {
public:
    void Init(const char *layout, cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;
};

class UIRemoveObstacle : public UILevelTask {
public:
    void Init(const char *layout, cLevelTask *task) override;
    void Refresh(cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;

    bool isPick = false;
};

class UITitleTask : public UILevelTask {
public:
    explicit UITitleTask(const char *titleSection) : title(titleSection) {}
    void Init(const char *layout, cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;

    gFixedStr<100> title;
};

class UICustomTask : public UITitleTask {
public:
    UICustomTask() : UITitleTask("CustomTaskDesc") {}
    void Init(const char *layout, cLevelTask *task) override;
};

class UIWarmPersons : public UILevelTask {
public:
    void Init(const char *layout, cLevelTask *task) override;
    void Refresh(cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;
};

class UIBuildShip : public UILevelTask {
public:
    void Init(const char *layout, cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;
};

// A picture, then the object names (and, for several objects, their count).
class UINamedTask : public UILevelTask {
public:
    UINamedTask(const char *icon, const char *names, const char *amount, const char *nameSection,
                bool showsRemaining)
        : m_icon(icon), m_names(names), m_amount(amount), m_name(nameSection),
          m_showsRemaining(showsRemaining) {}
    void Init(const char *layout, cLevelTask *task) override;
    void Refresh(cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;

private:
    gFixedStr<100> m_icon, m_names, m_amount, m_name;
    bool m_showsRemaining;
};

class UIRestorateObject : public UINamedTask {
public:
    UIRestorateObject() : UINamedTask("RestorateObject", "", "", "RestorateObjectName", false) {}
};

class UIOffering : public UINamedTask {
public:
    UIOffering() : UINamedTask("offering", "", "", "OfferObjective", false) {}
};

class UIPutOutFire : public UINamedTask {
public:
    UIPutOutFire()
        : UINamedTask("PutOutFire", "PutOutFireNames", "PutOutFireAmount", "PutOutFireNames",
                      true) {}
};

class UICounterTask : public UINamedTask {
public:
    UICounterTask(const char *icon, const char *nameSection, const char *names, const char *amount)
        : UINamedTask(icon, names, amount, nameSection, true), iconSection(icon),
          nameSection(nameSection), namesSection(names), amountSection(amount) {}

    gFixedStr<100> iconSection, nameSection, namesSection, amountSection;
};

// A picture, a value child with the objects' count, and a closing text.
class UIValueTask : public UILevelTask {
public:
    UIValueTask(const char *icon, const char *value, const char *tail)
        : m_icon(icon), m_value(value), m_tail(tail) {}
    void Init(const char *layout, cLevelTask *task) override;
    void Refresh(cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;

private:
    gFixedStr<100> m_icon, m_value, m_tail;
};

class UISaveCreatures : public UIValueTask {
public:
    UISaveCreatures() : UIValueTask("Save", "SaveValue", "Rabbits") {}
};

class UIUncharmWorkers : public UIValueTask {
public:
    UIUncharmWorkers() : UIValueTask("Uncharm", "UncharmValue", "UncharmWorkers") {}
};

class UIBurnFire : public UIValueTask {
public:
    UIBurnFire() : UIValueTask("Burn", "BurnValue", "Fire") {}
    // Without the "Burn" picture neither point is written.
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;
};

class UIFindArtefact : public UILevelTask {
public:
    void Init(const char *layout, cLevelTask *task) override;
    void GetEffectAnchors(sPoint *first, sPoint *second) const override;
};

// A new line for the task, null for a type without one ("sledge").
UILevelTask *CreateLevelTaskWnd(cLevelTask *task, bool loadingScreen);

// The caption of a building sub-type name; the building kinds install it.
// Until then the line shows the sub-type name itself.
using tBuildingCaptionFn = const char16_t *(*)(const char *subType);
void SetBuildingCaption(tBuildingCaptionFn caption);

// Forgets the completed tint read from its file (tests).
void ResetCompletedTint();

} // namespace Task
