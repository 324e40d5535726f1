/*
 * Fills and draws the hint panel of a map object, and the arrow that points at objects.
 * FillForOwner and FillUpgrade ask the object for its costs, gains and texts, fill the resource
 * rows or the exchange row, and then call Place for size, position, alpha and the choice of frame.
 * Final positions are worked out only in Draw, which stacks whatever is visible from the top down
 * and fits the frame to it. Between the two steps the state lives in the children's hidden flags,
 * the row shifts and the progress members. cObjectHintMarker is separate: it keeps a list of
 * targets and draws one arrow sprite at each.
 */
#include "game/ui/overlays/hint_window.h"

#include <initializer_list>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/gfx/draw_batch.h"
#include "engine/gfx/sprite_base.h"
#include "engine/util/strings.h"
#include "game/core/animation_manager.h"
#include "game/core/widgets/core_layouts.h"
#include "game/core/widgets/widget_factory.h"
#include "game/level/level_context.h"
#include "game/level/object_manager.h"
#include "game/level/resources.h"
#include "game/level/subject_object.h"
#include "game/objects/buildings/building.h"

namespace Icon {

namespace {

constexpr const char *kDocked[] = {"Name",       "Status", "OperationStatus", "Spend",
                                   "SpendSign",  "Get",    "GetSign",         "Line",
                                   "ShortFall",  "Woman",  "ResourcesBox",    "ResourcesBox2",
                                   "ExchangeBox"};
// Indexed by row: 0 is the cost, 1 the gain. The exchange rows 2 and 3 have no labels, so code
// that uses this table must not be given them.
constexpr const char *kRowLabels[2][2] = {{"Spend", "SpendSign"}, {"Get", "GetSign"}};

int16_t ReadX(sFilePath file, const char *section) {
    return static_cast<int16_t>(iniGetInt(file, section, "x", 0));
}

void SetHiddenIf(UIWnd *w, bool hidden) {
    if (w != nullptr) {
        w->SetHidden(hidden);
    }
}

// A missing child counts as not visible, so the layout code can ask without a null test.
bool Visible(const UIWnd *w) {
    return w != nullptr && !w->IsHidden();
}

// Centres horizontally only; topY is the upper edge.
void CentreAt(UIWnd *w, int cx, int topY) {
    if (w != nullptr) {
        w->x = static_cast<int16_t>(cx - w->xs / 2);
        w->y = static_cast<int16_t>(topY);
    }
}

bool Empty(const char *key) {
    return key == nullptr || key[0] == 0;
}

// Words are runs of anything but spaces and tabs; null or blank text gives 0. FillUpgrade uses
// this to decide where its upgrade text goes.
int CountWords(const char16_t *text) {
    int n = 0;
    bool inWord = false;
    for (const char16_t *p = text; p != nullptr && *p != 0; ++p) {
        const bool blank = *p == u' ' || *p == u'\t';
        if (!blank && !inWord) {
            ++n;
        }
        inWord = !blank;
    }
    return n;
}

} // namespace

cHintInfo::cHintInfo() = default;
cHintInfo::~cHintInfo() {
    // The boxes forget the cells before the window deletes them.
    for (UIWnd *box : m_rowBox) {
        if (auto *layout = dynamic_cast<Core::UILayoutBase *>(box)) {
            layout->ClearPlaced();
        }
    }
}

void cHintInfo::Load(sFilePath file, const char *sec) {
    // Provisional size; Place sets the real one each time the panel is filled.
    xs = 200;
    ys = 100;
    nameTop = static_cast<int16_t>(iniGetInt(file, sec, "distanceFromUpperEdgeToName", 0));
    nameToStatus = static_cast<int16_t>(iniGetInt(file, sec, "distanceFromNameToStatus", 0));
    statusToRest = static_cast<int16_t>(iniGetInt(file, sec, "distanceFromStatusToRest", 0));
    spendX = ReadX(file, "Spend");
    spendSignX = ReadX(file, "SpendSign");
    shortFallX = ReadX(file, "ShortFall");
    shortFallIncrease = static_cast<int16_t>(iniGetInt(file, "ShortFall", "sizeIncrease", 0));
    // A missing or zero entry falls back to 10 pixels on each side.
    if (shortFallIncrease == 0) {
        shortFallIncrease = 10;
    }
    getX = ReadX(file, "Get");
    getSignX = ReadX(file, "GetSign");
    boxX = ReadX(file, "ResourcesBox");
    for (const char *child : kDocked) {
        CreateDockedChildWidget(child, this, file);
    }
    // Looked up only now, as the loop above creates them. Any of them may be null, and later code
    // tests for that.
    m_rowBox[0] = FindChild("ResourcesBox");
    m_rowBox[1] = FindChild("ResourcesBox2");
    m_rowBox[2] = FindChild("ExchangeBox");
    // The cells row by row, so that each box holds its cells in kind order;
    // the exchange box: the given cells, the arrow, the received cells.
    const sResourceKinds &kinds = GetResourceKinds();
    static const char *const kSuffix[4] = {"", "2", "3", "4"};
    // Rows 2 and 3, given and received, share the exchange box.
    UIWnd *const boxes[4] = {m_rowBox[0], m_rowBox[1], m_rowBox[2], m_rowBox[2]};
    gFixedStr<64> cellName;
    // The window owns and draws the cells; the boxes only place them.
    for (int row = 0; row < 4; ++row) {
        if (row == 3 && m_rowBox[2] != nullptr) {
            if (UIWnd *arrow = CreateChildWidget("Arrow", this, file, 0)) {
                m_rowBox[2]->AddChild(arrow);
            }
        }
        if (boxes[row] == nullptr) {
            continue;
        }
        for (int k = 0; k < kResourceKinds; ++k) {
            const char *kind = kinds.names[k].c_str();
            // The cell is created under the plain kind name and renamed afterwards, so that the
            // same kind in the four rows gets four different names: no suffix, then 2, 3 and 4.
            UIWnd *cell = CreateChildWidget(kind, this, kHintResourcesIni, 0);
            if (cell != nullptr) {
                boxes[row]->AddChild(cell);
                cellName.Format("%s%s", kind, kSuffix[row]);
                strCopyN(cell->name, cellName.c_str(), int(sizeof(cell->name)));
                cell->SetHidden(true);
            }
            // Null is stored as well when creation failed; Cell then returns null and the callers
            // skip that kind.
            m_cells[row][k] = cell;
        }
    }
    for (const char *child : {"Frame", "Frame2", "Dot1", "Dot2"}) {
        CreateChildWidget(child, this, file, 1);
    }
    Core::cAnimationManager &anims = Core::cAnimationManager::Instance();
    const sAnimInstance *empty = anims.Get("OperationBar");
    const sAnimInstance *full = anims.Get("OperationBar_Full");
    const sAnimInstance *green = anims.Get("OperationBarGreen_Full");
    // All three bars or none: if one is missing, barEmpty is not filled here either, and its
    // sprite is what Draw tests first.
    if (empty != nullptr && full != nullptr && green != nullptr) {
        barEmpty.Assign(*empty);
        barFull.Assign(*full);
        barGreen.Assign(*green);
    }
    SetHidden(true);
    strCopyN(name, "Hint", int(sizeof(name)));
}

int cHintInfo::Update(int ms) {
    UIWnd::Update(ms);
    return 0;
}

// Lays out the two ordinary rows again. The exchange box is not included, as Draw starts it itself
// after positioning it.
void cHintInfo::Start() {
    for (int i = 0; i < 2; ++i) {
        if (m_rowBox[i] != nullptr) {
            m_rowBox[i]->Start();
        }
    }
}

// Null for a row or kind out of range as well as for a missing cell, so one test covers all of
// these.
UIWnd *cHintInfo::Cell(int row, int kind) const {
    if (row < 0 || row > 3 || kind < 0 || kind >= kResourceKinds) {
        return nullptr;
    }
    return m_cells[row][kind];
}

void cHintInfo::Show(const char *childName, bool on) const {
    SetHiddenIf(FindChild(childName), !on);
}

// Fills row 0 or 1, hiding the cells of kinds with no amount. A row with nothing to show loses its
// labels too.
void cHintInfo::FillRow(const sResourceAmounts &amounts, int row) {
    // Labels move 8 pixels to the right only when every shown amount has a single digit. Amounts 3
    // and 5 give a shift of 8; 3 and 12 give 0, in either order, because fixed stops a later small
    // amount from restoring it.
    int16_t &shift = row == 0 ? spendShift : getShift;
    shift = 0;
    bool fixed = false;
    bool any = false;
    for (int k = 0; k < kResourceKinds; ++k) {
        const int amount = amounts[k];
        UIWnd *cell = Cell(row, k);
        if (amount <= 0) {
            SetHiddenIf(cell, true);
            continue;
        }
        any = true;
        if (cell != nullptr) {
            cell->SetHidden(false);
            cell->SetTextF("%d", amount);
        }
        if (amount >= 10) {
            fixed = true;
            shift = 0;
        } else if (!fixed) {
            shift = 8;
        }
    }
    // After the cells' visibility is settled, so that the box lays out the current set.
    if (m_rowBox[row] != nullptr) {
        m_rowBox[row]->Start();
    }
    Show(kRowLabels[row][0], any);
    Show(kRowLabels[row][1], any);
    // Cleared with every fill; a shortage has to be set again afterwards through SetShortFall.
    Show("ShortFall", false);
    if (row == 1) {
        Show("Line", true);
    }
}

void cHintInfo::HideRow(int row) {
    for (int k = 0; k < kResourceKinds; ++k) {
        SetHiddenIf(Cell(row, k), true);
    }
    Show(kRowLabels[row][0], false);
    Show(kRowLabels[row][1], false);
}

// The counterpart of HideRow for rows 2 and 3, which also covers the arrow and the box itself.
void cHintInfo::HideExchange() {
    for (int k = 0; k < kResourceKinds; ++k) {
        SetHiddenIf(Cell(2, k), true);
        SetHiddenIf(Cell(3, k), true);
    }
    if (m_rowBox[2] != nullptr) {
        SetHiddenIf(FindChild("Arrow"), true);
        m_rowBox[2]->SetHidden(true);
    }
}

// Used when a text takes the place of all resources.
void cHintInfo::ClearRows() {
    HideExchange();
    HideRow(0);
    HideRow(1);
    SetHiddenIf(m_rowBox[0], true);
    SetHiddenIf(m_rowBox[1], true);
}

// Only shows cells, never hides those with no amount, so HideExchange must have run first;
// ShowCosts does that.
void cHintInfo::FillExchange(const sResourceAmounts &given, const sResourceAmounts &received) {
    HideRow(0);
    HideRow(1);
    if (m_rowBox[2] == nullptr) {
        return;
    }
    for (int k = 0; k < kResourceKinds; ++k) {
        if (UIWnd *cell = Cell(2, k); cell != nullptr && given[k] >= 1) {
            cell->SetHidden(false);
            cell->SetTextF("%d", given[k]);
        }
    }
    SetHiddenIf(FindChild("Arrow"), false);
    for (int k = 0; k < kResourceKinds; ++k) {
        if (UIWnd *cell = Cell(3, k); cell != nullptr && received[k] >= 1) {
            cell->SetHidden(false);
            cell->SetTextF("%d", received[k]);
        }
    }
    m_rowBox[2]->SetHidden(false);
}

// Turning it on removes the gain row and the two spend labels but leaves the cost cells, which
// then stand beside the shortage label. Turning it off hides only that label.
void cHintInfo::SetShortFall(bool on) {
    if (on) {
        HideRow(1);
        Show("Spend", false);
        Show("SpendSign", false);
    }
    Show("ShortFall", on);
}

void cHintInfo::SetStatus(const char *key) {
    UIWnd *status = FindChild("Status");
    if (status == nullptr) {
        return;
    }
    status->SetHidden(Empty(key));
    if (!Empty(key)) {
        status->SetText(iniTranslate(INI_TRANSLATION_FILE, key));
    }
}

// A text here replaces the cost and gain rows. Place calls this after the rows were filled, so the
// text wins over them.
void cHintInfo::SetOperationStatus(const char *key) {
    UIWnd *status = FindChild("OperationStatus");
    if (Empty(key)) {
        SetHiddenIf(status, true);
        return;
    }
    HideRow(0);
    HideRow(1);
    if (status != nullptr) {
        status->SetHidden(false);
        status->SetText(iniTranslate(INI_TRANSLATION_FILE, key));
    }
}

// Takes the centre and half the size, and sets everything that doesn't depend on the stacked
// heights. Call it after filling the rows and before SetShortFall, because it hides the shortage
// label at its end.
void cHintInfo::Place(sPoint halfSize, sPoint point, int alpha, const char16_t *title,
                      const char *stateKey, const char *hintKey, bool refused, bool compact,
                      int kindCount) {
    SetHidden(false);
    int hw = halfSize.x;
    const int hh = halfSize.y;
    int px = point.x;
    compactShift = 0;
    if (compact) {
        // Narrows the compact panel by 30 from the left and keeps its right edge, except with two
        // kinds. For centre 400 and half width 100 the panel runs from 330 to 500 instead of 300
        // to 500. With a single kind, compactShift also draws the frame 15 further left.
        const int t = kindCount == 2 ? 0 : 15;
        px += t;
        hw -= t;
        compactShift = kindCount == 1 ? -15 : 0;
    }
    xs = static_cast<int16_t>(2 * hw);
    ys = static_cast<int16_t>(2 * hh);
    x = static_cast<int16_t>(px - hw);
    y = static_cast<int16_t>(point.y - hh);
    UIWnd *nameWnd = FindChild("Name");
    // The compact form carries resources only, so clearing both keys makes the calls below hide
    // the texts.
    if (compact) {
        SetHiddenIf(nameWnd, true);
        stateKey = nullptr;
        hintKey = nullptr;
    } else if (nameWnd != nullptr) {
        const bool has = title != nullptr && title[0] != 0;
        nameWnd->SetHidden(!has);
        if (has) {
            nameWnd->SetText(title);
        }
    }
    SetStatus(stateKey);
    SetOperationStatus(hintKey);
    // Clamped before the shift, as a larger value would lose its upper bits: 300 becomes 255, not
    // 44. The colour bits stay as they were.
    const uint32_t a = uint32_t(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha)) << 24;
    color = sColor((color.argb & 0x00FFFFFFu) | a);
    // Children draw with their own colours, so each one needs the new alpha for the panel to fade
    // as a whole.
    for (int i = 0; i < GetChildCount(); ++i) {
        UIWnd *child = GetChild(i);
        child->SetColor(sColor((child->color.argb & 0x00FFFFFFu) | a));
    }
    UIWnd *frame = FindChild("Frame");
    UIWnd *frame2 = FindChild("Frame2");
    UIWnd *dot1 = FindChild("Dot1");
    UIWnd *dot2 = FindChild("Dot2");
    // The two frames exclude each other, and Draw recognises the compact form by Frame2 being
    // visible. The dots belong to that form and are left out when nearTop is set.
    if (frame != nullptr && frame2 != nullptr && dot1 != nullptr && dot2 != nullptr) {
        if (compact) {
            frame->SetHidden(true);
            frame2->SetHidden(false);
            dot1->SetHidden(nearTop);
            dot2->SetHidden(nearTop);
        } else {
            frame->SetHidden(false);
            frame->SetState(refused ? 1 : 0);
            frame2->SetHidden(true);
            dot1->SetHidden(true);
            dot2->SetHidden(true);
        }
    }
    Show("ShortFall", false);
}

