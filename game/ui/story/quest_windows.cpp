/*
 * Shows quest popups: a framed window around one content, which may slide or fade in and type its
 * texts. ShowQuest looks the kind up in a table, builds and loads the content, and hands it to the
 * window, which adds it under the name "Content" and unhides one of three frame sets. Keys pass
 * through the window to its shown children; a non-zero answer from the content marks it as
 * accepted, and the following key closes the popup and tells the parent.
 */
#include "game/ui/story/quest_windows.h"

#include <cmath>
#include <initializer_list>

#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/platform/sys_codes.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui_widgets.h"
#include "game/core/widgets/widget_factory.h"

namespace {

bool Named(const UIWnd *window, const char *wanted) {
    return window != nullptr && strCmpNoCase(window->name, wanted) == 0;
}

} // namespace

namespace QuestGui {

namespace {

constexpr int kSlideMs = 750;
constexpr int kRevealMs = 300;
constexpr int kEscape = 27;
constexpr int kSpace = 32;

void StartText(UIWnd *text) {
    if (text != nullptr) {
        text->Start();
    }
}

void FinishText(UIWnd *text) {
    if (auto *typing = dynamic_cast<Core::UITypingText *>(text)) {
        typing->Finish();
    }
}

void Show(UIWnd *window) {
    if (window != nullptr) {
        window->SetHidden(false);
    }
}

// The window's x follows the slide.
void Follow(UIWnd *window, const sInterpolator &slide) {
    if (window != nullptr) {
        // Move takes a difference, so the current x is subtracted from the rounded target. With
        // the slide at 40.6 and x at 30 the window moves by 11.
        window->Move(int(std::lround(slide.current)) - window->x, 0);
    }
}

// Starts a slide of the window from `offset` px beside its place to it.
void SlideIn(sInterpolator &slide, const UIWnd *window, int offset) {
    // Must run before Follow moves the window, because x is read here as the destination.
    slide.Set(kSlideMs, float(window->x + offset), float(window->x));
    slide.Restart();
}

// Draws with an optional clip, then sets the viewport to the fixed 1024 by 768 area, not to what
// was set before. The qualified call is needed: a virtual Draw would come back here through the
// caller and never end.
int ClippedDraw(UIWnd *window, bool clip, int left, int top, int right, int bottom) {
    if (window->IsHidden()) {
        return 0;
    }
    if (clip) {
        grSetViewport(left, top, right, bottom);
    }
    const int result = window->UIWnd::Draw();
    if (clip) {
        grSetViewport(0, 0, 1024, 768);
    }
    return result;
}

} // namespace

// Returning 1 tells UIQuestWnd::OnKeyDown that the content was accepted. When Skip refuses, the
// key takes the ordinary path.
int UIQuestContent::OnKeyDown(int key, int lParam) {
    if ((key == VK_LBUTTON || key == 2 || key == kEscape || key == kSpace) && Skip()) {
        return 1;
    }
    return Core::UIWndWithMouseTest::OnKeyDown(key, lParam);
}

void UIQuestContent::DrawContent() {
    Draw();
}

// An empty hook: UIQuestWnd::Draw calls it after the frames, so a content can draw on top of them.
void UIQuestContent::DrawContentOver() {}

bool UIQuestContent::Skip() {
    return false;
}

// ---------------------------------------------------------------------------
// UIShamanQuest1
// ---------------------------------------------------------------------------

void UIShamanQuest1::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    for (int i = 1; i <= 10; ++i) {
        char key[8];
        strFormat(key, sizeof key, "%d", i);
        const char *value = iniGetString(file, "Resources", key, "");
        // Stops at the first missing number, so the entries must run from 1 without gaps; at most
        // ten are read.
        if (value == nullptr || value[0] == '\0') {
            break;
        }
        const gHeapStr resource(value);
        if (UIWnd *widget = CreateChildWidget(resource.c_str(), this, file, 1)) {
            // Only widgets that were created enter the list, since Update and Skip use its entries
            // without a null test.
            widget->SetHidden(true);
            resources.push_back(widget);
        }
    }
    for (const char *part : {"Text1", "Text2", "Cloud1", "Cloud2", "Man1", "Man2"}) {
        CreateChildWidget(part, this, file, 1);
    }
    UIWnd *man1 = FindChild("Man1");
    UIWnd *man2 = FindChild("Man2");
    if (man1 != nullptr && man2 != nullptr) {
        // The clip covers the resting places of both men and must be taken before Follow shifts
        // them. Each starts one of his own widths outside: at x 100 with width 200, Man1 slides
        // from -100, so his right edge just touches the clip.
        clipLeft = man1->x;
        clipTop = man1->y;
        clipRight = man2->x + man2->xs;
        clipBottom = man2->y + man2->ys;
        SlideIn(slide1, man1, -man1->xs);
        SlideIn(slide2, man2, man2->xs);
        Follow(man1, slide1);
        Follow(man2, slide2);
    }
    revealTimer.period = kRevealMs;
}

