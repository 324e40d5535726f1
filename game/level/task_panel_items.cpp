/*
 * Builds and updates the panel lines that show level tasks. CreateLevelTaskWnd picks a line class
 * by the task's type and calls its Init, which adds child widgets from named layout sections;
 * Refresh and GetEffectAnchors later find them again by the same names, so the names must agree.
 * The base Init sets taskId only when it succeeds, and derived Inits compare it with -1 before
 * they use the task. Refresh copies the task's current state into the dots, text colour and
 * remaining numbers. The colour of completed tasks is read once and shared by all lines until it
 * is reset.
 */
#include "game/level/task_panel_items.h"

#include "engine/data/files.h"
#include "engine/data/ini_file.h"
#include "engine/util/strings.h"
#include "game/core/text_helpers.h"
#include "game/core/value_helpers.h"
#include "game/core/widgets/core_widgets.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/resources.h"
#include "game/level/task_kinds.h"

namespace Task {

namespace {

constexpr const char *kTranslationIni = "data/translation.ini";

// Null until SetBuildingCaption is called; UIBuildBuilding then shows the building's raw name. It
// is used only during Init, so a later change does not touch lines already built.
tBuildingCaptionFn g_buildingCaption = nullptr;
// A separate flag is needed because 0 could itself be a colour read from the ini.
bool g_tintRead = false;
sColor g_completedTint = 0u;

sColor CompletedTint() {
    if (!g_tintRead) {
        g_completedTint = ReadIniColor(kTaskInterfaceIni, "TaskCompletedColor");
        g_tintRead = true;
    }
    return g_completedTint;
}

} // namespace

void SetBuildingCaption(tBuildingCaptionFn caption) {
    g_buildingCaption = caption;
}

// Lines keep the colour they have; the next Refresh of a completed task reads the ini again.
void ResetCompletedTint() {
    g_tintRead = false;
    g_completedTint = 0u;
}

// ---------------------------------------------------------------------------
// UILevelTask
// ---------------------------------------------------------------------------

UIWnd *UILevelTask::AddPart(const char *section, const char *layout) {
    // A missing section name means that the part is not wanted. Callers test the result for null
    // before they set text.
    if (section == nullptr || section[0] == 0) {
        return nullptr;
    }
    return CreateChildWidget(section, this, layout, 1);
}

void UILevelTask::SetChildNumber(const char *childName, int value) {
    if (UIWnd *child = FindChild(childName)) {
        child->SetTextF("%d", value);
    }
}

void UILevelTask::Init(const char *layout, cLevelTask *task) {
    // On these failures taskId is left untouched, which is how derived Inits notice that nothing
    // was loaded.
    if (layout == nullptr || layout[0] == 0 || fileExists(layout) == 0 || task == nullptr) {
        return;
    }
    Load(layout, "Task");
    // The red dot starts visible and the green one hidden, the state of an open task; Refresh
    // swaps them.
    AddPart("DotRed", layout);
    if (UIWnd *green = AddPart("DotGreen", layout)) {
        green->SetHidden(true);
    }
    AddPart("DotEmpty", layout);
    // From here on the line counts as initialised. Since task was checked above, derived Inits may
    // dereference it once taskId differs from -1.
    taskId = task->id;
    if (task->parts > 0) {
        AddPart("Parts", layout);
    }
    SetHidden(task->isHidden);
}

void UILevelTask::Refresh(cLevelTask *task) {
    if (task == nullptr) {
        return;
    }
    if (UIWnd *red = FindChild("DotRed")) {
        red->SetHidden(task->isCompleted);
    }
    if (UIWnd *green = FindChild("DotGreen")) {
        green->SetHidden(!task->isCompleted);
    }
    SetHidden(task->isHidden);
    // The colour is set on every Refresh, not only on completion, because a task such as
    // cCollectResource can become open again.
    const sColor tint = task->isCompleted ? CompletedTint() : sColor(0xFFFFFFFFu);
    for (int i = 0; i < GetChildCount(); ++i) {
        UIWnd *child = GetChild(i);
        // Only text children take the colour; pictures and dots keep their own.
        if (dynamic_cast<Core::UIColorText *>(child) != nullptr) {
            child->SetColor(tint);
        }
    }
    if (task->parts > 0) {
        if (UIWnd *parts = FindChild("Parts")) {
            // Two of five parts done reads "2/5".
            parts->SetTextF("%d/%d", task->partsDone, task->parts);
        }
    }
}

void UILevelTask::ShowRemaining(const cLevelTask &task, const char *childName) {
    // With objectsMax 5 and count 2 this gives 3, and at count 5 it gives 0, which hides the
    // number. A task for a single object shows 1 or nothing, depending on showOneLeft and not on
    // count.
    const int n = task.objectsMax >= 2 ? task.objectsMax - task.count : (showOneLeft ? 1 : 0);
    UIWnd *child = FindChild(childName);
    if (child == nullptr) {
        return;
    }
    if (n <= 0) {
        child->SetHidden(true);
    } else {
        child->SetTextF("%d", n);
    }
}

// For several objects this adds a names part and an amount part, for one object only the name
// part. No amount child then exists, so a later ShowRemaining for it finds nothing and returns.
void UILevelTask::FillObjectNames(const char *layout, const char *namesSection,
                                  const cLevelTask &task, const char *amountSection,
                                  const char *nameSection) {
    if (task.objectsMax > 1) {
        if (UIWnd *names = AddPart(namesSection, layout)) {
            names->SetText(iniTranslate(kTranslationIni, task.objectsName.c_str()));
        }
        if (UIWnd *amount = AddPart(amountSection, layout)) {
            amount->SetTextF("%d", task.objectsMax);
        }
    } else if (UIWnd *name = AddPart(nameSection, layout)) {
        // When there is no translation the widget keeps the text it got from the layout.
        if (const char16_t *text = TranslateCase(task.objectsName.c_str())) {
            name->SetText(text);
        }
    }
}

void UILevelTask::AnchorsOf(const char *pictureName, sPoint *first, sPoint *second) const {
    // Without the picture *first is not written, so the caller's own value stays. *second does not
    // depend on the picture.
    if (const UIWnd *picture = FindChild(pictureName)) {
        if (first != nullptr) {
            *first = sPoint{picture->x, picture->y};
        }
    }
    // The second point is taken from the line's own size: xs of 300 and ys of 40 give 280, 40.
    if (second != nullptr) {
        *second = sPoint{xs - 20, ys};
    }
}

// ---------------------------------------------------------------------------
// The kinds
// ---------------------------------------------------------------------------

void UICollectResource::Init(const char *layout, cLevelTask *task) {
    // The base Init must come first, since it loads the line and sets the taskId tested below.
    UILevelTask::Init(layout, task);
    auto *collect = dynamic_cast<cCollectResource *>(task);
    if (taskId == -1 || collect == nullptr) {
        return;
    }
    AddPart("CollectResource", layout);
    // The resource's kind name doubles as the layout section of its picture, so each resource kind
    // that tasks use needs a section of that name.
    AddPart(GetResourceKindName(collect->goal.kind, &GetResourceKinds()), layout);
    if (UIWnd *value = AddPart("ResourceValue", layout)) {
        // Starts with the whole goal; the first Refresh replaces it with what is still missing.
        value->SetTextF("%d", collect->goal.amount);
    }
}

void UICollectResource::Refresh(cLevelTask *task) {
    if (auto *collect = dynamic_cast<cCollectResource *>(task)) {
        if (UIWnd *value = FindChild("ResourceValue")) {
            const int remaining = collect->GetRemaining();
            if (remaining > 0) {
                value->SetTextF("%d", remaining);
            } else {
                // The text is emptied but the child stays visible, unlike in ShowRemaining. If the
                // store drops below the goal again, the next Refresh simply writes the new number.
                value->SetTextUtf8("");
            }
        }
    }
    UILevelTask::Refresh(task);
}

void UICollectResource::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf("CollectResource", first, second);
}