// Chooses between the ordinary rows and the exchange row, then places the panel. A panel that
// shows no gain becomes the compact one.
void cHintInfo::ShowCosts(const sResourceAmounts &cost, sPoint point, sPoint halfSize, int alpha,
                          const char16_t *title, const char *stateKey, const char *hintKey,
                          const sResourceAmounts &gain, bool shortfall, bool refused,
                          bool showsGain, bool exchange) {
    int count = CountCostKinds(cost);
    HideExchange();
    // An exchange that can't be paid or is refused falls back to ordinary rows, where the shortage
    // label has its place.
    if (!exchange || shortfall || refused) {
        FillRow(cost, 0);
        if (showsGain) {
            const int gainKinds = CountCostKinds(gain);
            // The larger number of kinds of the two rows counts for the width.
            count = gainKinds > count ? gainKinds : count;
            FillRow(gain, 1);
        } else {
            HideRow(1);
        }
    } else {
        FillExchange(cost, gain);
    }
    Place(halfSize, point, alpha, title, stateKey, hintKey, refused, !showsGain, count);
    // Must follow Place, which hides the label.
    if (showsGain) {
        SetShortFall(shortfall);
    }
}

// Fills the panel for an object's normal operation, first reading its progress for Draw. Once the
// object's click info is on, a hint text replaces the resources entirely.
bool cHintInfo::FillForOwner(Map::cSubjectObject &owner, sPoint halfSize, sPoint point, int alpha) {
    owner.GetProgress(&progressShown, &progress, &progressRemaining);
    const bool c = owner.clickInfoShown;
    if (c) {
        const char *hint = owner.GetHint();
        if (!Empty(hint)) {
            ClearRows();
            Place(halfSize, point, alpha, owner.GetDisplayName(), owner.GetStateHint(), hint, true,
                  false, 0);
            return true;
        }
    }
    sResourceAmounts gain;
    sResourceAmounts cost;
    const bool canDo = owner.GetOperationOffer(&gain, &cost);
    // Shortage and refusal are reported only while the click info is on; before that the panel
    // just lists costs and gains, even if they can't be paid.
    const bool shortfall = c && !canDo;
    const bool refused = shortfall || (c && !owner.IsOperationAllowed());
    ShowCosts(cost, point, halfSize, alpha, owner.GetDisplayName(), owner.GetStateHint(),
              owner.GetHint(), gain, shortfall, refused, owner.ShowsGainInInfo(),
              owner.IsExchange());
    return true;
}

