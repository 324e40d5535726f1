/*
 * Turns a type name and a sub-type name from map data into a live map object, and takes such
 * objects apart again. The names are hashed and matched against the class table, whose row picks
 * the class, its variant and its memory. A loaded object is created, registered for events, filled
 * from its data and shifted by the offset, in that order, and then gets children cloned from the
 * prototypes of the child-script library. Those prototypes must be loaded before the objects that
 * name them, or no children appear. Loaded objects, prototypes and clones draw their ids from one
 * counter.
 */
#include "game/level/object_factory.h"

#include <cstring>
#include <new>

#include "engine/data/error_log.h"
#include "engine/data/ini_file.h"
#include "engine/util/allocator.h"
#include "game/core/binary_stream.h"
#include "game/core/event_hub.h"
#include "game/core/game_log.h"
#include "game/core/name_hash.h"
#include "game/core/test_switches.h"

namespace Map {

namespace {

// Not owned here: SetObjectFactory only stores the pointer, and a factory clears it in its
// destructor if it is the one stored.
cObjectFactory *g_factory = nullptr;
// Read when a factory is constructed, so a maker installed later gives an existing factory no
// window.
sHintInfoMaker g_hintInfoMaker;

uint32_t Hash(const char *text) {
    return HashString(text);
}

// The row hashes, computed once.
struct sRowHashes {
    uint32_t type;
    uint32_t subType; // 0 for "any" and for the fallback
};

// Entry i belongs to row i of GetObjectClassRows. The array is filled on the first call and kept
// for the rest of the run, so the rows must not change after that.
const sRowHashes *RowHashes() {
    static sRowHashes *hashes = [] {
        int count = 0;
        const sObjectClassRow *rows = GetObjectClassRows(&count);
        auto *h = new sRowHashes[static_cast<size_t>(count)];
        for (int i = 0; i < count; ++i) {
            h[i].type = Hash(rows[i].type);
            h[i].subType = rows[i].subType != nullptr ? Hash(rows[i].subType) : 0;
        }
        return h;
    }();
    return hashes;
}

// Class names already reported as not built (each is logged once).
gArray<const char *> &ReportedClasses() {
    static gArray<const char *> reported;
    return reported;
}

void ReportNotBuilt(const sObjectClassRow &row) {
    gArray<const char *> &reported = ReportedClasses();
    for (const char *name : reported) {
        // Compares the addresses, not the text: a name counts as reported when the row holds the
        // very same string pointer.
        if (name == row.className) {
            return;
        }
    }
    reported.PushBack(row.className);
    errLog("Map: the class %s of type \"%s\" is not built yet; plain map objects stand in\n",
           row.className, row.type);
}

// The event subscriptions by type (and sub-type where given).
struct sEventRow {
    const char *type;
    const char *subType; // null: any
    int ids[4];
    int count;
};

// An object is subscribed for each row it matches, so one type may have several rows: a "bonus" of
// sub-type "chest" gets event 118, one of sub-type "treasure" gets event 2. Only the first count
// entries of ids are used.
constexpr sEventRow kEventRows[] = {
    {"meteor", nullptr, {10}, 1},
    {"totem", nullptr, {60}, 1},
    {"ship", nullptr, {30, 95}, 2},
    {"baloon", nullptr, {21, 29, 30, 95}, 4},
    {"sledge", nullptr, {95, 30}, 2},
    {"vegetableField", nullptr, {12}, 1},
    {"buildingPlace", nullptr, {21, 22}, 2},
    {"bonusPlace", nullptr, {15}, 1},
    {"bonus", "chest", {118}, 1},
    {"bonusChest", "chest", {118}, 1},
    {"bonus", "treasure", {2}, 1},
    {"bonusChest", "treasure", {2}, 1},
    {"building", "school", {30, 32}, 2},
    {"icon", "operation", {42}, 1},
    {"icon", "upgradeLevel", {20}, 1},
    {"rockBridge", nullptr, {34}, 1},
    {"rockTotem", nullptr, {60}, 1},
    {"rope", nullptr, {80}, 1},
    {"fx", "rainbow", {44}, 1},
};

void SetPositionWithOffset(cObject &o, sPoint offset) {
    const sPoint at = o.GetPositionInt();
    o.SetPositionInt(sPoint{at.x + offset.x, at.y + offset.y});
}

} // namespace

cObjectFactory *GetObjectFactory() {
    return g_factory;
}

void SetObjectFactory(cObjectFactory *factory) {
    g_factory = factory;
}

void SetHintInfoMaker(const sHintInfoMaker &maker) {
    g_hintInfoMaker = maker;
}

// The destroy function is kept even when there is no create function, so that a window handed in
// later through SetHintInfo can still be freed.
cObjectFactory::cObjectFactory()
    : m_destroyHintInfo(g_hintInfoMaker.destroy), m_library(new cChildScriptLibrary(this)) {
    if (g_hintInfoMaker.create != nullptr) {
        m_hintInfo = g_hintInfoMaker.create();
    }
}

cObjectFactory::~cObjectFactory() {
    m_allocator = nullptr;
    // Frees the held window through the stored destroy function.
    SetHintInfo(nullptr);
    delete m_library;
    // Another factory may have been installed in the meantime; that one stays in place.
    if (g_factory == this) {
        g_factory = nullptr;
    }
}

void cObjectFactory::SetHintInfo(Icon::cHintInfo *info) {
    // Passing the window already held frees nothing, otherwise the pointer stored below would
    // dangle.
    if (m_hintInfo != nullptr && m_hintInfo != info && m_destroyHintInfo != nullptr) {
        m_destroyHintInfo(m_hintInfo);
    }
    m_hintInfo = info;
    // A factory made before a maker was installed has no destroy function yet. It takes the
    // current one here, so that the next replacement or the destructor can free the window.
    if (m_destroyHintInfo == nullptr) {
        m_destroyHintInfo = g_hintInfoMaker.destroy;
    }
}

// The first row that fits wins, so the table order matters: a row with an exact sub-type must
// stand before the null or empty row of its type, which accepts whatever sub-type reaches it. A
// type that hashes to 0 selects nothing.
const sObjectClassRow *cObjectFactory::FindRow(const char *typeName, const char *subTypeName) {
    const uint32_t t = Hash(typeName);
    const uint32_t s = Hash(subTypeName);
    if (t == 0) {
        return nullptr;
    }
    int count = 0;
    const sObjectClassRow *rows = GetObjectClassRows(&count);
    const sRowHashes *hashes = RowHashes();
    for (int i = 0; i < count; ++i) {
        if (hashes[i].type != t) {
            continue;
        }
        const char *rowSub = rows[i].subType;
        if (rowSub == nullptr || rowSub[0] == 0 || hashes[i].subType == s) {
            return &rows[i];
        }
    }
    return nullptr;
}

bool cObjectFactory::IsClassBuilt(const char *typeName, const char *subTypeName) {
    const sObjectClassRow *row = FindRow(typeName, subTypeName);
    return row == nullptr || row->className == nullptr || FindBuiltClass(row->className) != nullptr;
}

int cObjectFactory::TakeId() {
    // The fog and the darkness own these two ids.
    while (m_nextId == kFogId || m_nextId == kDarknessId) {
        ++m_nextId;
    }
    // With the counter at 10000 the loop steps over 10000 and 10001, 10002 is returned and 10003
    // comes next.
    return m_nextId++;
}

// An unmatched name, an unbound class and a failed allocation all end in a plain cObject that
// still carries the given type and sub-type names. Registering for events and reading data are
// left to the caller.
cObject *cObjectFactory::Create(const char *typeName, const char *subTypeName) {
    cObject *object = nullptr;
    const sObjectClassRow *row = FindRow(typeName, subTypeName);
    if (row != nullptr && row->className != nullptr) {
        const sObjectClass *cls = FindBuiltClass(row->className);
        if (cls == nullptr) {
            ReportNotBuilt(*row);
        } else {
            sObjectCreateArgs args;
            args.variant = row->variant;
            args.hintInfo = m_hintInfo;
            // A class must be smaller than one arena block and need no stricter alignment than the
            // arena gives; any other class goes to the heap even if its row asks for the arena.
            const bool arenaFits =
                cls->size < static_cast<std::size_t>(cArenaAllocator::kBlockSize) &&
                cls->align <= static_cast<std::size_t>(cArenaAllocator::kAlignment);
            void *memory = nullptr;
            bool fromArena = false;
            if (row->memory == eObjectMemory::Arena && m_allocator != nullptr && arenaFits) {
                memory = m_allocator->Alloc(static_cast<int>(cls->size));
                fromArena = memory != nullptr;
            }
            // Reached by heap rows, without an allocator, by classes that do not fit and when the
            // arena gives null.
            if (memory == nullptr) {
                memory = ::operator new(cls->size, std::nothrow);
            }
            if (memory != nullptr) {
                object = cls->construct(memory, args);
                // Records where the memory came from, because DestroyObject must not delete an
                // object that lies in the arena.
                object->SetFlag(kObjHeap, !fromArena);
            }
        }
    }
    if (object == nullptr) {
        object = new cObject();
    }
    // A subject object built for a menu map starts disabled; subject objects
    // do that themselves once they exist (they read IsMenuMap()).
    object->id = TakeId();
    object->SetType(typeName);
    object->SetSubType(subTypeName);
    if (GetTestSwitch(Game_Log_On_Playback)) {
        WriteLog("ObjectCreated. id:%d type:%s subtype:%s", object->id,
                 typeName != nullptr ? typeName : "", subTypeName != nullptr ? subTypeName : "");
    }
    return object;
}

void cObjectFactory::RegisterEvents(cObject *object) {
    if (object == nullptr || g_eventDispatcher == nullptr) {
        return;
    }
    for (const sEventRow &row : kEventRows) {
        if (object->typeHash != static_cast<int32_t>(Hash(row.type))) {
            continue;
        }
        if (row.subType != nullptr &&
            object->subTypeHash != static_cast<int32_t>(Hash(row.subType))) {
            continue;
        }
        for (int i = 0; i < row.count; ++i) {
            g_eventDispatcher->Subscribe(row.ids[i], object);
        }
    }
    // The object adds subscriptions of its own after those of the table. An id named by both may
    // then be held twice, which DestroyObject allows for.
    object->SubscribeEvents(g_eventDispatcher);
}

// The order of the reads is the layout of the record: type, sub-type, the object's own data,
// child-script name. ReadBin must consume exactly its part, or the string after it is read from
// the wrong place.
cObject *cObjectFactory::ReadRecord(cBinaryStream &stream, gFixedStr<128> *childScript) {
    gFixedStr<kObjectNameSize> type(stream.ReadString());
    gFixedStr<kObjectNameSize> subType(stream.ReadString());
    cObject *object = Create(type.c_str(), subType.c_str());
    if (!m_menuMap) {
        RegisterEvents(object);
    }
    // -1 stands for no parent. It is set before ReadBin, so a parent id set by that read is kept.
    object->parentId = -1;
    object->ReadBin(stream);
    const char *script = stream.ReadString();
    if (childScript != nullptr) {
        childScript->FromText(script);
    }
    return object;
}

void cObjectFactory::CreateFromStream(cBinaryStream &stream, gArray<cObject *> &list,
                                      sPoint offset) {
    gFixedStr<128> script;
    cObject *object = ReadRecord(stream, &script);
    // The offset must go in before the children are made, since they are placed relative to the
    // parent's position.
    SetPositionWithOffset(*object, offset);
    list.PushBack(object);
    if (!m_menuMap) {
        // The children's group is looked up by childsKey, or by the sub-type when that key is
        // empty.
        const char *key =
            object->childsKey.Empty() ? object->subType.c_str() : object->childsKey.c_str();
        CreateChildren(key, script.c_str(), list, object);
    }
}

// Takes the same steps as the stream path, except that the parent id comes from the caller and the
// child script is read only when children are wanted.
void cObjectFactory::CreateFromIni(sFilePath file, const char *section, gArray<cObject *> &list,
                                   int parentId, sPoint offset) {
    gFixedStr<kObjectNameSize> type(iniGetString(file, section, "type", ""));
    gFixedStr<kObjectNameSize> subType(iniGetString(file, section, "subType", ""));
    cObject *object = Create(type.c_str(), subType.c_str());
    if (!m_menuMap) {
        RegisterEvents(object);
    }
    object->parentId = parentId;
    object->ReadIni(file, section);
    SetPositionWithOffset(*object, offset);
    list.PushBack(object);
    if (!m_menuMap) {
        gFixedStr<128> script(iniGetString(file, section, "childScript", ""));
        const char *key =
            object->childsKey.Empty() ? object->subType.c_str() : object->childsKey.c_str();
        CreateChildren(key, script.c_str(), list, object);
    }
}

// Registers the clone whatever the menu-map flag says; the two loaders above avoid this by
// skipping children on menu maps. The clone needs an id of its own, as look-ups by id could not
// tell it from its prototype.
cObject *cObjectFactory::CloneFromTemplate(const cObject &prototype, sPoint offset, int parentId) {
    cObject *clone = prototype.Clone();
    if (clone == nullptr) {
        return nullptr;
    }
    RegisterEvents(clone);
    clone->id = TakeId();
    clone->parentId = parentId;
    const sPoint at = prototype.GetPositionInt();
    // A prototype's position is relative to its parent: with the prototype at (10, -5) and a
    // parent at (100, 50) as the offset, the clone lands at (110, 45).
    clone->SetPositionInt(sPoint{at.x + offset.x, at.y + offset.y});
    return clone;
}

// Goes one level deep: the clones are appended to the list but get no children themselves. An
// unknown key or file gives a count of 0 and adds nothing.
void cObjectFactory::CreateChildren(const char *key, const char *childScript,
                                    gArray<cObject *> &list, const cObject *parent) {
    if (parent == nullptr || childScript == nullptr || childScript[0] == 0 ||
        m_library == nullptr) {
        return;
    }
    const uint32_t keyHash = Hash(key);
    // The script name must hash to the same value as the file name given to LoadChildScriptFile,
    // because groups are found by that hash.
    const uint32_t fileHash = Hash(childScript);
    const int count = m_library->ChildScriptCount(keyHash, fileHash);
    for (int i = 0; i < count; ++i) {
        const cObject *prototype = m_library->ChildScriptTemplate(keyHash, fileHash, i);
        if (prototype == nullptr) {
            continue;
        }
        if (cObject *child = CloneFromTemplate(*prototype, parent->GetPositionInt(), parent->id)) {
            list.PushBack(child);
        }
    }
}

void cObjectFactory::DestroyObject(cObject *object) {
    if (object == nullptr) {
        return;
    }
    // Must come before the object is freed, or the dispatcher would go on holding a dangling
    // pointer.
    if (g_eventDispatcher != nullptr) {
        // One call removes one entry per list; an object subscribed twice to
        // one id needs more.
        for (int id = 0; id < kEventIdCount; ++id) {
            while (g_eventDispatcher->GetObserverList(id).Find(object) >= 0) {
                g_eventDispatcher->Unsubscribe(id, object);
            }
        }
    }
    // kObjHeap is tested first and frees the memory too; kObjDestroyOnly runs the destructor and
    // leaves the memory to its owner.
    if (object->flags & kObjHeap) {
        delete object;
    } else if (object->flags & kObjDestroyOnly) {
        object->~cObject();
    }
}

void cObjectFactory::LoadChildScripts(const char *file) {
    if (file == nullptr || file[0] == 0 || m_library == nullptr) {
        return;
    }
    m_library->LoadChildScriptFile(file);
}

// ---------------------------------------------------------------------------
// Child-script library
// ---------------------------------------------------------------------------

cChildScriptLibrary::~cChildScriptLibrary() {
    for (sGroup *group : m_groups) {
        for (int i = 0; i < group->prototypes.Count(); ++i) {
            delete group->prototypes[i];
        }
        delete group;
    }
}

// Each section with a non-zero isList becomes a group, and its keys 1, 2, 3 and so on name the
// sections that describe the prototypes. Loading a file twice adds second groups that Find does
// not reach, since the first match wins.
void cChildScriptLibrary::LoadChildScriptFile(const char *file) {
    if (file == nullptr || file[0] == 0 || m_factory == nullptr) {
        return;
    }
    cIniSectionList sections;
    sections.Load(file);
    gFixedStr<8> key;
    for (int s = 0; s < sections.GetCount(); ++s) {
        const char *section = sections.GetName(s);
        if (iniGetInt(file, section, "isList", 0) == 0) {
            continue;
        }
        auto *group = new sGroup;
        group->fileHash = Hash(file);
        group->sectionHash = Hash(section);
        for (int n = 1; n <= kMaxPrototypes; ++n) {
            key.Format("%d", n);
            gFixedStr<kObjectNameSize> name(iniGetString(file, section, key.c_str(), ""));
            // The first missing number ends the list: with keys 1, 2 and 4 the group gets two
            // prototypes.
            if (name.Empty()) {
                break;
            }
            const char *type = iniGetString(file, name.c_str(), "type", "");
            gFixedStr<kObjectNameSize> typeText(type);
            const char *sub = iniGetString(file, name.c_str(), "subType", "");
            // Prototypes use up ids but are neither registered for events nor put into an object
            // list here; only their clones are.
            cObject *prototype = m_factory->Create(typeText.c_str(), sub);
            prototype->ReadIni(file, name.c_str());
            group->prototypes.PushBack(prototype);
        }
        m_groups.PushBack(group);
    }
}

const cChildScriptLibrary::sGroup *cChildScriptLibrary::Find(uint32_t keyHash,
                                                             uint32_t fileHash) const {
    for (const sGroup *group : m_groups) {
        if (group->fileHash == fileHash && group->sectionHash == keyHash) {
            return group;
        }
    }
    return nullptr;
}

int cChildScriptLibrary::ChildScriptCount(uint32_t keyHash, uint32_t fileHash) const {
    const sGroup *group = Find(keyHash, fileHash);
    return group != nullptr ? group->prototypes.Count() : 0;
}

const cObject *cChildScriptLibrary::ChildScriptTemplate(uint32_t keyHash, uint32_t fileHash,
                                                        int i) const {
    const sGroup *group = Find(keyHash, fileHash);
    if (group == nullptr || i < 0 || i >= group->prototypes.Count()) {
        return nullptr;
    }
    return group->prototypes[i];
}

} // namespace Map