void UIRepairObject::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    if (taskId == -1) {
        return;
    }
    AddPart("RepairObject", layout);
    FillObjectNames(layout, "RepairObjectNames", *task, "RepairObjectAmount", "RepairObjectName");
}

void UIRepairObject::Refresh(cLevelTask *task) {
    UILevelTask::Refresh(task);
    if (task != nullptr) {
        // The number counts down from objectsMax as the task's count grows.
        ShowRemaining(*task, "RepairObjectAmount");
    }
}

void UIRepairObject::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf("RepairObject", first, second);
}

void UIBuildBuilding::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    auto *build = dynamic_cast<cBuildBuilding *>(task);
    // A task of another class keeps just the base parts, the dots and possibly "Parts".
    if (taskId == -1 || build == nullptr) {
        return;
    }
    AddPart("Build", layout);
    if (UIWnd *name = AddPart("BuildName", layout)) {
        // The caption function may be unset or may return null; both cases fall back to the
        // building name from the task.
        const char16_t *caption =
            g_buildingCaption != nullptr ? g_buildingCaption(build->building.c_str()) : nullptr;
        if (caption != nullptr) {
            name->SetText(caption);
        } else {
            name->SetTextUtf8(build->building.c_str());
        }
    }
    if (UIWnd *amount = AddPart("BuildAmount", layout)) {
        amount->SetTextF("%d", task->objectsMax);
    }
}

void UIBuildBuilding::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf("Build", first, second);
}

