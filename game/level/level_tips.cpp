/*
 * Runs the tutorial tips: it watches level events, decides when a tip is due, builds its window
 * from the ini file, and closes it again. OnEvent and the per-step Check choose the tip, ShowTipAt
 * opens it and aims the arrow, and HideTip closes it and posts event 13. On level 1 that event
 * comes back to OnEvent and opens the next tip of the opening chain. The slot in m_objects for a
 * tip ties it to a map object, which decides whether a click elsewhere or an event of that object
 * closes it. m_current doubles as the open flag, so it has to be reset before event 13 goes out.
 */
#include "game/level/level_tips.h"

#include <cstdio>

#include "engine/data/ini_file.h"
#include "game/core/animation_manager.h"
#include "game/core/name_hash.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/fog.h"
#include "game/level/level_parts.h"
#include "game/level/map_object.h"
#include "game/level/object_manager.h"
#include "game/level/path/path_finder.h"

namespace Game {

namespace {

constexpr int kKeyLeftButton = 1;
constexpr int kKeyRightButton = 2;
// Radians per degree, since the ini file gives arrow angles in whole degrees: 90 becomes about
// 1.5708.
constexpr float kDegrees = 0.017453292f;
constexpr float kPi = 3.1415927f;
constexpr int kScreenMiddle = 512;

int32_t Hash(const char *text) {
    return int32_t(HashString(text));
}

Map::cObject *FindNamed(int32_t hash) {
    Map::cObjectManager *registry = Map::GetObjectManager();
    // A hash of 0 stands for "no object" and is never looked up, so tips without an object get
    // null here.
    return registry != nullptr && hash != 0 ? registry->FindByNameHash(hash) : nullptr;
}

Map::cObject *FindNamed(const char *name) {
    return FindNamed(Hash(name));
}

// The tip's object where it has a fixed one.
int32_t FixedTipObject(int n) {
    // Tips that are not listed get 0. Slots 6, 11 and 16 start at 0 too and are filled once the
    // event or search that opens the tip has named an object.
    static const struct {
        int tip;
        const char *name;
    } kObjects[] = {{2, "Wood1"},      {4, "Bridge21"},      {5, "SawMill1"},  {8, "Totem11"},
                    {10, "Rune1_3_1"}, {12, "BoatStation1"}, {13, "SawMill1"}, {14, "Boulder1"},
                    {15, "RopeWest1"}, {17, "GrowingPalm1"}, {18, "Dock1"},    {19, "Megamask"}};
    for (const auto &o : kObjects) {
        if (o.tip == n) {
            return Hash(o.name);
        }
    }
    return 0;
}

} // namespace

bool IsTipObjectHidden(int32_t nameHash) {
    const Map::cFog *fog = Map::GetFog();
    Map::cObject *object = FindNamed(nameHash);
    if (fog == nullptr || object == nullptr || object->IsHidden()) {
        return true;
    }
    return fog->IsFogged(object->GetPositionInt());
}

cTips::cTips() {
    snprintf(name, sizeof(name), "%s", "Tips");
    for (int n = 0; n < kTipCount; ++n) {
        m_objects[n] = FixedTipObject(n);
    }
    if (Core::cAnimationManager *anims = Core::cAnimationManager::IfAlive()) {
        if (sAnimInstance *arrow = anims->Get("ObjectHint_Arrow")) {
            m_arrow.Assign(*arrow);
            m_arrow.Start(0);
        }
    }
}

cTips::~cTips() {
    m_arrow.Release();
}

void cTips::Subscribe(cEventDispatcher *hub) {
    if (hub == nullptr) {
        return;
    }
    // Events 10, 13 and 115, which OnEvent also tests, are not in this list: the level view
    // subscribes to them and hands them on. An id in both lists would reach the tips twice.
    static const int kEvents[] = {1,   11, 112, 16, 113, 91, 121, 124, 122, 123,
                                  114, 37, 109, 48, 120, 25, 38,  65,  26};
    for (int id : kEvents) {
        hub->Subscribe(id, this);
    }
}

void cTips::RemoveTipChildren() {
    // Children whose own handler runs (the "OK" button) go once it returns.
    while (UIWnd::GetChildCount() > 0) {
        UIWnd::RemoveChild(GetChild(UIWnd::GetChildCount() - 1));
    }
}

void cTips::ShowTip(int n) {
    if (n < 0 || n >= kTipCount) {
        return;
    }
    // The flag is set on opening, not on closing, so WasShown is already true while the tip is
    // still up. Old children are not removed here; ShowTipAt and Check hide an open tip first.
    m_current = n;
    m_shown[n] = 1;
    UIWnd::Load(kFile, "Main");
    char text[16];
    // Tips count from 0 in the code but from 1 in the ini file: tip 4 reads the sections "Text5"
    // and "Tip5".
    snprintf(text, sizeof(text), "Text%d", n + 1);
    // The cast gives the list one element type; without it the array would count as char * beside
    // the const char * literals and the loop would not compile.
    for (const char *section :
         {"Tips", "TipsBox", "TipsStr", "OK", static_cast<const char *>(text), "Back"}) {
        UIWnd *child = CreateChildWidget(section, this, kFile, 1);
        if (child != nullptr && strCmpNoCase(section, "Tips") == 0) {
            child->SetValue(0.0f); // "Tips" starts unticked
        }
    }
    char tip[16];
    snprintf(tip, sizeof(tip), "Tip%d", n + 1);
    const int tx = iniGetInt(kFile, tip, "x", 0);
    const int ty = iniGetInt(kFile, tip, "y", 0);
    // The whole window moves so that "Back" lands on the given point. With "Back" at 100, 80 and a
    // tip at 300, 200, every child moves by 200, 120. A zero in either coordinate leaves the
    // layout as loaded.
    if (tx != 0 && ty != 0) {
        if (UIWnd *back = FindChild("Back")) {
            const int dx = tx - back->x;
            const int dy = ty - back->y;
            for (int i = 0; i < UIWnd::GetChildCount(); ++i) {
                GetChild(i)->Move(dx, dy);
            }
        }
    }
    if (iniGetInt(kFile, tip, "isArrow", 0) != 0) {
        m_arrowX = iniGetInt(kFile, tip, "arrowX", 0);
        m_arrowY = iniGetInt(kFile, tip, "arrowY", 0);
        m_arrowAngle = float(iniGetInt(kFile, tip, "angle", 0)) * kDegrees;
        m_arrowVisible = 1;
    }
}

void cTips::ShowTipAt(int n, int32_t objectHash, int dx, int dy) {
    if (IsTipShown()) {
        HideTip(false);
    }
    // Tested after the hide: with tips off, an open tip still closes, but no new one opens or gets
    // marked as shown.
    if (m_tipsOn == 0) {
        return;
    }
    ShowTip(n);
    const Map::cObject *object = FindNamed(objectHash);
    // Without an object the arrow stays as ShowTip read it from the ini file, perhaps not visible
    // at all.
    if (object == nullptr) {
        return;
    }
    const sPoint at = object->GetPositionInt();
    m_arrowX = at.x + dx;
    m_arrowY = at.y + dy;
    // The arrow goes on the side with more room. With dx 40 and a boundXS of 60, an object at x
    // 300 puts it at 300 + 40 + 110 = 450, while one at x 700 puts it at 700 + 40 - 110 = 630,
    // turned by half a circle.
    if (at.x < kScreenMiddle) {
        m_arrowX += object->boundXS + 50;
    } else {
        m_arrowAngle = kPi;
        m_arrowX -= object->boundXS + 50;
    }
    m_arrowVisible = 1;
}

void cTips::HideTip(bool keepCheckBox) {
    if (!IsTipShown()) {
        return;
    }
    if (keepCheckBox) {
        UIWnd *box = FindChild("Tips");
        // A ticked box means "no more tips". It has to be read before the children are removed; a
        // missing box leaves tips on.
        m_tipsOn = box == nullptr || box->GetValue() == 0.0f ? 1 : 0;
    }
    const int closed = m_current;
    RemoveTipChildren();
    m_arrowAngle = 0.0f;
    m_current = kNoTip;
    m_arrowVisible = 0;
    // Posted last, with m_current already reset, so a handler that reacts by opening the next tip
    // finds none open. value1 is 1 when tips are now off, which the view stores in the profile.
    sEventData e(13);
    e.value0 = closed;
    e.value1 = m_tipsOn == 0 ? 1 : 0;
    PostEvent(e);
}

int cTips::OnKeyDown(int key, int lParam) {
    if (!IsTipShown() || (key != kKeyLeftButton && key != kKeyRightButton)) {
        return 0;
    }
    // The position is packed as two signed 16-bit halves, x in the low one; the casts keep
    // negative coordinates, so 0xFFFF reads as -1.
    const int px = int(int16_t(lParam & 0xFFFF));
    const int py = int(int16_t((lParam >> 16) & 0xFFFF));
    UIWnd *back = FindChild("Back");
    if (back != nullptr && back->HitTest(px, py) != 0) {
        UIWnd::OnKeyDown(key, lParam);
        return 1;
    }
    // A tip without an object closes on a click outside its window. One with an object stays until
    // OnEvent sees that object's event. Either way 0 is returned, so the click still reaches the
    // map.
    if (m_objects[m_current] == 0) {
        HideTip(false);
    }
    return 0;
}

int cTips::OnMouseMove(int buttons, int position) {
    // The tip window is not in the window tree, so nothing else gives its
    // children the focus: the child under the mouse takes it here, or the
    // "OK" button could never be pressed.
    UpdateMouseFocus(buttons, position);
    return UIWnd::OnMouseMove(buttons, position);
}

int cTips::OnCommand(UIWnd *sender) {
    if (sender != nullptr && strCmpNoCase(sender->name, "OK") == 0) {
        HideTip(true);
        return 1;
    }
    return UIWnd::OnCommand(sender);
}

int cTips::Update(int ms) {
    m_arrow.Update(ms);
    return UIWnd::Update(ms);
}

int cTips::Draw() {
    if (IsTipShown() && m_arrowVisible != 0) {
        m_arrow.DrawRotated(sPointF{float(m_arrowX), float(m_arrowY)}, m_arrowAngle, 1.0f, 1.0f);
    }
    return UIWnd::Draw();
}

// The first test that matches wins, so one event opens at most one tip and the order of the tests
// matters. OnEvent does not call this while a tip is open.
bool cTips::TryLevelOneTips(const sEventData &e) {
    if (e.id == 11) {
        ShowTipAt(0, Hash("Barn1"), 0, 0);
        return true;
    }
    // Closing tip 0 opens tip 1, and closing tip 1 opens tip 2 at its fixed object.
    if (e.id == 13 && e.value0 == 0) {
        ShowTipAt(1, 0, 0, 0);
        return true;
    }
    if (e.id == 13 && e.value0 == 1) {
        ShowTipAt(2, m_objects[2], 0, 0);
        return true;
    }
    if (e.id == 112 && !WasShown(3)) {
        ShowTipAt(3, 0, 0, 0);
        return true;
    }
    // This test looks at no event id: whichever event arrives once the bridge is reachable opens
    // the tip. The totem below works the same way.
    Map::cObject *bridge = FindNamed("Bridge21");
    if (!WasShown(4) && bridge != nullptr && bridge->IsReachable()) {
        ShowTipAt(4, m_objects[4], 0, 0);
        return true;
    }
    if (e.id == 38 && !WasShown(6) && WasShown(2)) {
        // The tag is kept so that the 112 event of this same object can open tip 7 later.
        m_objects[6] = e.tag;
        ShowTipAt(6, e.tag, 0, 0);
        return true;
    }
    if (e.id == 112 && e.tag == m_objects[6] && !WasShown(7)) {
        ShowTipAt(7, 0, 0, 0);
        return true;
    }
    Map::cObject *totem = FindNamed("Totem11");
    if (!WasShown(8) && totem != nullptr && totem->IsReachable() && !totem->IsHidden()) {
        ShowTipAt(8, m_objects[8], 0, 0);
        return true;
    }
    if (e.id == 113 && !WasShown(9)) {
        ShowTipAt(9, 0, 0, 0);
        return true;
    }
    if (e.id == 65) {
        m_objects[11] = e.tag;
        ShowTipAt(11, e.tag, 0, 0);
        return true;
    }
    return false;
}

void cTips::OnEvent(const sEventData *event) {
    if (event == nullptr) {
        return;
    }
    const sEventData &e = *event;
    // Handled before the tips switch is looked at, so an open window goes even when tips are off.
    if (e.id == 10) {
        // The level stopped: the tip goes without telling anyone.
        if (IsTipShown()) {
            RemoveTipChildren();
            m_current = kNoTip;
            m_arrowAngle = 0.0f;
            m_arrowVisible = 0;
        }
        return;
    }
    if (m_tipsOn == 0) {
        return;
    }
    if (e.id == 1 && m_tipsLevel == 1) {
        Map::cObjectManager *registry = Map::GetObjectManager();
        Map::cPathFinder *finder = registry != nullptr ? registry->GetPathFinder() : nullptr;
        // These are the two objects whose IsReachable TryLevelOneTips asks for.
        for (const char *objectName : {"Bridge21", "Totem11"}) {
            Map::cObject *object = FindNamed(objectName);
            if (finder != nullptr && object != nullptr) {
                finder->AddUnreachedBuilding(object);
            }
        }
    }
    if (IsTipShown()) {
        const int32_t tipObject = m_objects[m_current];
        // Only an event tagged with the tip's own object closes it; the test for 0 keeps untagged
        // events from matching tips that have no object.
        if ((e.id == 120 || e.id == 115) && tipObject != 0 && e.tag == tipObject) {
            HideTip(false);
        } else if (m_current == 13 && e.id == 25 && e.typeHash == Hash("upgradeLevel")) {
            HideTip(false);
        }
        return;
    }
    if (m_tipsLevel == 1) {
        TryLevelOneTips(e);
    } else if (m_tipsLevel == 2 && e.id == 112 && e.tag == Hash("Fish6")) {
        ShowTipAt(12, m_objects[12], 0, 0);
    }
}

// m_tipsLevel is set only when the level's tips are due, while the level argument is the model's
// number whatever the tips do.
void cTips::Check(int level) {
    if (m_tipsLevel == 1 && WasShown(8) && !WasShown(10) && !IsTipShown()) {
        if (!IsTipObjectHidden(m_objects[10])) {
            ShowTipAt(10, m_objects[10], 0, 0);
        }
        return;
    }
    if (m_tipsLevel == 3 && !WasShown(13)) {
        Map::cObject *mill = FindNamed("SawMill1");
        // IsTipObjectHidden is also true for a missing object, so passing this test means the mill
        // was found before it goes to the hook.
        if (!IsTipObjectHidden(m_objects[13]) && LevelHooks().canUpgradeBuilding != nullptr &&
            LevelHooks().canUpgradeBuilding(mill)) {
            ShowTipAt(13, m_objects[13], 40, -50);
        }
        return;
    }
    // The quests of levels 2 and 5 start whatever the tips switch; the shown
    // flags of tips 18 and 19 make them once.
    if (level == 2 && !WasShown(18) && !IsTipObjectHidden(m_objects[18])) {
        m_shown[18] = 1;
        sEventData e(12);
        e.value0 = 17;
        PostEvent(e);
    } else if (level == 5 && !WasShown(19) && !IsTipObjectHidden(m_objects[19])) {
        m_shown[19] = 1;
        sEventData e(12);
        e.value0 = 18;
        PostEvent(e);
    }
    if (m_tipsLevel == 12 && !WasShown(16)) {
        Map::cObjectManager *registry = Map::GetObjectManager();
        const int32_t changer = Hash("moneyChanger");
        for (int i = 0; registry != nullptr && i < registry->GetCount(); ++i) {
            Map::cObject *o = registry->GetAt(i);
            if (o != nullptr && o->typeHash == changer && !o->IsHidden()) {
                // Slot 16 has no fixed object, so the name found is stored; OnEvent can then close
                // the tip on that object's event.
                m_objects[16] = o->nameHash;
                ShowTipAt(16, o->nameHash, 0, 0);
            }
        }
    } else if (m_tipsLevel == 13 && !WasShown(17)) {
        // This tip calls ShowTip directly, so its arrow comes from the ini file alone, and the
        // steps ShowTipAt would take, hiding the old tip and testing the switch, are done here.
        if (IsTipShown()) {
            HideTip(false);
        }
        if (m_tipsOn != 0) {
            ShowTip(17);
        }
    }
}

} // namespace Game
