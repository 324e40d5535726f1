// Fuzz target of the game's layouts: the input is a cached ini file; its
// first sections are loaded as four game widget kinds each (the input's
// third byte picks them, so every kind is reached) and through the game
// factory's creation functions (the section's own "type", engine kinds
// included), placed by a box and a table layout, and given keys, characters,
// mouse moves, starts, plays, fixed steps, a draw (no device: nothing reaches
// the screen) and a reload.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/platform/sys_codes.h"
#include "game/core/widgets/core_decor.h"
#include "game/core/widgets/core_layouts.h"
#include "game/core/widgets/core_widgets.h"
#include "game/core/widgets/widget_factory.h"
#include "tests/fuzz/section_names.h"

namespace {

const char *const kTypes[] = {
    "box",   "hint",  "colorText",      "typingText",    "fade", "floatButton",  "wndMouse",
    "frame", "table", "iconWithNumber", "rollingSprite", "anim", "arrowsMarker", "rotatingGlow"};

void Drive(UIWnd &root, int at) {
    UIWndGuard guard(&root);
    for (int i = 0; i < root.GetChildCount(); ++i) {
        root.SetFocus(i, 1);
        for (int key : {VK_LBUTTON, VK_RETURN, VK_LEFT, VK_RIGHT}) {
            root.OnKeyDown(key, at);
            root.OnMouseMove(MK_LBUTTON, at);
            root.OnKeyUp(key, at);
        }
        root.OnChar('a', 0);
        root.Start();
        root.Play(i & 1, 1, 0);
    }
    UpdateMenuMouseFocus(&root, at);
    for (int step = 0; step < 8; ++step)
        root.Update(25);
    root.Update(1000);
    root.Draw();
    root.Reload(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    logSetLevel(-1);
    if (size > 1 << 16)
        return 0;
    const char *file = "fuzz_game_layout.ini";
    iniLoadFromMemory(file, data, static_cast<int>(size));
    const std::vector<std::string> sections = FirstSectionNames(file, 3);
    const int at = uiPackPoint(size > 0 ? data[0] : 0, size > 1 ? data[1] : 0);
    {
        Core::UIMenuWithFade root;
        root.Load(file, sections.empty() ? "" : sections[0].c_str());
        Core::UIBoxLayout box;
        Core::UITableLayout table;
        // Each section goes into four of the kinds, chosen by the input, so
        // that one input does not rebuild every kind three times.
        int pick = size > 2 ? data[2] : 0;
        for (const std::string &section : sections) {
            for (int k = 0; k < 4; ++k) {
                const char *type = PickedKind(kTypes, pick, k);
                UIWnd *w = CreateWidgetByType(type);
                if (root.AddChild(w) == nullptr) {
                    delete w;
                    continue;
                }
                w->Load(file, section.c_str());
            }
            CreateChildWidget(section.c_str(), &root, file, 1);
            CreateDockedChildWidget(section.c_str(), &root, file);
            if (UIWnd *loose = CreateWidget(section.c_str(), file))
                delete loose;
            box.Load(file, section.c_str());
            table.Load(file, section.c_str());
            pick += 3;
        }
        for (int i = 0; i < root.GetChildCount(); ++i) {
            UIWnd *child = root.GetChild(i);
            if (auto *typing = dynamic_cast<Core::UITypingText *>(child))
                typing->ShowNextText();
            if (auto *hint = dynamic_cast<Core::UIHint *>(child)) {
                hint->Show(u"hint");
                hint->Update(25);
                hint->Hide();
            }
            if (auto *anim = dynamic_cast<Core::UIAnimWnd *>(child))
                anim->SetScale(2.0f, 0.5f);
            box.AddChild(child);
            table.AddChild(child);
        }
        box.Move(3, 4);
        table.Move(-3, 7);
        Drive(root, at);
        root.StartFadeOut();
        for (int step = 0; step < 4; ++step)
            root.Update(250);
        // The layouts' lists do not own; they are emptied before the owner
        // deletes the windows.
        box.ClearPlaced();
        table.ClearPlaced();
    }
    iniUnloadAll();
    return 0;
}