void UIRemoveObstacle::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    if (taskId == -1) {
        return;
    }
    if (const auto *pick = dynamic_cast<const cRemoveObstacle *>(task)) {
        // Kept in the line because Refresh and GetEffectAnchors must choose the same set of names
        // as Init.
        isPick = pick->isPick;
    }
    if (isPick) {
        AddPart("Pick", layout);
        FillObjectNames(layout, "PickNames", *task, "PickAmount", "PickName");
        return;
    }
    AddPart("RemoveObstacle", layout);
    FillObjectNames(layout, "RemoveObstacleNames", *task, "RemoveObstacleAmount",
                    "RemoveObstacleName");
    UIWnd *names = FindChild("RemoveObstacleNames");
    const UIWnd *picture = FindChild("RemoveObstacle");
    // In the panel a names text of more than one word moves under the picture's left edge, 15
    // further down: with the picture at x 4 and the names at y 10 it lands at 4, 25. The names
    // part exists only when objectsMax is above 1, hence the null test.
    if (!isLoadingScreen && names != nullptr && picture != nullptr &&
        CountWords(names->text.c_str()) > 1) {
        const int pos[2] = {picture->x, names->y + 15};
        names->SetPos(pos);
    }
}

void UIRemoveObstacle::Refresh(cLevelTask *task) {
    UILevelTask::Refresh(task);
    if (task != nullptr) {
        // These are the amount names used by Init for the two modes; a changed name must be
        // changed in both places.
        ShowRemaining(*task, isPick ? "PickAmount" : "RemoveObstacleAmount");
    }
}

void UIRemoveObstacle::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf(isPick ? "Pick" : "RemoveObstacle", first, second);
}

void UITitleTask::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    if (taskId != -1) {
        // The title is both the layout section and the name by which GetEffectAnchors finds the
        // picture.
        AddPart(title.c_str(), layout);
    }
}

void UITitleTask::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf(title.c_str(), first, second);
}

void UICustomTask::Init(const char *layout, cLevelTask *task) {
    UITitleTask::Init(layout, task);
    if (taskId != -1) {
        // The description part is added for a task with a single object.
        FillObjectNames(layout, "", *task, "", "CustomTaskDesc");
    }
}

void UIWarmPersons::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    if (taskId == -1) {
        return;
    }
    AddPart("WarmPersons1", layout);
    AddPart("WarmPersonsValue", layout);
    AddPart("WarmPersons2", layout);
    // Must be read before ShowRemaining, which uses it for a single-object task: non-zero shows 1,
    // zero hides the number.
    showOneLeft = iniGetInt(layout, "WarmPersonsValue", "isShowOneLeftAmount", 0) != 0;
    ShowRemaining(*task, "WarmPersonsValue");
}

void UIWarmPersons::Refresh(cLevelTask *task) {
    UILevelTask::Refresh(task);
    if (task != nullptr) {
        ShowRemaining(*task, "WarmPersonsValue");
    }
}

void UIWarmPersons::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf("WarmPersons1", first, second);
}

void UIBuildShip::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    if (taskId == -1) {
        return;
    }
    if (UIWnd *ship = AddPart("BuildShip", layout)) {
        ship->SetText(iniTranslate(kTranslationIni, task->objectsName.c_str()));
    }
}

void UIBuildShip::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf("BuildShip", first, second);
}

void UINamedTask::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    if (taskId == -1) {
        return;
    }
    AddPart(m_icon.c_str(), layout);
    // All section names are members, so kinds that differ only in their widgets share this code.
    FillObjectNames(layout, m_names.c_str(), *task, m_amount.c_str(), m_name.c_str());
}

void UINamedTask::Refresh(cLevelTask *task) {
    UILevelTask::Refresh(task);
    // Without m_showsRemaining the amount stays at the total that Init wrote.
    if (task != nullptr && m_showsRemaining) {
        ShowRemaining(*task, m_amount.c_str());
    }
}

void UINamedTask::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf(m_icon.c_str(), first, second);
}

void UIValueTask::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    if (taskId == -1) {
        return;
    }
    AddPart(m_icon.c_str(), layout);
    if (UIWnd *value = AddPart(m_value.c_str(), layout)) {
        // The total is written even when it is 1. The next Refresh then hides it, unless
        // showOneLeft is set.
        value->SetTextF("%d", task->objectsMax);
    }
    AddPart(m_tail.c_str(), layout);
}

void UIValueTask::Refresh(cLevelTask *task) {
    UILevelTask::Refresh(task);
    if (task != nullptr) {
        ShowRemaining(*task, m_value.c_str());
    }
}

void UIValueTask::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf(m_icon.c_str(), first, second);
}

void UIBurnFire::GetEffectAnchors(sPoint *first, sPoint *second) const {
    // Without a "Burn" child neither point is written, whereas AnchorsOf alone would still fill
    // the second one.
    if (FindChild("Burn") != nullptr) {
        UIValueTask::GetEffectAnchors(first, second);
    }
}