bool cHintInfo::FillUpgrade(Map::cBuilding &owner, sPoint halfSize, sPoint point, int alpha) {
    // Left by an earlier owner, these would make Draw show a bar; they are filled again below only
    // while an upgrade runs.
    progressShown = false;
    progressRemaining = false;
    progress = 0.0f;
    if (owner.clickInfoShown) {
        const char *hint = owner.GetHint();
        if (!Empty(hint)) {
            ClearRows();
            Place(halfSize, point, alpha, owner.GetDisplayName(), owner.GetStateHint(), hint, true,
                  false, 0);
            return true;
        }
    }
    sResourceAmounts cost;
    const bool payable = owner.FillOperationCost(4, cost, true);
    const bool shortfall = owner.clickInfoShown && !payable;
    sResourceAmounts gain;
    const int kind = owner.GetResourceKind();
    // The gain is what the building yields at the next level: from level 1 of 3 it is the amount
    // of level 2. At the highest level no gain is entered.
    if (owner.upgradeLevel + 1 <= owner.upgradeLevelMax && kind >= 0 && kind < kResourceKinds) {
        gain[kind] = owner.GetResourceAmount(owner.upgradeLevel + 1);
    }
    const bool upgrading = owner.GetState() == 3;
    if (upgrading) {
        owner.GetProgress(&progressShown, &progress, &progressRemaining);
    }
    gFixedWStr<160> title;
    title.Append(owner.GetDisplayName() != nullptr ? owner.GetDisplayName() : u"");
    const char *statusKey = "";
    // A one-word name has room for the upgrade text behind it; otherwise the text goes to the
    // status line. During an upgrade neither gets it.
    if (CountWords(title.c_str()) == 1) {
        if (!upgrading) {
            title.Append(u" ");
            title.Append(iniTranslate(INI_TRANSLATION_FILE, "#OBJECT_HINT_UPGRADE"));
        }
    } else if (!upgrading) {
        statusKey = "#OBJECT_HINT_UPGRADE";
    }
    HideExchange();
    FillRow(cost, 0);
    FillRow(gain, 1);
    const int costKinds = CountCostKinds(cost);
    const int gainKinds = CountCostKinds(gain);
    // Never compact, so the title stays visible; the shortage doubles as the refusal that changes
    // the frame.
    Place(halfSize, point, alpha, title.c_str(), statusKey, owner.GetHint(), shortfall, false,
          costKinds > gainKinds ? costKinds : gainKinds);
    SetShortFall(shortfall);
    return true;
}

