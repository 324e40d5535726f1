#pragma once

// The quest window of a level: a modal window in one of three frame sets
// around a content window that quest characters and objects fill (a shaman
// asking for resources, the level's goal, a balloon or ship scheme, an offer
// to pick something up).

#include <vector>

#include "engine/ui/ui_wnd.h"
#include "game/core/timers.h"
#include "game/core/widgets/core_widgets.h"

namespace QuestGui {

class UIQuestContent : public Core::UIWndWithMouseTest {
public:
    int OnKeyDown(int key, int lParam) override;
    virtual void DrawContent();
    virtual void DrawContentOver();
    // Finishes the opening animation; true when it did.
    virtual bool Skip();
};

// Two characters slide in, say two texts, then the resources appear.
class UIShamanQuest1 : public UIQuestContent {
public:
    enum : int { kSliding = 0, kText1, kText2, kResources, kDone };
    int questState = kSliding;
    sInterpolator slide1;
    sInterpolator slide2;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    sTimer revealTimer;
    std::vector<UIWnd *> resources;
    int nextResource = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;
    bool Skip() override;
};

class UILevelStartQuest : public UIQuestContent {
public:
    enum : int { kSliding = 0, kTyping, kDone };
    int questState = kSliding;
    sInterpolator slide;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;

    void Load(sFilePath iniFile, const char *section) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;
    bool Skip() override;
};

class UIBaloon : public UIQuestContent {
public:
    sInterpolator fade;

    void Load(sFilePath iniFile, const char *section) override;
    int Update(int ms) override;
    int Draw() override;
    bool Skip() override;
};

class UIHarvestOptionQuest : public UIQuestContent {
public:
    void Load(sFilePath iniFile, const char *section) override;
    int Draw() override;
};

} // namespace QuestGui

namespace Interface {

constexpr const char *kQuestWndIni = "data/interface/questWnd.ini";
constexpr int kEventShowQuest = 12;
constexpr int kQuestCloseDelayMs = 4000;

class UIQuestWnd : public UIWnd {
public:
    sTimer closeDelay;
    bool accepted = false;

    void Load(sFilePath iniFile, const char *section) override;
    int OnKeyDown(int key, int lParam) override;
    int OnKeyUp(int key, int lParam) override;
    int OnMouseMove(int buttons, int position) override;
    int OnCommand(UIWnd *sender) override;
    int Update(int ms) override;
    int Draw() override;

    void ShowContent(int frameSet, QuestGui::UIQuestContent *content);
    void Close();
    QuestGui::UIQuestContent *Content() const;
};

// The content of quest kind 1 .. 18 loaded from its file, and its frame set;
// null (frame set 0) for another kind.
QuestGui::UIQuestContent *CreateQuestContent(int kind, int *frameSet);
// What the interface root does for event 12 (the kind in word 14): the
// kind's content in the quest window, shown.
void ShowQuest(UIQuestWnd *window, int kind);

} // namespace Interface