// The texts drive the order: Text1 starts Text2 and shows its cloud, and Text2 starts the reveal
// of the resources. After kDone a late command cannot set the sequence going again.
int UIShamanQuest1::OnCommand(UIWnd *sender) {
    if (questState != kDone) {
        if (Named(sender, "Text1")) {
            StartText(FindChild("Text2"));
            Show(FindChild("Cloud2"));
            questState = kText2;
        } else if (Named(sender, "Text2")) {
            revealTimer.Restart();
            questState = kResources;
        }
    }
    return UIQuestContent::OnCommand(sender);
}

int UIShamanQuest1::Update(int ms) {
    if (questState == kSliding) {
        slide1.Update(ms);
        // Both slides have the same length, were started together in Load and get the same steps,
        // so the arrival of slide2 stands for both.
        const bool arrived = slide2.Update(ms);
        Follow(FindChild("Man1"), slide1);
        Follow(FindChild("Man2"), slide2);
        if (arrived) {
            Show(FindChild("Cloud1"));
            StartText(FindChild("Text1"));
            questState = kText1;
        }
    } else if (questState == kResources && revealTimer.Update(ms)) {
        // One resource appears per 300 ms period, and kDone follows one period after the last.
        // Three resources show at about 300, 600 and 900 ms, and the state ends at about 1200.
        if (nextResource >= int(resources.size())) {
            questState = kDone;
        } else {
            resources[size_t(nextResource++)]->SetHidden(false);
            revealTimer.Restart();
        }
    }
    return UIQuestContent::Update(ms);
}

int UIShamanQuest1::Draw() {
    return ClippedDraw(this, questState == kSliding, clipLeft, clipTop, clipRight, clipBottom);
}

// Refuses while the men slide in, so the key does not count as acceptance. Later it shows
// everything at once, and it returns true even when nothing is left to complete, which lets the
// next key close the window. questState is written last, so it ends at kDone whatever the
// finishing texts have triggered.
bool UIShamanQuest1::Skip() {
    if (questState == kSliding) {
        return false;
    }
    for (UIWnd *resource : resources) {
        resource->SetHidden(false);
    }
    UIWnd *text1 = FindChild("Text1");
    UIWnd *text2 = FindChild("Text2");
    FinishText(text1);
    FinishText(text2);
    if (text1 != nullptr && text2 != nullptr) {
        Show(FindChild("Cloud1"));
        Show(FindChild("Cloud2"));
    }
    questState = kDone;
    return true;
}

// ---------------------------------------------------------------------------
// UILevelStartQuest
// ---------------------------------------------------------------------------

void UILevelStartQuest::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    for (const char *part : {"Text1", "Cloud1", "Man1"}) {
        CreateChildWidget(part, this, file, 1);
    }
    if (UIWnd *man = FindChild("Man1")) {
        clipLeft = man->x;
        clipTop = man->y;
        clipRight = man->x + man->xs;
        clipBottom = man->y + man->ys;
        SlideIn(slide, man, -man->xs);
        Follow(man, slide);
    }
}

// A command from the text, the cloud or the man cuts the typing short; during the slide Skip
// refuses and nothing changes.
int UILevelStartQuest::OnCommand(UIWnd *sender) {
    if (questState != kDone &&
        (Named(sender, "Text1") || Named(sender, "Cloud1") || Named(sender, "Man1"))) {
        Skip();
    }
    return UIQuestContent::OnCommand(sender);
}