// Lays the panel out anew on each call: a is the running y, raised by the height of each visible
// part, and placedBelow notes whether anything follows the name. Children are positioned first and
// drawn by the base Draw, and the progress bar goes on top.
int cHintInfo::Draw() {
    UIWnd *woman = FindChild("Woman");
    if (woman != nullptr) {
        CentreAt(woman, x + xs / 2, y + ys / 2 - woman->ys / 2);
        woman->SetHidden(true);
    }
    // The widening below holds for this one drawing; unless restored at the end, the panel would
    // grow with every frame.
    const int16_t savedX = x;
    const int16_t savedW = xs;
    UIWnd *shortFall = FindChild("ShortFall");
    if (Visible(shortFall)) {
        // Widens both sides equally, so the middle stays put: with 10, a panel at 300 of width 200
        // becomes 290 and 220.
        x = static_cast<int16_t>(x - shortFallIncrease);
        xs = static_cast<int16_t>(xs + 2 * shortFallIncrease);
    }
    const int X = x;
    const int W = xs;
    const int Y = y;
    const int mid = X + W / 2;
    int a = Y + nameTop;
    UIWnd *nameWnd = FindChild("Name");
    bool placedBelow = false;
    if (nameWnd != nullptr) {
        CentreAt(nameWnd, mid, a);
        // Counted even when the name is hidden, so the parts below keep their distance from the
        // top.
        a += nameWnd->ys;
    }
    UIWnd *status = FindChild("Status");
    if (Visible(status)) {
        a += nameToStatus;
        CentreAt(status, mid, a);
        a += status->ys;
        placedBelow = true;
    }
    a += statusToRest;
    // Default position of the progress bar; the branches below move it to the space they leave for
    // it.
    sPoint barCentre{mid, a};
    UIWnd *opStatus = FindChild("OperationStatus");
    UIWnd *line = FindChild("Line");
    UIWnd *exchange = m_rowBox[2];
    if (Visible(opStatus)) {
        // With a bar to follow, the text moves up 5, and the bar's centre goes 10 above the end of
        // the space reserved so far.
        CentreAt(opStatus, mid, progressShown ? a - 5 : a);
        SetHiddenIf(line, true);
        a += opStatus->ys + mathRoundToInt(1.5f * float(nameTop));
        if (progressShown) {
            barCentre = sPoint{mid, a - 10};
            a += 10;
        }
        placedBelow = true;
    } else if (Visible(exchange)) {
        exchange->x = static_cast<int16_t>(mid + boxX);
        exchange->y = static_cast<int16_t>(a - exchange->ys / 2 + 2);
        exchange->Start();
        // Has to come after the box's Start, which places the arrow afresh; done earlier, the
        // adjustment would be overwritten.
        if (UIWnd *arrow = FindChild("Arrow")) {
            arrow->x = static_cast<int16_t>(arrow->x - 5);
            arrow->y = static_cast<int16_t>(arrow->y + 10);
        }
        SetHiddenIf(line, true);
        a += 30;
        placedBelow = true;
    } else {
        UIWnd *spend = FindChild("Spend");
        UIWnd *get = FindChild("Get");
        // A running operation shows its bar in a 20 pixel strip where the cost row would be,
        // centred at 10.
        if (progressShown) {
            barCentre = sPoint{mid, a + 10};
            a += 20;
            placedBelow = true;
        } else {
            if (UIWnd *box = m_rowBox[0]) {
                box->x = static_cast<int16_t>(mid + boxX);
                box->y = static_cast<int16_t>(a - box->ys / 2 + 2);
                // Start places the cells from the box's position, so x and y must be set first.
                box->Start();
            }
            if (spend != nullptr) {
                spend->x = static_cast<int16_t>(mid + spendX + spendShift);
                spend->y = static_cast<int16_t>(a);
            }
            if (shortFall != nullptr) {
                shortFall->x = static_cast<int16_t>(mid + shortFallX);
                shortFall->y = static_cast<int16_t>(a);
            }
            if (UIWnd *sign = FindChild("SpendSign"); sign != nullptr && spend != nullptr) {
                sign->x = static_cast<int16_t>(mid + spendSignX + spendShift);
                // Centres the sign on its label: a label at 100 of height 20 puts a sign of height
                // 10 at 105.
                sign->y = static_cast<int16_t>(spend->y + spend->ys / 2 - sign->ys / 2);
            }
            // The shortage label stands in for the hidden spend label, so the row takes the same
            // height with either.
            if (spend != nullptr && (Visible(spend) || Visible(shortFall))) {
                a += spend->ys;
                placedBelow = true;
            }
        }
        if (Visible(get)) {
            if (UIWnd *box = m_rowBox[1]) {
                box->x = static_cast<int16_t>(mid + boxX);
                // Three pixels lower when a cost row stands above.
                box->y = static_cast<int16_t>(a - box->ys / 2 + 2 + (Visible(spend) ? 3 : 0));
                box->Start();
            }
            get->x = static_cast<int16_t>(mid + getX + getShift);
            get->y = static_cast<int16_t>(a);
            if (UIWnd *sign = FindChild("GetSign")) {
                sign->x = static_cast<int16_t>(mid + getSignX + getShift);
                sign->y = static_cast<int16_t>(get->y + get->ys / 2 - sign->ys / 2);
            }
            a += get->ys;
            placedBelow = true;
        }
        if (line != nullptr && spend != nullptr) {
            // The separator overlaps the last 2 pixels of the cost row, with a margin of 15 on
            // either side, and shows only between two visible rows.
            line->y = static_cast<int16_t>(spend->y + spend->ys - 2);
            line->x = static_cast<int16_t>(X + 15);
            line->xs = static_cast<int16_t>(W - 30);
            line->SetHidden(!Visible(get) || !Visible(spend));
        }
    }
    a += nameTop;
    // With nothing beneath it, the name moves down 5 and the frame grows by 10, which keeps the
    // name in the middle.
    if (!placedBelow && nameWnd != nullptr) {
        nameWnd->y = static_cast<int16_t>(nameWnd->y + 5);
        a += 10;
    }
    if (UIWnd *frame = FindChild("Frame")) {
        frame->x = static_cast<int16_t>(X);
        frame->y = static_cast<int16_t>(Y);
        frame->xs = static_cast<int16_t>(W);
        frame->ys = static_cast<int16_t>(a - Y);
    }
    UIWnd *frame2 = FindChild("Frame2");
    if (Visible(frame2)) {
        // The compact form has no title, so its row sits 5 lower. The box must be started again,
        // as its cells were placed from the old y.
        for (UIWnd *w : {m_rowBox[0], FindChild("Spend"), FindChild("SpendSign"), shortFall}) {
            if (w != nullptr) {
                w->y = static_cast<int16_t>(w->y + 5);
            }
        }
        if (m_rowBox[0] != nullptr) {
            m_rowBox[0]->Start();
        }
        frame2->x = static_cast<int16_t>(X + compactShift);
        frame2->y = static_cast<int16_t>(Y);
        frame2->xs = static_cast<int16_t>(W);
        frame2->ys = static_cast<int16_t>(a - Y);
        const int dotMid = X + compactShift + W / 2;
        if (UIWnd *dot1 = FindChild("Dot1")) {
            // The dots lead from the frame towards the object, following clampShift: with 30, the
            // upper dot is 10 to the side and 20 below the frame, and this lower one 20 to the
            // side and 50 below.
            CentreAt(dot1, dotMid + (clampShift / 3) * 2, a + 50 - dot1->ys / 2);
        }
        if (UIWnd *dot2 = FindChild("Dot2")) {
            CentreAt(dot2, dotMid + clampShift / 3, a + 20 - dot2->ys / 2);
        }
    }
    UIWnd::Draw();
    if (progressShown && barEmpty.sprite != nullptr) {
        const int alpha = int(color.argb >> 24);
        barEmpty.DrawScaledAlpha(barCentre, alpha, 1.0f, 1.0f);
        const sAnimInstance &fill = progressRemaining ? barFull : barGreen;
        if (fill.sprite != nullptr) {
            const int w = fill.sprite->width;
            const int h = fill.sprite->height;
            // Width of the finished part in pixels. For a bar of 80 and progress 0.25 it is 20:
            // the remaining kind draws the right 60 pixels, the other kind the left 20.
            const int done = mathRoundToInt(progress * float(w));
            const int left = barCentre.x - w / 2;
            const int top = barCentre.y - h / 2;
            // White with the panel's alpha, so the bar keeps its own colours and fades with the
            // rest.
            const uint32_t tint = (uint32_t(alpha) << 24) | 0x00FFFFFFu;
            if (progressRemaining && done < w) {
                grDrawSpriteRect(kDrawStateStandard, left + done, top, w - done, h, fill.sprite,
                                 done, 0, w - done, h, tint, fill.GetTime());
            } else if (!progressRemaining && done > 0) {
                grDrawSpriteRect(kDrawStateStandard, left, top, done, h, fill.sprite, 0, 0, done, h,
                                 tint, fill.GetTime());
            }
        }
    }
    x = savedX;
    xs = savedW;
    // The measured height is kept, unlike x and xs, so ys now matches the frame that was drawn.
    ys = static_cast<int16_t>(a - Y);
    return 1;
}

