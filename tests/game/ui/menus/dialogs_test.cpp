// The question dialog and the notice: their children from dialog.ini, the
// fades, when the pressed button reaches the owner, and an owner that closes
// the popup inside that report.

#include <string>
#include <vector>

#include "game/core/widgets/game_root.h"
#include "game/ui/menus/dialogs.h"
#include "tests/game/ui/menus/menu_fixture.h"

namespace {

using Menu::cPopupSlot;

// An owner as the menus are: one popup slot, input and steps to the popup,
// every report recorded and, for the closing buttons, the popup closed
// inside the report.
class cOwner : public UIWnd {
public:
    cPopupSlot slot;
    std::vector<std::string> reports;

    cOwner() {
        strCopyN(name, "Owner", kUINameSize);
        xs = 1024;
        ys = 768;
    }
    int OnCommand(UIWnd *sender) override {
        reports.emplace_back(sender->name);
        if (slot.Holds(sender)) {
            slot.Close();
        }
        return 1;
    }
    int OnKeyDown(int key, int lParam) override { return slot.KeyDown(key, lParam); }
    int OnKeyUp(int key, int lParam) override { return slot.KeyUp(key, lParam); }
    int OnMouseMove(int buttons, int position) override {
        return slot.MouseMove(buttons, position);
    }
    int Update(int ms) override {
        slot.Update(ms);
        return UIWnd::Update(ms);
    }
    int Draw() override {
        UIWnd::Draw();
        slot.Draw();
        return 0;
    }
};

class DialogTest : public menutest::MenuTest {
protected:
    cOwner *owner = nullptr;
    void SetUp() override {
        MenuTest::SetUp();
        owner = new cOwner();
        SwitchRootScreen(owner, 0);
    }
    std::vector<std::string> ChildNames(const UIWnd *window) {
        std::vector<std::string> names;
        for (int i = 0; i < window->GetChildCount(); ++i) {
            names.emplace_back(window->GetChild(i)->name);
        }
        return names;
    }
};

TEST_F(DialogTest, ChildrenComeFromTheSectionsThatExist) {
    struct sCase {
        bool warning;
        const char *text;
        std::vector<std::string> children;
    } cases[] = {
        // The file has no "DialogCancel": the dialog goes on without it.
        {false, "Exit", {"Exit", "DialogYes", "DialogNo", "Back"}},
        {false, "", {"DialogYes", "DialogNo", "Back"}},
        {true, "YouCantCreate", {"YouCantCreate", "WarningOk", "Back"}},
        // A notice asks for its text even when the section does not exist.
        {true, "NoSuchText", {"WarningOk", "Back"}},
    };
    for (const sCase &c : cases) {
        SCOPED_TRACE(c.text);
        UIWnd *popup = c.warning ? static_cast<UIWnd *>(Menu::CreateWarning(c.text))
                                 : Menu::CreateDialog(c.text);
        EXPECT_EQ(ChildNames(popup), c.children);
        // Children are placed relative to the dialog.
        const UIWnd *first = popup->GetChild(0);
        EXPECT_GT(first->x, popup->x);
        delete popup;
    }
}

TEST_F(DialogTest, AButtonReachesTheOwnerAfterTheClosingFade) {
    auto *dialog = Menu::CreateDialog("Exit");
    owner->slot.Open(owner, dialog, 1);
    // Pressed while still fading in: the closing fades start from full.
    Steps(3);
    EXPECT_EQ(dialog->dialogState, Menu::UIDialog::kOpening);
    Click(Find("DialogNo", dialog));
    EXPECT_EQ(dialog->dialogState, Menu::UIDialog::kClosing);
    EXPECT_FLOAT_EQ(dialog->dim.current, 150.0f);
    EXPECT_FLOAT_EQ(dialog->childrenFade.current, 255.0f);
    Steps(15);
    EXPECT_TRUE(owner->reports.empty());
    EXPECT_LT(dialog->GetChild(0)->color.argb >> 24, 255u);
    Steps(1);
    EXPECT_EQ(owner->reports, std::vector<std::string>{"DialogNo"});
    // The owner closed it inside the report; nothing reports twice.
    EXPECT_FALSE(owner->slot.Active());
    Steps(20);
    EXPECT_EQ(owner->reports.size(), 1u);
}

TEST_F(DialogTest, ASecondPressRestartsTheFadeAndReplacesTheButton) {
    auto *dialog = Menu::CreateDialog("Exit");
    owner->slot.Open(owner, dialog, 1);
    Steps(20);
    EXPECT_EQ(dialog->dialogState, Menu::UIDialog::kOpen);
    Click(Find("DialogNo", dialog));
    Steps(10);
    Click(Find("DialogYes", dialog));
    Steps(15);
    EXPECT_TRUE(owner->reports.empty());
    Steps(1);
    EXPECT_EQ(owner->reports, std::vector<std::string>{"DialogYes"});
}

TEST_F(DialogTest, OtherButtonsReachTheOwnerAtOnce) {
    auto *warning = Menu::CreateWarning("YouCantDelete");
    owner->slot.Open(owner, warning, 0);
    // A button of the popup that is no dialog button passes straight up.
    UIWnd other;
    strCopyN(other.name, "OptionsOk", kUINameSize);
    warning->OnCommand(&other);
    EXPECT_EQ(owner->reports, std::vector<std::string>{"OptionsOk"});
    // "DialogYes" is no button of a notice: it too passes at once.
    strCopyN(other.name, "DialogYes", kUINameSize);
    warning->OnCommand(&other);
    EXPECT_EQ(owner->reports.back(), "DialogYes");
    EXPECT_EQ(warning->dialogState, Menu::UIDialog::kOpening);
    Click(Find("WarningOk", warning));
    Steps(16);
    EXPECT_EQ(owner->reports.back(), "WarningOk");
}

TEST_F(DialogTest, AnOrphanDialogFadesOutAndReportsNothing) {
    auto *dialog = Menu::CreateDialog("Restart");
    dialog->StartClose(dialog->FindChild("DialogYes"));
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(dialog->Update(25), 0);
    }
    EXPECT_EQ(dialog->dialogState, Menu::UIDialog::kClosing);
    EXPECT_FLOAT_EQ(dialog->dim.current, 0.0f);
    delete dialog;
}

TEST_F(DialogTest, TheQuestionLooksAsLaidOut) {
    owner->slot.Open(owner, Menu::CreateDialog("Exit"), 1);
    Steps(20);
    DrawFrame();
    EXPECT_TRUE(MatchesReference("dialog_exit"));
}

} // namespace