int UILevelStartQuest::Update(int ms) {
    if (questState == kSliding) {
        const bool arrived = slide.Update(ms);
        Follow(FindChild("Man1"), slide);
        if (arrived) {
            Show(FindChild("Cloud1"));
            StartText(FindChild("Text1"));
            questState = kTyping;
        }
    }
    return UIQuestContent::Update(ms);
}

int UILevelStartQuest::Draw() {
    return ClippedDraw(this, questState == kSliding, clipLeft, clipTop, clipRight, clipBottom);
}

bool UILevelStartQuest::Skip() {
    if (questState == kSliding) {
        return false;
    }
    FinishText(FindChild("Text1"));
    Show(FindChild("Cloud1"));
    questState = kDone;
    return true;
}

// ---------------------------------------------------------------------------
// UIBaloon, UIHarvestOptionQuest
// ---------------------------------------------------------------------------

void UIBaloon::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    CreateChildWidget("Scheme", this, file, 1);
    // Runs from invisible to opaque in one second; Update writes the value into the alpha byte of
    // the picture.
    fade.Set(1000, 0.0f, 255.0f);
    fade.Restart();
}

int UIBaloon::Update(int ms) {
    fade.Update(ms);
    if (UIWnd *scheme = FindChild("Scheme")) {
        const uint32_t alpha = uint32_t(std::lround(fade.current)) & 0xFFu;
        scheme->SetColor(sColor((scheme->color.argb & 0xFFFFFFu) | alpha << 24));
    }
    return UIQuestContent::Update(ms);
}

int UIBaloon::Draw() {
    return IsHidden() ? 0 : UIWnd::Draw();
}

// There is nothing to complete: the key is accepted once the fade is over and refused before that.
bool UIBaloon::Skip() {
    return fade.timer.IsStopped();
}

void UIHarvestOptionQuest::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    for (const char *part : {"Pick", "Name", "Text", "Close"}) {
        CreateChildWidget(part, this, file, 1);
    }
}

int UIHarvestOptionQuest::Draw() {
    return IsHidden() ? 0 : UIWnd::Draw();
}

} // namespace QuestGui