// ---------------------------------------------------------------------------
// Hint arrow
// ---------------------------------------------------------------------------

namespace {
constexpr int kArrowMs = 3000;
}

cObjectHintMarker::cObjectHintMarker() {
    // The marker must be visible but must not take clicks meant for the objects beneath it.
    flags &= ~(Map::kObjClickable | Map::kObjHidden);
    layer = 100;
    if (const sAnimInstance *arrow = Core::cAnimationManager::Instance().Get("ObjectHint_Arrow")) {
        SetAnimPlayer(0, *arrow);
    }
    SetAnimation(0, false);
}

void cObjectHintMarker::Animate(int ms) {
    for (int i = 0; i < targets.Count();) {
        if (targets[i].timer.Update(ms)) {
            // The index stays, because another entry now occupies this slot.
            targets.RemoveAt(i);
        } else {
            ++i;
        }
    }
    cObject::Animate(ms);
}

bool cObjectHintMarker::Tick(int) {
    return false;
}

// An unforced first request only records the object; each later one raises its count, and the
// arrow appears once that exceeds 1. With force it appears at once. True means an arrow was really
// placed.
bool cObjectHintMarker::PointAt(int objectId, bool force) {
    sTarget *entry = nullptr;
    for (int i = 0; i < targets.Count(); ++i) {
        if (targets[i].objectId == objectId) {
            entry = &targets[i];
            break;
        }
    }
    if (entry == nullptr) {
        sTarget t;
        t.objectId = objectId;
        targets.PushBack(t);
        if (!force) {
            return false;
        }
        // Points at the stored copy, not at the local t, so that the position and timer set below
        // reach the list.
        entry = &targets[targets.Count() - 1];
    } else {
        ++entry->requests;
        if (entry->requests <= 1 && !force) {
            return false;
        }
    }
    Map::cObjectManager *registry = Map::GetObjectManager();
    const Map::cObject *object = registry != nullptr ? registry->FindById(objectId) : nullptr;
    // The object may be gone by now; its entry stays in the list, but no arrow is started.
    if (object == nullptr) {
        return false;
    }
    const sPoint at = object->GetPositionInt();
    entry->x = at.x;
    entry->y = at.y;
    entry->timer.period = kArrowMs;
    // A repeated request gives the arrow its full 3000 ms again and takes the object's present
    // position.
    entry->timer.Restart();
    return true;
}

// Moves this one object to every active target in turn and draws it there, so its own position
// afterwards is merely that of the last target.
void cObjectHintMarker::Draw(const sObjectDrawContext *ctx) {
    if (ctx == nullptr || ctx->valid == 0) {
        return;
    }
    const sAnimInstance &arrow = GetAnimPlayer(0);
    const int sw = arrow.sprite != nullptr ? arrow.sprite->width : 0;
    for (int i = 0; i < targets.Count(); ++i) {
        const sTarget &t = targets[i];
        if (t.timer.IsStopped()) {
            continue;
        }
        // From x = 512 on the screen the arrow stands to the left of the object and is flipped,
        // otherwise to the right. With no offset and a sprite 40 wide, a target at 600 puts it at
        // 560 and one at 300 at 340.
        const bool right = t.x + ctx->offsetX >= 512;
        SetPositionInt(sPoint{right ? t.x - sw : t.x + sw, t.y});
        isFlipX = right;
        cObject::Draw(ctx);
    }
}

} // namespace Icon
