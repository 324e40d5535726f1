/*
 * Ties the map icons, the hint window and the hint arrow to the level code through the class table
 * and several hooks. InstallOverlays binds the icon classes by name, adds its own functions to the
 * hooks already held and hands over the hint window maker. UninstallOverlays goes through the same
 * list and binds empty classes instead. The mouse point is shared state: the mouseMoved hook
 * writes it and GetOverlayMousePoint reads it.
 */
#include "game/ui/overlays/overlays.h"

#include <new>

#include "game/level/level_parts.h"
#include "game/level/level_seams.h"
#include "game/level/level_view.h"
#include "game/level/object_factory.h"
#include "game/ui/overlays/hint_window.h"
#include "game/ui/overlays/map_icons.h"

namespace {

// Far off the screen, so no icon counts as being under the mouse before the first move arrives.
sPoint g_mouse = {-10000, -10000};

// Takes the usual class record and replaces just its construct step, so that the hint window in
// the creation arguments reaches the icon's constructor. The object is built in memory the caller
// provides.
template <class T> Map::sObjectClass HintIconClass() {
    Map::sObjectClass c = Map::MakeObjectClass<T>();
    c.construct = [](void *memory, const Map::sObjectCreateArgs &args) -> Map::cObject * {
        return new (memory) T(args.hintInfo);
    };
    return c;
}

// The cast also accepts cUpgradeInfo, which derives from cObjectInfo. False means the object was
// no information icon and nothing was hidden.
bool HideInfoAfterDelay(Map::cObject *hint) {
    auto *info = dynamic_cast<Icon::cObjectInfo *>(hint);
    if (info != nullptr) {
        info->Hide(true);
    }
    return info != nullptr;
}

bool PointHintMarker(Map::cObject *marker, int objectId, bool flag) {
    auto *arrow = dynamic_cast<Icon::cObjectHintMarker *>(marker);
    return arrow != nullptr && arrow->PointAt(objectId, flag);
}

struct sIconBinding {
    const char *className;
    Map::sObjectClass cls;
};

// Built at the first call and kept. Binding and unbinding both walk this list, so a new icon class
// needs just one entry here.
const sIconBinding *Bindings(int *count) {
    static const sIconBinding kBindings[] = {
        {"Map::cIcon", Map::MakeObjectClass<Map::cIcon>()},
        {"Icon::cObjectInfo", HintIconClass<Icon::cObjectInfo>()},
        {"Icon::cUpgradeInfo", HintIconClass<Icon::cUpgradeInfo>()},
        {"Icon::cUpgradeLevel", Map::MakeObjectClass<Icon::cUpgradeLevel>()},
        {"Icon::cBar", Map::MakeObjectClass<Icon::cBar>()},
        {"Icon::cOperationBar", Map::MakeObjectClass<Icon::cOperationBar>()},
        {"Icon::cFocusMarker", Map::MakeObjectClass<Icon::cFocusMarker>()},
        {"Icon::cObjectHintMarker", Map::MakeObjectClass<Icon::cObjectHintMarker>()},
    };
    *count = static_cast<int>(sizeof(kBindings) / sizeof(kBindings[0]));
    return kBindings;
}

void DestroyHintInfo(Icon::cHintInfo *window) {
    delete window;
}

} // namespace

void RegisterOverlayClasses() {
    int count = 0;
    const sIconBinding *b = Bindings(&count);
    for (int i = 0; i < count; ++i) {
        Map::BindObjectClass(b[i].className, b[i].cls);
    }
}

void InstallOverlays() {
    RegisterOverlayClasses();
    // The hooks are read, changed and written back, so entries set by others survive.
    Game::sLevelHooks hooks = Game::LevelHooks();
    FillOverlayHooks(hooks);
    Game::SetLevelHooks(hooks);
    Game::sViewHooks view = Game::ViewHooks();
    view.mouseMoved = SetOverlayMousePoint;
    Game::SetViewHooks(view);
    Map::sHintInfoMaker maker;
    maker.create = CreateHintInfo;
    maker.destroy = DestroyHintInfo;
    Map::SetHintInfoMaker(maker);
    Map::SetHideHintAfterClick(HideInfoAfterDelay);
}

void UninstallOverlays() {
    int count = 0;
    const sIconBinding *b = Bindings(&count);
    for (int i = 0; i < count; ++i) {
        Map::BindObjectClass(b[i].className, Map::sObjectClass());
    }
    Map::SetHintInfoMaker(Map::sHintInfoMaker());
    Map::SetHideHintAfterClick(nullptr);
}

Icon::cHintInfo *CreateHintInfo() {
    auto *window = new Icon::cHintInfo();
    window->Load(Icon::kHintIni, "Main");
    return window;
}

void FillOverlayHooks(Game::sLevelHooks &hooks) {
    hooks.pointHintMarker = PointHintMarker;
}

void SetOverlayMousePoint(sPoint point) {
    g_mouse = point;
}

sPoint GetOverlayMousePoint() {
    return g_mouse;
}