void UIFindArtefact::Init(const char *layout, cLevelTask *task) {
    UILevelTask::Init(layout, task);
    if (taskId != -1) {
        AddPart("FindArtefact", layout);
    }
}

void UIFindArtefact::GetEffectAnchors(sPoint *first, sPoint *second) const {
    AnchorsOf("FindArtefact", first, second);
}

// ---------------------------------------------------------------------------
// The factory
// ---------------------------------------------------------------------------

namespace {

struct sLineKind {
    const char *type;
    UILevelTask *(*make)();
};

template <class T> UILevelTask *MakeLine() {
    return new T();
}

// These lambdas capture nothing, so they convert to the table's function pointer. They stand in
// for MakeLine where the constructor needs names, and the cast makes the return type match.
#define QV_TITLE_LINE(name) [] { return static_cast<UILevelTask *>(new UITitleTask(name)); }
#define QV_COUNTER_LINE(icon, nameSection, names, amount)                                          \
    [] { return static_cast<UILevelTask *>(new UICounterTask(icon, nameSection, names, amount)); }

// The type strings must equal those of the task factory's table, apart from case. A type with no
// row here gets no line.
const sLineKind kLineKinds[] = {
    {"collectResource", MakeLine<UICollectResource>},
    {"repair", MakeLine<UIRepairObject>},
    {"build", MakeLine<UIBuildBuilding>},
    {"pick", MakeLine<UIRemoveObstacle>},
    {"fire", MakeLine<UIBurnFire>},
    {"baloon", QV_TITLE_LINE("BuildBaloon")},
    {"warmPersons", MakeLine<UIWarmPersons>},
    {"ship", MakeLine<UIBuildShip>},
    {"cargoShip", QV_TITLE_LINE("LoadShip")},
    {"restorate", MakeLine<UIRestorateObject>},
    {"offering", MakeLine<UIOffering>},
    {"lightSignalFire", QV_TITLE_LINE("lightSignalFire")},
    {"saveCreatures", MakeLine<UISaveCreatures>},
    {"growPlant", QV_COUNTER_LINE("Grow", "GrowObjectName", "GrowObjectNames", "GrowObjectAmount")},
    {"altar", QV_COUNTER_LINE("FillAltarWell", "FillAltarWellNames", "FillAltarWellNames",
                              "FillAltarWellAmount")},
    {"putOutFire", MakeLine<UIPutOutFire>},
    {"uncharmWorkers", MakeLine<UIUncharmWorkers>},
    {"findArtefact", MakeLine<UIFindArtefact>},
    {"cargoBaloon", QV_TITLE_LINE("LoadCargoBaloon")},
    {"collectEggs",
     QV_COUNTER_LINE("CollectEggs", "CollectEggsName", "CollectEggsName", "CollectEggsAmount")},
    {"warmMammoth", QV_TITLE_LINE("WarmMammoth")},
    {"feedMammoth", QV_TITLE_LINE("FeedMammoth")},
    {"findCow", QV_TITLE_LINE("FindCow")},
    {"findArchitector", QV_TITLE_LINE("findArchitector")},
    {"findScheme", QV_TITLE_LINE("FindScheme")},
    {"removeCrocodile", QV_TITLE_LINE("RemoveCrocodile")},
    {"openGate", QV_TITLE_LINE("OpenGate")},
    {"releaseFromCocoon",
     QV_COUNTER_LINE("FreeCocoon", "FreeCocoonName", "FreeCocoonName", "FreeCocoonAmount")},
    {"defeatEvilShaman", QV_TITLE_LINE("EvilShaman")},
    {"removeSpider", QV_TITLE_LINE("Spider")},
    {"customTask", MakeLine<UICustomTask>},
};

#undef QV_TITLE_LINE
#undef QV_COUNTER_LINE

} // namespace

UILevelTask *CreateLevelTaskWnd(cLevelTask *task, bool loadingScreen) {
    if (task == nullptr) {
        return nullptr;
    }
    for (const sLineKind &kind : kLineKinds) {
        if (strCmpNoCase(kind.type, task->type.c_str()) != 0) {
            continue;
        }
        UILevelTask *line = kind.make();
        // Must be set before Init, because UIRemoveObstacle::Init reads it when it places the
        // names.
        line->isLoadingScreen = loadingScreen;
        line->Init(loadingScreen ? kLoadingTasksLayout : kTaskPanelLayout, task);
        // Lines of the same task type share this name; taskId tells them apart. The line is
        // returned even if Init failed, with taskId not set from the task.
        strFormat(line->name, sizeof(line->name), "%s", task->type.c_str());
        return line;
    }
    return nullptr;
}

} // namespace Task
