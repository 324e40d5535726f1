// Fuzz target of layout loading: the input is a cached ini file; its first
// sections are loaded as three engine widget types each (the input's third
// byte picks them, so every type is reached), put into a window tree
// and given keys, characters, mouse moves, wheel turns, updates, a draw
// (no device: nothing reaches the screen) and a reload.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/platform/sys_codes.h"
#include "engine/ui/ui_switches.h"
#include "tests/fuzz/section_names.h"

namespace {

const char *const kTypes[] = {"sprite",   "ieButton",  "text",         "switch",
                              "progress", "progress2", "switchselect", "ieEdit"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    logSetLevel(-1);
    if (size > 1 << 16)
        return 0;
    const char *file = "fuzz_layout.ini";
    iniLoadFromMemory(file, data, static_cast<int>(size));
    const std::vector<std::string> sections = FirstSectionNames(file, 3);
    {
        UIWnd root;
        // Three kinds a section, chosen by the input's third byte.
        int pick = size > 2 ? data[2] : 0;
        for (const std::string &section : sections) {
            for (int k = 0; k < 3; ++k) {
                UIWnd *w = uiCreateWidget(PickedKind(kTypes, pick, k));
                if (root.AddChild(w) == nullptr) {
                    delete w;
                    continue;
                }
                w->Load(file, section.c_str());
            }
            pick += 3;
        }
        UIWndGuard guard(&root);
        const int at = uiPackPoint(size > 0 ? data[0] : 0, size > 1 ? data[1] : 0);
        for (int i = 0; i < root.GetChildCount(); ++i) {
            root.SetFocus(i, 1);
            for (int key : {VK_LBUTTON, VK_RETURN, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_BACK,
                            VK_DELETE, VK_HOME, VK_END}) {
                root.OnKeyDown(key, at);
                root.OnMouseMove(MK_LBUTTON, at);
                root.OnKeyUp(key, at);
            }
            root.OnChar('a', 0);
            root.OnMouseWheel(120, 0, 0);
            root.OnMouseWheel(-120, 0, 0);
        }
        root.Update(25);
        root.Update(1000);
        root.Draw();
        root.Reload(0);
    }
    iniUnloadAll();
    return 0;
}