namespace Interface {

namespace {

struct sQuestKind {
    const char *file;
    int contentClass; // 0 harvest, 1 balloon, 2 shaman, 3 level start
    int frameSet;
};

// Quest kinds count from 1, so kind n is row n - 1 and the rows must keep their order. Kind 17
// loads level_2_start.ini as a level-start content in frame set 1, which is Frame2 with Back2.
constexpr sQuestKind kQuestKinds[18] = {
    {"data/quest/hook.ini", 0, 2},
    {"data/quest/rope.ini", 0, 2},
    {"data/quest/ship.ini", 1, 0},
    {"data/quest/shaman_level8.ini", 2, 1},
    {"data/quest/shaman_level9.ini", 2, 1},
    {"data/quest/shaman_level10.ini", 2, 1},
    {"data/quest/shaman_level20.ini", 2, 1},
    {"data/quest/cubicle.ini", 1, 0},
    {"data/quest/shaman_level12_1.ini", 2, 1},
    {"data/quest/shaman_level12_2.ini", 2, 1},
    {"data/quest/shaman_level15.ini", 2, 1},
    {"data/quest/shaman_level18.ini", 2, 1},
    {"data/quest/shaman_level21.ini", 2, 1},
    {"data/quest/shaman_level32.ini", 2, 1},
    {"data/quest/raft.ini", 1, 0},
    {"data/quest/shaman_level29.ini", 2, 1},
    {"data/quest/level_2_start.ini", 3, 1},
    {"data/quest/level_5_start.ini", 3, 1},
};

struct sFrameSet {
    const char *frame;
    const char *back;
};
constexpr sFrameSet kFrameSets[3] = {{"Frame1", "Back1"}, {"Frame2", "Back2"}, {"Frame3", "Back3"}};

// A child of the window's size, hidden, holding the named grandchildren.
void MakePart(UIWnd *window, UIWnd *part, const char *partName,
              std::initializer_list<const char *> children) {
    // Takes ownership of the part and frees it if the window does not accept it. The name must be
    // set, because drawing, showing and closing find the parts by name. The grandchildren are read
    // from the window's ini file, as no file is loaded for the part here.
    strCopyN(part->name, partName, kUINameSize);
    part->Move(window->x - part->x, window->y - part->y);
    part->xs = window->xs;
    part->ys = window->ys;
    if (window->AddChild(part) == nullptr) {
        delete part;
        return;
    }
    for (const char *child : children) {
        CreateChildWidget(child, part, window->iniFile.c_str(), 0);
    }
    part->SetHidden(true);
}

// Input goes to every shown child in order (the frame sets not in use take
// none) until the window closes.
template <typename F> void ForEachShownChild(UIWnd *window, F handle) {
    // Both conditions are checked again for each child, because a handler may close the window,
    // which hides it and removes the content from the list.
    for (int i = 0; i < window->GetChildCount() && !window->IsHidden(); ++i) {
        UIWnd *child = window->GetChild(i);
        if (!child->IsHidden()) {
            UIWndGuard g(child);
            handle(child);
        }
    }
}

UIWnd *IgnoredSprite() {
    auto *sprite = new UIWndSprite();
    sprite->state = kUIStateIgnore;
    return sprite;
}

} // namespace

void UIQuestWnd::Load(sFilePath file, const char *sectionName) {
    UIWnd::Load(file, sectionName);
    // Each frame set is split in two, because the content is drawn between back and frame. The
    // three close buttons, one per set, must keep the names that OnCommand compares.
    MakePart(this, IgnoredSprite(), "Back1", {"Back", "Back2"});
    MakePart(this, new Core::UIWndWithMouseTest(), "Frame1",
             {"Close", "Up", "Down", "Up2", "Down2", "Left", "LeftUp", "LeftDown", "Right",
              "RightUp", "RightDown"});
    MakePart(this, IgnoredSprite(), "Back2", {"DialogBack"});
    MakePart(this, new Core::UIWndWithMouseTest(), "Frame2",
             {"DialogClose", "DialogDown", "DialogDown2", "DialogDown3", "DialogDown4",
              "DialogDown5", "DialogUp", "DialogUp2", "DialogUp3", "DialogUp4", "DialogUp5",
              "DialogLeft", "DialogLeft2", "DialogRight", "DialogRight2", "DialogLeftDown",
              "DialogLeftUp", "DialogRightDown", "DialogRightUp"});
    MakePart(this, IgnoredSprite(), "Back3", {"DialogBack2"});
    MakePart(this, new Core::UIWndWithMouseTest(), "Frame3",
             {"DialogClose2", "2DialogDown", "2DialogUp", "2DialogLeft", "2DialogLeft2",
              "2DialogRight", "2DialogRight2", "2DialogLeftDown", "2DialogLeftUp",
              "2DialogRightDown", "2DialogRightUp"});
    closeDelay.period = kQuestCloseDelayMs;
    strCopyN(name, "QuestWnd", kUINameSize);
}

QuestGui::UIQuestContent *UIQuestWnd::Content() const {
    return dynamic_cast<QuestGui::UIQuestContent *>(FindChild("Content"));
}

// While closeDelay still runs, a key goes to the shown children, and the content may accept it by
// returning non-zero. Once accepted, or after the delay has run out, any key closes the popup if
// there is a parent. Close comes before the parent's OnCommand, so the parent finds the window
// already hidden.
int UIQuestWnd::OnKeyDown(int key, int lParam) {
    // A hidden window takes no input: a stray key would close another popup.
    if (IsHidden()) {
        return 0;
    }
    if (parent != nullptr && (closeDelay.IsStopped() || accepted)) {
        Close();
        UIWndGuard g(parent);
        parent->OnCommand(this);
        return 0;
    }
    ForEachShownChild(this, [&](UIWnd *child) {
        if (child->OnKeyDown(key, lParam) != 0 && !accepted && Named(child, "Content")) {
            accepted = true;
        }
    });
    return 0;
}

int UIQuestWnd::OnKeyUp(int key, int lParam) {
    if (IsHidden()) {
        return 0;
    }
    ForEachShownChild(this, [&](UIWnd *child) { child->OnKeyUp(key, lParam); });
    return 0;
}

int UIQuestWnd::OnMouseMove(int buttons, int position) {
    if (IsHidden()) {
        return 0;
    }
    ForEachShownChild(this, [&](UIWnd *child) { child->OnMouseMove(buttons, position); });
    return 0;
}

int UIQuestWnd::OnCommand(UIWnd *sender) {
    if (parent != nullptr &&
        (Named(sender, "Close") || Named(sender, "DialogClose") || Named(sender, "DialogClose2"))) {
        // The button may lie inside the content: the engine keeps it alive
        // until its own handler has returned.
        Close();
        UIWndGuard g(parent);
        parent->OnCommand(this);
        return 1;
    }
    return UIWnd::OnCommand(sender);
}

int UIQuestWnd::Update(int ms) {
    closeDelay.Update(ms);
    return UIWnd::Update(ms);
}

// Does not use UIWnd::Draw, so that the layers are fixed: backs, content, frames, then what the
// content adds on top. Hidden parts are passed over, so only the frame set in use appears.
int UIQuestWnd::Draw() {
    if (IsHidden()) {
        return 0;
    }
    auto drawPart = [&](const char *partName) {
        if (UIWnd *part = FindChild(partName); part != nullptr && !part->IsHidden()) {
            UIWndGuard g(part);
            part->Draw();
        }
    };
    for (const char *back : {"Back1", "Back2", "Back3"}) {
        drawPart(back);
    }
    QuestGui::UIQuestContent *content = Content();
    if (content != nullptr) {
        content->DrawContent();
    }
    for (const char *frame : {"Frame1", "Frame2", "Frame3"}) {
        drawPart(frame);
    }
    if (content != nullptr) {
        content->DrawContentOver();
    }
    return 0;
}

// Takes ownership of content, which may be null: the window then opens without one. If AddChild
// refuses it, it is deleted here, so the caller must not use the pointer afterwards. A frameSet
// outside 0 to 2 unhides no frame.
void UIQuestWnd::ShowContent(int frameSet, QuestGui::UIQuestContent *content) {
    SetHidden(false);
    if (frameSet >= 0 && frameSet < 3) {
        for (const char *part : {kFrameSets[frameSet].frame, kFrameSets[frameSet].back}) {
            if (UIWnd *window = FindChild(part)) {
                window->SetHidden(false);
            }
        }
    }
    if (content != nullptr) {
        strCopyN(content->name, "Content", kUINameSize);
        content->xs = xs;
        content->ys = ys;
        if (AddChild(content) == nullptr) {
            delete content;
        }
    }
    closeDelay.period = kQuestCloseDelayMs;
    // The fresh delay and the cleared flag keep the state of the previous popup from closing this
    // one at the first key.
    closeDelay.Restart();
    accepted = false;
    sndPlay("ShowQuest", 0);
}

// Hides all three sets, since the one in use is not stored, and removes the content so that the
// next popup does not find the old one under the same name.
void UIQuestWnd::Close() {
    SetHidden(true);
    for (const char *part : {"Frame1", "Frame2", "Frame3", "Back1", "Back2", "Back3"}) {
        if (UIWnd *window = FindChild(part)) {
            window->SetHidden(true);
        }
    }
    if (UIWnd *content = FindChild("Content")) {
        RemoveChild(content);
    }
}

QuestGui::UIQuestContent *CreateQuestContent(int kind, int *frameSet) {
    *frameSet = 0;
    // An unknown kind yields null with frame set 0, which was written before this test. Otherwise
    // the caller takes over the loaded content.
    if (kind < 1 || kind > 18) {
        return nullptr;
    }
    const sQuestKind &entry = kQuestKinds[kind - 1];
    QuestGui::UIQuestContent *content = nullptr;
    switch (entry.contentClass) {
    case 0:
        content = new QuestGui::UIHarvestOptionQuest();
        break;
    case 1:
        content = new QuestGui::UIBaloon();
        break;
    case 2:
        content = new QuestGui::UIShamanQuest1();
        break;
    default:
        content = new QuestGui::UILevelStartQuest();
        break;
    }
    content->Load(entry.file, "Main");
    *frameSet = entry.frameSet;
    return content;
}

// For an unknown kind the window still opens, with the first frame set and no content.
void ShowQuest(UIQuestWnd *window, int kind) {
    if (window == nullptr) {
        return;
    }
    int frameSet = 0;
    QuestGui::UIQuestContent *content = CreateQuestContent(kind, &frameSet);
    window->ShowContent(frameSet, content);
}

} // namespace Interface
