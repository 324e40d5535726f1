/*
 * Runs a building plot: it loads and saves the list of buildings on offer, opens the choice on a
 * click and puts the chosen building on the map. OnStartOperation refreshes the limits and prices
 * and posts event 125; the choice comes back as a name hash to BuildBuilding, which hides the
 * plot, creates the building, applies the matching option and orders the work. From then on
 * builtId ties the two together: event 21 from that building removes the plot, and event 22 brings
 * it back for another choice.
 */
#include "game/objects/buildings/building_place.h"

#include <initializer_list>

#include "engine/gfx/sprite_base.h"

#include "engine/data/ini_file.h"
#include "engine/util/math.h"
#include "game/core/name_hash.h"
#include "game/core/text_helpers.h"
#include "game/level/level_balance.h"
#include "game/level/level_context.h"
#include "game/level/level_parts.h"
#include "game/level/object_factory.h"
#include "game/level/object_manager.h"
#include "game/level/object_queries.h"
#include "game/level/record_io.h"
#include "game/objects/buildings/building.h"
#include "game/objects/buildings/resource_building.h"

namespace Map {

namespace {

// The position is the index GetPlaceBuildingName takes: 0 is "sawMill" and 16 is "appleGarden".
// BuildBuilding hashes these same names and uses the match as the section in kBuildingsIni, so a
// name must agree with that file. Keep kPlaceBuildingNames equal to the number of entries: a
// larger size would leave null pointers at the end for the hash loop to read.
constexpr const char *kPlaceNames[kPlaceBuildingNames] = {
    "sawMill",   "waterTower", "quarry",      "barn",        "beeGarden",   "cottonFarm",
    "grainFarm", "cowFarm",    "school",      "factory",     "weavery",     "goatFarm",
    "sheepFarm", "fisherman",  "boatStation", "railStation", "appleGarden",
};

bool ReadFlag(cBinaryStream &s) {
    return s.ReadInt() != 0;
}

// Each live building of the subtype counts whatever its state, so an ordered but unbuilt site
// already uses up a place in the limit.
int CountBuildingsOfKind(const char *subType) {
    const cObjectManager *manager = GetObjectManager();
    if (manager == nullptr) {
        return 0;
    }
    // The object fields hold their hashes as signed numbers, so both sides are compared in that
    // form.
    const int32_t typeHash = static_cast<int32_t>(HashString("building"));
    const int32_t subHash = static_cast<int32_t>(HashString(subType));
    int n = 0;
    for (int i = 0; i < manager->GetCount(); ++i) {
        const cObject *o = manager->GetAt(i);
        if (o != nullptr && !o->IsDead() && o->typeHash == typeHash && o->subTypeHash == subHash) {
            n += 1;
        }
    }
    return n;
}

} // namespace

const char *GetPlaceBuildingName(int index) {
    return index >= 0 && index < kPlaceBuildingNames ? kPlaceNames[index] : nullptr;
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

void ReadBuildingOptionBin(sBuildingOption &o, cBinaryStream &s) {
    // The record has no field names, so the reads must stay in the same order as in
    // WriteBuildingOptionBin. The order, limitReached and affordable fields are not part of it;
    // RefreshOptions works out the last two.
    o.id.FromText(s.ReadString());
    ReadOperationParamsBin(o.params, s);
    o.isPreferable = ReadFlag(s);
    // The record holds the opposite flag: 0 means enabled and any other number disabled. The
    // writer turns it round in the same way.
    o.enabled = !ReadFlag(s);
    o.isUpgradeAfterSchool = ReadFlag(s);
    o.upgradeLevel = s.ReadInt();
    o.upgradeLevelMax = s.ReadInt();
    ReadLevelAmountsBin(o.levelAmounts, s);
    o.canBeBroken = ReadFlag(s);
    o.brokePeriodMin = s.ReadInt();
    o.brokePeriodMax = s.ReadInt();
    o.placeResourcePeriod1 = s.ReadInt();
    o.placeResourcePeriod2 = s.ReadInt();
}

void WriteBuildingOptionBin(const sBuildingOption &o, cBinaryStream &s) {
    s.WriteString(o.id.c_str());
    WriteOperationParamsBin(o.params, s);
    s.WriteInt(o.isPreferable ? 1 : 0);
    s.WriteInt(o.enabled ? 0 : 1);
    s.WriteInt(o.isUpgradeAfterSchool ? 1 : 0);
    s.WriteInt(o.upgradeLevel);
    s.WriteInt(o.upgradeLevelMax);
    WriteLevelAmountsBin(o.levelAmounts, s);
    s.WriteInt(o.canBeBroken ? 1 : 0);
    s.WriteInt(o.brokePeriodMin);
    s.WriteInt(o.brokePeriodMax);
    s.WriteInt(o.placeResourcePeriod1);
    s.WriteInt(o.placeResourcePeriod2);
}

void ReadBuildingOptionIni(sBuildingOption &o, sFilePath file, const char *section) {
    o.id.FromText(iniGetString(file, section, "id", ""));
    ReadOperationParamsIni(o.params, file, section);
    o.isPreferable = iniGetInt(file, section, "isPreferable", 0) != 0;
    // The key is the opposite of the field, so a section without "isDisabled" gives an enabled
    // option.
    o.enabled = iniGetInt(file, section, "isDisabled", 0) == 0;
    o.isUpgradeAfterSchool = iniGetInt(file, section, "isUpgradeAfterSchool", 0) != 0;
    o.upgradeLevel = iniGetInt(file, section, "upgradeLevel", 0);
    o.upgradeLevelMax = iniGetInt(file, section, "upgradeLevelMax", 0);
    ReadLevelAmountsIni(o.levelAmounts, file, section);
    o.canBeBroken = iniGetInt(file, section, "canBeBroken", 0) != 0;
    o.brokePeriodMin = iniGetInt(file, section, "brokePeriodMin", 0);
    o.brokePeriodMax = iniGetInt(file, section, "brokePeriodMax", 0);
    o.placeResourcePeriod1 = iniGetInt(file, section, "placeResourcePeriod1", 0);
    o.placeResourcePeriod2 = iniGetInt(file, section, "placeResourcePeriod2", 0);
}

void WriteBuildingOptionIni(const sBuildingOption &o, sFilePath file, const char *section) {
    const IniWriter w{file, section};
    w.Text("id", o.id.c_str());
    WriteOperationParamsIni(o.params, file, section);
    w.Int("isPreferable", o.isPreferable ? 1 : 0);
    w.Int("isDisabled", o.enabled ? 0 : 1);
    w.Int("isUpgradeAfterSchool", o.isUpgradeAfterSchool ? 1 : 0);
    w.Int("upgradeLevel", o.upgradeLevel);
    w.Int("upgradeLevelMax", o.upgradeLevelMax);
    WriteLevelAmountsIni(o.levelAmounts, file, section);
    w.Int("canBeBroken", o.canBeBroken ? 1 : 0);
    w.Int("brokePeriodMin", o.brokePeriodMin);
    w.Int("brokePeriodMax", o.brokePeriodMax);
    w.Int("placeResourcePeriod1", o.placeResourcePeriod1);
    w.Int("placeResourcePeriod2", o.placeResourcePeriod2);
}

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

cBuildingPlace::cBuildingPlace() {
    SetFlag(kObjClickable, true);
}

sBuildingOption &cBuildingPlace::GetOption(int i) {
    return options[i];
}

bool cBuildingPlace::ReadAnimsBin(cBinaryStream &) {
    // The plot's animations come from its own ini file, whatever the level record is. Nothing is
    // taken from the stream, and so WriteAnimsBin must write nothing, or the fields after it would
    // be read from the wrong position.
    return cObject::ReadAnimsIni(kPlaceIni, "Place");
}

bool cBuildingPlace::ReadAnimsIni(sFilePath, const char *) {
    return cObject::ReadAnimsIni(kPlaceIni, "Place");
}

void cBuildingPlace::WriteAnimsBin(cBinaryStream &) const {}

void cBuildingPlace::WriteAnimsIni(sFilePath, const char *) const {}

bool cBuildingPlace::ReadBin(cBinaryStream &s) {
    if (!cSubjectObject::ReadBin(s)) {
        return false;
    }
    // Reading into a used object replaces its options rather than adding to them.
    options.Clear();
    const int count = s.ReadInt();
    for (int i = 0; i < count && !s.IsAtEnd(); ++i) {
        // A count larger than the record holds stops where the data ends.
        sBuildingOption option;
        ReadBuildingOptionBin(option, s);
        // An option cut off in the middle is dropped, while those read before it stay and the
        // place still loads.
        if (s.HasFailed()) {
            break;
        }
        options.PushBack(option);
    }
    return true;
}

bool cBuildingPlace::ReadIni(sFilePath file, const char *section) {
    if (!cSubjectObject::ReadIni(file, section)) {
        return false;
    }
    options.Clear();
    gFixedStr<160> name;
    for (int i = 1; i <= kPlaceOptionSections; ++i) {
        // Options sit in numbered sections counted from 1: for section "P7" they are "P7_B1",
        // "P7_B2" and so on. The first one without an id ends the list, so a gap hides everything
        // behind it.
        name.Format("%s_B%d", section, i);
        if (iniGetString(file, name.c_str(), "id", "")[0] == 0) {
            break;
        }
        sBuildingOption option;
        ReadBuildingOptionIni(option, file, name.c_str());
        options.PushBack(option);
    }
    return true;
}

void cBuildingPlace::WriteBin(cBinaryStream &s) const {
    cSubjectObject::WriteBin(s);
    // The count goes first because ReadBin needs it to know how many options follow.
    s.WriteInt(options.Count());
    for (int i = 0; i < options.Count(); ++i) {
        WriteBuildingOptionBin(options[i], s);
    }
}

void cBuildingPlace::WriteIni(sFilePath file, const char *section) const {
    cSubjectObject::WriteIni(file, section);
    gFixedStr<160> name;
    for (int i = 0; i < options.Count() && i < kPlaceOptionSections; ++i) {
        // The index starts at 0 but the section number at 1, to match ReadIni.
        name.Format("%s_B%d", section, i + 1);
        WriteBuildingOptionIni(options[i], file, name.c_str());
    }
}

// ---------------------------------------------------------------------------
// Events, drawing
// ---------------------------------------------------------------------------

void cBuildingPlace::OnEvent(const sEventData *event) {
    cSubjectObject::OnEvent(event);
    // A builtId of -1 means that no building is linked. The test also drops events from buildings
    // put up on other plots.
    if (builtId == -1 || event->objectId != builtId) {
        return;
    }
    // Event 21 comes from cBuilding::OnBuilt and means the plot has served its purpose. Event 22
    // comes from cBuilding::CancelOperation for an ordered site; the plot then shows again and
    // forgets the building, so a new choice can be made.
    if (event->id == 21) {
        Kill();
    } else if (event->id == 22) {
        SetHidden(false);
        SetDisabled(false);
        builtId = -1;
    }
}

void cBuildingPlace::Animate(int ms) {
    cObject::Animate(ms);
}

void cBuildingPlace::Draw(const sObjectDrawContext *ctx) {
    // The list is the drawing order from back to front: player 3 lies lowest and player 1 on top,
    // with the sign drawn over them all.
    for (int i : {3, 2, 0, 1}) {
        DrawAnimPlayer(GetAnimPlayer(i), ctx, GetAnimOffset(i));
    }
    DrawSignAt(ctx);
}

void cBuildingPlace::GetSpriteSize(sObjectSpriteSize &out) const {
    // Player 1 alone gives the size. Without a sprite the size is 0 by 0 and the name null, so
    // callers must expect a null name. The name pointer belongs to the sprite.
    const sAnimInstance &player = GetAnimPlayer(1);
    out.width = player.sprite != nullptr ? player.sprite->width : 0;
    out.height = player.sprite != nullptr ? player.sprite->height : 0;
    out.spriteName = player.sprite != nullptr ? player.sprite->name.c_str() : nullptr;
}

// ---------------------------------------------------------------------------
// The build menu and building
// ---------------------------------------------------------------------------

void cBuildingPlace::RefreshOptions() {
    const sLevelBalance *balance = Game::GetLevelBalance();
    const sResourceStore *store = GetPlayerStore();
    if (balance == nullptr || store == nullptr) {
        return;
    }
    for (int i = 0; i < options.Count(); ++i) {
        sBuildingOption &o = options[i];
        // The test asks whether one more building would pass the limit. With a limit of 2 and one
        // standing, 2 < 2 is false and the option stays open; with two standing, 2 < 3 is true and
        // it closes.
        o.limitReached =
            balance->GetBuildingLimit(o.id.c_str()) < CountBuildingsOfKind(o.id.c_str()) + 1;
        // This is a snapshot of the store at the moment of the click; it does not follow later
        // changes by itself.
        o.affordable = IsCostCovered(GetOperationCostRecord(o.params, 5), store->counts);
    }
}

int cBuildingPlace::OnStartOperation(bool) {
    if (operation.state != kOpIdle) {
        return kStartIgnore;
    }
    // The options are brought up to date before event 125 goes out, so a listener that reads them
    // sees current limits and prices. Every path returns kStartIgnore, as a click on the plot
    // sends no worker.
    RefreshOptions();
    sEventData e(125);
    e.objectId = id;
    PostEvent(e);
    if (IsHovered()) {
        // The hover is ended by hand, so the flag has to be cleared along with the call.
        OnMouseLeave();
        SetFlag(kObjHovered, false);
    }
    return kStartIgnore;
}

void cBuildingPlace::ApplyOption(cBuilding &b, const sBuildingOption &o) {
    b.params = o.params;
    // The level is counted up from 0 through OnUpgraded, so that each step has its full effect.
    // For an option of level 2, cBuilding::OnUpgraded posts event 20 with value1 1 and then 2;
    // true marks this as loading and keeps the joy from playing.
    b.upgradeLevel = 0;
    for (int i = 0; i < o.upgradeLevel; ++i) {
        b.OnUpgraded(true);
    }
    b.upgradeLevelMax = o.upgradeLevelMax;
    b.isBreak = o.canBeBroken;
    if (!IsProductionBuilding(&b)) {
        return;
    }
    if (auto *producer = dynamic_cast<cResourceBuilding *>(&b)) {
        producer->ApplyPlaceOption(o.placeResourcePeriod1, o.placeResourcePeriod2, o.levelAmounts);
    }
}

int cBuildingPlace::BuildBuilding(uint32_t nameHash) {
    // The plot makes room for the site; OnEvent undoes both settings when event 22 arrives.
    SetHidden(true);
    SetDisabled(true);
    cObjectManager *manager = GetObjectManager();
    cObjectFactory *factory = GetObjectFactory();
    if (manager == nullptr || factory == nullptr) {
        return -1;
    }
    const char *name = nullptr;
    // A hash can't be turned back into a name, so each known name is hashed and compared. A hash
    // outside this table builds nothing.
    for (const char *candidate : kPlaceNames) {
        if (HashString(candidate) == nameHash) {
            name = candidate;
            break;
        }
    }
    if (name == nullptr) {
        return -1;
    }
    gArray<cObject *> created;
    const sPoint at{mathRoundToInt(x), mathRoundToInt(y)};
    factory->CreateFromIni(kBuildingsIni, name, created, -1, at);
    if (created.Count() == 0) {
        return -1;
    }
    // One section may create several objects; the first is taken as the building and the rest only
    // join the map with it.
    cObject *first = created[0];
    gFixedStr<kObjectNameSize> renamed;
    renamed.FromText(first->name.c_str());
    // Random digits make it unlikely that two buildings from the same section share a name.
    renamed.Append(MakeRandomDigits()); // cut to the name's room
    first->SetName(renamed.c_str());
    // The building takes over the plot's first support point and its fog area; the fog flag and
    // the area data are copied together, since one describes the other.
    first->SetSupportPoint(0, GetSupportPoint(0));
    first->SetFlag(kObjFogArea, (flags & kObjFogArea) != 0);
    first->CopyFogArea(*this);
    for (cObject *o : created) {
        manager->AddObject(o);
    }
    auto *building = dynamic_cast<cBuilding *>(first);
    if (building == nullptr) {
        return -1;
    }
    for (int i = 0; i < options.Count(); ++i) {
        // Case is ignored. Should two options carry the same id, both are applied in turn and the
        // values of the later one remain.
        if (strCmpNoCase(options[i].id.c_str(), name) == 0) {
            ApplyOption(*building, options[i]);
        }
    }
    if (building->state == kBuildingExtinguishing) {
        building->StopFire();
    }
    // The state has to be set before OnLoaded, because cBuilding::OnLoaded passes it to
    // ChangeState as the loaded state. A building still marked normal there would announce itself
    // as built with event 21.
    building->state = kBuildingOrdered;
    building->SetAnimation(kBuildingAnimSite, false);
    if (cBuildingEffect *effect = static_cast<cBuildingEffect *>(building->placeEffect0)) {
        effect->Stop();
    }
    for (cObject *o : created) {
        o->OnLoaded();
    }
    first->OnReachable();
    // The order goes through the same click a player would make, so its result can only be read
    // from operation.state below.
    first->OnClick(true);
    // The link is kept even when the order failed, so a site that is paid for later still reports
    // to this plot.
    builtId = building->id;
    // A build that could not be ordered (no idle worker, no path, no pay)
    // leaves an unpaid site: nothing is queued, and a click on the site
    // orders and pays it later.
    return building->operation.state == kOpOrdered ? building->id : -1;
}

} // namespace Map
